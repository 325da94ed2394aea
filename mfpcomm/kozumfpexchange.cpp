// The request exchange: one request frame out, one reply frame in, the reply's
// file part streamed to disk.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

#include "kozuflavour.h"
#include "kozulog.h"
#include "kozumfpclientbase.h"
#include "kozumfpclinet.h"
#include "kozumfpexchangebound.h"
#include "kozumfpframe.h"
#include "kozumfphidreply.h"
#include "kozumfplibusbreply.h"
#include "kozumfpreplyfile.h"
#include "kozumfptransportchoice.h"
#include "kozuutil.h"

namespace {

namespace frame = kozu::frame;

// Pieces in which a request's file is read and sent.
constexpr qint64 kFileSendChunk = 1024;
// Largest read of the WinUSB (non-Tavik) file road.
constexpr qint64 kSkarnUsbReadChunk = 8192;
constexpr quint16 kGetFileReply = frame::kReplyFlag | KozuMfpMsgGetFile;
constexpr const char* kNetWaitFailed = "net wait for data ready return flase";
constexpr const char* kNetWaitFailedWindows = "common scan net wait for data ready return flase";

using kozu::replyfile::failureReply;
using kozu::replyfile::ReplyFile;

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// True (and logged) when the exchange must end: the cancel flag is set or
// its deadline has passed.
bool exchangeEnded(const kozu::exchange::Bound& bound) {
    if (bound.stopAsked()) {
        KOZU_COMM_WARN("exchange ended: cancel asked");
        return true;
    }
    if (bound.expired()) {
        KOZU_COMM_WARN("exchange ended: no whole reply within {} ms", kozu::exchange::deadlineMs());
        return true;
    }
    return false;
}

}  // namespace

KozuMfpMessage* KozuMfpClinet::Request(KozuMfpMsgType type, const QString& json,
                                       const QString& filePath) {
    KozuMfpMessage message(type, json, filePath);
    return Request(&message);
}

KozuMfpMessage* KozuMfpClinet::Request(KozuMfpMessage* message) {
    KOZU_COMM_TRACE() << "Request....................";
    KOZU_COMM_TRACE().noquote().nospace()
        << "send: cmdType=" << message->type << ",json=" << frame::jsonForTrace(message->json);
    if (!m_transport) {
        return nullptr;
    }
    if (m_linkDropped && !ConnectDevice()) {
        KOZU_COMM_WARN("the dropped link cannot be opened anew; request type {} not sent",
                       message->type);
        return nullptr;
    }
    const kozu::exchange::ExchangeScope scope(m_transport->exchangeBound(), exchangeStop());
    switch (writeRequest(*message)) {
        case RequestWrite::NotSent:
            return nullptr;
        case RequestWrite::Cut:
            KOZU_COMM_WARN("request type {} not written whole", message->type);
            dropLink();
            return nullptr;
        case RequestWrite::Whole:
            break;
    }
    std::unique_ptr<KozuMfpMessage> reply;
    if (!m_transport->waitForReadyRead() || exchangeEnded(m_transport->exchangeBound())) {
        KOZU_COMM_TRACE() << "not ----接收消息";
        KOZU_COMM_INFO("wait not get data");
    } else {
        reply.reset(receiveReply(ReadMode::AfterRequest));
    }
    if (!reply && !m_linkDropped && message->type == KozuMfpMsgGetFile &&
        m_deviceType != kozu::kDeviceTypeTavik && m_transport->exchangeBound().ended()) {
        // Cut short by the cancel flag or the deadline before the file came:
        // the device still sends it, a whole page perhaps, which the next
        // request would read through first (a short late answer is passed
        // over instead). The Tavik road opens its link anew where it stops
        // reading a stream.
        KOZU_COMM_WARN("get file request ended before its reply came");
        dropLink();
        return nullptr;
    }
    // A link that queues its writes sends them while the exchange waits:
    // the device may have answered before it took them all (it answers once
    // it has read the header, say, and reads the document after). After a
    // reply the rest goes on going out as long as the device takes it.
    // Without one, the exchange has waited already: the device stopped
    // taking bytes, or the exchange ended.
    if (!m_transport->waitUntilSent(reply != nullptr)) {
        KOZU_COMM_WARN("request type {} not taken whole by the device", message->type);
        dropLink();
    }
    return reply.release();
}

void KozuMfpClinet::dropLink() {
    KOZU_COMM_WARN("the link is dropped; the next request opens a new one");
    tavikEndStream();
    m_carriedOver.clear();
    m_transport->dropAtOnce();
    m_transport->connected = false;
    m_linkDropped = true;
}

