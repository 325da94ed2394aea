#pragma once

#include <cstddef>
#include <cstdint>

#include "win/wintypes.h"

// Stand-in for the device-list calls of the system's setup interface, over
// the device bus. Only device-interface lists of present devices are
// modelled: the device information set holds the devices on the bus that
// expose the given interface class, in the order they were plugged, as they
// were when the set was made.
namespace kozu::platform::win {

using HDEVINFO = void*;

// Flags of SetupDiGetClassDevsA.
inline constexpr DWORD DIGCF_PRESENT = 0x02;
inline constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;

struct SP_DEVINFO_DATA {
    DWORD cbSize;  // the caller sets it to sizeof(SP_DEVINFO_DATA)
    GUID ClassGuid;
    DWORD DevInst;
    std::uintptr_t Reserved;
};

// The set of present devices that expose the interface class `classGuid`.
// `flags` must hold DIGCF_DEVICEINTERFACE. INVALID_HANDLE_VALUE on failure.
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, HWND parent,
                              DWORD flags);

// Element `index` of the set into `data`; FALSE with ERROR_NO_MORE_ITEMS past
// the end.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* data);

// The element's device instance id, NUL-terminated, into `buffer` of
// `bufferSize` bytes. When it does not fit: FALSE with
// ERROR_INSUFFICIENT_BUFFER, the size needed in `requiredSize` (if given).
BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO set, SP_DEVINFO_DATA* data, char* buffer,
                                 DWORD bufferSize, DWORD* requiredSize);

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

// Seam: the device information sets made and not yet destroyed.
std::size_t openDeviceInfoSetCount();

}  // namespace kozu::platform::win
