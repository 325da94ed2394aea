// The light-and-sharpness worker: its queue and thread, and each adjustment
// on small pictures with known results, in every pixel format the preview
// hands it.

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QVector>

#include <functional>
#include <memory>
#include <mutex>

#include "draw/picThread.h"

namespace {

// Checks the worker thread that adjusts preview pictures, and the adjustments themselves. Jobs
// carry a picture, a type and two values; InsertImg queues them, the running thread takes them one
// after another, and a signal hands out each result. ProcessImg picks the adjustment by type and
// can be called without a thread, as can the adjustments, so most tests need no waiting. This
// helper fills a 32-bit picture first and converts it afterwards, so one colour value serves every
// format.
QImage filled(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image.convertToFormat(format);
}

// Drops the alpha byte, so formats with and without alpha compare equal.
QRgb rgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFFu;
}

TEST(PicThreadQueue, NewJobsGoToTheFrontAndRunInTheOrderQueued) {
    picThread worker;
    // The direct connection runs the lambda in the worker's thread while the test thread reads the
    // list.
    std::mutex seenMutex;
    QVector<int> seen;
    QObject::connect(
        &worker, &picThread::ShowPicInDebugDlg, &worker,
        [&](const QImage& image) {
            const std::lock_guard<std::mutex> lock(seenMutex);
            seen.append(image.width());
        },
        Qt::DirectConnection);
    // Type 0 leaves the picture alone, so its width tells which job came out.
    for (int width : {1, 2, 3}) {
        IMAGE_INFO job{filled(width, 1, qRgb(9, 9, 9)), 0, 0, 0};
        worker.InsertImg(job);
    }
    const QList<IMAGE_INFO> queued = worker.queuedJobs();
    ASSERT_EQ(queued.size(), 3);
    // The newest job is at the front and the thread takes from the back, so they run as 1, 2, 3.
    EXPECT_EQ(queued.front().image.width(), 3);
    EXPECT_EQ(queued.back().image.width(), 1);

    // Started only now; a running thread could have emptied the queue before it was looked at.
    worker.start();
    QElapsedTimer waited;
    waited.start();
    // Polls for up to 5 seconds and holds the lock only for the check, so the worker can append in
    // between.
    while (waited.elapsed() < 5000) {
        {
            const std::lock_guard<std::mutex> lock(seenMutex);
            if (seen.size() == 3) {
                break;
            }
        }
        QThread::msleep(5);
    }
    worker.stopAndWait();
    EXPECT_FALSE(worker.isRunning());
    // Read without the lock: the thread has ended, so nothing else touches the list.
    EXPECT_EQ(seen, (QVector<int>{1, 2, 3}));
    EXPECT_TRUE(worker.queuedJobs().isEmpty());
}

TEST(PicThreadQueue, StopEndsARunningLoopAndTheDestructorWaits) {
    // Held by pointer so the test can destroy the worker while its thread is running.
    auto worker = std::make_unique<picThread>();
    worker->start();
    ASSERT_TRUE(worker->isRunning());
    IMAGE_INFO job{filled(64, 64, qRgb(1, 2, 3)), picThread::kBlur, 0, 0};
    worker->InsertImg(job);
    // Destroying a running worker stops and waits for it (a thread destroyed
    // while running aborts the process).
    worker.reset();
    // Getting here is the result: the destructor neither hung nor ended the process.
    SUCCEED();
}

TEST(PicThreadProcess, UnknownTypesLeaveThePictureAsItIs) {
    // Valid types run from 1 to 9; these lie below and above. The values of 40 would change the
    // picture if an adjustment ran.
    for (int type : {0, 10, -1}) {
        const QImage source = filled(3, 14, qRgb(10, 20, 30));
        IMAGE_INFO job{source, type, 40, 40};
        picThread::ProcessImg(&job);
        EXPECT_EQ(job.image, source) << type;
    }
}

TEST(PicThreadProcess, TypeThreeIsTheLightAdjustmentWithBothValues) {
    IMAGE_INFO job{filled(2, 2, qRgb(100, 200, 20)), picThread::kLightContrast, 50, 50};
    picThread::ProcessImg(&job);
    // The light adjustment treats channels by brightness: at 50 and 50, 100 is halved, 200 stays
    // and 20 drops to 0.
    EXPECT_EQ(rgbAt(job.image, 0, 0), qRgb(50, 200, 0) & 0xFFFFFFu);
}

