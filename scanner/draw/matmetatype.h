#pragma once

// OpenCV pictures as arguments of queued signals.

#include <QMetaType>

#include <opencv2/core.hpp>

Q_DECLARE_METATYPE(cv::Mat)
