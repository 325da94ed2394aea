/*
 * Exchanges bytes with a device file through plain system calls. The pollfd member holds the
 * descriptor as well as the poll settings, and a negative descriptor means closed. Reads first
 * poll for a bounded time, then take whatever one read delivers.
 */
#include "kozumfpclientusb.h"

#include <QDebug>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "kozulog.h"

KozuMfpClientUsb::KozuMfpClientUsb(const QString& devicePath) : m_path(devicePath) {}

KozuMfpClientUsb::~KozuMfpClientUsb() {
    if (m_poll.fd >= 0) {
        ::close(m_poll.fd);
    }
}

bool KozuMfpClientUsb::ConnectDevice() {
    if (m_poll.fd >= 0) {
        ::close(m_poll.fd);
        // Cleared before opening, so a failed open leaves the link closed instead of keeping a
        // stale number the system may reuse.
        m_poll.fd = -1;
    }
    // Close-on-exec: the programs the client starts must not inherit the
    // device.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        KOZU_COMM_TRACE().noquote().nospace() << "open " << m_path << " err";
        return false;
    }
    KOZU_COMM_TRACE().noquote().nospace() << "open " << m_path << " ok";
    m_poll.fd = fd;
    m_poll.events = kPollEvents;
    m_poll.revents = 0;
    return true;
}

bool KozuMfpClientUsb::Disconect() {
    if (m_poll.fd < 0) {
        return true;
    }
    const int result = ::close(m_poll.fd);
    // The descriptor is gone whatever close(2) reports.
    m_poll.fd = -1;
    return result == 0;
}

qint64 KozuMfpClientUsb::WriteData(const char* data, qint64 length) {
    ssize_t written;
    do {
        // A negative length becomes 0, since the cast would turn it into a huge size. The count
        // may be below length; the rest is left to the caller.
        written = ::write(m_poll.fd, data, static_cast<size_t>(qMax<qint64>(length, 0)));
    } while (written < 0 && errno == EINTR);
    return written;
}

bool KozuMfpClientUsb::pollReadable() {
    // poll skips negative descriptors and would just sleep the full wait.
    if (m_poll.fd < 0) {
        return false;
    }
    m_poll.revents = 0;
    const int ready = ::poll(&m_poll, 1, kPollWaitMs);
    // An error or hang-up alone also makes poll return above 0, hence the check of revents.
    return ready > 0 && (m_poll.revents & POLLRDNORM);
}

QByteArray KozuMfpClientUsb::ReadData(qint64 max) {
    // The poll comes last, so an empty request or ended exchange costs no wait.
    if (max <= 0 || m_bound.ended() || !pollReadable()) {
        return QByteArray();
    }
    // A max of 100000 gives a 65536 byte buffer; if 500 bytes arrive, truncate cuts it to 500.
    QByteArray buffer(static_cast<int>(qMin(max, kMaxReadLength)), '\0');
    ssize_t got;
    do {
        got = ::read(m_poll.fd, buffer.data(), static_cast<size_t>(buffer.size()));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return QByteArray();
    }
    buffer.truncate(static_cast<int>(got));
    return buffer;
}

bool KozuMfpClientUsb::waitForReadyRead() {
    return pollReadable();
}
