#include "detachedtcpsocket.h"

#include <QElapsedTimer>
#include <QNetworkProxy>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "kozumfpexchangebound.h"

namespace kozu {

namespace {
// Output we let queue up in the socket before a write waits for the peer.
constexpr qint64 kMaxQueuedWriteBytes = 4 * 1024 * 1024;
// How often a wait for the system to send looks at its queue.
constexpr int kSentPollMs = 5;

// Runs `waitOnce(slice)` until it succeeds or waitMs has passed, in slices
// the bound allows; false as soon as the bound ends the exchange or the link
// is gone.
template <typename WaitOnce, typename LinkGone>
bool waitInSlices(const exchange::Bound* bound, int waitMs, WaitOnce waitOnce, LinkGone linkGone) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0) {
            return false;
        }
        const int slice =
            bound ? bound->nextSlice(left) : int(std::min<qint64>(left, exchange::kReadSliceMs));
        if (slice <= 0) {
            return false;
        }
        if (waitOnce(slice)) {
            return true;
        }
        if (linkGone()) {
            return false;
        }
    }
}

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

bool DetachedTcpSocket::waitUntilSent(int waitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (unsent() == 0) {
            return true;
        }
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0 || !isConnected()) {
            return false;
        }
        const int slice = int(std::min<qint64>(left, kSentPollMs));
        if (m_socket->bytesToWrite() > 0) {
            m_socket->waitForBytesWritten(slice);
        } else {
            ::usleep(useconds_t(slice) * 1000);
        }
    }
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

bool DetachedTcpSocket::waitForReadyReadSliced(int waitMs) {
    return waitInSlices(
        m_bound, waitMs, [this](int slice) { return m_socket->waitForReadyRead(slice); },
        [this] { return !isConnected(); });
}

bool DetachedTcpSocket::waitForBytesWrittenSliced(int waitMs) {
    return waitInSlices(
        m_bound, waitMs, [this](int slice) { return m_socket->waitForBytesWritten(slice); },
        [this] { return !isConnected(); });
}

bool DetachedTcpSocket::flushPending(int waitMs) {
    while (m_socket->bytesToWrite() > 0) {
        if (!waitForBytesWrittenSliced(waitMs)) {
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
    return waitForReadyReadSliced(waitMs);
}

qint64 DetachedTcpSocket::write(const char* data, qint64 length, int waitMs) {
    const qint64 accepted = m_socket->write(data, length);
    if (accepted < 0) {
        return -1;
    }
    while (m_socket->bytesToWrite() > kMaxQueuedWriteBytes) {
        if (!waitForBytesWrittenSliced(waitMs)) {
            return -1;
        }
    }
    return accepted;
}

}  // namespace kozu
