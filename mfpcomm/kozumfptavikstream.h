// The Tavik family's file stream: a get-file reply whose file part is
// followed by further frames, each carrying the next part of the file, until
// a frame without a file part ends the file. In a multi-file stream the next
// file follows at once (type 0x8305) or an end frame closes the stream
// (type 0x8309).
//
// Reading is kept apart from the session: a frame is read from a Source with
// the frame reader, and its file part goes straight to a file, a piece at a
// time, so a file is never held in memory whatever its size.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

#include "kozumfpframe.h"

class KozuMfpClientBase;

namespace kozu::replyfile {
class ReplyFile;
}

namespace kozu::tavik {

inline constexpr quint16 kWireFilePart = 0x8305;
inline constexpr quint16 kWireButtonCancel = 0x8308;
inline constexpr quint16 kWireStreamEnd = 0x8309;
// The session's last message type between two files of a stream.
inline constexpr quint16 kNextFileBegun = 0x8308;
inline constexpr quint16 kStreamEnded = 0x8309;

// Largest piece of a file part asked of the link at once; the cancel flag is
// looked at between pieces.
inline constexpr qint64 kReadPiece = 16384;
// A libusb read takes one bulk transfer of at most this size.
inline constexpr qint64 kUsbTransferLength = 30720;
// Most bytes one received file may have, over all its parts.
inline constexpr qint64 kMaxFileBytes = frame::kMaxFrameLength;

qint64 maxFileBytes();
// For tests only: a smaller cap; a value below 1 restores the fixed one.
void setMaxFileBytesForTesting(qint64 bytes);

// Where the stream's bytes come from.
class Source {
public:
    virtual ~Source() = default;
    // At most `max` bytes; empty when the link gave nothing in its time.
    virtual QByteArray read(qint64 max) = 0;
};

// The network and WinUSB links: a read gathers exactly the asked bytes, or
// gives up at the transport's time limit; once it gave up, the reads that
// follow give nothing at once instead of waiting that long again.
class LinkSource : public Source {
public:
    explicit LinkSource(KozuMfpClientBase& link) : m_link(link) {}
    QByteArray read(qint64 max) override;

private:
    KozuMfpClientBase& m_link;
    bool m_gaveUp = false;
};

// The libusb link: a read takes a whole bulk transfer; what the caller did
// not ask for yet waits in `pending` (owned by the session, so it survives
// from one exchange to the next).
class UsbTransferSource : public Source {
public:
    UsbTransferSource(KozuMfpClientBase& link, QByteArray& pending)
        : m_link(link), m_pending(pending) {}
    QByteArray read(qint64 max) override;

private:
    KozuMfpClientBase& m_link;
    QByteArray& m_pending;
};

enum class Status {
    Ok,
    Nothing,      // the link gave nothing where a frame should begin
    Broken,       // a header that cannot be a frame, or a frame cut short
    BadTrailer,   // the frame did not end in 55 AA
    TooLong,      // the file part would pass the file's cap
    WriteFailed,  // the file could not take the bytes
    Cancelled,    // the cancel flag was set
};

const char* statusText(Status status);

struct Frame {
    quint16 type = 0;
    quint16 sendType = 0;
    QByteArray header;  // the twelve header bytes
    QByteArray json;    // inverted back for send type 1
    qint64 fileLength = 0;
};

struct ReadLimits {
    // File bytes the frame may still add to its file.
    qint64 budget = kMaxFileBytes;
    const std::atomic<bool>* cancel = nullptr;
};

// Reads the header and JSON of the next frame into `reader`, hunting for its
// magic. Ok leaves the reader in its file-part or complete state.
Status readHead(Source& source, frame::FrameReader& reader);

// Reads the file part of the frame `reader` stands in (bit-inverted back
// for send type 1) into `sink`, or drops it when `sink` is null, and then the
// trailer, which must be 55 AA. A file part larger than the budget is
// refused before a byte of it is read.
Status readRest(Source& source, frame::FrameReader& reader, replyfile::ReplyFile* sink,
                const ReadLimits& limits);

// One whole frame: readHead and readRest.
Status readFrame(Source& source, Frame& out, replyfile::ReplyFile* sink, const ReadLimits& limits);

}  // namespace kozu::tavik
