#pragma once

// The decisions the settings dialog makes about the connected device before it
// fills its scan page: the connection word and USB ids of the device info
// string, the family of the device name, the file formats the common family
// offers, whether 1200 dpi is offered, and the rules for the texts the user
// types (PDF password, file-name prefix). Pure: the callers pass the store's
// values in; only log lines leave.

#include <QString>
#include <QStringList>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

namespace kozu::scanner::devicefamily {

struct Connection {
    QString connectType;  // first field of the device info string
    QString usbVidPid;    // "VID_x&PID_y" (libusb) or "vid_x&pid_y" (WinUSB path); else empty
};

// The connection word and USB vendor and product text of a device info string
// ("type;name;address"). In the Windows build an empty string is
// "not-device-connect". Missing fields or pieces leave the USB text empty.
Connection connectionOf(const QString& deviceInfo);

// Whether a device name selects the single-scan template: a case-sensitive
// substring of the '%'-joined single-scan model list. An empty name never
// does; in the Windows build neither does a one-character name.
bool isSingleScanName(const QString& deviceName, const QString& singleScanModels);

// Whether the colour tips are shown for a device of the common family: the
// upper-cased name holds "PK" or "PV", unless every device is shown.
bool showsColorTips(const QString& deviceName, bool showAllDevices);

// A case-sensitive substring test that never matches an empty name.
bool listNamesDevice(const QString& joinedList, const QString& name);

#if KOZU_WINDOWS_BUILD
// The file-format tokens the common family offers, in order: the colour list
// when `colorDevices` names the device, else the standard list; an empty list,
// or one that splits into fewer than two parts, falls back to
// "pdf%tiff%jpeg". Empty parts add nothing.
QStringList commonFormatTokens(const QString& deviceName, const QString& standardList,
                               const QString& colorList, const QString& colorDevices);
#endif

// The fallback format list.
inline constexpr const char* kDefaultFormatList = "pdf%tiff%jpeg";

// The operating-system code of 32-bit Windows 7.
inline constexpr int kOsWindows7x32 = 5;

// The resolution the 1200 dpi rule is about.
inline constexpr int kDpi1200 = 1200;

enum class Dpi1200 {
    NotOffered,       // the switch is off
    Offered,          // 1200 dpi follows the other resolutions
    SwitchedOffWin7,  // on, but 32-bit Windows 7 cannot: the switch goes off for good
};
// The 1200 dpi rule by the [Show] Dpi1200 switch and the OS code.
Dpi1200 dpi1200For(bool switchOn, int osType);

// Whether a file-name prefix may become part of output paths: it holds no
// path separator ('/', '\\') and no "..".
bool isSafePicNamePrefix(const QString& prefix);

}  // namespace kozu::scanner::devicefamily
