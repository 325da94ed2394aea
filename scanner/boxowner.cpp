#include "boxowner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kozu::scanner {

namespace {

bool isMainWindow(const QWidget* widget) {
    return widget->inherits("MainWindow");
}

}  // namespace

QWidget* boxOwner(QWidget* hint) {
    if (hint != nullptr) {
        return hint->window();
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        if (widget->isVisible() && isMainWindow(widget)) {
            return widget;
        }
    }
    return nullptr;
}

void centreBox(QWidget* box, QWidget* owner) {
    if (box == nullptr) {
        return;
    }
    const QSize size = box->isVisible() || box->testAttribute(Qt::WA_Resized)
                           ? box->size()
                           : box->sizeHint().expandedTo(box->minimumSize());
    QRect area;
    if (owner != nullptr && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->geometry();
    }
    if (area.isEmpty()) {
        return;
    }
    QPoint topLeft = area.center() - QRect(QPoint(0, 0), size).center();
    // A box larger than a small owner still starts on the owner's screen.
    if (owner != nullptr) {
        if (const QScreen* screen = owner->screen()) {
            const QRect avail = screen->availableGeometry();
            topLeft.setX(
                std::max(avail.left(), std::min(topLeft.x(), avail.right() - size.width())));
            topLeft.setY(
                std::max(avail.top(), std::min(topLeft.y(), avail.bottom() - size.height())));
        }
    }
    box->move(topLeft);
}

void ownBox(QWidget* box, QWidget* owner) {
    if (box == nullptr) {
        return;
    }
    QWidget* window = boxOwner(owner);
    if (window == box || window == box->window()) {
        window = nullptr;
    }
    if (window != nullptr && box->isWindow()) {
        // Window managers keep only dialogs above the window they belong to;
        // a plain top-level widget becomes one, keeping its other hints.
        if (box->windowType() != Qt::Dialog && !box->isVisible()) {
            box->setWindowFlags((box->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        }
        // Placed first: a native window made afterwards starts at that place
        // (as one the program placed), and the window manager does not put
        // it elsewhere.
        centreBox(box, window);
        // The native windows exist from here on, so that the relation holds
        // from the first showing.
        box->winId();
        window->winId();
        if (QWindow* handle = box->windowHandle()) {
            handle->setTransientParent(window->windowHandle());
        }
        return;
    }
    centreBox(box, window);
}

bool isOwnedBy(const QWidget* box, const QWidget* owner) {
    if (box == nullptr || owner == nullptr || box->windowHandle() == nullptr) {
        return false;
    }
    const QWindow* parent = box->windowHandle()->transientParent();
    return parent != nullptr && parent == owner->window()->windowHandle();
}

}  // namespace kozu::scanner
