#pragma once

// The tone-curve editor: a blocking editing run in OpenCV's own windows. The
// "Adjust Curves" window shows the curve being edited (a trackbar picks all
// channels, red, green or blue) and takes the mouse; the "Photo" window shows
// the picture with the curves applied. Esc, or closing either window, ends
// the run and hands the adjusted picture on.
//
// The curves, the channel and the pictures belong to the process and stay
// from one run to the next; one run is under way at a time. The run keeps
// the windows served inside the calling thread, which must be the GUI
// thread.

#include <QObject>
#include <QString>

#include <opencv2/core.hpp>

#include "Curves.h"
#include "matmetatype.h"

class toneCure : public QObject {
    Q_OBJECT

public:
    // Step of the run's wait for a key.
    static constexpr int kWaitStepMs = 10;
    static constexpr int kEscKey = 27;
    // The trackbar's last position (blue).
    static constexpr int kLastChannel = 3;

    using QObject::QObject;

    // Redraws the editor and the adjusted picture.
    static void invalidate();
    static void callbackAdjustChannel(int position, void* data);
    static void callbackMouseEvent(int event, int x, int y, int flags, void* data);

    // The unit's curves and whether a run is under way.
    static cv::Curves& curves();
    static bool editing();

public slots:
    // Runs the editing until Esc or a window is closed, then emits
    // sendImageCure with the adjusted picture. An empty picture, one deeper
    // than 8 bits, or a call while a run is under way, opens nothing and
    // emits nothing.
    void getImageCure(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg);

signals:
    void sendImageCure(cv::Mat mat, QString inputMsg, QString outputMsg);
};
