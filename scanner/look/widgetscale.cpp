/*
 * Rewrites widget geometry in place, working down from an object, so a second call multiplies the
 * already scaled and truncated values again.
 */
#include "look/widgetscale.h"

#include <QWidget>

namespace kozu::scanner {

void scaleChildWidgets(const QObject& object, double fx, double fy) {
    for (QObject* child : object.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr) {
            continue;
        }
        // With fx 1.5, a width of 101 becomes 151.
        widget->setGeometry(static_cast<int>(widget->x() * fx), static_cast<int>(widget->y() * fy),
                            static_cast<int>(widget->width() * fx),
                            static_cast<int>(widget->height() * fy));
        scaleChildWidgets(*widget, fx, fy);
    }
}

}  // namespace kozu::scanner
