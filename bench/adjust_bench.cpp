// The picture adjustments on one A4 300 dpi colour page:
// - the light-and-contrast adjustment of the main window's worker, beside
//   ImageMagick's -brightness-contrast on the same page in the same run
//   (convert's time for the operation is its run with the operation less
//   its run that only reads and writes the page; with its own thread count
//   and with one thread, as the worker uses one);
// - the time of every other adjustment and effect on that page.
//
// Times include making the result pictures; where the system is slow to
// hand out fresh memory that can be most of a simple adjustment's time, so
// the light-and-contrast line also gives the time on a picture handed over
// whole.
//
//   bench_adjust [repeats]
//
// ImageMagick runs with resource limits of its own (-limit), inside what the
// system's policy allows.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "draw/Curves.h"
#include "draw/backgroudSwitch.h"
#include "draw/cvFilter.h"
#include "draw/picThread.h"
#include "draw/removeReticulated.h"

namespace {

constexpr int kA4Width300 = 2480;
constexpr int kA4Height300 = 3508;
constexpr int kDefaultRepeats = 5;
constexpr int kToolWaitMs = 10 * 60 * 1000;
// The slider values of the measured job, and ImageMagick's comparable
// brightness x contrast in percent.
constexpr int kLight = 62;
constexpr int kContrast = 40;
const QString kMagickBrightnessContrast = QStringLiteral("10x20");
// Resource limits handed to ImageMagick.
const QStringList kMagickLimits = {
    QStringLiteral("-limit"), QStringLiteral("memory"), QStringLiteral("256MiB"),
    QStringLiteral("-limit"), QStringLiteral("map"),    QStringLiteral("512MiB"),
    QStringLiteral("-limit"), QStringLiteral("disk"),   QStringLiteral("1GiB")};

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

double seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A scanned-looking page: paper, bands of text-like strokes, a photo area.
QImage page() {
    QImage image(kA4Width300, kA4Height300, QImage::Format_RGB32);
    image.fill(qRgb(246, 244, 238));
    QPainter p(&image);
    for (int y = 300; y < 2000; y += 48) {
        for (int x = 250; x < 2230; x += 90) {
            p.fillRect(x, y, 60 + (x * y) % 25, 22, QColor(30, 30, 40));
        }
    }
    for (int y = 2100; y < 3300; ++y) {
        for (int x = 250; x < 2230; ++x) {
            image.setPixel(x, y, qRgb((x / 8) % 256, (y / 5) % 256, ((x + y) / 11) % 256));
        }
    }
    return image;
}

cv::Mat bgrOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                 static_cast<size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// Runs convert with the arguments; seconds, or a negative value when it
// failed or wrote nothing.
double runConvert(const QString& convert, const QStringList& args, const QString& output,
                  const QString& threads) {
    QFile::remove(output);
    QStringList all = kMagickLimits;
    if (!threads.isEmpty()) {
        all << QStringLiteral("-limit") << QStringLiteral("thread") << threads;
    }
    all << args << output;
    QProcess tool;
    QElapsedTimer timer;
    timer.start();
    tool.start(convert, all);
    if (!tool.waitForFinished(kToolWaitMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0 || !QFile::exists(output)) {
        tool.kill();
        tool.waitForFinished();
        out() << "convert failed: " << tool.readAllStandardError() << "\n";
        return -1;
    }
    return seconds(timer);
}

double timeOnce(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return seconds(timer);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeats =
        argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultRepeats;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        out() << "no temporary folder\n";
        return 1;
    }
    const QImage a4 = page();
    const QString ppm = dir.filePath(QStringLiteral("page.ppm"));
    if (!a4.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM")) {
        out() << "cannot write the page\n";
        return 1;
    }
    out() << "A4 300 dpi page: " << a4.width() << " x " << a4.height() << " pixels, median of "
          << repeats << " runs\n\n";

    // The worker's light-and-contrast job, on the formats the preview holds.
    out() << "light and contrast (" << kLight << ", " << kContrast << ")\n";
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        const QImage source = a4.convertToFormat(format);
        std::vector<double> runs;
        for (int i = 0; i < repeats; ++i) {
            runs.push_back(timeOnce([&] { picThread::AlgoLight(kLight, kContrast, source); }));
        }
        // The same with the picture handed over whole (no copy to make): the
        // mapping of the pixels alone.
        std::vector<double> inPlace;
        for (int i = 0; i < repeats; ++i) {
            QImage own = source.copy();
            inPlace.push_back(
                timeOnce([&] { own = picThread::AlgoLight(kLight, kContrast, std::move(own)); }));
        }
        out() << "  client, " << (format == QImage::Format_RGB32 ? "32-bit" : "24-bit")
              << " picture: " << QString::number(median(runs), 'f', 4)
              << " s with its result made as a new picture, "
              << QString::number(median(inPlace), 'f', 4) << " s on a picture handed over\n";
    }

    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        out() << "  ImageMagick's convert is not installed\n";
    } else {
        const QString result = dir.filePath(QStringLiteral("out.ppm"));
        for (const QString& threads : {QString(), QStringLiteral("1")}) {
            std::vector<double> copy;
            std::vector<double> adjust;
            for (int i = 0; i < repeats; ++i) {
                copy.push_back(runConvert(convert, {ppm}, result, threads));
                adjust.push_back(runConvert(
                    convert,
                    {ppm, QStringLiteral("-brightness-contrast"), kMagickBrightnessContrast},
                    result, threads));
            }
            if (*std::min_element(copy.begin(), copy.end()) < 0 ||
                *std::min_element(adjust.begin(), adjust.end()) < 0) {
                continue;
            }
            out() << "  ImageMagick -brightness-contrast " << kMagickBrightnessContrast << ", "
                  << (threads.isEmpty() ? QStringLiteral("its own threads")
                                        : QStringLiteral("one thread"))
                  << ": whole run " << QString::number(median(adjust), 'f', 4)
                  << " s, read and write alone " << QString::number(median(copy), 'f', 4)
                  << " s, the operation " << QString::number(median(adjust) - median(copy), 'f', 4)
                  << " s\n";
        }
    }

    out() << "\nthe other adjustments (worker, 32-bit picture)\n";
    QImage source = a4;
    const std::vector<std::pair<const char*, std::function<void()>>> worker = {
        {"cool", [&] { picThread::AlgoCool(20, &source); }},
        {"warm", [&] { picThread::AlgoWarm(20, &source); }},
        {"grey", [&] { picThread::AlgoGreyScale(0, &source); }},
        {"saturation", [&] { picThread::AlgoSaturation(30, &source); }},
        {"blur", [&] { picThread::AlgoBlur(0, &source); }},
        {"sharpen", [&] { picThread::AlgoSharpen(0, &source); }},
        {"frame", [&] { picThread::AlgoDrawFrame(0, &source); }},
        {"contrast", [&] { picThread::AdjustContrast(30, &source); }},
    };
    for (const auto& [name, work] : worker) {
        out() << "  " << name << ": " << QString::number(timeOnce(work), 'f', 4) << " s\n";
        out().flush();
    }

    out() << "\nthe effects (OpenCV picture, blue, green, red)\n";
    const cv::Mat bgr = bgrOf(a4);
    cv::Mat result;
    cv::Curves curves;
    curves.curveAll.add(128, 170);
    backgroudSwitch background;
    const QString descreenFolder = dir.filePath(QStringLiteral("descreen"));
    QDir().mkpath(descreenFolder);
    const std::vector<std::pair<const char*, std::function<void()>>> effects = {
        {"Gaussian blur (sigma 2)", [&] { cvFilter::GaussianBlur(bgr, result, 2.0f); }},
        {"high pass (sigma 0.8)", [&] { cvFilter::HighPass(bgr, result, 0.8f); }},
        {"noise", [&] { cvFilter::AddNoise(bgr, result); }},
        {"ripple",
         [&] {
             cvFilter::Ripple(bgr, result, {1240, 1754}, 0, 0, 0, 0);
         }},
        {"pinch",
         [&] {
             cvFilter::Pinch(bgr, result, 0.5f, {0, 0}, 0.4f);
         }},
        {"kaleidoscope", [&] { cvFilter::Kaleidoscope(bgr, result); }},
        {"descreening (with its JPEG file)",
         [&] {
             cv::Mat picture = bgr.clone();
             removeReticulated().start(picture, descreenFolder);
         }},
        {"tone curves", [&] { curves.adjust(bgr, result); }},
        {"background switch", [&] { background.switchBackground(bgr, 3, result); }},
    };
    for (const auto& [name, work] : effects) {
        out() << "  " << name << ": " << QString::number(timeOnce(work), 'f', 4) << " s\n";
        out().flush();
    }
    return 0;
}
