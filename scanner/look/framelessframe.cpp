/*
 * Turns pointer positions into a two-digit zone and uses the zone of the last press to decide
 * whether later moves drag the window, resize it or just change the cursor. The free functions
 * hold the geometry and keep no state; FramelessFrame holds what a press stored. A press has to
 * come before the moves it governs, and a release ends both modes. In title-drag mode the zones
 * play no part.
 */
#include "look/framelessframe.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace kozu::scanner {
namespace {

constexpr int kRowStep = 10;

// 1, 2 or 3 along one axis.
int band(int v, int size) {
    // The near band wins where the bands overlap: with size 15 the far band starts at 6, yet 7
    // still gives 1.
    if (v < kFrameNearBand) {
        return 1;
    }
    if (v >= size - kFrameFarBand) {
        return 3;
    }
    return 2;
}

}  // namespace

int frameColumn(QPoint p, int windowWidth) {
    return band(p.x(), windowWidth);
}

int frameZone(QPoint p, int column, int windowHeight) {
    // In an 800 x 600 window the point (795, 300) has column 3, since 795 >= 791, and row 2, so
    // the zone is 3 + 10 * 2 = 23.
    return column + kRowStep * band(p.y(), windowHeight);
}

int frameZoneAt(QPoint p, QSize windowSize) {
    return frameZone(p, frameColumn(p, windowSize.width()), windowSize.height());
}

Qt::CursorShape frameCursorShape(int zone) {
    switch (zone) {
        case 11:
        case 33:
            return Qt::SizeFDiagCursor;
        case 13:
        case 31:
            return Qt::SizeBDiagCursor;
        case 12:
        case 32:
            return Qt::SizeVerCursor;
        case 21:
        case 23:
            return Qt::SizeHorCursor;
        default:
            return Qt::ArrowCursor;
    }
}

QRect frameResized(const QRect& start, int zone, QPoint delta) {
    QRect r = start;
    const int dx = delta.x();
    const int dy = delta.y();
    switch (zone) {
        case 11:
            r.setLeft(r.left() + dx);
            r.setTop(r.top() + dy);
            break;
        case 12:
            r.setTop(r.top() + dy);
            break;
        case 13:
            r.setTop(r.top() + dy);
            r.setRight(r.right() + dx);
            break;
        case 21:
            r.setLeft(r.left() + dx);
            break;
        case 23:
            r.setRight(r.right() + dx);
            break;
        case 31:
            r.setLeft(r.left() + dx);
            r.setBottom(r.bottom() + dy);
            break;
        case 32:
            r.setBottom(r.bottom() + dy);
            break;
        case 33:
            r.setRight(r.right() + dx);
            r.setBottom(r.bottom() + dy);
            break;
        default:
            break;
    }
    return r;
}

bool frameSizeAllowed(const QRect& geometry) {
    // QRect's right is left + width - 1: a width of 199 spans 198 and fails, 200 spans 199 and
    // passes.
    return geometry.right() - geometry.left() > kFrameMinSpanX &&
           geometry.bottom() - geometry.top() > kFrameMinSpanY;
}

bool frameStrictlyInside(QPoint p, const QRect& rect) {
    return p.x() > rect.x() && p.x() < rect.x() + rect.width() && p.y() > rect.y() &&
           p.y() < rect.y() + rect.height();
}

FramelessFrame::FramelessFrame(QWidget* window, FrameMode mode)
    : m_window(window),
      m_mode(mode),
      m_setCursor([window](int zone) { window->setCursor(frameCursorShape(zone)); }) {}

void FramelessFrame::setCursorSetter(CursorSetter setter) {
    m_setCursor = std::move(setter);
}

int FramelessFrame::zoneUnderCursor() const {
    return frameZoneAt(m_window->mapFromGlobal(QCursor::pos()), m_window->size());
}

int FramelessFrame::pressTitleDrag(const QMouseEvent& event, const QRect& titleRect) {
    m_titleRect = titleRect;
    if (event.button() == Qt::LeftButton && frameStrictlyInside(event.pos(), m_titleRect)) {
        m_moving = true;
        m_dragLastPos = event.globalPos();
    }
    // Title-drag mode does not write m_pressZone, so it stays 22 and still passes the "above 21"
    // test of isTitleDoubleClick.
    return m_pressZone;
}

int FramelessFrame::press(const QMouseEvent& event, const QRect& titleRect) {
    if (m_mode == FrameMode::TitleDragOnly) {
        return pressTitleDrag(event, titleRect);
    }
    m_pressZone = zoneUnderCursor();
    const bool left = event.button() == Qt::LeftButton;
    if (left && m_pressZone != kFrameInnerZone) {
        m_resizing = true;
    }
    m_pressGeometry = m_window->geometry();
    m_pressGlobalPos = event.globalPos();
    m_titleRect = titleRect;
    if (left && frameStrictlyInside(event.pos(), m_titleRect)) {
        // Leaves out the top row (11 to 13) and the left edge (21), where a press on the title
        // resizes. At 23 both flags are set, and move() looks at m_moving first.
        if (m_pressZone > 21) {
            m_moving = true;
        }
        m_dragLastPos = event.globalPos();
    }
    return m_pressZone;
}

void FramelessFrame::move(const QMouseEvent& event) {
    if (m_moving) {
        const QPoint now = event.globalPos();
        m_window->move(m_window->pos() + (now - m_dragLastPos));
        // The drag adds up small steps, so the reference point must advance with the window.
        m_dragLastPos = now;
        return;
    }
    if (m_mode == FrameMode::TitleDragOnly) {
        return;
    }
    if (m_window->windowState() != Qt::WindowMaximized) {
        m_setCursor(zoneUnderCursor());
    }
    if (m_resizing) {
        // Measured from the press, not from the last move: after a refused size the edge is back
        // under the pointer as soon as the size is allowed again.
        const QRect next =
            frameResized(m_pressGeometry, m_pressZone, QCursor::pos() - m_pressGlobalPos);
        if (frameSizeAllowed(next)) {
            m_window->setGeometry(next);
        }
    }
}

void FramelessFrame::release() {
    if (m_mode == FrameMode::TitleDragOnly) {
        m_moving = false;
        return;
    }
    m_window->setCursor(Qt::ArrowCursor);
    m_resizing = false;
    m_moving = false;
    QGuiApplication::restoreOverrideCursor();
}

bool FramelessFrame::isTitleDoubleClick(const QMouseEvent& event) const {
    return event.button() == Qt::LeftButton && frameStrictlyInside(event.pos(), m_titleRect) &&
           m_pressZone > 21;
}

}  // namespace kozu::scanner
