#pragma once

// Pictures for the OFD writer's tests, written with libjpeg and libtiff so
// that the resolution they state (or its absence) is exact: four coloured
// quarters, so that a page turned or stretched the wrong way shows. Also the
// run of a checking tool.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on
#include <tiffio.h>

namespace kozutest {

inline constexpr int kToolWaitMs = 120000;

struct ToolResult {
    int exitCode = -1;
    QByteArray output;
};

inline ToolResult runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ToolResult result;
    if (!process.waitForFinished(kToolWaitMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = process.readAll();
    return result;
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture of four coloured quarters (red, green / blue, white), so that a
// page turned or stretched the wrong way shows.
struct Rgb {
    unsigned char r, g, b;
};
inline Rgb quarterColour(int x, int y, int width, int height) {
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom) {
        return right ? Rgb{0, 160, 0} : Rgb{200, 0, 0};
    }
    return right ? Rgb{255, 255, 255} : Rgb{0, 0, 200};
}

// Resolution a test picture states: none, or dots per inch or centimetre.
struct Density {
    int unit = 0;  // 0 none, 1 per inch, 2 per centimetre
    int x = 0;
    int y = 0;
};

inline bool writeJpeg(const QString& path, int width, int height, Density density) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    info.write_JFIF_header = TRUE;
    info.density_unit = static_cast<UINT8>(density.unit);
    info.X_density = static_cast<UINT16>(density.unit == 0 ? 1 : density.x);
    info.Y_density = static_cast<UINT16>(density.unit == 0 ? 1 : density.y);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            const Rgb c = quarterColour(x, y, width, height);
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// A TIFF of `pages` pages (uncompressed RGB) stating `density` (unit 1:
// inch, 2: centimetre) or no resolution at all.
inline bool writeTiff(const QString& path, int width, int height, int pages, Density density) {
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr) {
        return false;
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        if (density.unit != 0) {
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                         density.unit == 1 ? RESUNIT_INCH : RESUNIT_CENTIMETER);
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(density.x));
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(density.y));
        }
        if (pages > 1) {
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
        }
        for (int y = 0; y < height && ok; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb c = quarterColour(x, y, width, height);
                row[x * 3] = c.r;
                row[x * 3 + 1] = c.g;
                row[x * 3 + 2] = c.b;
            }
            ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

}  // namespace kozutest
