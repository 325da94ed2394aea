/*
 * Reserves a loopback host through an flock on a file named after it, in a folder shared by the
 * test processes. The open descriptor is the reservation: it moves along with the object, and
 * closing it frees the host.
 */
#include "hostreservation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <utility>

namespace kozutest {

namespace {

constexpr mode_t kLockMode = 0666;
constexpr mode_t kFolderMode = 01777;

QString lockFolder() {
    return QDir::tempPath() + QStringLiteral("/kozu-sim-hosts");
}

}  // namespace

HostReservation::~HostReservation() {
    release();
}

HostReservation::HostReservation(HostReservation&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_host(std::exchange(other.m_host, 0)) {}

HostReservation& HostReservation::operator=(HostReservation&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_host = std::exchange(other.m_host, 0);
    }
    return *this;
}

// Gives up the host held so far before trying the new one, so after a failure the object holds
// none.
bool HostReservation::take(int host) {
    release();
    const QByteArray folder = QFile::encodeName(lockFolder());
    if (::mkdir(folder.constData(), kFolderMode) == 0) {
        // Every user's tests share it, whatever the umask.
        ::chmod(folder.constData(), kFolderMode);
    }
    const QByteArray path = folder + "/127.0.0." + QByteArray::number(host) + ".lock";
    // O_CLOEXEC keeps the descriptor out of started programs, where an inherited copy would hold
    // the lock after release().
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockMode);
    if (fd < 0) {
        return false;
    }
    // LOCK_NB makes a host in use fail at once instead of blocking the test.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_host = host;
    return true;
}

void HostReservation::release() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_host = 0;
}

QString HostReservation::address() const {
    return m_host > 0 ? QStringLiteral("127.0.0.%1").arg(m_host) : QString();
}

}  // namespace kozutest
