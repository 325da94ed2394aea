#pragma once

// The mouse side of a frameless window: an event filter on the window that
// hands the window's own presses, moves, releases and double clicks to its
// FramelessFrame, so that no window forwards its mouse handlers by hand.
//
// A press reads the title widget's geometry in its parent as the title
// rectangle. A double click on the title bar (left button, inside the title
// rectangle stored at the press, press zone above 21) runs the window's
// title double-click action; a window without one takes a double click as a
// further press, as a plain widget does. The filter consumes the events it
// handles: the window's own mouse handlers do not see them. Events that reach
// the window from a child that ignored them (mouse tracking) are included.

#include <QObject>

#include <functional>

#include "look/framelessframe.h"

class QEvent;
class QWidget;

namespace kozu::scanner {

class FramelessMouse : public QObject {
public:
    struct Hooks {
        // The title bar's double-click action (maximise or restore); empty:
        // a double click is a press.
        std::function<void()> titleDoubleClick;
        // Called after each press with the zone stored, and after each
        // release (the windows' own traces).
        std::function<void(int zone)> pressed;
        std::function<void()> released;
    };

    // `window` must outlive this object (make it a member of the window).
    explicit FramelessMouse(QWidget* window, FrameMode mode = FrameMode::MoveAndResize);

    // Starts handling the window's mouse events with `title` (a descendant of
    // the window) as its title bar. Call once, when the form is built.
    void attach(QWidget* title, Hooks hooks = {});

    FramelessFrame& frame() { return m_frame; }
    const FramelessFrame& frame() const { return m_frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(const QMouseEvent& event);

    QWidget* m_window;
    QWidget* m_title = nullptr;
    FramelessFrame m_frame;
    Hooks m_hooks;
};

}  // namespace kozu::scanner
