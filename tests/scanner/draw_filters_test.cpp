// The OpenCV filters, the distortions' positions and sampling, and the
// descreening's file, on small pictures with known results.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <cmath>

#include "draw/cvFilter.h"
#include "draw/removeReticulated.h"

namespace {

// Checks the picture filters, the geometry behind the distortions and the descreening that writes
// a JPEG file. The filters return 0 on success and -1 for input they refuse, and several tests
// also check that the output is then left alone. Ripple and pinch are tested first through the
// functions that work out shape and source position, then as whole filters. The descreening tests
// share a fixture that moves the process into an empty folder, so a stray file is noticed. This
// helper gives neighbouring pixels and channels different values, so a shifted or swapped sample
// shows.
cv::Mat gradient(int rows, int cols, int channels = 3) {
    cv::Mat m(rows, cols, CV_8UC(channels));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            for (int c = 0; c < channels; ++c) {
                m.ptr<uchar>(i)[j * channels + c] =
                    static_cast<uchar>((i * 7 + j * 13 + c * 50) % 256);
            }
        }
    }
    return m;
}

TEST(CvFilter, SigmaRangeOfBlurAndHighPass) {
    const cv::Mat in = gradient(8, 8);
    struct Case {
        float sigma;
        int result;
    };
    // The limits themselves are accepted: 0.1 and 250 pass, while 0.05 and 300 are refused.
    for (const Case& c : {Case{0.05f, -1}, Case{300.0f, -1}, Case{0.1f, 0}, Case{250.0f, 0}}) {
        cv::Mat out;
        EXPECT_EQ(cvFilter::GaussianBlur(in, out, c.sigma), c.result) << c.sigma;
        cv::Mat high;
        EXPECT_EQ(cvFilter::HighPass(in, high, c.sigma), c.result) << c.sigma;
    }
    cv::Mat out;
    EXPECT_EQ(cvFilter::GaussianBlur(cv::Mat(), out, 1.0f), -1);
    EXPECT_EQ(cvFilter::HighPass(cv::Mat(), out, 1.0f), -1);
}

TEST(CvFilter, HighPassMapsAFlatAreaToTheMiddleAndCopiesAlpha) {
    cv::Mat in(6, 7, CV_8UC4, cv::Scalar(30, 90, 200, 77));
    cv::Mat out;
    // In a flat area the picture equals its blur, so the difference is 0 and lands on 127. Alpha
    // stays 77 instead of becoming 127.
    ASSERT_EQ(cvFilter::HighPass(in, out, 2.0f), 0);
    EXPECT_EQ(out.at<cv::Vec4b>(3, 3), cv::Vec4b(127, 127, 127, 77));
    // Grey pictures are filtered in their one channel; in place works too.
    cv::Mat grey(5, 5, CV_8UC1, cv::Scalar(12));
    ASSERT_EQ(cvFilter::HighPass(grey, grey, 1.0f), 0);
    EXPECT_EQ(grey.at<uchar>(2, 2), 127);
    // Deeper pictures are refused and the output is left alone.
    cv::Mat deep(5, 5, CV_16UC3, cv::Scalar(1000, 1000, 1000));
    cv::Mat untouched;
    EXPECT_EQ(cvFilter::HighPass(deep, untouched, 1.0f), -1);
    EXPECT_TRUE(untouched.empty());
}

TEST(CvFilter, NoiseOfAnEightBitPictureIsZerosAndOnes) {
    const cv::Mat in = gradient(100, 100, 1);
    cv::Mat out;
    ASSERT_EQ(cvFilter::AddNoise(in, out), 0);
    ASSERT_EQ(out.type(), in.type());
    // The comparison gives a mask with 255 where it holds. countNonZero takes one channel only,
    // hence the grey input.
    const int small = cv::countNonZero(out <= 1);
    // At least 9501 of the 10000 pixels must be 0 or 1; the rest may be larger.
    EXPECT_GT(small, 100 * 100 * 95 / 100);
    cv::Mat none;
    EXPECT_EQ(cvFilter::AddNoise(cv::Mat(), none), -1);
}

TEST(CvFilter, RippleDefaultsFollowThePictureSize) {
    // Zeros ask for defaults: the radius is half the shorter side (50), the wavelength half the
    // radius (25), and the amplitude a quarter of that, cut from 6.25 to 6.
    const cvFilter::RippleShape shape = cvFilter::rippleShape(100, 200, 0, 0, 0, 0);
    EXPECT_EQ(shape.radius, 50.0f);
    EXPECT_EQ(shape.wavelength, 25);
    EXPECT_EQ(shape.amplitude, 6);
    EXPECT_FLOAT_EQ(shape.phase, static_cast<float>(M_PI / 4));
    // The default phase depends on the other values: an 8 as fourth argument brings it from pi / 4
    // to pi / 8.
    EXPECT_FLOAT_EQ(cvFilter::rippleShape(100, 200, 0, 8, 0, 0).phase,
                    static_cast<float>(M_PI / 8));
    // Outside the radius a pixel stays where it is.
    const cv::Point2f at = cvFilter::rippleSource(shape, {100, 50}, 0, 0);
    // (0, 0) is about 112 away from the centre (100, 50), well beyond the radius of 50.
    EXPECT_EQ(at, cv::Point2f(0, 0));
}

