#pragma once

// The scan parameter records on disk and between their two forms.
//
// The scan-settings ini (kozuScanSetDefault.ini) keeps the user's last choices
// in the group [kozuScanSet], one key per record member except ClientVersion:
// texts as they stand, integers in decimal, the two flags as "yes" or "no". A
// saved scan-setting template is an ini file with the same group and a help
// group [infos] that nothing reads back.
//
// The display-word record is made from the token record and back through the
// settings store's word tables. Only the members that hold device tokens are
// converted; the file-name prefix and the PDF password are the user's own
// texts and are copied as they are, so that a prefix or a password that
// happens to read like a token ("yes", "no", "auto") survives a round trip.
//
// Nothing here logs a record's contents: the PDF password is a secret.

#include <QString>

#include "scanset/kozuscannerparam.h"

class AppConfig;

namespace kozu::scanner::scanset {

inline constexpr const char* kScanSetGroup = "kozuScanSet";
inline constexpr const char* kInfosGroup = "infos";

// The flags' texts. Reading is exact: only "yes" is true ("Yes" is false).
QString flagText(bool on);
bool isYesFlag(const QString& text);

// The record a missing key falls back to at start-up: "auto" colour, source
// and size, 300 dpi, "text" exposure at level 0, "simplex", "book", no
// compression at "low", "rot_off", "pdf", no password, "none", 0 pages per
// file, no continue dialog, "Image", bleed-through prevention on, "Normal1".
// ClientVersion stays empty.
KozuScannerParam defaultTokenRecord();

// Reads the nineteen keys of the group the caller has entered. A missing text
// or integer key takes the member of `fallback`; a missing flag key reads as
// "yes" for Impermeability and "no" for NextScanDialog. ClientVersion is not
// read and keeps its value.
void readScanSetGroup(AppConfig& config, const KozuScannerParam& fallback,
                      KozuScannerParam& tokens);

// Writes the nineteen keys into the group the caller has entered.
void writeScanSetGroup(AppConfig& config, const KozuScannerParam& tokens);

// Writes the help group's keys into the group the caller has entered.
void writeInfosGroup(AppConfig& config);

// Start-up load: opens the scan-settings ini, which must exist, and reads
// [kozuScanSet] into `tokens` with the defaults of defaultTokenRecord().
// False, with `tokens` unchanged and no file created, when the file is missing.
bool loadScanSetFile(const QString& path, KozuScannerParam& tokens);

// Writes one key of [kozuScanSet]; the file is created when missing. False
// when the file is not there afterwards.
bool writeScanSetValue(const QString& path, const QString& key, const QString& value);
bool writeScanSetFlag(const QString& path, const QString& key, bool on);

// Fills `display` from `tokens`: token members through the store's
// token-to-word table, the prefix and the password copied, integers and flags
// copied, ClientVersion left empty.
void fillDisplayRecord(const KozuScannerParam& tokens, KozuScannerParam& display);

// Fills `tokens` from `display`: token members through the store's
// word-to-token table, the rest copied; ClientVersion keeps its value.
void fillTokenRecord(const KozuScannerParam& display, KozuScannerParam& tokens);

// Template save: replaces the file with [kozuScanSet] from `tokens` (password
// included) and the help group. False when the file could not be written.
bool saveScanTemplate(const QString& path, const KozuScannerParam& tokens);

// Template open, first step: reads [kozuScanSet] of an existing file into
// `tokens`, a missing key keeping the member's current value (a missing flag
// falls back to "yes" for Impermeability and "no" for NextScanDialog). False,
// with `tokens` unchanged, when the file is missing.
bool readScanTemplate(const QString& path, KozuScannerParam& tokens);

// Template open, all steps: reads the file into `tokens`, makes `display`
// from it and `tokens` back from `display`, so that a template written with
// display words loads as tokens. False, with both records unchanged, when the
// file is missing.
bool openScanTemplate(const QString& path, KozuScannerParam& tokens, KozuScannerParam& display);

// The scan-setting acceptance rule of the main window. In the Windows build an
// "encrypt_pdf" pair whose password breaks the password rule is refused (false,
// records unchanged); for any other format both passwords are emptied. The
// Linux build has no encrypted PDF and accepts every pair unchanged.
bool settleScanPassword(KozuScannerParam& tokens, KozuScannerParam& display);

}  // namespace kozu::scanner::scanset
