// The picture list's pure side on pictures the tests write: the preview
// divisors, reduced decoding, TIFF pages one at a time, colour order, the
// picture made from a matrix, turns and the attribute and pointer texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

#include "filesizelimit.h"
#include "picturelist.h"
#include "picturelistload.h"

namespace pictures = kozu::scanner::pictures;

namespace {

// A B, G, R page with a diagonal ramp, so that reductions have content.
cv::Mat rampPage(int width, int height) {
    // Blue rises from left to right and green from top to bottom, while red stays at 128. Integer
    // division keeps both ramps below 255: at width 60 the last column holds 59 * 255 / 60 = 250.
    // A mirrored, shifted or recoloured result therefore shows up in the values.
    cv::Mat page(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            page.at<cv::Vec3b>(y, x) =
                cv::Vec3b(uchar((x * 255) / width), uchar((y * 255) / height), uchar(128));
        }
    }
    return page;
}

// The matrix constructor takes rows first, so height comes before width here.
cv::Mat plainPage(int width, int height, cv::Scalar bgr) {
    return cv::Mat(height, width, CV_8UC3, bgr);
}

// In the B, G, R order that imwrite expects; read as R, G, B the same numbers would be blue.
const cv::Scalar kRedBgr(0, 0, 255);

// Each test gets a fresh fixture and so its own temporary directory, which is why tests can reuse
// file names without seeing each other's files.
class PictureFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // The suffix of the name picks the encoder. A failed write is reported but does not stop the
    // test, so the path comes back either way.
    QString write(const QString& name, const cv::Mat& page) {
        const QString p = path(name);
        EXPECT_TRUE(cv::imwrite(QFile::encodeName(p).toStdString(), page)) << p.toStdString();
        return p;
    }
    // Stores the pages in one file in the order of the vector, which the page index tests rely on.
    QString writeTiff(const QString& name, const std::vector<cv::Mat>& pages) {
        const QString p = path(name);
        EXPECT_TRUE(cv::imwritemulti(QFile::encodeName(p).toStdString(), pages));
        return p;
    }
};

}  // namespace

TEST(PictureListDivisor, TiffTable) {
    struct Case {
        int dpi;
        int pages;
        int divisor;
    };
    // The rows sit on both sides of each step. At 600 dpi, 20 pages stay full size, 21 to 30 are
    // halved and 31 are divided by 3. One dpi more gives 8 even for a single page, while 400 dpi
    // with 120 pages still gives 1.
    const Case cases[] = {
        {0, 200, 1},  {300, 50, 1}, {400, 120, 1}, {401, 20, 1}, {600, 20, 1}, {600, 21, 2},
        {600, 30, 2}, {600, 31, 3}, {500, 121, 3}, {601, 1, 8},  {1200, 1, 8}, {1200, 60, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictures::tiffPreviewDivisor(c.dpi, c.pages), c.divisor)
            << c.dpi << " dpi " << c.pages << " pages";
    }
}

TEST(PictureListDivisor, PictureFileTable) {
    struct Case {
        int dpi;
        int files;
        const char* source;
        int divisor;
    };
    // The steps lie between 10 and 11 files and between 600 and 601 dpi: 11 files give 5 at 600
    // dpi but 10 at 1200 dpi. The source "platen" gives 1 whatever the dpi, but the match is
    // case-sensitive, so "Platen" is treated like a feeder and gives 10.
    const Case cases[] = {
        {300, 10, "feeder", 1},   {300, 11, "feeder", 5},  {300, 130, "auto", 5},
        {1200, 11, "feeder", 10}, {1200, 10, "feeder", 3}, {601, 1, "auto", 3},
        {600, 11, "auto", 5},     {1200, 50, "platen", 1}, {300, 50, "platen", 1},
        {1200, 50, "Platen", 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            pictures::pictureFilesDivisorByTable(c.dpi, c.files, QString::fromLatin1(c.source)),
            c.divisor)
            << c.dpi << " dpi " << c.files << " files " << c.source;
    }
#if KOZU_WINDOWS_BUILD
    EXPECT_EQ(pictures::pictureFilesDivisor(1200, 11, QStringLiteral("feeder")), 10);
#else
    // This build reduces every picture file alike.
    for (const Case& c : cases) {
        // 15 appears nowhere in the table, so a case that still went through the table would fail
        // here.
        EXPECT_EQ(pictures::pictureFilesDivisor(c.dpi, c.files, QString::fromLatin1(c.source)), 15);
    }
#endif
}

