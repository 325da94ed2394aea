/*
 * Edits tone curves with the mouse, draws them and maps 8-bit images through them. A Curve holds
 * control points ordered by x, and calcCurve samples them into 256 levels for both the drawing and
 * the colour tables. Curves passes mouse and draw calls to the active curve, while adjust builds
 * its tables from the three channel curves followed by curveAll. Mouse and image rows grow
 * downwards but levels grow upwards, so y is flipped against 255 at that border.
 */
#include "Curves.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace cv {

namespace {

constexpr int kLevels = 256;
constexpr int kTop = 255;
constexpr int kPickRange = 3;
constexpr int kDash = 4;
constexpr int kGap = 4;
constexpr int kMarkHalf = 2;

int clampLevel(int v) {
    return std::max(0, std::min(kTop, v));
}

double clampLevel(double v) {
    return std::max(0.0, std::min(static_cast<double>(kTop), v));
}

// First derivatives of the natural cubic spline (second derivative 0 at both
// ends) through the knots, from its tridiagonal system.
std::vector<double> splineSlopes(const std::vector<double>& x, const std::vector<double>& y) {
    // Needs at least two knots, with different x for neighbours, since the widths are divisors.
    // Knots (0,0), (100,200), (200,200) give the slopes 2.5, 1 and -0.5.
    const size_t n = x.size();
    std::vector<double> lower(n, 0);
    std::vector<double> diag(n, 0);
    std::vector<double> upper(n, 0);
    std::vector<double> rhs(n, 0);
    const double h0 = x[1] - x[0];
    // A zero second derivative at the first knot means 2*s0 + s1 = 3*(y1 - y0)/h0; the last row
    // mirrors this.
    diag[0] = 2;
    upper[0] = 1;
    rhs[0] = 3 * (y[1] - y[0]) / h0;
    // Each inner row makes the second derivatives of the two neighbouring pieces agree at their
    // shared knot.
    for (size_t i = 1; i + 1 < n; ++i) {
        const double hp = x[i] - x[i - 1];
        const double hn = x[i + 1] - x[i];
        lower[i] = hn;
        diag[i] = 2 * (hp + hn);
        upper[i] = hp;
        rhs[i] = 3 * (hn * (y[i] - y[i - 1]) / hp + hp * (y[i + 1] - y[i]) / hn);
    }
    const double hl = x[n - 1] - x[n - 2];
    lower[n - 1] = 1;
    diag[n - 1] = 2;
    rhs[n - 1] = 3 * (y[n - 1] - y[n - 2]) / hl;
    // Forward elimination, then back substitution.
    for (size_t i = 1; i < n; ++i) {
        const double m = lower[i] / diag[i - 1];
        diag[i] -= m * upper[i - 1];
        rhs[i] -= m * rhs[i - 1];
    }
    std::vector<double> slope(n, 0);
    slope[n - 1] = rhs[n - 1] / diag[n - 1];
    // The test comes before the decrement, so the unsigned index runs from n - 2 down to 0 without
    // wrapping.
    for (size_t i = n - 1; i-- > 0;) {
        slope[i] = (rhs[i] - upper[i] * slope[i + 1]) / diag[i];
    }
    return slope;
}

}  // namespace

// Starts as the identity line; end() stands for "no active point".
Curve::Curve()
    : lineColor(0, 0, 0, 0),
      fillColor(255, 255, 255, 0),
      pickRange(kPickRange),
      dragging(false),
      ctrlPoints{Point(0, 0), Point(kTop, kTop)},
      activePoint(ctrlPoints.end()) {}

// Takes the first point in range, not the nearest: with points at 10 and 14 and a range of 3, x =
// 13 finds the one at 10.
std::list<Point>::iterator Curve::find(int x) {
    return std::find_if(ctrlPoints.begin(), ctrlPoints.end(),
                        [&](const Point& p) { return std::abs(p.x - x) <= pickRange; });
}

std::list<Point>::iterator Curve::find(int x, int y) {
    return std::find_if(ctrlPoints.begin(), ctrlPoints.end(), [&](const Point& p) {
        return std::abs(p.x - x) <= pickRange && std::abs(p.y - y) <= pickRange;
    });
}

