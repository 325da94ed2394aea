/*
 * Blurs, filters or warps pictures. The distortions work backwards: distort walks over the output
 * pixels, asks a source function where in the input each one comes from, and sampleAt blends the
 * colour found there. Source functions take row i and column j but return (x, y), so the order
 * flips there. They may return positions outside the picture, because sampleAt pulls them back in.
 */
#include "cvFilter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2.0f;
// Keeps the ripple's division away from zero at its centre.
constexpr float kRippleNudge = 0.0001f;

// NaN fails both comparisons and so counts as out of range.
bool sigmaInRange(float sigma) {
    return sigma >= cvFilter::kMinSigma && sigma <= cvFilter::kMaxSigma;
}

// The input as a picture the per-pixel operations can read, or empty when
// they refuse it. A picture that is also the output is copied first.
cv::Mat readableInput(cv::InputArray input, cv::OutputArray output) {
    cv::Mat in = input.getMat();
    if (in.empty() || in.data == nullptr || in.depth() != CV_8U) {
        return {};
    }
    // output.create() keeps a buffer whose size and type already fit, so without the copy the
    // loops would overwrite pixels they still have to read.
    if (output.isMat() && output.getMat().data == in.data) {
        in = in.clone();
    }
    return in;
}

// Moves every pixel: output(i, j) is the input sampled where `source` says.
int distort(cv::InputArray input, cv::OutputArray output,
            const std::function<cv::Point2f(int, int)>& source) {
    const cv::Mat in = readableInput(input, output);
    if (in.empty() || in.rows < 2 || in.cols < 2) {
        return -1;
    }
    output.create(in.size(), in.type());
    cv::Mat out = output.getMat();
    const int channels = in.channels();
    for (int i = 0; i < in.rows; ++i) {
        uchar* row = out.ptr<uchar>(i);
        for (int j = 0; j < in.cols; ++j) {
            cvFilter::sampleAt(in, source(i, j), i, j, row + j * channels);
        }
    }
    return 0;
}

float triangle(float x) {
    const float m = std::fmod(x, 1.0f);
    return 2.0f * (m < 0.5f ? m : 1.0f - m);
}

}  // namespace

int cvFilter::GaussianBlur(cv::InputArray input, cv::OutputArray output, float sigma) {
    if (!sigmaInRange(sigma) || input.empty()) {
        return -1;
    }
    cv::GaussianBlur(input, output, cv::Size(0, 0), sigma, sigma, cv::BORDER_DEFAULT);
    return 0;
}

int cvFilter::HighPass(cv::InputArray input, cv::OutputArray output, float sigma) {
    const cv::Mat in = readableInput(input, output);
    if (in.empty()) {
        return -1;
    }
    output.create(in.size(), in.type());
    if (!sigmaInRange(sigma)) {
        return -1;
    }
    cv::Mat out = output.getMat();
    // The blur lands in the output's own buffer, and the loop below turns it into the difference
    // in place.
    cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_DEFAULT);
    const int channels = in.channels();
    const int filtered = std::min(channels, 3);
    for (int i = 0; i < in.rows; ++i) {
        const uchar* src = in.ptr<uchar>(i);
        uchar* dst = out.ptr<uchar>(i);
        for (int j = 0; j < in.cols * channels; j += channels) {
            for (int c = 0; c < filtered; ++c) {
                // Source 200 over blur 150 gives 177; 0 over 255 gives -128, which saturates to 0
                // instead of wrapping.
                dst[j + c] = cv::saturate_cast<uchar>(src[j + c] - dst[j + c] + kHighPassMid);
            }
            // These channels were blurred too, so they have to be restored from the source.
            for (int c = filtered; c < channels; ++c) {
                dst[j + c] = src[j + c];
            }
        }
    }
    return 0;
}

