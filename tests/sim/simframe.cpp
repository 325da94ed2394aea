/*
 * Encodes device frames and decodes a byte stream back into them, with all numbers little-endian.
 * FrameReader::feed is a state machine that runs Magic, Header, Json, File, Trailer and back to
 * Magic, skipping Json or File when its length is 0. The state lives in members between calls, so
 * a frame may arrive in pieces, or several in one call. A hold stops the loop inside a file part;
 * the caller then keeps the bytes from consumed on and feeds them again after release.
 */
#include "simframe.h"

#include <array>

namespace kozusim {

void appendU16(QByteArray& out, quint16 value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void appendU32(QByteArray& out, quint32 value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((value >> shift) & 0xFF));
    }
}

// The quint8 casts come first because char may be signed: a byte 0x80 would otherwise widen to a
// negative number and set all the higher bits.
quint16 readU16(const char* p) {
    return quint16(quint8(p[0]) | (quint16(quint8(p[1])) << 8));
}

quint32 readU32(const char* p) {
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
           (quint32(quint8(p[3])) << 24);
}

void invertInPlace(char* data, qint64 length) {
    for (qint64 i = 0; i < length; ++i) {
        data[i] = char(~quint8(data[i]));
    }
}

QByteArray inverted(const QByteArray& bytes) {
    QByteArray copy = bytes;
    invertInPlace(copy.data(), copy.size());
    return copy;
}

QByteArray encodeHeader(quint32 totalLength, quint16 type, quint16 sendType, quint16 jsonLength) {
    QByteArray out;
    out.reserve(kHeaderBytes);
    out.append(char(kMagic0));
    out.append(char(kMagic1));
    appendU32(out, totalLength);
    appendU16(out, type);
    appendU16(out, sendType);
    appendU16(out, jsonLength);
    return out;
}

QByteArray encodeFrame(quint16 type, quint16 sendType, const QByteArray& json) {
    // The length field has 16 bits, so JSON past 65535 bytes is cut to keep the header and the
    // body in agreement.
    const QByteArray body = json.left(kMaxJsonBytes);
    QByteArray out =
        encodeHeader(quint32(kFrameOverhead + body.size()), type, sendType, quint16(body.size()));
    out.append(sendType == kSendInverted ? inverted(body) : body);
    out.append(char(kTrailer0));
    out.append(char(kTrailer1));
    return out;
}

