/*
 * Collects whatever standard input delivers in m_pending and emits it line by line, skipping blank
 * lines. Input of "pi" and then "ng\n{" gives the line "ping" and keeps "{" for the next read.
 */
#include "simstdin.h"

#include <unistd.h>

#include <cerrno>

namespace kozusim {

namespace {
constexpr int kReadChunkBytes = 65536;
constexpr int kStdinFd = 0;
}  // namespace

StdinLines::StdinLines(QObject* parent)
    : QObject(parent), m_notifier(kStdinFd, QSocketNotifier::Read) {
    connect(&m_notifier, &QSocketNotifier::activated, this, &StdinLines::onReadable);
}

void StdinLines::onReadable() {
    char buffer[kReadChunkBytes];
    const ssize_t n = ::read(kStdinFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (n <= 0) {
        // At the end of input the descriptor stays readable, so an enabled notifier would fire
        // without pause. A last line without a newline still counts.
        m_notifier.setEnabled(false);
        if (!m_pending.trimmed().isEmpty()) {
            emit line(m_pending);
        }
        m_pending.clear();
        emit endOfInput();
        return;
    }
    m_pending.append(buffer, int(n));
    int newline = 0;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QByteArray text = m_pending.left(newline);
        m_pending.remove(0, newline + 1);
        if (!text.trimmed().isEmpty()) {
            emit line(text);
        }
    }
}

}  // namespace kozusim
