#pragma once

// Whether a network device is still there: a scan that got no answer, or a
// push link that died, may be a device that is gone. The device is asked
// nothing; only a connection to its message port is tried.

#include <QString>

namespace kozu::scanner {

// How long the connection may take before the device counts as gone. A
// device on the same network answers in milliseconds; a device that is
// switched off or unplugged never does.
inline constexpr int kDeviceLinkCheckMs = 3000;

// True when `address` takes a TCP connection on `port` within `waitMs`.
// Blocks the calling thread for at most `waitMs`; the socket lives on that
// thread and is closed again at once.
bool deviceTakesConnections(const QString& address, int port, int waitMs = kDeviceLinkCheckMs);

}  // namespace kozu::scanner