int cvFilter::AddNoise(cv::InputArray input, cv::OutputArray output) {
    const cv::Mat in = input.getMat();
    if (in.empty() || in.data == nullptr) {
        return -1;
    }
    // Only the size and type come from the input; its pixel values are not used.
    output.create(in.size(), in.type());
    cv::Mat out = output.getMat();
    cv::randn(out, kNoiseMean, kNoiseStdDev);
    return 0;
}

cvFilter::RippleShape cvFilter::rippleShape(int rows, int cols, float radius, float phaseDivisor,
                                            int wavelength, int amplitude) {
    RippleShape shape;
    // Zero means not given, and each default builds on the one before, so the order matters: 200
    // by 300 pixels with zeros throughout give radius 100, wavelength 50, amplitude 12 and phase
    // pi / 4.
    shape.radius = radius == 0 ? static_cast<float>(std::min(rows, cols) / 2) : radius;
    shape.wavelength = wavelength == 0 ? static_cast<int>(0.5f * shape.radius) : wavelength;
    shape.amplitude = amplitude == 0 ? shape.wavelength / 4 : amplitude;
    shape.phase = phaseDivisor <= 2 ? kPi / 4.0f : kPi / phaseDivisor;
    return shape;
}

cv::Point2f cvFilter::rippleSource(const RippleShape& shape, cv::Point2f centre, int i, int j) {
    const float dx = static_cast<float>(j) - centre.x;
    const float dy = static_cast<float>(i) - centre.y;
    const float d2 = dx * dx + dy * dy;
    const float r = shape.radius;
    if (d2 > r * r) {
        return {static_cast<float>(j), static_cast<float>(i)};
    }
    const float d = std::sqrt(d2);
    const auto l = static_cast<float>(shape.wavelength);
    // u scales the offset from the centre. Dividing by d makes that offset a unit direction, and
    // (r - d) / r fades the wave out towards the rim, so it meets the unmoved pixels without a
    // step. With r 100, l 50, amplitude 12, phase pi / 4 and d 50, u is about -4.24.
    const float u = static_cast<float>(shape.amplitude) *
                    std::sin(2.0f * (d / l) * kPi - shape.phase) * (r - d) / r * l /
                    (d + kRippleNudge);
    return {static_cast<float>(j) + u * dx, static_cast<float>(i) + u * dy};
}

int cvFilter::Ripple(cv::InputArray input, cv::OutputArray output, cv::Point centre, float radius,
                     float phaseDivisor, int wavelength, int amplitude) {
    const cv::Size size = input.size();
    const RippleShape shape =
        rippleShape(size.height, size.width, radius, phaseDivisor, wavelength, amplitude);
    // A ripple without a wavelength or radius has no positions to offer.
    if (shape.wavelength == 0 || shape.radius == 0) {
        return -1;
    }
    const cv::Point2f c(static_cast<float>(centre.x), static_cast<float>(centre.y));
    return distort(input, output, [&](int i, int j) { return rippleSource(shape, c, i, j); });
}

float cvFilter::pinchRadius(int rows, int cols, float radiusFactor) {
    const float r = static_cast<float>(std::min(rows, cols)) * radiusFactor;
    return r == 0 ? static_cast<float>(std::min(rows, cols) / 2) : r;
}

cv::Point2f cvFilter::pinchCentre(int rows, int cols, cv::Point centre) {
    // (0, 0) stands for the middle, so the top-left corner itself cannot be chosen: 300 wide by
    // 200 high gives (150, 100).
    if (centre == cv::Point(0, 0)) {
        return {static_cast<float>(cols) * 0.5f, static_cast<float>(rows) * 0.5f};
    }
    return {static_cast<float>(centre.x), static_cast<float>(centre.y)};
}

