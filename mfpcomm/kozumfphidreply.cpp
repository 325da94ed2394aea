/*
 * Takes one reply frame off the HID link and turns it into a message. readReply() feeds the first
 * report to a FrameReader, which must get the whole header and JSON from it; readRest() then reads
 * further reports until the reader is Complete or Broken. File bytes pass through a FileSink into
 * a ReplyFile, or nowhere when they are only drained. The reader carries the position in the frame
 * across these steps, so they must run in this order on the same reader.
 */
#include "kozumfphidreply.h"

#include <QDebug>

#include <memory>

#include "kozulog.h"
#include "kozumfpclientbase.h"
#include "kozumfpframe.h"
#include "kozumfpreplyfile.h"
#include "kozuutil.h"

namespace kozu::hidreply {

namespace {

namespace frame = kozu::frame;
using State = frame::FrameReader::State;
using kozu::replyfile::failureReply;
using kozu::replyfile::ReplyFile;

constexpr quint16 kGetFileReply = frame::kReplyFlag | KozuMfpMsgGetFile;

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// Feeds the reader from `bytes` at `at` while it takes bytes; returns the
// new position.
int feedHeader(frame::FrameReader& reader, const QByteArray& bytes, int at) {
    // missing() is 0 in FilePart, so this stops at the first file byte; a frame without a file
    // part runs on into its trailer.
    while (at < bytes.size() && reader.missing() > 0) {
        const qint64 take = qMin<qint64>(reader.missing(), bytes.size() - at);
        reader.feed(bytes.constData() + at, take);
        at += static_cast<int>(take);
    }
    return at;
}

// Where the bytes of the file part go: the file, or nowhere while the part
// is drained.
class FileSink {
public:
    FileSink(ReplyFile* file, bool inverted) : m_file(file), m_inverted(inverted) {}
    // Takes the piece by value because the bytes are inverted in place. Without a file it reports
    // success, so draining cannot end in WriteFailed.
    bool put(QByteArray piece) {
        if (m_file == nullptr || piece.isEmpty()) {
            return true;
        }
        if (m_inverted) {
            frame::invertBytes(piece.data(), piece.size());
        }
        return m_file->write(piece);
    }

private:
    ReplyFile* m_file;
    bool m_inverted;
};

// CutShort means a read gave nothing before the frame's end, Broken that the reader refused the
// bytes, Ended that the exchange's bound was found ended between two reads.
enum class RestResult { Ok, CutShort, WriteFailed, Broken, Ended };

// Takes the rest of the frame: the file part (the bytes after the JSON in
// `first` come first) into `sink`, then the trailer. Reads of the follow
// size go on until the frame's announced length is complete.
RestResult readRest(KozuMfpClientBase& link, frame::FrameReader& reader, const QByteArray& first,
                    int at, FileSink& sink, bool gq) {
    qint64 fileMissing = reader.state() == State::FilePart ? reader.fileLength() : 0;
    QByteArray pending = first.mid(at);
    while (true) {
        // With 5000 file bytes, 100 of them in `first`, a next read of 4096 leaves 804 missing;
        // the one after brings those 804 and the 2 trailer bytes, which the next block feeds to
        // the reader in the same round.
        if (fileMissing > 0 && !pending.isEmpty()) {
            const int take = static_cast<int>(qMin<qint64>(fileMissing, pending.size()));
            if (!sink.put(pending.left(take))) {
                return RestResult::WriteFailed;
            }
            pending.remove(0, take);
            fileMissing -= take;
            if (fileMissing == 0) {
                // Moves the reader out of FilePart; while it stays there missing() is 0 and the
                // trailer bytes would not be taken.
                reader.fileDone();
            }
        }
        if (fileMissing == 0 && !pending.isEmpty()) {
            pending.remove(0, feedHeader(reader, pending, 0));
        }
        if (reader.state() == State::Complete || reader.state() == State::Broken) {
            if (!pending.isEmpty()) {
                KOZU_COMM_WARN("hid report holds {} bytes past its frame; dropped", pending.size());
            }
            return reader.state() == State::Complete ? RestResult::Ok : RestResult::Broken;
        }
        // Checked after the test for completion, so a frame that is already whole is still
        // returned when the bound has ended meanwhile.
        if (link.exchangeBound().ended()) {
            return RestResult::Ended;
        }
        // Nothing is lost by overwriting `pending`: either all of it went to the sink and file
        // bytes are still missing, or the reader took it all and wants more of the trailer.
        pending = link.ReadData(kFollowReadLength);
        if (pending.isEmpty()) {
            return RestResult::CutShort;
        }
        // A short report only adds a log line; the reader's state decides where the frame ends.
        if (gq && pending.size() < kFollowReadLength) {
            KOZU_COMM_INFO("gq win usb read last data");
        }
    }
}

KozuMfpMessage* plainReply(quint16 type, const QByteArray& json, bool onlyRead) {
    auto* reply = new KozuMfpMessage(type, QString::fromUtf8(json));
    KOZU_COMM_TRACE().noquote().nospace()
        << (onlyRead ? "win usb recv: cmdType=" : "recv: cmdType=") << type
        << ",json=" << frame::jsonForTrace(json);
    return reply;
}

}  // namespace

KozuMfpMessage* readReply(KozuMfpClientBase& link, const ReadContext& context) {
    const QByteArray first = link.ReadData(kFirstReadLength);
    if (first.isEmpty()) {
        KOZU_COMM_INFO("win usb read fail");
        return nullptr;
    }
    KOZU_COMM_INFO("win usb read ret size {}", first.size());
    // The smallest frame, with no JSON and no file part, is 12 + 2 = 14 bytes.
    if (first.size() < frame::kOverhead) {
        KOZU_COMM_ERROR("hid report of {} bytes is too short for a frame: {}", first.size(),
                        hex(first));
        return nullptr;
    }
    // A default reader sizes the file part from the frame's length field, for GQ-type devices too:
    // a total of 1054 with 40 JSON bytes gives 1054 - 14 - 40 = 1000 file bytes, the first at
    // offset 12 + 40 = 52.
    frame::FrameReader reader;
    const int at = feedHeader(reader, first, 0);
    if (reader.state() == State::Broken) {
        KOZU_COMM_ERROR("broken hid reply frame, header {}", hex(reader.header()));
        return nullptr;
    }
    // Any other state means the report ended inside the header or the JSON; neither is continued
    // from a second report.
    if (reader.state() != State::FilePart && reader.state() != State::Trailer &&
        reader.state() != State::Complete) {
        KOZU_COMM_ERROR("hid report of {} bytes does not hold its frame's header and {} JSON bytes",
                        first.size(), reader.jsonLength());
        return nullptr;
    }
    const quint16 wireType = reader.type();
    const quint16 type = static_cast<quint16>(wireType - frame::kReplyFlag);
    const bool gq = context.gq && !context.onlyRead;
    const bool inverted = reader.sendType() == frame::kSendInverted;

    if (wireType != kGetFileReply) {
        // Whatever else the frame carries is read and dropped, so that the
        // next exchange starts on a frame.
        FileSink drop(nullptr, inverted);
        if (readRest(link, reader, first, at, drop, false) != RestResult::Ok) {
            KOZU_COMM_ERROR("hid reply type {:#x} did not arrive whole", wireType);
            return nullptr;
        }
        return plainReply(type, reader.json(), context.onlyRead);
    }

    KOZU_COMM_INFO("win usb start create file ");
    const QString json = QString::fromUtf8(reader.json());
    if (gq) {
        KOZU_COMM_TRACE().noquote().nospace() << "gq total file size is " << reader.totalLength();
        KOZU_COMM_INFO("gq get file info is {}", frame::jsonForTrace(reader.json()));
    } else {
        KOZU_COMM_INFO("get file info is {} ", frame::jsonForTrace(reader.json()));
    }
    const QString fileName = KozuUtil::ParseJsonValue(json, QStringLiteral("FileName"));
    KOZU_COMM_TRACE().noquote().nospace()
        << (gq ? "gq file name is " : "file name is ") << fileName;

    std::unique_ptr<ReplyFile> file;
    int openError = 0;
    if (reader.fileLength() > 0 && !context.scanFolder.isEmpty()) {
        file = std::make_unique<ReplyFile>(context.scanFolder);
        if (!file->open()) {
            KOZU_COMM_ERROR("cannot create {}", file->path());
            // Copied before reset() destroys the object it comes from; it stays 0 when no scan
            // folder is set.
            openError = file->systemError();
            file.reset();
        }
    }
    if (reader.fileLength() > 0 && !file) {
        // The data is taken off the link all the same, so that the next
        // exchange does not read it as its reply.
        FileSink drop(nullptr, inverted);
        const RestResult drained = readRest(link, reader, first, at, drop, gq);
        KOZU_COMM_ERROR("get file data of {} bytes dropped: no file to write it to ({})",
                        reader.fileLength(), drained == RestResult::Ok ? "drained" : "cut short");
        // Returned whatever the drain gave, even when the exchange ended during it.
        return kozu::replyfile::storeFailureReply(kozu::replyfile::kTempFileFailed, openError);
    }
    if (gq) {
        KOZU_COMM_TRACE() << "gq write first data to file";
    }
    // `file` is null here only when the file part is empty; the sink then gets no bytes, so
    // WriteFailed implies that a file is set.
    FileSink sink(file.get(), inverted);
    switch (readRest(link, reader, first, at, sink, gq)) {
        case RestResult::Ok:
            break;
        case RestResult::WriteFailed:
            KOZU_COMM_ERROR("writing {} failed", file->path());
            return kozu::replyfile::storeFailureReply(kozu::replyfile::kTempWriteFailed,
                                                      file->systemError());
        case RestResult::CutShort:
            KOZU_COMM_TRACE() << "get file fail exit....";
            KOZU_COMM_ERROR("hid get file data stopped before the frame's end");
            return failureReply(kozu::replyfile::kUsbFileNotFinished);
        case RestResult::Broken:
            KOZU_COMM_ERROR("hid get file frame did not end in its trailer");
            return nullptr;
        case RestResult::Ended:
            KOZU_COMM_WARN("hid get file ended: cancel asked or deadline passed");
            return nullptr;
    }
    if (gq) {
        KOZU_COMM_INFO("gq win usb read data finish");
    } else {
        KOZU_COMM_TRACE() << "get last data size is 55 aa";
    }
    KOZU_COMM_TRACE() << "get data from usb create file finish";
    // Finishing can fail after all pieces were written, so it is checked before the reply is built
    // and the file gets its name.
    if (file && !file->finish()) {
        KOZU_COMM_ERROR("writing {} failed", file->path());
        return kozu::replyfile::storeFailureReply(kozu::replyfile::kTempWriteFailed,
                                                  file->systemError());
    }
    std::unique_ptr<KozuMfpMessage> reply(plainReply(type, reader.json(), context.onlyRead));
    if (!file) {
        return reply.release();  // no file part: nothing to name
    }
    return kozu::replyfile::nameReceivedFile(std::move(reply), *file, context.scanFolder);
}

}  // namespace kozu::hidreply
