#pragma once

// Every style sheet of the client's windows, in one place: each window's
// sheet in each skin (common/skinnumbers.h), and the plain look that windows
// put on some of their parts when the main ini switches the style sheets off
// ([Language] UiShowUseQss "no"). The pictures they name live under
// ":/ui/blue/" and ":/ui/red/" (scanner/resources). The windows decide where
// a sheet goes; this file only says what it is.

#include <QString>
#include <QStringList>

namespace kozu::scanner {

enum class SkinnedWindow {
    Main,            // the main window, set on the whole window
    Settings,        // the settings dialog, set on the whole dialog
    About,           // the about box
    DeviceList,      // the device list
    Search,          // the searching window
    ScanTips,        // the identity-card tips (Windows build)
    PushScanResult,  // the push-scan result window
};

// The sheet of `window` in `skin`: its rules joined without separator. Empty
// where the skin sets no sheet on that window, which then keeps its form's
// own. The device list has a sheet for every number: the red one without the
// logo for any number but blue and red with the logo. The main window's scan
// button rule depends on the language key.
QString skinSheet(SkinnedWindow window, int skin, const QString& languageKey = QString());

// The rules of the main window's skin in the order they are joined; empty
// for a number that is no skin.
QStringList mainSkinRules(int skin, const QString& languageKey);
// The rules of the settings dialog's skin in the order they are joined;
// empty for a number that is no skin.
QStringList settingSkinRules(int skin);

enum class PlainSheet {
    MainGroupBox,           // the main window's group boxes
    MainScanButton,         // the main window's scan button
    SettingsPage,           // the settings dialog's pages and their buttons
    SettingsRussianButton,  // added to the settings' preview buttons in Russian
    DeviceListTable,        // the device list's table
    SearchPanel,            // the searching window's panel
    AboutWindow,            // the about box
};

// A sheet of the plain look.
QString plainSheet(PlainSheet part);

}  // namespace kozu::scanner
