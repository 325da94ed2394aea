#pragma once

#include <QElapsedTimer>

#include "kozumfpclientbase.h"

// The HID link (Windows build): a device interface path opened as a file,
// not shared with other openers, read and written with plain file reads and
// writes. A read returns the first report that comes.
class KozuMfpClientWinUsb : public KozuMfpClientBase {
public:
    explicit KozuMfpClientWinUsb(const QString& devicePath);
    ~KozuMfpClientWinUsb() override;

    QString getDevicePath() override { return m_path; }
    void setClientExit(bool exit) override { m_exit = exit; }
    // Writes every byte, or returns the count written before a failure.
    qint64 WriteData(const char* data, qint64 length) override;
    // The first non-empty read of up to `max` bytes (2048 when `max` is 0 or
    // less); empty after the total read time, or at once once the exit flag
    // is set or the exchange is ended.
    QByteArray ReadData(qint64 max) override;
    bool ConnectDevice() override;
    bool Disconect() override;
    // Connected: true. Else it opens the path itself.
    bool waitForReadyRead() override;
    // The pause between failed reads becomes `pauseMs`.
    void setTimeOut(int pauseMs, int, int) override { m_readPauseMs = pauseMs; }

    bool isOpen() const { return m_device != nullptr; }
    int readPauseMs() const { return m_readPauseMs; }

private:
    void closeDevice();

    QString m_path;
    void* m_device = nullptr;  // the file handle; null while closed
    QElapsedTimer m_readTimer;
    int m_readPauseMs;
};
