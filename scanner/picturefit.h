#pragma once

// Fitting a picture into a label of the settings dialog and mapping a region
// drawn on the shown picture back to the picture's pixels. Pure.

#include <QRect>
#include <QSize>

namespace kozu::scanner {

struct FittedPicture {
    QSize shown;          // the shown size; empty when nothing can be shown
    double factor = 0.0;  // shown pixels to picture pixels; 0 when nothing is shown
};

// Fits `picture` into `label` with the smaller of the width and height
// ratios (equal ratios take the width ratio); the sizes are rounded to the
// nearest integer. The factor back to picture pixels is the picture's width
// over the shown width, for both axes. An empty picture or label, or a
// picture too large to show in the label at all, shows nothing.
FittedPicture fitPictureInto(const QSize& picture, const QSize& label);

// A region in shown pixels mapped to picture pixels: left, top, width and
// height each times `factor`, cut toward zero. A region that is empty (or
// becomes empty) gives an empty rectangle (right below left).
QRect mapRegionToPicture(const QRect& region, double factor);

}  // namespace kozu::scanner
