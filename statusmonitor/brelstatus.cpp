/*
 * Derives the toner and drum percentages, the paper code and the status word from a decoded device
 * ID. The status word first collects bits from the status bytes, then adds the consumable bits,
 * calling the percentage functions so that its low and empty bits agree with the reported figures.
 * brelPXG decides which level and which bits apply: 2 treats toner and drum separately, 3 reports
 * the toner level through the unit bits, and other values use the drum level as the one figure.
 * The functions only read the record and keep no state.
 */
#include "brelstatus.h"

namespace {

// Bits of the consumable status byte.
constexpr quint8 kCrumNoToner = 0x01;  // toner unit missing (kinds 2 and 3)
constexpr quint8 kCrumTonerZeroValid = 0x02;
constexpr quint8 kCrumNoDrum = 0x04;  // drum unit missing
constexpr quint8 kCrumDrumZeroValid = 0x08;
constexpr quint8 kCrumLevelsGiven = 0x10;

constexpr int kHundredthsPerPercent = 100;

// Bits of the status word set from the consumable levels.
constexpr quint32 kBitEmptyToner = 0x200;
constexpr quint32 kBitNoToner = 0x8000;
constexpr quint32 kBitLowToner = 0x80000;
constexpr quint32 kBitNoUnit = 0x10000000;
constexpr quint32 kBitLowUnit = 0x20000000;
constexpr quint32 kBitEmptyUnit = 0x40000000;

// Bits count from 0 at the low end, so has(0x90, 4) and has(0x90, 7) are true and has(0x90, 0) is
// false.
bool has(quint8 byte, int bit) {
    return (byte >> bit) & 1;
}

// A level in hundredths of a percent as a whole percentage.
qint32 levelPercent(quint16 level, bool zeroValid) {
    // A raw zero is ambiguous; the matching zero-valid bit tells a truly empty unit (0) from a
    // level that is not known (-1).
    if (level == 0) {
        return zeroValid ? 0 : -1;
    }
    // Rounds half up: 1249 gives 12 and 1250 gives 13. A level of 30 would round to 0 and is
    // raised to 1, which keeps 0 for a confirmed zero.
    const qint32 percent = (qint32(level) + kHundredthsPerPercent / 2) / kHundredthsPerPercent;
    return percent < 1 ? 1 : percent;
}

// Leaves out 0, which has its own empty bit, and -1, which means unknown. With a threshold of 0 or
// less nothing counts as low.
bool isLow(qint32 percent, qint32 threshold) {
    return percent > 0 && percent <= threshold;
}

}  // namespace

qint32 calcTonerPercent(const CbrelJetMem& mem) {
    const quint8 c = mem.crum_status;
    if ((c & kCrumLevelsGiven) == 0) {
        return -1;
    }
    if (mem.brelPXG == 2 || mem.brelPXG == 3) {
        return levelPercent(mem.crum_t_percent, c & kCrumTonerZeroValid);
    }
    // Outside kinds 2 and 3 the drum level is what goes out as the toner percentage, together with
    // the drum's own zero-valid bit.
    return levelPercent(mem.crum_d_percent, c & kCrumDrumZeroValid);
}

qint32 calcDrumPercent(const CbrelJetMem& mem) {
    const quint8 c = mem.crum_status;
    // Only kind 2 has a separate drum figure.
    if ((c & kCrumLevelsGiven) == 0 || mem.brelPXG != 2) {
        return -1;
    }
    return levelPercent(mem.crum_d_percent, c & kCrumDrumZeroValid);
}

qint32 calcPa(const CbrelJetMem& mem) {
    const bool printing = mem.inprintjob != 0;
    // A running job turns codes 1, 4 and the default into 6, while 2, 3 and 5 give the same result
    // whether or not a job is running.
    switch (mem.status_bytes[7]) {
        case 1:
            return printing ? 6 : 1;
        case 2:
            return 4;
        case 3:
            return 2;
        case 4:
            return printing ? 6 : 0;
        case 5:
            return 7;
        default:
            return printing ? 6 : 2;
    }
}

