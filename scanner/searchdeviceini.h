#pragma once

// The start-up search's reading of the main ini file: from where the client
// uses its two ini files (the program folder, or copies in the user's
// temporary folder in the Windows build), and every group that discovery, the
// USB lookup and the model-family tests need. What is read goes into the
// settings store (vonnCommon) and into a DiscoveryIni for the search itself.
//
// Widget-free: the caller supplies the folders and the way to tell the user
// that a temporary copy cannot be read.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class AppConfig;

namespace kozu::scanner {

// Name of the folder under the user's temporary folder that holds the copies.
inline constexpr const char* kTempCfgFolderName = "scan";

struct StartupIniPlaces {
    QString programFolder;  // the executable's folder
    QString tempLocation;   // the user's temporary folder
};

// What the start-up search keeps for itself.
struct DiscoveryIni {
    QString queryRequest;           // [BroadCast] QueryRequest
    QStringList queryRequests;      // queryRequest split at '%', empty parts kept
    QString queryResponse;          // the other [BroadCast] values, joined
    QString showAllDevice;          // [Show] ShowAllDevice
    QString mac;                    // [WakeUp] Mac
    QString ip;                     // [WakeUp] Ip
    QString deviceType;             // [Devices] deviceType (Windows build)
    QString manualIpDevice;         // [Devices] manualIpDevice (Windows build)
    QString vid;                    // [LinuxUsb] Vid
    QString pids;                   // product ids of [LinuxUsb], each followed by '%'
    QMap<QString, QString> usbIds;  // [LinuxUsb] product id to model name
};

// Told the path of a temporary main ini that cannot be read.
using UnreadableCopyNotice = std::function<void(const QString& path)>;

// Settles the ini files in use (handing their paths to the settings store),
// refreshes the temporary copies when [Show] CfgFileUseSysTempPath asks for
// them (Windows build), re-reads the display keys of a copy and then reads
// the main ini. True when the main ini was read to the end; false when it
// cannot be opened, when [BroadCast] yields no request or no accepted reply
// text, or when [LinuxUsb] yields no vendor id or no product id.
//
// A temporary copy that is missing or unreadable after the copying is not
// used: `notice` is told the main ini copy's path, and that file is used from
// the program folder instead, so the search always reads a real file.
bool loadStartupIni(const StartupIniPlaces& places, const UnreadableCopyNotice& notice,
                    DiscoveryIni& out);

// [Show] Version as an unsigned decimal number; anything else counts as 0.
quint32 iniVersionNumber(const QString& text);

// Whether the temporary copy must be refreshed from the program folder's
// file: only when both open and the program folder's Version is greater.
bool cfgFileNeedCover(const QString& programFile, const QString& tempFile);

// Every value of a group joined in key order without separator, skipping
// keys whose name contains `skipKeyPart` (case-sensitive) when it is given.
QString joinGroupValues(AppConfig& config, const QString& group,
                        const QString& skipKeyPart = QString());

// The keys of a broadcast search, read from an open main ini: [BroadCast]
// (the request, its '%'-parts and the accepted reply texts) and [Show]
// ShowAllDevice. False when there is no request or no accepted reply text.
bool readBroadcastKeys(AppConfig& config, DiscoveryIni& out);

// [LinuxUsb] of an open main ini: Vid, and the product items parsed into
// pids and usbIds. Returns the product items as joined from the file.
QString readLinuxUsbKeys(AppConfig& config, DiscoveryIni& out);

// The [LinuxUsb] product items: '%'-separated, each a product id, '&' and
// the model name. A later item with the same id replaces the earlier name.
// An item without '&' or with an empty product id is skipped.
struct UsbIdItems {
    QString pids;  // each kept product id followed by '%'
    QMap<QString, QString> ids;
};
UsbIdItems parseUsbIdItems(const QString& joined);

// The display keys of the main ini, as start-up reads them.
struct DisplayKeys {
    QString logManage;  // [Log] LogManage
    QString language;   // [Language] UiShow
    QString useQss;     // [Language] UiShowUseQss
    QString logInTemp;  // [Language] LogUseSysTempPath
    QString skinType;   // [Language] UiSkinType
    QString logo;       // [Language] UiLogo
};
DisplayKeys readDisplayKeys(AppConfig& config);
// Hands the language, the style-sheet switch, the log-in-temp switch (only
// when "yes" in any case) and the skin number to the settings store.
void storeDisplayKeys(const DisplayKeys& keys);

// Skin number of [Language] UiSkinType and UiLogo: "blue" 0, "red" with
// "kozu" 1, "red" otherwise 2, any other word 0 (upper-cased comparison).
int skinNumberFor(const QString& skinType, const QString& logo);

}  // namespace kozu::scanner
