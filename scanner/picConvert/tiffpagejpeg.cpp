/*
 * Turns single TIFF pages into JPEG streams or into upright rows of 8-bit grey or RGB samples. A
 * request selects the page's directory, reads its shape and picks one of three row sources:
 * scanlines, RGBA bands, or a whole page held in memory for turning. The encoder then pulls the
 * rows from top to bottom and pushes them through libjpeg into the output device. All of this
 * shares one open TIFF handle with one current directory, so the rows of a page must be used up
 * before another page is asked for. Failures of either library are logged and come back as false
 * or null.
 */
#include "picConvert/tiffpagejpeg.h"

#include <QFile>
#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

#include "common/clientlog.h"

namespace kozu::scanner::picconvert {
namespace {

// Bytes of encoded JPEG collected before they are handed to the output.
constexpr size_t kJpegOutBufferBytes = 64 * 1024;
// Room for one libtiff message.
constexpr size_t kTiffMessageBytes = 1024;
constexpr double kMetresPerInch = 0.0254;
constexpr double kDotsPerMetrePerDotsPerCm = 100.0;

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct TiffOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// libtiff's errors go to the client log, its warnings (unknown tags and the
// like) nowhere; neither reaches libtiff's process-wide handlers.
int onTiffError(TIFF*, void*, const char* module, const char* format, va_list args) {
    char text[kTiffMessageBytes];
    std::vsnprintf(text, sizeof text, format, args);
    CLIENT_LOG_WARN("tiff {}: {}", module != nullptr ? module : "", text);
    // A non-zero result tells libtiff that the message is dealt with, which keeps it from the
    // process-wide handlers.
    return 1;
}

int onTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// ---- The JPEG side ---------------------------------------------------------

// libjpeg's error manager, with the place its error exit jumps back to.
struct JpegErrors {
    jpeg_error_mgr mgr;  // first: libjpeg hands back a pointer to it
    // Set anew by runJpegStep before each step.
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The encoder's output: full buffers go to the device; a device that takes
// less than it was given marks the file failed.
struct JpegSink {
    jpeg_destination_mgr mgr;  // first: libjpeg hands back a pointer to it
    QIODevice* device;
    bool failed;
    JOCTET buffer[kJpegOutBufferBytes];
};

// One encoding with all that libjpeg points at. info.err and info.dest point into this same
// object, so a copy would still use the original's error manager and sink.
struct JpegEncoder {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    JpegSink sink{};
    JpegEncoder() = default;
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;
    // Safe on a never-created or failed encoder: libjpeg frees what it has.
    ~JpegEncoder() { jpeg_destroy_compress(&info); }
};

// libjpeg requires that its error exit does not return. The text is formatted before the jump, so
// that the caller can log it once runJpegStep has returned false.
[[noreturn]] void onJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void onJpegMessage(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    CLIENT_LOG_WARN("jpeg: {}", message);
}

JpegSink* sinkOf(j_compress_ptr info) {
    return reinterpret_cast<JpegSink*>(info->dest);
}

// After one short write the later bytes are dropped, so the device never gets data with a gap in
// it. Encoding itself goes on; encodeRows looks at the flag at the end.
void flushSink(JpegSink* sink, size_t bytes) {
    if (sink->failed || bytes == 0) {
        return;
    }
    const auto size = static_cast<qint64>(bytes);
    if (sink->device->write(reinterpret_cast<const char*>(sink->buffer), size) != size) {
        sink->failed = true;
    }
}

void sinkInit(j_compress_ptr info) {
    JpegSink* sink = sinkOf(info);
    sink->mgr.next_output_byte = sink->buffer;
    sink->mgr.free_in_buffer = kJpegOutBufferBytes;
}

// libjpeg calls this when the buffer is full, so all of it is written without looking at
// free_in_buffer. TRUE is returned even after a failed write, because FALSE would mean a suspended
// output to libjpeg, not an error.
boolean sinkEmpty(j_compress_ptr info) {
    JpegSink* sink = sinkOf(info);
    flushSink(sink, kJpegOutBufferBytes);
    sinkInit(info);
    return TRUE;
}

// Writes what is left in the last, partly filled buffer: with 65000 of the 65536 bytes still free,
// 536 bytes go out.
void sinkTerm(j_compress_ptr info) {
    JpegSink* sink = sinkOf(info);
    flushSink(sink, kJpegOutBufferBytes - sink->mgr.free_in_buffer);
}

struct JpegStart {
    JDIMENSION width;
    JDIMENSION height;
    bool grey;
    UINT16 xDpi;
    UINT16 yDpi;
    int quality;
};

using JpegStep = void (*)(JpegEncoder&, const void*);

// The destination is set after the create call because that call clears the whole struct except
// the error manager and client data.
void createStep(JpegEncoder& encoder, const void*) {
    jpeg_create_compress(&encoder.info);
    encoder.info.dest = &encoder.sink.mgr;
}

void startStep(JpegEncoder& encoder, const void* arg) {
    const auto* start = static_cast<const JpegStart*>(arg);
    jpeg_compress_struct& info = encoder.info;
    info.image_width = start->width;
    info.image_height = start->height;
    info.input_components = start->grey ? 1 : 3;
    info.in_color_space = start->grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space to be set already, and resets the density fields, so the resolution is
    // filled in after it.
    jpeg_set_defaults(&info);
    info.density_unit = 1;  // dots per inch
    info.X_density = start->xDpi;
    info.Y_density = start->yDpi;
    // TRUE keeps the quantisation values within the 8-bit range of baseline JPEG.
    jpeg_set_quality(&info, start->quality, TRUE);
    // TRUE writes all tables into the stream, so that the file can be decoded by itself.
    jpeg_start_compress(&info, TRUE);
}

// libjpeg's row type is not const, but the encoder only reads the samples, so casting the const
// away changes nothing in the source's row.
void rowStep(JpegEncoder& encoder, const void* arg) {
    JSAMPROW row = const_cast<JSAMPROW>(static_cast<const JSAMPLE*>(arg));
    jpeg_write_scanlines(&encoder.info, &row, 1);
}

// Ends the compressed data and makes libjpeg call sinkTerm; without this step the last buffer
// would never reach the device.
void finishStep(JpegEncoder& encoder, const void*) {
    jpeg_finish_compress(&encoder.info);
}

// The one place libjpeg's error exit lands: runs one step and tells whether
// libjpeg gave up inside it. Nothing with a destructor lives between this
// frame and the jump.
bool runJpegStep(JpegEncoder& encoder, JpegStep step, const void* arg) {
    // The jump target is valid only while this frame is alive, so it is set for each step instead
    // of once for the encoder.
    if (setjmp(encoder.errors.jump) != 0) {
        return false;
    }
    step(encoder, arg);
    return true;
}

// ---- The TIFF side ---------------------------------------------------------

struct PageShape {
    uint32_t width = 0;  // as stored
    uint32_t height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    bool grey = false;
    UINT16 xDpi = 0;
    UINT16 yDpi = 0;

