#include "test/scanTest.h"

#include <rapidjson/document.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

namespace fs = std::filesystem;

namespace kozu::scanner::selftest {

std::string diagnosticPicturePath(const std::string& name) {
#if KOZU_WINDOWS_BUILD
    // "..\bin\<name>": the folder bin next to the working directory.
    return "../bin/" + name;
#else
    // The same names, whose backslashes are no separators here: plain file
    // names in the working directory.
    return "..\\bin\\" + name;
#endif
}

namespace {

struct ColourBand {
    const char* name;
    double hueLow;
    double hueHigh;
    double saturationLow;
    double saturationHigh;
    double valueLow;
    double valueHigh;
};

// Tested in this order; every band that matches replaces the name. Red has a
// second hue band at the top of the scale.
constexpr ColourBand kColourBands[] = {
    {"red", 0, 10, 43, 255, 46, 255},     {"red", 156, 180, 43, 255, 46, 255},
    {"orange", 11, 25, 43, 255, 46, 255}, {"yellow", 26, 34, 43, 255, 46, 255},
    {"green", 35, 77, 43, 255, 46, 255},  {"cyan", 78, 99, 43, 255, 46, 255},
    {"blue", 100, 124, 43, 255, 46, 255}, {"purple", 125, 155, 43, 255, 46, 255},
    {"black", 0, 180, 0, 255, 0, 46},     {"grey", 0, 180, 0, 43, 46, 220},
    {"white", 0, 180, 0, 30, 221, 255},
};

bool within(double value, double low, double high) {
    return value >= low && value <= high;
}

}  // namespace

std::string colourNameOf(double hue, double saturation, double value) {
    std::string name;
    for (const ColourBand& band : kColourBands) {
        if (within(hue, band.hueLow, band.hueHigh) &&
            within(saturation, band.saturationLow, band.saturationHigh) &&
            within(value, band.valueLow, band.valueHigh)) {
            name = band.name;
        }
    }
    return name;
}

}  // namespace kozu::scanner::selftest

namespace {

using namespace kozu::scanner::selftest;

// The two diagnostics helpers: a labelled number on standard output, and a
// picture written to the file its label names.
void debug(const std::string& label, long long value) {
    std::cout << label << value << std::endl;
}

// Encodes by the path's extension and puts the file in place whole; a
// picture that cannot be encoded or written is skipped.
bool writePicture(const std::string& path, const cv::Mat& picture) {
    const std::string extension = fs::path(path).extension().string();
    if (extension.empty() || picture.empty()) {
        return false;
    }
    std::vector<uchar> bytes;
    try {
        if (!cv::imencode(extension, picture, bytes)) {
            return false;
        }
    } catch (const cv::Exception&) {
        return false;
    }
    const std::string part = path + ".part";
    std::error_code error;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(part, error);
            return false;
        }
    }
    fs::rename(part, path, error);
    if (error) {
        fs::remove(part, error);
        return false;
    }
    return true;
}

void debug(const std::string& label, const cv::Mat& picture) {
    writePicture(label, picture);
}

// The line that says why the analysis cannot work on its input.
int refuse(const std::string& why) {
    std::cout << "scan test error:" << why << std::endl;
    return -1;
}

// A marked picture of an earlier run goes before anything else happens; the
// page under test itself is never removed, also when both paths name it.
void removeEarlierOutput(const std::string& outPath, const std::string& picturePath) {
    if (outPath.empty()) {
        return;
    }
    std::error_code error;
    if (fs::equivalent(outPath, picturePath, error)) {
        return;
    }
    const fs::file_type type = fs::symlink_status(outPath, error).type();
    if (type == fs::file_type::regular || type == fs::file_type::symlink) {
        fs::remove(outPath, error);
    }
}

std::optional<int> blockMeanOf(const std::string& config) {
    rapidjson::Document document;
    document.Parse(config.data(), config.size());
    if (document.HasParseError() || !document.IsObject()) {
        return std::nullopt;
    }
    const auto member = document.FindMember("blockMean");
    if (member == document.MemberEnd() || !member->value.IsInt()) {
        return std::nullopt;
    }
    return member->value.GetInt();
}

