/*
 * Sends the discovery requests, then gathers the replies after a wait that the first datagram
 * starts, or gives up when the timer fires. start() makes the socket and the timer as children of
 * the session; from then on control comes from the event loop, through getScannerData or straight
 * to TimerTimeOut. Both ways end in TimerTimeOut, where m_ended lets finished() out only once.
 * Replies are read in readPending alone, after the wait, so a plain timeout leaves m_found as it
 * was.
 */
#include "udpdiscoverysession.h"

#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include "common/clientlog.h"
#include "udpdiscoveryrules.h"

namespace kozu::scanner {

// Holds up the caller but goes on delivering events, so slots of the same object can run during
// the wait. Callers have to be ready for that, as getScannerData is with its flags.
void discoverySleepMs(int ms) {
    QEventLoop loop;
    // Precise: a coarse timer may end a wait of seconds up to 5% early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

UdpDiscoverySession::UdpDiscoverySession(UdpDiscoveryOptions options, QStringList requests,
                                         QString acceptedTexts, QString showAllDevice,
                                         QObject* parent)
    : QObject(parent),
      m_options(options),
      m_requests(std::move(requests)),
      m_acceptedTexts(std::move(acceptedTexts)),
      m_showAllDevice(std::move(showAllDevice)) {}

UdpDiscoverySession::~UdpDiscoverySession() = default;

void UdpDiscoverySession::start() {
    m_socket = new QUdpSocket(this);
    const QStringList destinations = discoveryDestinations();
    CLIENT_LOG_INFO("loop send udp data");
    for (const QString& request : m_requests) {
        const QByteArray payload = discoveryRequestPayload(request);
        for (const QString& destination : destinations) {
            CLIENT_LOG_INFO("udp mask {} send {}", destination.toStdString(),
                            request.toStdString());
            m_socket->writeDatagram(payload, QHostAddress(destination), kDiscoveryPort);
        }
    }
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &UdpDiscoverySession::TimerTimeOut);
    m_timer->start(m_options.timeoutMs);
    // readyRead is delivered by the event loop, which does not run between the sends and this
    // line, so a quick reply is not missed.
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpDiscoverySession::getScannerData);
}

void UdpDiscoverySession::getScannerData() {
    // A call that comes in from the wait's own event loop returns here, so the wait and the
    // reading happen once per session.
    if (m_ended || m_replyHandling) {
        return;
    }
    m_replyHandling = true;
    // The first reply takes over from the end-of-search timer. Left running, the timer could end
    // the session inside the wait, before readPending has read anything.
    m_timer->stop();
    CLIENT_LOG_INFO("sleep get data:");
    // Further devices get this long to answer; their datagrams queue in the socket and are read in
    // one go afterwards. Any datagram starts the wait, as its text is judged only later.
    discoverySleepMs(m_options.firstReplyWaitMs);
    readPending();
    disconnect(m_socket, &QUdpSocket::readyRead, this, &UdpDiscoverySession::getScannerData);
    TimerTimeOut();
}

void UdpDiscoverySession::readPending() {
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const int port = datagram.senderPort();
        CLIENT_LOG_INFO("port is {}", port);
        // senderPort is -1 when a datagram carries no sender, as an invalid one does.
        if (port <= 0) {
            CLIENT_LOG_INFO("get port empty then get next");
            continue;
        }
        const QString text = decodeDiscoveryReply(datagram.data());
        const QString sender = senderIpv4Text(datagram.senderAddress());
        CLIENT_LOG_INFO("get data: {} {} {}", text.toStdString(), sender.toStdString(), port);
        // `continue` inside the switch goes on with the while loop and the next datagram; Accepted
        // alone breaks out of the switch and reaches the append below.
        switch (judgeDiscoveryReply(text, m_acceptedTexts, m_showAllDevice)) {
            case ReplyVerdict::NoDot:
                CLIENT_LOG_INFO("strDatagram not support skip");
                continue;
            case ReplyVerdict::UnsafeText:
                CLIENT_LOG_WARN("reply with a separator or control character skip");
                continue;
            case ReplyVerdict::NotOurDevice:
                CLIENT_LOG_INFO("not find valid scan device skip");
                continue;
            case ReplyVerdict::Accepted:
                break;
        }
        const QString entry = discoveryEntry(text, datagram.senderAddress());
        CLIENT_LOG_INFO(m_options.keptLog, entry.toStdString());
        // Only the entry kept just before is compared: replies A, A, B, A are kept as A, B, A.
        if (m_options.dropRepeatOfLast && !m_found.isEmpty() && m_found.last() == entry) {
            CLIENT_LOG_INFO("ip same remove {}", entry.toStdString());
            continue;
        }
        m_found.append(entry);
    }
}

void UdpDiscoverySession::TimerTimeOut() {
    if (m_ended) {
        return;
    }
    // Set before the signal goes out, so a slot of finished() that leads back here returns at
    // once.
    m_ended = true;
    if (m_timer != nullptr) {
        m_timer->stop();
    }
    if (m_socket != nullptr) {
        disconnect(m_socket, &QUdpSocket::readyRead, this, &UdpDiscoverySession::getScannerData);
    }
    emit finished();
}

}  // namespace kozu::scanner
