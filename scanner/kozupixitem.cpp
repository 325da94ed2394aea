/*
 * Shows one pixmap centred on the item's origin and turns wheel, drag and hover events into scale,
 * position and pixel reports. Item coordinates are pixmap pixels; m_ratio converts them to pixels
 * of the picture behind a reduced pixmap. m_scaleValue mirrors the scale given to Qt, and both it
 * and the fitted scale start at 0, so setQGraphicsViewWH() has to run before the first zoom or
 * reset.
 */
#include "kozupixitem.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>

#include <algorithm>

kozuPixItem::kozuPixItem(QPixmap* pixmap) : m_pix(pixmap ? *pixmap : QPixmap()) {
    m_pixels = m_pix.toImage();
    setAcceptDrops(true);
    setAcceptHoverEvents(true);
    setCursor(Qt::CrossCursor);
}

void kozuPixItem::setQGraphicsViewWH(int w, int h) {
    if (m_pix.width() <= 0 || m_pix.height() <= 0) {
        // Nothing to fit: an empty picture keeps the natural size.
        m_scaleDefault = 1.0;
    } else {
        // A 2000 x 1000 pixmap in an 800 x 600 view gives min(0.4, 0.6) = 0.4, so the whole
        // picture fits.
        m_scaleDefault = std::min(double(w) / m_pix.width(), double(h) / m_pix.height());
    }
    m_scaleValue = m_scaleDefault;
    setScale(m_scaleValue);
}

void kozuPixItem::ResetItemPos() {
    m_scaleValue = m_scaleDefault;
    setScale(m_scaleValue);
    setPos(0, 0);
}

void kozuPixItem::setSourceRatio(double ratio) {
    // reportAt() divides by the ratio, so zero and negative values become 1.
    m_ratio = ratio > 0.0 ? ratio : 1.0;
}

void kozuPixItem::replacePixmap(const QPixmap& pixmap, double ratio) {
    if (pixmap.width() <= 0 || m_pix.width() <= 0) {
        return;
    }
    // Going from 500 to 2000 pixels wide gives 0.25: a scale of 0.8 becomes 0.2, and the picture
    // stays 400 wide on screen.
    const double factor = double(m_pix.width()) / pixmap.width();
    // Qt must hear of the change while boundingRect() still returns the old size, so this comes
    // before m_pix is replaced.
    prepareGeometryChange();
    m_pix = pixmap;
    m_pixels = m_pix.toImage();
    setSourceRatio(ratio);
    m_scaleValue *= factor;
    m_scaleDefault *= factor;
    setScale(m_scaleValue);
    update();
}

QRectF kozuPixItem::boundingRect() const {
    const int w = m_pix.width();
    const int h = m_pix.height();
    // The halves are integer divisions, as in paint(), so for odd sizes too the drawn area matches
    // this rectangle.
    return QRectF(-(w / 2), -(h / 2), w, h);
}

void kozuPixItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->drawPixmap(-(m_pix.width() / 2), -(m_pix.height() / 2), m_pix);
}

void kozuPixItem::wheelEvent(QGraphicsSceneWheelEvent* event) {
    event->accept();
    const int delta = event->delta();
    // A step without a direction (a sideways tilt, a touch pad's end of a
    // gesture) neither zooms nor moves the picture.
    if (delta == 0) {
        return;
    }
    const double before = m_scaleValue;
    // The limit is on the picture's own pixels, whatever the pixmap's size.
    if (delta > 0 && before * m_ratio >= kMaxZoom) {
        return;
    }
    const QPointF p = event->pos();
    if (delta < 0 && before <= m_scaleDefault) {
        ResetItemPos();
    } else {
        m_scaleValue *= delta > 0 ? kZoomInStep : kZoomOutStep;
        setScale(m_scaleValue);
        // A step changes the scale by a tenth, which would move the point under the pointer by
        // this amount. At scale 2 and p.x = 30 it would go from 60 to 66, so the item moves back
        // by 6. kZoomShift has to match both step factors.
        const QPointF shift = kZoomShift * before * p;
        setPos(delta > 0 ? pos() - shift : pos() + shift);
    }
    reportAt(p);
    // The signal repeats with every further forward step until the pixmap is replaced or the scale
    // falls.
    if (delta > 0 && m_ratio < 1.0 && m_scaleValue > 1.0) {
        emit zoomedPastPixmap();
    }
}

void kozuPixItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_startPos = event->pos();
        m_isMove = true;
    }
}

void kozuPixItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (m_isMove) {
        // Both points are mapped with the item's present position and scale, so their difference
        // is the pointer's movement in the scene. The grabbed point stays the same in item
        // coordinates, so m_startPos needs no update.
        setPos(pos() + mapToScene(event->pos()) - mapToScene(m_startPos));
    }
}

void kozuPixItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {
    m_isMove = false;
}

void kozuPixItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) {
    ResetItemPos();
    qDebug() << "reset";
}

void kozuPixItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    reportAt(event->pos());
}

void kozuPixItem::reportAt(QPointF itemPos) {
    const double x = itemPos.x() + m_pix.width() * 0.5;
    const double y = itemPos.y() + m_pix.height() * 0.5;
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    const QColor colour = m_pixels.valid(px, py) ? m_pixels.pixelColor(px, py) : QColor();
    // At ratio 0.5, pixmap pixel 100 is picture pixel 200, and a scale of 0.8 is reported as 0.4.
    emit showPos(QPointF(x / m_ratio, y / m_ratio), colour, m_scaleValue * m_ratio);
}
