#include "kozumfpprinttiming.h"

#include <atomic>

namespace kozu::printtiming {

namespace {
std::atomic<int> g_pollIntervalMs{kPollIntervalMs};
std::atomic<int> g_maxStateQueries{kMaxStateQueries};
}  // namespace

int pollIntervalMs() {
    return g_pollIntervalMs.load();
}

int maxStateQueries() {
    return g_maxStateQueries.load();
}

void setPollingForTesting(int pollIntervalMs, int maxStateQueries) {
    g_pollIntervalMs = pollIntervalMs < 0 ? kPollIntervalMs : pollIntervalMs;
    g_maxStateQueries = maxStateQueries < 1 ? kMaxStateQueries : maxStateQueries;
}

}  // namespace kozu::printtiming
