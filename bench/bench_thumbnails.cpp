// The picture list's decoding beside the usual command-line tools, in one
// run on the same files, which the benchmark makes in a temporary folder:
//
// - thumbnails of A4 600 dpi colour JPEG pages (decode and reduce only, the
//   list's pauses left out): the list's reader on all cores and on one,
//   the plain full decode followed by a reduction (on a few files, scaled up
//   to all), and vipsthumbnail to the same size;
// - a multi-page TIFF split into JPEG pages by tiffCovert against
//   ImageMagick's convert, and JPEG pages written into one PDF likewise
//   (convert writes through its PDF/A coder: the system's policy forbids
//   its plain PDF coder);
// - the peak memory of listing a 50-page TIFF and of splitting it, each in
//   a process of its own, against the size of one decoded page.
//
//   bench_thumbnails [jpeg pages] [tiff pages]   (default 100 50)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <vector>

#include "picConvert/tiffcovert.h"
#include "picturelist.h"
#include "picturelistload.h"

namespace pictures = kozu::scanner::pictures;

namespace {

constexpr int kDefaultJpegPages = 100;
constexpr int kDefaultTiffPages = 50;
// A4 at 600 dpi and at 300 dpi, in pixels.
const cv::Size kA4At600(4960, 7016);
const cv::Size kA4At300(2480, 3508);
// Distinct pages written; the others are copies of them.
constexpr int kDistinctPages = 4;
constexpr int kJpegQuality = 90;
// Sensor noise of the JPEG pages (the TIFF pages have none, so that their
// LZW compression works as on a scanner's pages).
constexpr double kNoiseSigma = 2.0;
// Files decoded at full size for the plain reference.
constexpr int kPlainSampleFiles = 8;
// JPEG pages written into one PDF.
constexpr int kPdfPages = 10;
constexpr int kToolWaitMs = 15 * 60 * 1000;
constexpr double kMiB = 1024.0 * 1024.0;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// A page that looks like a scanned colour document: paper tone, a coloured
// heading band, lines of "text", a photo-like gradient and some noise.
cv::Mat documentPage(cv::Size size, int variant, bool noisy = true) {
    cv::Mat page(size, CV_8UC3, cv::Scalar(236, 240, 244));
    const int unit = size.width / 100;
    cv::rectangle(page, cv::Rect(8 * unit, 6 * unit, 84 * unit, 8 * unit),
                  cv::Scalar(180 - 30 * variant, 90, 40 + 40 * variant), cv::FILLED);
    cv::RNG rng(1234 + variant);
    for (int line = 0; line < 60; ++line) {
        const int y = 20 * unit + line * 2 * unit;
        for (int x = 8 * unit; x < 92 * unit;) {
            const int word = rng.uniform(2 * unit, 7 * unit);
            cv::rectangle(page, cv::Rect(x, y, std::min(word, 92 * unit - x), unit),
                          cv::Scalar(40, 40, 40), cv::FILLED);
            x += word + unit;
        }
    }
    cv::Mat photo(30 * unit, 40 * unit, CV_8UC3);
    for (int y = 0; y < photo.rows; ++y) {
        for (int x = 0; x < photo.cols; ++x) {
            photo.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 255 / photo.cols),
                                                  uchar(y * 255 / photo.rows), uchar(60 * variant));
        }
    }
    photo.copyTo(page(cv::Rect(50 * unit, 100 * unit, photo.cols, photo.rows)));
    if (noisy) {
        cv::Mat noise(size, CV_8UC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, kNoiseSigma);
        page += noise;
    }
    return page;
}

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QVector<QString> makeJpegPages(const QDir& dir, int count) {
    QVector<QString> files;
    for (int i = 0; i < count; ++i) {
        const QString path =
            dir.filePath(QStringLiteral("page%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
        if (i < kDistinctPages) {
            cv::imwrite(native(path), documentPage(kA4At600, i),
                        {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
        } else {
            QFile::copy(files.at(i % kDistinctPages), path);
        }
        files << path;
    }
    return files;
}

QString makeTiff(const QDir& dir, const QString& name, int pages, cv::Size size) {
    std::vector<cv::Mat> all;
    for (int i = 0; i < pages; ++i) {
        all.push_back(documentPage(size, i % kDistinctPages, false));
    }
    const QString path = dir.filePath(name);
    // LZW, as scanners write them.
    cv::imwritemulti(native(path), all, {cv::IMWRITE_TIFF_COMPRESSION, 5});
    return path;
}

double seconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

// Runs a tool with an argument list; its time in seconds, or -1 when it is
// missing or fails.
double runTool(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFile::exists(program)) {
        return -1;
    }
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    tool.start(program, args);
    if (!tool.waitForFinished(kToolWaitMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    return seconds(timer);
}

void row(const QString& what, double secs, int items) {
    if (secs < 0) {
        out() << QStringLiteral("  %1  not available\n").arg(what, -44);
    } else {
        out() << QStringLiteral("  %1 %2 s  %3 per second\n")
                     .arg(what, -44)
                     .arg(secs, 8, 'f', 3)
                     .arg(items / secs, 8, 'f', 1);
    }
    out().flush();
}

// ImageMagick's own program, not a wrapper in front of it.
QString imageMagick() {
    for (const char* path : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"}) {
        if (QFile::exists(QString::fromLatin1(path))) {
            return QString::fromLatin1(path);
        }
    }
    return QStringLiteral("convert");
}

long highWaterKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Child mode: one operation on the TIFF, then the peak before and after.
int peakChild(const QString& mode, const QString& tiff) {
    const long before = highWaterKiB();
    bool ok = false;
    if (mode == QLatin1String("list")) {
        ok = !pictures::loadTiffResult(tiff, 600).pictures.isEmpty();
    } else if (mode == QLatin1String("split")) {
        QVector<QString> pages;
        ok = tiffCovert().covertTiffToJpg({tiff}, pages);
    } else if (mode == QLatin1String("all")) {
        std::vector<cv::Mat> mats;
        ok = cv::imreadmulti(native(tiff), mats, cv::IMREAD_ANYCOLOR);
    }
    std::printf("%ld %ld %d\n", before, highWaterKiB(), ok ? 1 : 0);
    return ok ? 0 : 1;
}

void peakRow(const QString& what, const QString& mode, const QString& tiff, double pageMiB) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), mode, tiff});
    if (!child.waitForFinished(kToolWaitMs)) {
        child.kill();
        child.waitForFinished();
    }
    // The figures are the last line; log lines may come before it.
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> parts = lines.last().trimmed().split(' ');
    if (parts.size() != 3 || parts.at(2) != "1") {
        out() << QStringLiteral("  %1  failed\n").arg(what, -44);
        return;
    }
    const double grew = (parts.at(1).toLong() - parts.at(0).toLong()) / 1024.0;
    out() << QStringLiteral("  %1 %2 MiB  = %3 pages\n")
                 .arg(what, -44)
                 .arg(grew, 8, 'f', 1)
                 .arg(grew / pageMiB, 6, 'f', 2);
    out().flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--peak")) {
        return peakChild(args.at(2), args.at(3));
    }
    const int jpegPages = args.size() > 1 ? args.at(1).toInt() : kDefaultJpegPages;
    const int tiffPages = args.size() > 2 ? args.at(2).toInt() : kDefaultTiffPages;

    QTemporaryDir dir;
    const QDir folder(dir.path());
    out() << "making " << jpegPages << " A4 600 dpi colour JPEG pages in " << dir.path() << "\n";
    out().flush();
    const QVector<QString> jpegs = makeJpegPages(folder, jpegPages);
    qint64 bytes = 0;
    for (const QString& file : jpegs) {
        bytes += QFileInfo(file).size();
    }
    out() << QStringLiteral("  %1 MiB of JPEG\n").arg(bytes / kMiB, 0, 'f', 1);

    // The divisor this build gives a long 1200 dpi result, and a smaller one.
    const int listDivisor = pictures::pictureFilesDivisor(1200, jpegs.size(), QString());
    for (const int divisor : {listDivisor, 5}) {
        const QSize target = pictures::reducedSize(QSize(kA4At600.width, kA4At600.height), divisor);
        out() << "\nthumbnails, divisor " << divisor << " (" << target.width() << "x"
              << target.height() << ")\n";
        QElapsedTimer timer;
        double all = -1;
        if (divisor == listDivisor) {
            timer.start();
            if (pictures::loadPictureFiles(jpegs, 1200, QString()).failedIndex < 0) {
                all = seconds(timer);
            }
        }
        timer.restart();
        for (const QString& file : jpegs) {
            if (pictures::readPictureReduced(file, divisor).empty()) {
                out() << "  decode failed: " << file << "\n";
            }
        }
        const double one = seconds(timer);
        timer.restart();
        for (int i = 0; i < kPlainSampleFiles && i < jpegs.size(); ++i) {
            pictures::reduce(cv::imread(native(jpegs.at(i)), cv::IMREAD_COLOR), divisor);
        }
        const double plain =
            seconds(timer) * jpegs.size() / std::min(kPlainSampleFiles, int(jpegs.size()));
        const QDir thumbs(folder.filePath(QStringLiteral("vips%1").arg(divisor)));
        folder.mkpath(thumbs.path());
        QStringList vipsArgs = {QStringLiteral("-s"),
                                QStringLiteral("%1x%2").arg(target.width()).arg(target.height()),
                                QStringLiteral("-o"), thumbs.filePath(QStringLiteral("%s.jpg"))};
        for (const QString& file : jpegs) {
            vipsArgs << file;
        }
        const double vips = runTool(QStringLiteral("vipsthumbnail"), vipsArgs);
        if (divisor == listDivisor) {
            row(QStringLiteral("picture list (all cores)"), all, jpegs.size());
        }
        row(QStringLiteral("scaled decode, one core"), one, jpegs.size());
        row(QStringLiteral("full decode + reduce, one core (est.)"), plain, jpegs.size());
        row(QStringLiteral("vipsthumbnail"), vips, jpegs.size());
    }

    out() << "\nTIFF to JPEG pages, " << 10 << " A4 300 dpi pages\n";
    out().flush();
    const QDir tiffDir(folder.filePath(QStringLiteral("tiff")));
    folder.mkpath(tiffDir.path());
    const QString tenPages = makeTiff(tiffDir, QStringLiteral("ten.tif"), 10, kA4At300);
    {
        QElapsedTimer timer;
        timer.start();
        QVector<QString> pages;
        const bool ok = tiffCovert().covertTiffToJpg({tenPages}, pages);
        row(QStringLiteral("tiffCovert::covertTiffToJpg"), ok ? seconds(timer) : -1, 10);
        const double im =
            runTool(imageMagick(), {tenPages, QStringLiteral("-quality"), QStringLiteral("100"),
                                    tiffDir.filePath(QStringLiteral("im_%d.jpg"))});
        row(QStringLiteral("ImageMagick convert"), im, 10);
    }

    out() << "\nJPEG pages to PDF, " << kPdfPages << " A4 300 dpi pages\n";
    out().flush();
    {
        const QDir pdfDir(folder.filePath(QStringLiteral("pdf")));
        folder.mkpath(pdfDir.path());
        QVector<QString> pages;
        // 300 dpi: ImageMagick's resource policy refuses ten 600 dpi pages.
        for (int i = 0; i < kPdfPages; ++i) {
            pages << pdfDir.filePath(QStringLiteral("p%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
            cv::imwrite(native(pages.last()), documentPage(kA4At300, i % kDistinctPages),
                        {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
        }
        QElapsedTimer timer;
        timer.start();
        QString pdf;
#if KOZU_WINDOWS_BUILD
        const bool ok = tiffCovert().picToPdf(pages, pdf, QStringLiteral("a4"));
#else
        const bool ok = tiffCovert().picToPdf(pages, pdf);
#endif
        row(QStringLiteral("tiffCovert::picToPdf"), ok ? seconds(timer) : -1, pages.size());
        QStringList imArgs;
        for (const QString& page : pages) {
            imArgs << page;
        }
        imArgs << QStringLiteral("PDFA:") + pdfDir.filePath(QStringLiteral("im.pdf"));
        row(QStringLiteral("ImageMagick convert"), runTool(imageMagick(), imArgs), pages.size());
    }

    out() << "\npeak memory growth, " << tiffPages << "-page A4 300 dpi colour TIFF"
          << " (the list keeps its reduced pages: 1/9 of a page each at 600 dpi)\n";
    out().flush();
    const QString many = makeTiff(tiffDir, QStringLiteral("many.tif"), tiffPages, kA4At300);
    const double pageMiB = kA4At300.width * double(kA4At300.height) * 3 / kMiB;
    out() << QStringLiteral("  one decoded page %1 MiB, file %2 MiB\n")
                 .arg(pageMiB, 0, 'f', 1)
                 .arg(QFileInfo(many).size() / kMiB, 0, 'f', 1);
    peakRow(QStringLiteral("picture list (page by page)"), QStringLiteral("list"), many, pageMiB);
    peakRow(QStringLiteral("tiffCovert::covertTiffToJpg"), QStringLiteral("split"), many, pageMiB);
    peakRow(QStringLiteral("all pages at once (reference)"), QStringLiteral("all"), many, pageMiB);
    return 0;
}
