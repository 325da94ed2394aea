#pragma once

#include <cstddef>

#include "win/wintypes.h"

// Stand-in for opening a device interface as a file and sending it control
// requests, over the device bus. A device path is "\\.\" or "\\?\", the
// device instance id with every '\' replaced by '#', "#" and the braced
// interface GUID; it names the device on the bus with that instance id (any
// letter case) that exposes that interface.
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

// Opens the device interface at `fileName` (UTF-8). Only OPEN_EXISTING and
// synchronous use are modelled. INVALID_HANDLE_VALUE on failure:
// ERROR_FILE_NOT_FOUND when no such device is present, ERROR_ACCESS_DENIED
// when the device refuses.
HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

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
