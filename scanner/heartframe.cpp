/*
 * Turns the PC's name, MAC text and listening port into a framed heartbeat request, and picks
 * whole answers out of the bytes that come back. On the way out the record is serialised to JSON,
 * encoded by kozu::frame and closed with the trailer. On the way in AnswerReader drives a
 * FrameReader and puts a fresh one in its place after an answer or a rejected header. It keeps its
 * state between calls, so feed() needs the bytes of one connection in the order they arrived.
 */
#include "heartframe.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kozuutil.h"

QString kozuJsonComn::GetStringValue(const rapidjson::Document& doc, const QString& key,
                                     const QString& def) {
    return KozuUtil::GetStringValue(doc, key, def);
}

KozuMfpTcpHeartSendParam::KozuMfpTcpHeartSendParam(const QString& json) {
    const QByteArray utf8 = json.toUtf8();
    rapidjson::Document doc;
    doc.Parse(utf8.constData(), utf8.size());
    // Text such as [] parses without error but is no object, and RapidJSON's member lookup needs
    // one.
    if (doc.HasParseError() || !doc.IsObject()) {
        return;
    }
    DeviceName = kozuJsonComn::GetStringValue(doc, QStringLiteral("DeviceName"), QString());
    Mac = kozuJsonComn::GetStringValue(doc, QStringLiteral("Mac"), QString());
    PushFilePort = kozuJsonComn::GetStringValue(doc, QStringLiteral("PushFilePort"), QString());
}

QString KozuMfpTcpHeartSendParam::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const auto member = [&writer](const char* key, const QString& value) {
        writer.Key(key);
        const QByteArray utf8 = value.toUtf8();
        // The explicit length keeps a zero character inside a value from ending it early.
        writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
    };
    writer.StartObject();
    member("DeviceName", DeviceName);
    member("Mac", Mac);
    member("PushFilePort", PushFilePort);
    writer.EndObject();
    return QString::fromUtf8(buffer.GetString(), static_cast<int>(buffer.GetSize()));
}

namespace kozu::scanner::heart {

QList<QByteArray> requestPieces(const QString& hostName, const QString& mac,
                                const QString& pushPort) {
    KozuMfpTcpHeartSendParam param(QStringLiteral("{}"));
    param.DeviceName = hostName;
    param.Mac = mac;
    param.PushFilePort = pushPort;
    const kozu::frame::EncodedRequest encoded =
        kozu::frame::encodeRequest(kHeartType, kozu::frame::kSendPlain, param.ToJson().toUtf8(), 0);
    // The failure travels on as emptiness: requestFrame() then joins nothing and returns an empty
    // array.
    if (!encoded.ok()) {
        return {};
    }
    QList<QByteArray> pieces = encoded.head;
    pieces << QByteArray(kozu::frame::kTrailer, kozu::frame::kTrailerSize);
    return pieces;
}

QByteArray requestFrame(const QString& hostName, const QString& mac, const QString& pushPort) {
    QByteArray frame;
    for (const QByteArray& piece : requestPieces(hostName, mac, pushPort)) {
        frame += piece;
    }
    return frame;
}

bool AnswerReader::inFrame() const {
    using State = kozu::frame::FrameReader::State;
    const State state = m_reader.state();
    // In the Magic state only a non-empty header tells a partly received marker from an idle
    // reader.
    return m_skipping || (state != State::Magic || m_reader.header().size() > 0);
}

QList<AnswerReader::Answer> AnswerReader::feed(const QByteArray& bytes) {
    using State = kozu::frame::FrameReader::State;
    QList<Answer> answers;
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        if (m_skipping) {
            // With 1000 file bytes announced and 300 at hand, 700 stay in m_fileToSkip for the
            // next call.
            const qint64 take = qMin(left, m_fileToSkip);
            m_fileToSkip -= take;
            data += take;
            left -= take;
            if (m_fileToSkip == 0) {
                m_skipping = false;
                // The skipped bytes never pass through m_reader, so it has to be told that they
                // are over before it can go on to the trailer.
                m_reader.fileDone();
            }
            continue;
        }
        const State before = m_reader.state();
        // Taking no more than the reader still lacks makes the loop look at the state after each
        // step, before bytes of the next part are handed over.
        const qint64 take = qMin(left, m_reader.missing());
        m_reader.feed(data, take);
        data += take;
        left -= take;

        const State now = m_reader.state();
        if (now == State::Type && m_reader.totalLength() > kMaxAnswerLength) {
            // Too long for an answer: hunt for the next marker.
            m_reader = kozu::frame::FrameReader();
        } else if (now == State::FilePart) {
            m_fileToSkip = m_reader.fileLength();
            m_skipping = true;
        } else if (now == State::Complete || (now == State::Broken && before == State::Trailer)) {
            // A break that came while reading the trailer still yields an answer, with trailerOk
            // false; this is why the state before the step is kept. Type and JSON must be copied
            // out before the reader is replaced.
            answers.append({m_reader.type(), m_reader.json(), now == State::Complete});
            m_reader = kozu::frame::FrameReader();
        } else if (now == State::Broken) {
            m_reader = kozu::frame::FrameReader();
        }
    }
    return answers;
}

}  // namespace kozu::scanner::heart
