/*
 * Plays the device's side of one TCP connection on 127.0.0.1. The constructor opens a listener on
 * a port the system picks and starts a thread, which accepts a single connection, lends it to the
 * script as a PeerLink, closes it and fulfils the promise that finished() waits on. The reads of
 * PeerLink build on one exact read, and after a head the script has to take the file part and
 * trailer off the link itself.
 */
#include "scriptedpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <chrono>

#include "kozumfpframe.h"

namespace kozutest {

namespace {

// Waits until the descriptor can be read (or ended); false on silence.
bool readable(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, waitMs) > 0;
}

// Little-endian number of `width` bytes: 10 27 00 00 gives 0x2710, or 10000. The quint8 cast keeps
// bytes from 0x80 up from being sign-extended into the higher bits.
quint32 le(const QByteArray& bytes, int offset, int width) {
    quint32 value = 0;
    for (int i = 0; i < width; ++i) {
        value |= quint32(quint8(bytes.at(offset + i))) << (8 * i);
    }
    return value;
}

}  // namespace

bool PeerLink::readExactly(qint64 n, QByteArray* out) {
    char buffer[65536];
    while (n > 0) {
        if (!readable(m_fd, ScriptedPeer::kPeerWaitMs)) {
            return false;
        }
        // Asking for no more than n leaves the bytes of a following frame in the socket. The wait
        // above starts afresh for each piece, so it bounds silence, not the whole read.
        const ssize_t got = ::recv(m_fd, buffer, size_t(std::min<qint64>(n, sizeof buffer)), 0);
        if (got <= 0) {
            return false;
        }
        if (out) {
            out->append(buffer, int(got));
        }
        n -= got;
    }
    return true;
}

std::optional<PeerLink::Head> PeerLink::readHead() {
    QByteArray header;
    if (!readExactly(kozu::frame::kHeaderSize, &header) || header.at(0) != kozu::frame::kMagic[0] ||
        header.at(1) != kozu::frame::kMagic[1]) {
        return std::nullopt;
    }
    Head head;
    head.totalLength = le(header, 2, 4);
    head.type = quint16(le(header, 6, 2));
    if (!readExactly(le(header, 10, 2), &head.json)) {
        return std::nullopt;
    }
    return head;
}

// With n 10 and chunk 4 it reads 4, 4 and 2 bytes and pauses twice, not after the last. A piece
// cut short counts neither in the result nor in the CRC. The chunk must be above 0, or the loop
// would not advance.
qint64 PeerLink::readPaced(qint64 n, qint64 chunk, int pauseMs, quint32* crc) {
    qint64 done = 0;
    uLong sum = crc32(0, nullptr, 0);
    while (done < n) {
        QByteArray piece;
        if (!readExactly(std::min(chunk, n - done), &piece)) {
            break;
        }
        sum = crc32(sum, reinterpret_cast<const Bytef*>(piece.constData()), uInt(piece.size()));
        done += piece.size();
        if (pauseMs > 0 && done < n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    }
    if (crc) {
        *crc = quint32(sum);
    }
    return done;
}

bool PeerLink::sendFrame(quint16 type, const QByteArray& json) {
    const kozu::frame::EncodedRequest frame = kozu::frame::encodeRequest(type, 0, json, 0);
    const QByteArray bytes =
        frame.head.join() + QByteArray(kozu::frame::kTrailer, kozu::frame::kTrailerSize);
    // MSG_NOSIGNAL turns a link closed by the other side into a false result instead of a SIGPIPE
    // that ends the test program.
    return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
           ssize_t(bytes.size());
}

ScriptedPeer::ScriptedPeer(Script script, int receiveBuffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && receiveBuffer > 0) {
        // Set before listening, so that the accepted connection has it.
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    // Set before the thread starts, because run() reads it. The port was left 0 for bind, so the
    // real one comes from getsockname.
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, script = std::move(script)] { run(script); });
}

ScriptedPeer::~ScriptedPeer() {
    if (m_listenFd >= 0) {
        ::shutdown(m_listenFd, SHUT_RDWR);  // ends a wait for the connection
    }
    if (m_thread.joinable()) {
        // The descriptor is closed after the join, so its number cannot be reused while run() may
        // still poll it.
        m_thread.join();
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
}

void ScriptedPeer::run(Script script) {
    if (readable(m_listenFd, kPeerWaitMs)) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            PeerLink link(fd);
            script(link);
            ::close(fd);
        }
    }
    // Reached without a connection too, so finished() does not depend on one.
    m_done.set_value();
}

bool ScriptedPeer::finished() {
    return m_ended.wait_for(std::chrono::milliseconds(kPeerWaitMs)) == std::future_status::ready;
}

}  // namespace kozutest
