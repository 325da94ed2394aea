#include "picConvert/tiffcovert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <functional>
#include <memory>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "picConvert/picscale.h"
#include "picConvert/picturepdf.h"
#include "picConvert/tiffpagejpeg.h"

namespace kozu::scanner::picconvert {

QPageSize pdfPageSizeFor(const QString& sizeWord) {
    const QString word = sizeWord.toUpper();
    if (word == QLatin1String("LETTER")) {
        return QPageSize(QPageSize::Letter);
    }
    if (word == QLatin1String("LEGAL")) {
        return QPageSize(QPageSize::Legal);
    }
    if (word == QLatin1String("A5")) {
        return QPageSize(QPageSize::A5);
    }
    if (word == QLatin1String("B5")) {
        return QPageSize(QPageSize::B5);
    }
    return QPageSize(QPageSize::A4);
}

namespace {

QString namePrefixOf(const QString& source) {
    const QFileInfo info(source);
    return info.absolutePath() + QLatin1Char('/') + info.baseName();
}

// The start of every PDF file.
const QByteArray kPdfMagic = QByteArrayLiteral("%PDF-");

bool isWrittenPdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return file.read(kPdfMagic.size()) == kPdfMagic;
}

void removeFiles(const QVector<QString>& files) {
    for (const QString& file : files) {
        QFile::remove(file);
    }
}

// Writes one TIFF page as a JPEG file, replacing the file only when the
// whole page was written.
bool saveTiffPage(TiffPageJpeg& pages, int index, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The last bytes wait in the file's buffer; the commit would not report a
    // failed write of them, the flush does.
    if (!pages.writePage(index, file, kTiffPageJpegQuality) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

enum class PdfMode { Tiff, Pictures };

// The largest scale at which a picture of `size` fits the printable area.
double fittingScale(const QSize& size, int width, int height) {
    if (size.width() <= 0 || size.height() <= 0) {
        return 1.0;
    }
    return qMin(static_cast<double>(width) / size.width(),
                static_cast<double>(height) / size.height());
}

// Draws the pages into the open PDF device. False at the first page that does
// not decode or cannot be added.
bool paintPdfPages(QIODevice& device, const QPageSize& pageSize, PdfMode mode,
                   const QVector<QString>& pictures, QImageReader& reader, int pageCount,
                   int factor) {
    QPdfWriter writer(&device);
    writer.setPageSize(pageSize);
    writer.setPageMargins(
        QMarginsF(kPdfMarginPoints, kPdfMarginPoints, kPdfMarginPoints, kPdfMarginPoints),
        QPageLayout::Point);

    QPainter painter;
    if (!painter.begin(&writer)) {
        CLIENT_LOG_WARN("pdf painter begin fail");
        return false;
    }
    const QRect viewport = painter.viewport();
    const int viewportWidth = viewport.right() - viewport.left() + 1;
    const int viewportHeight = viewport.bottom() - viewport.top() + 1;
    const int pictureWidth = reader.size().width();
    CLIENT_LOG_INFO("rec wi {} pic wi {}", viewportWidth, pictureWidth);
    if (pictureWidth <= 0) {
        // Without the first picture's width there is no scale to draw with.
        CLIENT_LOG_WARN("read pic file {} fail", reader.fileName().toStdString());
        painter.end();
        return false;
    }
    const double scale = static_cast<double>(viewportWidth) / pictureWidth / factor;
    CLIENT_LOG_INFO("picToPdf scale is {}", scale);

    for (int i = 0; i < pageCount; ++i) {
        if (mode == PdfMode::Pictures) {
            reader.setFileName(pictures.at(i));
        } else if (i > 0 && !reader.jumpToImage(i)) {
            CLIENT_LOG_WARN("pixmap is nulll");
            painter.end();
            return false;
        }
        // One decoded page at a time: it is drawn before the next is read.
        QImage page = reader.read();
        if (!page.isNull() && factor > 1) {
            // Enlarged pictures carry the pixel density asked for.
            page =
                page.scaled(page.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (page.isNull()) {
            CLIENT_LOG_WARN("pixmap is nulll");
            painter.end();
            return false;
        }
        // Every picture is drawn at the first one's scale, unless that would
        // take it past the printable area: then it is made smaller to fit,
        // its aspect kept, so that nothing of it is cut off.
        const double pageScale =
            qMin(scale, fittingScale(page.size(), viewportWidth, viewportHeight));
        painter.save();
        painter.scale(pageScale, pageScale);
        painter.drawImage(QPointF(0, 0), page);
        painter.restore();
        if (i != pageCount - 1 && !writer.newPage()) {
            CLIENT_LOG_WARN("pdf new page fail");
            painter.end();
            return false;
        }
    }
    return painter.end();
}

// `cannotOpen` is told the path when the PDF file cannot be opened for
// writing.
bool writePdf(const QVector<QString>& pictures, QString& pdfPath, const QPageSize& pageSize,
              const QString& sizeWord, const std::function<void(const QString&)>& cannotOpen,
              int factor = 1) {
    if (factor == 1) {
        CLIENT_LOG_INFO("pic to pdf dst path is {}", pdfPath.toStdString());
    } else {
        CLIENT_LOG_INFO("pic to pdf scale {} dst path is {}", factor, pdfPath.toStdString());
        CLIENT_LOG_INFO("linux sys do");
    }
    if (pictures.isEmpty()) {
        // The enlarging form leaves the caller's path as it was.
        if (factor == 1) {
            pdfPath.clear();
        }
        CLIENT_LOG_INFO("src path is empty");
        return false;
    }
    pdfPath.clear();
    if (factor < 1 || factor > kMaxScaleFactor) {
        CLIENT_LOG_WARN("scale factor {} not supported", factor);
        return false;
    }
    const QString first = pictures.first();
    const QString suffix = QFileInfo(first).suffix();
    CLIENT_LOG_INFO("size is {} subfix is {}", pictures.size(), suffix.toStdString());
    pdfPath = pdfPathFor(first);

    PdfMode mode = PdfMode::Pictures;
    QImageReader reader(first);
    int pageCount = 0;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        mode = PdfMode::Tiff;
        pageCount = reader.imageCount();
        if (pageCount < 1) {
            CLIENT_LOG_INFO("read pic file {} fail", first.toStdString());
            return false;
        }
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        pageCount = pictures.size();
    } else {
        CLIENT_LOG_INFO("not support");
        return false;
    }
    CLIENT_LOG_INFO("read pic counts is {}", pageCount);

    // Written beside the target and put in its place only when complete, so
    // that a failed conversion leaves no PDF and keeps an existing one.
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly)) {
        cannotOpen(pdfPath);
        return false;
    }
    CLIENT_LOG_INFO("ori size is {}", sizeWord.toUpper().toStdString());
    // Pictures at their own size go in with their own bytes where they are
    // JPEGs; TIFF pages and enlarged pictures are drawn.
    const bool written =
        mode == PdfMode::Pictures && factor == 1
            ? writePicturePdf(pictures, pageSize, kPdfMarginPoints, out)
            : paintPdfPages(out, pageSize, mode, pictures, reader, pageCount, factor);
    if (!written || !out.flush()) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit() || !isWrittenPdf(pdfPath)) {
        CLIENT_LOG_WARN("pdf write fail {}", pdfPath.toStdString());
        return false;
    }
    CLIENT_LOG_INFO("pic to pdf success");
    return true;
}

}  // namespace

