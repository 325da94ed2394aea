#pragma once

// One TIFF page written as a JPEG file while it is being read: a band of rows
// at a time goes from the TIFF decoder to the JPEG encoder, so that a page
// never lies decoded in memory as a whole (except a page stored in one of the
// turned orientations, which is turned in memory first).
//
// The JPEG carries what a picture read from the page would: the page's
// resolution as the JFIF density in dots per inch (the default picture
// resolution when the page names none), grey samples for bilevel and 8-bit
// grey pages and for grey palettes, RGB for everything else, and the page
// turned upright by its orientation tag.

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>

namespace kozu::scanner::picconvert {

// What a page read upright looks like.
struct TiffPageFormat {
    uint32_t width = 0;  // upright
    uint32_t height = 0;
    bool grey = false;     // one sample a pixel, else RGB
    bool bilevel = false;  // stored with one bit a pixel
    int xDpi = 0;
    int yDpi = 0;
    bool jpegCoded = false;  // stored JPEG-compressed
};

// The upright rows of one page, asked for in order from 0.
class TiffRows {
public:
    virtual ~TiffRows() = default;
    // Row `y` as grey or RGB samples; null when the page does not decode.
    // The row stays valid until the next call.
    virtual const unsigned char* next(uint32_t y) = 0;
};

class TiffPageJpeg {
public:
    // Opens the TIFF for reading; pageCount() is 0 when it could not be read.
    explicit TiffPageJpeg(const QString& tiffPath);
    ~TiffPageJpeg();
    TiffPageJpeg(const TiffPageJpeg&) = delete;
    TiffPageJpeg& operator=(const TiffPageJpeg&) = delete;

    int pageCount() const { return m_pageCount; }

    // Encodes page `index` (from 0) into `out` at `quality`. False when the
    // page does not decode or the JPEG could not be written.
    bool writePage(int index, QIODevice& out, int quality);

    // The rows of page `index` (from 0), read a band at a time, and its
    // format; null when the page cannot be read. Valid until the next call.
    std::unique_ptr<TiffRows> openRows(int index, TiffPageFormat& format);

private:
    struct Tiff;
    std::unique_ptr<Tiff> m_tiff;
    int m_pageCount = 0;
};

}  // namespace kozu::scanner::picconvert
