// The settings dialog's frame: window buttons, moving and resizing at the
// edges, painting and the page event filter.

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "common/clientlog.h"
#include "kozuscanconst.h"
#include "setting.h"
#include "settingform.h"

using kozu::scanner::frameColumn;
using kozu::scanner::frameCursorShape;
using kozu::scanner::frameZone;

// Runs the dialog's own window frame: its buttons, the cursor at its edges, its painting and the
// events of its pages. For the cursor, a point first becomes a column from the dialog's width,
// then column and height give a zone, and the zone picks the shape. The event filter serves the
// preview label first and the tab pages after it.
void setting::onMinimizeClicked() {
    setWindowState(Qt::WindowMinimized);
}

void setting::onMaximizeClicked() {
    if (windowState() == Qt::WindowMaximized) {
        setWindowState(Qt::WindowNoState);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

void setting::onCloseClicked() {
    close();
}

int setting::CalCursorCol(QPoint p) {
    return frameColumn(p, width());
}

// The column must come from CalCursorCol for the same point, since only the height is added here.
int setting::CalCursorPos(QPoint p, int col) {
    return frameZone(p, col, height());
}

void setting::setCursorShape(int zone) {
    if (zone == 11 || zone == 33) {
        qDebug() << "3333333333333333";
    }
    setCursor(frameCursorShape(zone));
}

void setting::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    // Lets the style sheet's background, border image and radii show on this
    // plain widget.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void setting::closeEvent(QCloseEvent* event) {
    qDebug() << "set ui " << event;
    CLIENT_LOG_INFO("close scan set ui event ");
    event->accept();
}

// Accepting the event keeps it from passing on to the parent widget.
void setting::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

bool setting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->labelView) {
        // This branch stands before the language check, so the preview takes mouse input in every
        // language.
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
             type == QEvent::MouseButtonRelease) &&
            previewMouseEvent(static_cast<QMouseEvent*>(event))) {
            // True ends delivery: the label itself never sees a mouse event that previewMouseEvent
            // has used.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Outside Chinese the pages' events pass through untouched, without the cursor reset below.
    if (m_languageCopy != IS_CHINESE_SHOW) {
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        if (watched == ui->tabScanSet || watched == ui->tabPreSet || watched == ui->tabSysSet) {
            setCursor(Qt::ArrowCursor);
        } else if (watched == ui->tabScanTest) {
            // The counter feeds only the log line.
            ++m_testPageMoves;
            qDebug() << "tabScanTest_2 MouseMove............ " << m_testPageMoves;
            setCursor(Qt::ArrowCursor);
        }
    }
    return QWidget::eventFilter(watched, event);
}
