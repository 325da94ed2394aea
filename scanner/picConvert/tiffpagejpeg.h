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

#include <memory>

namespace kozu::scanner::picconvert {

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

private:
    struct Tiff;
    std::unique_ptr<Tiff> m_tiff;
    int m_pageCount = 0;
};

}  // namespace kozu::scanner::picconvert
