/*
 * Keeps a heartbeat with a device over TCP and reports when the link fails. connectedToServer
 * starts a timed connection attempt, and onConnected then creates a tcpHeart whose ticks ask for a
 * request through sigHeartReq. Arriving bytes pass through m_reader, and each answer it yields
 * clears the miss count through sigHeartBack. If the count reaches its limit, sigHeartBad makes
 * thTcpHeart drop the connection and report it. Port and timing must be set before the start.
 */
#include "thtcpheart.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "common/clientlog.h"
#include "common/vonncommon.h"

namespace heart = kozu::scanner::heart;

// --- tcpHeart -----------------------------------------------------------------

tcpHeart::tcpHeart(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    // The period is the device's timeline: no coarse rounding.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &tcpHeart::slotTimeOut);
}

tcpHeart::~tcpHeart() {
    qDebug() << "del tcpHeart";
}

void tcpHeart::setTiming(int periodMs, int missLimit) {
    m_periodMs = periodMs;
    m_missLimit = missLimit;
}

void tcpHeart::startHeartTimer() {
    m_timer->start(m_periodMs);
}

void tcpHeart::stopHeartTimer() {
    CLIENT_LOG_INFO("stop tcp heart timer");
    m_timer->stop();
}

// The count goes up before the answer can arrive, so it holds the requests still unanswered. With
// a period of 5000 ms and a limit of 4, silent ticks at 5, 10, 15 and 20 s send requests, and the
// tick at 25 s declares the link bad.
void tcpHeart::slotTimeOut() {
    if (m_missCount < m_missLimit) {
        ++m_missCount;
        emit sigHeartReq();
        return;
    }
    qDebug() << "retry " << m_missCount;
    m_missCount = 0;
    m_timer->stop();
    emit sigHeartBad();
}

// One answer clears all misses, so a count of 3 falls to 0 and not to 2.
void tcpHeart::slotHeartBack() {
    qDebug() << "recv heart data";
    m_missCount = 0;
}

// --- thTcpHeart -----------------------------------------------------------------

thTcpHeart::thTcpHeart(const QString& deviceIp, QObject* parent)
    : QObject(parent),
      m_deviceIp(deviceIp),
      m_mac(vonnCommon::getMac()),
      m_hostName(vonnCommon::getHostName()) {}

thTcpHeart::~thTcpHeart() {
    qDebug() << "del thTcpHeart";
    // Socket and heart have no parent and are deleted by hand; the connect timer is a child of
    // this object.
    delete m_socket;
    delete m_heart;
}

void thTcpHeart::setPort(QString port) {
    m_pushPort = std::move(port);
}

void thTcpHeart::connectedToServer() {
    CLIENT_LOG_INFO("connectedToServer ip {} port {}", m_deviceIp.toStdString(), m_devicePort);
    delete m_socket;
    m_socket = new QTcpSocket();
    // A fresh reader keeps a half-received answer of the former link from being joined to bytes of
    // the new one.
    m_reader = heart::AnswerReader();
    connect(m_socket, &QTcpSocket::readyRead, this, &thTcpHeart::slotStatusReadyRead);
    emit signalTcpHeartConToSer(0);

    // The wait for the connection is bounded by a timer rather than a blocking
    // wait, so the thread stays free to take a stop while it connects.
    if (!m_connectTimer) {
        m_connectTimer = new QTimer(this);
        m_connectTimer->setSingleShot(true);
        connect(m_connectTimer, &QTimer::timeout, this, &thTcpHeart::onConnectFailed);
    }
    // Set before connectToHost. Whichever comes first of connection, error and timeout clears it,
    // and the handlers of the others then do nothing.
    m_connecting = true;
    connect(m_socket, &QTcpSocket::connected, this, &thTcpHeart::onConnected);
    // Errors after the connection was made are ignored here; a dead link then shows through
    // missing answers.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_connecting) {
            onConnectFailed();
        }
    });
    m_connectTimer->start(m_timing.connectTimeoutMs);
    m_socket->connectToHost(QHostAddress(m_deviceIp), static_cast<quint16>(m_devicePort),
                            QIODevice::ReadWrite);
}

