// How a received scan file is named: pure text rules, no file system.
#pragma once

#include <QString>

#include "kozumfpcomm_export.h"

namespace kozu::scannaming {

// Characters that a file name shown to the user must not hold: control and
// formatting characters (bidirectional overrides and isolates such as U+202E,
// zero-width marks, tags) and line or paragraph separators. They are
// invisible in a file list and can make a name read as another
// ("scan_0001<U+202E>gpj.exe" shows as "scan_0001exe.jpg").
KOZUMFPCOMM_EXPORT bool isHiddenNameCharacter(uint codePoint);
// `text` without its hidden characters.
KOZUMFPCOMM_EXPORT QString withoutHiddenCharacters(const QString& text);

// The single scan takes a JPEG page's number from the device name's last
// '_'; the continuous scan takes everything from the first '_', whatever
// the format.
enum class Rule { Single, Continuous };

// The name a received file gets in the caller's folder, from the caller's
// base name (the scan record's FileName), the device's name for the file
// and the scan record's FileFormat.
//
// A base holding "number" keeps its part before its last '_' and takes the
// rest from the device name: from its '_' (see Rule) when the device name
// has a '_' after its first character (the single scan only for "jpeg" and
// "jpg"), else from its first '.'. Any other base takes the device name's
// part from its first '.'. A device name without a '.' is taken whole. The
// device name's hidden characters are dropped first. A name longer than a
// file system takes is shortened as fittedName() does.
KOZUMFPCOMM_EXPORT QString finalName(const QString& base, const QString& deviceName,
                                     const QString& fileFormat, Rule rule);

// The Tavik family's rule: a base without "number" takes the device name's
// part from its first '.'; a base with "number" keeps its part before its
// last '_' and takes the device name from its first '_' when that is not its
// first character, else the part from the first '.', in a multi-file scan
// after "_" and the file's number in the scan (counted from 1). The device
// name's hidden characters are dropped first; a name longer than a file
// system takes is shortened as fittedName() does.
KOZUMFPCOMM_EXPORT QString tavikFinalName(const QString& base, const QString& deviceName,
                                          bool multiScan, int fileCounter);

// `name` as a file system takes it: at most kozu::frame::kMaxFileNameBytes
// bytes of UTF-8. A longer name loses whole characters from the end of its
// stem, the part before its extension (the part from the last '.', when
// that '.' is not the first character); the extension stays. Only where the
// stem's first character and the extension alone do not fit is the
// extension shortened too, at its end.
KOZUMFPCOMM_EXPORT QString fittedName(const QString& name);

// `name` with the suffix "(n)" put before its extension: "report.jpg", 2 ->
// "report(2).jpg"; shortened as fittedName() does, so the suffix and the
// extension stay whole.
KOZUMFPCOMM_EXPORT QString withSuffix(const QString& name, int n);

}  // namespace kozu::scannaming
