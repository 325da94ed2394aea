#pragma once

// The push-scan heartbeat's bytes, without I/O: the request record and its
// frame, and the reader that counts the device's answers.
//
// A request is one message frame of type 16 with send type 0 and no file
// part, whose JSON names the PC (host name, MAC address text) and the port on
// which it listens for pushed files. Any whole frame the device sends back
// counts as an answer; its type and JSON are not judged.

#include <QByteArray>
#include <QList>
#include <QString>

#include <rapidjson/document.h>

#include "kozumfpframe.h"

// JSON helpers of the client.
class kozuJsonComn {
public:
    kozuJsonComn() = delete;
    // The first top-level member of that name whose value is a string; the
    // default for an empty string, a missing key or another type.
    static QString GetStringValue(const rapidjson::Document& doc, const QString& key,
                                  const QString& def);
};

// The heartbeat request's JSON record.
class KozuMfpTcpHeartSendParam {
public:
    // Reads the three keys from a JSON text; all stay empty when it does not
    // parse.
    explicit KozuMfpTcpHeartSendParam(const QString& json);

    // Compact JSON, keys in the order DeviceName, Mac, PushFilePort; every
    // value a string.
    QString ToJson() const;

    QString DeviceName;
    QString Mac;
    QString PushFilePort;
};

namespace kozu::scanner::heart {

inline constexpr quint16 kHeartType = 16;
inline constexpr quint16 kDevicePort = 15998;

// An answer longer than this is not a heartbeat answer: the reader drops it
// as broken instead of waiting for its bytes.
inline constexpr quint32 kMaxAnswerLength = 1 << 20;

// The request's pieces in the order they go on the link: marker, total
// length, type, send type, JSON length, the JSON (absent when empty), and the
// trailer. Empty when the JSON cannot be framed.
QList<QByteArray> requestPieces(const QString& hostName, const QString& mac,
                                const QString& pushPort);
// The same pieces joined.
QByteArray requestFrame(const QString& hostName, const QString& mac, const QString& pushPort);

// Reads the device's answers across arrivals: a frame split over several
// reads still counts once it is whole. Stray bytes are skipped while hunting
// for the marker; a header with an unknown send type or a length below
// 14 + JSON length or above the cap is dropped and the hunt goes on after it.
// A whole frame counts also when its trailer is wrong. File bytes that an
// answer announces are skipped without being kept. feed() always takes every
// byte it is given.
class AnswerReader {
public:
    struct Answer {
        quint16 type = 0;
        QByteArray json;  // inverted back for send type 1
        bool trailerOk = false;
    };

    QList<Answer> feed(const QByteArray& bytes);
    // Whether part of a frame is waiting for its remaining bytes.
    bool inFrame() const;

private:
    kozu::frame::FrameReader m_reader;
    qint64 m_fileToSkip = 0;
    bool m_skipping = false;
};

}  // namespace kozu::scanner::heart
