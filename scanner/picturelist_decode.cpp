// Decoding a result's files into reduced matrices. A JPEG is decoded by
// libjpeg at a reduced scale (its DCT scaling), so that a large page is never
// held at full size and most of the inverse transform is skipped; the
// other kinds go through OpenCV. A TIFF is read one page at a time.

#include <QByteArray>
#include <QFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "picturelist.h"

namespace kozu::scanner::pictures {

namespace {

// libjpeg scales output by num / kJpegScaleDenom, num from 1 to the denom.
constexpr unsigned kJpegScaleDenom = 8;
// JPEG files larger than this are decoded by OpenCV from the file.
constexpr qint64 kMaxJpegBytesInMemory = qint64(256) * 1024 * 1024;
// The Exif orientation tag.
constexpr unsigned kExifOrientationTag = 0x0112;

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void quietJpegMessage(j_common_ptr) {}

// One decompression; each step below sets its own jump point and touches no
// C++ object with a destructor between the jump point and libjpeg's calls.
struct JpegReader {
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    bool created = false;

    JpegReader() = default;
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader() {
        if (created) {
            jpeg_destroy_decompress(&cinfo);
        }
    }
};

bool readJpegHeader(JpegReader& reader, const unsigned char* data, unsigned long size) {
    reader.cinfo.err = jpeg_std_error(&reader.error.mgr);
    reader.error.mgr.error_exit = onJpegError;
    reader.error.mgr.output_message = quietJpegMessage;
    if (setjmp(reader.error.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&reader.cinfo);
    reader.created = true;
    jpeg_mem_src(&reader.cinfo, data, size);
    jpeg_save_markers(&reader.cinfo, JPEG_APP0 + 1, 0xFFFF);
    return jpeg_read_header(&reader.cinfo, TRUE) == JPEG_HEADER_OK;
}

bool startJpegAt(JpegReader& reader, unsigned scaleNum) {
    if (setjmp(reader.error.jump) != 0) {
        return false;
    }
    reader.cinfo.scale_num = scaleNum;
    reader.cinfo.scale_denom = kJpegScaleDenom;
    reader.cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&reader.cinfo);
    return true;
}

bool decompressJpegInto(JpegReader& reader, unsigned char* pixels, size_t step) {
    if (setjmp(reader.error.jump) != 0) {
        return false;
    }
    if (!jpeg_start_decompress(&reader.cinfo)) {
        return false;
    }
    while (reader.cinfo.output_scanline < reader.cinfo.output_height) {
        JSAMPROW row = pixels + step * reader.cinfo.output_scanline;
        if (jpeg_read_scanlines(&reader.cinfo, &row, 1) != 1) {
            return false;
        }
    }
    jpeg_finish_decompress(&reader.cinfo);
    return true;
}

unsigned readExifWord(const unsigned char* p, bool bigEndian, int bytes) {
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        value |= unsigned(p[i]) << shift;
    }
    return value;
}

// The Exif orientation of a JPEG's APP1 marker, 1 (as stored) when there is
// none or the marker cannot be read.
unsigned exifOrientation(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next) {
        const unsigned char* d = marker->data;
        const size_t n = marker->data_length;
        if (marker->marker != JPEG_APP0 + 1 || n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) {
            continue;
        }
        const unsigned char* tiff = d + 6;
        const size_t size = n - 6;
        const bool big = tiff[0] == 'M' && tiff[1] == 'M';
        if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) {
            return 1;
        }
        const size_t ifd = readExifWord(tiff + 4, big, 4);
        if (ifd > size || size - ifd < 2) {
            return 1;
        }
        const unsigned entries = readExifWord(tiff + ifd, big, 2);
        for (unsigned e = 0; e < entries; ++e) {
            const size_t at = ifd + 2 + size_t(e) * 12;
            if (at > size || size - at < 12) {
                return 1;
            }
            if (readExifWord(tiff + at, big, 2) == kExifOrientationTag) {
                return readExifWord(tiff + at + 8, big, 2);
            }
        }
        return 1;
    }
    return 1;
}

