// JPEG pages into one PDF: the client's conversion (tiffCovert::picToPdf)
// beside img2pdf on the same pages in one run, best of a few interleaved
// runs each, with the sizes of both PDFs and the encodings pdfimages lists
// for the client's PDF (every page should be "jpeg": its own bytes).
//
//   bench_pdf_convert [pages] [dpi]   (default 20 600)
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

#include <algorithm>
#include <map>

#include "picConvert/tiffcovert.h"

namespace {

constexpr int kDefaultPages = 20;
constexpr int kDefaultDpi = 600;
constexpr int kRuns = 3;
// Pages beyond these are byte copies of them, so drawing and encoding cost the same for 20 pages
// as for 200.
constexpr int kDistinctPages = 4;
constexpr int kJpegQuality = 85;
constexpr int kToolWaitMs = 10 * 60 * 1000;
constexpr double kMmPerInch = 25.4;
constexpr double kA4WidthMm = 210.0;
constexpr double kA4HeightMm = 297.0;
constexpr double kMiB = 1024.0 * 1024.0;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// A page that looks like a scanned colour document: paper, a heading band,
// lines of "text", a gradient "photo" and a little noise.
cv::Mat documentPage(cv::Size size, int variant) {
    // OpenCV orders channels blue, green, red, so the paper is a slightly warm white with red at
    // 244.
    cv::Mat page(size, CV_8UC3, cv::Scalar(236, 240, 244));
    // Layout is in hundredths of the page width: 4960 pixels give a unit of 49. The floor of 1
    // keeps shapes from vanishing on tiny pages.
    const int unit = std::max(1, size.width / 100);
    cv::rectangle(page, cv::Rect(8 * unit, 6 * unit, 84 * unit, 8 * unit),
                  cv::Scalar(180 - 30 * variant, 90, 40 + 40 * variant), cv::FILLED);
    // A fixed seed per variant draws the same words and noise on every run, so results stay
    // comparable.
    cv::RNG rng(77 + variant);
    for (int line = 0; line < 60; ++line) {
        // The last line starts at 20 + 59 * 2 = 138 units, just inside an A4 page's height of
        // about 141.
        const int y = 20 * unit + line * 2 * unit;
        for (int x = 8 * unit; x < 92 * unit;) {
            const int word = rng.uniform(2 * unit, 7 * unit);
            cv::rectangle(page, cv::Rect(x, y, std::min(word, 92 * unit - x), unit),
                          cv::Scalar(40, 40, 40), cv::FILLED);
            // The word's width is random, so the step is taken here: past the word plus a gap of
            // one unit.
            x += word + unit;
        }
    }
    cv::Mat noise(size, CV_8UC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 2.0);
    // OpenCV's addition saturates at 255; wrapping would turn bright paper pixels dark.
    page += noise;
    return page;
}

QVector<QString> makePages(const QDir& dir, int count, int dpi) {
    // The casts truncate: at 600 dpi, 210 / 25.4 * 600 = 4960.6 becomes 4960, and the height
    // becomes 7015.
    const cv::Size size(int(kA4WidthMm / kMmPerInch * dpi), int(kA4HeightMm / kMmPerInch * dpi));
    QVector<QString> files;
    for (int i = 0; i < count; ++i) {
        const QString path =
            dir.filePath(QStringLiteral("page%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
        // Index 4 copies page001.jpg, index 5 page002.jpg and so on; the sources exist because the
        // list fills in order.
        if (i < kDistinctPages) {
            if (!cv::imwrite(QFile::encodeName(path).toStdString(), documentPage(size, i),
                             {cv::IMWRITE_JPEG_QUALITY, kJpegQuality})) {
                // An empty list is the failure signal main checks for.
                return {};
            }
        } else if (!QFile::copy(files.at(i % kDistinctPages), path)) {
            return {};
        }
        files << path;
    }
    return files;
}

// Nanoseconds for one conversion, including the converter's construction, or -1 on failure.
qint64 clientRun(const QVector<QString>& pages) {
    QElapsedTimer clock;
    clock.start();
    QString pdf;
    tiffCovert covert;
#if KOZU_WINDOWS_BUILD
    const bool ok = covert.picToPdf(pages, pdf, QStringLiteral("a4"));
#else
    const bool ok = covert.picToPdf(pages, pdf);
#endif
    return ok ? clock.nsecsElapsed() : -1;
}

qint64 img2pdfRun(const QString& tool, const QVector<QString>& pages, const QString& pdf) {
    QStringList args{QStringLiteral("--pagesize"), QStringLiteral("A4"), QStringLiteral("-o"), pdf};
    for (const QString& page : pages) {
        args << page;
    }
    // The clock starts before the launch, so the tool's process start-up counts in its time, while
    // the client runs in-process.
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(tool, args);
    // A failed start or a timeout makes the wait return false. The exit status is checked too,
    // since the exit code means nothing after a crash.
    if (!process.waitForFinished(kToolWaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return -1;
    }
    return clock.nsecsElapsed();
}

// Counts of the encodings pdfimages lists for the PDF's images.
std::map<QString, int> encodingsOf(const QString& pdf) {
    std::map<QString, int> counts;
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!list.waitForFinished(kToolWaitMs) || list.exitCode() != 0) {
        return counts;
    }
    const QStringList lines = QString::fromLatin1(list.readAllStandardOutput()).split('\n');
    // The first two lines are the column titles and a dashed rule.
    for (const QString& line : lines.mid(2)) {
        const QStringList cells = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The ninth column is the encoding. The size check also drops the empty piece after the
        // final newline.
        if (cells.size() >= 9) {
            ++counts[cells[8]];
        }
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is built, which loads the platform plugin; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Text that is not a number parses as 0 and is raised to 1 page, or to 50 dpi below.
    const int pageCount = args.size() > 1 ? std::max(1, args.at(1).toInt()) : kDefaultPages;
    const int dpi = args.size() > 2 ? std::max(50, args.at(2).toInt()) : kDefaultDpi;
    const QString img2pdf = QStandardPaths::findExecutable(QStringLiteral("img2pdf"));

    QTemporaryDir folder;
    const QVector<QString> pages = makePages(QDir(folder.path()), pageCount, dpi);
    if (pages.isEmpty()) {
        out() << "cannot write the pages\n";
        return 1;
    }
    qint64 input = 0;
    for (const QString& page : pages) {
        input += QFileInfo(page).size();
    }
    out() << pageCount << " A4 " << dpi << " dpi colour JPEG pages, " << input / kMiB
          << " MiB in all\n";

    // The PDF is looked for under the first page's base name in the same folder; this must match
    // the names makePages gives.
    const QString clientPdf = folder.filePath(QStringLiteral("page001.pdf"));
    const QString toolPdf = folder.filePath(QStringLiteral("img2pdf.pdf"));
    qint64 bestClient = -1;
    qint64 bestTool = -1;
    for (int run = 0; run < kRuns; ++run) {
        const qint64 client = clientRun(pages);
        if (client < 0) {
            out() << "the client's conversion failed\n";
            return 1;
        }
        // -1 means no result yet, so a plain minimum would never leave it.
        bestClient = bestClient < 0 ? client : std::min(bestClient, client);
        if (!img2pdf.isEmpty()) {
            const qint64 tool = img2pdfRun(img2pdf, pages, toolPdf);
            // A failed img2pdf run is skipped, whereas a failed client run ends the program.
            if (tool >= 0) {
                bestTool = bestTool < 0 ? tool : std::min(bestTool, tool);
            }
        }
    }
    out() << "client picToPdf: " << bestClient / 1e6 << " ms, "
          << QFileInfo(clientPdf).size() / kMiB << " MiB\n";
    if (bestTool > 0) {
        // A ratio below 1 means the client was faster: 500 ms against 1000 ms prints 0.5.
        out() << "img2pdf: " << bestTool / 1e6 << " ms, " << QFileInfo(toolPdf).size() / kMiB
              << " MiB\n"
              << "ratio client/img2pdf: " << double(bestClient) / double(bestTool) << "\n";
    } else {
        out() << "img2pdf not found or failed: no ratio\n";
    }
    out() << "pdfimages encodings of the client's PDF:";
    for (const auto& [encoding, count] : encodingsOf(clientPdf)) {
        out() << " " << encoding << " " << count;
    }
    out() << "\n";
    return 0;
}
