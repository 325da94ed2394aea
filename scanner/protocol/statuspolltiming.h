#pragma once

// Periods, limits and bounds of the device status polling, shared by the
// status worker and the protocol client that starts, stops and waits for it.

namespace kozu::scanner {

// Pause after each state request of a polling run, by loop.
inline constexpr int kNetPollWaitMs = 3000;
inline constexpr int kUsbPollWaitMs = 4000;
// Pause between two looks at a USB printer device file.
inline constexpr int kDeviceFilePollWaitMs = 3000;

// The pauses a worker uses; tests shorten them, the client keeps the
// defaults.
struct StatusPollTiming {
    int netWaitMs = kNetPollWaitMs;
    int usbWaitMs = kUsbPollWaitMs;
    int fileWaitMs = kDeviceFilePollWaitMs;
};

// A polling run ends at its third failed state request in all; a success
// does not reset the count.
inline constexpr int kFailedRequestsEndingRun = 3;

// TCP port of the device's message service, which the network loop asks.
inline constexpr int kStatusDevicePort = 16002;

// Longest time one library request can block: connect, write and read, each
// up to the network transport's 40000 ms.
inline constexpr int kLongestRequestMs = 3 * 40000;
// Bound of every wait for polling to stop (and of the waits of a USB
// removal): one request plus one polling period, so that a run that is
// merely slow is not given up on.
inline constexpr int kQueryStopWaitBoundMs = kLongestRequestMs + kUsbPollWaitMs;

// Steps of the waits for another thread's flag.
inline constexpr int kQueryStopStepMs = 200;
inline constexpr int kExitStopStepMs = 300;
inline constexpr int kCancelStepMs = 300;
inline constexpr int kScanRetStepMs = 200;
// Pause after the restart's session check before the run is requested.
inline constexpr int kRestartSettleMs = 100;

}  // namespace kozu::scanner
