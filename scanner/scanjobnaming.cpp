/*
 * Builds the base name of a scan job and moves it to a free counter when the output folder already
 * holds files of that name. scanOutputName makes the text, and freeOutputName then tests its stem
 * against a folder listing. Both the test and the counter rely on outputNameStem, so they agree on
 * which part identifies a job.
 */
#include "scanjobnaming.h"

#include <QDir>
#include <QStringList>

namespace kozu::scanner {

namespace {

const QLatin1String kNumberMark("number");

bool hasFilesOf(const QStringList& entries, const QString& stem) {
    for (const QString& entry : entries) {
        // The character after the stem decides: "scan" matches "scan.pdf" and "scan_1.jpg" but not
        // "scanner.pdf".
        if (entry.size() > stem.size() && entry.startsWith(stem)) {
            const QChar next = entry.at(stem.size());
            if (next == QLatin1Char('.') || next == QLatin1Char('_') || next == QLatin1Char('(')) {
                return true;
            }
        }
    }
    return false;
}

// `name` whose stem has the counter added: the part after the stem stays, so
// that the library still finds its page-number mark.
QString withCounter(const QString& name, int counter) {
    const QString stem = outputNameStem(name);
    QString tail = name.mid(stem.size());
    if (name.contains(kNumberMark) && tail.isEmpty()) {
        // A name holding "number" without a '_': the stem must still end
        // before a last '_'.
        tail = QStringLiteral("_number");
    }
    // The counter goes between stem and tail: "doc_number" becomes "doc_2_number".
    return stem + QStringLiteral("_%1").arg(counter) + tail;
}

}  // namespace

QString scanOutputName(const QString& prefix, const PicNameInfos& flags, const QString& recordName,
                       const QDateTime& now) {
    if (prefix.isEmpty()) {
        return QStringLiteral("%1_%2_%3")
            .arg(recordName, now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")),
                 QStringLiteral("number"));
    }
    QString name = prefix;
    if (flags.bDate) {
        name += QLatin1Char('_') + now.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (flags.bTime) {
        name += QLatin1Char('_') + now.toString(QStringLiteral("hh-mm-ss"));
    }
    if (flags.bPicNum) {
        name += QStringLiteral("_number");
    }
    return name;
}

QString outputNameStem(const QString& name) {
    if (!name.contains(kNumberMark)) {
        return name;
    }
    const int underscore = name.lastIndexOf(QLatin1Char('_'));
    return underscore < 0 ? name : name.left(underscore);
}

QString freeOutputName(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        return name;
    }
    // Hidden and system files are listed too, since they occupy names as well. The one listing
    // serves all candidates, so files added during the search are not noticed.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (!hasFilesOf(entries, outputNameStem(name))) {
        return name;
    }
    for (int counter = 2; counter <= kMaxOutputNameCounter; ++counter) {
        const QString candidate = withCounter(name, counter);
        // With "a_1.jpg" and "a_2.pdf" in the folder, "a" and "a_2" are both taken and "a_3" is
        // returned.
        if (!hasFilesOf(entries, outputNameStem(candidate))) {
            return candidate;
        }
    }
    // Every counter is taken, so the name is returned unchanged.
    return name;
}

}  // namespace kozu::scanner
