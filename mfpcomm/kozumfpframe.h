#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "kozumfpcomm_export.h"

// The device's message frame, as pure byte logic (no I/O):
//
//   AA 55 | u32 total length | u16 type | u16 send type | u16 JSON length |
//   JSON | file bytes | 55 AA
//
// All numbers little-endian; total length = 14 + JSON length + file length.
namespace kozu::frame {

inline constexpr char kMagic[2] = {'\xAA', '\x55'};
inline constexpr char kTrailer[2] = {'\x55', '\xAA'};
inline constexpr int kHeaderSize = 12;
inline constexpr int kTrailerSize = 2;
inline constexpr int kOverhead = kHeaderSize + kTrailerSize;
inline constexpr quint16 kReplyFlag = 0x8000;
inline constexpr qint64 kMaxJsonLength = 0xFFFF;
// Largest frame we send or accept. A device announces its frame's length; we
// never take more than this from it (a scanned page at the highest
// resolution stays well below).
inline constexpr qint64 kMaxFrameLength = 0x7FFFFFFF;

inline constexpr quint16 kSendPlain = 0;
inline constexpr quint16 kSendInverted = 1;
inline constexpr bool isKnownSendType(qint64 sendType) {
    return sendType == kSendPlain || sendType == kSendInverted;
}

// Flips every bit of the bytes in place (send type 1).
KOZUMFPCOMM_EXPORT void invertBytes(char* data, qint64 length);
KOZUMFPCOMM_EXPORT QByteArray invertedCopy(const QByteArray& bytes);

KOZUMFPCOMM_EXPORT QByteArray littleEndian16(quint16 value);
KOZUMFPCOMM_EXPORT QByteArray littleEndian32(quint32 value);

enum class EncodeError { None, BadSendType, JsonTooLong, FrameTooLong };

// The pieces of a request frame in the order they go on the link: magic,
// total length, type, send type, JSON length, then the JSON (absent when
// empty). The file bytes, when any, follow; then the trailer.
struct KOZUMFPCOMM_EXPORT EncodedRequest {
    EncodeError error = EncodeError::None;
    QList<QByteArray> head;

    bool ok() const { return error == EncodeError::None; }
};

// Everything is checked before a byte is produced, so a request that cannot be
// framed never puts a partial header on the link.
KOZUMFPCOMM_EXPORT EncodedRequest encodeRequest(quint16 type, qint64 sendType,
                                                const QByteArray& jsonUtf8, qint64 fileLength);

// Incremental reader of one reply frame. The caller asks missing() bytes at a
// time in the header, JSON and trailer states and feeds what arrives; the
// file part in between is streamed by the caller, which then calls
// fileDone().
class KOZUMFPCOMM_EXPORT FrameReader {
public:
    enum class State {
        Magic,
        Length,
        Type,
        SendType,
        JsonLength,
        Json,
        FilePart,
        Trailer,
        Complete,
        Broken
    };

    FrameReader() = default;
    // A reader of replies whose length field does not size a frame of type
    // `type` (a GQ-type device's get-file reply gives its file's size in its
    // JSON): such a frame is taken whatever its length field holds and stops
    // in the trailer state after its JSON, where the caller sizes its file
    // part with sizeFilePart(); until then it asks for nothing. Frames of
    // other types are read as usual.
    static FrameReader sizingFilePartOf(quint16 type);

    State state() const { return m_state; }
    // True from a frame's magic on until its end: a read that stops here
    // leaves the rest of the frame on the link (for a broken frame, an
    // unknown rest).
    bool insideFrame() const { return m_state != State::Magic && m_state != State::Complete; }
    // Bytes the current state still needs (0 in FilePart, Complete, Broken).
    qint64 missing() const;
    // Feeds at most missing() bytes.
    void feed(const char* data, qint64 length);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }
    // The caller has consumed the file part.
    void fileDone();
    // True for a frame of the type given to sizingFilePartOf() whose file
    // part is not sized yet.
    bool awaitsFileSize() const;
    // Sizes the file part of such a frame, right after its JSON. False (and
    // nothing changes) for a size the frame cannot hold or another frame.
    bool sizeFilePart(qint64 fileLength);

    quint32 totalLength() const { return m_totalLength; }
    quint16 type() const { return m_type; }
    quint16 sendType() const { return m_sendType; }
    quint16 jsonLength() const { return m_jsonLength; }
    qint64 fileLength() const { return m_fileLength; }
    // The JSON bytes, already inverted back for send type 1.
    const QByteArray& json() const { return m_json; }
    // The twelve header bytes as received (for tracing).
    const QByteArray& header() const { return m_header; }

private:
    void onHeaderField();

    State m_state = State::Magic;
    QByteArray m_header;
    QByteArray m_json;
    QByteArray m_trailer;
    quint32 m_totalLength = 0;
    quint16 m_type = 0;
    quint16 m_sendType = 0;
    quint16 m_jsonLength = 0;
    qint64 m_fileLength = 0;
    std::optional<quint16> m_callerSizedType;
    bool m_awaitsFileSize = false;
};

// Longest file name, in bytes of its UTF-8 form, that a scan folder is sure
// to take: 255 on the common Linux file systems; NTFS counts 255 UTF-16
// units, which a name of 255 UTF-8 bytes never exceeds.
inline constexpr int kMaxFileNameBytes = 255;

// A name a device gives for a received file is only taken when it is a plain
// base name: not empty, not "." or ".." (also once its hidden characters are
// dropped), no '/', '\\', ':' or control characters, and no longer than a
// file system takes (kMaxFileNameBytes).
KOZUMFPCOMM_EXPORT bool isPlainBaseName(const QString& name);

// The JSON text as it may appear in traces: the value of every "PdfPassword"
// member is dropped from the parsed document. Text that does not parse is not
// shown, only its size.
KOZUMFPCOMM_EXPORT QString jsonForTrace(const QString& json);
KOZUMFPCOMM_EXPORT QString jsonForTrace(const QByteArray& jsonUtf8);

}  // namespace kozu::frame