    // Orientations from LEFTTOP on swap rows and columns. A page stored 3000 wide and 2000 high
    // with RIGHTTOP is 2000 wide and 3000 high when upright.
    bool turned() const { return orientation >= ORIENTATION_LEFTTOP; }
    uint32_t uprightWidth() const { return turned() ? height : width; }
    uint32_t uprightHeight() const { return turned() ? width : height; }
};

// Dots per inch as a picture read from this page would carry them: the
// page's resolution kept in whole dots per metre, or the default picture
// resolution when the page names none in inches or centimetres.
void setDensity(TIFF* tiff, PageShape& shape) {
    // This one-pixel image is made only to learn the resolution Qt gives a new picture; it stays
    // in force unless both resolution tags and a known unit are found.
    const QImage defaults(1, 1, QImage::Format_Mono);
    int xDpm = defaults.dotsPerMeterX();
    int yDpm = defaults.dotsPerMeterY();
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    float xRes = 0;
    float yRes = 0;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xRes) &&
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yRes)) {
        if (unit == RESUNIT_INCH) {
            // 300 dots per inch give 300 / 0.0254 = 11811 dots per metre after rounding; 118.11
            // dots per centimetre give the same number below.
            xDpm = qRound(xRes / kMetresPerInch);
            yDpm = qRound(yRes / kMetresPerInch);
        } else if (unit == RESUNIT_CENTIMETER) {
            xDpm = qRound(xRes * kDotsPerMetrePerDotsPerCm);
            yDpm = qRound(yRes * kDotsPerMetrePerDotsPerCm);
        }
    }
    // Back to inches: 11811 * 0.0254 = 299.9994, rounded to 300. The bounds keep the value above
    // zero and within the 16 bits of the JPEG density field.
    shape.xDpi = static_cast<UINT16>(qBound(1, qRound(xDpm * kMetresPerInch), 0xffff));
    shape.yDpi = static_cast<UINT16>(qBound(1, qRound(yDpm * kMetresPerInch), 0xffff));
}

