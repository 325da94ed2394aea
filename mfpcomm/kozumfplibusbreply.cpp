#include "kozumfplibusbreply.h"
#include "kozumfpreplyfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include "kozulog.h"
#include "kozumfpclientbase.h"
#include "kozumfpframe.h"
#include "kozumfptransportchoice.h"
#include "kozuutil.h"

namespace kozu::libusbreply {

namespace {

namespace frame = kozu::frame;

constexpr quint16 kGetFileReply = frame::kReplyFlag | KozuMfpMsgGetFile;
constexpr const char* kBadFileSize = "gq get file reply has no valid FileSize";

using kozu::replyfile::failureReply;
using kozu::replyfile::kTempFileFailed;
using kozu::replyfile::kTempWriteFailed;
using kozu::replyfile::kUsbFileNotFinished;
using kozu::replyfile::nameReceivedFile;
using kozu::replyfile::ReplyFile;
using kozu::replyfile::storeFailureReply;

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

using State = frame::FrameReader::State;

bool inHead(const frame::FrameReader& reader) {
    switch (reader.state()) {
        case State::Magic:
        case State::Length:
        case State::Type:
        case State::SendType:
        case State::JsonLength:
        case State::Json:
            return true;
        default:
            return false;
    }
}

// Bytes still missing to the end of the header, or of the JSON once the
// header is in: a read never asks past what the frame holds there.
qint64 headMissing(const frame::FrameReader& reader) {
    if (reader.state() == State::Json) {
        return reader.missing();
    }
    return frame::kHeaderSize - reader.header().size();
}

// Feeds the reader from the front of `bytes` while it asks for bytes: all
// of them, or (`headOnly`) those of the header and the JSON.
void feedFrom(frame::FrameReader& reader, QByteArray& bytes, bool headOnly = false) {
    int used = 0;
    while (used < bytes.size() && reader.missing() > 0 && (!headOnly || inHead(reader))) {
        const qint64 take = qMin<qint64>(reader.missing(), bytes.size() - used);
        reader.feed(bytes.constData() + used, take);
        used += static_cast<int>(take);
    }
    bytes.remove(0, used);
}

// Takes the header and the JSON: from `pending` first, then from reads.
// False when the link gave nothing before they were in.
bool readHead(KozuMfpClientBase& link, frame::FrameReader& reader, QByteArray& pending) {
    for (;;) {
        feedFrom(reader, pending, true);
        if (!inHead(reader)) {
            return true;
        }
        pending = link.ReadData(qMin(kFollowReadLength, headMissing(reader)));
        if (pending.isEmpty()) {
            return false;
        }
    }
}

// Takes the trailer: from `pending` first, then from reads.
bool readTrailer(KozuMfpClientBase& link, frame::FrameReader& reader, QByteArray& pending) {
    for (;;) {
        feedFrom(reader, pending);
        if (reader.state() != State::Trailer) {
            return true;
        }
        pending = link.ReadData(qMin(kFollowReadLength, reader.missing()));
        if (pending.isEmpty()) {
            return false;
        }
    }
}

// The frame begins with its magic at once: the reader is given the first two
// bytes alone, so that it does not hunt past stray bytes.
bool beginsWithMagic(frame::FrameReader& reader, QByteArray& bytes) {
    QByteArray magic = bytes.left(2);
    bytes.remove(0, magic.size());
    feedFrom(reader, magic);
    return reader.state() == State::Length;
}

}  // namespace

KozuMfpMessage* readReply(KozuMfpClientBase& link, const ReadContext& context) {
    const bool tavik = context.deviceType == kDeviceTypeTavik;
    QByteArray pending = link.ReadData(tavik ? kTavikFirstReadLength : kFirstReadLength);
    if (pending.isEmpty()) {
        if (context.onlyRead) {
            KOZU_COMM_INFO("linux type usb read first data error");
        } else if (tavik) {
            KOZU_COMM_WARN("linux tavik type usb read first data is empty");
        } else {
            KOZU_COMM_INFO("linux pk8 type usb read data ret null");
        }
        return nullptr;
    }
    // A GQ-type device sizes the file of a get-file reply in its JSON.
    const bool gq = context.gq && !context.onlyRead;
    frame::FrameReader reader =
        gq ? frame::FrameReader::sizingFilePartOf(kGetFileReply) : frame::FrameReader();
    const QByteArray first = pending.left(16);
    if (!beginsWithMagic(reader, pending)) {
        KOZU_COMM_WARN("linux usb reply does not begin with AA 55: {}", hex(first));
        return nullptr;
    }
    if (!readHead(link, reader, pending)) {
        return nullptr;
    }
    if (reader.state() == State::Broken) {
        KOZU_COMM_ERROR("broken reply frame, header {}", hex(reader.header()));
        return nullptr;
    }
    const QByteArray& json = reader.json();
    const bool gqFile = reader.awaitsFileSize();
    if (gqFile) {
        KOZU_COMM_TRACE().noquote().nospace() << "gq total file size is " << reader.totalLength();
        KOZU_COMM_INFO("gq get file info is {}", frame::jsonForTrace(json));
        bool ok = false;
        const qint64 size =
            KozuUtil::ParseJsonValue(QString::fromUtf8(json), QStringLiteral("FileSize"))
                .toLongLong(&ok);
        if (!ok || !reader.sizeFilePart(size)) {
            KOZU_COMM_ERROR("gq get file reply gives no usable FileSize: {}",
                            frame::jsonForTrace(json));
            return failureReply(kBadFileSize);
        }
    }
    const qint64 fileLength = reader.fileLength();
    if (pending.size() > fileLength + frame::kTrailerSize) {
        KOZU_COMM_WARN("linux usb transfer ran {} bytes past its frame",
                       pending.size() - fileLength - frame::kTrailerSize);
        pending.truncate(static_cast<int>(fileLength + frame::kTrailerSize));
    }

    std::unique_ptr<ReplyFile> file;
    if (reader.state() == State::FilePart) {
        KOZU_COMM_INFO("start get file data");
        if (tavik) {
            // The Tavik family's file stream has a road of its own.
            KOZU_COMM_ERROR("tavik file stream is not supported");
            return nullptr;
        }
        if (reader.type() != kGetFileReply) {
            // Only a get-file reply brings a file: another reply's file part
            // is read off the link and dropped.
            KOZU_COMM_WARN("reply type {:#x} carries {} file bytes; they are dropped",
                           reader.type(), fileLength);
        } else if (context.scanFolder.isEmpty()) {
            KOZU_COMM_ERROR("reply carries a file but no scan folder is set");
            return failureReply(kTempFileFailed);
        } else {
            file = std::make_unique<ReplyFile>(context.scanFolder);
            if (!file->open()) {
                KOZU_COMM_ERROR("cannot create {}", file->path());
                return storeFailureReply(kTempFileFailed, file->systemError());
            }
        }
        const bool inverted = reader.sendType() == frame::kSendInverted;
        qint64 fileMissing = fileLength;
        // File bytes go to the file, what follows them is the trailer.
        auto take = [&](QByteArray& bytes) {
            const int toFile = static_cast<int>(qMin<qint64>(bytes.size(), fileMissing));
            if (toFile > 0) {
                QByteArray piece = bytes.left(toFile);
                bytes.remove(0, toFile);
                if (inverted) {
                    frame::invertBytes(piece.data(), piece.size());
                }
                if (file && !file->write(piece)) {
                    return false;
                }
                fileMissing -= toFile;
            }
            return true;
        };
        if (!take(pending)) {
            KOZU_COMM_ERROR("writing {} failed", file->path());
            return storeFailureReply(kTempWriteFailed, file->systemError());
        }
        while (fileMissing > 0) {
            KOZU_COMM_INFO("skarn usb need read {}", fileMissing);
            const qint64 want = qMin(kFollowReadLength, fileMissing + frame::kTrailerSize);
            pending = link.ReadData(want);
            if (pending.isEmpty()) {
                KOZU_COMM_TRACE() << "get file fail exit....";
                return failureReply(kUsbFileNotFinished);
            }
            if (pending.size() > want) {
                pending.truncate(static_cast<int>(want));
            }
            if (!take(pending)) {
                KOZU_COMM_ERROR("writing {} failed", file->path());
                return storeFailureReply(kTempWriteFailed, file->systemError());
            }
        }
        reader.fileDone();
        if (file && !file->finish()) {
            KOZU_COMM_ERROR("writing {} failed", file->path());
            return storeFailureReply(kTempWriteFailed, file->systemError());
        }
        const QString finished = context.onlyRead ? QStringLiteral("linux usb create file ")
                                                  : QStringLiteral("get file finish....");
        KOZU_COMM_TRACE().noquote() << finished;
        KOZU_COMM_INFO("{}", finished);
        KOZU_COMM_TRACE().noquote().nospace()
            << "data size is " << reader.totalLength() << " data is " << hex(reader.header()) << " "
            << frame::jsonForTrace(json);
    }

    KOZU_COMM_TRACE() << "get end state";
    if (!readTrailer(link, reader, pending)) {
        return nullptr;
    }
    if (reader.state() != State::Complete) {
        KOZU_COMM_ERROR("reply frame without its trailer, header {}", hex(reader.header()));
        return nullptr;
    }

    const quint16 replyType = static_cast<quint16>(reader.type() - frame::kReplyFlag);
    auto reply = std::make_unique<KozuMfpMessage>(replyType, QString::fromUtf8(json));
    KOZU_COMM_TRACE().noquote().nospace()
        << "recv: cmdType=" << replyType << ",json=" << frame::jsonForTrace(json);
    if (!file) {
        return reply.release();
    }
    if (gqFile) {
        KOZU_COMM_TRACE() << "get data from usb create file finish";
    }
    return nameReceivedFile(std::move(reply), *file, context.scanFolder);
}

OnlyReadFrame decodeOnlyRead(const QByteArray& transfer) {
    OnlyReadFrame decoded;
    frame::FrameReader reader;
    QByteArray rest = transfer;
    if (!beginsWithMagic(reader, rest)) {
        return decoded;
    }
    feedFrom(reader, rest, true);
    if (reader.state() == State::Broken) {
        // A header no frame can have: the transfer is taken as no frame.
        return decoded;
    }
    decoded.framed = true;
    decoded.wireType = reader.type();
    // A JSON cut short by the transfer's end is taken as far as it came.
    decoded.json = reader.json();
    if (inHead(reader) || decoded.wireType != kGetFileReply) {
        return decoded;
    }
    const QString json = QString::fromUtf8(decoded.json);
    if (KozuUtil::ParseJsonValue(json, QStringLiteral("FileName")).isEmpty()) {
        return decoded;
    }
    bool ok = false;
    const qint64 size = KozuUtil::ParseJsonValue(json, QStringLiteral("FileSize")).toLongLong(&ok);
    if (!ok || size <= 0) {
        return decoded;
    }
    // What follows the JSON in the transfer, never more than it holds,
    // whatever the device announced.
    decoded.fileBytes = rest.left(static_cast<int>(qMin<qint64>(size, rest.size())));
    if (reader.sendType() == frame::kSendInverted) {
        frame::invertBytes(decoded.fileBytes.data(), decoded.fileBytes.size());
    }
    return decoded;
}

}  // namespace kozu::libusbreply
