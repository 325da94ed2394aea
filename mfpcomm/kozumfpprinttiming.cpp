/*
 * Keeps the polling limits in atomics, so a test can replace them while another thread reads; the
 * three are stored separately, and a reader in between may see old and new values mixed.
 */
#include "kozumfpprinttiming.h"

#include <atomic>

namespace kozu::printtiming {

namespace {
std::atomic<int> g_pollIntervalMs{kPollIntervalMs};
std::atomic<int> g_maxStateQueries{kMaxStateQueries};
std::atomic<int> g_maxJobMs{kMaxJobMs};
}  // namespace

int pollIntervalMs() {
    return g_pollIntervalMs.load();
}

int maxStateQueries() {
    return g_maxStateQueries.load();
}

int maxJobMs() {
    return g_maxJobMs.load();
}

void setPollingForTesting(int pollIntervalMs, int maxStateQueries, int maxJobMs) {
    g_pollIntervalMs = pollIntervalMs < 0 ? kPollIntervalMs : pollIntervalMs;
    // Zero falls back here, though it is accepted as an interval.
    g_maxStateQueries = maxStateQueries < 1 ? kMaxStateQueries : maxStateQueries;
    g_maxJobMs = maxJobMs < 1 ? kMaxJobMs : maxJobMs;
}

}  // namespace kozu::printtiming
