/*
 * Reads a picture's pixel size and stated resolution from its header and works out the page size
 * in millimetres. readPictureGeometry goes by the first bytes, not the file name, and hands the
 * picture to libjpeg or libtiff. Both readers leave the resolution at 0 when none is usable, and
 * pageSizeFor relies on that to pick its fallback.
 */
#include "ofd/ofdpicture.h"

#include <QFile>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>

// clang-format off
#include <jpeglib.h>
// clang-format on
#include <tiffio.h>

namespace kozu::scanner::ofd {

namespace {

constexpr double kCentimetresPerInch = 2.54;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

enum class Kind { Jpeg, Tiff, Other };

// Rewinds after looking, because readJpeg has to start at the first byte. A file too short for a
// signature is Other.
Kind kindOf(std::FILE* file) {
    unsigned char head[4] = {0, 0, 0, 0};
    const std::size_t read = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    if (read >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        return Kind::Jpeg;
    }
    // The first two letters give the byte order in which the number 42 follows.
    if (read == 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                      (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42))) {
        return Kind::Tiff;
    }
    return Kind::Other;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The cast holds only while `manager` is the first member of JpegError. libjpeg expects this
// handler not to return, and its default one ends the process; the jump goes back into readJpeg
// instead.
void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

std::optional<PictureGeometry> readJpeg(std::FILE* file) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegQuiet;
    // Set before jpeg_create_decompress, which can fail too; `info` starts zeroed, so it can be
    // destroyed even then.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    PictureGeometry geometry;
    geometry.widthPixels = static_cast<int>(info.image_width);
    geometry.heightPixels = static_cast<int>(info.image_height);
    // Unit 0 gives only the ratio of the two densities, so the resolution stays 0. A density of
    // 118 per centimetre becomes 299.72 dots per inch.
    if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0) {
        if (info.density_unit == 1) {
            geometry.xDpi = info.X_density;
            geometry.yDpi = info.Y_density;
        } else if (info.density_unit == 2) {
            geometry.xDpi = info.X_density * kCentimetresPerInch;
            geometry.yDpi = info.Y_density * kCentimetresPerInch;
        }
    }
    jpeg_destroy_decompress(&info);
    return geometry;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

std::optional<PictureGeometry> readTiff(const QString& path) {
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    std::optional<PictureGeometry> result;
    uint32_t width = 0;
    uint32_t height = 0;
    // The upper limits keep the casts to int from overflowing.
    if (tiff && TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) &&
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) && width > 0 && height > 0 &&
        width <= 0x7FFFFFFF && height <= 0x7FFFFFFF) {
        PictureGeometry geometry;
        geometry.widthPixels = static_cast<int>(width);
        geometry.heightPixels = static_cast<int>(height);
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        float xRes = 0;
        float yRes = 0;
        // Both directions must be usable, or neither is taken. A NaN fails the comparison with 0,
        // infinity needs the isfinite test, and a unit other than inch or centimetre leaves the
        // resolution at 0.
        if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &xRes) &&
            TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &yRes) && xRes > 0 && yRes > 0 &&
            std::isfinite(xRes) && std::isfinite(yRes)) {
            if (unit == RESUNIT_INCH) {
                geometry.xDpi = xRes;
                geometry.yDpi = yRes;
            } else if (unit == RESUNIT_CENTIMETER) {
                geometry.xDpi = xRes * kCentimetresPerInch;
                geometry.yDpi = yRes * kCentimetresPerInch;
            }
        }
        result = geometry;
    }
    return result;
}

// 2480 pixels at 300 dpi give about 209.97 mm, uncut; 1000 pixels without a resolution give
// 263.16, cut to 263.
double sideMillimetres(int pixels, double dpi) {
    if (dpi > 0) {
        return pixels * kMillimetresPerInch / dpi;
    }
    return std::trunc(pixels / kPixelsPerMillimetre);
}

}  // namespace

std::optional<PictureGeometry> readPictureGeometry(const QString& path) {
    FileHandle file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) {
        return std::nullopt;
    }
    switch (kindOf(file.get())) {
        case Kind::Jpeg:
            return readJpeg(file.get());
        case Kind::Tiff:
            // libtiff opens the path itself, so this handle is no longer needed.
            file.reset();
            return readTiff(path);
        case Kind::Other:
            break;
    }
    return std::nullopt;
}

PageSize pageSizeFor(const PictureGeometry& geometry) {
    return {sideMillimetres(geometry.widthPixels, geometry.xDpi),
            sideMillimetres(geometry.heightPixels, geometry.yDpi)};
}

}  // namespace kozu::scanner::ofd