bool isGreyPhotometric(uint16_t photometric) {
    return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
}

// Grey output for bilevel and 8-bit grey pages and for palettes of greys
// only; RGB for the rest.
bool isGreyPage(TIFF* tiff, uint16_t photometric, uint16_t bits, uint16_t samples) {
    if (samples != 1 || (bits != 1 && bits != 8)) {
        return false;
    }
    if (isGreyPhotometric(photometric)) {
        return true;
    }
    if (photometric != PHOTOMETRIC_PALETTE) {
        return false;
    }
    // These will point into memory that libtiff owns, so they are not freed here.
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
        return false;
    }
    // A palette has one entry per sample value: 2 for one bit, 256 for eight.
    for (uint32_t i = 0; i < (1u << bits); ++i) {
        // Palette values have 16 bits, but only the high byte reaches the output. Red 0x8000,
        // green 0x80ff and blue 0x8010 therefore count as the same grey, 0x80.
        const int r = red[i] >> 8;
        if (r != green[i] >> 8 || r != blue[i] >> 8) {
            return false;
        }
    }
    return true;
}

// Upright rows of one page, one after the other, as RGB or grey samples.
using RowSource = TiffRows;

// Unpacks libtiff's packed pixels and drops alpha. For grey pages red alone is enough, because
// isGreyPage accepts only pages whose three colours agree. `out` must have room for `count`
// samples, or three times as many for RGB.
void putRgba(const uint32_t* pixels, uint32_t count, bool grey, JSAMPLE* out) {
    for (uint32_t x = 0; x < count; ++x) {
        const uint32_t pixel = pixels[x];
        if (grey) {
            out[x] = static_cast<JSAMPLE>(TIFFGetR(pixel));
        } else {
            out[3 * x] = static_cast<JSAMPLE>(TIFFGetR(pixel));
            out[3 * x + 1] = static_cast<JSAMPLE>(TIFFGetG(pixel));
            out[3 * x + 2] = static_cast<JSAMPLE>(TIFFGetB(pixel));
        }
    }
}

