/*
 * Makes the shared path, without extension, of a picture's OCR results, and tells equal ones apart
 * through a caller-owned set.
 */
#include "ocr/ocroutputname.h"

#include <QFileInfo>

namespace kozu::scanner::ocr {

QString outputBase(const QString& picture) {
    const QFileInfo info(picture);
    return QStringLiteral("%1/ocr_%2").arg(info.absolutePath(), info.baseName());
}

QString distinctOutputBase(const QString& picture, QSet<QString>& taken) {
    const QString base = outputBase(picture);
    QString candidate = base;
    // With "ocr_scan" taken, the next picture gets "ocr_scan_2", then "ocr_scan_3".
    for (int n = 2; taken.contains(candidate); ++n) {
        if (n > kMaxOutputBaseCounter) {
            return QString();
        }
        candidate = QStringLiteral("%1_%2").arg(base).arg(n);
    }
    taken.insert(candidate);
    return candidate;
}

}  // namespace kozu::scanner::ocr