cv::Point2f cvFilter::pinchSource(float amount, cv::Point2f centre, float radius, int i, int j) {
    const float dx = static_cast<float>(j) - centre.x;
    const float dy = static_cast<float>(i) - centre.y;
    const float d2 = dx * dx + dy * dy;
    // At the centre a positive amount would raise sin(0) to a negative power, which is infinite. A
    // radius of 0 also ends here, before the division.
    if (d2 > radius * radius || d2 == 0) {
        return {static_cast<float>(j), static_cast<float>(i)};
    }
    // t reaches 1 at the rim, where f is 1 and theta 0, so the effect joins the unmoved
    // surroundings. With amount 1 and t = 1/3, f is 2 and theta 40 degrees: the pixel reads twice
    // as far out, turned by that angle.
    const float t = std::sqrt(d2 / (radius * radius));
    const float f = std::pow(std::sin(t * kHalfPi), -amount);
    const float theta = kHalfPi * (1.0f - t) * (1.0f - t);
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    return {centre.x + f * (dx * cs - dy * sn), centre.y + f * (dx * sn + dy * cs)};
}

int cvFilter::Pinch(cv::InputArray input, cv::OutputArray output, float amount, cv::Point centre,
                    float radiusFactor) {
    const cv::Size size = input.size();
    const float radius = pinchRadius(size.height, size.width, radiusFactor);
    const cv::Point2f c = pinchCentre(size.height, size.width, centre);
    std::printf("%g\n", static_cast<double>(amount));
    return distort(input, output,
                   [&](int i, int j) { return pinchSource(amount, c, radius, i, j); });
}

cv::Point2f cvFilter::kaleidoscopeSource(cv::Point2f centre, int i, int j) {
    const float dx = static_cast<float>(j) - centre.x;
    const float dy = static_cast<float>(i) - centre.y;
    const float phi = std::atan2(dy, dx) - kHalfPi;
    const float r = std::sqrt(dx * dx + dy * dy);
    // Angle and distance are both folded through triangle(). Straight below the centre g is 0 and
    // the mirror lies at 150: distance 37.5 reads at 75, 75 at 150, and 150 at the centre again,
    // each along the 45 degree diagonal.
    const float g = triangle(phi / kPi * 4.0f * 0.5f);
    const float mirror = kKaleidoscopeRadius / std::cos(g);
    const float reach = mirror * triangle(r / mirror);
    const float psi = kPi / 4.0f + g;
    return {centre.x + reach * std::cos(psi), centre.y + reach * std::sin(psi)};
}

int cvFilter::Kaleidoscope(cv::InputArray input, cv::OutputArray output) {
    const cv::Size size = input.size();
    const cv::Point2f c(static_cast<float>(size.width) * 0.5f,
                        static_cast<float>(size.height) * 0.5f);
    return distort(input, output, [&](int i, int j) { return kaleidoscopeSource(c, i, j); });
}

void cvFilter::sampleAt(const cv::Mat& input, cv::Point2f at, int i, int j, uchar* out) {
    float x = at.x;
    float y = at.y;
    // NaN would slip through both clamps below, and converting it to int is undefined; infinities
    // are caught by the clamps.
    if (std::isnan(x) || std::isnan(y)) {
        x = static_cast<float>(j);
        y = static_cast<float>(i);
    }
    const auto lastX = static_cast<float>(input.cols - 1);
    const auto lastY = static_cast<float>(input.rows - 1);
    if (x < 0) {
        x = 0;
    } else if (x >= lastX) {
        // Leaves room for the right neighbour: with 100 columns, x = 99 becomes 98, so x0 + 1 is
        // still column 99.
        x = lastX - 1;
    }
    if (y < 0) {
        y = 0;
    } else if (y >= lastY) {
        y = lastY - 1;
    }
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const int channels = input.channels();
    const uchar* top = input.ptr<uchar>(y0) + x0 * channels;
    const uchar* bottom = input.ptr<uchar>(y0 + 1) + x0 * channels;
    for (int c = 0; c < channels; ++c) {
        // The four weights sum to 1, so the value stays within a byte: fx 0.25 and fy 0 between
        // 100 and 200 give 125.
        const float v = (1 - fx) * (1 - fy) * top[c] + fx * (1 - fy) * top[c + channels] +
                        (1 - fx) * fy * bottom[c] + fx * fy * bottom[c + channels];
        out[c] = static_cast<uchar>(v);
    }
}
