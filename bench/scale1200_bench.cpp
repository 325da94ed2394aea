// The 1200 dpi enlargement of scans:
// - time: one A4 600 dpi colour page enlarged twice over, as a JPEG and as a
//   TIFF page, by the client and, in the same run, by ImageMagick's convert
//   and by vips doing the same resize;
// - memory: a 20-page A4 TIFF enlarged to 1200 dpi in a child process; the
//   growth of its peak resident memory, set against the size of one
//   decoded 1200 dpi page.
//
//   bench_scale1200 [pages]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>

#include <tiffio.h>

#include "picConvert/picscale.h"

namespace pc = kozu::scanner::picconvert;

namespace {

constexpr int kToolWaitMs = 30 * 60 * 1000;
constexpr int kA4Width600 = 4960;
constexpr int kA4Height600 = 7016;
constexpr int kDefaultPages = 20;
constexpr int kRowsPerStrip = 64;
constexpr int kJpegQuality = 75;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

double seconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

// A page drawn row by row: bands of colour and a diagonal, never held whole.
void pageRow(int page, int y, int width, int channels, std::vector<uint8_t>& row) {
    for (int x = 0; x < width; ++x) {
        const bool ink = (x + y + page * 97) % 400 < 12 || (y / 300) % 4 == 1;
        for (int c = 0; c < channels; ++c) {
            row[size_t(x) * channels + c] =
                ink ? uint8_t((x * (c + 1) / 20 + y / 40) & 0xff) : uint8_t(250);
        }
    }
}

// A JPEG-coded A4 600 dpi TIFF of `pages` pages, written a row at a time.
bool writeScanTiff(const QString& path, int pages, int channels) {
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"),
                                                [](TIFF* t) { TIFFClose(t); });
    if (!tiff) {
        return false;
    }
    TIFF* t = tiff.get();
    std::vector<uint8_t> row(size_t(kA4Width600) * channels);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kA4Width600));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(kA4Height600));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     channels == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, kJpegQuality);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(kRowsPerStrip));
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 600.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 600.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        for (int y = 0; y < kA4Height600; ++y) {
            pageRow(page, y, kA4Width600, channels, row);
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0) {
                return false;
            }
        }
        if (!TIFFWriteDirectory(t)) {
            return false;
        }
    }
    return true;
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

