/*
 * Descreens an 8-bit picture in one locked pass: start inverts a copy, has callbackAdjust filter
 * it from src into dst, blends that with the untouched base on a 0..1 scale and scales back to
 * 0..255. src and dst are shared by the whole process, so start holds unitMutex from the first
 * copy until it returns. The caller's picture is replaced only after the file has been written.
 */
#include "removeReticulated.h"

#include <QDir>
#include <QSaveFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <mutex>
#include <vector>

#include "cvFilter.h"

const QString removeReticulated::kFileName = QStringLiteral("removeReticulated.jpg");

namespace {

// The unit's working pictures, shared by start and callbackAdjust.
cv::Mat src;
cv::Mat dst;
std::mutex unitMutex;

constexpr double kFullScale = 255.0;

// Writes the picture as a JPEG file; the file appears only when complete.
bool writeJpeg(const cv::Mat& picture, const QString& path) {
    cv::Mat bytes8;
    // convertTo rounds and clips to 0..255: a blended value of 306 is written as 255 and -20 as 0,
    // while the picture handed back to the caller keeps the unclipped values.
    picture.convertTo(bytes8, CV_8U);
    if (bytes8.channels() == 4) {
        cv::cvtColor(bytes8, bytes8, cv::COLOR_BGRA2BGR);
    } else if (bytes8.channels() == 2) {
        return false;
    }
    std::vector<uchar> encoded;
    try {
        if (!cv::imencode(".jpg", bytes8, encoded) || encoded.empty()) {
            return false;
        }
    } catch (const cv::Exception&) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const auto size = static_cast<qint64>(encoded.size());
    if (file.write(reinterpret_cast<const char*>(encoded.data()), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

void removeReticulated::callbackAdjust(int position, void* data) {
    (void)position;
    (void)data;
    // Takes no lock itself: start already holds unitMutex here, and one thread cannot lock a
    // std::mutex twice.
    const int result = cvFilter::HighPass(src, dst, kHighPassSigma);
    std::printf("high return is %d", result);
    std::fflush(stdout);
}

void removeReticulated::Linear_Lighten(cv::Mat& a, cv::Mat& b, cv::Mat& out) {
    out = b + 2 * a - 1;
}

QString removeReticulated::start(cv::Mat& picture, const QString& folder) {
    const std::lock_guard<std::mutex> lock(unitMutex);
    picture.copyTo(src);
    if (src.empty() || src.depth() != CV_8U) {
        return QString();
    }
    // The blend needs the original, so it is cloned before src is inverted in place.
    const cv::Mat base = picture.clone();
    cv::bitwise_not(src, src);
    callbackAdjust(0, nullptr);

    cv::Mat highPass;
    cv::Mat baseF;
    dst.convertTo(highPass, CV_32F, 1, 0);
    base.convertTo(baseF, CV_32F, 1, 0);
    highPass /= kFullScale;
    baseF /= kFullScale;
    cv::Mat out;
    Linear_Lighten(highPass, baseF, out);
    const cv::Mat result = out * kFullScale;

    const QString target = folder.isEmpty() ? QDir::tempPath() : folder;
    const QString path = QDir(target).filePath(kFileName);
    if (!writeJpeg(result, path)) {
        return QString();
    }
    picture = result;
    return path;
}
