// The background switch on drawn portraits: which cluster is replaced, the
// colours, the softened edge, and the pictures it converts or refuses.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <opencv2/imgproc.hpp>

#include "draw/backgroudSwitch.h"

namespace {

constexpr int kSize = 48;
const cv::Vec3b kBackdrop(200, 200, 200);  // blue, green, red
const cv::Vec3b kShirt(255, 0, 0);         // pure blue
const cv::Vec3b kFace(90, 150, 220);
const cv::Vec3b kHair(20, 30, 40);

// A plain backdrop with a "person" in the middle: hair, face, shirt.
cv::Mat portrait() {
    cv::Mat m(kSize, kSize, CV_8UC3, cv::Scalar(kBackdrop[0], kBackdrop[1], kBackdrop[2]));
    m(cv::Rect(14, 8, 20, 6)).setTo(cv::Scalar(kHair[0], kHair[1], kHair[2]));
    m(cv::Rect(14, 14, 20, 14)).setTo(cv::Scalar(kFace[0], kFace[1], kFace[2]));
    m(cv::Rect(8, 28, 32, 20)).setTo(cv::Scalar(kShirt[0], kShirt[1], kShirt[2]));
    return m;
}

cv::Vec3b rgb(const cv::Vec3b& bgr) {
    return {bgr[2], bgr[1], bgr[0]};
}

// Every pixel of the region has the colour (red, green, blue order).
bool regionIs(const cv::Mat& out, const cv::Rect& region, const cv::Vec3b& colour) {
    for (int i = region.y; i < region.y + region.height; ++i) {
        for (int j = region.x; j < region.x + region.width; ++j) {
            if (out.at<cv::Vec3b>(i, j) != colour) {
                return false;
            }
        }
    }
    return true;
}

TEST(BackgroundSwitch, ReplacesTheBackdropAndKeepsThePersonInRgbOrder) {
    backgroudSwitch sw;
    struct Case {
        int colorType;
        cv::Vec3b rgbColour;
    };
    for (const Case& c : {Case{0, {0, 0, 255}}, Case{1, {0, 255, 0}}, Case{2, {255, 0, 0}},
                          Case{3, {255, 255, 255}}, Case{-1, {255, 255, 255}}}) {
        cv::Mat out;
        ASSERT_TRUE(sw.switchBackground(portrait(), c.colorType, out));
        ASSERT_EQ(out.size(), cv::Size(kSize, kSize));
        ASSERT_EQ(out.type(), CV_8UC3);
        // Backdrop well away from the person: the new colour.
        EXPECT_TRUE(regionIs(out, cv::Rect(0, 0, 6, 20), c.rgbColour)) << c.colorType;
        EXPECT_TRUE(regionIs(out, cv::Rect(42, 0, 6, 26), c.rgbColour)) << c.colorType;
        // Well inside the person: as it was, red first.
        EXPECT_TRUE(regionIs(out, cv::Rect(18, 17, 12, 8), rgb(kFace))) << c.colorType;
        EXPECT_TRUE(regionIs(out, cv::Rect(12, 32, 24, 12), rgb(kShirt))) << c.colorType;
    }
}

TEST(BackgroundSwitch, TheEdgeOfThePersonIsAMixture) {
    backgroudSwitch sw;
    cv::Mat out;
    ASSERT_TRUE(sw.switchBackground(portrait(), 1, out));
    // The shirt's left edge (column 8): neither the shirt nor the green.
    const cv::Vec3b edge = out.at<cv::Vec3b>(38, 8);
    EXPECT_NE(edge, rgb(kShirt));
    EXPECT_NE(edge, cv::Vec3b(0, 255, 0));
    EXPECT_GT(edge[1], 0);
    EXPECT_GT(edge[2], 0);
}

TEST(BackgroundSwitch, TheSamplePixelDecidesWhatIsReplaced) {
    // The person reaches the top-left corner, over sample 2 * rows + 2
    // (row 2, column 2): the person's colour is replaced instead.
    cv::Mat m = portrait();
    m(cv::Rect(0, 0, 10, 10)).setTo(cv::Scalar(kShirt[0], kShirt[1], kShirt[2]));
    backgroudSwitch sw;
    cv::Mat out;
    ASSERT_TRUE(sw.switchBackground(m, 3, out));
    EXPECT_TRUE(regionIs(out, cv::Rect(12, 32, 24, 12), cv::Vec3b(255, 255, 255)));
    EXPECT_TRUE(regionIs(out, cv::Rect(42, 0, 6, 26), rgb(kBackdrop)));
}

TEST(BackgroundSwitch, GreyAndFourChannelPicturesAreConvertedFirst) {
    backgroudSwitch sw;
    cv::Mat grey;
    cv::cvtColor(portrait(), grey, cv::COLOR_BGR2GRAY);
    cv::Mat out;
    ASSERT_TRUE(sw.switchBackground(grey, 1, out));
    EXPECT_EQ(out.type(), CV_8UC3);
    EXPECT_TRUE(regionIs(out, cv::Rect(0, 0, 6, 20), cv::Vec3b(0, 255, 0)));

    cv::Mat bgra;
    cv::cvtColor(portrait(), bgra, cv::COLOR_BGR2BGRA);
    ASSERT_TRUE(sw.switchBackground(bgra, 0, out));
    EXPECT_EQ(out.type(), CV_8UC3);
    EXPECT_TRUE(regionIs(out, cv::Rect(12, 32, 24, 12), rgb(kShirt)));
}

TEST(BackgroundSwitch, PicturesWithoutTheSampleOrDeeperAreRefused) {
    backgroudSwitch sw;
    QSignalSpy sent(&sw, &backgroudSwitch::sendImage);
    const cv::Mat refused[] = {
        cv::Mat(), cv::Mat(40, 2, CV_8UC3, cv::Scalar(1, 2, 3)),  // fewer than three columns
        cv::Mat(2, 3, CV_8UC3, cv::Scalar(1, 2, 3)),              // 3 columns, 2 rows
        cv::Mat(10, 10, CV_16UC3, cv::Scalar(1, 2, 3)),           // deeper than 8 bits
    };
    for (const cv::Mat& in : refused) {
        cv::Mat out;
        EXPECT_FALSE(sw.switchBackground(in, 1, out));
        EXPECT_TRUE(out.empty());
        sw.getImage(in, 1, QStringLiteral("in"), QStringLiteral("out"));
    }
    EXPECT_EQ(sent.count(), 0);
    // The smallest picture that holds the sample: 3 columns, 3 rows.
    cv::Mat out;
    EXPECT_TRUE(sw.switchBackground(cv::Mat(3, 3, CV_8UC3, cv::Scalar(9, 9, 9)), 1, out));
}

TEST(BackgroundSwitch, TheSlotPassesItsTextsOn) {
    backgroudSwitch sw;
    QSignalSpy sent(&sw, &backgroudSwitch::sendImage);
    sw.getImage(portrait(), 2, QStringLiteral("背景切换"), QStringLiteral("outputBack"));
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(1).toString(), QStringLiteral("背景切换"));
    EXPECT_EQ(sent.at(0).at(2).toString(), QStringLiteral("outputBack"));
    const cv::Mat out = sent.at(0).at(0).value<cv::Mat>();
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));
}

TEST(BackgroundSwitch, SamplesHoldTheColoursInBlueGreenRedColumns) {
    backgroudSwitch sw;
    cv::Mat m(2, 3, CV_8UC3, cv::Scalar(1, 2, 3));
    m.at<cv::Vec3b>(1, 2) = cv::Vec3b(7, 8, 9);
    const cv::Mat samples = sw.HandleImgData(m);
    ASSERT_EQ(samples.size(), cv::Size(3, 6));
    ASSERT_EQ(samples.type(), CV_32F);
    EXPECT_EQ(samples.at<float>(0, 2), 3.0f);
    EXPECT_EQ(samples.at<float>(5, 0), 7.0f);
    EXPECT_EQ(samples.at<float>(5, 2), 9.0f);
}

}  // namespace
