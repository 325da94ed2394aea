/*
 * Enlarges JPEGs through Qt's decoder, and TIFF pages through a bilinear filter of its own that
 * works row by row. For a TIFF page, tapsFor works out the source samples and weights of both
 * axes, setPageFields describes the output page, and enlargePage blends the rows and ends the
 * page. The fields have to be set before the page's first row is written. Both public functions
 * check the factor first and rename their temporary files last.
 */
#include "picConvert/picscale.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <tiffio.h>

#include "common/clientlog.h"
#include "picConvert/filebeside.h"
#include "picConvert/tiffpagejpeg.h"

namespace kozu::scanner::picconvert {
namespace {

// Widest or tallest enlarged page accepted, in pixels.
constexpr uint64_t kMaxScaledSide = 1u << 20;
// Raw page bytes beyond which the enlarged TIFF is written as BigTIFF.
constexpr uint64_t kClassicTiffBytes = uint64_t(1) << 31;
// Fixed-point unit of the interpolation weights.
constexpr int kWeightOne = 256;

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Where each output sample of an axis takes its two source samples and the
// second one's weight: bilinear with pixel centres lined up.
struct Taps {
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    std::vector<int> weight;
};

// Maps an output sample's centre back to the source: the whole part picks the first sample, the
// fraction becomes the second one's weight. With 3 samples and factor 2, output 1 lies at 1.5 / 2
// - 0.5 = 0.25, giving samples 0 and 1 with weight 64; output 5 lies at 2.25, where both samples
// are 2 and the weight no longer matters. The indices never decrease, which lets enlargePage read
// rows forward only.
Taps tapsFor(uint32_t sourceLength, int factor) {
    Taps taps;
    const uint32_t length = sourceLength * uint32_t(factor);
    taps.first.resize(length);
    taps.second.resize(length);
    taps.weight.resize(length);
    for (uint32_t i = 0; i < length; ++i) {
        // The first output centres lie before the first source centre: -0.25 for output 0 at
        // factor 2. Without the clamp the weight would be negative and the blend would
        // extrapolate.
        const double at = std::max(0.0, (i + 0.5) / factor - 0.5);
        const uint32_t low = std::min(uint32_t(at), sourceLength - 1);
        taps.first[i] = low;
        taps.second[i] = std::min(low + 1, sourceLength - 1);
        taps.weight[i] = int(std::lround((at - low) * kWeightOne));
    }
    return taps;
}

void setPageFields(TIFF* out, const TiffPageFormat& format, int factor, int index, int count) {
    const uint32_t width = format.width * uint32_t(factor);
    const uint32_t height = format.height * uint32_t(factor);
    TIFFSetField(out, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Resolution grows with the pixel count, so the printed size stays: 1200 pixels at 600 dpi and
    // 2400 at 1200 dpi are both 2 inches.
    TIFFSetField(out, TIFFTAG_XRESOLUTION, float(format.xDpi * factor));
    TIFFSetField(out, TIFFTAG_YRESOLUTION, float(format.yDpi * factor));
    TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(out, TIFFTAG_PAGENUMBER, uint16_t(index), uint16_t(count));
    if (format.bilevel) {
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
        // A set bit means black here, which is how enlargePage packs its bilevel rows.
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
        return;
    }
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, format.grey ? 1 : 3);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, format.grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, uint32_t(kScaledTiffRowsPerStrip));
    // Quality and predictor belong to the codec, so libtiff knows them only once the compression
    // has been set.
    if (format.jpegCoded) {
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(out, TIFFTAG_JPEGQUALITY, kScaledJpegQuality);
    } else {
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(out, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
}

// One page enlarged from `rows` into the current directory of `out`; two
// source rows and one output row are all it holds.
bool enlargePage(TiffRows& rows, const TiffPageFormat& format, int factor, TIFF* out) {
    const int channels = format.grey ? 1 : 3;
    const Taps across = tapsFor(format.width, factor);
    const Taps down = tapsFor(format.height, factor);
    const size_t sourceBytes = size_t(format.width) * channels;
    const uint32_t outWidth = format.width * uint32_t(factor);
    std::vector<uint8_t> upper(sourceBytes);
    std::vector<uint8_t> lower(sourceBytes);
    std::vector<uint8_t> blended(sourceBytes);
    // Source rows are read as one byte a sample even for a bilevel page; only the output is
    // packed, 10 pixels into (10 + 7) / 8 = 2 bytes.
    std::vector<uint8_t> line(format.bilevel ? (outWidth + 7) / 8 : size_t(outWidth) * channels);
    int64_t pulled = -1;  // the source row in `lower`

    for (uint32_t y = 0; y < down.first.size(); ++y) {
        // Pulls rows in order until the second row needed is in `lower` and the one before it in
        // `upper`. For y = 0 this takes rows 0 and 1 if the page has more than one.
        while (pulled < int64_t(down.second[y])) {
            const unsigned char* row = rows.next(uint32_t(pulled + 1));
            if (row == nullptr) {
                CLIENT_LOG_WARN("tiff row {} not readable", pulled + 1);
                return false;
            }
            upper.swap(lower);
            std::copy(row, row + sourceBytes, lower.begin());
            ++pulled;
        }
        // At the last source row both taps are the same row, which sits in `lower`; `upper` then
        // holds the row before it.
        const uint8_t* a = down.first[y] == uint32_t(pulled) ? lower.data() : upper.data();
        const uint8_t* b = lower.data();
        const int wy = down.weight[y];
        for (size_t i = 0; i < sourceBytes; ++i) {
            // Half a unit is added so that the division rounds to nearest: 100 and 200 at weight
            // 64 give (19200 + 12800 + 128) / 256 = 125.
            blended[i] =
                uint8_t((a[i] * (kWeightOne - wy) + b[i] * wy + kWeightOne / 2) / kWeightOne);
        }
        if (format.bilevel) {
            // Bits are only switched on below, so black left from the previous row has to go.
            std::fill(line.begin(), line.end(), 0);
        }
        for (uint32_t x = 0; x < outWidth; ++x) {
            const int wx = across.weight[x];
            const size_t left = size_t(across.first[x]) * channels;
            const size_t right = size_t(across.second[x]) * channels;
            for (int c = 0; c < channels; ++c) {
                const int value = (blended[left + c] * (kWeightOne - wx) + blended[right + c] * wx +
                                   kWeightOne / 2) /
                                  kWeightOne;
                if (!format.bilevel) {
                    line[size_t(x) * channels + c] = uint8_t(value);
                } else if (value < 128) {
                    line[x / 8] |= uint8_t(0x80 >> (x % 8));  // 1 is black
                }
            }
        }
        if (TIFFWriteScanline(out, line.data(), y, 0) < 0) {
            CLIENT_LOG_WARN("tiff write row {} fail", y);
            return false;
        }
    }
    // Ends this page and leaves a fresh directory for the next one's fields.
    return TIFFWriteDirectory(out) != 0;
}

bool factorAccepted(int factor) {
    if (factor < 1 || factor > kMaxScaleFactor) {
        CLIENT_LOG_WARN("scale factor {} not supported", factor);
        return false;
    }
    return true;
}

}  // namespace

bool enlargeJpegFiles(const QVector<QString>& files, int factor) {
    if (files.isEmpty() || !factorAccepted(factor)) {
        return false;
    }
    std::vector<std::unique_ptr<QTemporaryFile>> temps;
    QImageReader reader;
    for (const QString& file : files) {
        reader.setFileName(file);
        const QSize size = reader.size();
        CLIENT_LOG_INFO("size wi {} hei {}", size.width(), size.height());
        const QSize scaled = size * factor;
        CLIENT_LOG_INFO("size scale wi {} hei {}", scaled.width(), scaled.height());
        bool saved = false;
        auto temp = tempBeside(file);
        // The size is known before decoding, so an oversized picture is refused before its pixels
        // take memory.
        if (size.isValid() && uint64_t(scaled.width()) <= kMaxScaledSide &&
            uint64_t(scaled.height()) <= kMaxScaledSide && temp) {
            // The reader decodes straight to the enlarged size.
            reader.setScaledSize(scaled);
            QImage picture = reader.read();
            if (!picture.isNull()) {
                picture.setDotsPerMeterX(picture.dotsPerMeterX() * factor);
                picture.setDotsPerMeterY(picture.dotsPerMeterY() * factor);
                QImageWriter writer(temp.get(), "jpeg");
                writer.setQuality(kScaledJpegQuality);
                // Flushing here brings a failed write to light before any source is replaced.
                saved = writer.write(picture) && temp->flush();
            }
        }
        CLIENT_LOG_WARN("save dpi 1200 ret {}", saved);
        if (!saved) {
            // The pictures enlarged so far go with their temporary files.
            return false;
        }
        temps.push_back(std::move(temp));
    }
    return renameOver(temps, files);
}

bool enlargeTiffFile(const QString& path, int factor) {
    if (!factorAccepted(factor)) {
        return false;
    }
    TiffPageJpeg pages(path);
    const int count = pages.pageCount();
    if (count < 1) {
        CLIENT_LOG_INFO("image not find or not support in {}", path.toStdString());
        return false;
    }
    CLIENT_LOG_INFO("read pic success counts is {}", count);
    auto temp = tempBeside(path);
    if (!temp) {
        return false;
    }
    TiffPageFormat first;
    if (!pages.openRows(0, first)) {
        CLIENT_LOG_INFO("image not find or not support in {}", path.toStdString());
        return false;
    }
    const uint64_t pageBytes =
        uint64_t(first.width) * first.height * factor * factor * (first.grey ? 1 : 3);
    // Classic TIFF offsets have 32 bits, so a large result needs BigTIFF, chosen when the file is
    // opened. The estimate counts raw bytes and takes the first page's format for the others: 4960
    // x 7016 in colour at factor 2 is 417592320 bytes, so 5 pages stay classic and 6 pass 2^31.
    const char* mode = pageBytes * uint64_t(count) > kClassicTiffBytes ? "w8" : "w";
    {
        // Closed at the end of this block, so that the page count below reads a finished file.
        std::unique_ptr<TIFF, TiffCloser> out(
            TIFFOpen(QFile::encodeName(temp->fileName()).constData(), mode));
        if (!out) {
            CLIENT_LOG_WARN("cannot write {}", temp->fileName().toStdString());
            return false;
        }
        for (int i = 0; i < count; ++i) {
            TiffPageFormat format;
            const std::unique_ptr<TiffRows> rows = pages.openRows(i, format);
            // Compared in 64 bits, because setPageFields and tapsFor multiply in 32.
            if (!rows || uint64_t(format.width) * factor > kMaxScaledSide ||
                uint64_t(format.height) * factor > kMaxScaledSide) {
                CLIENT_LOG_WARN("tif page {} not readable", i + 1);
                return false;
            }
            setPageFields(out.get(), format, factor, i, count);
            if (!enlargePage(*rows, format, factor, out.get())) {
                CLIENT_LOG_WARN("tif page {} scale fail", i + 1);
                return false;
            }
            CLIENT_LOG_INFO("{}", format.height * uint32_t(factor));
        }
        // TIFFClose returns no result, so a failed write has to be caught here.
        if (TIFFFlush(out.get()) == 0) {
            CLIENT_LOG_WARN("tif flush fail {}", temp->fileName().toStdString());
            return false;
        }
    }
    // Every page must be there before the source goes.
    if (TiffPageJpeg(temp->fileName()).pageCount() != count) {
        CLIENT_LOG_WARN("scaled tif lacks pages {}", path.toStdString());
        return false;
    }
    const bool replaced = renameOver(*temp, path);
    CLIENT_LOG_INFO("{}", replaced);
    return replaced;
}

}  // namespace kozu::scanner::picconvert