// The region the analysis works on, or nothing when it does not lie inside
// the picture or a block of the grid would hold no pixel.
std::optional<cv::Rect> usableRegion(const cv::Rect& given, const cv::Size& picture) {
    const bool useDefault = given.x == 0 && given.y == 0 && given.width == 0 && given.height == 0;
    const cv::Rect region =
        useDefault ? cv::Rect(kDefaultInsetX, kDefaultInsetY, picture.width - 2 * kDefaultInsetX,
                              picture.height - 2 * kDefaultInsetY)
                   : given;
    const std::int64_t right = std::int64_t{region.x} + region.width;
    const std::int64_t bottom = std::int64_t{region.y} + region.height;
    if (region.x < 0 || region.y < 0 || region.width < kBlockColumns ||
        region.height < kBlockRows || right > picture.width || bottom > picture.height) {
        return std::nullopt;
    }
    return region;
}

struct BlockSpread {
    int max = 0;
    int min = 255;
    int spread() const { return max - min; }
};

// The 40 × 24 blocks' means of channel 0 (blue) of the colour region.
BlockSpread blockSpreadOf(const cv::Mat& colourRegion) {
    BlockSpread blocks;
    const int width = colourRegion.cols / kBlockColumns;
    const int height = colourRegion.rows / kBlockRows;
    for (int i = 0; i < kBlockRows; ++i) {
        for (int j = 0; j < kBlockColumns; ++j) {
            const cv::Rect block(colourRegion.cols * j / kBlockColumns,
                                 colourRegion.rows * i / kBlockRows, width, height);
            const int value = static_cast<int>(cv::mean(colourRegion(block))[0]);
            blocks.max = std::max(blocks.max, value);
            blocks.min = std::min(blocks.min, value);
        }
    }
    return blocks;
}

struct SpotSearch {
    int faults = 0;
    int grayMin = 255;
    int grayMax = 0;
};

// Row by row over the blurred region: every pixel out of tolerance and not
// excluded is a fault; a fault farther than the mark spacing from the last
// marked one (and always the first) is marked on the whole picture.
SpotSearch searchSpots(const cv::Mat& blurred, const cv::Mat& regionMask, int meanGray, int upper,
                       int lower, const cv::Point& offset, cv::Mat& picture,
                       std::vector<cv::Point>& spots) {
    SpotSearch search;
    std::optional<cv::Point> lastMark;  // (column, row) in the region
    for (int r = 0; r < blurred.rows; ++r) {
        const uchar* grey = blurred.ptr<uchar>(r);
        const uchar* excluded = regionMask.ptr<uchar>(r);
        for (int c = 0; c < blurred.cols; ++c) {
            const int g = grey[c];
            search.grayMin = std::min(search.grayMin, g);
            search.grayMax = std::max(search.grayMax, g);
            const int deviation = g - meanGray;
            if (deviation >= lower && deviation <= upper) {
                continue;
            }
            if (excluded[c] != 0) {
                continue;
            }
            ++search.faults;
            if (lastMark) {
                const double dr = lastMark->y - r;
                const double dc = lastMark->x - c;
                if (std::lround(std::sqrt(dr * dr + dc * dc)) <= kMarkSpacing) {
                    continue;
                }
            }
            const cv::Point at(offset.x + c, offset.y + r);
            cv::circle(picture, at, kMarkInnerRadius, cv::Scalar(255, 255, 255), kMarkThickness,
                       cv::LINE_8, 0);
            cv::circle(picture, at, kMarkOuterRadius, cv::Scalar(0, 0, 0), kMarkThickness,
                       cv::LINE_8, 0);
            spots.push_back(at);
            lastMark = cv::Point(c, r);
        }
    }
    return search;
}

// Steps 9 to 11 of the analysis: 0 when the page is even, -1 when it is
// uneven or the configuration is unusable (then with a line that says so).
int is_it_pure(const cv::Mat& colourRegion, const std::string& config) {
    const BlockSpread blocks = blockSpreadOf(colourRegion);
    const std::optional<int> blockMean = blockMeanOf(config);
    if (!blockMean) {
        return refuse("configuration is not a JSON object with an integer \"blockMean\"");
    }
    debug("blockMean:", *blockMean);
    std::cout << "blockMax:" << blocks.max << ",blockMin:" << blocks.min
              << ",blockDiff:" << blocks.spread() << std::endl;
    return blocks.spread() >= *blockMean ? -1 : 0;
}

