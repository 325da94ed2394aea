// The Tavik family's receive road: a reply whose file part goes on in
// further frames, and what a multi-file stream leaves for the next file.
#include <QDateTime>
#include <QDebug>
#include <QDir>

#include "kozulog.h"
#include "kozumfpclientbase.h"
#include "kozumfpclinet.h"
#include "kozumfpframe.h"
#include "kozumfpparams.h"
#include "kozumfpreplyfile.h"
#include "kozumfptavikstream.h"
#include "kozuutil.h"

namespace {

namespace frame = kozu::frame;
namespace tavik = kozu::tavik;
using kozu::replyfile::failureReply;
using kozu::replyfile::ReplyFile;

constexpr const char* kStreamFailed = "tavik get file stream fail";
constexpr const char* kStreamCancelled = "tavik get file cancelled";

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

QString now() {
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// How the stream's log lines name its road: a multi-file stream or a single
// file, over WinUSB or the network.
const char* roadWords(bool streamNext, bool winUsb) {
    if (streamNext) {
        return winUsb ? "tavik multi scan winusb" : "tavik multi scan net";
    }
    return winUsb ? "tavik winusb" : "tavik net";
}

}  // namespace

std::unique_ptr<tavik::Source> KozuMfpClinet::tavikSource() {
    if (m_libusbLink) {
        return std::make_unique<tavik::UsbTransferSource>(*m_transport, m_carriedOver);
    }
    return std::make_unique<tavik::LinkSource>(*m_transport);
}

KozuMfpMessage* KozuMfpClinet::readTavikReply(ReadMode mode) {
    KOZU_COMM_INFO("start read data");
    const auto source = tavikSource();
    frame::FrameReader reader;
    const tavik::Status head = tavik::readHead(*source, reader);
    if (head != tavik::Status::Ok) {
        if (head == tavik::Status::Broken) {
            KOZU_COMM_ERROR("broken reply frame, header {}", hex(reader.header()));
        } else {
            KOZU_COMM_WARN("tavik read reply ret null");
        }
        return nullptr;
    }
    if (reader.state() != frame::FrameReader::State::FilePart) {
        const tavik::Status rest = tavik::readRest(*source, reader, nullptr, {});
        if (rest != tavik::Status::Ok) {
            KOZU_COMM_ERROR("tavik reply frame {}, header {}", tavik::statusText(rest),
                            hex(reader.header()));
            return nullptr;
        }
        const quint16 type = static_cast<quint16>(reader.type() - frame::kReplyFlag);
        KOZU_COMM_TRACE().noquote().nospace()
            << "recv: cmdType=" << type << ",json=" << frame::jsonForTrace(reader.json());
        return new KozuMfpMessage(type, QString::fromUtf8(reader.json()));
    }

    KOZU_COMM_INFO("start get file data");
    if (m_scanFolder.isEmpty()) {
        KOZU_COMM_ERROR("reply carries a file but no scan folder is set");
        return failureReply(kozu::replyfile::kTempFileFailed);
    }
    auto file = std::make_unique<ReplyFile>(m_scanFolder);
    if (!file->open()) {
        KOZU_COMM_ERROR("cannot create {}", file->path());
        return kozu::replyfile::storeFailureReply(kozu::replyfile::kTempFileFailed,
                                                  file->systemError());
    }
    if (m_winUsbLink) {
        KOZU_COMM_TRACE().noquote().nospace() << now() << "tavik start get file data";
    } else {
        KOZU_COMM_WARN("tavik net get first data");
        KOZU_COMM_TRACE().noquote().nospace() << now() << " start get file data";
    }
    const qint64 firstPart = reader.fileLength();
    tavik::ReadLimits limits;
    limits.budget = tavik::maxFileBytes();
    limits.cancel = &m_cancel;
    const tavik::Status first = tavik::readRest(*source, reader, file.get(), limits);
    if (first != tavik::Status::Ok) {
        KOZU_COMM_ERROR("tavik first file part: {}, header {}", tavik::statusText(first),
                        hex(reader.header()));
        return failureReply(first == tavik::Status::Cancelled ? kStreamCancelled : kStreamFailed);
    }
    KOZU_COMM_TRACE() << "tavik first data read";
    return tavikReceiveFile(*source, std::move(file), firstPart, reader.type(), reader.json(),
                            mode);
}

KozuMfpMessage* KozuMfpClinet::tavikReceiveFile(tavik::Source& source,
                                                std::unique_ptr<ReplyFile> file, qint64 written,
                                                quint16 wireType, QByteArray json, ReadMode mode) {
    tavik::ReadLimits limits;
    limits.cancel = &m_cancel;
    // Parts until a frame without one; the JSON of the last part names the
    // file (every part of a file carries it).
    for (;;) {
        limits.budget = tavik::maxFileBytes() - written;
        tavik::Frame part;
        const tavik::Status status = tavik::readFrame(source, part, file.get(), limits);
        if (status == tavik::Status::Nothing) {
            if (!m_winUsbLink && mode == ReadMode::StreamNext) {
                KOZU_COMM_INFO("tavik multi scan {}", "net wait for data ready return flase");
            } else if (!m_winUsbLink) {
                KOZU_COMM_INFO("tavik scan {}", "net wait for data ready return flase");
            } else if (m_lastMessageType == tavik::kNextFileBegun) {
                KOZU_COMM_INFO("tavik multi scan get next file");
            } else if (m_lastMessageType == tavik::kStreamEnded) {
                KOZU_COMM_INFO("tavik multi scan finish");
            }
            break;
        }
        if (status != tavik::Status::Ok) {
            KOZU_COMM_ERROR("tavik file part after {} bytes: {}, header {}", written,
                            tavik::statusText(status), hex(part.header));
            return failureReply(status == tavik::Status::Cancelled ? kStreamCancelled
                                                                   : kStreamFailed);
        }
        if (part.fileLength == 0) {
            break;
        }
        written += part.fileLength;
        if (!part.json.isEmpty()) {
            json = part.json;
            wireType = part.type;
        }
    }
    if (!file->finish()) {
        KOZU_COMM_ERROR("writing {} failed", file->path());
        return kozu::replyfile::storeFailureReply(kozu::replyfile::kTempWriteFailed,
                                                  file->systemError());
    }
    if (mode == ReadMode::StreamNext && m_winUsbLink) {
        KOZU_COMM_INFO("tavik multi scan winusb read data finish total len {}", written);
    } else if (mode == ReadMode::StreamNext) {
        KOZU_COMM_INFO("tavik multi scan net read data finsih total {}kb", written / 1024);
    } else if (m_winUsbLink) {
        KOZU_COMM_INFO("tavik winusb read data finish total len {}", written);
        KOZU_COMM_INFO("tavik winusb read type is {}", wireType);
    } else {
        KOZU_COMM_INFO("tavik net get file type is {} total size is {}kb", wireType,
                       written / 1024);
    }
    KOZU_COMM_TRACE() << "tavik get end state";
    const quint16 type = static_cast<quint16>(wireType - frame::kReplyFlag);
    auto reply = std::make_unique<KozuMfpMessage>(type, QString::fromUtf8(json));
    KOZU_COMM_TRACE().noquote().nospace()
        << "tavik recv: cmdType=" << type << ",json=" << frame::jsonForTrace(json);
    KozuMfpMessage* named = nullptr;
    if (type == KozuMfpMsgGetFile) {
        KOZU_COMM_INFO("tavik rename");
        named = kozu::replyfile::nameReceivedFile(std::move(reply), *file, m_scanFolder);
        KOZU_COMM_INFO("tavik file rename {} {}", file->path(), named->type == KozuMfpMsgGetFile);
    } else {
        file->keep();  // a file part of another reply stays as tmp.dat
        named = reply.release();
    }
    if (mode != ReadMode::OnlyRead && named->type != 0) {
        tavikReadFollowing(source, mode);
    }
    KOZU_COMM_TRACE() << "do clean tmpArray";
    return named;
}

void KozuMfpClinet::tavikReadFollowing(tavik::Source& source, ReadMode mode) {
    if (!m_multiScan) {
        // The device closes each reply of a single-file scan with one more
        // frame.
        if (m_winUsbLink) {
            KOZU_COMM_INFO("tavik winusb simple scan do read last data");
        } else {
            KOZU_COMM_INFO("tavik simple scan net get last file data");
        }
        tavik::Frame closing;
        tavik::readFrame(source, closing, nullptr, {});
        return;
    }
    const bool streamNext = mode == ReadMode::StreamNext;
    if (m_winUsbLink && !streamNext) {
        KOZU_COMM_INFO("tavik winusb muliti scan start check is last data");
    }
    frame::FrameReader reader;
    const tavik::Status head = tavik::readHead(source, reader);
    const bool nextFile = head == tavik::Status::Ok &&
                          reader.state() == frame::FrameReader::State::FilePart &&
                          reader.type() == tavik::kWireFilePart;
    if (!streamNext && m_winUsbLink) {
        KOZU_COMM_INFO("tavik win usb multi scan msgtype is {} next file data size {}",
                       reader.type(), reader.fileLength());
    } else if (!streamNext) {
        KOZU_COMM_INFO("tavik multi net scan msgtype is {} next file data size {}", reader.type(),
                       reader.fileLength());
    }
    if (nextFile) {
        auto next = std::make_unique<ReplyFile>(m_scanFolder);
        if (!next->open()) {
            KOZU_COMM_ERROR("cannot create {}", next->path());
            m_lastMessageType = 0;
            return;
        }
        tavik::ReadLimits limits;
        limits.budget = tavik::maxFileBytes();
        limits.cancel = &m_cancel;
        const tavik::Status rest = tavik::readRest(source, reader, next.get(), limits);
        if (rest != tavik::Status::Ok) {
            KOZU_COMM_ERROR("tavik next file first part: {}", tavik::statusText(rest));
            m_lastMessageType = 0;
            return;
        }
        m_tavikNext = std::move(next);
        m_tavikNextWritten = reader.fileLength();
        m_tavikNextJson = reader.json();
        m_lastMessageType = tavik::kNextFileBegun;
        KOZU_COMM_INFO("{} get first file finish then get next",
                       roadWords(streamNext, m_winUsbLink));
        return;
    }
    if (head == tavik::Status::Ok && reader.type() == tavik::kWireStreamEnd) {
        tavik::readRest(source, reader, nullptr, {});
        if (!streamNext || m_winUsbLink) {
            KOZU_COMM_WARN("tavik win usb multi scan end");
        }
        m_lastMessageType = tavik::kStreamEnded;
        KOZU_COMM_INFO("{} get last file data", roadWords(streamNext, m_winUsbLink));
        return;
    }
    if (head == tavik::Status::Ok) {
        tavik::readRest(source, reader, nullptr, {});
    }
    // Nothing came, or a frame without a file: the scan was stopped at the
    // device's panel. The next file is asked for with a request again.
    KOZU_COMM_WARN("tavik win usb multi scan physical button cacel get data null is cacel");
    m_lastMessageType = 0;
}

KozuMfpMessage* KozuMfpClinet::tavikMutiGetNextFiledata(KozuMfpMessage*) {
    KOZU_COMM_INFO("tavikMutiGetNextFiledata data size is {}", m_tavikNextWritten);
    if (!m_tavikNext || !m_transport) {
        KOZU_COMM_INFO("not get next file data return");
        return nullptr;
    }
    KOZU_COMM_INFO("{}", m_libusbLink ? "linux libusb use" : "net use");
    const auto source = tavikSource();
    std::unique_ptr<ReplyFile> file = std::move(m_tavikNext);
    const qint64 written = m_tavikNextWritten;
    const QByteArray json = m_tavikNextJson;
    m_tavikNextWritten = 0;
    m_tavikNextJson.clear();
    m_lastMessageType = 0;
    KOZU_COMM_TRACE().noquote().nospace()
        << now() << (m_winUsbLink ? "tavik start get file data" : " start get file data");
    KOZU_COMM_TRACE() << "first data " << written;
    return tavikReceiveFile(*source, std::move(file), written, tavik::kWireFilePart, json,
                            ReadMode::StreamNext);
}

void KozuMfpClinet::tavikDropFrame() {
    KOZU_COMM_INFO("tavik physical button cacel do read last data");
    const auto source = tavikSource();
    tavik::Frame dropped;
    const tavik::Status status = tavik::readFrame(*source, dropped, nullptr, {});
    if (status != tavik::Status::Ok) {
        KOZU_COMM_INFO("tavik scan cacel read data is empty");
    }
}

void KozuMfpClinet::tavikEndStream() {
    m_tavikNext.reset();
    m_tavikNextWritten = 0;
    m_tavikNextJson.clear();
    m_lastMessageType = 0;
}

void KozuMfpClinet::tavikResetLink() {
    tavikEndStream();
    m_carriedOver.clear();
    if (!m_transport) {
        return;
    }
    KOZU_COMM_WARN("tavik stream left unread: the link is opened anew");
    m_transport->Disconect();
    m_transport->connected = m_transport->ConnectDevice();
}

KozuMfpBaseResult* KozuMfpClinet::tavikSendCancel() {
    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = getScanTaskID();
    const std::unique_ptr<KozuMfpMessage> reply(
        Request(KozuMfpMsgScanCancel, task.GetJson(), QString()));
    if (!reply) {
        return nullptr;
    }
    auto* result = new KozuMfpBaseResult();
    result->ErrorCode = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("ErrorCode")).toInt();
    return result;
}
