#pragma once

// The main window's reading of USB device changes: the notification records
// of the Windows build's device-change messages, the vendor and product ids
// in a USB device path, and the drive letter of a volume unit mask. Pure:
// no window, no system call.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace kozu::scanner::usbchange {

// Largest notification record read; a record that says it is larger is
// broken.
inline constexpr std::size_t kMaxRecordBytes = 64 * 1024;

// Record kinds as their header names them.
inline constexpr std::uint32_t kVolumeRecord = 2;
inline constexpr std::uint32_t kDeviceInterfaceRecord = 5;
// A volume record's flag for a media change (a CD).
inline constexpr std::uint16_t kMediaFlag = 0x0001;

struct DeviceChangeRecord {
    enum class Kind { Broken, DeviceInterface, Volume, Other };
    Kind kind = Kind::Broken;
    QString devicePath;          // device interface: the path up to its NUL
    std::uint32_t unitMask = 0;  // volume: bit 0 = drive A
    std::uint16_t flags = 0;     // volume
};

// The size the record's header gives (0 for fewer than 12 bytes).
std::uint32_t recordSize(const unsigned char* bytes, std::size_t available);

// Reads a record of `size` bytes (its header's size): the common header
// (size, kind, reserved; u32 little-endian each), then for a device
// interface the class GUID (16 bytes) and the UTF-16 path up to its NUL or
// the record's end, for a volume the unit mask (u32) and the flags (u16).
// Broken: a size below the header, above kMaxRecordBytes or not matching
// `size`, or a record too short for its kind.
DeviceChangeRecord readDeviceChangeRecord(const unsigned char* bytes, std::size_t size);

// The ids of a USB device path such as
// "\\?\USB#VID_206D&PID_0231#KZ0001#{a5dcbf10-...}": fields separated by
// "#", the second the hardware id, whose first two "&"-fields end in the
// vendor and the product id (their last four characters, as written).
struct PathIds {
    bool hasHash = false;  // the path holds "#"
    bool hasAmp = false;   // the hardware id holds "&"
    QString vid;
    QString pid;
};
PathIds idsOfUsbPath(const QString& path);

// Whether ids read from a path name the device in use (its VID and PID
// texts, four hexadecimal digits each); letter case does not count.
bool sameUsbDevice(const PathIds& ids, const QString& usbVid, const QString& usbPid);

// The letter of the lowest of the 26 drive bits set in the mask ('A' for
// bit 0); '[' when none of them is set.
char firstDriveFromMask(unsigned long unitMask);

}  // namespace kozu::scanner::usbchange
