// Frame encoding and decoding of the simulated device. Deliberately written
// apart from the library's frame code, so that a fault shared by both sides
// cannot hide.
#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

namespace kozusim {

constexpr quint8 kMagic0 = 0xAA;
constexpr quint8 kMagic1 = 0x55;
constexpr quint8 kTrailer0 = 0x55;
constexpr quint8 kTrailer1 = 0xAA;
constexpr int kHeaderBytes = 12;  // magic, total length, type, send type, JSON length
constexpr int kTrailerBytes = 2;
constexpr int kFrameOverhead = kHeaderBytes + kTrailerBytes;  // 14
constexpr int kMaxJsonBytes = 0xFFFF;
constexpr quint16 kReplyBit = 0x8000;
constexpr quint16 kSendPlain = 0;
constexpr quint16 kSendInverted = 1;

void appendU16(QByteArray& out, quint16 value);
void appendU32(QByteArray& out, quint32 value);
quint16 readU16(const char* p);
quint32 readU32(const char* p);

// Returns a copy with every byte bit-inverted.
QByteArray inverted(const QByteArray& bytes);
void invertInPlace(char* data, qint64 length);

// The 12 header bytes of a frame. `totalLength` is written as given, so a
// caller may announce a length that does not match what follows.
QByteArray encodeHeader(quint32 totalLength, quint16 type, quint16 sendType, quint16 jsonLength);

// A whole frame without file part: header, JSON (inverted for send type 1),
// trailer.
QByteArray encodeFrame(quint16 type, quint16 sendType, const QByteArray& json);

// Running CRC-32 (IEEE, as zip uses it); start with 0.
quint32 crc32Update(quint32 crc, const char* data, qint64 length);

// One request frame as the reader saw it. File bytes (never inverted in a
// request) are counted and checksummed, never kept.
struct ReceivedFrame {
    quint32 totalLength = 0;
    quint16 type = 0;
    quint16 sendType = 0;
    quint16 jsonLength = 0;
    QByteArray json;  // decoded (inverted back for send type 1)
    quint64 fileLength = 0;
    quint32 fileCrc32 = 0;
    bool trailerOk = false;
    qint64 strayBytes = 0;  // bytes dropped while hunting for this frame's magic
};

// Something the reader could not take as a frame.
struct BrokenFrame {
    QByteArray reason;
    quint32 totalLength = 0;
    quint16 jsonLength = 0;
};

struct ReaderOutput {
    QVector<ReceivedFrame> frames;
    QVector<BrokenFrame> broken;
    // Bytes of the input taken; fewer than given when the reader stopped at
    // its hold point (see holdFileAt).
    qint64 consumed = 0;
};

// Incremental frame reader of one connection: feed it whatever arrived.
// Hunts for AA 55 byte by byte; a header whose total length is below
// 14 + JSON length is reported broken and the hunt restarts one byte after
// its magic.
class FrameReader {
public:
    ReaderOutput feed(const char* data, qint64 length);

    // From now on, a frame of `type` whose file part has had `fileBytes`
    // bytes stops the reader there, once for each such frame: feed() takes
    // nothing more (its `consumed` says how far it got) until release().
    void holdFileAt(quint16 type, quint64 fileBytes);
    void clearHold() { m_holdSet = false; }
    bool holding() const { return m_holding; }
    void release() { m_holding = false; }

    // A frame has begun (its magic came) and is not complete yet.
    bool midFrame() const { return m_state != State::Magic; }
    // What came of that frame: the header fields once they came, the file
    // bytes so far (their count, their CRC-32).
    const ReceivedFrame& current() const { return m_frame; }
    quint64 fileReceived() const { return m_frame.fileLength - m_fileRemaining; }

private:
    enum class State { Magic, Header, Json, File, Trailer };
    void resetFrame();

    State m_state = State::Magic;
    QByteArray m_buffer;  // magic, header and JSON of the current frame, or the trailer
    ReceivedFrame m_frame;
    quint64 m_fileRemaining = 0;
    qint64 m_stray = 0;
    bool m_holdSet = false;
    quint16 m_holdType = 0;
    quint64 m_holdAt = 0;
    bool m_heldThisFrame = false;
    bool m_holding = false;
};

}  // namespace kozusim
