/*
 * Produces the expected bytes for any stretch of a file and compares a file on disk with them.
 * Each byte depends on its offset alone, so a part can be checked without the bytes before it, and
 * fileMatchesPattern can work chunk by chunk.
 */
#include "filepattern.h"

#include <QFile>

namespace kozutest {

namespace {

constexpr qint64 kCheckChunkBytes = 1 << 20;

// For offset 0x0102 the result is 1 XOR 2, which is 3.
char patternByte(quint64 offset) {
    quint8 x = 0;
    for (int shift = 0; shift < 64; shift += 8) {
        x ^= quint8((offset >> shift) & 0xFF);
    }
    return char(x);
}

}  // namespace

// The length must fit an int, as the array is sized and indexed with one.
QByteArray patternBytes(qint64 offset, qint64 length) {
    QByteArray out(int(length), Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i) {
        out[int(i)] = patternByte(quint64(offset + i));
    }
    return out;
}

bool fileMatchesPattern(const QString& path, qint64 size, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why != nullptr) {
            *why = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        }
        return false;
    }
    if (file.size() != size) {
        if (why != nullptr) {
            *why = QStringLiteral("size %1, expected %2").arg(file.size()).arg(size);
        }
        return false;
    }
    qint64 offset = 0;
    while (offset < size) {
        const QByteArray chunk = file.read(kCheckChunkBytes);
        if (chunk.isEmpty()) {
            break;
        }
        const QByteArray expected = patternBytes(offset, chunk.size());
        if (chunk != expected) {
            qint64 at = 0;
            // Needs no bound: both arrays have the same length and are known to differ, so a
            // differing byte is found before the end.
            while (chunk.at(int(at)) == expected.at(int(at))) {
                ++at;
            }
            if (why != nullptr) {
                *why = QStringLiteral("first difference at offset %1").arg(offset + at);
            }
            return false;
        }
        offset += chunk.size();
    }
    return true;
}

}  // namespace kozutest
