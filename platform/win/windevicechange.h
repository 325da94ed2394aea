#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/wintypes.h"

// Stand-in for the system's device notifications: a window registers for
// the arrival and removal of devices of one device-interface class and then
// receives WM_DEVICECHANGE messages whose lParam points at a notification
// record. The records are little-endian and laid out as below; every record
// begins with the common header.
namespace kozu::platform::win {

using WORD = std::uint16_t;
using HDEVNOTIFY = void*;

// The window message and its events (wParam).
inline constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr std::uintptr_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr std::uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

// Record kinds (dbch_devicetype).
inline constexpr DWORD DBT_DEVTYP_VOLUME = 2;
inline constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;

// Volume record flags (dbcv_flags): a media change such as a CD.
inline constexpr WORD DBTF_MEDIA = 0x0001;

// RegisterDeviceNotificationW's recipient kind: a window handle.
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;

// The device-interface classes of USB devices and of disks.
// {A5DCBF10-6530-11D2-901F-00C04FB951ED}
inline constexpr GUID GUID_DEVINTERFACE_USB_DEVICE = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
// {53F56307-B6BF-11D0-94F2-00A0C91EFB8B}
inline constexpr GUID GUID_DEVINTERFACE_DISK = {
    0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

// Byte offsets and sizes of the records.
inline constexpr std::size_t kDbtHeaderSize = 12;           // size, type, reserved
inline constexpr std::size_t kDbtInterfaceGuidOffset = 12;  // class GUID, 16 bytes
inline constexpr std::size_t kDbtInterfaceNameOffset = 28;  // UTF-16 path, NUL-terminated
inline constexpr std::size_t kDbtInterfaceFilterSize = 32;  // header, GUID, one name unit
inline constexpr std::size_t kDbtVolumeMaskOffset = 12;     // unit mask, u32
inline constexpr std::size_t kDbtVolumeFlagsOffset = 16;    // flags, u16
inline constexpr std::size_t kDbtVolumeSize = 20;           // with two bytes of padding

// The common header.
struct DEV_BROADCAST_HDR {
    DWORD dbch_size;  // bytes of the whole record
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};

// A device-interface record; the path runs on past the end of the struct
// up to its NUL, within dbcc_size.
struct DEV_BROADCAST_DEVICEINTERFACE_W {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    char16_t dbcc_name[1];
};

struct DEV_BROADCAST_VOLUME {
    DWORD dbcv_size;
    DWORD dbcv_devicetype;
    DWORD dbcv_reserved;
    DWORD dbcv_unitmask;  // bit 0 = drive A
    WORD dbcv_flags;
};

static_assert(sizeof(DEV_BROADCAST_HDR) == kDbtHeaderSize);
static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) == kDbtInterfaceFilterSize);
static_assert(sizeof(DEV_BROADCAST_VOLUME) == kDbtVolumeSize);

// Registers `recipient` (a window handle, with DEVICE_NOTIFY_WINDOW_HANDLE)
// for the device-interface class of `filter`, a device-interface record of
// at least kDbtInterfaceFilterSize bytes. Null with ERROR_INVALID_PARAMETER
// for a null recipient or filter or a filter of another kind, with
// ERROR_INVALID_FLAGS for other flags, and with the error of a failure the
// test seam below set.
HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, const void* filter, DWORD flags);
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);

// One registration as the system keeps it.
struct DeviceNotifyRegistration {
    HDEVNOTIFY handle;
    HWND window;
    GUID classGuid;
};

// The registrations in force, oldest first.
std::vector<DeviceNotifyRegistration> deviceNotifyRegistrations();

// Seams for tests: forget every registration; make the next registrations
// fail with `error` (ERROR_SUCCESS: succeed again).
void clearDeviceNotifyRegistrationsForTests();
void failDeviceNotifyRegistrationsForTests(DWORD error);

// Whether two GUIDs are the same.
bool sameGuid(const GUID& a, const GUID& b);

}  // namespace kozu::platform::win