void thTcpHeart::onConnectFailed() {
    if (!m_connecting) {
        return;
    }
    // Cleared before abort, so that a signal raised by closing the socket cannot cause a second
    // report.
    m_connecting = false;
    m_connectTimer->stop();
    if (m_socket) {
        m_socket->abort();
    }
    CLIENT_LOG_INFO("connectedToServer fail ret");
    emit signalTcpHeartNotWork(false, true);
    emit signalTcpHeartConToSer(1);
}

void thTcpHeart::onConnected() {
    if (!m_connecting) {
        return;
    }
    m_connecting = false;
    m_connectTimer->stop();
    emit signalTcpHeartConToSer(2);
    // A new heart for each connection starts with a miss count of zero.
    delete m_heart;
    m_heart = new tcpHeart();
    m_heart->setTiming(m_timing.periodMs, m_timing.missLimit);
    // Ticks come through this thread's event loop, so none can arrive before the connections below
    // are made.
    m_heart->startHeartTimer();
    connect(m_heart, &tcpHeart::sigHeartReq, this, &thTcpHeart::slotWriteHeartSocket);
    connect(this, &thTcpHeart::sigHeartBack, m_heart, &tcpHeart::slotHeartBack);
    connect(m_heart, &tcpHeart::sigHeartBad, this, &thTcpHeart::slotHeartBad);
}

// Writes the pieces in order and gives up at the first that fails. A result of 0 means the socket
// has taken the data, not that the device has received it.
int thTcpHeart::sendHeartData(QString deviceName, QString mac) {
    const QList<QByteArray> pieces = heart::requestPieces(deviceName, mac, m_pushPort);
    if (pieces.size() > 5) {
        CLIENT_LOG_INFO("send type: {} data is {}", heart::kHeartType, pieces.at(5).toStdString());
    }
    if (!m_socket || pieces.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < pieces.size(); ++i) {
        const qint64 written = m_socket->write(pieces.at(i));
        const bool last = i == pieces.size() - 1;
        // The last piece fails only on a negative result, while an earlier one must write at least
        // one byte.
        if (last) {
            qDebug() << "tcp heart write finish";
            return written < 0 ? -1 : 0;
        }
        if (written <= 0) {
            if (i == 0) {
                qDebug() << "write fail";
            }
            return -1;
        }
    }
    return 0;
}

void thTcpHeart::slotWriteHeartSocket() {
    qDebug() << "cur th " << QThread::currentThreadId() << "发送一次心跳包";
    if (sendHeartData(m_hostName, m_mac) != 0) {
        qDebug() << "发送心跳包失败";
    }
}

void thTcpHeart::slotStatusReadyRead() {
    // Sent for any bytes, even part of an answer; the miss count is cleared only by the answers
    // the reader returns below.
    emit signalTcpHeartNotWork(true, false);
    CLIENT_LOG_INFO("tcp heart get data");
    if (!m_socket) {
        return;
    }
    const QByteArray bytes = m_socket->readAll();
    // One arrival can complete no answer or several, since TCP keeps no message borders.
    for (const heart::AnswerReader::Answer& answer : m_reader.feed(bytes)) {
        qDebug() << "get end state";
        // The trailer decides only about logging; the answer counts as a heartbeat either way.
        if (answer.trailerOk) {
            CLIENT_LOG_INFO("recv type: {} json is {}", answer.type,
                            QString::fromUtf8(answer.json).toStdString());
        }
        CLIENT_LOG_INFO("tcp heart read finish");
        emit sigHeartBack();
    }
}

void thTcpHeart::slotHeartBad() {
    CLIENT_LOG_INFO("tcp heart disconnet");
    if (m_heart) {
        m_heart->stopHeartTimer();
    }
    if (m_socket) {
        m_socket->disconnectFromHost();
    }
    emit signalTcpHeartNotWork(false, true);
}

void thTcpHeart::slotStopTcpHeart() {
    CLIENT_LOG_INFO("stop tcp heart");
    // With the flag cleared, a late connected, error or timeout signal is ignored.
    if (m_connecting) {
        // A stop while connecting ends the attempt without a report.
        m_connecting = false;
        m_connectTimer->stop();
    }
    // Null if no connection was ever made. Heart and socket are only stopped here and stay until
    // the next connection replaces them or the destructor runs.
    if (m_heart) {
        m_heart->stopHeartTimer();
    }
    if (m_socket) {
        m_socket->disconnectFromHost();
    }
}
