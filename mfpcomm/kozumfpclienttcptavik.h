#pragma once

#include <QElapsedTimer>

#include "detachedtcpsocket.h"
#include "kozuflavour.h"
#include "kozumfpclientbase.h"

// Network link to the Tavik family: reads gather exactly the asked bytes,
// polling in short waits once a wait has failed, until a total read limit.
class KozuMfpClientTcpTavik : public KozuMfpClientBase {
public:
    static constexpr int kConnectWaitMs = kozu::kWindowsBuild ? 5000 : 6000;
    static constexpr int kShortWaitMs = 30;
    static constexpr int kTotalReadLimitMs = kozu::kWindowsBuild ? 45000 : 25000;

    KozuMfpClientTcpTavik(const QString& ip, int port);

    QString getDevicePath() override { return m_ip; }
    void setClientExit(bool exit) override { m_exit = exit; }
    qint64 WriteData(const char* data, qint64 length) override;
    QByteArray ReadData(qint64 max) override;
    bool ConnectDevice() override;
    bool Disconect() override;
    void dropAtOnce() override { m_socket.reset(); }
    bool waitForReadyRead() override;
    // Only the first value is used: the current wait in ms.
    void setTimeOut(int waitMs, int, int) override { m_currentWaitMs = waitMs; }
    bool waitUntilSent(bool whileTaken) override {
        return m_socket.waitUntilSent(whileTaken ? m_currentWaitMs : 0);
    }

    int currentWaitMs() const { return m_currentWaitMs; }
    // Tests shorten the total read limit; devices never do.
    void setTotalReadLimitMs(int ms) { m_totalReadLimitMs = ms; }

private:
    kozu::DetachedTcpSocket m_socket;
    QElapsedTimer m_readTimer;
    QString m_ip;
    int m_port;
    int m_currentWaitMs = kConnectWaitMs;
    int m_connectWaitMs = kConnectWaitMs;
    int m_shortWaitMs = kShortWaitMs;
    int m_totalReadLimitMs = kTotalReadLimitMs;
};
