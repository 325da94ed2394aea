#pragma once

// Picture effects on OpenCV pictures: a Gaussian blur, a high-pass filter, a
// noise picture and three geometric distortions (ripple, pinch with twist,
// kaleidoscope). Every operation returns 0 when it produced an output and -1
// when it did not; an operation that refuses its input leaves the output
// alone.
//
// The per-pixel operations take 8-bit pictures of any channel count: the
// high-pass filter works on the first three channels and copies the rest,
// the distortions move every channel. Pictures deeper than 8 bits are
// refused, and the distortions refuse pictures smaller than 2 by 2 (their
// sampling reads a pixel and its right and lower neighbours).

#include <opencv2/core.hpp>

class cvFilter {
public:
    // Sigma range of the blur and the high-pass filter.
    static constexpr float kMinSigma = 0.1f;
    static constexpr float kMaxSigma = 250.0f;
    // Grey level of a flat area after the high-pass filter.
    static constexpr int kHighPassMid = 127;
    // Mean and spread of the noise picture.
    static constexpr double kNoiseMean = 0.5;
    static constexpr double kNoiseStdDev = 0.25;
    // The kaleidoscope's mirror radius.
    static constexpr float kKaleidoscopeRadius = 150.0f;

    virtual ~cvFilter() = default;

    static int GaussianBlur(cv::InputArray input, cv::OutputArray output, float sigma);
    static int HighPass(cv::InputArray input, cv::OutputArray output, float sigma);
    static int AddNoise(cv::InputArray input, cv::OutputArray output);
    static int Ripple(cv::InputArray input, cv::OutputArray output, cv::Point centre, float radius,
                      float phaseDivisor, int wavelength, int amplitude);
    static int Pinch(cv::InputArray input, cv::OutputArray output, float amount, cv::Point centre,
                     float radiusFactor);
    static int Kaleidoscope(cv::InputArray input, cv::OutputArray output);

    // The ripple's shape once its defaults are filled in.
    struct RippleShape {
        float radius = 0;
        int wavelength = 0;
        int amplitude = 0;
        float phase = 0;
    };
    static RippleShape rippleShape(int rows, int cols, float radius, float phaseDivisor,
                                   int wavelength, int amplitude);
    // Source positions (x, y) of the output pixel in row i, column j.
    static cv::Point2f rippleSource(const RippleShape& shape, cv::Point2f centre, int i, int j);
    static cv::Point2f pinchSource(float amount, cv::Point2f centre, float radius, int i, int j);
    static cv::Point2f kaleidoscopeSource(cv::Point2f centre, int i, int j);
    // The pinch's radius and centre for a picture of rows by cols pixels.
    static float pinchRadius(int rows, int cols, float radiusFactor);
    static cv::Point2f pinchCentre(int rows, int cols, cv::Point centre);
    // Bilinear sample of every channel at (x, y), the position first kept
    // inside the picture; a position that is not a number samples (j, i).
    static void sampleAt(const cv::Mat& input, cv::Point2f at, int i, int j, uchar* out);
};
