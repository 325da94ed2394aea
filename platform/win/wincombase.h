#pragma once

#include "win/wintypes.h"

// Stand-in for reading a GUID from its text.
namespace kozu::platform::win {

inline constexpr HRESULT NOERROR = 0;
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Reads a braced GUID text, "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}" (hex
// digits in either case), into `clsid`. CO_E_CLASSSTRING for any other text
// (class names are not looked up here).
HRESULT CLSIDFromString(const WCHAR* text, GUID* clsid);

}  // namespace kozu::platform::win
