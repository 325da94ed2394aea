/*
 * Turns the screen's dots per inch into a rate, and a rate into the dialog's size and widget
 * factors, with a fixed share of the work area as the way out when that size does not fit.
 */
#include "settingscale.h"

namespace kozu::scanner {
namespace {

struct Band {
    double upTo;  // inclusive upper bound of the band
    double divisor;
};

constexpr Band kBands[] = {{105.0, 90.0}, {130.0, 100.0}, {155.0, 115.0}, {180.0, 135.0}};
constexpr double kLastDivisor = 155.0;
constexpr double kNoResolutionRate = 1.0;

}  // namespace

double settingDpiRate(double dpi) {
    // Written as a negation so that NaN, for which every comparison is false, ends here too.
    if (!(dpi > 0.0)) {
        return kNoResolutionRate;
    }
    for (const Band& band : kBands) {
        if (dpi <= band.upTo) {
            return dpi / band.divisor;
        }
    }
    return dpi / kLastDivisor;
}

SettingScale settingScaleFor(int availableWidth, int availableHeight, int width, int height,
                             double rate) {
    SettingScale s;
    s.width = static_cast<int>(width * rate);
    s.height = static_cast<int>(height * rate);
    s.fx = rate;
    s.fy = rate;
    const auto fitToWorkArea = [&] {
        const double fitHeight = availableHeight * kSettingFitHeightShare;
        const double fitWidth = availableWidth * kSettingFitWidthShare;
        s.height = static_cast<int>(fitHeight);
        s.width = static_cast<int>(fitWidth);
        s.fy = fitHeight / height;
        s.fx = fitWidth / width;
        ++s.fitSteps;
    };
    // An 800 x 700 dialog at rate 1.25 wants 1000 x 875; in a 1200 x 800 work area 800 < 875, so
    // it becomes 720 x 600 with fx 0.9 and fy about 0.857.
    if (availableHeight < s.height) {
        fitToWorkArea();
    }
    if (availableWidth < s.width) {
        fitToWorkArea();
    }
    return s;
}

}  // namespace kozu::scanner
