// Tone curves: the points, the dragging, the tables and how they apply.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <vector>

#include "draw/Curves.h"

namespace {

// Checks the tone curve classes through their control points, mouse handling and lookup tables. A
// curve holds points ordered by x, edited directly or by a mouseDown, mouseMove, mouseUp sequence,
// and calcCurve turns them into 256 output values. Curves combines a curve for all channels with
// one per channel and applies the tables to a picture. The helpers copy points into a vector,
// collect one table and build a test picture whose channels run through different values.
std::vector<cv::Point> pointsOf(const cv::Curve& curve) {
    return {curve.ctrlPoints.begin(), curve.ctrlPoints.end()};
}

std::vector<double> tableOf(cv::Curve& curve) {
    std::vector<double> z(256);
    curve.calcCurve(z.data());
    return z;
}

cv::Mat colours() {
    cv::Mat m(4, 64, CV_8UC3);
    for (int j = 0; j < 64; ++j) {
        // Each column has one colour: column 10 gets blue 40, green 215 and red 370 % 256 = 114,
        // so swapped channels would show up.
        m.col(j).setTo(cv::Scalar(j * 4, 255 - j * 4, (j * 37) % 256));
    }
    return m;
}

TEST(ToneCurve, StartsAsTheIdentity) {
    cv::Curves curves;
    uchar tables[3][256];
    curves.createColorTables(tables);
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 256; ++k) {
            ASSERT_EQ(tables[c][k], k);
        }
    }
    const cv::Mat in = colours();
    cv::Mat out;
    ASSERT_EQ(curves.adjust(in, out), 0);
    EXPECT_EQ(cv::norm(in, out, cv::NORM_INF), 0);
    cv::Mat untouched;
    // An empty picture is refused with -1 and the output stays unallocated.
    EXPECT_EQ(curves.adjust(cv::Mat(), untouched), -1);
    EXPECT_TRUE(untouched.empty());
}

TEST(ToneCurve, PointsKeepAscendingXAndNearOnesAreFound) {
    cv::Curve curve;
    curve.add(100, 80);
    // Added after x 100 but expected before it; the end points (0, 0) and (255, 255) are there
    // from the start.
    curve.add(50, 10);
    EXPECT_EQ(pointsOf(curve), (std::vector<cv::Point>{{0, 0}, {50, 10}, {100, 80}, {255, 255}}));
    // Within 3 of an existing x: that point comes back, nothing is added.
    const auto near = curve.add(102, 200);
    EXPECT_EQ(*near, cv::Point(100, 80));
    EXPECT_EQ(curve.ctrlPoints.size(), 4u);
    // (51, 12) is close enough to hit (50, 10). The second call finds nothing near and returns
    // false.
    EXPECT_TRUE(curve.deletePoint({51, 12}));
    EXPECT_FALSE(curve.deletePoint({51, 12}));
    EXPECT_TRUE(curve.movePoint({100, 80}, 120, 90));
    EXPECT_EQ(pointsOf(curve)[1], cv::Point(120, 90));
    curve.clearPoints();
    // A curve without points is not the identity: entry 10 is 255 - 10 = 245.
    EXPECT_EQ(tableOf(curve)[10], 245);
}

TEST(ToneCurve, DraggingOntoANeighbourMergesOnlyWithMoreThanTwoPoints) {
    cv::Curve three;
    // Mouse y runs downwards, so a click at 255 - 128 sets curve y 128. Merging to the left
    // removes the neighbour (0, 0) and leaves the dragged point at its old place.
    three.mouseDown(128, 255 - 128);
    EXPECT_TRUE(three.mouseMove(2, 255 - 1));
    EXPECT_EQ(pointsOf(three), (std::vector<cv::Point>{{128, 128}, {255, 255}}));
    EXPECT_EQ(*three.activePoint, cv::Point(128, 128));

    cv::Curve toRight;
    toRight.mouseDown(128, 255 - 128);
    // Merging to the right works the other way: the dragged point goes and its neighbour becomes
    // the active one.
    EXPECT_TRUE(toRight.mouseMove(253, 255 - 254));
    EXPECT_EQ(pointsOf(toRight), (std::vector<cv::Point>{{0, 0}, {255, 255}}));
    EXPECT_EQ(*toRight.activePoint, cv::Point(255, 255));

    // Two points: the dragged point stops at its neighbour's x.
    cv::Curve two;
    two.mouseDown(255, 0);
    EXPECT_TRUE(two.mouseMove(0, 255));
    EXPECT_EQ(pointsOf(two), (std::vector<cv::Point>{{0, 0}, {255, 255}}));
    EXPECT_TRUE(two.mouseMove(2, 254));
    EXPECT_EQ(pointsOf(two), (std::vector<cv::Point>{{0, 0}, {2, 1}}));
    // Releasing the button ends the drag, so a later move reports false.
    two.mouseUp(2, 254);
    EXPECT_FALSE(two.mouseMove(100, 100));
}