TEST(PictureListReduce, SizesAreIntegerDivisionsAndNeverEmpty) {
    struct Case {
        QSize full;
        int divisor;
        QSize reduced;
    };
    // Remainders are dropped, 7016 / 15 giving 467, and a side that would become 0 is raised to 1:
    // 10 x 40 by 15 gives 1 x 2, not 0 x 2.
    const Case cases[] = {
        {{4960, 7016}, 15, {330, 467}},
        {{4960, 7016}, 1, {4960, 7016}},
        {{601, 899}, 3, {200, 299}},
        {{10, 40}, 15, {1, 2}},
        {{3, 3}, 8, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictures::reducedSize(c.full, c.divisor), c.reduced);
        // The size worked out in advance and the matrix really produced must agree, since other
        // tests here use reducedSize to predict what the loaders return.
        const cv::Mat reduced =
            pictures::reduce(rampPage(c.full.width(), c.full.height()), c.divisor);
        EXPECT_EQ(QSize(reduced.cols, reduced.rows), c.reduced);
    }
}

TEST(PictureListImage, OwnsItsPixelsAndHonoursTheStride) {
    cv::Mat rgb = plainPage(5, 3, cv::Scalar(255, 0, 0));  // R, G, B: red first
    QImage image = pictures::imageFromMat(rgb);
    ASSERT_FALSE(image.isNull());
    // Overwriting the pixels before releasing them matters: an image that merely borrowed the
    // buffer would turn blue, whereas freed memory might still hold the old red by chance.
    rgb.setTo(cv::Scalar(0, 0, 255));
    rgb.release();
    EXPECT_EQ(image.pixelColor(4, 2), QColor(255, 0, 0));

    // A column range of a wider matrix: rows are a stride apart.
    cv::Mat wide = rampPage(31, 7);
    // A column range shares the pixels of the wide matrix, so its rows start 31 * 3 = 93 bytes
    // apart though each holds only 21 bytes of its own.
    const cv::Mat part = wide.colRange(3, 10);
    const QImage partImage = pictures::imageFromMat(part);
    ASSERT_EQ(partImage.size(), QSize(7, 7));
    // The last pixel is where an error in the row distance would have added up most. It is column
    // 9 of the wide page, so its value is 74, 218, 128.
    const cv::Vec3b px = part.at<cv::Vec3b>(6, 6);
    EXPECT_EQ(partImage.pixelColor(6, 6), QColor(px[0], px[1], px[2]));

    // Three one-byte pixels do not fill a 4-byte aligned QImage line, so this also checks row by
    // row copying in the single-channel case.
    cv::Mat grey(4, 3, CV_8UC1, cv::Scalar(77));
    const QImage greyImage = pictures::imageFromMat(grey);
    EXPECT_EQ(greyImage.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(greyImage.pixel(2, 3)), 77);

    // Input without pixels and a channel count other than the ones above both give a null image,
    // which callers can test for.
    EXPECT_TRUE(pictures::imageFromMat(cv::Mat()).isNull());
    EXPECT_TRUE(pictures::imageFromMat(cv::Mat(2, 2, CV_8UC4)).isNull());
}

TEST_F(PictureFiles, JpegDecodedReducedHasTheExactSizeAndTheContent) {
    struct Case {
        int width;
        int height;
        int divisor;
    };
    const Case cases[] = {{2481, 3508, 15}, {1000, 999, 5}, {640, 480, 3},
                          {300, 200, 1},    {401, 301, 2},  {12, 9, 15}};
    for (const Case& c : cases) {
        const cv::Mat page = rampPage(c.width, c.height);
        // Every round overwrites the same file, so the reduced read and the reference below must
        // both happen within the round.
        const QString file = write(QStringLiteral("page.jpg"), page);
        const cv::Mat reduced = pictures::readPictureReduced(file, c.divisor);
        const QSize want = pictures::reducedSize(QSize(c.width, c.height), c.divisor);
        ASSERT_EQ(QSize(reduced.cols, reduced.rows), want) << c.width << "x" << c.height;
        ASSERT_EQ(reduced.channels(), 3);
        if (want.width() < 4) {
            continue;  // a pixel or two: only the size can be compared
        }
        // Close to the full decode reduced the plain way.
        const cv::Mat reference =
            pictures::reduce(cv::imread(QFile::encodeName(file).toStdString()), c.divisor);
        cv::Mat diff;
        // The absolute difference is needed because subtracting unsigned bytes saturates at 0 and
        // would hide half of the errors.
        cv::absdiff(reduced, reference, diff);
        // Only the first channel, the horizontal ramp, is compared. The margin allows for
        // different filtering in the two decodes, yet a mirrored page would differ by about 127 on
        // average and swapped red and blue by about 64.
        EXPECT_LT(cv::mean(diff)[0], 6.0) << c.width << "x" << c.height << "/" << c.divisor;
    }
}

