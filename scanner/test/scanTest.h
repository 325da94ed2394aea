#pragma once

// The scan self-test's analysis: checks a scanned test page for unevenness
// and for spots (pixels far from the page's mean grey), marks the faults on
// the picture and writes the marked picture. Pure image logic on OpenCV and
// RapidJSON; no Qt, no windows.
//
// Diagnostics go to standard output, one line each; diagnostic pictures go
// to paths relative to the working directory (see scanTest.cpp). Input that
// the analysis cannot work on (a picture without 3 or 4 channels of 8 bits,
// a region that does not lie inside the picture or is smaller than the block
// grid, a configuration that is not a JSON object with an integer
// "blockMean") ends with -1 and a line that says why.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace kozu::scanner::selftest {

// The block grid over the region: rows × columns blocks.
inline constexpr int kBlockRows = 40;
inline constexpr int kBlockColumns = 24;
// The default region, used when all four values of the given one are 0:
// this far in from the left and right, and from the top and bottom edges.
inline constexpr int kDefaultInsetX = 75;
inline constexpr int kDefaultInsetY = 150;
// A fault this close (rounded distance) to the last marked one is counted
// but not marked again.
inline constexpr int kMarkSpacing = 65;
// The two circles of a mark and their line thickness.
inline constexpr int kMarkInnerRadius = 20;
inline constexpr int kMarkOuterRadius = 30;
inline constexpr int kMarkThickness = 5;
// The Gaussian blur before the spot search.
inline constexpr int kBlurKernel = 9;
inline constexpr double kBlurSigma = 1.2;

// Where a diagnostic picture named `name` ("canvas.jpg", ...) is written,
// relative to the working directory.
std::string diagnosticPicturePath(const std::string& name);

// The name of a mean colour (OpenCV's 8-bit HSV scale: hue 0 to 179,
// saturation and value 0 to 255): every band that holds all three means
// (bounds inclusive) replaces the name, in the order red, orange, yellow,
// green, cyan, blue, purple, black, grey, white; empty when none does.
std::string colourNameOf(double hue, double saturation, double value);

}  // namespace kozu::scanner::selftest

class scanTest {
public:
    scanTest() = default;

    // Analyses the picture at `picturePath`. Returns 0 for a clean page, -1
    // for a faulty page and for every input it cannot work on. Each marked
    // fault is appended to `spots` (picture coordinates); the list is never
    // cleared. A marked picture left at `outPicturePath` by an earlier run is
    // removed first, so only a page that passed the unevenness check leaves
    // one.
    int image_scan_test(const std::string& picturePath, int upperTolerance, int lowerTolerance,
                        const std::string& outPicturePath, const cv::Rect& roi,
                        const std::vector<std::vector<cv::Point>>& masks,
                        std::vector<cv::Point>& spots, const std::string& config);
};