QString pdfPathFor(const QString& firstSource) {
    return namePrefixOf(firstSource) + QStringLiteral(".pdf");
}

QString tiffPagePathFor(const QString& tiffPath, int page) {
    return namePrefixOf(tiffPath) + QLatin1Char('_') + QString::number(page) +
           QStringLiteral(".jpg");
}

}  // namespace kozu::scanner::picconvert

namespace pc = kozu::scanner::picconvert;

namespace {

// The Windows build enlarges 1200 dpi results elsewhere.
#if KOZU_WINDOWS_BUILD
void logNoScaling() {
    CLIENT_LOG_INFO("win ret");
}
#endif

}  // namespace

tiffCovert::tiffCovert(QObject* parent) : QObject(parent) {}

bool tiffCovert::covertTiffToJpg(QVector<QString> srcFiles, QVector<QString>& dstFiles) {
    if (srcFiles.isEmpty()) {
        CLIENT_LOG_INFO("src path is empty");
        return false;
    }
    const QString source = srcFiles.first();
    const QString suffix = QFileInfo(source).suffix();
    CLIENT_LOG_INFO("size is {} subfix is {}", srcFiles.size(), suffix.toStdString());
    if (suffix != QLatin1String("tif")) {
        CLIENT_LOG_INFO("not support");
        return false;
    }
    if (srcFiles.size() != 1) {
        CLIENT_LOG_INFO("support one tif");
        return false;
    }

    // Each page goes to its file while it is read, never decoded whole.
    pc::TiffPageJpeg pages(source);
    const int count = pages.pageCount();
    if (count < 1) {
        CLIENT_LOG_INFO("read pic file fail path is {}", source.toStdString());
        return false;
    }
    CLIENT_LOG_INFO("read pic success counts is {}", count);

    QVector<QString> written;
    for (int n = 1; n <= count; ++n) {
        const QString name = pc::tiffPagePathFor(source, n);
        if (!pc::saveTiffPage(pages, n - 1, name)) {
            // Half a document is no conversion: the pages written so far go.
            CLIENT_LOG_WARN("tif page {} to jpg fail {}", n, name.toStdString());
            pc::removeFiles(written);
            dstFiles.clear();
            return false;
        }
        written.append(name);
    }
    for (const QString& name : qAsConst(written)) {
        if (!QFileInfo(name).isFile()) {
            pc::removeFiles(written);
            dstFiles.clear();
            return false;
        }
    }
    dstFiles += written;
    return true;
}

