/*
 * Keeps the two waits in atomics, so that a test can change them while another thread reads them.
 */
#include "kozumfpscantiming.h"

#include <atomic>

namespace kozu::scantiming {

namespace {
std::atomic<int> g_pollIntervalMs{kPollIntervalMs};
std::atomic<int> g_busyWaitMs{kBusyWaitMs};
}  // namespace

int pollIntervalMs() {
    return g_pollIntervalMs.load();
}

int busyWaitMs() {
    return g_busyWaitMs.load();
}

void setWaitsForTesting(int pollIntervalMs, int busyWaitMs) {
    // 0 is accepted and means no wait.
    g_pollIntervalMs = pollIntervalMs < 0 ? kPollIntervalMs : pollIntervalMs;
    g_busyWaitMs = busyWaitMs < 0 ? kBusyWaitMs : busyWaitMs;
}

}  // namespace kozu::scantiming
