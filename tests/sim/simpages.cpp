/*
 * Draws numbered test pages and writes them as JPEG, TIFF or PDF. pageSpecFor turns a paper name,
 * resolution and colour mode into a PageSpec; PageRaster lays out shapes from it once and then
 * renders one row at a time, so the writers here need a row buffer and not a page image. writeJpeg
 * and writePdf share compressJpeg, while writeTiff hands its rows to libtiff. The writers look at
 * the stop flag every 256 rows and return false when it is set, leaving the partly written file in
 * place.
 */
#include "simpages.h"

#include <QFile>
#include <QHash>

#include <algorithm>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace kozusim {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
// Rows of a TIFF strip (a multiple of 8, as JPEG compression asks).
constexpr uint32_t kTiffRowsPerStrip = 64;
constexpr int kTiffDeflateLevel = 1;
constexpr int kTiffJpegQuality = 75;
// How often (in rows) a writer looks at its stop flag.
constexpr int kStopCheckRows = 256;

struct PaperMm {
    double width;
    double height;
};

const QHash<QString, PaperMm>& paperSizes() {
    static const QHash<QString, PaperMm> sizes{
        {"a3", {297, 420}},        {"a4", {210, 297}},  {"a5", {148, 210}},
        {"a6", {105, 148}},        {"b4", {257, 364}},  {"b5", {182, 257}},
        {"8k", {270, 390}},        {"16k", {195, 270}}, {"letter", {215.9, 279.4}},
        {"legal", {215.9, 355.6}},
    };
    return sizes;
}

// A4 width at 300 dpi: 210 * 300 / 25.4 = 2480.3, which rounds to 2480; the height of 297 mm gives
// 3508.
int toPx(double mm, int dpi) {
    return int(std::lround(mm * dpi / kMmPerInch));
}

uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) {
    return uint8_t((299 * r + 587 * g + 114 * b) / 1000);
}

FILE* openForWriting(const QString& path, QString* error) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr) {
        *error = QStringLiteral("cannot create %1").arg(path);
    }
    return file;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// JPEG compression of one page into an open file, at its current position.
struct JpegError {
    // Must stay the first member: onJpegError gets a pointer to the manager and casts it to the
    // whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect error_exit to return, and the stock one ends the process. The text is
// saved in the struct for compressJpeg to report, and the jump goes back to the setjmp in
// compressRowsTo.
void onJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

enum class JpegOutcome { Done, Stopped, Failed };

// Kept apart from its caller so that nothing of the caller's lives across
// the jump that an encoder error takes.
JpegOutcome compressRowsTo(FILE* out, jpeg_compress_struct* info, JpegError* error,
                           const PageRaster* raster, const PageSpec* spec, int quality,
                           uint8_t* row, const std::atomic<bool>* stop) {
    // A later encoder error comes back here with a nonzero value. The parameters are not changed
    // after setjmp, so they still hold their values and info can be destroyed.
    if (setjmp(error->jump) != 0) {
        jpeg_destroy_compress(info);
        return JpegOutcome::Failed;
    }
    jpeg_create_compress(info);
    jpeg_stdio_dest(info, out);
    info->image_width = JDIMENSION(spec->widthPx);
    info->image_height = JDIMENSION(spec->heightPx);
    const bool colour = spec->colour == PageColour::Full;
    info->input_components = colour ? 3 : 1;
    info->in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults follow from in_color_space, so that is set first; they also reset quality and
    // density, so those are set afterwards.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    info->dct_method = JDCT_IFAST;
    info->write_JFIF_header = TRUE;
    info->density_unit = 1;  // dots per inch
    info->X_density = UINT16(spec->dpi);
    info->Y_density = UINT16(spec->dpi);
    jpeg_start_compress(info, TRUE);
    for (int y = 0; y < spec->heightPx; ++y) {
        // Row 0 is included, so a flag set beforehand stops the work before a row is drawn.
        if (y % kStopCheckRows == 0 && stop->load()) {
            jpeg_destroy_compress(info);
            return JpegOutcome::Stopped;
        }
        raster->row(y, row);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(info, rows, 1);
    }
    jpeg_finish_compress(info);
    jpeg_destroy_compress(info);
    return JpegOutcome::Done;
}

// Writes at the current position of out and leaves it open, which lets writePdf embed the image
// between its own objects. The raster and the row buffer belong to this function, not to
// compressRowsTo, so a jump out of libjpeg skips no destructor.
bool compressJpeg(FILE* out, const PageSpec& spec, int page, int quality,
                  const std::atomic<bool>& stop, QString* error) {
    const PageRaster raster(spec, page);
    std::vector<uint8_t> row(size_t(raster.rowBytes()));
    jpeg_compress_struct info;
    JpegError jpegError;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&jpegError.manager);
    jpegError.manager.error_exit = onJpegError;
    jpegError.message[0] = '\0';
    const JpegOutcome outcome =
        compressRowsTo(out, &info, &jpegError, &raster, &spec, quality, row.data(), &stop);
    if (outcome == JpegOutcome::Stopped) {
        *error = QStringLiteral("stopped");
        return false;
    }
    if (outcome == JpegOutcome::Failed) {
        *error = QStringLiteral("jpeg: %1").arg(QString::fromLocal8Bit(jpegError.message));
        return false;
    }
    return std::ferror(out) == 0;
}

}  // namespace

