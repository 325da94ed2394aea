#pragma once

// Text constants shared by every source file of the scanning client. Each
// value has internal linkage, so every file that includes this header holds
// its own copy; code reads them as constants. The settings store keeps its own
// changeable copies of the model lists (vonnCommon), initialised from these.

#include <QString>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

#if KOZU_WINDOWS_BUILD
static const QString strVersion = QStringLiteral("V6.1.59");
#else
static const QString strVersion = QStringLiteral("V6.1.39");
#endif

static const QString kozuScanConfig = QStringLiteral("kozuScanConfig.ini");
static const QString scanSetDefCfg = QStringLiteral("kozuScanSetDefault.ini");

// Fixed device path of the USB printer-class interface of the scanner with
// vendor 206D and product 0231.
static const QString strUsbDevice =
    QStringLiteral(R"(\\?\usb#vid_206d&pid_0231#1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2})");
// The program's own WinUSB device-interface GUID.
static const QString strWinUsbGuid = QStringLiteral("{20220726-1019-8888-0000-147258142857}");
// Device-interface GUID of USB printing-class devices.
static const QString strWinUsbPrintGuid = QStringLiteral("{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
static const QString winUsbRegPath =
    QStringLiteral(R"(HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Enum\USB)");

// Connection words of the device info string.
static const QString WIN_USB_CONNECT = QStringLiteral("scan-winUsb");
static const QString LINUX_USB_CONNECT = QStringLiteral("linuxUsb");
static const QString LINUX_USB_CONNECT_BY_LIBUSB = QStringLiteral("linuxUsbKozu");
static const QString NET_CONNECT = QStringLiteral("net");
#if KOZU_WINDOWS_BUILD
static const QString NOT_DEVICE_CONNECT = QStringLiteral("not-device-connect");
#endif
static const QString WIN_USB_HANDLE_CONNECT = QStringLiteral("scan-winUsbHandle-usb");

// Model-family lists: entries joined by '%', each list but the safe devices
// ending in '%'.
static const QString DEVICE_NAME_PJ6_MODEL_DUPLEX = QStringLiteral(
    "Norvale.RLU-PJ6%Norvale.RHA-V758I%Norvale.RHA-V758ZQH%Norvale.RLU-GJ8Z(Halcy)%"
    "Norvale.RHA-V958ZQH%Norvale.RHA-V958I%Norvale.RLU-GJ6-K%Norvale.RLU-GJ8Z%"
    "Norvale.P9575qhk%Norvale.RLO-GQ8%Norvale.RHA-J958QH%Norvale.RLU-PJ8Z%");
#if KOZU_WINDOWS_BUILD
static const QString DEVICE_NAME_GQ_MODEL_DUPLEX =
    QStringLiteral("RLO-GQ8%RLU-GQ8%Norvale.RHA-J958QH%");
#else
static const QString DEVICE_NAME_GQ_MODEL_DUPLEX = QStringLiteral("RLU-GQ8%Norvale.RHA-J958QH%");
#endif
static const QString DEVICE_NAME_MERROW_MODEL_DUPLEX = QStringLiteral(
    "Norvale.RHA-V6585QH%Norvale.RHA-V9585QH%Norvale.RHA-V6585QHO%Norvale.RHA-V6565H%"
    "Norvale.RHA-V6565O%Norvale.RHA-V9585QHO%Norvale.RHA-V6565HO%Norvale.RLU-GJ8Z(Halcy)%");
static const QString DEVICE_NAME_MERROW_WIN_USB = QStringLiteral(
    "VID_206D&PID_0275%VID_206D&PID_0276%VID_206D&PID_0278%VID_206D&PID_0281%"
    "VID_206D&PID_0284%VID_206D&PID_0285%VID_206D&PID_0286%VID_206D&PID_0295%");
static const QString DEVICE_NAME_MERROW_USB_MULTI_SCAN = QStringLiteral("VID_206D&PID_0295%");
static const QString DEIVEC_NAME_SAFE = QStringLiteral("Norvale.RLU-HJ85%Norvale.RLU-HU85");
// Device info string of a device added by typing its address.
static const QString DEIVEC_NAME_MANUAL_ADD_NET = QStringLiteral("net;XXX.RLU-XXX.XXX");
static const QString DEVICE_NAME_UI_SET_MODEL_SKARN = QStringLiteral(
    "Norvale.RLU-QJ8%Norvale.RLU-PJ6%Norvale.RHA-V958I%Norvale.RHA-V758I%Norvale.RHA-V758QH%"
    "Norvale.RHA-V758ZQH%Norvale.RHA-V958QH%Norvale.RHA-V958ZQH%Norvale.RHA-V656QH%"
    "Norvale.RHA-V656QHO%Norvale.RLU-GJ6-K%Norvale.RLU-GJ8Z%Norvale.RHA-V6585QH%"
    "Norvale.RHA-V9585QH%Norvale.RHA-V6585QHO%Norvale.RHA-V6565H%Norvale.RHA-V6565O%"
    "Norvale.RHA-V9585QHO%Norvale.RHA-V6565HO%Norvale.P9575qhk%Norvale.RLO-QJ8%"
    "Norvale.RLU-GJ8%Norvale.RLO-GQ8%Norvale.RHA-J958QH%Norvale.RLU-GJ8Z(Halcy)%"
    "Norvale.RLU-PJ8Z%");

// Resolutions of the settings dialog's pre-scan: the single-scan family's,
// the others'. The main window's crop scales a region drawn on the preview
// by the scan's resolution over the pre-scan's.
inline constexpr int PREVIEW_RESOLUTION = 100;
inline constexpr int SKARN_PREVIEW_RESOLUTION = 300;

// Language keys.
static const QString IS_CHINESE_SHOW = QStringLiteral("chinese");
static const QString IS_ENGLISH_SHOW = QStringLiteral("english");
static const QString IS_RUSSIAN_SHOW = QStringLiteral("russian");

#if KOZU_WINDOWS_BUILD
// Modes of the connection chooser.
static const QString PORT_AUTOFIND = QStringLiteral("AUTOFIND");
static const QString PORT_USB = QStringLiteral("USB");
static const QString PORT_MANUALIP = QStringLiteral("MANUALIP");
#endif
