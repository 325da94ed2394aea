#pragma once

// Where the main window goes on the screen at start.
//
// The window is scaled to 65 % of the screen's width and 80 % of its height
// and then centred horizontally, its top at (screen height - window height)
// / 1.8. A window larger than the screen both ways is shrunk the same way, and
// a window that stays larger than the screen after the resize (its layout
// cannot get that small) is put at the screen's top-left corner, never above
// or left of it, so its title bar stays reachable.

#include <QPoint>
#include <QSize>

namespace kozu::scanner {

inline constexpr double kMainWidthShare = 0.65;
inline constexpr double kMainHeightShare = 0.8;
// The window's top is the free height divided by this.
inline constexpr double kMainTopDivisor = 1.8;

// The size to resize the window to on a screen of `screen` size (products
// truncated toward zero).
QSize mainWindowTargetSize(QSize screen);

// The position of a window of `window` size (its size after the resize) on a
// screen of `screen` size.
QPoint mainWindowPosition(QSize window, QSize screen);

}  // namespace kozu::scanner