// Fails for a resolution out of range and for nothing else, leaving spec untouched; an unknown
// size or colour mode falls back to A4 or full colour. The blank flag is not set here.
bool pageSpecFor(const QString& size, int dpi, const QString& colorMode, PageSpec* spec,
                 QString* error) {
    if (dpi < kMinDpi || dpi > kMaxDpi) {
        *error =
            QStringLiteral("resolution %1 is outside %2 to %3").arg(dpi).arg(kMinDpi).arg(kMaxDpi);
        return false;
    }
    QString key = size.toLower();
    bool rotated = false;
    // A name in the table is taken as it is, so letter does not lose its final r. Otherwise a4_r
    // and a4r both become a4 with width and height swapped.
    if (!paperSizes().contains(key)) {
        if (key.endsWith(QLatin1String("_r"))) {
            key.chop(2);
            rotated = true;
        } else if (key.endsWith(QLatin1Char('r'))) {
            key.chop(1);
            rotated = true;
        }
    }
    const PaperMm paper = paperSizes().value(key, paperSizes().value(QStringLiteral("a4")));
    spec->widthMm = rotated ? paper.height : paper.width;
    spec->heightMm = rotated ? paper.width : paper.height;
    spec->dpi = dpi;
    spec->widthPx = toPx(spec->widthMm, dpi);
    spec->heightPx = toPx(spec->heightMm, dpi);
    if (colorMode == QLatin1String("grayscale")) {
        spec->colour = PageColour::Gray;
    } else if (colorMode == QLatin1String("monochrome")) {
        spec->colour = PageColour::Mono;
    } else {
        spec->colour = PageColour::Full;
    }
    return true;
}

// Places the shapes in millimetres, so the layout is the same at each resolution; addRect turns
// them into pixels. The min calls shrink shapes on small paper: the page number is 60 mm high on
// A4 but 44.4 mm on A6. A blank page records no shapes.
PageRaster::PageRaster(const PageSpec& spec, int pageNumber) : m_spec(spec) {
    if (spec.blank) {
        return;
    }
    const double w = spec.widthMm;
    const double h = spec.heightMm;
    const double margin = 5;
    const double frame = 0.8;
    // Frame.
    addRect(margin, margin, w - 2 * margin, frame, 0, 0, 0);
    addRect(margin, h - margin - frame, w - 2 * margin, frame, 0, 0, 0);
    addRect(margin, margin, frame, h - 2 * margin, 0, 0, 0);
    addRect(w - margin - frame, margin, frame, h - 2 * margin, 0, 0, 0);
    // Colour swatches.
    static const uint8_t swatches[7][3] = {{220, 30, 30},  {30, 170, 60},  {30, 60, 200},
                                           {30, 190, 210}, {200, 40, 170}, {240, 210, 30},
                                           {20, 20, 20}};
    const double barX = 2 * margin;
    const double barW = (w - 4 * margin) / 7;
    const double barH = std::min(15.0, h * 0.08);
    for (int i = 0; i < 7; ++i) {
        addRect(barX + i * barW, 2 * margin, barW, barH, swatches[i][0], swatches[i][1],
                swatches[i][2]);
    }
    // Lines that stand for text; their lengths change from page to page.
    const double lineTop = 2 * margin + barH + 8;
    for (int i = 0; i < 8; ++i) {
        // For page numbers from 0 up the remainder is 0 to 9, giving 0.45 to 0.90 of the width.
        // The first line takes 0.80 on page 1 and 0.65 on page 2.
        const double length =
            (w - 4 * margin) * (0.45 + 0.5 * (((pageNumber * 7 + i * 13) % 10) / 10.0));
        addRect(barX, lineTop + i * 6, length, 2, 70, 70, 70);
    }
    // The page number in the middle.
    const QString digits = QString::number(pageNumber);
    const double digitH = std::min(60.0, h * 0.3);
    const double digitW = digitH / 2;
    const double gap = digitW / 4;
    const double totalW = digits.size() * digitW + (digits.size() - 1) * gap;
    double x = (w - totalW) / 2;
    for (const QChar c : digits) {
        addDigit(c.digitValue(), x, (h - digitH) / 2, digitW, digitH, digitH / 10);
        x += digitW + gap;
    }
    // Colour ramp near the foot.
    const double rampH = std::min(20.0, h * 0.08);
    // The ramp is kept as pixel bounds and not as a rectangle, because its colour changes with
    // each column; row draws it. The min calls keep it inside the page after rounding.
    m_rampX0 = toPx(barX, spec.dpi);
    m_rampX1 = std::min(spec.widthPx, toPx(w - 2 * margin, spec.dpi));
    m_rampY0 = toPx(h - 2 * margin - rampH, spec.dpi);
    m_rampY1 = std::min(spec.heightPx, toPx(h - 2 * margin, spec.dpi));
}