#if KOZU_WINDOWS_BUILD
bool tiffCovert::picToPdf(QVector<QString> pictures, QString& pdfPath, QString sizeWord) {
    return pc::writePdf(pictures, pdfPath, pc::pdfPageSizeFor(sizeWord), sizeWord,
                        [this](const QString& path) { emit cannotOpenFile(path); });
}
#else
bool tiffCovert::picToPdf(QVector<QString> pictures, QString& pdfPath) {
    return pc::writePdf(pictures, pdfPath, QPageSize(QPageSize::A4), QString(),
                        [this](const QString& path) { emit cannotOpenFile(path); });
}
#endif

QImage tiffCovert::getTiffSinglePic(QString path, int index, bool flag) {
    Q_UNUSED(flag)
    const QString suffix = QFileInfo(path).suffix();
    CLIENT_LOG_INFO("subfix is {}", suffix.toStdString());
    CLIENT_LOG_INFO("need get pic item is {}", index);
    if (suffix != QLatin1String("tif")) {
        CLIENT_LOG_INFO("not support");
        return QImage();
    }
    CLIENT_LOG_INFO("support one tif");
    if (vonnCommon::isLoongarch()) {
        CLIENT_LOG_INFO("is loongarch skip");
        return QImage();
    }
    QImageReader reader(path);
    const int count = reader.imageCount();
    if (count < 1) {
        CLIENT_LOG_INFO("read pic file fail");
        return QImage();
    }
    CLIENT_LOG_INFO("read pic success counts is {}", count);
    if (index < 0 || index >= count) {
        return QImage();
    }
    // The pages before the wanted one are skipped, not decoded.
    if (index > 0 && !reader.jumpToImage(index)) {
        CLIENT_LOG_WARN("read {} pic ret null", index + 1);
        return QImage();
    }
    const QImage page = reader.read();
    if (page.isNull()) {
        CLIENT_LOG_WARN("read {} pic ret null", index + 1);
    }
    return page;
}

bool tiffCovert::jpegScale(QVector<QString> files, int factor) {
    if (files.isEmpty()) {
        CLIENT_LOG_INFO("src path is empty");
        return false;
    }
    CLIENT_LOG_INFO("tiffScale scale is {} srcPath is {}", factor, files.first().toStdString());
#if KOZU_WINDOWS_BUILD
    logNoScaling();
    return false;
#else
    CLIENT_LOG_INFO("linux sys do");
    return pc::enlargeJpegFiles(files, factor);
#endif
}

bool tiffCovert::tiffScale(QVector<QString> files, QString& dst, int factor) {
    Q_UNUSED(dst)
    if (files.isEmpty()) {
        CLIENT_LOG_INFO("src path is empty");
        return false;
    }
    CLIENT_LOG_INFO("tiffScale scale is {} srcPath is {}", factor, files.first().toStdString());
#if KOZU_WINDOWS_BUILD
    logNoScaling();
    return false;
#else
    CLIENT_LOG_INFO("linux sys do");
    const QString suffix = QFileInfo(files.first()).suffix();
    CLIENT_LOG_INFO("size is {} subfix is {}", files.size(), suffix.toStdString());
    if (suffix != QLatin1String("tif")) {
        CLIENT_LOG_INFO("not support");
        return false;
    }
    if (files.size() != 1) {
        CLIENT_LOG_INFO("support one tif");
        return false;
    }
    return pc::enlargeTiffFile(files.first(), factor);
#endif
}

bool tiffCovert::picToPdfScale(QVector<QString> files, QString& pdfPath, int factor) {
#if KOZU_WINDOWS_BUILD
    if (files.isEmpty()) {
        CLIENT_LOG_INFO("src path is empty");
        return false;
    }
    CLIENT_LOG_INFO("pic to pdf scale {} dst path is {}", factor, pdfPath.toStdString());
    logNoScaling();
    return false;
#else
    return pc::writePdf(
        files, pdfPath, QPageSize(QPageSize::A4), QString(),
        [this](const QString& path) { emit cannotOpenFile(path); }, factor);
#endif
}
