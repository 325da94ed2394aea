/*
 * Builds request frames and takes reply frames apart. encodeRequest returns the header and JSON as
 * pieces, and its caller sends the file bytes and the trailer after them. FrameReader is a state
 * machine: its caller asks missing() how many bytes to read, passes them to feed, and carries on
 * until Complete or Broken. The file part does not go through feed; the caller reads it and then
 * calls fileDone. The remaining functions invert bytes, check file names and render JSON for
 * traces without passwords.
 */
#include "kozumfpframe.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

#include "kozumfpscannaming.h"

namespace kozu::frame {

namespace {

constexpr const char* kPasswordKey = "PdfPassword";

// A length field that sizes a frame holds at least the overhead and the
// JSON, and no more than a frame may have.
bool lengthFieldFits(quint32 total, quint16 jsonLength) {
    return total >= static_cast<quint32>(kOverhead) + jsonLength && total <= kMaxFrameLength;
}

quint32 readLe(const QByteArray& bytes, int offset, int width) {
    quint32 value = 0;
    for (int i = 0; i < width; ++i) {
        // The cast to quint8 comes first because a signed char of 0xFF would otherwise widen to
        // 0xFFFFFFFF and overwrite the higher bytes. The bytes 34 12 give 0x34 | 0x12 << 8 =
        // 0x1234.
        value |= static_cast<quint32>(static_cast<quint8>(bytes.at(offset + i))) << (8 * i);
    }
    return value;
}

void dropPasswords(rapidjson::Value& value) {
    if (value.IsObject()) {
        // RemoveMember takes out one match per call, and a JSON object may repeat a key, so it
        // runs until nothing is found.
        while (value.RemoveMember(kPasswordKey)) {
        }
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
            dropPasswords(it->value);
        }
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray()) {
            dropPasswords(element);
        }
    }
}

}  // namespace

void invertBytes(char* data, qint64 length) {
    // Word-wise where possible: the file part of an inverted reply can be large.
    qint64 i = 0;
    // For 19 bytes this loop handles two words and the next one the last 3 bytes. memcpy allows
    // any alignment of data. Inverting twice restores the input, so sending and receiving share
    // this function.
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        word = ~word;
        std::memcpy(data + i, &word, 8);
    }
    for (; i < length; ++i) {
        data[i] = static_cast<char>(~static_cast<quint8>(data[i]));
    }
}

QByteArray invertedCopy(const QByteArray& bytes) {
    QByteArray copy = bytes;
    invertBytes(copy.data(), copy.size());
    return copy;
}

QByteArray littleEndian16(quint16 value) {
    QByteArray out(2, '\0');
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>(value >> 8);
    return out;
}

QByteArray littleEndian32(quint32 value) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

EncodedRequest encodeRequest(quint16 type, qint64 sendType, const QByteArray& jsonUtf8,
                             qint64 fileLength) {
    EncodedRequest request;
    if (!isKnownSendType(sendType)) {
        request.error = EncodeError::BadSendType;
        return request;
    }
    if (jsonUtf8.size() > kMaxJsonLength) {
        request.error = EncodeError::JsonTooLong;
        return request;
    }
    // Summed in 64 bits, so a huge file is caught by the limit below before the total is narrowed
    // to the 32-bit length field.
    const qint64 total = kOverhead + jsonUtf8.size() + fileLength;
    if (fileLength < 0 || total > kMaxFrameLength) {
        request.error = EncodeError::FrameTooLong;
        return request;
    }
    request.head << QByteArray(kMagic, 2) << littleEndian32(static_cast<quint32>(total))
                 << littleEndian16(type) << littleEndian16(static_cast<quint16>(sendType))
                 << littleEndian16(static_cast<quint16>(jsonUtf8.size()));
    if (!jsonUtf8.isEmpty()) {
        // Only the JSON is inverted; the header fields stay plain, since the receiver must read
        // the send type before it knows how to read the JSON.
        request.head << (sendType == kSendInverted ? invertedCopy(jsonUtf8) : jsonUtf8);
    }
    return request;
}

FrameReader FrameReader::sizingFilePartOf(quint16 type) {
    FrameReader reader;
    reader.m_callerSizedType = type;
    return reader;
}

qint64 FrameReader::missing() const {
    switch (m_state) {
        case State::Magic:
            // The ends are counted from the start of the header: magic 2, length 6, type 8, send
            // type 10, JSON length 12. They must match the offsets that onHeaderField gives to
            // readLe.
            return 2 - m_header.size();
        case State::Length:
            return 6 - m_header.size();
        case State::Type:
            return 8 - m_header.size();
        case State::SendType:
            return 10 - m_header.size();
        case State::JsonLength:
            return 12 - m_header.size();
        case State::Json:
            return m_jsonLength - m_json.size();
        case State::Trailer:
            // While the file size is still awaited this is 0, so feed takes nothing and file bytes
            // cannot be mistaken for the trailer. sizeFilePart lifts the block.
            return m_awaitsFileSize ? 0 : kTrailerSize - m_trailer.size();
        case State::FilePart:
        case State::Complete:
        case State::Broken:
            return 0;
    }
    return 0;
}

