#pragma once

#include <cstdint>
#include <vector>

#include "win/windevicechange.h"
#include "win/winmessage.h"

// The system's side of window messages, for the stand-in: a message sent to
// a window reaches that window's native event handler, as Qt's Windows
// platform passes it on (event type kNativeMessageEventType, a MSG). Must be
// called on the GUI thread; delivery is synchronous.
namespace kozu::platform::win {

// Sends the message to the top-level window whose native handle is
// `window`; 0 whether or not a window took it. Returns at once when no
// window has that handle.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends WM_DEVICECHANGE with `event` and the notification record (its bytes
// as laid out in windevicechange.h) as the system does: a device-interface
// record to each window registered for its interface class, a volume record
// to every top-level window. Returns how many windows it reached.
int sendDeviceChange(WPARAM event, const std::vector<std::uint8_t>& record);

}  // namespace kozu::platform::win
