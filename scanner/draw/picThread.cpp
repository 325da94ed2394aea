/*
 * Works through a queue of picture jobs on a thread of its own. InsertImg adds a job, run takes it
 * out, ProcessImg picks the adjustment by the job's type, and ShowPicInDebugDlg hands out a copy
 * of the result. The mutex guards the list alone, so the pictures are processed outside it. The
 * adjustments work on 32-bit pixels, apart from two formats AlgoLight changes directly, and go
 * through a per-pixel function, a table of 256 levels, a weighted neighbourhood or a painter.
 */
#include "picThread.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <array>
#include <cstdint>
#include <utility>

#include "common/clientlog.h"

namespace {

// Where the frame adjustment finds its frame picture, from the program folder.
const QString kFramePicture = QStringLiteral("/../../EditPic/res/frame.png");
// The pixel the worker reports before each adjustment, and the smallest
// picture that has it.
constexpr int kProbeRow = 11;
constexpr int kProbeColumn = 1;
// Width of the frame adjustment's pen, and its marks.
constexpr int kFramePenWidth = 10;

int clampByte(int v) {
    // Bound takes the value between its limits, unlike std::clamp, where it comes first; a mix-up
    // would still compile.
    return picThread::Bound(0, v, 255);
}

bool is32Bit(QImage::Format format) {
    // Premultiplied ARGB is left out on purpose of the test: its components are scaled by alpha,
    // so it has to be converted before they can be used as plain levels.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

// The picture with 32-bit 0xAARRGGBB pixels, read the way QImage::pixel reads
// them (a 32-bit picture as it is, others converted).
QImage as32(const QImage& image) {
    if (is32Bit(image.format())) {
        // This shares the pixels with the argument, so callers that go on to write take a copy()
        // first.
        return image;
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

// A result made on 32-bit pixels back in the source's format, where that
// format keeps what was made (palette and one-bit formats stay 32-bit).
QImage inFormatOf(const QImage& work, QImage::Format format) {
    switch (format) {
        case QImage::Format_Invalid:
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Indexed8:
            return work;
        default:
            return work.format() == format ? work : work.convertToFormat(format);
    }
}

QRgb opaque(int r, int g, int b) {
    // qRgba keeps only the low eight bits of each part, so without the clamp 260 would wrap to 4.
    // Alpha becomes 255, which drops any transparency of the source.
    return qRgba(clampByte(r), clampByte(g), clampByte(b), 255);
}

// A new ARGB32 picture of the source's size with each pixel mapped by `map`.
template <typename Map>
QImage mapPixels(const QImage& source, Map map) {
    const QImage src = as32(source);
    // The result stays ARGB32 whatever the source format was; unlike convolve, nothing converts it
    // back.
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            to[x] = map(in[x]);
        }
    }
    return out;
}

// A weighted sum over a square neighbourhood, written inside a border of
// `radius` pixels that keeps the source's pixels.
template <int N>
QImage convolve(const QImage& source, const std::array<int, N * N>& weights, int divisor) {
    constexpr int radius = N / 2;
    const QImage src = as32(source);
    // The sums must read unchanged neighbours from src, so the results go to a separate copy,
    // which also supplies the untouched border.
    QImage out = src.copy();
    const int w = src.width();
    const int h = src.height();
    // A picture less than N pixels wide or high never enters the inner loop and comes back with
    // its pixels unchanged.
    for (int y = radius; y < h - radius; ++y) {
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = radius; x < w - radius; ++x) {
            int r = 0;
            int g = 0;
            int b = 0;
            for (int j = 0; j < N; ++j) {
                const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y + j - radius));
                for (int i = 0; i < N; ++i) {
                    const int weight = weights[j * N + i];
                    if (weight == 0) {
                        continue;
                    }
                    const QRgb p = row[x + i - radius];
                    r += weight * qRed(p);
                    g += weight * qGreen(p);
                    b += weight * qBlue(p);
                }
            }
            to[x] = opaque(r / divisor, g / divisor, b / divisor);
        }
    }
    return inFormatOf(out, source.format());
}

}  // namespace

picThread::picThread() : QThread(nullptr) {}

picThread::~picThread() {
    CLIENT_LOG_INFO("del picThread");
    // The thread has to end before the mutex and the list it uses are destroyed, and Qt does not
    // allow a running QThread to be destroyed.
    stopAndWait();
}

void picThread::InsertImg(IMAGE_INFO& info) {
    QMutexLocker lock(&mutex);
    // New jobs go in at the front and run() takes from the back, so the oldest is served first.
    listImageInfo.prepend(info);
}

void picThread::stopAndWait() {
    // The flag must be cleared before waiting, or run() would not leave its loop. A job in
    // progress is still finished and its pause slept through; jobs left in the list are not
    // processed.
    isRun = false;
    if (isRunning()) {
        wait();
    }
}

