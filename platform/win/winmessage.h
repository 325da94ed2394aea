#pragma once

#include <cstdint>

#include "win/wintypes.h"

// A window message as the system hands it to a window, and the name under
// which Qt passes it to a window's native event handler.
namespace kozu::platform::win {

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct POINT {
    std::int32_t x;
    std::int32_t y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// The event types of QWidget::nativeEvent that carry a MSG.
inline constexpr const char* kNativeMessageEventType = "windows_generic_MSG";
inline constexpr const char* kNativeDispatcherEventType = "windows_dispatcher_MSG";

}  // namespace kozu::platform::win