namespace {

// Works out, bit by bit, what each byte value does to the CRC register, so that crc32Update can
// handle a byte with one lookup.
std::array<quint32, 256> makeCrcTable() {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

}  // namespace

quint32 crc32Update(quint32 crc, const char* data, qint64 length) {
    static const std::array<quint32, 256> table = makeCrcTable();
    // Undoes the final inversion of the previous call, so chunks chain: passing the result for the
    // first part along with the second part gives the CRC of both together. A start of 0 becomes
    // the all-ones register that CRC-32 begins with.
    crc = ~crc;
    for (qint64 i = 0; i < length; ++i) {
        crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

// Leaves m_stray alone, since bytes dropped after a broken header count towards the next good
// frame, and keeps the hold settings for later frames.
void FrameReader::resetFrame() {
    m_state = State::Magic;
    m_buffer.clear();
    m_frame = ReceivedFrame{};
    m_fileRemaining = 0;
    m_heldThisFrame = false;
}

void FrameReader::holdFileAt(quint16 type, quint64 fileBytes) {
    m_holdSet = true;
    m_holdType = type;
    m_holdAt = fileBytes;
}

ReaderOutput FrameReader::feed(const char* data, qint64 length) {
    ReaderOutput out;
    qint64 pos = 0;
    while (pos < length && !m_holding) {
        switch (m_state) {
            case State::Magic: {
                m_buffer.append(data[pos++]);
                if (quint8(m_buffer.at(0)) != kMagic0) {
                    ++m_stray;
                    m_buffer.clear();
                } else if (m_buffer.size() == 2) {
                    if (quint8(m_buffer.at(1)) == kMagic1) {
                        m_state = State::Header;
                    } else {
                        // Drop the AA; the second byte may start the magic.
                        ++m_stray;
                        // With AA AA 55 the first AA is dropped and the second stays, so the 55
                        // completes the magic.
                        m_buffer.remove(0, 1);
                        if (quint8(m_buffer.at(0)) != kMagic0) {
                            ++m_stray;
                            m_buffer.clear();
                        }
                    }
                }
                break;
            }
            case State::Header: {
                const qint64 take = qMin<qint64>(kHeaderBytes - m_buffer.size(), length - pos);
                m_buffer.append(data + pos, int(take));
                pos += take;
                if (m_buffer.size() < kHeaderBytes) {
                    break;
                }
                const char* h = m_buffer.constData();
                m_frame.totalLength = readU32(h + 2);
                m_frame.type = readU16(h + 6);
                m_frame.sendType = readU16(h + 8);
                m_frame.jsonLength = readU16(h + 10);
                // Checked before the subtraction below, which is unsigned and would wrap: a total
                // of 20 with JSON length 10 is below 24 and is refused.
                if (quint64(m_frame.totalLength) < quint64(kFrameOverhead) + m_frame.jsonLength) {
                    out.broken.append(
                        {"length below header and JSON", m_frame.totalLength, m_frame.jsonLength});
                    // Hunt again from the byte after this frame's magic.
                    const QByteArray rest = m_buffer.mid(1);
                    ++m_stray;
                    resetFrame();
                    // rest had to be copied before resetFrame cleared m_buffer. Its 11 bytes
                    // cannot hold a whole header, so this nested call goes no deeper; a magic
                    // found among them leaves the reader waiting for more input.
                    const ReaderOutput again = feed(rest.constData(), rest.size());
                    out.frames += again.frames;
                    out.broken += again.broken;
                    break;
                }
                m_fileRemaining =
                    quint64(m_frame.totalLength) - kFrameOverhead - m_frame.jsonLength;
                m_frame.fileLength = m_fileRemaining;
                if (m_frame.jsonLength > 0) {
                    m_state = State::Json;
                } else {
                    m_buffer.clear();
                    m_state = m_fileRemaining > 0 ? State::File : State::Trailer;
                }
                break;
            }
            case State::Json: {
                const qint64 need = kHeaderBytes + m_frame.jsonLength - m_buffer.size();
                const qint64 take = qMin<qint64>(need, length - pos);
                m_buffer.append(data + pos, int(take));
                pos += take;
                if (take < need) {
                    break;
                }
                QByteArray json = m_buffer.mid(kHeaderBytes);
                if (m_frame.sendType == kSendInverted) {
                    invertInPlace(json.data(), json.size());
                }
                m_frame.json = json;
                m_buffer.clear();
                m_state = m_fileRemaining > 0 ? State::File : State::Trailer;
                break;
            }
            case State::File: {
                quint64 room = m_fileRemaining;
                // Caps the chunk so that it ends exactly at the hold point. With a hold at 1000
                // and 900 bytes received, a 300-byte input first yields 100 bytes; the next turn
                // finds no room and holds, with the state still File. m_heldThisFrame lets the
                // same frame go on after release.
                if (m_holdSet && !m_heldThisFrame && m_frame.type == m_holdType &&
                    fileReceived() <= m_holdAt) {
                    room = qMin(room, m_holdAt - fileReceived());
                    if (room == 0) {
                        m_heldThisFrame = true;
                        m_holding = true;
                        break;
                    }
                }
                // A request's file part is never inverted, whatever its send type.
                const qint64 take = qint64(qMin<quint64>(room, quint64(length - pos)));
                m_frame.fileCrc32 = crc32Update(m_frame.fileCrc32, data + pos, take);
                pos += take;
                m_fileRemaining -= quint64(take);
                if (m_fileRemaining == 0) {
                    m_state = State::Trailer;
                }
                break;
            }
            case State::Trailer: {
                m_buffer.append(data[pos++]);
                if (m_buffer.size() < kTrailerBytes) {
                    break;
                }
                // A wrong trailer does not drop the frame: it is delivered with trailerOk false,
                // and the two bytes are consumed without being searched for a magic.
                m_frame.trailerOk =
                    quint8(m_buffer.at(0)) == kTrailer0 && quint8(m_buffer.at(1)) == kTrailer1;
                m_frame.strayBytes = m_stray;
                m_stray = 0;
                out.frames.append(m_frame);
                resetFrame();
                break;
            }
        }
    }
    out.consumed = pos;
    return out;
}

}  // namespace kozusim