QList<IMAGE_INFO> picThread::queuedJobs() const {
    QMutexLocker lock(&mutex);
    return listImageInfo;
}

void picThread::run() {
    while (isRun) {
        IMAGE_INFO job;
        bool haveJob = false;
        {
            // The lock ends with this block, so InsertImg never has to wait for a picture to be
            // processed.
            QMutexLocker lock(&mutex);
            if (!listImageInfo.isEmpty()) {
                job = listImageInfo.takeLast();
                haveJob = true;
            }
        }
        if (haveJob) {
            ProcessImg(&job);
            // copy() is deep, so the receiver shares no pixels with this thread.
            emit ShowPicInDebugDlg(job.image.copy());
        }
        // The pause follows a finished job as well as an empty queue, so each round handles at
        // most one job.
        msleep(kIdlePollMs);
    }
}

void picThread::ProcessImg(IMAGE_INFO* info) {
    if (info == nullptr) {
        return;
    }
    QImage& image = info->image;
    // Row 11 and column 1 exist only from 12 rows by 2 columns up; a smaller picture skips the
    // report but is still adjusted.
    if (image.height() > kProbeRow && image.width() > kProbeColumn) {
        // pixel() converts whatever the format is to 0xAARRGGBB.
        const QRgb probe = image.pixel(kProbeColumn, kProbeRow) & 0xFFFFFFu;
        qDebug().noquote() << QStringLiteral("图片第(11,1)像素的亮度 = ") +
                                  QStringLiteral("0x%1").arg(probe, 6, 16, QLatin1Char('0'));
    }
    // Each adjustment returns its result as a picture, which then replaces the job's own. Only
    // kLightContrast uses value2, and an unknown type leaves the picture as it was.
    switch (info->type) {
        case kCool:
            image = AlgoCool(info->value1, &image);
            break;
        case kWarm:
            image = AlgoWarm(info->value1, &image);
            break;
        case kLightContrast:
            image = AlgoLight(info->value1, info->value2, image);
            break;
        case kGreyScale:
            image = AlgoGreyScale(info->value1, &image);
            break;
        case kSaturation:
            image = AlgoSaturation(info->value1, &image);
            break;
        case kBlur:
            image = AlgoBlur(info->value1, &image);
            break;
        case kSharpen:
            image = AlgoSharpen(info->value1, &image);
            break;
        case kDrawFrame:
            image = AlgoDrawFrame(info->value1, &image);
            break;
        case kContrast:
            image = AdjustContrast(info->value1, &image);
            break;
        default:
            break;
    }
}

int picThread::Bound(int min, int value, int max) {
    if (value > max) {
        return max;
    }
    if (value < min) {
        return min;
    }
    return value;
}

QImage picThread::AlgoCool(int delta, QImage* image) {
    if (image == nullptr) {
        return {};
    }
    // Only blue moves: with delta 20, blue 250 stops at 255, and a negative delta lowers it.
    return mapPixels(*image,
                     [delta](QRgb p) { return opaque(qRed(p), qGreen(p), qBlue(p) + delta); });
}

QImage picThread::AlgoWarm(int delta, QImage* image) {
    if (image == nullptr) {
        return {};
    }
    return mapPixels(
        *image, [delta](QRgb p) { return opaque(qRed(p) + delta, qGreen(p) + delta, qBlue(p)); });
}

QImage picThread::AlgoLight(int light, int contrast, QImage image) {
    qDebug().noquote() << QStringLiteral("亮度 ") << light << QStringLiteral(" 对比度 ")
                       << contrast;
    // Every component goes through the same mapping, so it is worked out once
    // for each of the 256 levels.
    const double k = light * 0.03;
    std::array<uchar, 256> level{};
    for (int c = 0; c < 256; ++c) {
        // light sets the slope and contrast the offset: with both at 100, k is 3, so level 100
        // becomes 250, 50 becomes 100, and 10 gives -20, clamped to 0. Zero is not neutral here:
        // with both at 0 the whole table is 0.
        const auto v = static_cast<float>(c * k - 150.0 + contrast);
        level[c] = static_cast<uchar>(clampByte(static_cast<int>(v)));
    }
    // Format and size are read now because the picture may be moved from below.
    const QImage::Format format = image.format();
    const int w = image.width();
    const int h = image.height();
    if (format == QImage::Format_RGB888 || format == QImage::Format_Grayscale8) {
        // Counts pixel bytes only, so the padding at the end of a scan line is left alone.
        const int bytes = format == QImage::Format_RGB888 ? w * 3 : w;
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int i = 0; i < bytes; ++i) {
                row[i] = level[row[i]];
            }
        }
        return image;
    }
    // A 32-bit picture is changed as it is (the copy was made by the call);
    // others are converted first.
    QImage work = is32Bit(format) ? std::move(image) : as32(image);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(work.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            row[x] = qRgba(level[qRed(p)], level[qGreen(p)], level[qBlue(p)], 255);
        }
    }
    return inFormatOf(work, format);
}