// Plain 8-bit RGB, 8-bit grey and bilevel strips, JPEG-coded ones included,
// read a scanline at a time.
class ScanlineRows : public RowSource {
public:
    // Tells whether libtiff's scanlines already hold samples that next() can pass on or expand
    // with simple arithmetic. Tiled files cannot be read by scanline, and rows come in stored
    // order, so only upright strip pages qualify.
    static bool suits(TIFF* tiff, const PageShape& shape) {
        if (TIFFIsTiled(tiff) || shape.orientation != ORIENTATION_TOPLEFT) {
            return false;
        }
        uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, compression = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        // The photometric tag is read without a default; a page that lacks it is left to BandRows,
        // as is old-style JPEG.
        if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) ||
            compression == COMPRESSION_OJPEG) {
            return false;
        }
        // With a single sample the planar layout makes no difference, so it is not tested here.
        if (samples == 1) {
            return isGreyPhotometric(photometric) && (bits == 1 || bits == 8);
        }
        // YCbCr is accepted only with JPEG coding, because there the constructor can have the
        // codec deliver RGB.
        const bool rgb = photometric == PHOTOMETRIC_RGB ||
                         (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG);
        // The samples must be interleaved, since next() hands RGB lines on unchanged.
        return samples == 3 && bits == 8 && planar == PLANARCONFIG_CONTIG && rgb;
    }

    ScanlineRows(TIFF* tiff, const PageShape& shape) : m_tiff(tiff), m_width(shape.width) {
        uint16_t photometric = 0;
        uint16_t compression = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &m_bits);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        m_whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
        m_grey = shape.grey;
        if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR) {
            // The codec turns the samples into RGB itself.
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        // Asked only after the colour mode is set, because a subsampled YCbCr page has another
        // line size until the codec is told to deliver RGB.
        const tmsize_t lineBytes = TIFFScanlineSize(tiff);
        // Bilevel rows are packed and rounded up to whole bytes: 2481 pixels need (2481 + 7) / 8 =
        // 311 bytes, while as RGB they need 7443.
        const size_t needed =
            m_grey ? (m_bits == 1 ? (size_t(m_width) + 7) / 8 : m_width) : size_t(m_width) * 3;
        // A line shorter than the width calls for would be read past its end. m_line then stays
        // empty, and next() reports every row as unreadable.
        if (lineBytes > 0 && size_t(lineBytes) >= needed) {
            m_line.resize(size_t(lineBytes));
            m_out.resize(size_t(m_width) * (m_grey ? 1 : 3));
        }
    }

    // Rows are meant to be asked for in ascending order, which lets libtiff decode a compressed
    // strip straight through. The returned pointer is good only until the next call, which reuses
    // the buffer.
    const JSAMPLE* next(uint32_t y) override {
        if (m_line.empty() || TIFFReadScanline(m_tiff, m_line.data(), y, 0) < 0) {
            return nullptr;
        }
        if (!m_grey) {
            return m_line.data();
        }
        // When zero means white, each value is inverted to suit JPEG, where zero is black: 0x20
        // becomes 0xdf.
        const uint8_t flip = m_whiteIsZero ? 0xff : 0x00;
        for (uint32_t x = 0; x < m_width; ++x) {
            // The leftmost pixel sits in the highest bit. Pixel 10 is in byte 1, shifted right by
            // 7 - 2 = 5, and becomes 0x00 or 0xff.
            const uint8_t value =
                m_bits == 1 ? ((m_line[x / 8] >> (7 - x % 8)) & 1 ? 0xff : 0x00) : m_line[x];
            m_out[x] = static_cast<JSAMPLE>(value ^ flip);
        }
        return m_out.data();
    }

private:
    // Borrowed: TiffPageJpeg closes it, so these rows must not be used after that object is gone.
    TIFF* m_tiff;
    uint32_t m_width;
    uint16_t m_bits = 0;
    bool m_whiteIsZero = false;
    bool m_grey = false;
    std::vector<uint8_t> m_line;
    std::vector<JSAMPLE> m_out;
};

// libtiff's RGBA reading of one page, rows in stored order.
class RgbaPage {
public:
    bool begin(TIFF* tiff) {
        char message[kTiffMessageBytes] = {};
        if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&m_image, tiff, 0, message)) {
            CLIENT_LOG_WARN("tiff page not readable: {}", message);
            return false;
        }
        // Set only after a successful begin, so that the destructor does not end an image that was
        // never set up.
        m_begun = true;
        // Stored order; turning the page upright is the caller's.
        m_image.orientation = ORIENTATION_TOPLEFT;
        m_image.req_orientation = ORIENTATION_TOPLEFT;
        return true;
    }
    ~RgbaPage() {
        if (m_begun) {
            TIFFRGBAImageEnd(&m_image);
        }
    }
    RgbaPage() = default;
    RgbaPage(const RgbaPage&) = delete;
    RgbaPage& operator=(const RgbaPage&) = delete;

    // Stored rows [first, first + count) into `raster`, `width` pixels each.
    bool read(uint32_t first, uint32_t count, uint32_t width, uint32_t* raster) {
        // The row offset picks the band, so one begun image can serve many reads of the same page.
        m_image.row_offset = static_cast<int>(first);
        m_image.col_offset = 0;
        return TIFFRGBAImageGet(&m_image, raster, width, count) != 0;
    }