// Converts both edges from millimetres, not one edge and a width, so shapes that touch in
// millimetres also meet in pixels without a gap from rounding.
void PageRaster::addRect(double x0Mm, double y0Mm, double wMm, double hMm, uint8_t r, uint8_t g,
                         uint8_t b) {
    Rect rect{toPx(x0Mm, m_spec.dpi),
              toPx(y0Mm, m_spec.dpi),
              toPx(x0Mm + wMm, m_spec.dpi),
              toPx(y0Mm + hMm, m_spec.dpi),
              r,
              g,
              b};
    // The order matters. x0 is clamped first, then x1 is pushed at least one pixel past it, so a
    // thin line survives at low resolution; the outer clamp wins at the right edge, where the
    // rectangle may become empty. Afterwards 0 <= x0 <= x1 <= widthPx, which row relies on when it
    // fills without checks. The same goes for y.
    rect.x0 = std::clamp(rect.x0, 0, m_spec.widthPx);
    rect.x1 = std::clamp(std::max(rect.x1, rect.x0 + 1), 0, m_spec.widthPx);
    rect.y0 = std::clamp(rect.y0, 0, m_spec.heightPx);
    rect.y1 = std::clamp(std::max(rect.y1, rect.y0 + 1), 0, m_spec.heightPx);
    m_rects.append(rect);
}

