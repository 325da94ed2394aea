// The deterministic byte pattern of the file parts the simulated device
// sends: the byte at offset i is the XOR of the eight bytes of i. Blocks that
// are dropped, repeated or swapped change what a receiver sees.
#pragma once

#include <QtGlobal>

namespace kozusim {

void fillPattern(char* dst, quint64 offset, qint64 length);

}  // namespace kozusim
