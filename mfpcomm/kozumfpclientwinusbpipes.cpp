/*
 * Carries bytes over one WinUSB bulk pipe pair with blocking calls. The constructor settles the
 * device path, ConnectDevice() opens the file and then the WinUSB interface on it, and reads and
 * writes need that interface. ReadData() fills its buffer from as many transfers as it takes; the
 * transfer time-out on the IN pipe is what brings a silent read back to check the exit flag and
 * the total time.
 */
#include "kozumfpclientwinusbpipes.h"

#include <QDebug>

#include <cstdio>
#include <string>

#include "kozulog.h"
#include "kozumfpwinusbpath.h"
#include "kozuutil.h"
#include "win/winfileapi.h"
#include "win/winusb.h"

using namespace kozu::platform::win;
namespace winusb = kozu::winusb;

// The path is resolved once, here, so a later ConnectDevice() opens this same path without a new
// lookup; an empty result makes each connect fail.
KozuMfpClientWinUsbPipes::KozuMfpClientWinUsbPipes(const QString& text, winusb::Family family)
    : m_family(family),
      m_path(winusb::resolveDevicePath(text, family == winusb::Family::Tavik)),
      m_readPauseMs(winusb::kReadPauseMs) {}

KozuMfpClientWinUsbPipes::~KozuMfpClientWinUsbPipes() {
    closeHandles();
}

// Both pointers go back to null, so a second call does nothing; connect, disconnect and the
// destructor can call it in whatever state the link is.
void KozuMfpClientWinUsbPipes::closeHandles() {
    m_open = false;
    if (m_file != nullptr) {
        CloseHandle(m_file);
        m_file = nullptr;
    }
    if (m_interface != nullptr) {
        WinUsb_Free(m_interface);
        m_interface = nullptr;
    }
}

bool KozuMfpClientWinUsbPipes::setPipeTimeout(quint8 pipe, int ms) {
    if (m_interface == nullptr) {
        return false;
    }
    // WinUSB takes this policy as a ULONG in milliseconds, where 0 means no time-out: a transfer
    // could then block without limit.
    ULONG value = static_cast<ULONG>(ms);
    return WinUsb_SetPipePolicy(m_interface, pipe, PIPE_TRANSFER_TIMEOUT, sizeof value, &value) !=
           kFalse;
}

bool KozuMfpClientWinUsbPipes::ConnectDevice() {
    closeHandles();
    const std::wstring path = m_path.toStdWString();
    // An empty path skips the open and shares the failure branch below. WinUsb_Initialize needs a
    // file opened with FILE_FLAG_OVERLAPPED, although the pipe calls in this class pass no
    // OVERLAPPED and so run synchronously.
    const HANDLE file =
        m_path.isEmpty() ? INVALID_HANDLE_VALUE
                         : CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        qDebug() << "winusbHandle usb connect fail.............";
        return false;
    }
    qDebug() << "winusbHandle usb connect ok.............";
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    if (!WinUsb_Initialize(file, &usb)) {
        // Read before CloseHandle, which may change the thread's last error. The members are still
        // null here, so a failed connect leaves nothing half open.
        const DWORD error = GetLastError();
        CloseHandle(file);
        std::printf(tavik() ? "Tavik Fail to invoke WinUsb_Initialize, last error %d\n"
                            : "Fail to invoke WinUsb_Initialize, last error %d\n",
                    static_cast<int>(error));
        std::fflush(stdout);
        return false;
    }
    m_file = file;
    m_interface = usb;
    // From here on a failed call is logged but does not fail the connect; if a time-out cannot be
    // set, the pipe keeps the one it had.
    if (!WinUsb_ResetPipe(m_interface, winusb::kOutPipe)) {
        qDebug() << "reset write pipe fail";
    }
    if (!WinUsb_ResetPipe(m_interface, winusb::kInPipe)) {
        qDebug() << "reset read pipe fail";
    }
    const int pipeTimeout = winusb::connectPipeTimeoutMs();
    if (!setPipeTimeout(winusb::kInPipe, pipeTimeout)) {
        qDebug() << (tavik() ? "Tavik WinUsb_SetPipePolicy for read PIPE_TRANSFER_TIMEOUT failed"
                             : "WinUsb_SetPipePolicy for read PIPE_TRANSFER_TIMEOUT failed");
    }
    if (!setPipeTimeout(winusb::kOutPipe, pipeTimeout)) {
        qDebug() << (tavik() ? "Tavik WinUsb_SetPipePolicy for write PIPE_TRANSFER_TIMEOUT failed"
                             : "WinUsb_SetPipePolicy for write PIPE_TRANSFER_TIMEOUT failed");
    }
    m_open = true;
    qDebug() << "WinUsb create OK";
    return true;
}

