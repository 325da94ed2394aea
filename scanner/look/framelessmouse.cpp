/*
 * Filters the mouse events of one window and passes them to its FramelessFrame, then tells the
 * window through optional hooks. attach() must run first, since it supplies the title widget that
 * a press measures and installs the filter. Empty hooks are skipped; an empty double-click hook
 * also changes how that event is treated.
 */
#include "look/framelessmouse.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace kozu::scanner {

FramelessMouse::FramelessMouse(QWidget* window, FrameMode mode)
    : m_window(window), m_frame(window, mode) {}

void FramelessMouse::attach(QWidget* title, Hooks hooks) {
    m_title = title;
    m_hooks = std::move(hooks);
    // Installed last, so that no press is filtered while m_title is still null.
    m_window->installEventFilter(this);
}

void FramelessMouse::press(const QMouseEvent& event) {
    const int zone = m_frame.press(event, m_title->geometry());
    if (m_hooks.pressed) {
        m_hooks.pressed(zone);
    }
}

bool FramelessMouse::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            press(*static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            m_frame.move(*static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            m_frame.release();
            if (m_hooks.released) {
                m_hooks.released();
            }
            return true;
        case QEvent::MouseButtonDblClick: {
            const auto& mouse = *static_cast<QMouseEvent*>(event);
            // Without the press, the second click of a quick pair could not start a drag.
            if (!m_hooks.titleDoubleClick) {
                press(mouse);
            } else if (m_frame.isTitleDoubleClick(mouse)) {
                m_hooks.titleDoubleClick();
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace kozu::scanner
