#pragma once

// Tone curves: one curve through control points (its table of output levels,
// its editor picture and mouse editing), and four curves (all channels, red,
// green, blue) with the colour tables that apply them to a picture.

#include <opencv2/core.hpp>

#include <list>

namespace cv {

class Curve {
public:
    Curve();
    virtual ~Curve() = default;

    Scalar lineColor;
    Scalar fillColor;
    int pickRange;
    bool dragging;
    std::list<Point> ctrlPoints;
    std::list<Point>::iterator activePoint;

    // The first point within pickRange of x (and of y), else end.
    std::list<Point>::iterator find(int x);
    std::list<Point>::iterator find(int x, int y);
    // Adds a point keeping ascending x; a point within pickRange of x is
    // returned instead and nothing is added.
    std::list<Point>::iterator add(int x, int y);
    bool addPoint(const Point& p);
    bool deletePoint(const Point& p);
    bool movePoint(const Point& p, int x, int y);
    void clearPoints();

    // Editor coordinates: y grows downwards, output level is 255 - y.
    void mouseDown(int x, int y);
    // True when the editor needs redrawing.
    bool mouseMove(int x, int y);
    void mouseUp(int x, int y);

    // z[0..255]: the output level of each input level.
    void calcCurve(double* z);
    // Draws the editor picture (256 by 256, 8-bit, three channels).
    void draw(Mat& mat);
};

class Curves {
public:
    Curves();
    virtual ~Curves() = default;

    Curves(const Curves&) = delete;
    Curves& operator=(const Curves&) = delete;

    Curve curveAll;
    Curve curveRed;
    Curve curveGreen;
    Curve curveBlue;
    Curve* activeCurve;

    void draw(Mat& mat);
    void mouseDown(int x, int y);
    bool mouseMove(int x, int y);
    void mouseUp(int x, int y);
    // Rows in OpenCV's channel order: 0 blue, 1 green, 2 red; curveAll is
    // applied over each.
    void createColorTables(uchar tables[3][256]);
    // Applies the curves to an 8-bit picture (the first three channels;
    // further channels are copied). With an 8-bit one-channel mask of the
    // picture's size, each pixel is blended by its mask value. -1 for an
    // empty input, a deeper picture or an unusable mask.
    int adjust(InputArray input, OutputArray output, InputArray mask = noArray());
};

// A dashed line from p1 to p2.
void dot_line(Mat& img, const Point& p1, const Point& p2, const Scalar& color, int thickness,
              int lineType, int dashLength, int gapLength);

}  // namespace cv
