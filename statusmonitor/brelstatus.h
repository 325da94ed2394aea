#pragma once

#include "brelrecords.h"

// What a printer's state carries, derived from its decoded device ID.

// The 32-bit status word (bit 31 makes it negative).
qint32 calcStatusWord(const CbrelJetMem& mem);
// The paper code, 0 to 7.
qint32 calcPa(const CbrelJetMem& mem);
// Whole percentages (a level above 10000 gives more than 100); -1 when the
// printer gives no level.
qint32 calcTonerPercent(const CbrelJetMem& mem);
qint32 calcDrumPercent(const CbrelJetMem& mem);
