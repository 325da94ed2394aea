#pragma once

// The Windows build's USB scanner lookup, shared by the start-up search, the
// device list and the connection chooser: the probe of the fixed device
// path, the lookup of the program's own WinUSB interface by its GUID with the
// fall-back to the USB printer interface, and the registration of the GUID
// in the registry key of the device's scan interface.
//
// Every library session made here lives inside one call. All of it blocks
// and is meant for the GUI thread.

#include <QMap>
#include <QString>
#include <QStringList>

namespace kozu::scanner {

// Device info strings of the two ways ("scan-winUsb;scan-winUsb;<fixed
// path>" and "scan-winUsb;scan-winUsbHandle-usb;<interface path>").
QString winUsbFixedPathEntry();
QString winUsbHandleEntry(const QString& interfacePath);

// Opens the fixed device path through the device library: true when the
// scanner answers there (the session is disconnected again).
bool probeWinUsbFixedPath(const QStringList& clientOptions);

// The device path of the first present interface of the interface class
// `guid`, as the device library resolves it; empty when none is present.
QString winUsbInterfacePath(const QString& guid, const QStringList& clientOptions);

// The registry key of the scan interface of the USB device whose printer
// interface has the path `printerPath` (\\?\usb#vid_XXXX&pid_XXXX[&mi_XX]#
// instance#{guid}): the USB devices' root, a backslash and the path's
// vendor-product part. A composite device's interface part names its first
// interface (mi_00); without an interface part the vendor-product part is
// used as it is. Empty when the path has no vendor-product part: nothing
// to register.
QString scanInterfaceRegKey(const QString& printerPath);

// Writes the program's GUID into "Device Parameters" of every instance under
// each device key of `regPaths`: `DeviceInterfaceGUID` as a text value and
// `DeviceInterfaceGUIDs` as a list value, each only when no value of that
// name (in any letter case) is there. False when a write was refused; the
// other keys are still written.
bool regWinUsb(const QStringList& regPaths);

// The fixed-path probe: the entry when the scanner answers, else empty.
QString findWinUsbComn(const QStringList& clientOptions);

// What the GUID lookup did.
struct WinUsbGuidLookup {
    QString entry;            // the scan interface's device info string, or empty
    QStringList regPaths;     // device keys handed to the registration
    bool registered = false;  // the registration ran
    bool regOk = false;       // its answer
};

// Whether the GUID lookup falls back to the printer interface and registers.
enum class PrinterFallback { Skip, Register };

// The GUID lookup: the program's interface, else (with Register) the first
// USB printer interface, whose device key gets the program's GUID.
WinUsbGuidLookup findWinUsbHandleDeviceByGuid(const QStringList& clientOptions,
                                              PrinterFallback fallback);

// The product id of a USB device info string (the four hex digits after
// "pid_" in its path, as written there); empty when the path has none.
QString winUsbProductId(const QString& entry);

// The model text of a USB entry: the name `pidNames` holds for its product
// id (an id it lacks is added with an empty name), empty for the models
// whose name holds "PK" or "PV".
QString winUsbModelText(const QString& entry, QMap<QString, QString>& pidNames);

// The chooser's shown text of a USB entry: its second field, a blank and its
// model text.
QString winUsbShownText(const QString& entry, QMap<QString, QString>& pidNames);

}  // namespace kozu::scanner
