#pragma once

// Words for the device's fault and warning bits and short names for the paper
// sizes it reports. Pure functions of their arguments: the main window passes
// in the installed trays it last learned.

#include <QString>

// The current page count of trays 1 to 4 in decimal ("0" for an empty tray).
struct TrayCurPages {
    QString tray1;
    QString tray2;
    QString tray3;
    QString tray4;
};

namespace kozu::scanner {

enum class StatusLanguage { Chinese, English, Russian };

// Bit of the device error word that reports an empty paper tray.
constexpr int kTrayEmptyBit = 0x2000;

// The words of the common bit assignment in one language. `traySelect` is the
// installed-tray mask (bit 1 tray 2, bit 2 tray 3, bit 3 tray 4).
QString deviceErrorWords(StatusLanguage language, const TrayCurPages& pages, int errorBits,
                         const QString& serviceText, int traySelect);

// The words of the GQ family's own bit assignment (Chinese).
QString deviceErrorWordsGq(int errorBits);

// Display name of a paper size named in SNMP media style.
QString snmpPaperSizeName(const QString& mediaName);

}  // namespace kozu::scanner
