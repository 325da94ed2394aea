#pragma once

// What the OFD writer needs to know of a picture without decoding it: its
// size in pixels and the resolution it states, read from the JPEG or TIFF
// header (the kind is told by the file's first bytes), and the page size
// that follows from them.

#include <QString>

#include <optional>

#include "ofd/ofdxml.h"

namespace kozu::scanner::ofd {

// Pixels a millimetre of a picture that states no resolution (about 96.5
// pixels an inch).
inline constexpr double kPixelsPerMillimetre = 3.8;
inline constexpr double kMillimetresPerInch = 25.4;

struct PictureGeometry {
    int widthPixels = 0;
    int heightPixels = 0;
    // Dots per inch the picture states; 0 when it states none.
    double xDpi = 0;
    double yDpi = 0;
};

// The header of a JPEG (JFIF density in dots per inch or centimetre) or of
// the first page of a TIFF (resolution in inches or centimetres); nothing
// when the file cannot be opened or is neither kind.
std::optional<PictureGeometry> readPictureGeometry(const QString& path);

// The page of a picture: its size at its own resolution; without one, its
// pixels divided by kPixelsPerMillimetre and cut to whole millimetres.
PageSize pageSizeFor(const PictureGeometry& geometry);

}  // namespace kozu::scanner::ofd