// Keeps the list ordered by x, which calcCurve depends on. A point already close in x is returned
// instead of a new one, whatever its y, so a press above or below a point grabs it.
std::list<Point>::iterator Curve::add(int x, int y) {
    auto found = find(x);
    if (found != ctrlPoints.end()) {
        return found;
    }
    if (ctrlPoints.empty() || x < ctrlPoints.front().x) {
        std::cout << "points insert at beginning" << std::endl;
        return ctrlPoints.insert(ctrlPoints.begin(), Point(x, y));
    }
    for (auto next = std::next(ctrlPoints.begin()); next != ctrlPoints.end(); ++next) {
        if (std::prev(next)->x < x && x < next->x) {
            std::cout << "points insert" << std::endl;
            return ctrlPoints.insert(next, Point(x, y));
        }
    }
    std::cout << "points append" << std::endl;
    return ctrlPoints.insert(ctrlPoints.end(), Point(x, y));
}

// Also true when a nearby point was found and nothing was inserted.
bool Curve::addPoint(const Point& p) {
    return add(p.x, p.y) != ctrlPoints.end();
}

bool Curve::deletePoint(const Point& p) {
    auto found = find(p.x, p.y);
    if (found == ctrlPoints.end()) {
        return false;
    }
    // Erasing a list element invalidates the iterators to it, so activePoint has to let go first.
    if (activePoint == found) {
        activePoint = ctrlPoints.end();
    }
    ctrlPoints.erase(found);
    return true;
}

// Stores the position as given; the caller must keep x between the neighbours and both values
// within 0 to 255.
bool Curve::movePoint(const Point& p, int x, int y) {
    auto found = find(p.x, p.y);
    if (found == ctrlPoints.end()) {
        return false;
    }
    found->x = x;
    found->y = y;
    return true;
}

void Curve::clearPoints() {
    ctrlPoints.clear();
    activePoint = ctrlPoints.end();
}

void Curve::mouseDown(int x, int y) {
    // A press at row 55 selects level 200.
    activePoint = add(x, kTop - y);
    dragging = true;
}

// True means a drag is in progress, even if the point is held back by a neighbour; false means
// there is nothing to drag.
bool Curve::mouseMove(int x, int y) {
    if (!dragging || activePoint == ctrlPoints.end()) {
        return false;
    }
    const int v = kTop - y;
    // With only two points no merge is allowed, as a curve needs both of its ends.
    const bool several = ctrlPoints.size() > 2;
    if (activePoint != ctrlPoints.begin()) {
        auto left = std::prev(activePoint);
        // Dragged onto its left neighbour, the point swallows it and keeps its own place until the
        // next move.
        if (several && std::abs(x - left->x) <= pickRange && std::abs(v - left->y) <= pickRange) {
            ctrlPoints.erase(left);
            std::cout << "erase previous" << std::endl;
            return true;
        }
        // Stopping at the neighbour's x keeps the list in order.
        if (left->x >= x) {
            return true;
        }
    }
    auto right = std::next(activePoint);
    if (right != ctrlPoints.end()) {
        if (several && std::abs(x - right->x) <= pickRange && std::abs(v - right->y) <= pickRange) {
            // On the right the dragged point goes instead and the neighbour takes over the drag.
            // `right` was fetched earlier and stays valid, because a list erase affects only the
            // erased element.
            ctrlPoints.erase(activePoint);
            activePoint = right;
            std::cout << "erase next" << std::endl;
            return true;
        }
        if (x >= right->x) {
            return true;
        }
    }
    activePoint->x = clampLevel(x);
    activePoint->y = clampLevel(v);
    return true;
}

void Curve::mouseUp(int x, int y) {
    (void)x;
    (void)y;
    // activePoint is kept, so the point last grabbed is still drawn filled.
    dragging = false;
}