void PageRaster::addDigit(int digit, double x, double y, double w, double h, double s) {
    // Seven segments: a top, b top right, c bottom right, d bottom,
    // e bottom left, f top left, g middle.
    static const int masks[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
    if (digit < 0 || digit > 9) {
        return;
    }
    const int mask = masks[digit];
    const uint8_t r = 20, g = 40, b = 140;
    // Bit 0 is segment a and bit 6 is g: digit 1 has mask 6, that is 2 + 4, so the two right-hand
    // bars are drawn.
    if (mask & 1)
        addRect(x, y, w, s, r, g, b);
    if (mask & 2)
        addRect(x + w - s, y, s, h / 2, r, g, b);
    if (mask & 4)
        addRect(x + w - s, y + h / 2, s, h / 2, r, g, b);
    if (mask & 8)
        addRect(x, y + h - s, w, s, r, g, b);
    if (mask & 16)
        addRect(x, y + h / 2, s, h / 2, r, g, b);
    if (mask & 32)
        addRect(x, y, s, h / 2, r, g, b);
    if (mask & 64)
        addRect(x, y + h / 2 - s / 2, w, s, r, g, b);
}

int PageRaster::rowBytes() const {
    return m_spec.widthPx * (m_spec.colour == PageColour::Full ? 3 : 1);
}

// out must have room for rowBytes() bytes. Painting goes from back to front: white, then the ramp,
// then the rectangles in the order they were added, so a later one covers an earlier one. Each row
// is worked out on its own, so rows may be asked for in any order.
void PageRaster::row(int y, uint8_t* out) const {
    const bool colour = m_spec.colour == PageColour::Full;
    const bool mono = m_spec.colour == PageColour::Mono;
    auto grey = [mono](uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t v = luminance(r, g, b);
        return mono ? uint8_t(v < 128 ? 0 : 255) : v;
    };
    auto fill = [&](int x0, int x1, uint8_t r, uint8_t g, uint8_t b) {
        if (colour) {
            for (int x = x0; x < x1; ++x) {
                out[3 * x] = r;
                out[3 * x + 1] = g;
                out[3 * x + 2] = b;
            }
        } else {
            std::memset(out + x0, grey(r, g, b), size_t(x1 - x0));
        }
    };
    std::memset(out, 255, size_t(rowBytes()));
    if (y >= m_rampY0 && y < m_rampY1 && m_rampX1 > m_rampX0) {
        const int span = m_rampX1 - m_rampX0;
        for (int x = m_rampX0; x < m_rampX1; ++x) {
            const uint8_t t = uint8_t((x - m_rampX0) * 255 / span);
            fill(x, x + 1, t, uint8_t(255 - t), 128);
        }
    }
    for (const Rect& rect : m_rects) {
        if (y >= rect.y0 && y < rect.y1) {
            fill(rect.x0, rect.x1, rect.r, rect.g, rect.b);
        }
    }
}

bool writeJpeg(const QString& path, const PageSpec& spec, int page, int quality,
               const std::atomic<bool>& stop, QString* error) {
    FilePtr file(openForWriting(path, error));
    if (!file) {
        return false;
    }
    return compressJpeg(file.get(), spec, page, quality, stop, error);
}

namespace {

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The handlers are global to the process, and the static makes the change happen once, even with
// several threads. With them null, libtiff prints no messages and failures show through return
// values.
void quietTiff() {
    static const bool once = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)once;
}

}  // namespace

// Writes each page as a TIFF directory of its own. Monochrome pages ignore compression and use
// Group 4 fax coding; the others use JPEG when it is asked for by name and deflate for any other
// value.
bool writeTiff(const QString& path, const PageSpec& spec, int firstPage, int count,
               const QString& compression, const std::atomic<bool>& stop, QString* error) {
    quietTiff();
    // BigTIFF only when the pages could pass the classic format's 4 GiB.
    const qint64 rawBytes =
        qint64(spec.widthPx) * spec.heightPx * (spec.colour == PageColour::Full ? 3 : 1) * count;
    // The test takes the uncompressed size and half the limit, which leaves room to spare. A4 in
    // colour at 300 dpi needs 2480 * 3508 * 3 = 26099520 bytes a page, so 83 pages or more get
    // BigTIFF.
    const char* mode = rawBytes > (qint64(1) << 31) ? "w8" : "w";
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), mode));
    if (!tiff) {
        *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    const bool mono = spec.colour == PageColour::Mono;
    const bool colour = spec.colour == PageColour::Full;
    const bool jpeg = !mono && compression == QLatin1String("jpeg");
    std::vector<uint8_t> row(size_t(spec.widthPx) * (colour ? 3 : 1));
    std::vector<uint8_t> packed(size_t((spec.widthPx + 7) / 8));
    for (int i = 0; i < count; ++i) {
        TIFF* t = tiff.get();
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(spec.widthPx));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(spec.heightPx));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(spec.dpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(spec.dpi));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(i), uint16_t(count));
        if (mono) {
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(spec.heightPx));
        } else {
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kTiffRowsPerStrip);
            if (jpeg) {
                TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
                // libtiff knows this field once the JPEG codec is chosen, so COMPRESSION has to be
                // set first; the deflate level below depends on the same order.
                TIFFSetField(t, TIFFTAG_JPEGQUALITY, kTiffJpegQuality);
            } else {
                TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
                TIFFSetField(t, TIFFTAG_ZIPQUALITY, kTiffDeflateLevel);
            }
        }
        const PageRaster raster(spec, firstPage + i);
        for (int y = 0; y < spec.heightPx; ++y) {
            if (y % kStopCheckRows == 0 && stop.load()) {
                *error = QStringLiteral("stopped");
                return false;
            }
            raster.row(y, row.data());
            uint8_t* line = row.data();
            if (mono) {
                std::fill(packed.begin(), packed.end(), 0);
                for (int x = 0; x < spec.widthPx; ++x) {
                    if (row[size_t(x)] < 128) {
                        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in
                        // byte 1. The buffer is cleared for each row because this loop sets bits
                        // and clears none.
                        packed[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                    }
                }
                line = packed.data();
            }
            if (TIFFWriteScanline(t, line, uint32_t(y), 0) < 0) {
                *error = QStringLiteral("tiff: cannot write %1").arg(path);
                return false;
            }
        }
        if (!TIFFWriteDirectory(t)) {
            *error = QStringLiteral("tiff: cannot finish page %1 of %2").arg(i + 1).arg(path);
            return false;
        }
    }
    return true;
}

