#include "simpattern.h"

namespace kozusim {

namespace {

quint8 xorOfBytes(quint64 value) {
    quint8 x = 0;
    for (; value != 0; value >>= 8) {
        x ^= quint8(value & 0xFF);
    }
    return x;
}

}  // namespace

void fillPattern(char* dst, quint64 offset, qint64 length) {
    qint64 done = 0;
    while (done < length) {
        // Within a run of 256 bytes only the low byte of the offset changes.
        const quint64 at = offset + quint64(done);
        const quint8 high = xorOfBytes(at >> 8);
        const quint8 low = quint8(at & 0xFF);
        const qint64 run = qMin<qint64>(256 - low, length - done);
        for (qint64 k = 0; k < run; ++k) {
            dst[done + k] = char(quint8(low + k) ^ high);
        }
        done += run;
    }
}

}  // namespace kozusim