// Writes 256 values, so `z` must have room for them. Left of the first point and from the last one
// on, the curve stays flat at that point's level.
void Curve::calcCurve(double* z) {
    if (ctrlPoints.size() < 2) {
        for (int k = 0; k < kLevels; ++k) {
            z[k] = kTop - k;
        }
        return;
    }
    // Knots of one x count once (the last one holds): a zero-wide interval
    // has no slope.
    std::vector<Point> knots;
    for (const Point& p : ctrlPoints) {
        if (!knots.empty() && knots.back().x == p.x) {
            knots.back() = p;
        } else {
            knots.push_back(p);
        }
    }
    const Point first = ctrlPoints.front();
    const Point last = ctrlPoints.back();
    // Two points, or points that merge into fewer than three knots, give a straight line. Equal
    // end x values take slope 0 to avoid dividing by zero.
    if (ctrlPoints.size() == 2 || knots.size() < 3) {
        const double slope =
            last.x == first.x ? 0.0 : static_cast<double>(last.y - first.y) / (last.x - first.x);
        for (int k = 0; k < kLevels; ++k) {
            if (k < first.x) {
                z[k] = first.y;
            } else if (k < last.x) {
                z[k] = clampLevel(first.y + (k - first.x) * slope);
            } else {
                z[k] = last.y;
            }
        }
        return;
    }
    std::vector<double> xs;
    std::vector<double> ys;
    for (const Point& p : knots) {
        // Positions count from the first point, which is why `at` below subtracts first.x too.
        xs.push_back(p.x - first.x);
        ys.push_back(p.y);
    }
    const std::vector<double> slope = splineSlopes(xs, ys);
    size_t interval = 0;
    for (int k = 0; k < kLevels; ++k) {
        if (k < first.x) {
            z[k] = first.y;
            continue;
        }
        if (k >= last.x) {
            z[k] = last.y;
            continue;
        }
        const double at = k - first.x;
        // k only rises, so the search goes on from the previous interval; the bound keeps interval
        // + 1 a valid knot.
        while (interval + 2 < xs.size() && at >= xs[interval + 1]) {
            ++interval;
        }
        const double h = xs[interval + 1] - xs[interval];
        const double t = (at - xs[interval]) / h;
        const double t2 = t * t;
        const double t3 = t2 * t;
        // Cubic Hermite form: two end levels and two end slopes, the slopes scaled by the width.
        // For the knots (0,0), (100,200), (200,200), k = 50 gives t = 0.5 and 31.25 + 100 - 12.5 =
        // 118.75. A spline can overshoot its knots, hence the clamp.
        const double value =
            (2 * t3 - 3 * t2 + 1) * ys[interval] + (t3 - 2 * t2 + t) * h * slope[interval] +
            (-2 * t3 + 3 * t2) * ys[interval + 1] + (t3 - t2) * h * slope[interval + 1];
        z[k] = clampLevel(value);
    }
}

// Uses one pixel per level, so a 256 by 256 canvas shows the whole curve.
void Curve::draw(Mat& mat) {
    mat.setTo(fillColor);
    for (const Point& p : ctrlPoints) {
        std::cout << "point:  " << p.x << ", " << p.y << std::endl;
    }
    // OpenCV drawing colours are in blue, green, red order.
    const Scalar red(0, 0, 255);
    dot_line(mat, Point(0, 0), Point(kTop, 0), red, 1, LINE_8, kDash, kGap);
    dot_line(mat, Point(0, kTop), Point(kTop, kTop), red, 1, LINE_8, kDash, kGap);
    for (int x : {63, 127, 191}) {
        dot_line(mat, Point(x, 0), Point(x, kTop), lineColor, 1, LINE_8, kDash, kGap);
    }
    // These rows are the flipped levels 63, 127 and 191, matching the columns above.
    for (int y : {192, 128, 64}) {
        dot_line(mat, Point(0, y), Point(kTop, y), lineColor, 1, LINE_8, kDash, kGap);
    }
    double z[kLevels];
    calcCurve(z);
    for (int k = 1; k < kLevels; ++k) {
        line(mat, Point(k - 1, kTop - static_cast<int>(z[k - 1])),
             Point(k, kTop - static_cast<int>(z[k])), lineColor);
    }
    for (auto it = ctrlPoints.begin(); it != ctrlPoints.end(); ++it) {
        // The corners are 255 - y plus and minus 2: level 200 spans rows 53 to 57, centred on row
        // 55.
        rectangle(mat, Point(it->x - kMarkHalf, 257 - it->y), Point(it->x + kMarkHalf, 253 - it->y),
                  lineColor, it == activePoint ? FILLED : 1);
    }
}

// Mouse and draw calls act on curveAll until activeCurve is set to another curve; null makes them
// do nothing.
Curves::Curves() : activeCurve(&curveAll) {}

void Curves::draw(Mat& mat) {
    if (activeCurve != nullptr) {
        activeCurve->draw(mat);
    }
}

void Curves::mouseDown(int x, int y) {
    if (activeCurve != nullptr) {
        activeCurve->mouseDown(x, y);
    }
}

bool Curves::mouseMove(int x, int y) {
    return activeCurve != nullptr && activeCurve->mouseMove(x, y);
}

