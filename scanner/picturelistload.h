#pragma once

// Reading a scan result into the picture list's reduced matrices, in the
// order of the files (or of the pages of one TIFF), B, G, R as read.

#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

namespace kozu::scanner::pictures {

// Picture files are decoded by this many threads at most.
inline constexpr int kMaxDecodeThreads = 8;

struct LoadedPictures {
    QVector<cv::Mat> pictures;  // reduced, in order
    int divisor = 0;            // the preview divisor used (0: none chosen)
    int failedIndex = -1;       // the first file that gave no picture
};

// The pages of one TIFF, up to kMaxListedPictures, each decoded alone and
// reduced at once, so that at most one page is held at full size. Reading
// stops at the first page that does not decode; no page at all leaves the
// list empty.
LoadedPictures loadTiffResult(const QString& path, int resolution);

// The files (jpg, jpeg, bmp, png) up to kMaxDecodedFiles, decoded in
// parallel. When one gives no picture, failedIndex is the first such file
// in list order and the pictures are empty.
LoadedPictures loadPictureFiles(const QVector<QString>& paths, int resolution,
                                const QString& source);

}  // namespace kozu::scanner::pictures
