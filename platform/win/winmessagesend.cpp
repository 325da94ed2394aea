/*
 * Delivers window messages by calling the native event handler of Qt widgets directly. A message
 * goes either to the one top-level window with a given handle or, for device changes, to the
 * registered windows or all top-level ones. Each delivery wraps its arguments in a MSG on the
 * stack, so a handler must not keep the pointer.
 */
#include "win/winmessagesend.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <cstring>

namespace kozu::platform::win {

namespace {

// Reaches a widget's native event handler as the platform does.
class NativeEventEntry : public QWidget {
public:
    static bool deliver(QWidget* widget, const QByteArray& type, void* message, long* result) {
        // nativeEvent is protected; naming it through this subclass grants access, and since the
        // subclass does not redeclare it, the pointer fits any QWidget. The call stays virtual, so
        // the widget's own override runs.
        return (widget->*(&NativeEventEntry::nativeEvent))(type, message, result);
    }
};

QWidget* topLevelWindow(HWND window) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        // internalWinId, unlike winId, does not create a native window as a side effect. Skipping
        // 0 also keeps a null handle from matching widgets that have none.
        if (widget->internalWinId() != 0 &&
            widget->internalWinId() == reinterpret_cast<WId>(window)) {
            return widget;
        }
    }
    return nullptr;
}

void deliver(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = reinterpret_cast<HWND>(widget->internalWinId());
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    long result = 0;
    NativeEventEntry::deliver(widget, QByteArray(kNativeMessageEventType), &msg, &result);
}

}  // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (QWidget* widget = topLevelWindow(window)) {
        deliver(widget, message, wParam, lParam);
    }
    return 0;
}

int sendDeviceChange(WPARAM event, const std::vector<std::uint8_t>& record) {
    if (record.size() < kDbtHeaderSize) {
        return 0;
    }
    DEV_BROADCAST_HDR header;
    std::memcpy(&header, record.data(), sizeof header);
    const auto lParam = reinterpret_cast<LPARAM>(record.data());
    int reached = 0;
    if (header.dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE &&
        record.size() >= kDbtInterfaceNameOffset) {
        GUID classGuid;
        std::memcpy(&classGuid, record.data() + kDbtInterfaceGuidOffset, sizeof classGuid);
        // The list is a copy, so a handler may register or unregister during the loop. A window
        // registered twice for the class is reached, and counted, twice.
        for (const DeviceNotifyRegistration& registration : deviceNotifyRegistrations()) {
            if (!sameGuid(registration.classGuid, classGuid)) {
                continue;
            }
            if (QWidget* widget = topLevelWindow(registration.window)) {
                deliver(widget, WM_DEVICECHANGE, event, lParam);
                ++reached;
            }
        }
        return reached;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        if (widget->internalWinId() != 0) {
            deliver(widget, WM_DEVICECHANGE, event, lParam);
            ++reached;
        }
    }
    return reached;
}

}  // namespace kozu::platform::win
