/*
 * Reports which of two data files a folder lacks, judging by file type and read permission, never
 * by content.
 */
#include "ocr/ocrdatafiles.h"

#include <QDir>
#include <QFileInfo>

namespace kozu::scanner::ocr {

QStringList missingDataFiles(const QString& folder) {
    QStringList missing;
    for (const char* name : {kLanguageDataFile, kPdfFontFile}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        const QFileInfo file(path);
        // A link to a readable file passes.
        if (!file.isFile() || !file.isReadable()) {
            missing.append(QDir::toNativeSeparators(path));
        }
    }
    return missing;
}

}  // namespace kozu::scanner::ocr
