// The request exchange: one request frame out, one reply frame in, the reply's
// file part streamed to disk.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "kozuflavour.h"
#include "kozulog.h"
#include "kozumfpclientbase.h"
#include "kozumfpclinet.h"
#include "kozumfpframe.h"
#include "kozumfplibusbreply.h"
#include "kozuutil.h"

namespace {

namespace frame = kozu::frame;

// Pieces in which a request's file is read and sent.
constexpr qint64 kFileSendChunk = 1024;
// Largest read of the WinUSB (non-Tavik) file road.
constexpr qint64 kSkarnUsbReadChunk = 8192;
constexpr const char* kTempFileName = "tmp.dat";

constexpr const char* kNetWaitFailed = "net wait for data ready return flase";
constexpr const char* kNetWaitFailedWindows = "common scan net wait for data ready return flase";
constexpr const char* kUsbFileNotFinished = "get file from server not finish";
constexpr const char* kTempFileFailed = "get file can not create tmp file";
constexpr const char* kTempWriteFailed = "get file write tmp file fail";
constexpr const char* kBadFileName = "get file reply has no valid FileName";
constexpr const char* kRenameFailed = "get file rename fail";

KozuMfpMessage* failureReply(const QString& text) {
    return new KozuMfpMessage(0, QLatin1Char('"') + text + QLatin1Char('"'));
}

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// The file part of a reply, written to "tmp.dat" in the scan folder.
class TempFile {
public:
    explicit TempFile(const QString& folder)
        : m_file(QDir(folder).filePath(QLatin1String(kTempFileName))) {}
    ~TempFile() {
        if (m_file.isOpen()) {
            m_file.close();
        }
        if (!m_keep) {
            m_file.remove();
        }
    }

