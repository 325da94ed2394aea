// The main window's frame: window buttons, moving and resizing by the edges
// and the title bar, and the painting that lets the skin draw the window.

#include <QDebug>
#include <QPainter>
#include <QStyleOption>

#include "mainwindow.h"
#include "ui_mainwindow.h"

using kozu::scanner::frameColumn;
using kozu::scanner::frameCursorShape;
using kozu::scanner::frameZone;

void MainWindow::setUpFrame() {
    for (QWidget* tracked : {static_cast<QWidget*>(this), ui->wiTitle, ui->cw, ui->wiBtn,
                             static_cast<QWidget*>(ui->groupBox_6)}) {
        tracked->setMouseTracking(true);
    }
    connect(ui->btnMin, &QPushButton::clicked, this, &MainWindow::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &MainWindow::onMaximizeClicked);
    // The central widget fills the window, so the title bar's geometry in it
    // is its geometry in the window.
    m_frameless.attach(
        ui->wiTitle,
        {[this] { onMaximizeClicked(); }, [](int zone) { qDebug() << "cur is " << zone; }, {}});
}

void MainWindow::onMinimizeClicked() {
    setWindowState(Qt::WindowMinimized);
}

void MainWindow::onMaximizeClicked() {
    if (windowState() == Qt::WindowMaximized) {
        setWindowState(Qt::WindowNoState);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

int MainWindow::CalCursorCol(QPoint p) {
    return frameColumn(p, width());
}

int MainWindow::CalCursorPos(QPoint p, int col) {
    return frameZone(p, col, height());
}

void MainWindow::setCursorShape(int zone) {
    setCursor(frameCursorShape(zone));
}

void MainWindow::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    // Lets the skin's background, border images and radii show on the window.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