void Curves::mouseUp(int x, int y) {
    if (activeCurve != nullptr) {
        activeCurve->mouseUp(x, y);
    }
}

void Curves::createColorTables(uchar tables[3][256]) {
    double z[kLevels];
    // The row order follows the blue, green, red layout of the pixels.
    Curve* rows[3] = {&curveBlue, &curveGreen, &curveRed};
    for (int c = 0; c < 3; ++c) {
        rows[c]->calcCurve(z);
        for (int k = 0; k < kLevels; ++k) {
            tables[c][k] = static_cast<uchar>(z[k]);
        }
    }
    curveAll.calcCurve(z);
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < kLevels; ++k) {
            // Chains the two steps: if the channel curve takes 100 to 120 and curveAll takes 120
            // to 150, entry 100 becomes 150. The first result serves as an index, so levels have
            // to stay within 0 to 255.
            tables[c][k] = static_cast<uchar>(z[tables[c][k]]);
        }
    }
}

// Returns 0, or -1 before touching the output if the image is empty or not 8-bit, or if the mask
// is not single-channel 8-bit of the image's size.
int Curves::adjust(InputArray input, OutputArray output, InputArray mask) {
    Mat in = input.getMat();
    if (in.empty() || in.data == nullptr || in.depth() != CV_8U) {
        return -1;
    }
    const Mat m = mask.getMat();
    const bool masked = !m.empty();
    if (masked && (m.type() != CV_8UC1 || m.size() != in.size())) {
        return -1;
    }
    // An in-place call reads from a copy, so the source pixels stay unchanged while the output is
    // written.
    if (output.isMat() && output.getMat().data == in.data) {
        in = in.clone();
    }
    output.create(in.size(), in.type());
    Mat out = output.getMat();
    uchar tables[3][256];
    createColorTables(tables);
    const int channels = in.channels();
    // A grey image uses only the first table, and a fourth channel is copied unchanged.
    const int mapped = std::min(channels, 3);
    for (int i = 0; i < in.rows; ++i) {
        const uchar* src = in.ptr<uchar>(i);
        uchar* dst = out.ptr<uchar>(i);
        const uchar* weight = masked ? m.ptr<uchar>(i) : nullptr;
        for (int j = 0; j < in.cols; ++j) {
            const uchar* p = src + j * channels;
            uchar* q = dst + j * channels;
            for (int c = 0; c < mapped; ++c) {
                if (weight == nullptr) {
                    q[c] = tables[c][p[c]];
                } else {
                    const float w = weight[j];
                    // The mask blends: 255 takes the table value and 0 keeps the pixel. Weight 51
                    // with table value 200 and pixel 100 gives 40 + 80 = 120.
                    q[c] = static_cast<uchar>(tables[c][p[c]] * w / 255.0f +
                                              p[c] * (255.0f - w) / 255.0f);
                }
            }
            for (int c = mapped; c < channels; ++c) {
                q[c] = p[c];
            }
        }
    }
    return 0;
}

void dot_line(Mat& img, const Point& p1, const Point& p2, const Scalar& color, int thickness,
              int lineType, int dashLength, int gapLength) {
    // A zero length would make the division by `span` below meaningless.
    if (p1 == p2) {
        return;
    }
    // Signs are dropped and 0 counts as 1; the gap is then held as a multiple of the dash.
    const double dash = dashLength == 0 ? 1.0 : std::abs(dashLength);
    const double gapRatio = (gapLength == 0 ? 1.0 : std::abs(gapLength)) / dash;
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    // Steps along the longer axis: a dash covers `dash` pixels of it.
    const double span = std::max(std::abs(dx), std::abs(dy));
    const double stepX = dx / span * dash;
    const double stepY = dy / span * dash;
    double x = p1.x;
    double y = p1.y;
    double left = span;
    while (true) {
        // The last stroke runs solid to p2, so the line ends exactly there. With span 255, dash 4
        // and gap 4, 31 rounds leave 7, drawn from 248 to 255.
        if (left <= dash * (1 + gapRatio)) {
            line(img, Point(cvRound(x), cvRound(y)), p2, color, thickness, lineType);
            return;
        }
        line(img, Point(cvRound(x), cvRound(y)), Point(cvRound(x + stepX), cvRound(y + stepY)),
             color, thickness, lineType);
        x += stepX * (1 + gapRatio);
        y += stepY * (1 + gapRatio);
        left -= dash * (1 + gapRatio);
    }
}

}  // namespace cv
