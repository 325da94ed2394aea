#pragma once

// The background switch: replaces the plain backdrop of a picture (a
// portrait or an identity photograph) by a plain colour. The pixel colours
// are clustered, the cluster of one pixel near the top-left corner is taken
// as the backdrop, the mask's edge is softened and the new colour blended
// in. The result comes out in red, green, blue order.
//
// Pictures are taken as 8-bit blue, green, red; grey and four-channel
// pictures are converted first. Pictures deeper than 8 bits, and pictures
// too small to hold the backdrop's sample pixel, are refused.

#include <QObject>
#include <QString>

#include <opencv2/core.hpp>

#include "matmetatype.h"

class backgroudSwitch : public QObject {
    Q_OBJECT

public:
    // Clusters of the colours, and the k-means bounds.
    static constexpr int kClusters = 4;
    static constexpr int kMaxIterations = 10;
    static constexpr double kEpsilon = 0.1;
    static constexpr int kAttempts = 3;
    // The value the sample matrix is filled with before the colours go in.
    static constexpr float kSampleFill = 10.0f;

    using QObject::QObject;

    // One row per pixel (row order), one 32-bit float column per channel;
    // columns 0 to 2 hold blue, green and red.
    cv::Mat HandleImgData(cv::Mat& picture);

    // The backdrop colour in blue, green, red order: 0 blue, 1 green, 2 red,
    // anything else white.
    static cv::Vec3b backgroundColour(int colorType);
    // The switch itself; false (and `result` untouched) for a picture it
    // refuses.
    bool switchBackground(const cv::Mat& picture, int colorType, cv::Mat& result);

public slots:
    // Emits sendImage with the result; a refused picture emits nothing.
    void getImage(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg);

signals:
    void sendImage(cv::Mat mat, QString inputMsg, QString outputMsg);
};
