#pragma once

// The connection chooser's rules without windows: what a choice stores in
// [Devices] of the main ini, how a typed address is judged, and how found
// devices are listed.

#include <QMap>
#include <QString>
#include <QVector>

namespace kozu::scanner {

// The device info string of a typed address: the manual device text, ";"
// and the address.
QString manualDeviceString(const QString& address);

// How a typed address is judged before it is pinged.
enum class ManualAddressVerdict {
    Ipv4,          // a plain dotted-quad IPv4 literal: may be pinged
    NotAnAddress,  // not a host address at all
    NotIpv4,       // a host address, but not four plain decimal numbers (IPv6,
                   // leading zeros, short forms)
};
ManualAddressVerdict judgeManualAddress(const QString& text);

// Stores a choice in [Devices] of the ini at `iniPath`: deviceType = type;
// for "MANUALIP" `key` = `value`, for the other types manualIpDevice emptied;
// with `clearLastDevices` device1..device3 emptied. False, with nothing
// written, when the file does not exist; false as well when the file could
// not be written (both logged).
bool saveDeviceConnectType(const QString& iniPath, const QString& type, const QString& key,
                           const QString& value, bool clearLastDevices);

// `list` without every later copy of an earlier element (compared whole and
// case-sensitively); the first copy keeps its place. Each removal is logged.
QVector<QString> withoutRepeats(const QVector<QString>& list);

// The product id of a USB device info string: the part after the last "_"
// of the second "&"-part of the second "#"-part of its third field.
QString usbProductId(const QString& deviceInfo);

// The text a list shows for a found device: for "net" the model part of its
// name (before the last "."-part), a blank and the address; for
// "scan-winUsb" the transport word, a blank and the model text of the
// product id (empty when `pidNames` has none, which then gets the id with an
// empty model; empty as well for models holding "PK" or "PV").
QString chooserEntryText(const QString& deviceInfo, QMap<QString, QString>& pidNames);

}  // namespace kozu::scanner
