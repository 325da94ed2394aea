/*
 * Derives the main window's start size and position from plain sizes alone: a 1920x1080 screen
 * gives a 1248x864 window, placed at (336, 120).
 */
#include "mainwindowgeometry.h"

#include <algorithm>

namespace kozu::scanner {

QSize mainWindowTargetSize(QSize screen) {
    return QSize(static_cast<int>(screen.width() * kMainWidthShare),
                 static_cast<int>(screen.height() * kMainHeightShare));
}

QPoint mainWindowPosition(QSize window, QSize screen) {
    const int x = (screen.width() - window.width()) / 2;
    const int y = static_cast<int>((screen.height() - window.height()) / kMainTopDivisor);
    return QPoint(std::max(0, x), std::max(0, y));
}

}  // namespace kozu::scanner
