/*
 * Turns a scan result into preview matrices, either from the pages of one TIFF in sequence or from
 * separate picture files on several threads. Both loaders first settle one divisor from the
 * table's value and the first picture's size, then reduce everything with it. prepareForList is a
 * later step on the returned LoadedPictures.
 */
#include "picturelistload.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "common/clientlog.h"
#include "picturelist.h"

namespace kozu::scanner::pictures {

LoadedPictures loadTiffResult(const QString& path, int resolution) {
    LoadedPictures loaded;
    const int pages = tiffPageCount(path);
    if (pages <= 0) {
        return loaded;
    }
    // The first page at full size gives the bound; it is reduced at once.
    cv::Mat first = readTiffPageReduced(path, 0, 1);
    if (first.empty()) {
        CLIENT_LOG_WARN("tif page 0 of {} not read", path.toStdString());
        return loaded;
    }
    // One divisor serves all pages, so it is fixed before the loop; page 0 is in memory already
    // and is reduced, not decoded again.
    loaded.divisor =
        boundedListDivisor(tiffPreviewDivisor(resolution, pages), QSize(first.cols, first.rows));
    CLIENT_LOG_INFO("vec mats size is {} scale is {}", pages, loaded.divisor);
    loaded.pictures.append(reduce(first, loaded.divisor));
    first.release();
    const int wanted = std::min(pages, kMaxListedPictures);
    for (int i = 1; i < wanted; ++i) {
        cv::Mat page = readTiffPageReduced(path, i, loaded.divisor);
        if (page.empty()) {
            CLIENT_LOG_WARN("tif page {} of {} not read", i, path.toStdString());
            break;
        }
        loaded.pictures.append(page);
    }
    return loaded;
}

LoadedPictures loadPictureFiles(const QVector<QString>& paths, int resolution,
                                const QString& source) {
    LoadedPictures loaded;
    loaded.divisor = boundedListDivisor(pictureFilesDivisor(resolution, paths.size(), source),
                                        paths.isEmpty() ? QSize() : pictureFileSize(paths.first()));
    CLIENT_LOG_INFO("dst file size is {} scale is {}", paths.size(), loaded.divisor);
    const int count = std::min(paths.size(), kMaxDecodedFiles);
    std::vector<cv::Mat> decoded(static_cast<size_t>(count));
    std::atomic<int> next{0};
    // Files after a failed one are not needed.
    std::atomic<int> firstFailure{count};
    // Each thread claims an index with next++, so no two write the same slot of decoded and no
    // lock is needed. Files before a known failure are still decoded, so the lowest failing index
    // wins: with 5 files, failures at 3 and then 1 move firstFailure from 5 to 3 to 1.
    const auto work = [&]() {
        for (int i = next++; i < count; i = next++) {
            if (i > firstFailure.load()) {
                continue;
            }
            decoded[size_t(i)] = readPictureReduced(paths.at(i), loaded.divisor);
            if (decoded[size_t(i)].empty()) {
                int seen = firstFailure.load();
                // A failed exchange reloads seen, so the loop ends once i is stored or a lower
                // index is there.
                while (i < seen && !firstFailure.compare_exchange_weak(seen, i)) {
                }
            }
        }
    };
    // hardware_concurrency may return 0 and count may be 0; the outer max still leaves one. The
    // calling thread is counted, so 3 files on 8 cores start 2 workers.
    const int threads =
        std::max(1, std::min({count, kMaxDecodeThreads,
                              static_cast<int>(std::thread::hardware_concurrency())}));
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (firstFailure.load() < count) {
        loaded.failedIndex = firstFailure.load();
        return loaded;
    }
    loaded.pictures.reserve(count);
    for (int i = 0; i < count; ++i) {
        CLIENT_LOG_INFO("opencv read {} ok", paths.at(i).toStdString());
        loaded.pictures.append(decoded[size_t(i)]);
    }
    return loaded;
}

void prepareForList(LoadedPictures& loaded, const QString& suffix) {
    loaded.thumbnails.clear();
    loaded.colourNotes.clear();
    // Conversion comes first, so the thumbnail is made from the converted picture.
    for (cv::Mat& picture : loaded.pictures) {
        loaded.colourNotes.append(toListColourOrder(picture, suffix));
        loaded.thumbnails.append(thumbnailOf(picture));
    }
}

}  // namespace kozu::scanner::pictures