TEST(CvFilter, PinchKeepsTheCentreAndTheOutsideAndOnlyTwistsWithoutAmount) {
    // The radius is a share of the shorter side, 40 * 0.25 = 10; a share of 0 means half of it,
    // 20.
    const float radius = cvFilter::pinchRadius(40, 60, 0.25f);
    EXPECT_FLOAT_EQ(radius, 10.0f);
    EXPECT_FLOAT_EQ(cvFilter::pinchRadius(40, 60, 0), 20.0f);
    // A centre of (0, 0) stands for the middle of the picture. Sizes go in as rows and columns,
    // but the point comes back as x and y.
    const cv::Point2f centre = cvFilter::pinchCentre(40, 60, cv::Point(0, 0));
    EXPECT_EQ(centre, cv::Point2f(30, 20));
    // The last two arguments are row and column, so 20, 30 is the centre itself.
    EXPECT_EQ(cvFilter::pinchSource(0.5f, centre, radius, 20, 30), cv::Point2f(30, 20));
    EXPECT_EQ(cvFilter::pinchSource(0.5f, centre, radius, 0, 0), cv::Point2f(0, 0));
    // Amount 0: inside pixels keep their distance from the centre.
    const cv::Point2f twisted = cvFilter::pinchSource(0.0f, centre, radius, 23, 34);
    // Row 23, column 34 is 3 down and 4 right of the centre, a distance of 5. Only the angle may
    // change.
    EXPECT_NEAR(std::hypot(twisted.x - 30, twisted.y - 20), 5.0, 1e-4);
    EXPECT_NE(twisted, cv::Point2f(34, 23));
}

TEST(CvFilter, SamplingOnTheLastColumnStaysInside) {
    cv::Mat in(3, 3, CV_8UC3, cv::Scalar(0, 0, 0));
    in.col(1).setTo(cv::Scalar(10, 20, 30));
    in.col(2).setTo(cv::Scalar(200, 200, 200));
    uchar px[3];
    // x 2.0 is the last column, which has no right neighbour to blend with; the result is the
    // colour of column 1, not the 200 of column 2.
    cvFilter::sampleAt(in, {2.0f, 0.5f}, 0, 0, px);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[2], 30);
    // y 9 lies below the picture and is limited to it; x 1.5 blends columns 1 and 2 evenly, (10 +
    // 200) / 2 = 105.
    cvFilter::sampleAt(in, {1.5f, 9.0f}, 0, 0, px);
    EXPECT_EQ(px[0], 105);
    // A position that is not a number samples the pixel's own place.
    cvFilter::sampleAt(in, {NAN, 1.0f}, 1, 0, px);
    EXPECT_EQ(px[0], 0);
    cvFilter::sampleAt(in, {NAN, 1.0f}, 1, 2, px);
    // The own place is column 2 here, so the last-column rule applies again and gives column 1's
    // value.
    EXPECT_EQ(px[0], 10);
}

TEST(CvFilter, DistortionsRefuseTinyAndDeepPictures) {
    const cv::Mat tiny[] = {gradient(1, 8), gradient(8, 1), cv::Mat(),
                            cv::Mat(8, 8, CV_16UC3, cv::Scalar(1))};
    for (const cv::Mat& in : tiny) {
        cv::Mat out;
        EXPECT_EQ(cvFilter::Ripple(in, out, {0, 0}, 0, 0, 0, 0), -1);
        EXPECT_EQ(cvFilter::Pinch(in, out, 0.5f, {0, 0}, 0), -1);
        EXPECT_EQ(cvFilter::Kaleidoscope(in, out), -1);
        EXPECT_TRUE(out.empty());
    }
    // A 3 by 3 picture has no ripple wavelength (half of a radius of 1).
    cv::Mat out;
    EXPECT_EQ(cvFilter::Ripple(gradient(3, 3), out, {1, 1}, 0, 0, 0, 0), -1);
}

