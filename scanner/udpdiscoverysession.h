#pragma once

// One broadcast discovery: sends the request texts to every destination,
// then collects replies until the first reply's wait is over or the
// end-of-search timer fires, whichever comes first. Reception ends exactly
// once; replies that arrive later stay unread and die with the socket.
//
// The waits are local event loops, as the start-up search runs before the
// application's own loop.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QTimer;
class QUdpSocket;

namespace kozu::scanner {

struct UdpDiscoveryOptions {
    int timeoutMs = 0;             // single-shot end-of-search timer
    int firstReplyWaitMs = 0;      // wait after the first reply
    bool dropRepeatOfLast = true;  // an entry equal to the last one is dropped
    const char* keptLog = "name is {}";
};

class UdpDiscoverySession : public QObject {
    Q_OBJECT

public:
    UdpDiscoverySession(UdpDiscoveryOptions options, QStringList requests, QString acceptedTexts,
                        QString showAllDevice, QObject* parent = nullptr);
    ~UdpDiscoverySession() override;

    UdpDiscoverySession(const UdpDiscoverySession&) = delete;
    UdpDiscoverySession& operator=(const UdpDiscoverySession&) = delete;

    // Sends every request to every destination (port 15999) and arms the
    // timer and the reply handler.
    void start();
    bool receptionEnded() const { return m_ended; }
    // Kept replies, "net;<name>;<ipv4>", in arrival order.
    QVector<QString> found() const { return m_found; }

signals:
    // Emitted once, when reception has ended.
    void finished();

private slots:
    void getScannerData();
    void TimerTimeOut();

private:
    void readPending();

    UdpDiscoveryOptions m_options;
    QStringList m_requests;
    QString m_acceptedTexts;
    QString m_showAllDevice;
    QUdpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    QVector<QString> m_found;
    bool m_replyHandling = false;
    bool m_ended = false;
};

// A local event loop for `ms` milliseconds.
void discoverySleepMs(int ms);

}  // namespace kozu::scanner
