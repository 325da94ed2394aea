#pragma once

// The texts that the start-up search and the device list set in code, in the
// three display languages. The forms' own texts come from the translation
// files instead.

#include <QString>

// Messages of the start-up search.
struct stSearchUiLanguageShow {
    QString strFindTitle;     // title of its message boxes
    QString strCfgFile;       // configuration text
    QString strFail;          // failure word
    QString strNoScanner;     // no-scanner text
    QString strOfferTitle;    // manual-add offer: title
    QString strOfferText;     // manual-add offer: question
    QString strYes;           // manual-add offer: yes word
    QString strNo;            // manual-add offer: no word
    QString strNotConnected;  // hints of the "warn" boxes; each ends with its own blank
    QString strPower;
    QString strUsbCable;
    QString strNetwork;
};

// Messages of the device list.
struct stListUiLanguageShow {
    QString strManualAdd;     // choosing on a table that never got a row
    QString strTooMany;       // the manual entry: the list is full
    QString strIllegalIp;     // the manual entry: not an IPv4 address
    QString strNoNetwork;     // the manual entry: the address does not answer
    QString strDeviceExists;  // the manual entry: a row holds the address
};

namespace kozu::scanner {

// "english" and "russian" (exact comparison) give their texts, any other
// word the Chinese ones.
stSearchUiLanguageShow searchTextsFor(const QString& language);
stListUiLanguageShow listTextsFor(const QString& language);

}  // namespace kozu::scanner
