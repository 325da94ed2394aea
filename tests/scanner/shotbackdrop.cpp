/*
 * Pads a window picture by a fixed margin, paints a vertical grey gradient over the whole image,
 * stacks translucent rounded rectangles into a shadow and draws the window last, so it covers the
 * shadow's middle.
 */
#include "shotbackdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kozutest {

namespace {
constexpr int kBackdropMargin = 28;
constexpr int kShadowSteps = 12;
}  // namespace

QImage onBackdrop(const QPixmap& window) {
    const QSize size = window.size() + QSize(2 * kBackdropMargin, 2 * kBackdropMargin);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient desk(0, 0, 0, size.height());
    desk.setColorAt(0, QColor(0xE4, 0xE8, 0xEE));
    desk.setColorAt(1, QColor(0xCF, 0xD6, 0xDF));
    painter.fillRect(image.rect(), desk);
    // A soft shadow below the window.
    for (int i = kShadowSteps; i > 0; --i) {
        QPainterPath path;
        // At step i the rectangle reaches i - 2 pixels past the window's sides and i + 2 below it.
        // The largest, i = 12, gives 10 and 14, which stays inside the 28 pixel margin.
        const QRectF r(kBackdropMargin - i + 2, kBackdropMargin - i + 6, window.width() + 2 * i - 4,
                       window.height() + 2 * i - 4);
        path.addRoundedRect(r, 10 + i, 10 + i);
        painter.fillPath(path, QColor(20, 30, 45, 5));
    }
    painter.drawPixmap(kBackdropMargin, kBackdropMargin, window);
    return image;
}

}  // namespace kozutest