TEST(PicThreadAdjust, PixelResultsOnKnownColours) {
    using Algo = std::function<QImage(QImage*)>;
    // One adjustment with its input colour and the expected result. The lambdas give all
    // adjustments the same call form, although AlgoLight takes the picture itself and the others a
    // pointer.
    struct Case {
        const char* name;
        QRgb in;
        Algo algo;
        QRgb out;
    };
    // Contrast works around 127. At 50 the distance doubles: 100 becomes 127 - 54 = 73, and 200
    // would be 273 and is clamped to 255. At -100 the distance is 0, which leaves 127 everywhere.
    const Case cases[] = {
        {"grey of blue is black", qRgb(0, 0, 255),
         [](QImage* i) { return picThread::AlgoGreyScale(0, i); }, qRgb(0, 0, 0)},
        {"grey of red is 170", qRgb(255, 0, 0),
         [](QImage* i) { return picThread::AlgoGreyScale(0, i); }, qRgb(170, 170, 170)},
        {"grey above 255 is white", qRgb(200, 200, 0),
         [](QImage* i) { return picThread::AlgoGreyScale(60, i); }, qRgb(255, 255, 255)},
        {"light 50/50 keeps 200", qRgb(200, 200, 200),
         [](QImage* i) { return picThread::AlgoLight(50, 50, *i); }, qRgb(200, 200, 200)},
        {"light 50/50 blackens 20", qRgb(20, 20, 20),
         [](QImage* i) { return picThread::AlgoLight(50, 50, *i); }, qRgb(0, 0, 0)},
        {"light 50/50 halves 100", qRgb(100, 255, 100),
         [](QImage* i) { return picThread::AlgoLight(50, 50, *i); }, qRgb(50, 255, 50)},
        {"cool adds to blue only, clamped", qRgb(10, 20, 240),
         [](QImage* i) { return picThread::AlgoCool(30, i); }, qRgb(10, 20, 255)},
        {"warm adds to red and green", qRgb(10, 250, 40),
         [](QImage* i) { return picThread::AlgoWarm(30, i); }, qRgb(40, 255, 40)},
        {"contrast 0 keeps", qRgb(10, 127, 250),
         [](QImage* i) { return picThread::AdjustContrast(0, i); }, qRgb(10, 127, 250)},
        {"contrast 50 doubles the distance to 127", qRgb(100, 127, 200),
         [](QImage* i) { return picThread::AdjustContrast(50, i); }, qRgb(73, 127, 255)},
        {"contrast -100 flattens", qRgb(0, 127, 255),
         [](QImage* i) { return picThread::AdjustContrast(-100, i); }, qRgb(127, 127, 127)},
    };
    // The preview hands over 32-bit, 24-bit and grey pictures; a 4-channel
    // picture with alpha comes from files. Every format gives the same.
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_RGB888, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGBA8888};
    for (const Case& c : cases) {
        for (QImage::Format format : formats) {
            // Made anew for each format, as the adjustments get a pointer they could write
            // through. The colours are opaque, so premultiplying does not alter them.
            QImage source = filled(6, 5, c.in, format);
            const QImage result = c.algo(&source);
            ASSERT_EQ(result.size(), source.size()) << c.name;
            EXPECT_EQ(rgbAt(result, 3, 2), c.out & 0xFFFFFFu) << c.name << " format " << format;
        }
    }
}

TEST(PicThreadAdjust, GreyPicturesAreReadAsGrey) {
    // Qt pads rows to 4 bytes, so 5 grey pixels take 8 bytes; code that ignores the padding or
    // assumes 4 bytes per pixel goes wrong here.
    QImage grey(5, 13, QImage::Format_Grayscale8);
    grey.fill(100);
    EXPECT_EQ(rgbAt(picThread::AdjustContrast(50, &grey), 1, 1), qRgb(73, 73, 73) & 0xFFFFFFu);
    EXPECT_EQ(rgbAt(picThread::AlgoGreyScale(0, &grey), 1, 1), qRgb(100, 100, 100) & 0xFFFFFFu);
    const QImage light = picThread::AlgoLight(50, 50, grey);
    EXPECT_EQ(light.format(), QImage::Format_Grayscale8);
    // The last pixel of the last row, to show that the whole picture was covered.
    EXPECT_EQ(rgbAt(light, 4, 12), qRgb(50, 50, 50) & 0xFFFFFFu);
    // The worker's probe pixel and every job type on a grey picture.
    for (int type = 1; type <= 9; ++type) {
        // The job shares the grey picture's data until one side writes, so each type starts from
        // the same 100.
        IMAGE_INFO job{grey, type, 20, 20};
        picThread::ProcessImg(&job);
        EXPECT_EQ(job.image.size(), grey.size()) << type;
    }
}