TEST(ToneCurve, APointStaysBetweenItsNeighboursAndInRange) {
    cv::Curve curve;
    curve.add(100, 100);
    curve.add(200, 150);
    curve.mouseDown(100, 255 - 100);
    // x 200 belongs to the right neighbour, so the whole move is dropped, its y included, yet the
    // call returns true.
    EXPECT_TRUE(curve.mouseMove(200, 0));
    EXPECT_EQ(*curve.activePoint, cv::Point(100, 100));
    // Mouse y -40 would be curve y 295 and is clamped to 255; 400 below would be -145 and becomes
    // 0.
    EXPECT_TRUE(curve.mouseMove(150, -40));
    EXPECT_EQ(*curve.activePoint, cv::Point(150, 255));
    EXPECT_TRUE(curve.mouseMove(150, 400));
    EXPECT_EQ(*curve.activePoint, cv::Point(150, 0));
}

TEST(ToneCurve, Tables) {
    cv::Curve inverting;
    inverting.ctrlPoints = {{0, 255}, {255, 0}};
    const std::vector<double> z = tableOf(inverting);
    for (int k = 0; k < 255; ++k) {
        ASSERT_DOUBLE_EQ(z[k], 255 - k) << k;
    }

    cv::Curve ends;
    ends.ctrlPoints = {{50, 20}, {150, 220}};
    const std::vector<double> e = tableOf(ends);
    EXPECT_EQ(e[0], 20);
    // Two points give a straight line: 20 + (100 - 50) * 200 / 100 = 120. Outside the points the
    // nearest end value holds.
    EXPECT_EQ(e[100], 120);
    EXPECT_EQ(e[200], 220);

    // Three points: a smooth curve through each of them, flat outside.
    cv::Curve bent;
    bent.ctrlPoints = {{20, 10}, {128, 200}, {240, 250}};
    const std::vector<double> b = tableOf(bent);
    EXPECT_EQ(b[5], 10);
    EXPECT_NEAR(b[20], 10, 1e-9);
    EXPECT_NEAR(b[128], 200, 1e-9);
    EXPECT_EQ(b[250], 250);
    // A natural spline's middle knot: the curve is above the straight lines.
    EXPECT_GT(b[74], (10 + 200) / 2.0);
}

TEST(ToneCurve, MaskBlendsAndChannelsFollowTheirCurves) {
    cv::Curves curves;
    // The active curve is only the one being edited: adjust still applies the all-channel curve as
    // well.
    curves.activeCurve = &curves.curveGreen;
    curves.curveGreen.ctrlPoints = {{0, 255}, {255, 0}};
    curves.curveAll.ctrlPoints = {{0, 0}, {255, 127}};
    const cv::Mat in(2, 2, CV_8UC4, cv::Scalar(100, 100, 100, 33));
    cv::Mat mask(2, 2, CV_8UC1, cv::Scalar(255));
    // Row 0, column 1 is masked out and must keep its input colour.
    mask.at<uchar>(0, 1) = 0;
    cv::Mat out;
    ASSERT_EQ(curves.adjust(in, out, mask), 0);
    // Blue and red: only the all-channel curve (100 * 127 / 255 = 49);
    // green: inverted first (155), then halved (77).
    EXPECT_EQ(out.at<cv::Vec4b>(0, 0), cv::Vec4b(49, 77, 49, 33));
    EXPECT_EQ(out.at<cv::Vec4b>(0, 1), cv::Vec4b(100, 100, 100, 33));
    // A mask of another size is refused.
    cv::Mat untouched;
    EXPECT_EQ(curves.adjust(in, untouched, cv::Mat(3, 3, CV_8UC1, cv::Scalar(1))), -1);
}

TEST(ToneCurve, EditorPictureShowsTheCurveAndThePoints) {
    cv::Curves curves;
    // For three channels ones() sets just the first to 1, so the white background expected below
    // has to come from draw.
    cv::Mat editor = cv::Mat::ones(256, 256, CV_8UC3);
    curves.curveAll.add(128, 60);
    curves.draw(editor);
    // White background, black curve through (128, 60) drawn at y = 255 - 60.
    EXPECT_EQ(editor.at<cv::Vec3b>(100, 30), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(editor.at<cv::Vec3b>(255 - 60, 128), cv::Vec3b(0, 0, 0));
    // The dashed red line along the top starts with a dash.
    EXPECT_EQ(editor.at<cv::Vec3b>(0, 1), cv::Vec3b(0, 0, 255));
}

}  // namespace
