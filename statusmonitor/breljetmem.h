#pragma once

#include <QString>

#include "brelrecords.h"

// Decoding of the IEEE 1284 device ID of the maker's printers: the keys MDL,
// EX, ROMVER, SN, the consumable kind PXG, the low-level threshold TLL and
// the status block STS.

// The printers raise every byte of their STS block by this offset (modulo
// 256); the decoder lowers it again before it reads the hexadecimal fields.
// The character that stands for the digit 0 is therefore '0' + kStsOffset.
inline constexpr quint8 kStsOffset = 0x11;

// The consumable kind and threshold an ID falls back on.
inline constexpr qint32 kDefaultConsumableKind = 1;
inline constexpr qint32 kDefaultLowThresholdPercent = 10;

// Parses the device ID text. `kind` is the consumable kind of the printer's
// known-model row, used when the ID carries no usable PXG.
CbrelJetMem parseJetMem(const QString& deviceId, qint32 kind, quint8 stsOffset = kStsOffset);

// Fills the STS fields of `mem` from the block's text; false when the block
// is empty, all zeros or a field 1 to 15 is short or not hexadecimal.
bool decodeSts(CbrelJetMem& mem, const QString& sts, quint8 stsOffset = kStsOffset);
