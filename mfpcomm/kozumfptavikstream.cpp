/*
 * Reads frames one at a time from a byte source, using a reader that says how many bytes it still
 * needs, and streams each file part to a sink in pieces. readFrame runs readHead and then readRest
 * on the same reader, because the second continues from the state the first left. An empty read
 * counts as the end of input in both, and the status returned depends on how far the frame had
 * come.
 */
#include "kozumfptavikstream.h"

#include <atomic>

#include "kozumfpclientbase.h"
#include "kozumfpreplyfile.h"

namespace kozu::tavik {

namespace {

// Shared by the whole process. readRest does not look at it: it compares against the budget its
// caller passes in.
std::atomic<qint64> g_maxFileBytes{kMaxFileBytes};

bool cancelled(const ReadLimits& limits) {
    return limits.cancel != nullptr && limits.cancel->load();
}

}  // namespace

qint64 maxFileBytes() {
    return g_maxFileBytes.load();
}

void setMaxFileBytesForTesting(qint64 bytes) {
    g_maxFileBytes = bytes < 1 ? kMaxFileBytes : bytes;
}

QByteArray LinkSource::read(qint64 max) {
    if (max < 1 || m_gaveUp) {
        return QByteArray();
    }
    const QByteArray bytes = m_link.ReadData(max);
    // A short read is still returned, but nothing clears the flag again. Asked for 12 bytes and
    // given 5, this call returns the 5 and later calls on this object return empty without
    // touching the link.
    m_gaveUp = bytes.size() < max;
    return bytes;
}

QByteArray UsbTransferSource::read(qint64 max) {
    if (max < 1) {
        return QByteArray();
    }
    // The link is asked only when nothing is left over, so a read may return less than `max`: with
    // 100 bytes pending and 16384 asked, it returns 100. Callers therefore have to loop.
    if (m_pending.isEmpty()) {
        m_pending = m_link.ReadData(kUsbTransferLength);
        if (m_pending.size() > kUsbTransferLength) {
            m_pending.truncate(static_cast<int>(kUsbTransferLength));
        }
    }
    const int take = static_cast<int>(qMin<qint64>(max, m_pending.size()));
    const QByteArray out = m_pending.left(take);
    m_pending.remove(0, take);
    return out;
}

const char* statusText(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::Nothing:
            return "nothing read";
        case Status::Broken:
            return "broken frame";
        case Status::BadTrailer:
            return "frame without its trailer";
        case Status::TooLong:
            return "file larger than allowed";
        case Status::WriteFailed:
            return "file cannot be written";
        case Status::Cancelled:
            return "cancelled";
    }
    return "";
}

Status readHead(Source& source, frame::FrameReader& reader) {
    using State = frame::FrameReader::State;
    bool started = false;
    for (;;) {
        switch (reader.state()) {
            case State::Broken:
                return Status::Broken;
            case State::FilePart:
            case State::Complete:
                return Status::Ok;
            case State::Trailer:
                // A frame without a file part: its trailer is read by readRest.
                return Status::Ok;
            default: {
                const QByteArray bytes = source.read(reader.missing());
                if (bytes.isEmpty()) {
                    // Silence before the first byte means no frame came; after it, the frame was
                    // cut short.
                    return started ? Status::Broken : Status::Nothing;
                }
                started = true;
                reader.feed(bytes);
            }
        }
    }
}

Status readRest(Source& source, frame::FrameReader& reader, replyfile::ReplyFile* sink,
                const ReadLimits& limits) {
    using State = frame::FrameReader::State;
    if (reader.state() == State::FilePart) {
        qint64 missing = reader.fileLength();
        // Any early return from here on can leave the rest of the frame unread in the source, so a
        // following readHead may start inside file data.
        if (missing > limits.budget) {
            return Status::TooLong;
        }
        const bool inverted = reader.sendType() == frame::kSendInverted;
        while (missing > 0) {
            if (cancelled(limits)) {
                return Status::Cancelled;
            }
            // With full reads, a 40000-byte file part arrives as 16384, 16384 and 7232 bytes.
            QByteArray piece = source.read(qMin(missing, kReadPiece));
            if (piece.isEmpty()) {
                return Status::Broken;
            }
            if (piece.size() > missing) {
                piece.truncate(static_cast<int>(missing));
            }
            if (inverted) {
                frame::invertBytes(piece.data(), piece.size());
            }
            if (sink != nullptr && !sink->write(piece)) {
                return Status::WriteFailed;
            }
            missing -= piece.size();
        }
        // The reader is never fed the file bytes, so it must be told they are over before it can
        // ask for the trailer.
        reader.fileDone();
    }
    while (reader.state() == State::Trailer) {
        const QByteArray bytes = source.read(reader.missing());
        if (bytes.isEmpty()) {
            return Status::Broken;
        }
        reader.feed(bytes);
    }
    switch (reader.state()) {
        case State::Complete:
            return Status::Ok;
        case State::Broken:
            return Status::BadTrailer;
        default:
            return Status::Broken;
    }
}

Status readFrame(Source& source, Frame& out, replyfile::ReplyFile* sink, const ReadLimits& limits) {
    frame::FrameReader reader;
    const Status head = readHead(source, reader);
    if (head != Status::Ok) {
        return head;
    }
    // Filled before the file part is read, so these fields are set even when readRest fails; when
    // the head fails, `out` is left untouched.
    out.type = reader.type();
    out.sendType = reader.sendType();
    out.header = reader.header();
    out.json = reader.json();
    out.fileLength = reader.fileLength();
    return readRest(source, reader, sink, limits);
}

}  // namespace kozu::tavik
