#pragma once

#include "win/wintypes.h"

// The USB printer class: its device-interface class and the device-ID
// request.
namespace kozu::platform::win {

// {28d78fad-5a12-11d1-ae5b-0000f803a8c2}
inline constexpr GUID GUID_DEVINTERFACE_USBPRINT = {
    0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

// Returns the IEEE 1284 device ID: a two-byte big-endian length, then the ID.
inline constexpr DWORD IOCTL_USBPRINT_GET_1284_ID = 0x220034;

}  // namespace kozu::platform::win