private:
    TIFFRGBAImage m_image{};
    bool m_begun = false;
};

// Gives an empty vector when the allocation throws std::bad_alloc. Both callers take empty as a
// failure, so a page too large for memory is reported as unreadable and no exception leaves the
// row source.
std::vector<uint32_t> rasterOf(size_t pixels) {
    std::vector<uint32_t> raster;
    try {
        raster.resize(pixels);
    } catch (const std::bad_alloc&) {
        raster.clear();
    }
    return raster;
}

// Any other upright page through libtiff's RGBA reading, a strip's or a
// tile row's band at a time.
class BandRows : public RowSource {
public:
    BandRows(TIFF* tiff, const PageShape& shape) : m_shape(shape) {
        uint32_t rows = 0;
        if (TIFFIsTiled(tiff)) {
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
        } else {
            TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        }
        // A page without a strip height gets libtiff's default, the largest 32-bit number, which
        // comes down to the page height: one band for the whole page. Zero is raised to 1. The
        // range itself is valid because readShape refuses pages of height zero.
        m_bandRows = std::clamp<uint32_t>(rows, 1, shape.height);
        // When the page cannot be begun, m_band stays empty and next() returns null from the first
        // row on.
        if (m_rgba.begin(tiff)) {
            m_band = rasterOf(size_t(shape.width) * m_bandRows);
            m_out.resize(size_t(shape.width) * (shape.grey ? 1 : 3));
        }
    }

    const JSAMPLE* next(uint32_t y) override {
        if (m_band.empty()) {
            return nullptr;
        }
        // Loads a band when the row is outside the one held; m_filled starts at 0, so the first
        // call always loads. Asked in order, a 200-row page with 64-row bands is read at rows 0,
        // 64, 128 and 192, the last read taking only 8 rows. Each read then starts on a strip or
        // tile boundary.
        if (y >= m_first + m_filled || y < m_first) {
            const uint32_t count = std::min(m_bandRows, m_shape.height - y);
            if (!m_rgba.read(y, count, m_shape.width, m_band.data())) {
                return nullptr;
            }
            m_first = y;
            m_filled = count;
        }
        putRgba(m_band.data() + size_t(y - m_first) * m_shape.width, m_shape.width, m_shape.grey,
                m_out.data());
        return m_out.data();
    }

private:
    PageShape m_shape;
    RgbaPage m_rgba;
    uint32_t m_bandRows = 1;
    uint32_t m_first = 0;
    uint32_t m_filled = 0;
    std::vector<uint32_t> m_band;
    std::vector<JSAMPLE> m_out;
};

// A page stored in another orientation: read whole, then given out upright.
class TurnedRows : public RowSource {
public:
    // Upright rows may run across the stored ones, so the whole page is read here at 4 bytes a
    // pixel: 2480 by 3508 pixels take about 35 MB. The TIFF handle is not needed after the
    // constructor.
    TurnedRows(TIFF* tiff, const PageShape& shape) : m_shape(shape) {
        RgbaPage rgba;
        if (!rgba.begin(tiff)) {
            return;
        }
        m_stored = rasterOf(size_t(shape.width) * shape.height);
        if (m_stored.empty() || !rgba.read(0, shape.height, shape.width, m_stored.data())) {
            m_stored.clear();
            return;
        }
        m_upright.resize(shape.uprightWidth());
        m_out.resize(size_t(shape.uprightWidth()) * (shape.grey ? 1 : 3));
    }