qint32 calcStatusWord(const CbrelJetMem& mem) {
    const auto& s = mem.status_bytes;
    // Built unsigned so that bit 31 is an ordinary mask; the signed form is made only on return.
    quint32 word = 0;
    auto setIf = [&word](bool condition, quint32 mask) {
        if (condition) {
            word |= mask;
        }
    };
    // Set by the absence of both bits, so a record with all status bytes and crum_status at zero
    // gives the word 0x2, not 0.
    setIf(!has(s[4], 0) && !has(s[4], 7), 0x2);
    setIf(has(s[4], 4) && has(s[4], 5), 0x4);
    setIf(has(s[5], 4), 0x8);
    setIf(has(s[2], 2), 0x10);
    setIf(has(s[3], 2), 0x20);
    setIf(has(s[3], 7), 0x40);
    setIf(has(s[8], 1), 0x80);
    setIf(has(s[5], 0), 0x100);
    setIf(has(s[5], 1), 0x400);
    setIf(has(s[6], 0), 0x800);
    setIf(has(s[1], 0), 0x1000);
    setIf(has(s[3], 0), 0x2000);
    setIf(has(s[5], 2), 0x4000);
    // Bit 1 takes precedence over bit 0: a byte of 0x03 sets 0x20000 but not 0x10000.
    setIf(has(s[2], 0) && !has(s[2], 1), 0x10000);
    setIf(has(s[2], 1), 0x20000);
    setIf(has(s[8], 0), 0x40000);
    setIf(has(s[8], 7), 0x800000);
    setIf(has(s[4], 0), 0x2000000);
    setIf(has(s[5], 3), 0x4000000);
    setIf(has(s[4], 3), 0x8000000);
    // Bit 5 decides between this and mask 0x4: 0x50 in the byte sets bit 31, 0x70 sets 0x4
    // instead.
    setIf(has(s[4], 4) && has(s[4], 6) && !has(s[4], 5), 0x80000000u);

    const quint8 c = mem.crum_status;
    // Without the levels-given bit no consumable bit is set, not even for a unit flagged as
    // missing.
    if (c & kCrumLevelsGiven) {
        const qint32 toner = calcTonerPercent(mem);
        const qint32 threshold = mem.brelTLL;
        const bool noUnit = (c & kCrumNoDrum) != 0;
        if (mem.brelPXG == 2) {
            if (c & kCrumNoToner) {
                word |= kBitNoToner;
            } else {
                setIf(isLow(toner, threshold), kBitLowToner);
                setIf(toner == 0, kBitEmptyToner);
            }
            if (noUnit) {
                // The ignore flag suppresses only the missing-unit bit. The level of a missing
                // drum is not looked at in either case, so no low or empty bit appears in its
                // place.
                setIf(!mem.brelIGNORENODRUM, kBitNoUnit);
            } else {
                const qint32 drum = calcDrumPercent(mem);
                setIf(isLow(drum, threshold), kBitLowUnit);
                setIf(drum == 0, kBitEmptyUnit);
            }
        } else if (mem.brelPXG == 3) {
            if (c & kCrumNoToner) {
                word |= kBitNoUnit;
            } else {
                setIf(isLow(toner, threshold), kBitLowUnit);
                setIf(toner == 0, kBitEmptyUnit);
            }
        } else {
            if (noUnit) {
                setIf(!mem.brelIGNORENODRUM, kBitNoUnit);
            } else {
                // The toner variable holds the drum level here, which is why the unit bits are
                // set. With a threshold of 10, a level of 800 gives 8 percent and sets 0x20000000.
                setIf(isLow(toner, threshold), kBitLowUnit);
                setIf(toner == 0, kBitEmptyUnit);
            }
        }
    }
    return static_cast<qint32>(word);
}