void FrameReader::feed(const char* data, qint64 length) {
    // Bytes beyond the current field are ignored, not kept, so a caller must read no more than
    // missing() at a time.
    length = qMin(length, missing());
    if (length <= 0) {
        return;
    }
    switch (m_state) {
        case State::Magic:
            m_header.append(data, static_cast<int>(length));
            if (m_header.size() < 2) {
                return;
            }
            if (m_header.at(0) == kMagic[0] && m_header.at(1) == kMagic[1]) {
                m_state = State::Length;
            } else {
                // Hunt byte by byte: a stray AA just before the real magic
                // must not take the frame's own AA with it.
                m_header.remove(0, 1);
            }
            return;
        case State::Length:
        case State::Type:
        case State::SendType:
        case State::JsonLength:
            m_header.append(data, static_cast<int>(length));
            if (missing() == 0) {
                onHeaderField();
            }
            return;
        case State::Json: {
            const int start = m_json.size();
            m_json.append(data, static_cast<int>(length));
            if (m_sendType == kSendInverted) {
                // Starts at the newly added bytes: inverting the whole buffer would turn earlier
                // pieces back into their inverted form.
                invertBytes(m_json.data() + start, length);
            }
            if (missing() == 0) {
                m_state = m_fileLength > 0 ? State::FilePart : State::Trailer;
            }
            return;
        }
        case State::Trailer:
            m_trailer.append(data, static_cast<int>(length));
            if (missing() == 0) {
                const bool good = m_trailer.at(0) == kTrailer[0] && m_trailer.at(1) == kTrailer[1];
                m_state = good ? State::Complete : State::Broken;
            }
            return;
        case State::FilePart:
        case State::Complete:
        case State::Broken:
            return;
    }
}

void FrameReader::onHeaderField() {
    switch (m_state) {
        case State::Length:
            m_totalLength = readLe(m_header, 2, 4);
            // Whether the length field counts is known with the type.
            m_state = (!m_callerSizedType && !lengthFieldFits(m_totalLength, 0)) ? State::Broken
                                                                                 : State::Type;
            return;
        case State::Type:
            m_type = static_cast<quint16>(readLe(m_header, 6, 2));
            m_state = State::SendType;
            return;
        case State::SendType:
            m_sendType = static_cast<quint16>(readLe(m_header, 8, 2));
            m_state = isKnownSendType(m_sendType) ? State::JsonLength : State::Broken;
            return;
        case State::JsonLength:
            m_jsonLength = static_cast<quint16>(readLe(m_header, 10, 2));
            // For the caller-sized type the length field is not used: the file length stays 0
            // until sizeFilePart sets it. Other types must pass the length check again, now with
            // the real JSON length.
            m_awaitsFileSize = m_callerSizedType && *m_callerSizedType == m_type;
            if (m_awaitsFileSize) {
                m_fileLength = 0;
            } else if (lengthFieldFits(m_totalLength, m_jsonLength)) {
                // Cannot be negative, because lengthFieldFits has just shown that the total covers
                // the overhead and the JSON.
                m_fileLength = static_cast<qint64>(m_totalLength) - kOverhead - m_jsonLength;
            } else {
                m_state = State::Broken;
                return;
            }
            m_json.reserve(m_jsonLength);
            if (m_jsonLength > 0) {
                m_state = State::Json;
            } else {
                m_state = m_fileLength > 0 ? State::FilePart : State::Trailer;
            }
            return;
        default:
            return;
    }
}

void FrameReader::fileDone() {
    if (m_state == State::FilePart) {
        m_state = State::Trailer;
    }
}

bool FrameReader::awaitsFileSize() const {
    return m_awaitsFileSize && m_state == State::Trailer;
}

bool FrameReader::sizeFilePart(qint64 fileLength) {
    // Accepted once per frame, after the JSON is complete, and only if the whole frame stays
    // within its maximum. A size of 0 leaves the state at Trailer, which can then be read.
    if (!awaitsFileSize() || fileLength < 0 ||
        fileLength > kMaxFrameLength - kOverhead - m_jsonLength) {
        return false;
    }
    m_awaitsFileSize = false;
    m_fileLength = fileLength;
    if (fileLength > 0) {
        m_state = State::FilePart;
    }
    return true;
}

bool isPlainBaseName(const QString& name) {
    // Emptiness and the dot names are judged without hidden characters, so that a name which
    // merely looks like ".." is refused too.
    const QString shown = scannaming::withoutHiddenCharacters(name);
    if (shown.isEmpty() || shown == QLatin1String(".") || shown == QLatin1String("..")) {
        return false;
    }
    // Counted in UTF-8 bytes, not characters: "é" alone takes two.
    if (name.toUtf8().size() > kMaxFileNameBytes) {
        return false;
    }
    for (const QChar c : name) {
        if (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

QString jsonForTrace(const QByteArray& jsonUtf8) {
    // Without this an empty text would be a parse error and be traced as "<0 bytes, not JSON>".
    if (jsonUtf8.isEmpty()) {
        return QString();
    }
    rapidjson::Document doc;
    doc.Parse(jsonUtf8.constData(), jsonUtf8.size());
    if (doc.HasParseError()) {
        // Only the size is shown, since a password cannot be found and removed in text that does
        // not parse.
        return QStringLiteral("<%1 bytes, not JSON>").arg(jsonUtf8.size());
    }
    dropPasswords(doc);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return QString::fromUtf8(buffer.GetString(), static_cast<int>(buffer.GetSize()));
}

QString jsonForTrace(const QString& json) {
    return jsonForTrace(json.toUtf8());
}

}  // namespace kozu::frame