TEST(CvFilter, DistortionsKeepSizeTypeAndEveryChannel) {
    const cv::Mat in = gradient(40, 50, 4);
    cv::Mat out;
    // The default radius is 20, and the corner is about 32 away from the centre (25, 20).
    ASSERT_EQ(cvFilter::Ripple(in, out, {25, 20}, 0, 0, 0, 0), 0);
    EXPECT_EQ(out.size(), in.size());
    EXPECT_EQ(out.type(), in.type());
    // Outside the radius the picture is as it was, alpha included.
    EXPECT_EQ(out.at<cv::Vec4b>(0, 0), in.at<cv::Vec4b>(0, 0));
    // The middle of this picture is row 20, column 25, a pixel the pinch leaves in place.
    ASSERT_EQ(cvFilter::Pinch(in, out, 0.8f, {0, 0}, 0.3f), 0);
    EXPECT_EQ(out.at<cv::Vec4b>(20, 25), in.at<cv::Vec4b>(20, 25));
    ASSERT_EQ(cvFilter::Kaleidoscope(in, out), 0);
    // With input and output the same, a pixel could be read after it was overwritten; matching the
    // separate output rules that out.
    cv::Mat inPlace = in.clone();
    ASSERT_EQ(cvFilter::Kaleidoscope(inPlace, inPlace), 0);
    EXPECT_EQ(cv::norm(inPlace, out, cv::NORM_INF), 0);
}

// Gives each test a working folder of its own and a second folder as the target. The working
// folder belongs to the whole process, so TearDown sets the old one back; it runs before the
// members are destroyed, and so before the temporary folders are removed.
class Descreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(folder.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // Lists files only; folders and hidden files do not count.
    bool workingFolderEmpty() const {
        return QDir(work.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    }

    QTemporaryDir work;
    QTemporaryDir folder;
    QString previous;
};

TEST_F(Descreen, WritesIntoTheGivenFolderNeverTheWorkingFolder) {
    cv::Mat picture(20, 30, CV_8UC3, cv::Scalar(128, 128, 128));
    // start changes the picture it is given: afterwards it holds the blended result as floats on
    // the 0 to 255 scale.
    const QString path = removeReticulated().start(picture, folder.path());
    EXPECT_EQ(path, QDir(folder.path()).filePath(QStringLiteral("removeReticulated.jpg")));
    const cv::Mat written = cv::imread(QFile::encodeName(path).toStdString());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.size(), picture.size());
    // A flat grey: the inverted picture's high-pass is the middle, so the
    // blend leaves 128 / 255 + 2 * 127 / 255 - 1, that is 127.
    EXPECT_EQ(picture.type(), CV_32FC3);
    EXPECT_NEAR(picture.at<cv::Vec3f>(10, 10)[0], 127.0f, 1e-3);
    // JPEG is lossy, so the file read back may differ by 1.
    EXPECT_NEAR(written.at<cv::Vec3b>(10, 10)[1], 127, 1);
    EXPECT_TRUE(workingFolderEmpty());
}

TEST_F(Descreen, WithoutAFolderTheTemporaryFolderTakesTheFile) {
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix. The variable belongs to the process and
    // the fixture does not restore it, so the test does so right after the call.
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    cv::Mat picture = gradient(16, 16);
    const QString path = removeReticulated().start(picture);
    qputenv("TMPDIR", oldTmp);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(workingFolderEmpty());
}

TEST_F(Descreen, NothingToWriteOrAFailedWriteGivesNoPath) {
    cv::Mat empty;
    EXPECT_TRUE(removeReticulated().start(empty, folder.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(removeReticulated::kFileName)));

    // A folder that is a file: the write fails, the picture stays as it was.
    const QString notAFolder = QDir(folder.path()).filePath(QStringLiteral("plain"));
    // Nothing can be created below a plain file, which makes the write fail for any user, root
    // included.
    QFile plain(notAFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    cv::Mat picture = gradient(10, 10);
    // A deep copy, needed because start works on the picture in place. The type is compared too,
    // since success would turn it into floats.
    const cv::Mat before = picture.clone();
    EXPECT_TRUE(removeReticulated().start(picture, notAFolder).isEmpty());
    EXPECT_EQ(picture.type(), before.type());
    EXPECT_EQ(cv::norm(picture, before, cv::NORM_INF), 0);
    EXPECT_TRUE(workingFolderEmpty());
}

TEST(DescreenBlend, LinearLightIsBasePlusTwiceTheLayerLessOne) {
    // The first argument is the layer that is doubled, the second the base: 2 * 0.25 + 0.5 - 1 = 0
    // and 2 * 0.75 + 0.5 - 1 = 1.
    cv::Mat a(1, 1, CV_32FC3, cv::Scalar(0.25f, 0.5f, 0.75f));
    cv::Mat b(1, 1, CV_32FC3, cv::Scalar(0.5f, 0.5f, 0.5f));
    cv::Mat out;
    removeReticulated().Linear_Lighten(a, b, out);
    EXPECT_EQ(out.at<cv::Vec3f>(0, 0), cv::Vec3f(0.0f, 0.5f, 1.0f));
}

}  // namespace
