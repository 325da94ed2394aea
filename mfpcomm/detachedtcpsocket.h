#pragma once

#include <QString>
#include <QTcpSocket>

#include <memory>

namespace kozu {

namespace exchange {
class Bound;
}

// A TCP socket that belongs to no thread, so that whichever thread runs a
// session's operation may drive it. It is used through blocking calls only
// (connect, wait, read, write); nothing here needs an event loop. A session
// connected on one thread and then used by a pool task works unchanged.
class DetachedTcpSocket {
public:
    DetachedTcpSocket();
    ~DetachedTcpSocket();
    DetachedTcpSocket(const DetachedTcpSocket&) = delete;
    DetachedTcpSocket& operator=(const DetachedTcpSocket&) = delete;

    // Every wait for the peer is cut into slices and ends early when this
    // bound says the exchange must end. Null: waits are bounded by their own
    // time only.
    void setBound(const exchange::Bound* bound) { m_bound = bound; }

    // Ends any earlier connection, then connects and waits at most waitMs.
    bool connectTo(const QString& host, int port, int waitMs);
    // Hard close. Pending output goes as far as the system takes it at once:
    // closing never waits on a peer that stopped reading (an exchange
    // already waited for it, bounded, before it failed).
    void close();
    // Abortive close: output not yet taken by the peer is thrown away, in
    // the program and in the system, and the peer sees the link reset. For
    // a link whose last request must never reach the device whole.
    void reset();

    // Bytes already received, without waiting.
    qint64 available() const { return m_socket->bytesAvailable(); }
    // At most `max` of the bytes already received. Never asks Qt for more
    // than is there: it would size its result to `max` first.
    QByteArray read(qint64 max) { return m_socket->read(qMin(max, m_socket->bytesAvailable())); }
    // Sends pending output and waits for new data as long as the peer takes
    // that output: idleMs in which the peer neither sends nor takes a byte
    // end the wait. A peer that reads a large request slowly, or in bursts,
    // is still moving. True at once when received data is already waiting.
    bool waitForData(int idleMs);
    // Queues the bytes; when too much is queued, waits for the peer to take
    // some (idleMs without it taking any ends the wait). -1 when the socket
    // refuses or the peer stopped taking bytes.
    qint64 write(const char* data, qint64 length, int idleMs);
    // Bytes written that have not gone out to the peer yet: those not
    // handed to the system, and those the system has not sent (bytes sent
    // and not yet acknowledged lie within what the peer said it takes).
    qint64 unsent() const;
    // True once nothing written is left unsent. Waits as long as the peer
    // goes on taking bytes: idleMs in which it takes none ends the wait
    // (0: no wait at all).
    bool waitUntilSent(int idleMs);
    bool isReadable() const { return m_socket->isReadable(); }
    bool isConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

private:
    class PeerWatch;
    // Runs waitOnce(slice) until it succeeds; false once idleMs pass in
    // which the peer does not move, the bound ends the exchange or the link
    // is gone.
    template <typename WaitOnce>
    bool waitWhilePeerMoves(int idleMs, WaitOnce waitOnce);

    std::unique_ptr<QTcpSocket> m_socket;
    const exchange::Bound* m_bound = nullptr;
};

}  // namespace kozu
