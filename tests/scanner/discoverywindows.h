#pragma once

// Helpers of the discovery window tests: the store as start-up leaves it,
// finding a child by name and sending a mouse event as a real pointer would.

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

#include "common/vonncommon.h"

namespace kozutest {

inline void setStore(const QString& language, int skin,
                     const QString& useQss = QStringLiteral("yes")) {
    vonnCommon::setLanguageShow(language);
    vonnCommon::setUiSkinType(skin);
    vonnCommon::setUiQss(useQss);
}

template <typename T = QWidget>
T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// The cursor is put where the event happens first.
inline void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                  Qt::MouseButtons buttons) {
    const QPoint global = w->mapToGlobal(local);
    QCursor::setPos(global);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

}  // namespace kozutest