KozuMfpClinet::RequestWrite KozuMfpClinet::writeRequest(const KozuMfpMessage& message) {
    const QByteArray json = message.json.toUtf8();

    QFile file(message.filePath);
    qint64 fileLength = 0;
    if (!message.filePath.isEmpty() && file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            // Announcing bytes that cannot follow would leave the device
            // waiting; send nothing instead.
            KOZU_COMM_ERROR("request file {} cannot be read", message.filePath);
            return RequestWrite::NotSent;
        }
        fileLength = file.size();
    }

    const frame::EncodedRequest request =
        frame::encodeRequest(message.type, m_sendType, json, fileLength);
    if (!request.ok()) {
        KOZU_COMM_ERROR(
            "request type {} cannot be framed (send type {}, json {} bytes, file {} "
            "bytes); nothing sent",
            message.type, m_sendType, json.size(), fileLength);
        return RequestWrite::NotSent;
    }

    // From the first write on, a write that fails or takes fewer bytes than
    // it was given cuts the frame: even a failed first write may have put
    // some of its bytes on the way (a network link queues them before it
    // waits for room, a USB transfer may move part of a piece).
    const auto written = [this](const char* data, qint64 length) {
        return m_transport->WriteData(data, length) == length;
    };
    for (int i = 0; i < request.head.size(); ++i) {
        const QByteArray& piece = request.head.at(i);
        if (!written(piece.constData(), piece.size())) {
            if (i == 0) {
                KOZU_COMM_INFO("write fail");
            }
            return RequestWrite::Cut;
        }
    }
    qint64 fileSent = 0;
    while (fileSent < fileLength) {
        const QByteArray piece = file.read(std::min(kFileSendChunk, fileLength - fileSent));
        if (piece.isEmpty()) {
            // The file shrank or stopped reading: the frame announced bytes
            // that will not come, so no trailer follows and the frame is cut.
            KOZU_COMM_ERROR("request file {} ended after {} of {} bytes", message.filePath,
                            fileSent, fileLength);
            return RequestWrite::Cut;
        }
        if (!written(piece.constData(), piece.size())) {
            return RequestWrite::Cut;
        }
        fileSent += piece.size();
    }
    return written(frame::kTrailer, frame::kTrailerSize) ? RequestWrite::Whole : RequestWrite::Cut;
}

KozuMfpMessage* KozuMfpClinet::RequestOnlyRead(KozuMfpMessage*) {
    KOZU_COMM_TRACE() << "RequestOnlyRead....................";
    if (!m_transport) {
        return nullptr;
    }
    const kozu::exchange::ExchangeScope scope(m_transport->exchangeBound(), exchangeStop());
    return receiveReply(ReadMode::OnlyRead);
}

KozuMfpMessage* KozuMfpClinet::receiveReply(ReadMode mode) {
    if (m_hidLink) {
        return kozu::hidreply::readReply(*m_transport,
                                         {m_scanFolder, m_gq, mode == ReadMode::OnlyRead});
    }
    if (m_deviceType == kozu::kDeviceTypeTavik && m_transport) {
        return readTavikReply(mode);
    }
    if (m_libusbLink) {
        return kozu::libusbreply::readReply(
            *m_transport, {m_scanFolder, m_deviceType, m_gq, mode == ReadMode::OnlyRead});
    }
    return readFrame(mode);
}

