#pragma once

#include <QElapsedTimer>

#include "kozumfpclientbase.h"
#include "kozumfpwinusbtiming.h"

// The WinUSB link (Windows build): the device path opened shared and
// overlapped, the WinUSB interface on it, one bulk pipe pair (0x01 out,
// 0x81 in). The Skarn and Tavik transports below differ only in their log
// texts, their total read time and their wait for a reply.
class KozuMfpClientWinUsbPipes : public KozuMfpClientBase {
public:
    ~KozuMfpClientWinUsbPipes() override;

    // The resolved device path; empty when the lookup failed.
    QString getDevicePath() override { return m_path; }
    void setClientExit(bool exit) override { m_exit = exit; }
    // Writes every byte to the OUT pipe, or returns the count written before
    // a failure.
    qint64 WriteData(const char* data, qint64 length) override;
    // Gathers exactly `max` bytes (4096 when `max` is 0 or less) from the IN
    // pipe; fewer after the total read time or once the exit flag is set or
    // the exchange is ended.
    QByteArray ReadData(qint64 max) override;
    // Closes what an earlier connect opened, then opens the path, the WinUSB
    // interface, resets both pipes and sets their transfer time-outs.
    bool ConnectDevice() override;
    // False when nothing was open.
    bool Disconect() override;
    // The pause between failed reads becomes `pauseMs`.
    void setTimeOut(int pauseMs, int, int) override { m_readPauseMs = pauseMs; }

    bool isOpen() const { return m_open; }
    int readPauseMs() const { return m_readPauseMs; }

protected:
    // `text` is a full device path or a device-interface GUID text.
    KozuMfpClientWinUsbPipes(const QString& text, kozu::winusb::Family family);
    bool tavik() const { return m_family == kozu::winusb::Family::Tavik; }
    // Sets the pipe's transfer time-out; false without an interface or when
    // the call fails.
    bool setPipeTimeout(quint8 pipe, int ms);

private:
    void closeHandles();

    const kozu::winusb::Family m_family;
    QString m_path;
    void* m_file = nullptr;       // the device file; null while closed
    void* m_interface = nullptr;  // the WinUSB interface; null while closed
    bool m_open = false;
    QElapsedTimer m_readTimer;
    int m_readPauseMs;
};

// Every device family but the Tavik family.
class KozuMfpClientWinUsbSkarn : public KozuMfpClientWinUsbPipes {
public:
    explicit KozuMfpClientWinUsbSkarn(const QString& text)
        : KozuMfpClientWinUsbPipes(text, kozu::winusb::Family::Skarn) {}
    // Shortens the IN pipe's transfer time-out; true when that worked.
    bool waitForReadyRead() override;
};

// The Tavik family.
class KozuMfpClientWinUsbTavik : public KozuMfpClientWinUsbPipes {
public:
    explicit KozuMfpClientWinUsbTavik(const QString& text)
        : KozuMfpClientWinUsbPipes(text, kozu::winusb::Family::Tavik) {}
    // The reads do the waiting.
    bool waitForReadyRead() override { return true; }
};