TEST_F(PictureFiles, FilesThatGiveNoPictureAreEmptyOthersFallBack) {
    QFile garbage(path(QStringLiteral("bad.jpg")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is no picture at all");
    garbage.close();
    QFile empty(path(QStringLiteral("empty.jpg")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Undecodable bytes, a file of no length and a missing file all end in the same empty matrix,
    // so a caller needs one check only.
    EXPECT_TRUE(pictures::readPictureReduced(garbage.fileName(), 5).empty());
    EXPECT_TRUE(pictures::readPictureReduced(empty.fileName(), 5).empty());
    EXPECT_TRUE(pictures::readPictureReduced(path(QStringLiteral("missing.jpg")), 5).empty());

    // A PNG named like a JPEG is still read, by the general reader.
    const QString png = write(QStringLiteral("real.png"), rampPage(90, 60));
    const QString named = path(QStringLiteral("named.jpg"));
    // The copy keeps the PNG bytes and changes only the name, so the suffix alone must not decide
    // how the file is decoded.
    ASSERT_TRUE(QFile::copy(png, named));
    const cv::Mat read = pictures::readPictureReduced(named, 3);
    EXPECT_EQ(QSize(read.cols, read.rows), QSize(30, 20));
}

TEST_F(PictureFiles, PureRedStaysRedForEveryListedKind) {
    const cv::Mat red = plainPage(640, 480, kRedBgr);
    const QString jpg = write(QStringLiteral("red.jpg"), red);
    const QString png = write(QStringLiteral("red.png"), red);
    const QString tif = writeTiff(QStringLiteral("red.tif"), {red});
    const QString tiff = writeTiff(QStringLiteral("red.tiff"), {red});

    struct Case {
        QString file;
        bool isTiff;
    };
    for (const Case& c : {Case{jpg, false}, Case{png, false}, Case{tif, true}, Case{tiff, true}}) {
        const pictures::LoadedPictures loaded =
            c.isTiff ? pictures::loadTiffResult(c.file, 300)
                     : pictures::loadPictureFiles({c.file}, 300, QStringLiteral("platen"));
        ASSERT_EQ(loaded.pictures.size(), 1) << c.file.toStdString();
        // A copy of the matrix header, since the reordering works through its argument and the
        // loaded result is const.
        cv::Mat picture = loaded.pictures.first();
        pictures::toListColourOrder(picture, pictures::suffixOf(c.file));
        // imageFromMat takes the first channel as red, so the reordering has to come first. Even
        // divided by 15 the page is 42 x 32, which keeps pixel (10, 10) inside.
        const QColor colour = pictures::imageFromMat(picture).pixelColor(10, 10);
        // Limits instead of exact values, because JPEG is lossy.
        EXPECT_GT(colour.red(), 240) << c.file.toStdString();
        EXPECT_LT(colour.blue(), 16) << c.file.toStdString();
        EXPECT_LT(colour.green(), 16) << c.file.toStdString();
    }

    // Pictures of other kinds keep the order they were read in.
    cv::Mat other = plainPage(2, 2, kRedBgr);
    // The suffix is compared case-sensitively, so "TIF" counts as another kind. The returned text
    // is checked letter by letter, spelling included.
    EXPECT_EQ(pictures::toListColourOrder(other, QStringLiteral("TIF")),
              QStringLiteral("others not need covert"));
    EXPECT_EQ(other.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
    cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(9));
    // A single-channel picture has no order to change and gets its own text even when the suffix
    // is a listed one.
    EXPECT_EQ(pictures::toListColourOrder(grey, QStringLiteral("tif")),
              QStringLiteral("tif is alredy Grayscale not need covert"));
}

TEST_F(PictureFiles, TiffPagesAreReadOneAtATimeInOrder) {
    std::vector<cv::Mat> pages;
    for (int i = 0; i < 5; ++i) {
        // The blue value marks the page: page 3 holds 30, so a skipped or repeated page is
        // noticed.
        pages.push_back(plainPage(40, 30, cv::Scalar(10 * i, 0, 0)));
    }
    const QString file = writeTiff(QStringLiteral("five.tiff"), pages);
    EXPECT_EQ(pictures::tiffPageCount(file), 5);
    for (int i = 0; i < 5; ++i) {
        const cv::Mat page = pictures::readTiffPageReduced(file, i, 1);
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.at<cv::Vec3b>(5, 5)[0], 10 * i);
    }
    // Indexes count from 0, so 5 is one past the last page; outside the range on either side the
    // result is empty.
    EXPECT_TRUE(pictures::readTiffPageReduced(file, 5, 1).empty());
    EXPECT_TRUE(pictures::readTiffPageReduced(file, -1, 1).empty());

    const pictures::LoadedPictures loaded = pictures::loadTiffResult(file, 600);
    ASSERT_EQ(loaded.pictures.size(), 5);
    EXPECT_EQ(loaded.divisor, 1);
    EXPECT_EQ(loaded.pictures.at(3).at<cv::Vec3b>(0, 0)[0], 30);

    // 21 pages at 600 dpi are halved; above 600 dpi every page is divided by 8.
    std::vector<cv::Mat> many(21, plainPage(40, 30, kRedBgr));
    const QString manyFile = writeTiff(QStringLiteral("many.tif"), many);
    const pictures::LoadedPictures halved = pictures::loadTiffResult(manyFile, 600);
    ASSERT_EQ(halved.pictures.size(), 21);
    EXPECT_EQ(halved.divisor, 2);
    EXPECT_EQ(halved.pictures.last().cols, 20);
    EXPECT_EQ(pictures::loadTiffResult(manyFile, 1200).pictures.first().rows, 30 / 8);

    QFile garbage(path(QStringLiteral("bad.tif")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("II*\0garbage");
    garbage.close();
    EXPECT_TRUE(pictures::loadTiffResult(garbage.fileName(), 300).pictures.isEmpty());
}

TEST_F(PictureFiles, PictureFilesStopAtTheFirstUnreadableOneAndAtTheCap) {
    QVector<QString> three;
    for (int i = 0; i < 3; ++i) {
        three << write(QStringLiteral("p%1.jpg").arg(i), rampPage(60, 40));
    }
    // The middle file is replaced under its own name, so the list stays the same and only its
    // content becomes unreadable.
    QFile::remove(three.at(1));
    QFile broken(three.at(1));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no");
    broken.close();
    const pictures::LoadedPictures failed =
        pictures::loadPictureFiles(three, 300, QStringLiteral("feeder"));
    // The index counts from 0. The first file was readable, but its picture is dropped too: a
    // failed load gives no partial list.
    EXPECT_EQ(failed.failedIndex, 1);
    EXPECT_TRUE(failed.pictures.isEmpty());

    // 130 files: 122 are decoded (the list shows 121 of them), in order.
    QVector<QString> files;
    for (int i = 0; i < 130; ++i) {
        // The width carries the position in the list, so the loop below can check the order. The
        // number is padded to three digits, as in n007.png.
        files << write(QStringLiteral("n%1.png").arg(i, 3, 10, QLatin1Char('0')),
                       plainPage(30 + i, 45, cv::Scalar(i, 0, 0)));
    }
    const pictures::LoadedPictures loaded =
        pictures::loadPictureFiles(files, 300, QStringLiteral("platen"));
    // -1 means that no file failed; files left out by the cap do not count as failures.
    EXPECT_EQ(loaded.failedIndex, -1);
    ASSERT_EQ(loaded.pictures.size(), pictures::kMaxDecodedFiles);
    for (int i = 0; i < loaded.pictures.size(); ++i) {
        // With a divisor of 1 every width is distinct. With 15, neighbours such as 30 and 31 both
        // give 2, so the order is then checked only in steps.
        ASSERT_EQ(loaded.pictures.at(i).cols,
                  pictures::reducedSize(QSize(30 + i, 45), loaded.divisor).width());
    }
}

// A write that fails on a full disk, whether its bytes still wait in the
// file's buffer (small) or went out on the way (large), leaves the path as it
// was: no new file, an older one unchanged, no temporary left behind.
TEST_F(PictureFiles, SavedPictureIsWholeOrNothingOnAFullDisk) {
    for (const QSize size : {QSize(8, 8), QSize(100, 100)}) {
        SCOPED_TRACE(size.width());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString fresh = path(QStringLiteral("fresh-%1.bmp").arg(size.width()));
        const QString older = path(QStringLiteral("older-%1.bmp").arg(size.width()));
        QFile old(older);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older bytes");
        old.close();
        {
            // The limit lives only in this block: both saves inside must fail, and the later one
            // must succeed.
            kozutest::FileSizeLimit full(64);
            EXPECT_FALSE(pictures::savePictureFile(fresh, picture, "bmp"));
            EXPECT_FALSE(pictures::savePictureFile(older, picture, "bmp"));
        }
        EXPECT_FALSE(QFile::exists(fresh));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("older bytes"));
        old.close();

        // The same picture and path now work, which shows that the limit caused the failure and
        // that it left nothing in the way.
        ASSERT_TRUE(pictures::savePictureFile(fresh, picture, "bmp"));
        EXPECT_EQ(QImage(fresh).size(), size);
    }
    // Two sizes with a fresh and an older file each make 4; a leftover temporary would raise the
    // count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST(PictureListTurn, QuarterTurnsFollowTheScreen) {
    // 2 rows, 3 columns; values 1 to 6 row by row.
    cv::Mat m = (cv::Mat_<uchar>(2, 3) << 1, 2, 3, 4, 5, 6);
    const cv::Mat left = pictures::quarterTurn(m, true);
    const cv::Mat right = pictures::quarterTurn(m, false);
    // Counter-clockwise: the top-right corner comes to the top-left.
    EXPECT_EQ(cv::countNonZero(left != (cv::Mat_<uchar>(3, 2) << 3, 6, 2, 5, 1, 4)), 0);
    // Clockwise, the bottom-left 4 comes to the top-left.
    EXPECT_EQ(cv::countNonZero(right != (cv::Mat_<uchar>(3, 2) << 4, 1, 5, 2, 6, 3)), 0);
    EXPECT_EQ(cv::countNonZero(pictures::quarterTurn(left, false) != m), 0);
    cv::Mat four = m;
    for (int i = 0; i < 4; ++i) {
        four = pictures::quarterTurn(four, true);
    }
    EXPECT_EQ(cv::countNonZero(four != m), 0);
}

TEST(PictureListTexts, AttributesAndPointer) {
    // From the matrix (where the file cannot be read): never doubled.
    EXPECT_EQ(pictures::attributeSize(400, 600, 5), QSize(3000, 2000));
    // The arguments are rows, then columns, then factor, while the result is width first: 400 rows
    // by 600 columns give 600 x 400.
    EXPECT_EQ(pictures::attributeSize(400, 600, 1), QSize(600, 400));
    // The divisor is kept only in the first case; the other name or a true flag brings the factor
    // down to 1.
    EXPECT_EQ(pictures::attributeFactor(5, false, QStringLiteral("ori_image_1")), 5);
    EXPECT_EQ(pictures::attributeFactor(5, false, QStringLiteral("ori_image_cv")), 1);
    EXPECT_EQ(pictures::attributeFactor(5, true, QStringLiteral("ori_image_1")), 1);

    EXPECT_EQ(pictures::attributeLabelsFor(QStringLiteral("english")),
              QStringList({"tips", "name", "height", "width", "others"}));
    EXPECT_EQ(pictures::attributeLabelsFor(QStringLiteral("russian")).at(3),
              QString::fromUtf8("Ширина"));
    // Keys must match exactly, so "English" with a capital falls back to the Chinese labels just
    // like an empty or unknown key.
    for (const char* key : {"chinese", "", "English", "fr"}) {
        EXPECT_EQ(pictures::attributeLabelsFor(QString::fromLatin1(key)).at(0),
                  QString::fromUtf8("提示:"));
    }

    // The index counts from 0 but the name from 1.
    EXPECT_EQ(pictures::codeNameFor(QStringLiteral("ori_image"), 0), QStringLiteral("ori_image_1"));
    EXPECT_EQ(pictures::scaleText(QStringLiteral("Scale"), 0.375), QStringLiteral("Scale: 37.50%"));
    // The level shown is the red channel, not a weighted grey, which would be 76 for this colour.
    EXPECT_EQ(pictures::pointerTip(QPointF(12.5, 3), QColor(200, 10, 20)),
              QStringLiteral("X:12.5,Y:3,GrayLevel:200"));
    // Coordinates are cut to six significant digits, so large ones switch to exponent form. An
    // invalid colour reads as 0.
    EXPECT_EQ(pictures::pointerTip(QPointF(1234567, 0.1), QColor()),
              QStringLiteral("X:1.23457e+06,Y:0.1,GrayLevel:0"));
}
