/*
 * Builds a PDF with one page per picture. planPages first reads the headers and picks how a
 * picture is stored: the bytes of a plain grey or YCbCr JPEG as they are, anything else as decoded
 * RGB rows. writePicturePdf then lays out the pages with callbacks that open the pictures only
 * when qpdf asks for the stream data, so the files must stay unchanged until it returns. Failures
 * in callbacks and in the output device are kept in flags and checked after writing.
 */
#include "picConvert/picturepdf.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "common/clientlog.h"

namespace kozu::scanner::picconvert {

namespace {

// A JPEG's bytes go into the document in pieces of this size.
constexpr qint64 kCopyChunkBytes = qint64(1) << 20;
// Bits a sample of every image the document holds.
constexpr int kBitsPerSample = 8;

// `mgr` comes first, so the pointer libjpeg keeps to it also points at the whole JpegError;
// onJpegError casts it back to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg's own handler would end the process, and error_exit must not return, so control jumps
// back into readHeader.
[[noreturn]] void onJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void quietJpegMessage(j_common_ptr) {}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the header into `facts`. Holds no object with a destructor between
// the jump point and libjpeg's calls.
void readHeader(std::FILE* file, JpegFacts& facts) {
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = onJpegError;
    error.mgr.output_message = quietJpegMessage;
    // Set before jpeg_create_decompress, so that an error from there on lands here. The struct was
    // zeroed, so destroying it works even when its creation failed.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        facts = JpegFacts();
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        facts.isJpeg = true;
        facts.size = QSize(int(cinfo.image_width), int(cinfo.image_height));
        facts.components = cinfo.num_components;
        const J_COLOR_SPACE space = cinfo.jpeg_color_space;
        // Only these kinds fit what imageDictionary can declare: 8-bit samples in DeviceGray, or
        // in DeviceRGB once the PDF reader has converted YCbCr. Others, such as CMYK, are decoded
        // through QImageReader.
        facts.carriedAsIs = cinfo.data_precision == kBitsPerSample && !facts.size.isEmpty() &&
                            ((space == JCS_GRAYSCALE && cinfo.num_components == 1) ||
                             (space == JCS_YCbCr && cinfo.num_components == 3));
    }
    jpeg_destroy_decompress(&cinfo);
}

// One page of the document: the file and how its picture is stored.
struct PagePicture {
    QString path;
    QSize size;
    bool jpeg = false;  // carried as it is
    bool grey = false;
};

// Copies the file's bytes into the pipeline. False when it cannot be read.
bool pipeFileBytes(const QString& path, Pipeline* pipeline) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The extra byte keeps the buffer from being empty for a file of size 0. A 300-byte file gets
    // 301 bytes, and the read that returns 0 ends the loop.
    std::vector<char> chunk(static_cast<size_t>(std::min(kCopyChunkBytes, file.size() + 1)));
    for (;;) {
        const qint64 got = file.read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        pipeline->write(reinterpret_cast<const unsigned char*>(chunk.data()), size_t(got));
    }
    pipeline->finish();
    return true;
}

// Decodes the picture and gives its pixels, 8-bit R, G, B rows (transparent
// parts on white, as on paper). False when it does not decode to the size
// its header promised.
bool pipeDecodedPixels(const PagePicture& page, Pipeline* pipeline) {
    QImageReader reader(page.path);
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    // The stream's /Width and /Height already come from the planned size, so rows of another size
    // would not match them.
    if (picture.isNull() || picture.size() != page.size) {
        return false;
    }
    if (picture.hasAlphaChannel()) {
        QImage onWhite(picture.size(), QImage::Format_RGB888);
        onWhite.fill(Qt::white);
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = onWhite;
    } else {
        picture = picture.convertToFormat(QImage::Format_RGB888);
    }
    // Only the pixels, without the padding QImage puts after a row: 5 pixels give 15 bytes of a
    // 16-byte scan line.
    const size_t rowBytes = size_t(picture.width()) * 3;
    for (int y = 0; y < picture.height(); ++y) {
        pipeline->write(picture.constScanLine(y), rowBytes);
    }
    pipeline->finish();
    return true;
}

// The document's bytes into the caller's device.
class DevicePipeline : public Pipeline {
public:
    explicit DevicePipeline(QIODevice& device)
        : Pipeline("picture pdf", nullptr), m_device(device) {}
    void write(unsigned char const* data, size_t len) override {
        // write cannot return a failure to qpdf, so the first short write is remembered and later
        // data is dropped.
        if (m_ok &&
            m_device.write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len)) {
            m_ok = false;
        }
    }
    void finish() override {}
    bool ok() const { return m_ok; }

private:
    QIODevice& m_device;
    bool m_ok = true;
};

// What the document will hold for each picture, from headers only.
bool planPages(const QVector<QString>& pictures, std::vector<PagePicture>& pages) {
    pages.reserve(size_t(pictures.size()));
    for (const QString& path : pictures) {
        PagePicture page;
        page.path = path;
        const JpegFacts facts = readJpegFacts(path);
        if (facts.carriedAsIs) {
            page.jpeg = true;
            page.grey = facts.components == 1;
            page.size = facts.size;
        } else {
            QImageReader reader(path);
            reader.setDecideFormatFromContent(true);
            page.size = reader.size();
        }
        // One picture without a readable size refuses the whole document, before a byte has gone
        // to the output.
        if (page.size.isEmpty()) {
            CLIENT_LOG_WARN("pixmap is nulll");
            CLIENT_LOG_WARN("picture {} not read", path.toStdString());
            return false;
        }
        pages.push_back(page);
    }
    return true;
}

