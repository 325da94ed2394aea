/*
 * Replaces a picture's backdrop by clustering its colours. getImage calls switchBackground, where
 * asBgr settles the channels, HandleImgData lays the pixels out as k-means samples, and the labels
 * become a mask that steers the final blend. Samples, labels and mask are matched by position
 * alone: number i * cols + j is the same pixel in each, so the loops must all keep row order.
 */
#include "backgroudSwitch.h"

#include <QDateTime>
#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

constexpr int kFull = 255;

// The picture as 8-bit blue, green, red, or empty when it is refused.
cv::Mat asBgr(const cv::Mat& picture) {
    if (picture.empty() || picture.data == nullptr || picture.depth() != CV_8U) {
        return {};
    }
    cv::Mat bgr;
    switch (picture.channels()) {
        case 1:
            cv::cvtColor(picture, bgr, cv::COLOR_GRAY2BGR);
            return bgr;
        case 3:
            // Shares its pixels with the caller's picture, so the result may only be read.
            return picture;
        case 4:
            cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
            return bgr;
        default:
            return {};
    }
}

}  // namespace

cv::Mat backgroudSwitch::HandleImgData(cv::Mat& picture) {
    const int channels = picture.channels();
    cv::Mat samples(picture.rows * picture.cols, channels, CV_32F, cv::Scalar(kSampleFill));
    int index = 0;
    for (int i = 0; i < picture.rows; ++i) {
        const uchar* row = picture.ptr<uchar>(i);
        for (int j = 0; j < picture.cols; ++j, ++index) {
            float* sample = samples.ptr<float>(index);
            for (int c = 0; c < std::min(channels, 3); ++c) {
                sample[c] = row[j * channels + c];
            }
        }
    }
    return samples;
}

cv::Vec3b backgroudSwitch::backgroundColour(int colorType) {
    switch (colorType) {
        case 0:
            return {kFull, 0, 0};
        case 1:
            return {0, kFull, 0};
        case 2:
            return {0, 0, kFull};
        default:
            return {kFull, kFull, kFull};
    }
}

bool backgroudSwitch::switchBackground(const cv::Mat& picture, int colorType, cv::Mat& result) {
    cv::Mat bgr = asBgr(picture);
    // The backdrop is the cluster of sample number 2 * rows + 2.
    const long long sampleIndex = 2LL * bgr.rows + 2;
    // The index must exist as a row of labels: 3 by 3 pixels give index 8 of 9 and pass, 2 rows by
    // 3 columns give 6 of 6 and are refused. Passing also means at least five pixels, enough for
    // the four clusters.
    if (bgr.empty() || sampleIndex >= static_cast<long long>(bgr.rows) * bgr.cols) {
        qDebug() << "background switch refuses a picture of" << picture.cols << "x" << picture.rows
                 << "type" << picture.type();
        return false;
    }
    cv::Mat samples = HandleImgData(bgr);
    cv::Mat labels;
    cv::Mat centers;
    cv::kmeans(
        samples, kClusters, labels,
        cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, kMaxIterations, kEpsilon),
        kAttempts, cv::KMEANS_PP_CENTERS, centers);
    // Cluster numbers can differ from run to run, so the backdrop is known only by its sample
    // pixel's label.
    const int backdrop = labels.at<int>(static_cast<int>(sampleIndex));

    cv::Mat mask(bgr.size(), CV_8UC1);
    int index = 0;
    for (int i = 0; i < bgr.rows; ++i) {
        uchar* row = mask.ptr<uchar>(i);
        for (int j = 0; j < bgr.cols; ++j, ++index) {
            row[j] = labels.at<int>(index) == backdrop ? 0 : kFull;
        }
    }
    const cv::Mat kernel =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3), cv::Point(-1, -1));
    // Erosion takes the minimum of 3 by 3 pixels, so the backdrop (0) grows one pixel into the
    // subject and covers its fringe. The blur then creates the in-between values for the blend.
    cv::erode(mask, mask, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
              cv::morphologyDefaultBorderValue());
    cv::GaussianBlur(mask, mask, cv::Size(3, 3), 0, 0, cv::BORDER_DEFAULT);
    qDebug() << "colorType is " << colorType;

    const cv::Vec3b colour = backgroundColour(colorType);
    cv::Mat out(bgr.size(), bgr.type());
    for (int i = 0; i < bgr.rows; ++i) {
        const uchar* m = mask.ptr<uchar>(i);
        const auto* in = bgr.ptr<cv::Vec3b>(i);
        auto* to = out.ptr<cv::Vec3b>(i);
        for (int j = 0; j < bgr.cols; ++j) {
            if (m[j] == kFull) {
                to[j] = in[j];
            } else if (m[j] == 0) {
                to[j] = colour;
            } else {
                // With m = 128, a component of 100 and a new one of 255, o is 0.502 and the result
                // 177.
                const float o = m[j] / 255.0f;
                for (int c = 0; c < 3; ++c) {
                    to[j][c] = static_cast<uchar>(o * in[j][c] + (1.0f - o) * colour[c]);
                }
            }
        }
    }
    // Swapped only now, because the blend needs picture and colour both in blue, green, red order.
    cv::cvtColor(out, out, cv::COLOR_BGR2RGB);
    result = out;
    return true;
}

void backgroudSwitch::getImage(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg) {
    qDebug() << "getImage ....";
    cv::Mat result;
    if (!switchBackground(mat, colorType, result)) {
        return;
    }
    qDebug() << "get image finish" << QDateTime::currentDateTime();
    emit sendImage(result, inputMsg, outputMsg);
}
