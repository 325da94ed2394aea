#pragma once

// The push-scan heartbeat: a TCP link to the device's port 15998 over which
// the PC tells the device, every period, its host name, MAC address text and
// the port on which it listens for pushed files. Requests that get no answer
// are counted; when the miss limit is reached the next tick declares the link
// bad.
//
// The main window creates a thTcpHeart for each start of push scan, moves it
// into a thread of its own and starts it with sigStartTcpHeart; every slot
// then runs in that thread, where the socket and the tcpHeart timer object
// are created and used. Signals to the main window are queued.

#include <QObject>
#include <QString>

#include "heartframe.h"

class QTcpSocket;
class QTimer;

namespace kozu::scanner::heart {

// Period of the requests, the number of unanswered requests after which the
// next tick declares the link bad, and the connection time limit.
inline constexpr int kHeartPeriodMs = 5000;
inline constexpr int kHeartMissLimit = 4;
inline constexpr int kConnectTimeoutMs = 5000;

struct HeartTiming {
    int periodMs = kHeartPeriodMs;
    int missLimit = kHeartMissLimit;
    int connectTimeoutMs = kConnectTimeoutMs;
};

}  // namespace kozu::scanner::heart

// The miss counter and its timer.
class tcpHeart : public QObject {
    Q_OBJECT
public:
    explicit tcpHeart(QObject* parent = nullptr);
    ~tcpHeart() override;

    void startHeartTimer();
    void stopHeartTimer();

    void setTiming(int periodMs, int missLimit);
    int missCount() const { return m_missCount; }

signals:
    void sigHeartReq();
    void sigHeartBad();

public slots:
    void slotTimeOut();
    void slotHeartBack();

private:
    QTimer* m_timer;
    int m_missCount = 0;
    int m_periodMs = kozu::scanner::heart::kHeartPeriodMs;
    int m_missLimit = kozu::scanner::heart::kHeartMissLimit;
};

class thTcpHeart : public QObject {
    Q_OBJECT
public:
    thTcpHeart(const QString& deviceIp, QObject* parent = nullptr);
    ~thTcpHeart() override;

    thTcpHeart(const thTcpHeart&) = delete;
    thTcpHeart& operator=(const thTcpHeart&) = delete;

    // The announced push port as decimal text; set before the start.
    void setPort(QString port);
    QString port() const { return m_pushPort; }

    // Shorter timers for checks; set before the start.
    void setTiming(const kozu::scanner::heart::HeartTiming& timing) { m_timing = timing; }

    // Builds and writes one request: 0 on success, -1 on failure.
    int sendHeartData(QString deviceName, QString mac);

signals:
    // 0 connecting, 1 the connection failed, 2 connected.
    void signalTcpHeartConToSer(int iConnect);
    // (true, false) on every arrival of bytes; (false, true) when the
    // connection failed and when the link is declared bad.
    void signalTcpHeartNotWork(bool bWork, bool bShowUi);
    void sigHeartBack();

public slots:
    void connectedToServer();
    void slotStopTcpHeart();
    void slotStatusReadyRead();
    void slotWriteHeartSocket();
    void slotHeartBad();

private:
    void onConnected();
    void onConnectFailed();

    QString m_deviceIp;
    QTcpSocket* m_socket = nullptr;
    tcpHeart* m_heart = nullptr;
    int m_devicePort = kozu::scanner::heart::kDevicePort;
    QString m_mac;
    QString m_hostName;
    QString m_pushPort;

    kozu::scanner::heart::HeartTiming m_timing;
    kozu::scanner::heart::AnswerReader m_reader;
    QTimer* m_connectTimer = nullptr;
    bool m_connecting = false;
};