    const JSAMPLE* next(uint32_t y) override {
        if (m_stored.empty()) {
            return nullptr;
        }
        const uint32_t w = m_shape.width;
        const uint32_t h = m_shape.height;
        for (uint32_t x = 0; x < m_shape.uprightWidth(); ++x) {
            uint32_t row = y;
            uint32_t col = x;
            // Finds the stored pixel for upright position (x, y). With RIGHTTOP and a stored page
            // 3 wide and 2 high, the upright page is 2 wide and 3 high: (0, 0) comes from row 1,
            // column 0, and (1, 2) from row 0, column 2.
            switch (m_shape.orientation) {
                case ORIENTATION_TOPRIGHT:
                    col = w - 1 - x;
                    break;
                case ORIENTATION_BOTRIGHT:
                    row = h - 1 - y;
                    col = w - 1 - x;
                    break;
                case ORIENTATION_BOTLEFT:
                    row = h - 1 - y;
                    break;
                case ORIENTATION_LEFTTOP:
                    row = x;
                    col = y;
                    break;
                case ORIENTATION_RIGHTTOP:
                    row = h - 1 - x;
                    col = y;
                    break;
                case ORIENTATION_RIGHTBOT:
                    row = h - 1 - x;
                    col = w - 1 - y;
                    break;
                case ORIENTATION_LEFTBOT:
                    row = x;
                    col = w - 1 - y;
                    break;
                default:
                    break;
            }
            m_upright[x] = m_stored[size_t(row) * w + col];
        }
        putRgba(m_upright.data(), m_shape.uprightWidth(), m_shape.grey, m_out.data());
        return m_out.data();
    }

private:
    PageShape m_shape;
    std::vector<uint32_t> m_stored;
    std::vector<uint32_t> m_upright;
    std::vector<JSAMPLE> m_out;
};

// Reads what the row sources need from the current directory, so the page must be selected first.
// A missing or zero width or height is refused, since band sizes and buffers are worked out from
// them.
bool readShape(TIFF* tiff, PageShape& shape) {
    uint16_t bits = 0, samples = 0, photometric = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &shape.width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &shape.height) || shape.width == 0 ||
        shape.height == 0) {
        return false;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &shape.orientation);
    // An orientation value outside the eight defined ones is treated as upright.
    if (shape.orientation < ORIENTATION_TOPLEFT || shape.orientation > ORIENTATION_LEFTBOT) {
        shape.orientation = ORIENTATION_TOPLEFT;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // A missing tag leaves 0, which equals PHOTOMETRIC_MINISWHITE, so a one-sample page of 1 or 8
    // bits still counts as grey.
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    shape.grey = isGreyPage(tiff, photometric, bits, samples);
    setDensity(tiff, shape);
    return true;
}

// Encodes all rows of one page. On failure part of a JPEG may already be in `out`, so the caller
// has to discard it, as it would after a false from writePage.
bool encodeRows(RowSource& rows, const PageShape& shape, QIODevice& out, int quality) {
    auto encoder = std::make_unique<JpegEncoder>();
    // The error manager must be in place before the first libjpeg call, which may already fail.
    // jpeg_std_error fills in every handler, so the two replacements come after it.
    encoder->info.err = jpeg_std_error(&encoder->errors.mgr);
    encoder->errors.mgr.error_exit = onJpegError;
    encoder->errors.mgr.output_message = onJpegMessage;
    encoder->sink.device = &out;
    encoder->sink.mgr.init_destination = sinkInit;
    encoder->sink.mgr.empty_output_buffer = sinkEmpty;
    encoder->sink.mgr.term_destination = sinkTerm;

    const JpegStart start{
        shape.uprightWidth(), shape.uprightHeight(), shape.grey, shape.xDpi, shape.yDpi, quality};
    // libjpeg checks the picture here; a side of more than 65500 pixels, for example, ends in its
    // error exit and so in false.
    if (!runJpegStep(*encoder, createStep, nullptr) || !runJpegStep(*encoder, startStep, &start)) {
        CLIENT_LOG_WARN("jpeg start fail: {}", encoder->errors.message);
        return false;
    }
    // libjpeg expects exactly the announced number of rows, so one unreadable row gives up the
    // whole page.
    for (uint32_t y = 0; y < shape.uprightHeight(); ++y) {
        const JSAMPLE* row = rows.next(y);
        if (row == nullptr) {
            CLIENT_LOG_WARN("tiff row {} not readable", y);
            return false;
        }
        if (!runJpegStep(*encoder, rowStep, row)) {
            CLIENT_LOG_WARN("jpeg row fail: {}", encoder->errors.message);
            return false;
        }
    }
    if (!runJpegStep(*encoder, finishStep, nullptr)) {
        CLIENT_LOG_WARN("jpeg finish fail: {}", encoder->errors.message);
        return false;
    }
    // Checked after the finish step because the last buffer is written only there, and a failed
    // device write does not stop libjpeg.
    return !encoder->sink.failed;
}

}  // namespace

