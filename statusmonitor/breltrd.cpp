/*
 * Implements a sleep that a stop request can cut short. Sleepers and the waker share one
 * process-wide gate, and its fields are touched only under its mutex.
 */
#include "breltrd.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>
#include <climits>

namespace {

constexpr unsigned long kSecondMs = 1000;

struct SleepGate {
    QMutex mutex;
    QWaitCondition wake;
    bool stopRequested = false;
    unsigned long secondMs = kSecondMs;
    int sleepers = 0;
};

SleepGate& gate() {
    static SleepGate instance;
    return instance;
}

}  // namespace

CbrelTrd::CbrelTrd(QObject* parent) : QThread(parent) {}

bool CbrelTrd::sleepSeconds(int seconds) {
    SleepGate& g = gate();
    QMutexLocker lock(&g.mutex);
    // Checked under the same lock that wakeSleepers() takes, so a stop requested just before the
    // wait cannot be missed.
    if (g.stopRequested) {
        return true;
    }
    unsigned long wait = 0;
    // ULONG_MAX means no time limit and must not be multiplied, as the product would wrap to a
    // finite time.
    if (g.secondMs == ULONG_MAX) {
        wait = ULONG_MAX;
    } else if (seconds > 0) {
        wait = static_cast<unsigned long>(seconds) * g.secondMs;
    }
    ++g.sleepers;
    // The wait releases the mutex while it blocks, which lets other threads sleep, request the
    // stop or read the sleeper count.
    const bool woken = g.wake.wait(&g.mutex, wait);
    --g.sleepers;
    return woken;
}

void CbrelTrd::wakeSleepers() {
    SleepGate& g = gate();
    QMutexLocker lock(&g.mutex);
    g.stopRequested = true;
    g.wake.wakeAll();
}

void CbrelTrd::setSecondForTests(unsigned long milliseconds) {
    SleepGate& g = gate();
    QMutexLocker lock(&g.mutex);
    g.secondMs = milliseconds;
}

int CbrelTrd::sleepersForTests() {
    SleepGate& g = gate();
    QMutexLocker lock(&g.mutex);
    return g.sleepers;
}

void CbrelTrd::clearStopForTests() {
    SleepGate& g = gate();
    QMutexLocker lock(&g.mutex);
    g.stopRequested = false;
}
