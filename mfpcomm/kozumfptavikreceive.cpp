// The Tavik family's receive road: a reply whose file part goes on in
// further frames, and what a multi-file stream leaves for the next file.
#include <QDateTime>
#include <QDebug>

#include "kozulog.h"
#include "kozumfpclientbase.h"
#include "kozumfpclinet.h"
#include "kozumfpexchangebound.h"
#include "kozumfpframe.h"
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

// The parts' JSON states a "FileSize" above 0 and exactly that many bytes
// came.
bool wholeByItsSize(const QByteArray& json, qint64 received) {
    bool stated = false;
    const qint64 size =
        KozuUtil::ParseJsonValue(QString::fromUtf8(json), QStringLiteral("FileSize"))
            .toLongLong(&stated);
    return stated && size > 0 && size == received;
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
            tavikResetLink();  // the rest of the frame may still come
        } else {
            KOZU_COMM_WARN("tavik read reply ret null");
        }
        return nullptr;
    }
    const bool filePart = reader.state() == frame::FrameReader::State::FilePart;
    if (!filePart || reader.type() != tavik::kWireFilePart) {
        // Only a get-file reply brings a file: another reply's file part is
        // read off the link by its length and dropped, so that it never lands
        // in anyone's folder, and the reply is taken as it is.
        if (filePart) {
            KOZU_COMM_INFO("start get file data");
            KOZU_COMM_WARN("reply type {:#x} carries {} file bytes; they are dropped",
                           reader.type(), reader.fileLength());
        }
        tavik::ReadLimits limits;
        limits.cancel = &m_cancel;
        const tavik::Status rest = tavik::readRest(*source, reader, nullptr, limits);
        if (rest != tavik::Status::Ok) {
            KOZU_COMM_ERROR("tavik reply frame {}, header {}", tavik::statusText(rest),
                            hex(reader.header()));
            tavikResetLink();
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
        return tavikReadFailed(kozu::replyfile::kTempFileFailed);
    }
    auto file = std::make_unique<ReplyFile>(m_scanFolder);
    if (!file->open()) {
        KOZU_COMM_ERROR("cannot create {}", file->path());
        return tavikReadFailed(kozu::replyfile::kTempFileFailed, file->systemError());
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
        return tavikReadFailed(first == tavik::Status::Cancelled ? kStreamCancelled
                                                                 : kStreamFailed);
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
    // The link closed, reset or stalled where the next frame should begin.
    bool linkEnded = false;
    // Parts until a frame without one: only the device ends a file. The
    // JSON of the last part names the file (every part of a file carries it).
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
            if (file && wholeByItsSize(json, written)) {
                // Every byte the device said the file has came: the file is
                // whole, though its end frame never came.
                KOZU_COMM_WARN(
                    "tavik link ended after all {} bytes of the file, before its end frame",
                    written);
                linkEnded = true;
                break;
            }
            // Cut, reset or stalled between two parts: the file is not whole.
            KOZU_COMM_ERROR("tavik stream stopped after {} bytes, before the end of its file",
                            written);
            return tavikReadFailed(kStreamFailed);
        }
        if (status != tavik::Status::Ok) {
            KOZU_COMM_ERROR("tavik file part after {} bytes: {}, header {}", written,
                            tavik::statusText(status), hex(part.header));
            return tavikReadFailed(status == tavik::Status::Cancelled ? kStreamCancelled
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
    if (file && !file->finish()) {
        KOZU_COMM_ERROR("writing {} failed", file->path());
        return tavikReadFailed(kozu::replyfile::kTempWriteFailed, file->systemError());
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
    if (file && type == KozuMfpMsgGetFile) {
        KOZU_COMM_INFO("tavik rename");
        named = kozu::replyfile::nameReceivedFile(std::move(reply), *file, m_scanFolder);
        KOZU_COMM_INFO("tavik file rename {} {}", file->path(), named->type == KozuMfpMsgGetFile);
        if (named->type == 0) {
            tavikResetLink();  // what follows the refused file stays unread
        }
    } else {
        named = reply.release();  // a file part of another reply goes with `file`
    }
    if (named->type != 0 && linkEnded) {
        // Whatever of the stream may still come is dropped with the link.
        tavikResetLink();
        if (mode != ReadMode::OnlyRead) {
            m_tavikBroken = true;
            m_tavikLinkEnded = true;
        }
    } else if (mode != ReadMode::OnlyRead && named->type != 0 &&
               !tavikReadFollowing(source, mode)) {
        // The file is whole; the stream after it is not.
        tavikResetLink();
        m_tavikBroken = true;
        // The link's end counts as the end of the reply only after a file
        // that came with every byte of its stated size.
        m_tavikLinkEnded = m_tavikLinkEnded && wholeByItsSize(json, written);
    }
    KOZU_COMM_TRACE() << "do clean tmpArray";
    return named;
}

bool KozuMfpClinet::tavikReadFollowing(tavik::Source& source, ReadMode mode) {
    m_tavikLinkEnded = false;
    if (!m_multiScan) {
        // The device closes each reply of a single-file scan with one more
        // frame.
        if (m_winUsbLink) {
            KOZU_COMM_INFO("tavik winusb simple scan do read last data");
        } else {
            KOZU_COMM_INFO("tavik simple scan net get last file data");
        }
        tavik::Frame closing;
        const tavik::Status status = tavik::readFrame(source, closing, nullptr, {});
        if (status != tavik::Status::Ok) {
            KOZU_COMM_ERROR("tavik reply not closed: {}", tavik::statusText(status));
            m_tavikLinkEnded = status == tavik::Status::Nothing;
            return false;
        }
        return true;
    }
    const bool streamNext = mode == ReadMode::StreamNext;
    if (m_winUsbLink && !streamNext) {
        KOZU_COMM_INFO("tavik winusb muliti scan start check is last data");
    }
    frame::FrameReader reader;
    const tavik::Status head = tavik::readHead(source, reader);
    if (!streamNext && m_winUsbLink) {
        KOZU_COMM_INFO("tavik win usb multi scan msgtype is {} next file data size {}",
                       reader.type(), reader.fileLength());
    } else if (!streamNext) {
        KOZU_COMM_INFO("tavik multi net scan msgtype is {} next file data size {}", reader.type(),
                       reader.fileLength());
    }
    if (head != tavik::Status::Ok) {
        if (head == tavik::Status::Nothing) {
            KOZU_COMM_WARN("tavik win usb multi scan physical button cacel get data null is cacel");
            m_tavikLinkEnded = true;
        }
        // Nothing, or not a frame, where the next frame should begin: the
        // stream was cut there (the panel button sends a frame of its own).
        KOZU_COMM_ERROR("tavik stream broke after a file: {}", tavik::statusText(head));
        return false;
    }
    if (reader.state() == frame::FrameReader::State::FilePart &&
        reader.type() == tavik::kWireFilePart) {
        auto next = std::make_unique<ReplyFile>(m_scanFolder);
        if (!next->open()) {
            KOZU_COMM_ERROR("cannot create {}", next->path());
            return false;
        }
        tavik::ReadLimits limits;
        limits.budget = tavik::maxFileBytes();
        limits.cancel = &m_cancel;
        const tavik::Status rest = tavik::readRest(source, reader, next.get(), limits);
        if (rest != tavik::Status::Ok) {
            KOZU_COMM_ERROR("tavik next file first part: {}", tavik::statusText(rest));
            return false;
        }
        m_tavikNext = std::move(next);
        m_tavikNextWritten = reader.fileLength();
        m_tavikNextJson = reader.json();
        m_lastMessageType = tavik::kNextFileBegun;
        KOZU_COMM_INFO("{} get first file finish then get next",
                       roadWords(streamNext, m_winUsbLink));
        return true;
    }
    const tavik::Status rest = tavik::readRest(source, reader, nullptr, {});
    if (rest != tavik::Status::Ok) {
        KOZU_COMM_ERROR("tavik frame after a file: {}", tavik::statusText(rest));
        return false;
    }
    if (reader.type() == tavik::kWireStreamEnd) {
        if (!streamNext || m_winUsbLink) {
            KOZU_COMM_WARN("tavik win usb multi scan end");
        }
        m_lastMessageType = tavik::kStreamEnded;
        KOZU_COMM_INFO("{} get last file data", roadWords(streamNext, m_winUsbLink));
        return true;
    }
    if (reader.type() == tavik::kWireButtonCancel) {
        // The scan was stopped at the device's panel. The next file is asked
        // for with a request again, which the device answers as cancelled.
        KOZU_COMM_WARN("tavik multi scan stopped at the device's cancel button");
        m_lastMessageType = 0;
        return true;
    }
    // Any other frame (a failure, "Canceled") where the next file should
    // begin: the stream ended without its files.
    KOZU_COMM_ERROR("tavik stream: a frame of type {:#x} where the next file should begin: {}",
                    reader.type(), frame::jsonForTrace(reader.json()));
    return false;
}

KozuMfpMessage* KozuMfpClinet::tavikReadFailed(const char* text, int storeError) {
    tavikResetLink();
    return kozu::replyfile::storeFailureReply(text, storeError);
}

KozuMfpMessage* KozuMfpClinet::tavikMutiGetNextFiledata(KozuMfpMessage*) {
    KOZU_COMM_INFO("tavikMutiGetNextFiledata data size is {}", m_tavikNextWritten);
    if (!m_tavikNext || !m_transport) {
        KOZU_COMM_INFO("not get next file data return");
        return nullptr;
    }
    // The file that follows without a request is bounded like a reply: by
    // the exchange's deadline and the cancel flag.
    const kozu::exchange::ExchangeScope scope(m_transport->exchangeBound(), &m_cancel);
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
    if (!m_transport) {
        return;
    }
    const kozu::exchange::ExchangeScope scope(m_transport->exchangeBound(), &m_cancel);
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
    if (!m_transport) {
        tavikEndStream();
        m_carriedOver.clear();
        return;
    }
    KOZU_COMM_WARN("tavik stream left unread: the link is opened anew");
    dropLink();
    ConnectDevice();
}

void KozuMfpClinet::tavikCancelTask() {
    KOZU_COMM_INFO("cacel scan");
    bool answered = false;
    // A CancelScan that waits on another thread: its cancel is the one.
    if (!serveCancelHandover(&answered)) {
        const std::unique_ptr<KozuMfpBaseResult> sent(sendCancel(getScanTaskID()));
        answered = sent != nullptr;
    }
    if (answered) {
        KOZU_COMM_INFO("tavik cacel scan fail ");
    } else {
        KOZU_COMM_TRACE() << "cacel scan fail";
        KOZU_COMM_INFO("tavik cacel scan fail ret null");
    }
}
