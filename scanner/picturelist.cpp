/*
 * Supplies the calculations and conversions behind a list of scanned pictures. A divisor is chosen
 * from resolution and count, then raised if the picture would still be too long; the matrix is
 * reduced by it, put into R, G, B order and copied into an image for the thumbnail. The same
 * divisor later scales a listed matrix's size back up for the attribute table when the file itself
 * cannot be read. The functions keep no state between calls, so the caller must carry the divisor
 * along and apply the colour step once per matrix.
 */
#include "picturelist.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "common/clientlog.h"

namespace kozu::scanner::pictures {

namespace {

// Resolutions (dpi) at which the divisor tables change.
constexpr int kTiffFullSizeMaxDpi = 400;
// Both divisor tables switch at this limit, so changing it moves the TIFF and the picture-file
// results together.
constexpr int kMidMaxDpi = 600;
// TIFF page counts at 401 to 600 dpi.
constexpr int kTiffFullSizeMaxPages = 20;
constexpr int kTiffHalfMaxPages = 30;
// Picture-file counts of the table.
constexpr int kManyFiles = 10;

}  // namespace

// At 600 dpi, 20 pages give 1, 30 give 2 and 31 give 3. Up to 400 dpi the page count plays no
// part, and above 600 dpi the answer is 8 for any count.
int tiffPreviewDivisor(int resolution, int pages) {
    if (resolution <= kTiffFullSizeMaxDpi) {
        return 1;
    }
    if (resolution <= kMidMaxDpi) {
        if (pages <= kTiffFullSizeMaxPages) {
            return 1;
        }
        return pages <= kTiffHalfMaxPages ? 2 : 3;
    }
    CLIENT_LOG_INFO("1200 dpi scale");
    return 8;
}

// The source is tested first, so a platen scan keeps divisor 1 even at 1200 dpi. Otherwise 11
// files give 5 at 300 dpi and 10 at 1200 dpi, while 10 files give 1 and 3.
int pictureFilesDivisorByTable(int resolution, int files, const QString& source) {
    if (source == QLatin1String("platen")) {
        return 1;
    }
    if (resolution > kMidMaxDpi) {
        return files > kManyFiles ? 10 : 3;
    }
    return files > kManyFiles ? 5 : 1;
}

int pictureFilesDivisor(int resolution, int files, const QString& source) {
#if KOZU_WINDOWS_BUILD
    return pictureFilesDivisorByTable(resolution, files, source);
#else
    Q_UNUSED(resolution)
    Q_UNUSED(files)
    Q_UNUSED(source)
    return kLinuxPictureFileDivisor;
#endif
}

int boundedListDivisor(int tableDivisor, QSize full) {
    const int divisor = std::max(1, tableDivisor);
    const int longSide = std::max(full.width(), full.height());
    // An invalid or empty size, such as one from an unreadable header, leaves only the table to
    // decide.
    if (longSide <= 0) {
        return divisor;
    }
    // Division rounded up: a long side of 3508 gives 3987 / 480 = 8, and 3508 / 8 = 438 fits
    // within 480. Rounding down would give 7 and leave 501.
    const int bounding = (longSide + kListMaxSide - 1) / kListMaxSide;
    return std::max(divisor, bounding);
}

QSize pictureFileSize(const QString& path) {
    QImageReader reader(path);
    // The format is detected from the file's bytes, so a wrong suffix does not prevent reading the
    // size.
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

QImage thumbnailOf(const cv::Mat& picture) {
    const QImage image = imageFromMat(picture);
    if (image.isNull()) {
        return QImage();
    }
    return image.scaled(kIconWidth, kIconHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// With divisor 8, 2480 by 3508 becomes 310 by 438; the remainders are dropped.
QSize reducedSize(QSize full, int divisor) {
    if (divisor <= 1) {
        return full;
    }
    // A picture smaller than the divisor keeps one pixel rather than none:
    // a matrix without pixels cannot be resized or shown.
    return QSize(std::max(1, full.width() / divisor), std::max(1, full.height() / divisor));
}

// When nothing is reduced, the returned matrix shares its pixels with the argument, so changing
// one in place also changes the other. A real reduction allocates new pixels.
cv::Mat reduce(const cv::Mat& picture, int divisor) {
    if (divisor <= 1 || picture.empty()) {
        return picture;
    }
    const QSize target = reducedSize(QSize(picture.cols, picture.rows), divisor);
    cv::Mat reduced;
    cv::resize(picture, reduced, cv::Size(target.width(), target.height()), 0, 0, cv::INTER_LINEAR);
    return reduced;
}

QString toListColourOrder(cv::Mat& picture, const QString& suffix) {
    if (suffix == QLatin1String("pdf")) {
        return QStringLiteral("pdf not need covert");
    }
    if (isPictureFileSuffix(suffix)) {
        if (picture.channels() == 3) {
            // Swapping the outer channels is its own inverse: a second call on the same matrix
            // would bring back B, G, R order.
            cv::cvtColor(picture, picture, cv::COLOR_BGR2RGB);
            return QStringLiteral("covert color jpg jpeg bmp png bgr to rgb");
        }
        return QStringLiteral("jpg not need covert");
    }
    // Pages of a ".tiff" file are read like those of a ".tif" file, so they
    // are stored in the same order.
    if (isTiffSuffix(suffix)) {
        if (picture.channels() == 1) {
            return QStringLiteral("tif is alredy Grayscale not need covert");
        }
        if (picture.channels() == 3) {
            cv::cvtColor(picture, picture, cv::COLOR_BGR2RGB);
            return QStringLiteral("tif covert bgr to rgb");
        }
        return QStringLiteral("tif not need covert");
    }
    return QStringLiteral("others not need covert");
}

QImage imageFromMat(const cv::Mat& picture) {
    // Only 8-bit samples match the image formats below; wider samples would be read as the wrong
    // pixels.
    if (picture.empty() || picture.depth() != CV_8U) {
        return QImage();
    }
    QImage::Format format = QImage::Format_Invalid;
    if (picture.channels() == 1) {
        format = QImage::Format_Grayscale8;
    } else if (picture.channels() == 3) {
        format = QImage::Format_RGB888;
    } else {
        return QImage();
    }
    // The image made over the matrix's rows (with their real stride) is only
    // a view; copy() gives an image that owns its pixels, so it stays valid
    // when the matrix changes or goes.
    const QImage view(picture.data, picture.cols, picture.rows, static_cast<int>(picture.step),
                      format);
    return view.copy();
}

QString codeNameFor(const QString& stem, int index) {
    return stem + QLatin1Char('_') + QString::number(index + 1);
}

QString baseNameOf(const QString& path) {
    return QFileInfo(path).baseName();
}

QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix();
}

bool isTiffSuffix(const QString& suffix) {
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

bool isJpegSuffix(const QString& suffix) {
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

bool isPictureFileSuffix(const QString& suffix) {
    return isJpegSuffix(suffix) || suffix == QLatin1String("bmp") || suffix == QLatin1String("png");
}

QStringList attributeLabelsFor(const QString& language) {
    if (language == QLatin1String("english")) {
        return {QStringLiteral("tips"), QStringLiteral("name"), QStringLiteral("height"),
                QStringLiteral("width"), QStringLiteral("others")};
    }
    if (language == QLatin1String("russian")) {
        return {QStringLiteral("Подсказка"), QStringLiteral("Имя"), QStringLiteral("Высота"),
                QStringLiteral("Ширина"), QStringLiteral("Прочее")};
    }
    CLIENT_LOG_INFO("show chinese");
    return {QStringLiteral("提示:"), QStringLiteral("名字:"), QStringLiteral("高度:"),
            QStringLiteral("宽度:"), QStringLiteral("其他:")};
}

// The result is meant for attributeSize. A factor of 1 reports the matrix's own size as the
// picture's size.
int attributeFactor(int listDivisor, bool localPicture, const QString& codeName) {
    if (localPicture || codeName.contains(isOpecvPic)) {
        return 1;
    }
    return listDivisor;
}

// Rows come first here but QSize takes the width first. The product is approximate after a
// reduction: 3508 rows cut to 438 by divisor 8 come back as 3504.
QSize attributeSize(int rows, int cols, int factor) {
    return QSize(cols * factor, rows * factor);
}

QSize attributeFileSize(const QString& outputFolder, const QString& imageName, int page) {
    if (outputFolder.isEmpty() || imageName.isEmpty()) {
        return QSize();
    }
    QImageReader reader(outputFolder + QLatin1Char('/') + imageName);
    reader.setDecideFormatFromContent(true);
    // A new reader already stands at the first page, so only later pages need a jump.
    if (page > 0 && !reader.jumpToImage(page)) {
        return QSize();
    }
    return reader.size();
}

QString pointerTip(QPointF pos, const QColor& colour) {
    // The red channel stands for the grey level, which is exact where the three channels are
    // equal; an invalid colour reports 0.
    const int grey = colour.isValid() ? colour.red() : 0;
    return QStringLiteral("X:%1,Y:%2,GrayLevel:%3")
        .arg(QString::number(pos.x(), 'g', 6), QString::number(pos.y(), 'g', 6),
             QString::number(grey));
}

QString scaleText(const QString& stem, double scale) {
    return stem + QStringLiteral(": ") + QString::number(scale * 100.0, 'f', 2) + QLatin1Char('%');
}

bool savePictureFile(const QString& path, const QImage& picture, const QByteArray& format,
                     int quality) {
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    // The writer's last bytes wait in the file's buffer; the commit would not
    // report a failed write of them, the flush does.
    if (!writer.write(picture) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

cv::Mat quarterTurn(const cv::Mat& picture, bool left) {
    if (picture.empty()) {
        return picture;
    }
    cv::Mat turned;
    // Transposing mirrors the picture along its diagonal, and the flip makes that a rotation:
    // reversing the rows (0) turns left, reversing the columns (1) turns right. The transpose goes
    // into a new matrix, so the caller's picture stays unchanged.
    cv::transpose(picture, turned);
    cv::flip(turned, turned, left ? 0 : 1);
    return turned;
}

}  // namespace kozu::scanner::pictures
