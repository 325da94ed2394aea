// The bound of one request exchange: besides the waits of each read, the
// whole exchange ends at a deadline, and at once (within one read slice) when
// the session's cancel flag is set. The transports wait in slices of at most
// kReadSliceMs and look at the bound between slices.
#pragma once

#include <QElapsedTimer>

#include <atomic>

namespace kozu::exchange {

// Longest time one exchange may take, from the first byte sent to the last
// byte of the reply: far above the transfer of the largest scanned file over
// a slow link, far below a user's patience with a peer that drips bytes.
inline constexpr int kDeadlineMs = 600000;
// Longest single wait of a transport; the bound is looked at between slices.
inline constexpr int kReadSliceMs = 50;

int deadlineMs();
// For tests only: a shorter deadline; a value below 1 restores the fixed one.
void setDeadlineForTesting(int ms);

class Bound {
public:
    Bound() { m_clock.start(); }

    // An exchange starts: its deadline runs from now, and `stop` (the
    // session's cancel flag; may be null) ends it when set.
    void start(const std::atomic<bool>* stop);
    // No exchange is under way: waits are bounded by their own time only.
    void finish();

    bool active() const { return m_active.load(); }
    bool stopAsked() const;
    bool expired() const;
    // The exchange must end now: cancelled or past its deadline.
    bool ended() const { return stopAsked() || expired(); }
    // The part of a wait of `waitMs` to wait next: at most one slice, never
    // past the deadline; 0 when the wait must end.
    int nextSlice(qint64 waitMs) const;

private:
    std::atomic<bool> m_active{false};
    std::atomic<const std::atomic<bool>*> m_stop{nullptr};
    std::atomic<qint64> m_deadlineMs{0};  // on the clock below
    QElapsedTimer m_clock;                // started once, only read after
};

// Starts the exchange on `bound` and finishes it when it leaves scope.
class ExchangeScope {
public:
    ExchangeScope(Bound& bound, const std::atomic<bool>* stop) : m_bound(bound) {
        m_bound.start(stop);
    }
    ~ExchangeScope() { m_bound.finish(); }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;

private:
    Bound& m_bound;
};

}  // namespace kozu::exchange