KozuMfpMessage* KozuMfpClinet::readFrame(ReadMode mode) {
    KOZU_COMM_INFO("start read data");
    frame::FrameReader reader;
    // A read that ends inside a frame (cancelled, past its deadline, stalled,
    // a file that cannot be stored, a broken frame) leaves the rest of it on
    // the link, where the next exchange would read it as its reply, waiting
    // through a whole page first: the link is dropped instead, and the next
    // request opens a new one.
    const auto dropAnUnfinishedFrame = qScopeGuard([this, &reader] {
        if (reader.insideFrame()) {
            KOZU_COMM_WARN("reply read ended inside its frame");
            dropLink();
        }
    });
    std::unique_ptr<ReplyFile> temp;
    const kozu::exchange::Bound& bound = m_transport->exchangeBound();

    while (true) {
        if (reader.state() != frame::FrameReader::State::Complete && exchangeEnded(bound)) {
            return nullptr;  // a partial file part goes with `temp`
        }
        switch (reader.state()) {
            case frame::FrameReader::State::Broken:
                KOZU_COMM_ERROR("broken reply frame, header {}", hex(reader.header()));
                return nullptr;
            case frame::FrameReader::State::Complete:
                break;
            case frame::FrameReader::State::FilePart: {
                KOZU_COMM_INFO("start get file data");
                if (reader.type() != kGetFileReply) {
                    // Only a get-file reply brings a file: another reply's
                    // file part is read off the link and dropped, so that it
                    // never lands in anyone's folder.
                    KOZU_COMM_WARN("reply type {:#x} carries {} file bytes; they are dropped",
                                   reader.type(), reader.fileLength());
                } else if (m_scanFolder.isEmpty()) {
                    KOZU_COMM_ERROR("reply carries a file but no scan folder is set");
                    return failureReply(kozu::replyfile::kTempFileFailed);
                } else {
                    temp = std::make_unique<ReplyFile>(m_scanFolder);
                    if (!temp->open()) {
                        KOZU_COMM_ERROR("cannot create {}", temp->path());
                        return kozu::replyfile::storeFailureReply(kozu::replyfile::kTempFileFailed,
                                                                  temp->systemError());
                    }
                }
                qint64 missing = reader.fileLength();
                const bool inverted = reader.sendType() == frame::kSendInverted;
                while (missing > 0) {
                    if (exchangeEnded(bound)) {
                        return nullptr;
                    }
                    QByteArray piece;
                    if (m_winUsbLink) {
                        KOZU_COMM_INFO("skarn usb need read {}", missing);
                        if (missing <= kSkarnUsbReadChunk) {
                            KOZU_COMM_TRACE() << "win usb read last data";
                        }
                        const qint64 asked = qMin(missing, kSkarnUsbReadChunk);
                        piece = m_transport->ReadData(asked);
                        // A WinUSB read gathers what it was asked for, or
                        // gives up at its time limit: the next read would
                        // wait that long again for nothing.
                        if (piece.size() < asked) {
                            KOZU_COMM_TRACE() << "get file fail exit....";
                            return failureReply(kozu::replyfile::kUsbFileNotFinished);
                        }
                    } else {
                        if (!m_transport->waitForReadyRead()) {
                            if (exchangeEnded(bound)) {
                                return nullptr;  // cancelled or past the deadline
                            }
                            if (mode == ReadMode::OnlyRead) {
                                KOZU_COMM_INFO("scan {}", kNetWaitFailed);
                                return failureReply(kNetWaitFailed);
                            }
                            if (kozu::kWindowsBuild) {
                                KOZU_COMM_INFO("{}", kNetWaitFailedWindows);
                                return failureReply(kNetWaitFailedWindows);
                            }
                            KOZU_COMM_INFO("common scan {}", kNetWaitFailed);
                            return failureReply(kNetWaitFailed);
                        }
                        piece = m_transport->ReadData(missing);
                        if (piece.isEmpty()) {
                            continue;
                        }
                    }
                    if (inverted) {
                        frame::invertBytes(piece.data(), piece.size());
                    }
                    if (temp && !temp->write(piece)) {
                        KOZU_COMM_ERROR("writing {} failed", temp->path());
                        return kozu::replyfile::storeFailureReply(kozu::replyfile::kTempWriteFailed,
                                                                  temp->systemError());
                    }
                    missing -= piece.size();
                }
                if (temp && !temp->finish()) {
                    KOZU_COMM_ERROR("writing {} failed", temp->path());
                    return kozu::replyfile::storeFailureReply(kozu::replyfile::kTempWriteFailed,
                                                              temp->systemError());
                }
                const QString finished = mode == ReadMode::OnlyRead
                                             ? QStringLiteral("RequestOnlyRead get file finish....")
                                             : QStringLiteral("get file finish....");
                KOZU_COMM_TRACE().noquote() << finished;
                KOZU_COMM_INFO("{}", finished);
                KOZU_COMM_TRACE().noquote().nospace()
                    << "data size is " << reader.totalLength() << " data is "
                    << hex(reader.header()) << " " << frame::jsonForTrace(reader.json());
                reader.fileDone();
                continue;
            }
            default: {
                const QByteArray bytes = m_transport->ReadData(reader.missing());
                if (bytes.isEmpty()) {
                    return nullptr;
                }
                reader.feed(bytes);
                continue;
            }
        }
        break;
    }

    KOZU_COMM_TRACE() << "get end state";
    const quint16 type = static_cast<quint16>(reader.type() - frame::kReplyFlag);
    auto reply = std::make_unique<KozuMfpMessage>(type, QString::fromUtf8(reader.json()));
    KOZU_COMM_TRACE().noquote().nospace()
        << "recv: cmdType=" << type << ",json=" << frame::jsonForTrace(reader.json());

    if (temp) {
        return kozu::replyfile::nameReceivedFile(std::move(reply), *temp, m_scanFolder);
    }
    return reply.release();
}
