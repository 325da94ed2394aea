#pragma once

// The picture of the main window's preview: one page drawn centred on the
// item's origin, fitted into the view, zoomed with the wheel about the
// pointer (never beyond kMaxZoom, never below the fitted size), dragged with
// the left button and put back with a double click. Each hover move and
// each wheel step reports the pixel under the pointer and the zoom.

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QPixmap>
#include <QPointF>

class kozuPixItem : public QGraphicsObject {
    Q_OBJECT

public:
    // A forward wheel step is ignored from this zoom factor on.
    static constexpr double kMaxZoom = 50.0;
    static constexpr double kZoomInStep = 1.1;
    static constexpr double kZoomOutStep = 0.9;
    // Share of the pointer's offset by which a step moves the picture.
    static constexpr double kZoomShift = 0.1;

    // Keeps its own copy of the pixmap (an empty one for none).
    explicit kozuPixItem(QPixmap* pixmap);

    // Fits the picture into a view of w by h pixels: the fitted factor is
    // the smaller of w / width and h / height; it becomes the current one.
    void setQGraphicsViewWH(int w, int h);
    // The fitted factor again, at position (0, 0).
    void ResetItemPos();

    double currentScale() const { return m_scaleValue; }
    double fitScale() const { return m_scaleDefault; }

    // The pixmap's pixels per pixel of the picture it stands for: 1 for the
    // picture itself, below 1 for a reduced decode of it. Pointer positions
    // and the zoom are reported in the picture's own pixels.
    void setSourceRatio(double ratio);
    double sourceRatio() const { return m_ratio; }
    // Puts a pixmap of the same picture at another ratio in place, keeping
    // what the view shows: the same size and place on screen.
    void replacePixmap(const QPixmap& pixmap, double ratio);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    // The pointer in picture pixels (origin top-left), the colour there (an
    // invalid colour outside the picture) and the current factor.
    void showPos(QPointF pos, QColor colour, double scale);
    // A zoom step made the reduced pixmap show its pixels larger than one
    // screen pixel: the picture is wanted at its own size.
    void zoomedPastPixmap();

protected:
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void reportAt(QPointF itemPos);

    QPixmap m_pix;
    // The pixmap's pixels for the colour reports, made once.
    QImage m_pixels;
    double m_scaleValue = 0.0;
    double m_scaleDefault = 0.0;
    double m_ratio = 1.0;
    QPointF m_startPos;
    bool m_isMove = false;
};
