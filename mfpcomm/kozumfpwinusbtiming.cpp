/*
 * Each wait comes from the fixed constants of the header unless a positive override was stored for
 * it. The overrides are process-wide atomics that start at 0, so one thread may set them while
 * another asks for a wait.
 */
#include "kozumfpwinusbtiming.h"

#include <atomic>

namespace kozu::winusb {

namespace {

std::atomic<int> g_totalReadMs{0};
std::atomic<int> g_connectPipeMs{0};
std::atomic<int> g_readyPipeMs{0};

// 0 and negative values both mean "no override", so a wait cannot be set to nothing.
int orFixed(int testing, int fixed) {
    return testing > 0 ? testing : fixed;
}

}  // namespace

int totalReadMs(Family family) {
    switch (family) {
        case Family::Hid:
            return orFixed(g_totalReadMs, kHidTotalReadMs);
        case Family::Skarn:
            return orFixed(g_totalReadMs, kSkarnTotalReadMs);
        case Family::Tavik:
            break;
    }
    return orFixed(g_totalReadMs, kTavikTotalReadMs);
}

int connectPipeTimeoutMs() {
    return orFixed(g_connectPipeMs, kConnectPipeTimeoutMs);
}

int readyPipeTimeoutMs() {
    return orFixed(g_readyPipeMs, kReadyPipeTimeoutMs);
}

void setWaitsForTesting(int totalReadMs, int connectPipeMs, int readyPipeMs) {
    g_totalReadMs = totalReadMs;
    g_connectPipeMs = connectPipeMs;
    g_readyPipeMs = readyPipeMs;
}

}  // namespace kozu::winusb
