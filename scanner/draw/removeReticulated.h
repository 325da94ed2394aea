#pragma once

// Descreening: removes a printing screen (moiré) from a scanned picture with
// the high-pass filter of the inverted picture and a linear-light blend, and
// writes the result as a JPEG file into a folder the caller names (the
// temporary folder when it names none), never into the working folder.
//
// The unit keeps its two working pictures for the whole process, so one
// descreening runs at a time (the unit serialises its callers).

#include <QString>

#include <opencv2/core.hpp>

class removeReticulated {
public:
    // Name of the written picture inside the folder.
    static const QString kFileName;
    // Sigma of the high-pass filter.
    static constexpr float kHighPassSigma = 0.8f;

    removeReticulated() = default;

    // Descreens the picture in place (it becomes a 32-bit floating-point
    // picture scaled to 0..255, channels as before) and writes it to
    // `folder`/removeReticulated.jpg. Returns that path; an empty text when
    // the picture is empty, deeper than 8 bits or the file could not be
    // written in full (the picture is then left as it was, and an earlier
    // file of that name stays).
    QString start(cv::Mat& picture, const QString& folder = QString());
    // out = b + 2 * a - 1 on every channel.
    void Linear_Lighten(cv::Mat& a, cv::Mat& b, cv::Mat& out);
    // Runs the high-pass filter on the unit's working pictures.
    static void callbackAdjust(int position, void* data);
};
