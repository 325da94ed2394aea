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

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

bool beginsWithMagic(const QByteArray& bytes) {
    return bytes.size() >= 2 && bytes.at(0) == frame::kMagic[0] && bytes.at(1) == frame::kMagic[1];
}

quint16 le16(QByteArray& bytes, int offset) {
    return KozuUtil::GetUint16(bytes, offset);
}

// Reads until `bytes` holds `size` bytes, asking for no more than is missing.
bool readUpTo(KozuMfpClientBase& link, QByteArray& bytes, qint64 size) {
    while (bytes.size() < size) {
        const QByteArray more = link.ReadData(qMin(kFollowReadLength, size - bytes.size()));
        if (more.isEmpty()) {
            return false;
        }
        bytes += more;
    }
    return true;
}

}  // namespace

KozuMfpMessage* readReply(KozuMfpClientBase& link, const ReadContext& context) {
    const bool tavik = context.deviceType == kDeviceTypeTavik;
    QByteArray head = link.ReadData(tavik ? kTavikFirstReadLength : kFirstReadLength);
    if (head.isEmpty()) {
        if (context.onlyRead) {
            KOZU_COMM_INFO("linux type usb read first data error");
        } else if (tavik) {
            KOZU_COMM_WARN("linux tavik type usb read first data is empty");
        } else {
            KOZU_COMM_INFO("linux pk8 type usb read data ret null");
        }
        return nullptr;
    }
    if (!beginsWithMagic(head)) {
        KOZU_COMM_WARN("linux usb reply does not begin with AA 55: {}", hex(head.left(16)));
        return nullptr;
    }
    if (!readUpTo(link, head, frame::kHeaderSize)) {
        return nullptr;
    }
    const quint32 total = KozuUtil::GetUint32(head, 2);
    const quint16 type = le16(head, 6);
    const quint16 sendType = le16(head, 8);
    const quint16 jsonLength = le16(head, 10);
    if (!frame::isKnownSendType(sendType)) {
        KOZU_COMM_ERROR("broken reply frame, header {}", hex(head.left(frame::kHeaderSize)));
        return nullptr;
    }
    const qint64 jsonEnd = frame::kHeaderSize + jsonLength;
    if (!readUpTo(link, head, jsonEnd)) {
        return nullptr;
    }
    const bool inverted = sendType == frame::kSendInverted;
    QByteArray json = head.mid(frame::kHeaderSize, jsonLength);
    if (inverted) {
        frame::invertBytes(json.data(), json.size());
    }
    QByteArray rest = head.mid(static_cast<int>(jsonEnd));
    head.truncate(static_cast<int>(jsonEnd));

    // A GQ-type device sizes the file of a get-file reply in its JSON.
    const bool gqFile = context.gq && !context.onlyRead && type == kGetFileReply;
    const qint64 largestFile = frame::kMaxFrameLength - frame::kOverhead - jsonLength;
    qint64 fileLength = 0;
    if (gqFile) {
        KOZU_COMM_TRACE().noquote().nospace() << "gq total file size is " << total;
        KOZU_COMM_INFO("gq get file info is {}", frame::jsonForTrace(json));
        bool ok = false;
        fileLength = KozuUtil::ParseJsonValue(QString::fromUtf8(json), QStringLiteral("FileSize"))
                         .toLongLong(&ok);
        if (!ok || fileLength < 0 || fileLength > largestFile) {
            KOZU_COMM_ERROR("gq get file reply gives no usable FileSize: {}",
                            frame::jsonForTrace(json));
            return failureReply(kBadFileSize);
        }
    } else {
        if (qint64(total) < frame::kOverhead + jsonLength || total > frame::kMaxFrameLength) {
            KOZU_COMM_ERROR("broken reply frame, header {}", hex(head.left(frame::kHeaderSize)));
            return nullptr;
        }
        fileLength = static_cast<qint64>(total) - frame::kOverhead - jsonLength;
    }
    if (rest.size() > fileLength + frame::kTrailerSize) {
        KOZU_COMM_WARN("linux usb transfer ran {} bytes past its frame",
                       rest.size() - fileLength - frame::kTrailerSize);
        rest.truncate(static_cast<int>(fileLength + frame::kTrailerSize));
    }

    std::unique_ptr<ReplyFile> file;
    QByteArray trailer;
    if (fileLength > 0) {
        KOZU_COMM_INFO("start get file data");
        if (tavik) {
            // The Tavik stream road is not part of this build yet.
            KOZU_COMM_ERROR("tavik file stream is not supported");
            return nullptr;
        }
        if (context.scanFolder.isEmpty()) {
            KOZU_COMM_ERROR("reply carries a file but no scan folder is set");
            return failureReply(kTempFileFailed);
        }
        file = std::make_unique<ReplyFile>(context.scanFolder);
        if (!file->open()) {
            KOZU_COMM_ERROR("cannot create {}", file->path());
            return failureReply(kTempFileFailed);
        }
        qint64 fileMissing = fileLength;
        // File bytes go to the file, what follows them is the trailer.
        auto take = [&](const QByteArray& bytes) {
            const int toFile = static_cast<int>(qMin<qint64>(bytes.size(), fileMissing));
            if (toFile > 0) {
                QByteArray piece = bytes.left(toFile);
                if (inverted) {
                    frame::invertBytes(piece.data(), piece.size());
                }
                if (!file->write(piece)) {
                    return false;
                }
                fileMissing -= toFile;
            }
            trailer += bytes.mid(toFile);
            return true;
        };
        if (!take(rest)) {
            KOZU_COMM_ERROR("writing {} failed", file->path());
            return failureReply(kTempWriteFailed);
        }
        while (fileMissing > 0) {
            KOZU_COMM_INFO("skarn usb need read {}", fileMissing);
            const qint64 want = qMin(kFollowReadLength, fileMissing + frame::kTrailerSize);
            QByteArray piece = link.ReadData(want);
            if (piece.isEmpty()) {
                KOZU_COMM_TRACE() << "get file fail exit....";
                return failureReply(kUsbFileNotFinished);
            }
            if (piece.size() > want) {
                piece.truncate(static_cast<int>(want));
            }
            if (!take(piece)) {
                KOZU_COMM_ERROR("writing {} failed", file->path());
                return failureReply(kTempWriteFailed);
            }
        }
        if (!file->finish()) {
            KOZU_COMM_ERROR("writing {} failed", file->path());
            return failureReply(kTempWriteFailed);
        }
        const QString finished = context.onlyRead ? QStringLiteral("linux usb create file ")
                                                  : QStringLiteral("get file finish....");
        KOZU_COMM_TRACE().noquote() << finished;
        KOZU_COMM_INFO("{}", finished);
        KOZU_COMM_TRACE().noquote().nospace()
            << "data size is " << total << " data is " << hex(head.left(frame::kHeaderSize)) << " "
            << frame::jsonForTrace(json);
    } else {
        trailer = rest;
    }

    KOZU_COMM_TRACE() << "get end state";
    if (!readUpTo(link, trailer, frame::kTrailerSize)) {
        return nullptr;
    }
    if (trailer.at(0) != frame::kTrailer[0] || trailer.at(1) != frame::kTrailer[1]) {
        KOZU_COMM_ERROR("reply frame without its trailer, header {}",
                        hex(head.left(frame::kHeaderSize)));
        return nullptr;
    }

    const quint16 replyType = static_cast<quint16>(type - frame::kReplyFlag);
    auto reply = std::make_unique<KozuMfpMessage>(replyType, QString::fromUtf8(json));
    KOZU_COMM_TRACE().noquote().nospace()
        << "recv: cmdType=" << replyType << ",json=" << frame::jsonForTrace(json);
    if (!file) {
        return reply.release();
    }
    if (gqFile) {
        KOZU_COMM_TRACE() << "get data from usb create file finish";
    }
    if (replyType != KozuMfpMsgGetFile) {
        file->keep();
        return reply.release();
    }
    return nameReceivedFile(std::move(reply), *file, context.scanFolder);
}

