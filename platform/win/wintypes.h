#pragma once

#include <cstdint>
#include <string>

// Basic types of the Windows interfaces the Windows flavour calls, for the
// stand-ins in this folder. The names follow the system's so that the calling
// code reads as it would there.
namespace kozu::platform::win {

using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using UCHAR = std::uint8_t;
using WCHAR = wchar_t;
using HRESULT = std::int32_t;
using BOOL = int;
using HANDLE = void*;
using HWND = void*;

// What the calls return for success and failure.
inline constexpr BOOL kTrue = 1;
inline constexpr BOOL kFalse = 0;

// The failure value of the calls that return a handle.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// The GUID as braced lower-case text, "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}".
std::string guidToText(const GUID& guid);

// Error codes the stand-ins report through GetLastError.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_SEM_TIMEOUT = 121;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
inline constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;

// A Win32 error code as an HRESULT, as the system's macro makes it: 0 and
// values that are already failure codes stay, others get the Win32 facility
// and the failure bit.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
    return static_cast<HRESULT>(error) <= 0
               ? static_cast<HRESULT>(error)
               : static_cast<HRESULT>((error & 0x0000FFFFu) | (7u << 16) | 0x80000000u);
}

// The calling thread's last error.
DWORD GetLastError();
void SetLastError(DWORD error);

// A fresh handle value, never INVALID_HANDLE_VALUE or null, never given out
// twice in the process; shared by the stand-ins so that a handle of one kind
// is never mistaken for another.
HANDLE newHandleValue();

}  // namespace kozu::platform::win
