#pragma once

#include <cstddef>

#include "win/wintypes.h"

// Stand-in for the configuration manager's device-interface lists, over the
// device bus: the paths of the present devices that expose an interface
// class, in plug order, each as "\\?\" + the instance id in lower case with
// every '\' replaced by '#' + "#" + the braced interface GUID, the list ended
// by an empty path (a multi-string: every path ends with a 0, and one more 0
// ends the list).
namespace kozu::platform::win {

using CONFIGRET = DWORD;

inline constexpr CONFIGRET CR_SUCCESS = 0x00;
inline constexpr CONFIGRET CR_INVALID_POINTER = 0x03;
inline constexpr CONFIGRET CR_INVALID_FLAG = 0x04;
inline constexpr CONFIGRET CR_FAILURE = 0x13;
inline constexpr CONFIGRET CR_BUFFER_SMALL = 0x1A;

// Flags of the two list calls: present devices only, or every device the
// system knows (here the same: the bus holds present devices only).
inline constexpr ULONG CM_GET_DEVICE_INTERFACE_LIST_PRESENT = 0x0;
inline constexpr ULONG CM_GET_DEVICE_INTERFACE_LIST_ALL_DEVICES = 0x1;

// The length in characters of the list, its final 0 included (1 for an
// empty list). `deviceId` must be null (no filter by device). CR_FAILURE,
// with ERROR_GEN_FAILURE as last error, when device lists cannot be had.
CONFIGRET CM_Get_Device_Interface_List_SizeW(ULONG* length, GUID* interfaceClassGuid,
                                             WCHAR* deviceId, ULONG flags);

// The list into `buffer` of `bufferLength` characters; CR_BUFFER_SMALL when
// it does not fit (a device may have come since the size was asked).
CONFIGRET CM_Get_Device_Interface_ListW(GUID* interfaceClassGuid, WCHAR* deviceId, WCHAR* buffer,
                                        ULONG bufferLength, ULONG flags);

}  // namespace kozu::platform::win
