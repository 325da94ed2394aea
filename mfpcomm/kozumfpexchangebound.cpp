/*
 * Keeps the state that bounds one exchange: start sets a deadline and an optional stop flag, and
 * nextSlice cuts waits down to what remains.
 */
#include "kozumfpexchangebound.h"

#include <algorithm>

namespace kozu::exchange {

namespace {
std::atomic<int> g_deadlineMs{kDeadlineMs};
}  // namespace

int deadlineMs() {
    return g_deadlineMs.load();
}

void setDeadlineForTesting(int ms) {
    g_deadlineMs = ms < 1 ? kDeadlineMs : ms;
}

void Bound::start(const std::atomic<bool>* stop) {
    m_deadlineMs = m_clock.elapsed() + deadlineMs();
    m_stop = stop;
    // Set last, so a thread that sees the exchange active also sees its deadline and stop flag.
    m_active = true;
}

void Bound::finish() {
    m_active = false;
    m_stop = nullptr;
}

bool Bound::stopAsked() const {
    if (!m_active.load()) {
        return false;
    }
    const std::atomic<bool>* stop = m_stop.load();
    return stop && stop->load();
}

bool Bound::expired() const {
    return m_active.load() && m_clock.elapsed() >= m_deadlineMs.load();
}

int Bound::nextSlice(qint64 waitMs) const {
    if (waitMs <= 0 || ended()) {
        return 0;
    }
    qint64 slice = std::min<qint64>(waitMs, kReadSliceMs);
    if (m_active.load()) {
        // With 200 ms asked and 30 left, the slice is 30.
        slice = std::min(slice, m_deadlineMs.load() - m_clock.elapsed());
    }
    return int(std::max<qint64>(slice, 0));
}

}  // namespace kozu::exchange