TEST(PicThreadAdjust, ContrastKeepsAlpha) {
    QImage source(2, 2, QImage::Format_ARGB32);
    // This format stores colour and alpha separately, so the contrast change must not reach the
    // 80.
    source.fill(qRgba(100, 127, 200, 80));
    EXPECT_EQ(qAlpha(picThread::AdjustContrast(50, &source).pixel(0, 0)), 80);
}

TEST(PicThreadAdjust, SaturationMovesColoursAwayFromGrey) {
    QImage source = filled(2, 2, qRgb(160, 100, 100));
    const QColor more = QColor::fromRgb(picThread::AlgoSaturation(60, &source).pixel(0, 0));
    const QColor less = QColor::fromRgb(picThread::AlgoSaturation(-255, &source).pixel(0, 0));
    // The input's red is 60 above its blue, so a larger gap means more colour; -255 removes it
    // entirely.
    EXPECT_GT(more.red() - more.blue(), 60);
    EXPECT_EQ(less.red(), less.blue());
    EXPECT_EQ(less.red(), less.green());
}

TEST(PicThreadAdjust, BlurAndSharpenKeepTheirBorders) {
    // The blur leaves a border of 2 pixels, so a picture 4 wide has nothing to write and comes
    // back unchanged.
    QImage narrow = filled(4, 9, qRgb(0, 0, 0));
    narrow.setPixel(2, 4, qRgb(255, 255, 255));
    EXPECT_EQ(picThread::AlgoBlur(0, &narrow), narrow);
    // Sharpening leaves a border of 1, so 2 rows have no inner pixel either.
    QImage flat = filled(9, 2, qRgb(0, 0, 0));
    flat.setPixel(4, 1, qRgb(90, 90, 90));
    EXPECT_EQ(picThread::AlgoSharpen(0, &flat), flat);

    // One bright pixel in the middle of a 5 by 5 picture: the blur writes
    // only the middle pixel, 7 / 27 of it.
    QImage spot = filled(5, 5, qRgb(0, 0, 0));
    // The values are multiples of 27, which keeps the shares whole: 135 * 7 / 27 = 35, 27 gives 7
    // and 54 gives 14.
    spot.setPixel(2, 2, qRgb(135, 27, 54));
    const QImage blurred = picThread::AlgoBlur(0, &spot);
    EXPECT_EQ(rgbAt(blurred, 2, 2), qRgb(35, 7, 14) & 0xFFFFFFu);
    EXPECT_EQ(rgbAt(blurred, 1, 2), 0u);

    QImage centre = filled(3, 3, qRgb(50, 50, 50));
    centre.setPixel(1, 1, qRgb(100, 60, 40));
    const QImage sharp = picThread::AlgoSharpen(0, &centre);
    // Five times the pixel less four times 50: red 500 - 200 is clamped to 255, green is 300 - 200
    // = 100, blue 200 - 200 = 0.
    EXPECT_EQ(rgbAt(sharp, 1, 1), qRgb(255, 100, 0) & 0xFFFFFFu);
    EXPECT_EQ(rgbAt(sharp, 0, 0), qRgb(50, 50, 50) & 0xFFFFFFu);
}

TEST(PicThreadAdjust, FrameWithoutItsPictureStillDrawsTheMarks) {
    QImage source = filled(80, 60, qRgb(0, 0, 0), QImage::Format_RGB888);
    const QImage framed = picThread::AlgoDrawFrame(0, &source);
    // The result keeps the 24-bit format of the source.
    EXPECT_EQ(framed.format(), QImage::Format_RGB888);
    EXPECT_EQ(rgbAt(framed, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(framed, 30, 30), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(framed, 70, 50), 0u);
}

TEST(PicThreadAdjust, BoundClamps) {
    // The value sits in the middle, between the lower and the upper limit.
    EXPECT_EQ(picThread::Bound(0, -3, 255), 0);
    EXPECT_EQ(picThread::Bound(0, 300, 255), 255);
    EXPECT_EQ(picThread::Bound(0, 7, 255), 7);
}

}  // namespace
