#pragma once

// Pure decisions of the protocol client's device set-up: the fields of a
// device info string, the USB id hidden in it, the device type number from
// the model-family lists, the frame send type, the maker's prefix of device
// names, the client tag and the last-device entry. Nothing here touches a
// device, a file or the settings store; the lists come in as arguments.

#include <QString>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

namespace kozu::scanner {

// Device type numbers handed to the library. 1 (safe) is never produced here:
// a safe device is marked by the send type instead.
inline constexpr int kDeviceTypeCommon = 0;
inline constexpr int kDeviceTypeTavik = 2;
inline constexpr int kDeviceTypeGq = 3;
inline constexpr int kDeviceTypeTavikMultiScan = 4;

// Frame send types: JSON as it is, or every JSON byte bit-inverted.
inline constexpr int kSendTypePlain = 0;
inline constexpr int kSendTypeInverted = 1;

// The three ";"-separated fields of a device info string; a field that the
// string lacks is empty, fields after the third are ignored.
struct DeviceInfoFields {
    QString connectType;
    QString second;
    QString third;
};
DeviceInfoFields splitDeviceInfo(const QString& deviceInfo);

// The '%'-joined model-family lists the device type is decided from.
struct ModelFamilyLists {
    QString tavik;              // Tavik models
    QString tavikMultiScan;     // Tavik models with multi-file scanning
    QString gq;                 // GQ models
    QString tavikUsb;           // USB ids VID_xxxx&PID_xxxx of the Tavik family
    QString tavikUsbMultiScan;  // USB ids with multi-file scanning
};

// USB id ("VID_206D&PID_0295") from a WinUSB device path of the form
// prefix#vid_xxxx&pid_xxxx#instance#{guid}; empty when it cannot be formed.
QString usbIdFromDevicePath(const QString& devicePath);
// USB id from a libusb "vid&pid" text ("206d&0275"); empty when it cannot be
// formed.
QString usbIdFromVidPid(const QString& vidPid);

// The Tavik tests. By name: whole list entries, ignoring case, after the
// maker's prefix (vonnCommon::checkIsRightDevice). By USB id: a plain
// substring of the list text. Each gives 2, 4 for a multi-scan match, or
// `current` when the name is in no Tavik list.
int tavikTypeByName(const ModelFamilyLists& lists, const QString& name, int current);
int tavikTypeByUsbId(const ModelFamilyLists& lists, const QString& usbId, int current);

// The GQ test: 3 when the GQ list holds the device name, or else the model
// type (case-sensitive substrings); `current` otherwise. An empty name stops
// the test.
int gqType(const QString& gqList, const QString& modelType, const QString& deviceName, int current);

// What the protocol client takes from its device info string.
struct ParsedDevice {
    QString usbOrNetAddrInfo;  // net: the address; USB: the transport word
    QString usbName;           // USB: device path or vid&pid text; net: empty
    QString deviceNameLocal;   // net: the device name
    QString strDeviceModel;    // net: second '.'-part of the name
    int deviceType = kDeviceTypeCommon;
};

// Reads the fields after the connection word into `device`, starting from its
// values: for "net" the address, name and model and the Tavik test by name;
// for USB words the id and the Tavik test by id. `noDeviceWord` is true when
// the connection word stands for "no device". A later match overrides the GQ
// type the caller may have set before.
void parseDeviceFields(const DeviceInfoFields& fields, const ModelFamilyLists& lists,
                       bool noDeviceWord, ParsedDevice& device);

// The frame send type: inverted when the device's name (second field) is in
// the safe-device list. A name is needed: an empty one is no safe device.
int sendTypeFor(const QString& deviceInfo, const QString& safeDeviceList);

// The maker's prefix rule for names reported by a device: a name holding
// "Norvale" stays; a GJ-line name gets the prefix only with RLU or RHA in it;
// every other name gets "Norvale." in front.
QString withMakerPrefix(const QString& name);
// The rule's second form, used for a device added by hand.
QString withMakerPrefixManual(const QString& name);

// host "@vonn_" version; empty when either part is empty.
QString clientTagFor(const QString& hostName, const QString& version);

// The new [Devices] device1 value: the name with the stored entry's address;
// empty (write nothing) when the stored entry has no "&".
QString lastDeviceEntry(const QString& storedEntry, const QString& name);

}  // namespace kozu::scanner
