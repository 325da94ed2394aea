#pragma once

// Message frames as a device sends them, built byte by byte for the push-scan
// tests (apart from the client's own frame code).

#include <QByteArray>
#include <QtGlobal>

namespace kozutest {

inline QByteArray deviceFrame(quint16 type, quint16 sendType, const QByteArray& json,
                              const QByteArray& file = {},
                              const QByteArray& trailer = QByteArray("\x55\xAA", 2),
                              qint64 totalOverride = -1) {
    const quint32 total =
        totalOverride >= 0 ? quint32(totalOverride) : quint32(14 + json.size() + file.size());
    QByteArray out("\xAA\x55", 2);
    for (int i = 0; i < 4; ++i) {
        out += char((total >> (8 * i)) & 0xFF);
    }
    out += char(type & 0xFF);
    out += char(type >> 8);
    out += char(sendType & 0xFF);
    out += char(sendType >> 8);
    out += char(json.size() & 0xFF);
    out += char((json.size() >> 8) & 0xFF);
    QByteArray body = json;
    if (sendType == 1) {
        for (char& c : body) {
            c = char(~c);
        }
    }
    return out + body + file + trailer;
}

// File bytes that show a shift or a lost block.
inline QByteArray fileBytes(int size, int seed = 0) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 7 + seed * 13 + i / 251) & 0xFF);
    }
    return bytes;
}

inline QByteArray pushJson(const QString& name) {
    return QByteArray("{\"FileName\":\"") + name.toUtf8() + "\"}";
}

}  // namespace kozutest
