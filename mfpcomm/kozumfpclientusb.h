#pragma once

#include <poll.h>

#include "kozumfpclientbase.h"

// USB link over a USB printer device file (Linux build): a path that holds
// "/dev/usb/lp", opened for reading and writing and polled for replies.
class KozuMfpClientUsb : public KozuMfpClientBase {
public:
    // How long a read or a wait looks for data.
    static constexpr int kPollWaitMs = 1000;
    // POLLIN and POLLRDNORM.
    static constexpr short kPollEvents = POLLIN | POLLRDNORM;
    // Largest single read, whatever the caller asks.
    static constexpr qint64 kMaxReadLength = 64 * 1024;

    explicit KozuMfpClientUsb(const QString& devicePath);
    ~KozuMfpClientUsb() override;

    QString getDevicePath() override { return m_path; }
    // Nothing on this link waits longer than one poll.
    void setClientExit(bool exit) override { m_exit = exit; }
    // One write(2); the bytes written or -1.
    qint64 WriteData(const char* data, qint64 length) override;
    // At most `max` bytes once the file is readable within the poll wait;
    // empty otherwise.
    QByteArray ReadData(qint64 max) override;
    bool ConnectDevice() override;
    // True once the file is closed.
    bool Disconect() override;
    bool waitForReadyRead() override;
    // Kept only; the reads always wait one poll.
    void setTimeOut(int first, int second, int) override {
        m_firstTimeOut = first;
        m_secondTimeOut = second;
    }

    bool isOpen() const { return m_poll.fd >= 0; }

private:
    bool pollReadable();

    QString m_path;
    pollfd m_poll{-1, 0, 0};
    int m_firstTimeOut = 0;
    int m_secondTimeOut = 0;
};
