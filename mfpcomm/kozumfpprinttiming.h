// Waits and bounds of the print job polling. The values are fixed; tests may
// shorten them through the setter so that a print against a simulated device
// does not wait a second between state queries or an hour for a silent job.
#pragma once

namespace kozu::printtiming {

// Wait between a print state reply and the next query.
inline constexpr int kPollIntervalMs = 1000;
// State queries of one print job before PrintFile gives up on it: an hour at
// one query a second.
inline constexpr int kMaxStateQueries = 3600;
// Time a print job is followed after the device accepted it, however slowly
// the device answers its state queries: an hour, as the queries allow.
inline constexpr int kMaxJobMs = 3600 * 1000;

int pollIntervalMs();
int maxStateQueries();
int maxJobMs();

// For tests only: replace the three; values below 1 (below 0 for the
// interval) restore the fixed ones.
void setPollingForTesting(int pollIntervalMs, int maxStateQueries, int maxJobMs = -1);

}  // namespace kozu::printtiming
