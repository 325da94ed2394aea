#pragma once

// Moving and resizing of the client's frameless windows.
//
// A window without a system frame is split into nine cursor zones: a point is
// in column 1 when x < 10, column 3 when x >= width - 9, else column 2; rows
// likewise on y; the zone is row * 10 + column (11 top-left ... 33
// bottom-right, 22 the inside). A left-button press in any zone but 22 arms
// resizing, and a left-button press strictly inside the window's title widget
// in a zone above 21 arms moving; moving wins when both are armed. A resize
// moves the edges the press zone names by the pointer's displacement since the
// press, always from the geometry saved at the press, and is applied only
// while the result stays at least 200 x 300 pixels. The cursor follows the
// zone under the pointer unless the window is maximised. A release disarms
// both.
//
// The about box and the search window use a reduced form (title-drag only):
// no zones, cursor shapes or resizing; a left-button press strictly inside
// the title widget arms moving, and a release disarms it.
//
// FramelessFrame holds this state for one window; FramelessMouse
// (look/framelessmouse.h) hands it the window's mouse events, and the window
// keeps its own slots (maximise, minimise, close).

#include <QPoint>
#include <QRect>
#include <Qt>

#include <functional>

class QMouseEvent;
class QWidget;

namespace kozu::scanner {

// Widths of the border bands: the near band (left, top) holds x < 10, the far
// band (right, bottom) holds x >= size - 9.
inline constexpr int kFrameNearBand = 10;
inline constexpr int kFrameFarBand = 9;
// A resize is applied only when right - left and bottom - top exceed these
// (inclusive corners), that is for at least 200 x 300 pixels.
inline constexpr int kFrameMinSpanX = 198;
inline constexpr int kFrameMinSpanY = 298;

// The inner zone: a press there neither moves nor resizes.
inline constexpr int kFrameInnerZone = 22;

// Column 1, 2 or 3 of a point in window coordinates.
int frameColumn(QPoint p, int windowWidth);
// The zone: `column` plus 10, 20 or 30 by the row of the point.
int frameZone(QPoint p, int column, int windowHeight);
int frameZoneAt(QPoint p, QSize windowSize);
// 11 and 33 the falling diagonal, 13 and 31 the rising one, 12 and 32
// vertical, 21 and 23 horizontal, anything else the arrow.
Qt::CursorShape frameCursorShape(int zone);
// `start` with the edges of `zone` moved by `delta`: 11 left and top, 12 top,
// 13 top and right, 21 left, 23 right, 31 left and bottom, 32 bottom, 33 right
// and bottom; other zones leave it as it is.
QRect frameResized(const QRect& start, int zone, QPoint delta);
// Whether a resize result is large enough to apply.
bool frameSizeAllowed(const QRect& geometry);
// Whether a point lies strictly inside a rectangle given as x, y, width,
// height: x < p.x < x + width and y < p.y < y + height.
bool frameStrictlyInside(QPoint p, const QRect& rect);

enum class FrameMode {
    // Zones, cursor shapes, resizing at the edges and moving by the title.
    MoveAndResize,
    // Moving by the title only.
    TitleDragOnly,
};

class FramelessFrame {
public:
    // Called with a zone whenever the cursor should follow it.
    using CursorSetter = std::function<void(int zone)>;

    // `window` must outlive this object (make it a member of the window).
    explicit FramelessFrame(QWidget* window, FrameMode mode = FrameMode::MoveAndResize);

    FrameMode mode() const { return m_mode; }

    // Replaces the default cursor setter (the window's cursor from
    // frameCursorShape), for windows that trace or restrict it.
    void setCursorSetter(CursorSetter setter);

    // The zone of the cursor's current global position, mapped into the
    // window.
    int zoneUnderCursor() const;

    // A press: stores the zone under the cursor, the window's geometry, the
    // event's global position and the title rectangle (the title widget's
    // geometry in its parent); arms resizing and moving as described above.
    // Returns the stored zone. Title-drag only: stores the title rectangle and
    // arms moving for a left press strictly inside it.
    int press(const QMouseEvent& event, const QRect& titleRect);
    // A move: drags the window while moving; otherwise sets the cursor for the
    // zone under it (unless maximised) and, while resizing, applies the
    // resized geometry when allowed. Title-drag only: the drag alone.
    void move(const QMouseEvent& event);
    // A release: arrow cursor, both flags cleared, the application's override
    // cursor restored. Title-drag only: the move flag cleared, nothing else.
    void release();
    // Whether a double-click asks for maximise / restore: left button, inside
    // the title rectangle stored at the last press, press zone above 21.
    bool isTitleDoubleClick(const QMouseEvent& event) const;

    int pressZone() const { return m_pressZone; }
    bool isResizing() const { return m_resizing; }
    bool isMoving() const { return m_moving; }
    QRect pressGeometry() const { return m_pressGeometry; }
    QPoint pressGlobalPos() const { return m_pressGlobalPos; }
    QPoint dragLastPos() const { return m_dragLastPos; }
    QRect titleRect() const { return m_titleRect; }

private:
    int pressTitleDrag(const QMouseEvent& event, const QRect& titleRect);

    QWidget* m_window;
    FrameMode m_mode;
    CursorSetter m_setCursor;
    int m_pressZone = kFrameInnerZone;
    bool m_resizing = false;
    bool m_moving = false;
    QRect m_pressGeometry;
    QPoint m_pressGlobalPos;
    QPoint m_dragLastPos;
    QRect m_titleRect;
};

}  // namespace kozu::scanner
