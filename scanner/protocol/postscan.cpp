/*
 * Helpers for pages that are already files: they run programs, build command lines for Ghostscript
 * and ImageMagick, read page counts and check what a run left on disk. The functions that build
 * arguments start nothing; runProgram does that and reports start, finish and exit code
 * separately. An enlargement is judged by picture sizes, in allEnlarged file by file and in
 * holdsEnlargedPages page by page, both against copies in the original size. leftoversOf needs a
 * listing from entriesOf that was taken before the run.
 */
#include "protocol/postscan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace kozu::scanner::postscan {

ProgramRun runProgram(const QString& program, const QStringList& arguments, int startWaitMs,
                      int finishWaitMs) {
    ProgramRun run;
    QProcess process;
    // With the null device as input, a program that reads from it meets the end at once instead of
    // waiting. Error output is dropped, so run.output holds standard output only.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(startWaitMs)) {
        return run;
    }
    run.started = true;
    run.finished = process.waitForFinished(finishWaitMs);
    if (!run.finished) {
        process.kill();
        // kill() does not wait for the end, so a second, bounded wait follows before the QProcess
        // is destroyed. Output written before the kill is still read below.
        process.waitForFinished(kKillWaitMs);
    }
    run.output = process.readAllStandardOutput();
    // After a crash or a kill exitCode() means nothing, so run.exitCode then keeps its initial
    // value.
    if (run.finished && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    return run;
}

QString fileNameOf(const QString& file) {
    // Without a slash lastIndexOf gives -1, and mid(0) is the whole text. Only '/' counts as a
    // separator.
    return file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
}

QString basePathOf(const QString& file) {
    const QFileInfo info(file);
    const QString name = fileNameOf(file);
    // The first dot ends the base name, while suffixOf looks for the last one: "/a/scan.1.jpeg"
    // has the base "/a/scan" and the suffix "jpeg".
    const int dot = name.indexOf(QLatin1Char('.'));
    return info.absolutePath() + QLatin1Char('/') + (dot < 0 ? name : name.left(dot));
}

QString suffixOf(const QString& file) {
    const QString name = fileNameOf(file);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QStringList outputLines(const QByteArray& output) {
    // Text ends at the first zero byte, if there is one. Only '\n' splits lines, so a '\r' before
    // it stays in the line.
    const int zero = output.indexOf('\0');
    const QByteArray text = zero < 0 ? output : output.left(zero);
    return QString::fromLatin1(text).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

int pagesFromPdfinfo(const QStringList& lines) {
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("Pages:"))) {
            continue;
        }
        int pages = 0;
        // "Pages:   12" splits into "Pages:", empty parts and "12"; only "12" converts, so the
        // result is 12. With several numbers the last one wins. The first line with "Pages:"
        // decides, and without a number it gives 0, the same as no such line.
        for (const QString& part : line.split(QLatin1Char(' '), Qt::KeepEmptyParts)) {
            bool ok = false;
            const int value = part.toInt(&ok, 10);
            if (ok) {
                pages = value;
            }
        }
        return pages;
    }
    return 0;
}

QStringList ghostscriptArguments(const QString& pdfPath, const QString& resolution,
                                 const QString& pagePrefix) {
    // -dNOPAUSE keeps Ghostscript from stopping after each page and -dBATCH makes it exit after
    // the last. It replaces %d by the page number, counted from 1; pdfPagePaths builds the same
    // names, so the two patterns must change together.
    return {QStringLiteral("-dSAFER"),
            QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-r") + resolution,
            QStringLiteral("-dTextAlphaBits=4"),
            QStringLiteral("-dGraphicsAlphaBits=4"),
            QStringLiteral("-sDEVICE=jpeg"),
            QStringLiteral("-sOutputFile=") + pagePrefix + QStringLiteral("_%d.jpg"),
            pdfPath};
}

