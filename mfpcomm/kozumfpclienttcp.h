#pragma once

#include "detachedtcpsocket.h"
#include "kozumfpclientbase.h"

// Network link to the generic device families.
class KozuMfpClientTcp : public KozuMfpClientBase {
public:
    static constexpr int kDefaultWaitMs = 40000;

    KozuMfpClientTcp(const QString& ip, int port);

    QString getDevicePath() override { return m_ip; }
    void setClientExit(bool exit) override { m_exit = exit; }
    qint64 WriteData(const char* data, qint64 length) override;
    QByteArray ReadData(qint64 max) override;
    bool ConnectDevice() override;
    bool Disconect() override;
    void dropAtOnce() override { m_socket.reset(); }
    bool waitForReadyRead() override;
    // Only the first value is used: the connect and read wait in ms.
    void setTimeOut(int waitMs, int, int) override { m_waitMs = waitMs; }
    bool waitUntilSent(bool whileTaken) override {
        return m_socket.waitUntilSent(whileTaken ? m_waitMs : 0);
    }

    int waitMs() const { return m_waitMs; }

private:
    kozu::DetachedTcpSocket m_socket;
    QString m_ip;
    int m_port;
    int m_waitMs = kDefaultWaitMs;
};
