#include "detachedtcpsocket.h"

#include <QElapsedTimer>
#include <QNetworkProxy>

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "kozumfpexchangebound.h"

namespace kozu {

namespace {
// Output we let queue up in the socket before a write waits for the peer.
constexpr qint64 kMaxQueuedWriteBytes = 4 * 1024 * 1024;
// How often a wait for the system to send looks at its queue.
constexpr int kSentPollMs = 5;

// What the peer has done with the bytes written to it so far: the bytes it
// acknowledged, the receive window it last announced, and the bytes the
// system still holds for it (sent or not). Where the system tells no more
// than the last, that alone is compared.
struct PeerMark {
    quint64 acked = 0;
    quint32 window = 0;
    qint64 held = 0;
};

PeerMark peerMarkOf(qintptr descriptor) {
    PeerMark mark;
    if (descriptor < 0) {
        return mark;
    }
    const int fd = int(descriptor);
    int held = 0;
    if (ioctl(fd, SIOCOUTQ, &held) == 0) {
        mark.held = held;
    }
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0) {
        constexpr socklen_t kWithAcked = offsetof(tcp_info, tcpi_bytes_acked) + sizeof(__u64);
        constexpr socklen_t kWithWindow = offsetof(tcp_info, tcpi_snd_wnd) + sizeof(__u32);
        if (length >= kWithAcked) {
            mark.acked = info.tcpi_bytes_acked;
        }
        if (length >= kWithWindow) {
            mark.window = info.tcpi_snd_wnd;
        }
    }
    return mark;
}

}  // namespace

// Watches whether the peer moves: it acknowledges bytes, or it opens its
// receive window by reading what it already received (a device that reads
// a request from its own large buffer shows only that), or the system's
// queue for it shrinks. Counts the time since it last moved.
class DetachedTcpSocket::PeerWatch {
public:
    explicit PeerWatch(const QTcpSocket& socket)
        : m_socket(socket), m_last(peerMarkOf(socket.socketDescriptor())) {
        m_sinceMoved.start();
    }

    // Looks at the peer once more; its idle time starts anew when it moved.
    void look() {
        const PeerMark now = peerMarkOf(m_socket.socketDescriptor());
        if (now.acked > m_last.acked || now.window != m_last.window || now.held < m_last.held) {
            m_sinceMoved.restart();
        }
        m_last = now;
    }
    qint64 idleMs() const { return m_sinceMoved.elapsed(); }

private:
    const QTcpSocket& m_socket;
    PeerMark m_last;
    QElapsedTimer m_sinceMoved;
};

template <typename WaitOnce>
bool DetachedTcpSocket::waitWhilePeerMoves(int idleMs, WaitOnce waitOnce) {
    PeerWatch watch(*m_socket);
    for (;;) {
        const qint64 left = idleMs - watch.idleMs();
        if (left <= 0) {
            return false;
        }
        const int slice = m_bound ? m_bound->nextSlice(left)
                                  : int(std::min<qint64>(left, exchange::kReadSliceMs));
        if (slice <= 0) {
            return false;
        }
        if (waitOnce(slice)) {
            return true;
        }
        if (!isConnected()) {
            return false;
        }
        watch.look();
    }
}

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

void DetachedTcpSocket::close() {
    if (isConnected()) {
        m_socket->flush();
    }
    m_socket->abort();
}

qint64 DetachedTcpSocket::unsent() const {
    qint64 queued = m_socket->bytesToWrite();
    const qintptr descriptor = m_socket->socketDescriptor();
    int inSystem = 0;
    if (descriptor >= 0 && ioctl(int(descriptor), SIOCOUTQNSD, &inSystem) == 0 && inSystem > 0) {
        queued += inSystem;
    }
    return queued;
}

bool DetachedTcpSocket::waitUntilSent(int idleMs) {
    if (unsent() == 0) {
        return true;
    }
    return waitWhilePeerMoves(idleMs, [this](int slice) {
        const int poll = std::min(slice, kSentPollMs);
        if (m_socket->bytesToWrite() > 0) {
            m_socket->waitForBytesWritten(poll);
        } else {
            ::usleep(useconds_t(poll) * 1000);
        }
        return unsent() == 0;
    });
}

void DetachedTcpSocket::reset() {
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor >= 0) {
        // Lingering for no time makes the close drop what the system still
        // holds to send and reset the link, instead of sending it on.
        const linger atOnce{1, 0};
        setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce);
    }
    m_socket->abort();
}

bool DetachedTcpSocket::waitForData(int idleMs) {
    if (m_socket->bytesAvailable() > 0) {
        return true;
    }
    // Qt sends pending output while it waits for input.
    return waitWhilePeerMoves(idleMs,
                              [this](int slice) { return m_socket->waitForReadyRead(slice); }) ||
           m_socket->bytesAvailable() > 0;
}

qint64 DetachedTcpSocket::write(const char* data, qint64 length, int idleMs) {
    const qint64 accepted = m_socket->write(data, length);
    if (accepted < 0) {
        return -1;
    }
    while (m_socket->bytesToWrite() > kMaxQueuedWriteBytes) {
        if (!waitWhilePeerMoves(
                idleMs, [this](int slice) { return m_socket->waitForBytesWritten(slice); })) {
            return -1;
        }
    }
    return accepted;
}

}  // namespace kozu
