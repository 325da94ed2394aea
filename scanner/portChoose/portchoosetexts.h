#pragma once

// The messages of the connection chooser in the three display languages.

#include <QString>

struct stPortUiLanguageShow {
    QString strNotConnected;  // each hint ends with its own blank or comma
    QString strPower;
    QString strUsbCable;
    QString strIllegalIp;
    QString strNetwork;
    QString strNetworkWorking;
    QString strFinding;
    QString strScanRunning;  // a choice while the main window scans
};

namespace kozu::scanner {

// "english" and "russian" (exact comparison) give their texts, any other
// word the Chinese ones.
stPortUiLanguageShow portUiTextsFor(const QString& language);

}  // namespace kozu::scanner
