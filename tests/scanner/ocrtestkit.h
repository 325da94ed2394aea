#pragma once

// What the OCR tests share: pages of known Chinese and Latin text drawn with
// the system's CJK font, the PDF tools' view of a result, and a folder that
// takes no file even for root.

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "look/clientfont.h"

namespace kozutest {

// The text of a test page: a Chinese line and a Latin line.
struct TextPage {
    QString chinese;
    QStringList latin;
};

inline const QVector<TextPage>& knownPages() {
    static const QVector<TextPage> pages = {
        {QString::fromUtf8("扫描文件管理"), {"Searchable", "Document", "2024"}},
        {QString::fromUtf8("文字识别测试"), {"Quality", "Report", "7351"}},
        {QString::fromUtf8("双层检索文件"), {"Invoice", "Number", "4862"}},
    };
    return pages;
}

// A page with its two lines of text, black on white, in Noto Sans CJK.
inline QImage drawTextPage(const TextPage& page) {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QString::fromLatin1(kozu::scanner::kSystemCjkFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        for (const QString& name : families) {
            if (name.contains(QLatin1String("SC"))) {
                return name;
            }
        }
        return families.value(0);
    }();
    QImage image(900, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(40, 90, page.chinese);
    painter.drawText(40, 190, page.latin.join(QLatin1Char(' ')));
    return image;
}

// The words of a page, as the checks look for them.
inline QStringList pageWords(const TextPage& page) {
    return QStringList{page.chinese} + page.latin;
}

// How many of `words` occur in `text`; blanks are ignored, since the
// engine may put one between Chinese characters.
inline int wordsFound(QString text, const QStringList& words) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    int found = 0;
    for (const QString& word : words) {
        found += text.contains(word) ? 1 : 0;
    }
    return found;
}

// Most of a page's words: all but one.
inline bool holdsPage(const QString& text, const TextPage& page) {
    const QStringList words = pageWords(page);
    return wordsFound(text, words) >= words.size() - 1;
}

// The standard output of a tool, empty when it fails.
inline QString toolOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Image lines of `pdfimages -list`: one per page image.
inline int pdfImageCount(const QString& pdf) {
    const QStringList lines =
        toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int images = 0;
    for (const QString& line : lines) {
        images += line.contains(QLatin1String(" image ")) ? 1 : 0;
    }
    return images;
}

// While it lives, `folder` takes no new file: its mode loses the write
// bits, and a root process also gives up, on the calling thread (and the
// threads it starts meanwhile), the right to write where the mode forbids.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (geteuid() == 0 && capabilities(m_caps)) {
            __user_cap_data_struct dropped[2] = {m_caps[0], m_caps[1]};
            dropped[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            m_dropped = setCapabilities(dropped);
        }
    }
    ~ReadOnlyFolder() {
        if (m_dropped) {
            setCapabilities(m_caps);
        }
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    static bool capabilities(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool setCapabilities(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }

    QString m_folder;
    __user_cap_data_struct m_caps[2] = {};
    bool m_dropped = false;
};

}  // namespace kozutest