// Writes the objects in number order and notes each offset for the table at the end, so the file
// goes out in one pass without seeking.
bool writePdf(const QString& path, const PageSpec& spec, int firstPage, int count, int quality,
              const std::atomic<bool>& stop, QString* error) {
    FilePtr file(openForWriting(path, error));
    if (!file) {
        return false;
    }
    FILE* out = file.get();
    // Objects: 1 catalog, 2 page tree; page i has its page (3 + 4i), content
    // stream (4 + 4i), image (5 + 4i) and the image's length (6 + 4i).
    const int objects = 3 + 4 * count;
    // Two pages give 11 entries: 0 for the head of the free list, 1 and 2 shared, 3 to 6 for the
    // first page and 7 to 10 for the second.
    std::vector<long> offsets(size_t(objects), 0);
    auto begin = [&](int number) {
        offsets[size_t(number)] = std::ftell(out);
        std::fprintf(out, "%d 0 obj\n", number);
    };
    // Numbers through QByteArray: the C library's would follow the locale.
    const QByteArray widthPt =
        QByteArray::number(spec.widthMm / kMmPerInch * kPointsPerInch, 'f', 2);
    const QByteArray heightPt =
        QByteArray::number(spec.heightMm / kMmPerInch * kPointsPerInch, 'f', 2);
    const bool colour = spec.colour == PageColour::Full;

    std::fprintf(out, "%%PDF-1.4\n%%\xE2\xE3\xCF\xD3\n");
    begin(1);
    std::fprintf(out, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    begin(2);
    std::fprintf(out, "<< /Type /Pages /Count %d /Kids [", count);
    for (int i = 0; i < count; ++i) {
        std::fprintf(out, " %d 0 R", 3 + 4 * i);
    }
    std::fprintf(out, " ] >>\nendobj\n");
    for (int i = 0; i < count; ++i) {
        const int page = 3 + 4 * i;
        begin(page);
        std::fprintf(out,
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] "
                     "/Resources << /XObject << /Im0 %d 0 R >> >> /Contents %d 0 R >>\nendobj\n",
                     widthPt.constData(), heightPt.constData(), page + 2, page + 1);
        char content[128];
        // The matrix scales the 1 by 1 image to the full page, 595.28 by 841.89 points for A4.
        const int contentLength =
            std::snprintf(content, sizeof content, "q %s 0 0 %s 0 0 cm /Im0 Do Q\n",
                          widthPt.constData(), heightPt.constData());
        begin(page + 1);
        std::fprintf(out, "<< /Length %d >>\nstream\n%s\nendstream\nendobj\n", contentLength,
                     content);
        begin(page + 2);
        std::fprintf(out,
                     "<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace %s "
                     "/BitsPerComponent 8 /Filter /DCTDecode /Length %d 0 R >>\nstream\n",
                     spec.widthPx, spec.heightPx, colour ? "/DeviceRGB" : "/DeviceGray", page + 3);
        const long start = std::ftell(out);
        if (!compressJpeg(out, spec, firstPage + i, quality, stop, error)) {
            return false;
        }
        // The size is known once compression is done, so the image dictionary refers to object
        // page + 3, which is written here. The count is complete because jpeg_finish_compress
        // hands its last buffered bytes to the file first.
        const long length = std::ftell(out) - start;
        std::fprintf(out, "\nendstream\nendobj\n");
        begin(page + 3);
        std::fprintf(out, "%ld\nendobj\n", length);
    }
    const long xref = std::ftell(out);
    std::fprintf(out, "xref\n0 %d\n0000000000 65535 f \n", objects);
    for (int n = 1; n < objects; ++n) {
        // Each entry must be exactly 20 bytes, which is why the offset is padded to ten digits and
        // a space stands before the newline.
        std::fprintf(out, "%010ld 00000 n \n", offsets[size_t(n)]);
    }
    std::fprintf(out, "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%ld\n%%%%EOF\n", objects,
                 xref);
    if (std::ferror(out) != 0) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

}  // namespace kozusim