QImage picThread::AlgoGreyScale(int delta, QImage* image) {
    if (image == nullptr) {
        return {};
    }
    return mapPixels(*image, [delta](QRgb p) {
        // Red counts twice, green once and blue not at all: red 90 and green 60 give 80 before
        // delta is added.
        const int g = (qGreen(p) + 2 * qRed(p)) / 3 + delta;
        if (g > 255) {
            return qRgba(255, 255, 255, 255);
        }
        if (g <= 0) {
            return qRgba(0, 0, 0, 255);
        }
        return qRgba(g, g, g, 255);
    });
}

QImage picThread::AlgoSaturation(int delta, QImage* image) {
    if (image == nullptr) {
        return {};
    }
    return mapPixels(*image, [delta](QRgb p) {
        QColor colour = QColor::fromRgb(p).toHsl();
        // The clamp keeps the saturation in the range setHsl accepts. A grey pixel has hue -1,
        // which Qt treats as colourless, so it stays grey even when delta raises its saturation.
        const int s = clampByte(colour.hslSaturation() + delta);
        colour.setHsl(colour.hslHue(), s, colour.lightness(), 255);
        return colour.rgba();
    });
}

QImage picThread::AlgoBlur(int delta, QImage* image) {
    qDebug().noquote() << QStringLiteral("AlgoBlur delta ") << delta;
    if (image == nullptr) {
        return {};
    }
    static constexpr std::array<int, 25> kWeights = {
        0, 0, 1, 0, 0,  //
        0, 1, 3, 1, 0,  //
        1, 3, 7, 3, 1,  //
        0, 1, 3, 1, 0,  //
        0, 0, 1, 0, 0,
    };
    // This must equal the sum of the weights (1 + 5 + 15 + 5 + 1), so that a flat area keeps its
    // level. delta is only logged and does not change the strength.
    constexpr int kWeightSum = 27;
    return convolve<5>(*image, kWeights, kWeightSum);
}

QImage picThread::AlgoSharpen(int delta, QImage* image) {
    qDebug().noquote() << QStringLiteral("AlgoSharpen delta ") << delta;
    if (image == nullptr) {
        return {};
    }
    static constexpr std::array<int, 9> kWeights = {
        0,  -1, 0,   //
        -1, 5,  -1,  //
        0,  -1, 0,
    };
    // The weights add up to 1, so flat areas need no division. A pixel of 200 among neighbours of
    // 100 gives 600, clamped to 255; one of 50 gives -150, clamped to 0.
    return convolve<3>(*image, kWeights, 1);
}

QImage picThread::AlgoDrawFrame(int delta, QImage* image) {
    Q_UNUSED(delta);
    if (image == nullptr) {
        return {};
    }
    // Painted on a 32-bit copy: some source formats take no painter.
    QImage out = as32(*image).copy();
    const QImage frame(QCoreApplication::applicationDirPath() + kFramePicture);
    QPainter painter(&out);
    // If the frame picture cannot be loaded, the marks below are still drawn.
    if (!frame.isNull()) {
        painter.drawImage(0, 0,
                          frame.scaled(out.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    painter.setPen(QPen(Qt::white, kFramePenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPoint(10, 10);
    painter.drawLine(20, 20, 40, 40);
    painter.drawLine(40, 20, 20, 40);
    // Painting has to be finished before the picture is converted and returned.
    painter.end();
    return inFormatOf(out, image->format());
}

QImage picThread::AdjustContrast(int delta, QImage* image) {
    if (image == nullptr) {
        return {};
    }
    // The pixels are read as 32-bit values, so other formats are converted
    // first.
    QImage out = as32(*image).copy();
    std::array<uchar, 256> level{};
    // Both branches keep level 127 fixed. Here the slope is 1 + delta / 100: 0 changes nothing,
    // and -100 flattens every level to 127. From 1 to 99 the slope is 1 / (1 - delta / 100), so 50
    // doubles the distance from 127 and 150 becomes 173; at 100 that formula would divide by zero.
    if (delta <= 0 || delta >= 100) {
        for (int c = 0; c < 256; ++c) {
            level[c] =
                static_cast<uchar>(clampByte(static_cast<int>(c + delta * (c - 127) / 100.0)));
        }
    } else {
        const float f = 1.0f / (1.0f - static_cast<float>(delta) / 100.0f) - 1.0f;
        for (int c = 0; c < 256; ++c) {
            level[c] = static_cast<uchar>(
                clampByte(static_cast<int>(static_cast<float>(c - 127) * f + c)));
        }
    }
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            // Alpha is carried over here, whereas AlgoLight, which uses a similar table, sets it
            // to 255.
            row[x] = qRgba(level[qRed(p)], level[qGreen(p)], level[qBlue(p)], qAlpha(p));
        }
    }
    return inFormatOf(out, image->format());
}
