#pragma once

// Reading a scan result into the picture list's reduced matrices, in the
// order of the files (or of the pages of one TIFF), B, G, R as read.

#include <QImage>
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
    // Filled by prepareForList: the pictures' thumbnails and the log line of
    // each picture's colour conversion.
    QVector<QImage> thumbnails;
    QVector<QString> colourNotes;
};

// The pages of one TIFF, up to kMaxListedPictures, each decoded alone and
// reduced at once, so that at most one page is held at full size. The
// divisor is the table's, bounded by the first page's size
// (boundedListDivisor). Reading stops at the first page that does not
// decode; no page at all leaves the list empty.
LoadedPictures loadTiffResult(const QString& path, int resolution);

// The files (jpg, jpeg, bmp, png) up to kMaxDecodedFiles, decoded in
// parallel, with the table's divisor bounded by the first file's size. When
// one gives no picture, failedIndex is the first such file in list order
// and the pictures are empty.
LoadedPictures loadPictureFiles(const QVector<QString>& paths, int resolution,
                                const QString& source);

// Puts the pictures into the list's colour order for `suffix` and makes
// their thumbnails; pure work, for a thread of its own.
void prepareForList(LoadedPictures& loaded, const QString& suffix);

}  // namespace kozu::scanner::pictures
