// Waits of the scan operations. The values are fixed; tests may shorten them
// through the setters so that a scan against a simulated device does not wait
// a second between state queries.
#pragma once

namespace kozu::scantiming {

// Wait between a state reply and the next state query.
inline constexpr int kPollIntervalMs = 1000;
// Wait after a scan start that the device answered with "busy".
inline constexpr int kBusyWaitMs = 2000;
// Longest piece of a poll wait: the cancel flag is looked at between pieces,
// so a cancel set from another thread ends the wait within this time.
inline constexpr int kCancelCheckMs = 50;
// How long CancelScan waits for a scan operation that runs on the same
// session in another thread to let go of the link.
inline constexpr int kCancelWaitForScanMs = 60000;

int pollIntervalMs();
int busyWaitMs();

// For tests only: replace the two waits; values below 0 restore the fixed
// ones.
void setWaitsForTesting(int pollIntervalMs, int busyWaitMs);

}  // namespace kozu::scantiming