bool KozuMfpClientWinUsbPipes::Disconect() {
    // On false, KozuMfpClinet::Disconect() leaves the transport's connected flag as it was.
    if (m_file == nullptr && m_interface == nullptr) {
        return false;
    }
    qDebug() << "del win usb handle";
    closeHandles();
    qDebug() << "del win usb handle end";
    return true;
}

qint64 KozuMfpClientWinUsbPipes::WriteData(const char* data, qint64 length) {
    if (length == 0 || m_interface == nullptr) {
        qDebug() << (tavik() ? "tavik winUsbHandle or write len is null"
                             : "winUsbHandle or write len is null");
        return 0;
    }
    if (length < 0) {
        return 0;
    }
    qint64 written = 0;
    while (written < length) {
        ULONG moved = 0;
        const ULONG piece = static_cast<ULONG>(qMin<qint64>(length - written, 0x7FFFFFFF));
        // The pipe only reads the bytes; the interface wants them writable.
        auto* bytes = reinterpret_cast<UCHAR*>(const_cast<char*>(data + written));
        if (!WinUsb_WritePipe(m_interface, winusb::kOutPipe, bytes, piece, &moved, nullptr) ||
            moved == 0) {
            qDebug() << (tavik() ? "tavik winusbHandle write data fail"
                                 : "winusbHandle write data fail")
                     << GetLastError();
            return written;
        }
        // A transfer may move fewer bytes than asked, so the next round goes on behind those that
        // went out.
        written += moved;
    }
    return length;
}

QByteArray KozuMfpClientWinUsbPipes::ReadData(qint64 max) {
    if (m_interface == nullptr) {
        qDebug() << "win UsbHandle null";
        return QByteArray();
    }
    m_readTimer.start();
    const qint64 wanted =
        max > 0 ? qMin<qint64>(max, winusb::kMaxReadBytes) : winusb::kPipeDefaultReadBytes;
    const int totalMs = winusb::totalReadMs(m_family);
    QByteArray buffer(static_cast<int>(wanted), '\0');
    qint64 gathered = 0;
    int failures = 0;
    while (true) {
        ULONG got = 0;
        // Each transfer lands behind the bytes already gathered and asks only for the rest: after
        // 512 of 4096 bytes, the next one starts at offset 512 and asks for 3584.
        auto* into = reinterpret_cast<UCHAR*>(buffer.data() + gathered);
        if (!WinUsb_ReadPipe(m_interface, winusb::kInPipe, into,
                             static_cast<ULONG>(wanted - gathered), &got, nullptr)) {
            got = 0;
            ++failures;
            qDebug() << (tavik() ? "tavik winusbHandle Fail to invoke WinUsb_ReadPipe"
                                 : "winusbHandle Fail to invoke WinUsb_ReadPipe")
                     << GetLastError();
        }
        gathered += got;
        if (gathered >= wanted) {
            return buffer;
        }
        // The first failure, such as a transfer time-out, is retried without a pause. The count is
        // not reset when data comes, so after two failures each empty round sleeps.
        if (got == 0 && failures > 1) {
            if (tavik()) {
                KOZU_COMM_INFO("tavik usb read ret size {} then sleep {}ms retry count {}", 0,
                               m_readPauseMs, failures);
            } else {
                KOZU_COMM_INFO(
                    "skarn type usb device read ret size {} then sleep {}ms retry count {}", 0,
                    m_readPauseMs, failures);
            }
            KozuUtil::SleepMs(m_readPauseMs);
        }
        // Tested after the full-buffer check, so a complete read is returned even when the exit
        // flag is set. A partial one is cut to the bytes that came, so the caller never sees the
        // zero filling.
        if (m_exit.load() || m_bound.ended()) {
            if (tavik()) {
                KOZU_COMM_INFO("tavik usb deteach exit");
            } else {
                KOZU_COMM_INFO("skarn type usb deteach then exit");
            }
            buffer.truncate(static_cast<int>(gathered));
            return buffer;
        }
        // The timer is not restarted when data comes, so it limits the whole call, not the silence
        // between transfers. It is read only between transfers, so a call can outlast it by a
        // transfer and a pause.
        if (m_readTimer.elapsed() > totalMs) {
            if (tavik()) {
                KOZU_COMM_INFO("tavik usb read over {}ms", totalMs);
            } else {
                KOZU_COMM_INFO("skarn type usb device read over {}ms", totalMs);
            }
            buffer.truncate(static_cast<int>(gathered));
            return buffer;
        }
    }
}

// Neither waits nor looks for data: it changes the time-out of the transfers that follow, so
// ReadData() gets back to its exit and time checks sooner. The setting lasts until the next
// ConnectDevice() sets the connect value again. False when no interface is open.
bool KozuMfpClientWinUsbSkarn::waitForReadyRead() {
    return setPipeTimeout(kozu::winusb::kInPipe, kozu::winusb::readyPipeTimeoutMs());
}