// Owns the open file. The handle stays null when the file could not be opened, which rowsOf tests
// before any use.
struct TiffPageJpeg::Tiff {
    std::unique_ptr<TIFF, TiffCloser> handle;
};

TiffPageJpeg::TiffPageJpeg(const QString& tiffPath) : m_tiff(std::make_unique<Tiff>()) {
    // "m": read through ordinary reads, not a mapping of the whole file, so
    // that only the page being read is held.
    const std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) {
        return;
    }
    // The handlers are set before opening, so that errors met while opening also reach the log.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onTiffError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onTiffWarning, nullptr);
    m_tiff->handle.reset(TIFFOpenExt(QFile::encodeName(tiffPath).constData(), "rm", options.get()));
    if (m_tiff->handle) {
        // Counting walks the file's chain of directories, so it is done once and kept for the
        // index checks.
        m_pageCount = static_cast<int>(TIFFNumberOfDirectories(m_tiff->handle.get()));
    }
}

// Defined here, where Tiff is a complete type, as the unique_ptr needs in order to delete it.
TiffPageJpeg::~TiffPageJpeg() = default;

namespace {

// Selects page `index`, fills `shape` and chooses the row source. Null means a bad index or an
// unreadable directory; a source that is returned can still fail at its first row. Selecting moves
// the shared handle, so rows opened earlier must no longer be read.
std::unique_ptr<RowSource> rowsOf(TIFF* tiff, int pageCount, int index, PageShape& shape) {
    if (tiff == nullptr || index < 0 || index >= pageCount ||
        !TIFFSetDirectory(tiff, static_cast<tdir_t>(index)) || !readShape(tiff, shape)) {
        return nullptr;
    }
    if (shape.orientation != ORIENTATION_TOPLEFT) {
        return std::make_unique<TurnedRows>(tiff, shape);
    }
    // Scanlines come first because they need just one line in memory. An RGB strip page goes this
    // way; a palette page or a tiled one goes through RGBA bands.
    if (ScanlineRows::suits(tiff, shape)) {
        return std::make_unique<ScanlineRows>(tiff, shape);
    }
    return std::make_unique<BandRows>(tiff, shape);
}

}  // namespace

bool TiffPageJpeg::writePage(int index, QIODevice& out, int quality) {
    PageShape shape;
    const std::unique_ptr<RowSource> rows = rowsOf(m_tiff->handle.get(), m_pageCount, index, shape);
    return rows && encodeRows(*rows, shape, out, quality);
}

// Like writePage, but hands the rows to the caller. `format` is filled only on success. The caller
// must keep this object alive and ask it for no other page while reading the rows.
std::unique_ptr<TiffRows> TiffPageJpeg::openRows(int index, TiffPageFormat& format) {
    PageShape shape;
    TIFF* tiff = m_tiff->handle.get();
    std::unique_ptr<RowSource> rows = rowsOf(tiff, m_pageCount, index, shape);
    if (!rows) {
        return nullptr;
    }
    uint16_t bits = 0;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    format.width = shape.uprightWidth();
    format.height = shape.uprightHeight();
    format.grey = shape.grey;
    // A one-bit page whose two palette entries are greys counts as bilevel too.
    format.bilevel = shape.grey && bits == 1;
    // A quarter turn exchanges the two resolutions together with width and height.
    format.xDpi = shape.turned() ? shape.yDpi : shape.xDpi;
    format.yDpi = shape.turned() ? shape.xDpi : shape.yDpi;
    format.jpegCoded = compression == COMPRESSION_JPEG;
    return rows;
}

}  // namespace kozu::scanner::picconvert
