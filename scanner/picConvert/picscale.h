#pragma once

// Enlargement of scanned pictures by a whole factor, in place: a 600 dpi scan
// becomes the 1200 dpi result the user asked for. Each operation writes its
// results into temporary files in the source's own folder and renames them
// over the sources only when every one of them is complete, so a failure
// leaves every source as it was and no temporary file behind.

#include <QString>
#include <QVector>

namespace kozu::scanner::picconvert {

// Largest factor accepted; more would only multiply the memory of a page.
inline constexpr int kMaxScaleFactor = 8;
// Rows of a strip in an enlarged TIFF page.
inline constexpr int kScaledTiffRowsPerStrip = 64;
// JPEG quality of enlarged pictures (and of JPEG-coded TIFF pages).
inline constexpr int kScaledJpegQuality = 75;

// Each JPEG decoded at `factor` times its width and height and saved under
// its own name, its resolution multiplied by `factor`. False when a file
// does not decode or cannot be written; then no file has changed.
bool enlargeJpegFiles(const QVector<QString>& files, int factor);

// Every page of a TIFF enlarged by `factor` (bilinear; bilevel pages stay
// bilevel) and the file rewritten with its pages in order. Pages are read
// and written a band of rows at a time, never held whole. False when a page
// does not decode or the file cannot be written; then the file is unchanged.
bool enlargeTiffFile(const QString& path, int factor);

}  // namespace kozu::scanner::picconvert