QVector<QString> pdfPagePaths(const QString& pagePrefix, int count) {
    QVector<QString> pages;
    // The prefix "p" and a count of 2 give "p_1.jpg" and "p_2.jpg", without leading zeros, as %d
    // writes them. A count of 0 or less gives an empty list.
    for (int n = 1; n <= count; ++n) {
        pages.append(pagePrefix + QLatin1Char('_') + QString::number(n) + QStringLiteral(".jpg"));
    }
    return pages;
}

Magick1200Plan magick1200PlanFor(const QString& fileFormat, const QString& firstFile,
                                 const QString& conversionFolder, const QString& dstPath) {
    const QString base = basePathOf(firstFile);
    const QString suffix = suffixOf(firstFile);
    // The folder must end in '/', as the one from conversionFolder() does. QProcess uses no shell,
    // so the '*' reaches the tool as written and the tool expands it.
    const QString pattern = conversionFolder + QStringLiteral("*.") + suffix;
    Magick1200Plan plan;
    // Formats are compared with case. For "pdf" and a first file "/out/scan.jpeg" the output is
    // "/out/scan.pdf", and 200% turns 600 dpi pages into 1200 dpi ones.
    if (fileFormat == QLatin1String("pdf")) {
        plan.kind = Magick1200Kind::Pdf;
        plan.output = base + QStringLiteral(".pdf");
        plan.arguments = QStringList{pattern,
                                     QStringLiteral("-resize"),
                                     QStringLiteral("200%"),
                                     QStringLiteral("-density"),
                                     QStringLiteral("1200"),
                                     QStringLiteral("-quality"),
                                     QStringLiteral("55%"),
                                     plan.output};
    } else if (fileFormat == QLatin1String("tif") || fileFormat == QLatin1String("tiff")) {
        plan.kind = Magick1200Kind::Tiff;
        plan.output = base + QStringLiteral(".tif");
        plan.arguments = QStringList{pattern,
                                     QStringLiteral("-resize"),
                                     QStringLiteral("200%"),
                                     QStringLiteral("-density"),
                                     QStringLiteral("1200"),
                                     QStringLiteral("-quality"),
                                     QStringLiteral("20%"),
                                     QStringLiteral("-compress"),
                                     QStringLiteral("jpeg"),
                                     plan.output};
    } else if (fileFormat == QLatin1String("jpeg") || fileFormat == QLatin1String("jpg")) {
        plan.kind = Magick1200Kind::Jpeg;
        plan.output = base + QLatin1Char('.') + suffix;
        // mogrify writes one file for each input, so plan.output names only the first of them.
        // Without -path it would overwrite the files it reads.
        plan.arguments = QStringList{QStringLiteral("mogrify"),
                                     QStringLiteral("-path"),
                                     dstPath,
                                     QStringLiteral("-resize"),
                                     QStringLiteral("200%"),
                                     QStringLiteral("-density"),
                                     QStringLiteral("1200"),
                                     QStringLiteral("-quality"),
                                     QStringLiteral("50%"),
                                     pattern};
    } else {
        // Any other format, "PDF" in capitals included, becomes a PDF made from the *.jpeg files,
        // whatever suffix the first file has.
        plan.kind = Magick1200Kind::Other;
        plan.output = base + QStringLiteral(".pdf");
        plan.arguments = QStringList{conversionFolder + QStringLiteral("*.jpeg"),
                                     QStringLiteral("-resize"),
                                     QStringLiteral("200%"),
                                     QStringLiteral("-density"),
                                     QStringLiteral("1200"),
                                     QStringLiteral("-quality"),
                                     QStringLiteral("20%"),
                                     plan.output};
    }
    return plan;
}

QString imageToolOr(const QString& chosen) {
    return chosen.isEmpty() ? magickProgram() : chosen;
}

QStringList magickTiffDisplayArguments(const QString& tiff1200, const QString& displayCopy) {
    // A fifth of the size in each direction: 10000 pixels across become 2000.
    return {tiff1200,
            QStringLiteral("-resize"),
            QStringLiteral("20%"),
            QStringLiteral("-quality"),
            QStringLiteral("20%"),
            displayCopy};
}

