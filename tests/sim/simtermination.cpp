/*
 * Carries SIGTERM and SIGINT into the event loop through a pipe: the handler writes a byte, the
 * notifier wakes, and terminationAsked is emitted from ordinary code.
 */
#include "simtermination.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace kozusim {

namespace {

// The write end of the watch's pipe; the handler may only write to it.
volatile sig_atomic_t g_signalFd = -1;

void onTerminationSignal(int) {
    const char byte = 1;
    if (g_signalFd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(g_signalFd, &byte, 1);
    }
}

}  // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the draining loop
    // stops once the pipe is empty.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    g_signalFd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(m_pipe[0], &byte, 1) == 1) {
        }
        emit terminationAsked();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationWatch::~TerminationWatch() {
    // The handlers go first, then the notifier, then the descriptors, so nothing still uses the
    // pipe when it is closed.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    g_signalFd = -1;
    m_notifier.reset();
    for (const int fd : m_pipe) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

}  // namespace kozusim
