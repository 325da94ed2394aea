// The device list's frame: window buttons, moving and resizing at the edges,
// painting and the scaling to the screen.

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

#include "common/clientlog.h"
#include "listdevice.h"
#include "listdevicecells.h"
#include "look/widgetscale.h"
#include "ui_listdevice.h"

void listDevice::onMinimizeClicked() {
    setWindowState(Qt::WindowMinimized);
}

// Serves both btnMax and the first handler given to m_frameless for the title bar, so the two
// toggle alike.
void listDevice::onMaximizeClicked() {
    if (windowState() == Qt::WindowMaximized) {
        setWindowState(Qt::WindowNoState);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

// The column found here is the `col` argument of CalCursorPos(); the zone that one returns is what
// setCursorShape() maps to a cursor.
int listDevice::CalCursorCol(QPoint p) {
    return kozu::scanner::frameColumn(p, width());
}

int listDevice::CalCursorPos(QPoint p, int col) {
    return kozu::scanner::frameZone(p, col, height());
}

void listDevice::setCursorShape(int zone) {
    setCursor(kozu::scanner::frameCursorShape(zone));
}

void listDevice::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    // Lets the style sheet's background show on this plain widget.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void listDevice::refreshDPI() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        CLIENT_LOG_WARN("no screen to scale the device list for");
        return;
    }
    // Qt lists the primary screen first.
    const double dpi = screens.constFirst()->logicalDotsPerInch();
    CLIENT_LOG_INFO("device list dpi is {}", dpi);
    const double rate = kozu::scanner::listDeviceDpiRate(dpi);
    changeObjectSize(*this, rate);
    CLIENT_LOG_INFO("device list width {} height {} rate {}", width(), height(), rate);
    // The cast drops the fraction: at 96 dpi the rate is 96 / 90, and a width of 500 becomes 533.
    // The rate multiplies the current size, so each further call would scale the window again; the
    // constructor calls this once, right after setupUi().
    resize(static_cast<int>(width() * rate), static_cast<int>(height() * rate));
}

void listDevice::changeObjectSize(const QObject& object, double rate) {
    kozu::scanner::scaleChildWidgets(object, rate, rate);
}
