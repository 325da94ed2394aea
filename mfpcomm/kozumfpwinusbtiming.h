// Waits and sizes of the Windows USB transports. The values are fixed; tests
// may shorten the waits through the setters so that a silent device does
// not keep a test for the whole read time.
#pragma once

#include <QtGlobal>

namespace kozu::winusb {

// Pause between two reads that brought nothing, from the second failure on.
inline constexpr int kReadPauseMs = 20;
// How long one ReadData goes on reading, from its start.
inline constexpr int kHidTotalReadMs = 40000;
inline constexpr int kSkarnTotalReadMs = 45000;
inline constexpr int kTavikTotalReadMs = 26000;
// The read size when the caller asks for none.
inline constexpr qint64 kHidDefaultReadBytes = 2048;
inline constexpr qint64 kPipeDefaultReadBytes = 4096;
// Largest buffer one read sets aside, whatever the caller asks.
inline constexpr qint64 kMaxReadBytes = 16 * 1024 * 1024;
// Transfer time-out of the pipes after a connect, and of the IN pipe once
// the Skarn transport waited for a reply.
inline constexpr int kConnectPipeTimeoutMs = 1000;
inline constexpr int kReadyPipeTimeoutMs = 500;
// The WinUSB bulk pipes.
inline constexpr quint8 kOutPipe = 0x01;
inline constexpr quint8 kInPipe = 0x81;

enum class Family { Hid, Skarn, Tavik };

int totalReadMs(Family family);
int connectPipeTimeoutMs();
int readyPipeTimeoutMs();

// For tests only: every family's total read time becomes `totalReadMs`, the
// pipe time-outs `connectPipeMs` and `readyPipeMs`; values below 1 restore
// the fixed ones.
void setWaitsForTesting(int totalReadMs, int connectPipeMs, int readyPipeMs);

}  // namespace kozu::winusb