void row(const QString& what, double secs) {
    if (secs < 0) {
        out() << QStringLiteral("  %1  failed or not available\n").arg(what, -52);
    } else {
        out() << QStringLiteral("  %1 %2 s\n").arg(what, -52).arg(secs, 8, 'f', 3);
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

// Child mode: the enlargement of the TIFF, then the peak before and after.
int peakChild(const QString& tiff) {
    const long before = highWaterKiB();
    const bool ok = pc::enlargeTiffFile(tiff, 2);
    std::printf("%ld %ld %d\n", before, highWaterKiB(), ok ? 1 : 0);
    return ok ? 0 : 1;
}

template <typename F>
double timed(F&& work) {
    QElapsedTimer timer;
    timer.start();
    return work() ? seconds(timer) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // ImageMagick runs with the limits the Windows flavour's image tool has:
    // under the system's tighter ones an A4 1200 dpi page goes through a disk
    // cache, or fails with "cache resources exhausted".
    qputenv("MAGICK_CONFIGURE_PATH", KOZU_MAGICK_POLICY_DIR);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--peak")) {
        return peakChild(args.at(2));
    }
    const int pages = args.size() > 1 ? qMax(1, args.at(1).toInt()) : kDefaultPages;
    QTemporaryDir folder;
    const auto path = [&folder](const char* name) { return folder.filePath(QLatin1String(name)); };

    // ---- Time: one A4 600 dpi colour page to 1200 dpi ----
    out() << "one A4 600 dpi colour page (" << kA4Width600 << " x " << kA4Height600
          << ") enlarged to " << 2 * kA4Width600 << " x " << 2 * kA4Height600 << "\n";
    if (!writeScanTiff(path("page.tif"), 1, 3)) {
        out() << "cannot write the page\n";
        return 1;
    }
    // The same page as a JPEG, made by the tool the others are measured against.
    if (runTool(imageMagick(), {path("page.tif"), path("page.jpg")}) < 0) {
        out() << "cannot make the JPEG page\n";
        return 1;
    }
    const auto fresh = [&](const char* from, const char* to) {
        QFile::remove(path(to));
        return QFile::copy(path(from), path(to));
    };
    fresh("page.jpg", "c.jpg");
    row(QStringLiteral("JPEG  tiffCovert::jpegScale (in place)"),
        timed([&] { return pc::enlargeJpegFiles({path("c.jpg")}, 2); }));
    row(QStringLiteral("JPEG  ImageMagick convert -resize 200%"),
        runTool(imageMagick(),
                {path("page.jpg"), QStringLiteral("-resize"), QStringLiteral("200%"),
                 QStringLiteral("-quality"), QString::number(kJpegQuality), path("im.jpg")}));
    row(QStringLiteral("JPEG  vips resize 2 (linear)"),
        runTool(QStringLiteral("vips"),
                {QStringLiteral("resize"), path("page.jpg"),
                 path("vips.jpg") + QStringLiteral("[Q=%1]").arg(kJpegQuality), QStringLiteral("2"),
                 QStringLiteral("--kernel"), QStringLiteral("linear")}));
    fresh("page.tif", "c.tif");
    row(QStringLiteral("TIFF  tiffCovert::tiffScale (in place, band by band)"),
        timed([&] { return pc::enlargeTiffFile(path("c.tif"), 2); }));
    row(QStringLiteral("TIFF  ImageMagick convert -resize 200% -compress jpeg"),
        runTool(imageMagick(),
                {path("page.tif"), QStringLiteral("-resize"), QStringLiteral("200%"),
                 QStringLiteral("-compress"), QStringLiteral("jpeg"), path("im.tif")}));
    row(QStringLiteral("TIFF  vips resize 2 (linear)"),
        runTool(QStringLiteral("vips"),
                {QStringLiteral("resize"), path("page.tif"),
                 path("vips.tif") + QStringLiteral("[compression=jpeg]"), QStringLiteral("2"),
                 QStringLiteral("--kernel"), QStringLiteral("linear")}));

    // ---- Memory: a long TIFF, page by page ----
    const double pageMiB = 2.0 * kA4Width600 * 2.0 * kA4Height600 * 3 / (1024.0 * 1024.0);
    out() << "\npeak memory growth, " << pages
          << "-page A4 600 dpi colour TIFF enlarged to 1200 dpi (one decoded 1200 dpi page = "
          << QString::number(pageMiB, 'f', 1) << " MiB)\n";
    out().flush();
    QFile::remove(path("page.tif"));
    if (!writeScanTiff(path("many.tif"), pages, 3)) {
        out() << "cannot write the TIFF\n";
        return 1;
    }
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak"), path("many.tif")});
    if (!child.waitForFinished(kToolWaitMs)) {
        child.kill();
        child.waitForFinished();
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> parts = lines.last().trimmed().split(' ');
    if (parts.size() != 3 || parts.at(2) != "1") {
        out() << "  tiffCovert::tiffScale  failed\n";
        return 1;
    }
    const double grew = (parts.at(1).toLong() - parts.at(0).toLong()) / 1024.0;
    out() << QStringLiteral(
                 "  tiffCovert::tiffScale, %1 pages in %2 s: peak grew %3 MiB = %4 "
                 "of one page\n")
                 .arg(pages)
                 .arg(seconds(timer), 0, 'f', 1)
                 .arg(grew, 0, 'f', 1)
                 .arg(grew / pageMiB, 0, 'f', 3);
    return 0;
}
