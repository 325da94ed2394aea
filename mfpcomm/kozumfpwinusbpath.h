#pragma once

#include <QString>

// The device path of the WinUSB transports, from the text their constructor
// is given: a full device path ("VID" in it, in any letter case) is taken as
// it stands; any other text is read as a device-interface GUID and the first
// present interface of that class is taken (later ones are printed as
// ignored). Empty when the text is no GUID or no interface is present.
namespace kozu::winusb {

QString resolveDevicePath(const QString& text, bool tavik);

}  // namespace kozu::winusb