    bool open() {
        // Never through a link someone left in the folder.
        QFile::remove(m_file.fileName());
        return m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    bool write(const QByteArray& bytes) { return m_file.write(bytes) == bytes.size(); }
    bool finish() {
        m_file.close();
        m_keep = m_file.error() == QFileDevice::NoError;
        return m_keep;
    }
    QString path() const { return m_file.fileName(); }

private:
    QFile m_file;
    bool m_keep = false;
};

}  // namespace

KozuMfpMessage* KozuMfpClinet::Request(KozuMfpMsgType type, const QString& json,
                                       const QString& filePath) {
    KozuMfpMessage message(type, json, filePath);
    return Request(&message);
}

KozuMfpMessage* KozuMfpClinet::Request(KozuMfpMessage* message) {
    qDebug() << "Request....................";
    qDebug().noquote().nospace() << "send: cmdType=" << message->type
                                 << ",json=" << frame::jsonForTrace(message->json);
    if (!m_transport) {
        return nullptr;
    }
    if (!writeRequest(*message)) {
        return nullptr;
    }
    if (!m_transport->waitForReadyRead()) {
        qDebug() << "not ----接收消息";
        KOZU_COMM_INFO("wait not get data");
        return nullptr;
    }
    return receiveReply(ReadMode::AfterRequest);
}

bool KozuMfpClinet::writeRequest(const KozuMfpMessage& message) {
    const QByteArray json = message.json.toUtf8();

    QFile file(message.filePath);
    qint64 fileLength = 0;
    if (!message.filePath.isEmpty() && file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            // Announcing bytes that cannot follow would leave the device
            // waiting; send nothing instead.
            KOZU_COMM_ERROR("request file {} cannot be read", message.filePath);
            return false;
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
        return false;
    }

    for (int i = 0; i < request.head.size(); ++i) {
        const QByteArray& piece = request.head.at(i);
        if (m_transport->WriteData(piece.constData(), piece.size()) < 1) {
            if (i == 0) {
                KOZU_COMM_INFO("write fail");
            }
            return false;
        }
    }
    if (fileLength > 0) {
        while (true) {
            const QByteArray piece = file.read(kFileSendChunk);
            if (piece.isEmpty()) {
                break;
            }
            if (m_transport->WriteData(piece.constData(), piece.size()) < 1) {
                return false;
            }
        }
    }
    return m_transport->WriteData(frame::kTrailer, frame::kTrailerSize) >= 1;
}

KozuMfpMessage* KozuMfpClinet::RequestOnlyRead(KozuMfpMessage*) {
    qDebug() << "RequestOnlyRead....................";
    return receiveReply(ReadMode::OnlyRead);
}

KozuMfpMessage* KozuMfpClinet::receiveReply(ReadMode mode) {
    if (m_hidLink) {
        // The HID road is not part of this build yet.
        KOZU_COMM_INFO("win usb read fail");
        return nullptr;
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
    std::unique_ptr<TempFile> temp;

    while (true) {
        switch (reader.state()) {
            case frame::FrameReader::State::Broken:
                KOZU_COMM_ERROR("broken reply frame, header {}", hex(reader.header()));
                return nullptr;
            case frame::FrameReader::State::Complete:
                break;
            case frame::FrameReader::State::FilePart: {
                KOZU_COMM_INFO("start get file data");
                if (m_deviceType == 2) {
                    // The Tavik stream road is not part of this build yet.
                    KOZU_COMM_ERROR("tavik file stream is not supported");
                    return nullptr;
                }
                if (m_scanFolder.isEmpty()) {
                    KOZU_COMM_ERROR("reply carries a file but no scan folder is set");
                    return failureReply(kTempFileFailed);
                }
                temp = std::make_unique<TempFile>(m_scanFolder);
                if (!temp->open()) {
                    KOZU_COMM_ERROR("cannot create {}", temp->path());
                    return failureReply(kTempFileFailed);
                }
                qint64 missing = reader.fileLength();
                const bool inverted = reader.sendType() == frame::kSendInverted;
                while (missing > 0) {
                    QByteArray piece;
                    if (m_winUsbLink) {
                        KOZU_COMM_INFO("skarn usb need read {}", missing);
                        if (missing <= kSkarnUsbReadChunk) {
                            qDebug() << "win usb read last data";
                        }
                        piece = m_transport->ReadData(qMin(missing, kSkarnUsbReadChunk));
                        if (piece.isEmpty()) {
                            qDebug() << "get file fail exit....";
                            return failureReply(kUsbFileNotFinished);
                        }
                    } else {
                        if (!m_transport->waitForReadyRead()) {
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
                    if (!temp->write(piece)) {
                        KOZU_COMM_ERROR("writing {} failed", temp->path());
                        return failureReply(kTempWriteFailed);
                    }
                    missing -= piece.size();
                }
                if (!temp->finish()) {
                    KOZU_COMM_ERROR("writing {} failed", temp->path());
                    return failureReply(kTempWriteFailed);
                }
                const QString finished = mode == ReadMode::OnlyRead
                                             ? QStringLiteral("RequestOnlyRead get file finish....")
                                             : QStringLiteral("get file finish....");
                qDebug().noquote() << finished;
                KOZU_COMM_INFO("{}", finished);
                qDebug().noquote().nospace()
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

    qDebug() << "get end state";
    const quint16 type = static_cast<quint16>(reader.type() - frame::kReplyFlag);
    auto* reply = new KozuMfpMessage(type, QString::fromUtf8(reader.json()));
    qDebug().noquote().nospace() << "recv: cmdType=" << type
                                 << ",json=" << frame::jsonForTrace(reader.json());

    if (type == KozuMfpMsgGetFile && temp) {
        const QString name = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("FileName"));
        if (!frame::isPlainBaseName(name)) {
            // Whatever a device names its file, nothing is written outside the
            // scan folder.
            KOZU_COMM_ERROR("get file reply names no plain file: {}", name);
            delete reply;
            QFile::remove(temp->path());
            return failureReply(kBadFileName);
        }
        const QString target = QDir(m_scanFolder).filePath(name);
        if (QFileInfo(target) != QFileInfo(temp->path())) {
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
                const bool removed = QFile::remove(target);
                qDebug().noquote().nospace() << "del scan file ret " << removed;
            }
            const bool moved = QFile::rename(temp->path(), target);
            KOZU_COMM_WARN("tmpfile rename {} {}", temp->path(), target);
            qDebug().noquote().nospace() << "file " << name << " create " << moved;
            if (!moved) {
                delete reply;
                return failureReply(kRenameFailed);
            }
        }
    }
    return reply;
}