OnlyReadFrame decodeOnlyRead(const QByteArray& transfer) {
    OnlyReadFrame decoded;
    if (!beginsWithMagic(transfer)) {
        return decoded;
    }
    QByteArray bytes = transfer;
    decoded.framed = true;
    decoded.wireType = le16(bytes, 6);
    const bool inverted = le16(bytes, 8) == frame::kSendInverted;
    const int jsonLength = le16(bytes, 10);
    decoded.json = bytes.mid(frame::kHeaderSize, jsonLength);
    if (inverted) {
        frame::invertBytes(decoded.json.data(), decoded.json.size());
    }
    if (decoded.wireType != kGetFileReply) {
        return decoded;
    }
    const QString json = QString::fromUtf8(decoded.json);
    if (KozuUtil::ParseJsonValue(json, QStringLiteral("FileName")).isEmpty()) {
        return decoded;
    }
    bool ok = false;
    const qint64 size = KozuUtil::ParseJsonValue(json, QStringLiteral("FileSize")).toLongLong(&ok);
    const int fileStart = frame::kHeaderSize + jsonLength;
    if (!ok || size <= 0 || fileStart >= bytes.size()) {
        return decoded;
    }
    // Never more than the transfer holds, whatever the device announced.
    decoded.fileBytes =
        bytes.mid(fileStart, static_cast<int>(qMin<qint64>(size, bytes.size() - fileStart)));
    if (inverted) {
        frame::invertBytes(decoded.fileBytes.data(), decoded.fileBytes.size());
    }
    return decoded;
}

}  // namespace kozu::libusbreply