int analyse(const std::string& picturePath, int upper, int lower, const std::string& outPath,
            const cv::Rect& roi, const std::vector<std::vector<cv::Point>>& masks,
            std::vector<cv::Point>& spots, const std::string& config) {
    cv::Mat picture = cv::imread(picturePath, cv::IMREAD_UNCHANGED);
    if (picture.empty()) {
        return -1;
    }

    // The exclusion mask; a polygon without points encloses nothing.
    cv::Mat canvas = cv::Mat::zeros(picture.size(), CV_8UC1);
    std::vector<std::vector<cv::Point>> polygons;
    for (const std::vector<cv::Point>& polygon : masks) {
        if (!polygon.empty()) {
            polygons.push_back(polygon);
        }
    }
    if (!polygons.empty()) {
        cv::drawContours(canvas, polygons, -1, cv::Scalar(255), cv::FILLED, cv::LINE_8,
                         cv::noArray(), INT_MAX, cv::Point());
    }
    debug(diagnosticPicturePath("canvas.jpg"), canvas);
    debug("mask.size():", static_cast<long long>(masks.size()));
    std::cout << "roi:" << roi << std::endl;

    if (picture.depth() != CV_8U || (picture.channels() != 3 && picture.channels() != 4)) {
        return refuse("the picture has " + std::to_string(picture.channels()) + " channel(s) of " +
                      std::to_string(8 * picture.elemSize1()) +
                      " bits; 3 or 4 channels of 8 bits are needed");
    }
    const std::optional<cv::Rect> region = usableRegion(roi, picture.size());
    if (!region) {
        return refuse("the region does not lie inside the " + std::to_string(picture.cols) + " x " +
                      std::to_string(picture.rows) + " picture or is smaller than " +
                      std::to_string(kBlockColumns) + " x " + std::to_string(kBlockRows));
    }
    const cv::Mat colourRegion = picture(*region);
    const cv::Mat regionMask = canvas(*region);

#if KOZU_WINDOWS_BUILD
    cv::Mat hsv;
    cv::cvtColor(picture, hsv, cv::COLOR_BGR2HSV);
    const cv::Scalar meanHsv = cv::mean(hsv);
    std::cout << "colorName:" << colourNameOf(meanHsv[0], meanHsv[1], meanHsv[2]) << std::endl;
#endif

    cv::Mat gray;
    cv::cvtColor(colourRegion, gray, cv::COLOR_BGR2GRAY);
    if (is_it_pure(colourRegion, config) != 0) {
        return -1;
    }
    debug(diagnosticPicturePath("gray.jpg"), gray);

    cv::Mat blurred;
    cv::GaussianBlur(gray, blurred, cv::Size(kBlurKernel, kBlurKernel), kBlurSigma, kBlurSigma,
                     cv::BORDER_REFLECT_101);
    const int meanGray = static_cast<int>(cv::mean(blurred)[0]);
    debug("meanGray:", meanGray);

    const SpotSearch search =
        searchSpots(blurred, regionMask, meanGray, upper, lower, region->tl(), picture, spots);
    debug("grayMin:", search.grayMin);
    debug("grayMax:", search.grayMax);

    debug(diagnosticPicturePath("blur.jpg"), blurred);
    debug(diagnosticPicturePath("color.jpg"), picture);
    writePicture(outPath, picture);
    return search.faults > 0 ? -1 : 0;
}

}  // namespace

int scanTest::image_scan_test(const std::string& picturePath, int upperTolerance,
                              int lowerTolerance, const std::string& outPicturePath,
                              const cv::Rect& roi, const std::vector<std::vector<cv::Point>>& masks,
                              std::vector<cv::Point>& spots, const std::string& config) {
    removeEarlierOutput(outPicturePath, picturePath);
    // OpenCV reports what it cannot do by exceptions; none leaves the
    // analysis, whose caller is the GUI's result handling.
    try {
        return analyse(picturePath, upperTolerance, lowerTolerance, outPicturePath, roi, masks,
                       spots, config);
    } catch (const std::exception& error) {
        return refuse(std::string("the picture could not be analysed: ") + error.what());
    }
}