// PDF numbers have no exponent form, hence the fixed notation; QString::number writes a decimal
// point in any locale.
std::string number(double value) {
    return QString::number(value, 'f', 4).toStdString();
}

// `grey` is set only for a carried JPEG, so decoded pictures are declared DeviceRGB, matching the
// rows pipeDecodedPixels writes.
QPDFObjectHandle imageDictionary(const PagePicture& page) {
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(page.size.width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(page.size.height()));
    dict.replaceKey("/ColorSpace",
                    QPDFObjectHandle::newName(page.grey ? "/DeviceGray" : "/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(kBitsPerSample));
    return dict;
}

}  // namespace

JpegFacts readJpegFacts(const QString& path) {
    JpegFacts facts;
    const std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) {
        return facts;
    }
    readHeader(file.get(), facts);
    return facts;
}

// Pictures share the scale that makes the first one fill the width, and one too large at that
// scale is shrunk to fit. On a 600 x 800 page with margin 50 the area is 500 x 700; a first
// picture 1000 wide sets scale 0.5. A 500 x 700 picture is then drawn 250 x 350 with y = 800 - 50
// - 350 = 400, and a 2000 x 1000 one drops to 0.25. PDF's y runs upwards, so y is the lower edge
// of a picture hanging from the top margin.
QRectF pdfPicturePlacement(const QSizeF& page, double margin, const QSize& first,
                           const QSize& picture) {
    const double width = page.width() - 2 * margin;
    const double height = page.height() - 2 * margin;
    if (first.width() <= 0 || picture.isEmpty() || width <= 0 || height <= 0) {
        return QRectF();
    }
    const double firstScale = width / first.width();
    const double fitting = std::min(width / picture.width(), height / picture.height());
    const double scale = std::min(firstScale, fitting);
    const double drawnWidth = picture.width() * scale;
    const double drawnHeight = picture.height() * scale;
    return QRectF(margin, page.height() - margin - drawnHeight, drawnWidth, drawnHeight);
}

// `margin` is in points, like the page size it is subtracted from. Bytes reach `out` while qpdf
// writes, so after a failure there it may already hold part of a document.
bool writePicturePdf(const QVector<QString>& pictures, const QPageSize& pageSize, double margin,
                     QIODevice& out) {
    std::vector<PagePicture> pages;
    if (pictures.isEmpty() || !planPages(pictures, pages)) {
        return false;
    }
    const QSizeF points = pageSize.size(QPageSize::Point);
    // Set by a page whose picture could not be given while writing.
    auto failed = std::make_shared<bool>(false);
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.emptyPDF();
        QPDFPageDocumentHelper document(pdf);
        for (const PagePicture& page : pages) {
            QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
            // Goes before replaceStreamData, which enters the filter into this dictionary.
            image.replaceDict(imageDictionary(page));
            if (page.jpeg) {
                image.replaceStreamData(
                    [path = page.path, failed](Pipeline* pipeline, bool, bool) {
                        const bool ok = pipeFileBytes(path, pipeline);
                        *failed = *failed || !ok;
                        return ok;
                    },
                    QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
            } else {
                // No filter is named because the callback gives raw samples; the writer compresses
                // them.
                image.replaceStreamData(
                    [page, failed](Pipeline* pipeline, bool, bool) {
                        const bool ok = pipeDecodedPixels(page, pipeline);
                        *failed = *failed || !ok;
                        return ok;
                    },
                    QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            }
            const QRectF at = pdfPicturePlacement(points, margin, pages.front().size, page.size);
            // A PDF image is a unit square, so the matrix scales it to the drawn size and moves it
            // to its lower left corner.
            const std::string content = "q " + number(at.width()) + " 0 0 " + number(at.height()) +
                                        " " + number(at.x()) + " " + number(at.y()) +
                                        " cm /Im0 Do Q\n";

            QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
            xobjects.replaceKey("/Im0", image);
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/XObject", xobjects);
            QPDFObjectHandle mediaBox = QPDFObjectHandle::newArray(
                QPDFObjectHandle::Rectangle(0, 0, points.width(), points.height()));

            QPDFObjectHandle pageObject = QPDFObjectHandle::newDictionary();
            pageObject.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            pageObject.replaceKey("/MediaBox", mediaBox);
            pageObject.replaceKey("/Resources", resources);
            pageObject.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
            document.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(pageObject)), false);
        }

        DevicePipeline sink(out);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&sink);
        // Streams are written as given: a JPEG is never decoded, and the
        // decoded pictures and page contents are compressed losslessly.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(true);
        writer.write();
        // Neither a short device write nor a callback's failure is sure to throw, so both flags
        // decide the result.
        return sink.ok() && !*failed;
    } catch (const std::exception& e) {
        CLIENT_LOG_WARN("pdf write fail: {}", e.what());
        return false;
    }
}

}  // namespace kozu::scanner::picconvert
