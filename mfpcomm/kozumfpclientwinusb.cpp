/*
 * Moves raw bytes to and from a HID device through one Win32 file handle. ConnectDevice() sets
 * m_device, reads and writes work on it, and closeDevice() puts it back to null, the one mark of a
 * closed link. The handle is not opened for overlapped use, so each ReadFile and WriteFile call
 * blocks until it finishes; the exit flag and the time limit are looked at only between reads.
 */
#include "kozumfpclientwinusb.h"

#include <QDebug>

#include <string>

#include "kozulog.h"
#include "kozumfpwinusbtiming.h"
#include "kozuutil.h"
#include "win/winfileapi.h"

using namespace kozu::platform::win;

KozuMfpClientWinUsb::KozuMfpClientWinUsb(const QString& devicePath)
    : m_path(devicePath), m_readPauseMs(kozu::winusb::kReadPauseMs) {}

KozuMfpClientWinUsb::~KozuMfpClientWinUsb() {
    closeDevice();
}

void KozuMfpClientWinUsb::closeDevice() {
    if (m_device != nullptr) {
        CloseHandle(m_device);
        m_device = nullptr;
    }
}

bool KozuMfpClientWinUsb::ConnectDevice() {
    // A handle of an earlier connect would keep this one out: the device is
    // opened for this process alone.
    closeDevice();
    const std::wstring path = m_path.toStdWString();
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so the result is checked
    // before it reaches m_device, where a non-null value counts as open.
    if (handle == INVALID_HANDLE_VALUE) {
        KOZU_COMM_INFO("win usb open fail");
        return false;
    }
    KOZU_COMM_INFO("win usb connect ok");
    m_device = handle;
    return true;
}

bool KozuMfpClientWinUsb::Disconect() {
    qDebug() << "del handle";
    closeDevice();
    return true;
}

bool KozuMfpClientWinUsb::waitForReadyRead() {
    if (connected) {
        return true;
    }
    KOZU_COMM_INFO("usb not connect do reconnet");
    return ConnectDevice();
}

qint64 KozuMfpClientWinUsb::WriteData(const char* data, qint64 length) {
    if (length <= 0) {
        return 0;
    }
    qint64 written = 0;
    while (written < length) {
        DWORD moved = 0;
        // WriteFile takes a 32-bit count, so a long buffer goes out in pieces: 3,000,000,000 bytes
        // are sent as 2,147,483,647 and then 852,516,353. A call that moves 0 bytes counts as a
        // failure, since the loop might otherwise never end.
        const DWORD piece = static_cast<DWORD>(qMin<qint64>(length - written, 0x7FFFFFFF));
        if (m_device == nullptr || !WriteFile(m_device, data + written, piece, &moved, nullptr) ||
            moved == 0) {
            KOZU_COMM_INFO("win usb write fail");
            return written;
        }
        written += moved;
    }
    return length;
}

QByteArray KozuMfpClientWinUsb::ReadData(qint64 max) {
    if (m_device == nullptr) {
        qDebug() << "win UsbHandle null";
        return QByteArray();
    }
    m_readTimer.start();
    const qint64 size = max > 0 ? qMin<qint64>(max, kozu::winusb::kMaxReadBytes)
                                : kozu::winusb::kHidDefaultReadBytes;
    const int totalMs = kozu::winusb::totalReadMs(kozu::winusb::Family::Hid);
    QByteArray buffer(static_cast<int>(size), '\0');
    int failures = 0;
    while (true) {
        DWORD got = 0;
        if (!ReadFile(m_device, buffer.data(), static_cast<DWORD>(size), &got, nullptr)) {
            ++failures;
            qDebug() << "pk8 win usb read fail" << GetLastError();
            got = 0;
        }
        if (got > 0) {
            // The buffer was made at the full size asked for; a 64-byte report in a 2048-byte
            // buffer is returned as 64 bytes.
            buffer.truncate(static_cast<int>(got));
            return buffer;
        }
        // The first failure is retried at once. From the second on, each round without data
        // pauses, even after an empty read that succeeded, as the count is not reset within a
        // call.
        if (failures > 1) {
            qDebug() << "sleep times" << m_readPauseMs;
            KOZU_COMM_INFO("pk8 type usb device read ret size {} then sleep {}ms retry count {}", 0,
                           m_readPauseMs, failures);
            KozuUtil::SleepMs(m_readPauseMs);
        }
        if (m_exit.load() || m_bound.ended()) {
            KOZU_COMM_INFO("pk8 type usb deteach then exit");
            return QByteArray();
        }
        if (m_readTimer.elapsed() > totalMs) {
            KOZU_COMM_INFO("pk8 type usb device read over {}ms", totalMs);
            return QByteArray();
        }
    }
}