QSize picturePixelSize(const QString& file, int page) {
    QImageReader reader(file);
    // The content decides the format, so a wrong suffix does no harm.
    reader.setDecideFormatFromContent(true);
    // A new reader already stands at page 0. Jumping there could fail for formats that hold a
    // single picture, so only later pages need the jump.
    if (page > 0 && !reader.jumpToImage(page)) {
        return QSize();
    }
    return reader.size();
}

bool allEnlarged(const QVector<QString>& files, const QVector<QString>& copies) {
    if (files.size() != copies.size()) {
        return false;
    }
    for (int i = 0; i < files.size(); ++i) {
        const QSize before = picturePixelSize(copies.at(i));
        // The match is exact: a copy of 600x800 needs a file of 1200x1600. Files and copies are
        // paired by index, so both lists must be in the same order; two empty lists count as
        // enlarged.
        if (!before.isValid() || picturePixelSize(files.at(i)) != before * 2) {
            return false;
        }
    }
    return true;
}

bool holdsEnlargedPages(const QString& file, const QVector<QString>& copies) {
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    // No copies means false here, unlike in allEnlarged. A format whose pages the reader cannot
    // count gives 0 and fails too.
    if (copies.isEmpty() || reader.imageCount() != copies.size()) {
        return false;
    }
    // The tool takes the pictures in its own order: the sizes are compared
    // as sets.
    const auto byArea = [](const QSize& a, const QSize& b) {
        // Orders by width and then by height, not by the product: 10x90 comes before 20x10. QSize
        // has no order of its own for std::sort.
        return std::make_pair(a.width(), a.height()) < std::make_pair(b.width(), b.height());
    };
    QVector<QSize> wanted;
    QVector<QSize> pages;
    for (int i = 0; i < copies.size(); ++i) {
        const QSize before = picturePixelSize(copies.at(i));
        if (!before.isValid() || (i > 0 && !reader.jumpToImage(i))) {
            return false;
        }
        wanted.append(before * 2);
        pages.append(reader.size());
    }
    // Sorting drops no duplicates, so each size must occur equally often on both sides.
    std::sort(wanted.begin(), wanted.end(), byArea);
    std::sort(pages.begin(), pages.end(), byArea);
    return pages == wanted;
}

QSet<QString> entriesOf(const QString& folder) {
    // Hidden and system entries are listed too, so that leftoversOf can tell old ones from new
    // ones. The names carry no folder.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    return QSet<QString>(names.begin(), names.end());
}

QVector<QString> leftoversOf(const QString& folder, const QSet<QString>& before,
                             const QVector<QString>& files) {
    QStringList stems;
    for (const QString& file : files) {
        // "/out/scan_1.jpg" gives the stem "scan_1". A new file whose name begins with it is
        // listed, the expected output itself included if it was not there before.
        stems << fileNameOf(basePathOf(file));
    }
    QVector<QString> left;
    const QDir dir(folder);
    for (const QString& name : entriesOf(folder)) {
        if (before.contains(name) || !QFileInfo(dir.filePath(name)).isFile()) {
            continue;
        }
        for (const QString& stem : qAsConst(stems)) {
            // An empty stem would match every name. The break below keeps a file that matches two
            // stems from being listed twice.
            if (!stem.isEmpty() && name.startsWith(stem)) {
                left.append(dir.filePath(name));
                break;
            }
        }
    }
    return left;
}

bool replaceWithCopy(const QString& copy, const QString& target) {
    QFile in(copy);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    // QSaveFile writes to a temporary file that takes the target's place only in commit(), so a
    // failure on the way leaves the old target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunkBytes);
        // read() gives an empty array on failure as well as at the end, so error() must tell the
        // two apart. A short write counts as a failure.
        if ((chunk.isEmpty() && in.error() != QFileDevice::NoError) ||
            out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

QString conversionFolder() {
    // The slash at the end is needed: magick1200PlanFor appends its file pattern directly.
    return QDir::tempPath() + QStringLiteral("/kozuScan/tmpFiles/");
}

QString magickProgram() {
    // Only the path is built here; whether the tool exists is not checked.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/magick/magick.exe");
}

}  // namespace kozu::scanner::postscan
