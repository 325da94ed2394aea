#pragma once

// The pure side of the main window's picture list: how far the pictures of a
// result are reduced, how a result's files are decoded into reduced matrices,
// the colour order the list keeps, the entries' names, and the texts and
// numbers of the attribute table and the pointer report. No widgets: the
// window (mainwindow_pictures*.cpp, mainwindow_preview*.cpp) puts these on
// screen.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <opencv2/core.hpp>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

// A code name that contains this text marks a picture produced by the
// client's own picture processing.
inline const QString isOpecvPic = QStringLiteral("cv");

namespace kozu::scanner::pictures {

// The list shows at most this many pictures, and decodes one file more.
inline constexpr int kMaxListedPictures = 121;
inline constexpr int kMaxDecodedFiles = kMaxListedPictures + 1;
// getListToShows refuses an index above this.
inline constexpr int kMaxThumbnailIndex = kMaxListedPictures - 1;
// Pause after each thumbnail, in which the window keeps handling events.
inline constexpr int kThumbnailPauseMs = 100;
// Thumbnail icon and item sizes.
inline constexpr int kIconWidth = 55;
inline constexpr int kIconHeight = 70;
inline constexpr int kItemWidth = 70;
inline constexpr int kItemHeight = 90;
// The slider values of an entry that nothing has adjusted.
inline const QString kNeutralLightValues = QStringLiteral("50;50");
// The Linux build reduces every picture file by this divisor.
inline constexpr int kLinuxPictureFileDivisor = 15;

// The list keeps no picture longer than this on its long side: it holds
// what the thumbnails and the attribute table need, and a page is decoded
// from its file when it is shown. The divisor tables below only ever give
// way to a larger divisor.
inline constexpr int kListMaxSide = 480;

// Preview divisor of a TIFF result: resolution in dpi, pages read.
int tiffPreviewDivisor(int resolution, int pages);
// Preview divisor of a result of picture files (jpg, jpeg, bmp, png) by the
// table of resolution, file count and scan source ("platen" keeps the full
// size).
int pictureFilesDivisorByTable(int resolution, int files, const QString& source);
// The divisor this build uses for picture files: the table in the Windows
// build, kLinuxPictureFileDivisor in the Linux build.
int pictureFilesDivisor(int resolution, int files, const QString& source);

// The divisor the list uses for pictures of `full` size: `tableDivisor`, or
// the smallest larger one that brings the long side to kListMaxSide.
int boundedListDivisor(int tableDivisor, QSize full);
// The size of a picture file as its header tells it, without decoding it;
// invalid when the header cannot be read.
QSize pictureFileSize(const QString& path);
// A list entry's thumbnail: the matrix (list colour order) scaled to the
// icon size, aspect ignored, without smoothing.
QImage thumbnailOf(const cv::Mat& picture);

// (w / divisor) by (h / divisor), integer division.
QSize reducedSize(QSize full, int divisor);
// The picture reduced to reducedSize with bilinear interpolation; a divisor
// of 1 (or below) gives the picture itself.
cv::Mat reduce(const cv::Mat& picture, int divisor);

// A picture file (jpg, jpeg, bmp, png) decoded as three B, G, R channels and
// reduced by the divisor. A JPEG is decoded at the smallest scale that is
// still at least the reduced size, so that a large page is never held at
// full size; the result has exactly the reduced size. An empty matrix when
// the file does not give a picture with a size.
cv::Mat readPictureReduced(const QString& path, int divisor);

// The number of pages of a TIFF file (0 when it is no readable TIFF).
int tiffPageCount(const QString& path);
// Page `index` (from 0) of a TIFF, any colour, 8 bits a channel, reduced by
// the divisor. Only that page is decoded. Empty when it cannot be read.
cv::Mat readTiffPageReduced(const QString& path, int index, int divisor);

// How the list stores a picture's channels, by the result's suffix (exact,
// case-sensitive): B, G, R pictures of "jpg", "jpeg", "bmp", "png", "tif"
// and "tiff" become R, G, B; everything else stays as read. Returns the log
// line that names what was done.
QString toListColourOrder(cv::Mat& picture, const QString& suffix);

// The list's picture over its own copy of the matrix's pixels: one channel is
// 8-bit grey, three channels 24-bit R, G, B. A null image for an empty
// matrix or another channel count.
QImage imageFromMat(const cv::Mat& picture);

// "<stem>_<number>", the number counted from 1.
QString codeNameFor(const QString& stem, int index);
// Base name (up to the first dot) and suffix (after the last dot) of a file.
QString baseNameOf(const QString& path);
QString suffixOf(const QString& path);
bool isTiffSuffix(const QString& suffix);
bool isPictureFileSuffix(const QString& suffix);
bool isJpegSuffix(const QString& suffix);

// The attribute table's labels by the display language: "english",
// "russian", anything else Chinese.
QStringList attributeLabelsFor(const QString& language);
// The factor from a listed matrix to the file's size: the list's divisor,
// or 1 for a local picture and for a processed picture (code name with
// isOpecvPic).
int attributeFactor(int listDivisor, bool localPicture, const QString& codeName);
// Height and width shown for a listed matrix of rows by cols: times the
// factor. The table shows this only where it cannot read the size of the
// picture's own file (attributeFileSize).
QSize attributeSize(int rows, int cols, int factor);
// The pixel size the attribute table shows for a scanned picture: that of
// the file named `imageName` in the output folder (page `page` of a TIFF),
// which is the file the user gets, also where the list shows a reduced
// picture or a 600 dpi copy of a 1200 dpi file. Invalid when it cannot be
// read there.
QSize attributeFileSize(const QString& outputFolder, const QString& imageName, int page);

// The preview's pointer report: the view's tool tip and the scale label.
QString pointerTip(QPointF pos, const QColor& colour);
QString scaleText(const QString& stem, double scale);

// A matrix turned a quarter turn as it appears on screen: left is counter-
// clockwise, right clockwise.
cv::Mat quarterTurn(const cv::Mat& picture, bool left);

// Writes the picture to `path` in `format` (quality -1: the writer's
// default). The file appears, or replaces an older one, only when the whole
// picture reached the disk: a write that fails (a full disk) leaves the
// path as it was and returns false.
bool savePictureFile(const QString& path, const QImage& picture, const QByteArray& format,
                     int quality = -1);

}  // namespace kozu::scanner::pictures
