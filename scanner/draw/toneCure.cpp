/*
 * Runs a blocking curve editor on state kept at file level: getImageCure clones the picture into
 * src, opens two HighGUI windows and loops in waitKey. That call delivers the mouse and trackbar
 * events, so the callbacks run inside the loop; they change curvesOfUnit and call invalidate,
 * which computes dst from src again. When the loop ends, a copy of the result is emitted.
 */
#include "toneCure.h"

#include <QDebug>

#include <opencv2/highgui.hpp>

namespace {

// The unit's state, shared by all editing runs.
cv::Curves curvesOfUnit;
int channel = 0;
cv::Mat src;
cv::Mat dst;
cv::Mat curves_mat;
bool running = false;
const char* const window_name = "Photo";
const char* const curves_window = "Adjust Curves";
const char* const kTrackbar = "Channel";
constexpr int kEditorSide = 256;

// False once the window was closed (by its frame's close button or the
// window manager) or never existed.
bool windowOpen(const char* name) {
    try {
        return cv::getWindowProperty(name, cv::WND_PROP_VISIBLE) >= 1;
    } catch (const cv::Exception&) {
        // The window layer is gone with the last window.
        return false;
    }
}

}  // namespace

cv::Curves& toneCure::curves() {
    return curvesOfUnit;
}

bool toneCure::editing() {
    return running;
}

void toneCure::invalidate() {
    // Before the first run there is no editor picture yet, so nothing is drawn.
    if (!curves_mat.empty()) {
        curvesOfUnit.draw(curves_mat);
        cv::imshow(curves_window, curves_mat);
    }
    if (curvesOfUnit.adjust(src, dst) == 0) {
        cv::imshow(window_name, dst);
    }
}

void toneCure::callbackAdjustChannel(int position, void* data) {
    (void)data;
    channel = position;
    switch (channel) {
        case 1:
            // The pointer leads into curvesOfUnit itself, which lives as long as the process, so
            // the choice stays valid between runs.
            curvesOfUnit.activeCurve = &curvesOfUnit.curveRed;
            break;
        case 2:
            curvesOfUnit.activeCurve = &curvesOfUnit.curveGreen;
            break;
        case 3:
            curvesOfUnit.activeCurve = &curvesOfUnit.curveBlue;
            break;
        default:
            curvesOfUnit.activeCurve = &curvesOfUnit.curveAll;
            break;
    }
    invalidate();
}

void toneCure::callbackMouseEvent(int event, int x, int y, int flags, void* data) {
    (void)flags;
    (void)data;
    switch (event) {
        case cv::EVENT_LBUTTONDOWN:
            curvesOfUnit.mouseDown(x, y);
            invalidate();
            break;
        case cv::EVENT_LBUTTONUP:
            curvesOfUnit.mouseUp(x, y);
            invalidate();
            break;
        case cv::EVENT_MOUSEMOVE:
            // A move redraws only when mouseMove returns true; other moves skip the costly pass
            // over the whole picture.
            if (curvesOfUnit.mouseMove(x, y)) {
                invalidate();
            }
            break;
        default:
            break;
    }
}

void toneCure::getImageCure(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg) {
    qDebug() << "colorType " << colorType;
    qDebug() << "inputMsg " << inputMsg;
    qDebug() << "outputMsg " << outputMsg;
    if (running) {
        qDebug() << "tone curve editing already under way";
        return;
    }
    if (mat.empty() || mat.depth() != CV_8U) {
        qDebug() << "tone curve refuses an empty or deep picture";
        return;
    }
    running = true;
    src = mat.clone();
    // An empty dst means that no adjusted picture exists yet; without the release, the fallback
    // after the loop could hand on the last run's picture.
    dst.release();
    cv::namedWindow(window_name, cv::WINDOW_AUTOSIZE | cv::WINDOW_GUI_NORMAL);
    cv::imshow(window_name, src);
    curves_mat = cv::Mat::ones(kEditorSide, kEditorSide, CV_8UC3);
    cv::namedWindow(curves_window, cv::WINDOW_AUTOSIZE | cv::WINDOW_GUI_NORMAL);
    cv::setMouseCallback(curves_window, callbackMouseEvent);
    cv::createTrackbar(kTrackbar, curves_window, nullptr, kLastChannel, callbackAdjustChannel);
    // A new trackbar starts at 0, so the channel kept from the last run is put back; the
    // invalidate call then draws the first view whether or not this fired the callback.
    cv::setTrackbarPos(kTrackbar, curves_window, channel);
    invalidate();

    // Esc ends the run; so does a window closed with the mouse.
    while (true) {
        const int key = cv::waitKey(kWaitStepMs);
        // Without a key waitKey returns -1, and -1 & 0xFF is 255, not 27, so the loop goes on.
        if ((key & 0xFF) == kEscKey) {
            qDebug() << "esc click";
            break;
        }
        if (!windowOpen(curves_window) || !windowOpen(window_name)) {
            qDebug() << "tone curve window closed";
            break;
        }
    }
    const cv::Mat result = dst.empty() ? src.clone() : dst.clone();
    // running is still true here, so a directly connected slot that calls getImageCure again is
    // turned away.
    emit sendImageCure(result, QStringLiteral("色调曲线"), QStringLiteral("outputToneCure"));
    cv::destroyAllWindows();
    running = false;
}
