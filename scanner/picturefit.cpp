/*
 * Scales a picture to a label and turns a region drawn on the scaled picture back into picture
 * pixels. The factor computed by the first step is the input of the second.
 */
#include "picturefit.h"

#include <QtGlobal>

#include <cmath>

namespace kozu::scanner {

FittedPicture fitPictureInto(const QSize& picture, const QSize& label) {
    FittedPicture fitted;
    if (picture.isEmpty() || label.isEmpty()) {
        return fitted;
    }
    // A 1000 by 500 picture in a 200 by 200 label has ratios 0.2 and 0.4; 0.2 wins, giving 200 by
    // 100 and factor 5.
    const double sw = double(label.width()) / picture.width();
    const double sh = double(label.height()) / picture.height();
    const double s = sw > sh ? sh : sw;
    const QSize shown(qRound(picture.width() * s), qRound(picture.height() * s));
    // Rounding can take a very thin picture's short side to 0, and the factor below divides by the
    // shown width.
    if (shown.isEmpty()) {
        return fitted;
    }
    fitted.shown = shown;
    fitted.factor = double(picture.width()) / shown.width();
    return fitted;
}

QRect mapRegionToPicture(const QRect& region, double factor) {
    // The negated comparison also turns away a NaN factor.
    if (region.isEmpty() || !(factor > 0.0)) {
        return QRect();
    }
    const auto cut = [factor](int v) { return int(std::trunc(factor * v)); };
    const int x = cut(region.left());
    const int y = cut(region.top());
    const int w = cut(region.width());
    const int h = cut(region.height());
    return QRect(QPoint(x, y), QPoint(x + w - 1, y + h - 1));
}

}  // namespace kozu::scanner
