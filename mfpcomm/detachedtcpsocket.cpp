#include "detachedtcpsocket.h"

#include <QNetworkProxy>

namespace kozu {

namespace {
// Output we let queue up in the socket before a write waits for the peer.
constexpr qint64 kMaxQueuedWriteBytes = 4 * 1024 * 1024;
}  // namespace

DetachedTcpSocket::DetachedTcpSocket() : m_socket(std::make_unique<QTcpSocket>()) {
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->moveToThread(nullptr);
}

DetachedTcpSocket::~DetachedTcpSocket() {
    m_socket->abort();
}

bool DetachedTcpSocket::connectTo(const QString& host, int port, int waitMs) {
    m_socket->abort();
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->connectToHost(host, static_cast<quint16>(port), QIODevice::ReadWrite,
                            QAbstractSocket::AnyIPProtocol);
    return m_socket->waitForConnected(waitMs);
}

void DetachedTcpSocket::close(int waitMs) {
    if (isConnected()) {
        flushPending(waitMs);
    }
    m_socket->abort();
}

bool DetachedTcpSocket::flushPending(int waitMs) {
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(waitMs)) {
            return false;
        }
    }
    return true;
}

bool DetachedTcpSocket::waitForData(int waitMs) {
    if (isConnected() && m_socket->bytesToWrite() > 0 && !flushPending(waitMs)) {
        return m_socket->bytesAvailable() > 0;
    }
    if (m_socket->bytesAvailable() > 0) {
        return true;
    }
    return m_socket->waitForReadyRead(waitMs);
}

qint64 DetachedTcpSocket::write(const char* data, qint64 length, int waitMs) {
    const qint64 accepted = m_socket->write(data, length);
    if (accepted < 0) {
        return -1;
    }
    while (m_socket->bytesToWrite() > kMaxQueuedWriteBytes) {
        if (!m_socket->waitForBytesWritten(waitMs)) {
            return -1;
        }
    }
    return accepted;
}

}  // namespace kozu
