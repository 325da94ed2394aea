#pragma once

#include <cstddef>

#include "win/wintypes.h"

// Stand-in for opening a device interface as a file, reading and writing it
// and sending it control requests, over the device bus. A device path is
// "\\.\" or "\\?\", the device instance id with every '\' replaced by '#',
// "#" and the braced interface GUID; it names the device on the bus with that
// instance id (any letter case) that exposes that interface.
//
// Sharing follows the system's rule: an open fails with
// ERROR_SHARING_VIOLATION while another handle on the device has an access
// the new open does not share, or the new open asks an access an earlier
// one does not share.
namespace kozu::platform::win {

struct OVERLAPPED;
struct SECURITY_ATTRIBUTES;

// Access, sharing, creation and attribute values of CreateFileA.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

// How long a read of a device file waits for the device before it fails
// with ERROR_SEM_TIMEOUT (the device file of a USB device answers within a
// second or not at all).
inline constexpr int kDeviceFileReadWaitMs = 1000;
int deviceFileReadWaitMs();
// For tests only: a shorter wait; a value below 1 restores the fixed one.
void setDeviceFileReadWaitForTesting(int ms);

// Opens the device interface at `fileName` (UTF-8). Only OPEN_EXISTING and
// synchronous use are modelled. INVALID_HANDLE_VALUE on failure:
// ERROR_FILE_NOT_FOUND when no such device is present, ERROR_ACCESS_DENIED
// when the device refuses.
HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// The same with a wide-character path (UTF-32 here, as wchar_t is).
HANDLE CreateFileW(const WCHAR* fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// One synchronous read of the device: at most `bytesToRead` bytes of what
// the device sends (a HID device: one report). FALSE with ERROR_SEM_TIMEOUT
// when nothing came within the read wait, ERROR_DEVICE_NOT_CONNECTED when the
// device has left the bus, ERROR_ACCESS_DENIED without read access,
// ERROR_NOT_SUPPORTED when the device has no data path. `overlapped` must be
// null.
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
              OVERLAPPED* overlapped);

// One synchronous write to the device; the count the device took goes to
// `bytesWritten`. Failures as ReadFile's, ERROR_GEN_FAILURE when the device
// refuses.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               OVERLAPPED* overlapped);

// Sends the control request to the device. The device's reply is copied into
// `outBuffer` up to `outBufferSize` bytes (a longer reply is cut there, and
// the request still succeeds), and the count copied goes to
// `bytesReturned`. FALSE with ERROR_DEVICE_NOT_CONNECTED when the device has
// left since it was opened, ERROR_GEN_FAILURE when it refuses the request.
// Only synchronous requests: `overlapped` must be null.
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, void* inBuffer, DWORD inBufferSize,
                     void* outBuffer, DWORD outBufferSize, DWORD* bytesReturned,
                     OVERLAPPED* overlapped);

BOOL CloseHandle(HANDLE object);

// Seam: the handles opened with CreateFileA and not yet closed.
std::size_t openFileHandleCount();

}  // namespace kozu::platform::win
