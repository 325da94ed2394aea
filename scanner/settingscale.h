#pragma once

// How the settings dialog scales itself to the screen: a rate from the
// screen's logical dots per inch, bounded by the work area the main window
// stored.

namespace kozu::scanner {

// Share of the work area a dialog that does not fit is reduced to.
inline constexpr double kSettingFitWidthShare = 0.6;
inline constexpr double kSettingFitHeightShare = 0.75;

// The rate for a logical resolution: d / 90 up to 105 dpi, d / 100 up to 130,
// d / 115 up to 155, d / 135 up to 180, else d / 155. A band's upper bound
// belongs to it. A resolution of 0 or less (or not a number) is no
// resolution at all: the rate is 1, the dialog keeps the form's size.
double settingDpiRate(double dpi);

struct SettingScale {
    int width = 0;  // the dialog's new size
    int height = 0;
    double fx = 1.0;  // the factors for its child widgets
    double fy = 1.0;
    int fitSteps = 0;  // how many of the two work-area limits fired (0 to 2)
};

// The dialog's new size and factors: its size times the rate, truncated;
// when the work area is lower than that (first) or narrower (then), the size
// becomes 60 % x 75 % of the work area and the factors follow from it.
SettingScale settingScaleFor(int availableWidth, int availableHeight, int width, int height,
                             double rate);

}  // namespace kozu::scanner
