#pragma once

// Pictures into one PDF with each JPEG carried as it is: its own bytes become
// the page's image (DCTDecode), so nothing is decoded, re-encoded or lost. A
// picture that a PDF cannot carry as it is (another kind, CMYK, 12 bits) is
// decoded and stored losslessly. Pages are written one at a time while the
// document is written out, so memory does not grow with the page count.

#include <QIODevice>
#include <QPageSize>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

namespace kozu::scanner::picconvert {

// What the header of a JPEG file says; nothing of the picture is decoded.
struct JpegFacts {
    bool isJpeg = false;  // the header was read
    QSize size;
    int components = 0;
    // The bytes can be a PDF page's image as they are: 8 bits a sample,
    // grey or YCbCr colour.
    bool carriedAsIs = false;
};
JpegFacts readJpegFacts(const QString& path);

// Where a picture of `picture` pixels lies on a portrait page of `page`
// points with `margin` points on every side, in PDF coordinates (points,
// origin at the bottom left): its top-left corner at the printable area's,
// drawn at the scale that fits `first` (the document's first picture) to the
// printable width, or smaller where that would take it past the printable
// area, its aspect kept. Empty for pictures without pixels.
QRectF pdfPicturePlacement(const QSizeF& page, double margin, const QSize& first,
                           const QSize& picture);

// Writes one page per picture into `out`. False when a picture does not
// give a picture with a size, or the document could not be written; `out`
// then holds no usable document (the caller discards it).
bool writePicturePdf(const QVector<QString>& pictures, const QPageSize& pageSize, double margin,
                     QIODevice& out);

}  // namespace kozu::scanner::picconvert
