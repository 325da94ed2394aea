#pragma once

// Pictures made by the tests themselves, and a look into the PDF files the
// client writes. Nothing here is committed as a picture.

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace kozutest {

// A picture of one colour.
QImage plainPicture(int width, int height, const QColor& colour);

// Writes a JPEG file; false when it could not be written.
bool writeJpeg(const QString& path, const QImage& picture);

// Writes an uncompressed multi-page RGB TIFF, one page per picture.
bool writeTiff(const QString& path, const QVector<QImage>& pages);

// Writes bytes that no picture reader accepts.
bool writeGarbage(const QString& path);

struct PdfFacts {
    bool isPdf = false;
    int pages = 0;
    QVector<QSizeF> mediaBoxes;  // page sizes in points, in file order
};
// What a PDF file written by the client holds: its page count and sizes.
PdfFacts readPdfFacts(const QString& path);

}  // namespace kozutest