// The smallest eighths scale whose output still covers the target size.
unsigned jpegScaleFor(JpegReader& reader, QSize target) {
    for (unsigned num = 1; num < kJpegScaleDenom; ++num) {
        if (!startJpegAt(reader, num)) {
            return 0;
        }
        if (int(reader.cinfo.output_width) >= target.width() &&
            int(reader.cinfo.output_height) >= target.height()) {
            return num;
        }
    }
    return kJpegScaleDenom;
}

enum class JpegOutcome { Decoded, NotDecoded, UseFullReader };

JpegOutcome decodeJpegReduced(const QString& path, int divisor, cv::Mat& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJpegBytesInMemory) {
        return JpegOutcome::UseFullReader;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty()) {
        return JpegOutcome::NotDecoded;
    }
    JpegReader reader;
    if (!readJpegHeader(reader, reinterpret_cast<const unsigned char*>(bytes.constData()),
                        static_cast<unsigned long>(bytes.size()))) {
        // Not a JPEG after all: another reader may know it.
        return JpegOutcome::UseFullReader;
    }
    // Turned pictures and colour spaces libjpeg cannot give as B, G, R are
    // left to OpenCV, which reads them at full size as it always does.
    const J_COLOR_SPACE space = reader.cinfo.jpeg_color_space;
    if (space == JCS_CMYK || space == JCS_YCCK || exifOrientation(reader.cinfo) != 1) {
        return JpegOutcome::UseFullReader;
    }
    const QSize full(int(reader.cinfo.image_width), int(reader.cinfo.image_height));
    if (full.isEmpty()) {
        return JpegOutcome::NotDecoded;
    }
    const QSize target = reducedSize(full, divisor);
    const unsigned num = jpegScaleFor(reader, target);
    if (num == 0 || !startJpegAt(reader, num)) {
        return JpegOutcome::NotDecoded;
    }
    cv::Mat scaled(int(reader.cinfo.output_height), int(reader.cinfo.output_width), CV_8UC3);
    if (!decompressJpegInto(reader, scaled.data, scaled.step)) {
        return JpegOutcome::NotDecoded;
    }
    if (scaled.cols == target.width() && scaled.rows == target.height()) {
        out = scaled;
    } else {
        cv::resize(scaled, out, cv::Size(target.width(), target.height()), 0, 0, cv::INTER_LINEAR);
    }
    return JpegOutcome::Decoded;
}

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

cv::Mat readPictureReduced(const QString& path, int divisor) {
    try {
        if (isJpegSuffix(suffixOf(path))) {
            cv::Mat out;
            switch (decodeJpegReduced(path, divisor, out)) {
                case JpegOutcome::Decoded:
                    return out;
                case JpegOutcome::NotDecoded:
                    return cv::Mat();
                case JpegOutcome::UseFullReader:
                    break;
            }
        }
        const cv::Mat full = cv::imread(nativePath(path), cv::IMREAD_COLOR);
        if (full.empty() || full.cols <= 0 || full.rows <= 0) {
            return cv::Mat();
        }
        return reduce(full, divisor);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
}

int tiffPageCount(const QString& path) {
    try {
        return static_cast<int>(cv::imcount(nativePath(path), cv::IMREAD_ANYCOLOR));
    } catch (const cv::Exception&) {
        return 0;
    }
}

cv::Mat readTiffPageReduced(const QString& path, int index, int divisor) {
    try {
        std::vector<cv::Mat> pages;
        if (index < 0 || !cv::imreadmulti(nativePath(path), pages, index, 1, cv::IMREAD_ANYCOLOR) ||
            pages.empty() || pages.front().empty()) {
            return cv::Mat();
        }
        cv::Mat page = pages.front();
        pages.clear();
        if (page.channels() == 4) {
            cv::cvtColor(page, page, cv::COLOR_BGRA2BGR);
        }
        return reduce(page, divisor);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
}

}  // namespace kozu::scanner::pictures
