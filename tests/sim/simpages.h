// Scanned pages of the simulated device: real JPEG, TIFF (multi-page) and
// PDF files at the requested paper size and resolution. Every page is drawn
// row by row and written as it is drawn, so a page never sits in memory whole
// and a scan of many large pages needs no more memory than one row.
#pragma once

#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>

namespace kozusim {

constexpr int kMinDpi = 50;
constexpr int kMaxDpi = 1200;
constexpr int kDefaultJpegQuality = 75;

enum class PageColour { Full, Gray, Mono };

struct PageSpec {
    int widthPx = 0;
    int heightPx = 0;
    int dpi = 0;
    double widthMm = 0;
    double heightMm = 0;
    PageColour colour = PageColour::Full;
    bool blank = false;  // plain paper: nothing drawn on it
};

// The page for a scan record's OriginalSize, Resolution and ColorMode.
// Sizes: a3 a4 a5 a6 b4 b5 8k 16k letter legal, with "r" or "_r" at the end
// for the rotated (landscape) form; "auto", "" and unknown words give a4.
// Colour: "grayscale", "monochrome", anything else full colour. False with
// `error` set when the resolution is outside kMinDpi..kMaxDpi.
bool pageSpecFor(const QString& size, int dpi, const QString& colorMode, PageSpec* spec,
                 QString* error);

// Draws one page: white paper, a black frame, a bar of colour swatches, the
// page number in large digits and a colour ramp near the foot; a blank page
// is the white paper alone.
class PageRaster {
public:
    PageRaster(const PageSpec& spec, int pageNumber);

    // Bytes of one row: 3 per pixel (RGB) in full colour, else 1 (grey;
    // 0 or 255 for monochrome).
    int rowBytes() const;
    void row(int y, uint8_t* out) const;

private:
    struct Rect {
        int x0, y0, x1, y1;  // half-open
        uint8_t r, g, b;
    };
    void addRect(double x0Mm, double y0Mm, double wMm, double hMm, uint8_t r, uint8_t g, uint8_t b);
    void addDigit(int digit, double xMm, double yMm, double wMm, double hMm, double strokeMm);

    PageSpec m_spec;
    QVector<Rect> m_rects;
    int m_rampY0 = 0;
    int m_rampY1 = 0;
    int m_rampX0 = 0;
    int m_rampX1 = 0;
};

// Each writer draws pages firstPage .. firstPage + count - 1 and stops early
// (returning false, error "stopped") when `stop` becomes true.
bool writeJpeg(const QString& path, const PageSpec& spec, int page, int quality,
               const std::atomic<bool>& stop, QString* error);
// Monochrome pages are bilevel with CCITT group 4; others are deflated, or
// JPEG-compressed when `compression` is "jpeg".
bool writeTiff(const QString& path, const PageSpec& spec, int firstPage, int count,
               const QString& compression, const std::atomic<bool>& stop, QString* error);
// One JPEG image per page, placed to fill a page of the paper's size.
bool writePdf(const QString& path, const PageSpec& spec, int firstPage, int count, int quality,
              const std::atomic<bool>& stop, QString* error);

}  // namespace kozusim
