// Picture conversions on pictures the tests make: TIFF pages to JPEG files,
// pictures and TIFF pages to one PDF, one TIFF page for the preview.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include "filesizelimit.h"
#include "modalboxes.h"
#include "picConvert/tiffcovert.h"
#include "testpictures.h"

#include <tiffio.h>

#include <memory>
#include <thread>
#include <vector>

namespace pc = kozu::scanner::picconvert;

namespace {

// Bound on the external renderer used to look at a page.
constexpr int kRenderWaitMs = 30000;

// PDF page sizes in points.
const QSizeF kA4(595, 842);

// The bound is strict and holds for each channel separately: against 255 a reading of 216 passes
// and 215 fails. The slack takes up the loss of JPEG coding, so it suits flat, strongly different
// colours and not shades close to one another. Alpha is not compared.
bool isRoughly(const QColor& seen, const QColor& wanted) {
    constexpr int kJpegSlack = 40;
    return qAbs(seen.red() - wanted.red()) < kJpegSlack &&
           qAbs(seen.green() - wanted.green()) < kJpegSlack &&
           qAbs(seen.blue() - wanted.blue()) < kJpegSlack;
}

// The centre lies far from the edges of a flat picture. A picture that failed to load is null, so
// pixel (0, 0) is outside it and the colour returned is invalid with channels of 0, which does not
// pass for the red, green or blue the callers expect.
QColor middleColour(const QImage& picture) {
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Folders are listed along with files, so a folder left in a file's place counts as well. Hidden
// entries are not listed; tests that look for hidden leftovers ask QDir themselves. Sorting by
// name makes two listings comparable as lists.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Both builds go through this one call because picToPdf takes a size word only in the Windows
// build. Elsewhere the word is dropped, so tests that pass one may expect nothing but A4 there.
// The path comes back through pdfPath, on failure too.
bool pdfWith(tiffCovert& covert, const QVector<QString>& pictures, QString& pdfPath,
             const QString& sizeWord = QString()) {
#if KOZU_WINDOWS_BUILD
    return covert.picToPdf(pictures, pdfPath, sizeWord);
#else
    Q_UNUSED(sizeWord)
    return covert.picToPdf(pictures, pdfPath);
#endif
}

#if !KOZU_WINDOWS_BUILD
// 600 dpi in dots per metre.
constexpr int kDpm600 = 23622;

// Size in pixels and resolution in whole pixels per inch, as the tool prints them. Lengths worked
// out from these need a tolerance for the rounding.
struct PdfImage {
    QSize size;
    int xPpi = 0;
    int yPpi = 0;
};
// The pictures of a PDF as pdfimages lists them, in page order.
QVector<PdfImage> pdfImages(const QString& pdf) {
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVector<PdfImage> images;
    // A tool that is not installed, runs too long or fails gives an empty list, the same as a PDF
    // without pictures. Callers therefore compare the count before they index the list.
    if (!list.waitForFinished(kRenderWaitMs) || list.exitCode() != 0) {
        return images;
    }
    const QStringList lines = QString::fromLatin1(list.readAllStandardOutput()).split('\n');
    // The first two lines are the column headings and the rule beneath them.
    for (const QString& line : lines.mid(2)) {
        const QStringList cells = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Cells 3 and 4 are width and height, 12 and 13 the horizontal and vertical resolution, so
        // a usable line has at least 14 cells. The empty string after the last line break has none
        // and is passed over.
        if (cells.size() >= 14) {
            images.append(
                {QSize(cells[3].toInt(), cells[4].toInt()), cells[12].toInt(), cells[13].toInt()});
        }
    }
    return images;
}
#endif

// A file that cannot be opened reads as empty, which differs from the non-empty contents the tests
// expect, so a lost file shows up as a failed comparison.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// TIFF pages as scanners store them, written through libtiff: white, with
// one quadrant of "ink" (red, or black on grey and bilevel pages): the
// top-left quadrant on the first page, the bottom-right one on the second.
struct InkTiff {
    // A libtiff COMPRESSION_ value. The codec has to suit the bits and samples below: the fax
    // codec is used here with one bit and one sample.
    int compression = COMPRESSION_NONE;
    int bits = 8;     // 1: bilevel, stored 0 = white
    int samples = 3;  // 1: grey
    bool tiled = false;
    // Written as a tag only. The stored pixels are laid out the same way whatever its value, so a
    // reader has to turn the page itself; uprightPoint gives the place where a pixel should then
    // be.
    int orientation = ORIENTATION_TOPLEFT;
    // Needs JPEG compression, because the colour mode set along with it belongs to that codec.
    bool ycbcr = false;  // colour JPEG-coded as luma and chroma
};
// Width and height are whole multiples of the tile and strip sizes: 64 x 48 makes 4 x 3 tiles or 3
// strips, with no partly filled ones. They also differ from each other, so a page turned by a
// quarter has another size.
constexpr uint32_t kInkWidth = 64;
constexpr uint32_t kInkHeight = 48;
// The two resolutions differ on purpose of the checks: a reader that mixes up the axes or copies
// one value to both is caught.
constexpr float kInkXDpi = 300;
constexpr float kInkYDpi = 200;
// TIFF asks for tile sides that are multiples of 16.
constexpr uint32_t kInkTile = 16;
constexpr uint32_t kInkRowsPerStrip = 16;  // whole blocks of subsampled chroma

// Lets a test or helper return early without leaking the handle. A written file is complete only
// once its handle is closed, so writers must let the pointer go out of scope before anything else
// opens the path.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Page 0 has ink at x 0 to 31 and y 0 to 23, page 1 at x 32 to 63 and y 24 to 47. The point (16,
// 12) is thus ink on the first page and white on the second, so swapped, mirrored or repeated
// pages are told apart.
bool isInk(int page, uint32_t x, uint32_t y) {
    const bool left = x < kInkWidth / 2;
    const bool top = y < kInkHeight / 2;
    return page == 0 ? (left && top) : (!left && !top);
}

// Writes two pages of the same kind and stops at the first libtiff call that reports an error,
// which may leave a partial file behind. The handle is closed on return, so the caller can open
// the file at once.
bool writeInkTiff(const QString& path, const InkTiff& kind) {
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff) {
        return false;
    }
    TIFF* t = tiff.get();
    const bool grey = kind.samples == 1;
    for (int page = 0; page < 2; ++page) {
        // The tags are set anew for each page, because TIFFWriteDirectory ends a page and the next
        // one starts without them.
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kInkWidth);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kInkHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, kind.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, kind.samples);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // Bilevel pages store white as 0, grey pages store black as 0. The bit packing further
        // down depends on this choice: there a set bit means ink.
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     kind.bits == 1 ? PHOTOMETRIC_MINISWHITE
                                    : (grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
        TIFFSetField(t, TIFFTAG_COMPRESSION, kind.compression);
        // This has to come after the compression is set: the colour mode is a setting of the JPEG
        // codec and is unknown before. It replaces the RGB photometric given above, and the mode
        // lets the rows still be handed over as RGB while libtiff converts them to luma and
        // chroma.
        if (kind.ycbcr) {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        TIFFSetField(t, TIFFTAG_ORIENTATION, kind.orientation);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, kInkXDpi);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, kInkYDpi);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Ink is 0 in every channel but the first of a colour page, which gives (255, 0, 0), red.
        // On grey and bilevel pages the single channel goes to 0, black. Outside the ink each
        // channel is 255, white.
        const auto sample = [&](uint32_t x, uint32_t y, int channel) -> uint8_t {
            const bool ink = isInk(page, x, y);
            return ink && (grey || channel != 0) ? 0 : 255;
        };
        if (kind.tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, kInkTile);
            TIFFSetField(t, TIFFTAG_TILELENGTH, kInkTile);
            std::vector<uint8_t> tile(kInkTile * kInkTile * 3);
            for (uint32_t ty = 0; ty < kInkHeight; ty += kInkTile) {
                for (uint32_t tx = 0; tx < kInkWidth; tx += kInkTile) {
                    // Walks the tile byte by byte, three bytes to a pixel. Byte 100 is channel 1
                    // of pixel 33, which is column 1 of row 2; in the tile at (16, 0) that is the
                    // page's pixel (17, 2).
                    for (uint32_t i = 0; i < tile.size(); ++i) {
                        const uint32_t pixel = i / 3;
                        tile[i] = sample(tx + pixel % kInkTile, ty + pixel / kInkTile, int(i % 3));
                    }
                    // The coordinates may be those of any pixel inside the tile; here they are its
                    // top-left corner. A negative result means failure, other values are byte
                    // counts.
                    if (TIFFWriteTile(t, tile.data(), tx, ty, 0, 0) < 0) {
                        return false;
                    }
                }
            }
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kInkRowsPerStrip);
            // Sized for the widest case, colour with 192 bytes. Grey rows use the first 64 bytes
            // and bilevel rows the first 8; libtiff takes only as many as the tags say a row has.
            std::vector<uint8_t> row(kInkWidth * 3);
            for (uint32_t y = 0; y < kInkHeight; ++y) {
                // Bilevel pixels are added with OR, so bits left from the row before would stay
                // set and spread the ink downwards.
                std::fill(row.begin(), row.end(), 0);
                for (uint32_t x = 0; x < kInkWidth; ++x) {
                    if (kind.bits == 1) {
                        // The leftmost pixel is the highest bit of a byte. Pixel 10 goes to byte 1
                        // with mask 0x80 >> 2, which is 0x20. The bit is set for ink, since 0
                        // stands for white here.
                        row[x / 8] |= sample(x, y, 0) == 0 ? uint8_t(0x80 >> (x % 8)) : 0;
                    } else if (grey) {
                        row[x] = sample(x, y, 0);
                    } else {
                        for (int c = 0; c < 3; ++c) {
                            row[x * 3 + uint32_t(c)] = sample(x, y, c);
                        }
                    }
                }
                if (TIFFWriteScanline(t, row.data(), y, 0) < 0) {
                    return false;
                }
            }
        }
        if (!TIFFWriteDirectory(t)) {
            return false;
        }
    }
    return true;
}

// Where a stored pixel lands on the upright page.
QPoint uprightPoint(int orientation, uint32_t x, uint32_t y) {
    // Takes a pixel as stored and returns where it should be seen. Upside down, (16, 12) goes to
    // (47, 35). With the first row on the right-hand side the upright page is 48 x 64 and (16, 12)
    // goes to (35, 16). Other orientations are returned unchanged, so a test that uses a further
    // one needs a case here.
    const int w = int(kInkWidth);
    const int h = int(kInkHeight);
    switch (orientation) {
        case ORIENTATION_BOTRIGHT:
            return QPoint(w - 1 - int(x), h - 1 - int(y));
        case ORIENTATION_RIGHTTOP:
            return QPoint(h - 1 - int(y), int(x));
        default:
            return QPoint(int(x), int(y));
    }
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the one it is named after. The tests share the folder and nothing else; each makes its own
// sources and its own converter. Helpers must stay outside the slots section, or they would be run
// as tests.
class PicConvertTest : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run. init empties it between tests, and its destructor removes it
    // at the end.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Three pages of distinct colours.
    const QVector<QColor> m_pageColours{Qt::red, Qt::green, Qt::blue};
    // Page i has colour i of m_pageColours, so the middle of a converted page tells which page it
    // came from. Returns an empty string when the file could not be written, which callers test
    // before using the path.
    QString makeThreePageTiff(const QString& name) {
        QVector<QImage> pages;
        for (const QColor& colour : m_pageColours) {
            pages << kozutest::plainPicture(60, 80, colour);
        }
        const QString file = path(name);
        if (!kozutest::writeTiff(file, pages)) {
            return QString();
        }
        return file;
    }

private slots:
    // Qt Test calls this before every test function and before each of its data rows, so a row
    // never meets files of the row before. The removal is recursive because some tests put folders
    // where files would go. It takes the folder itself too, hence the mkpath.
    void init() {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // --- Names and page sizes ---------------------------------------------------

    void pageSizeWords_data() {
        // Words are matched without regard to case. The last three rows fix the fallback: "a5_r",
        // "auto" and an empty word all give A4.
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("size");
        QTest::newRow("letter") << "letter" << int(QPageSize::Letter);
        QTest::newRow("any case") << "LeTTeR" << int(QPageSize::Letter);
        QTest::newRow("legal") << "legal" << int(QPageSize::Legal);
        QTest::newRow("a5") << "a5" << int(QPageSize::A5);
        QTest::newRow("b5") << "b5" << int(QPageSize::B5);
        QTest::newRow("a5_r") << "a5_r" << int(QPageSize::A4);
        QTest::newRow("auto") << "auto" << int(QPageSize::A4);
        QTest::newRow("empty") << "" << int(QPageSize::A4);
    }
    void pageSizeWords() {
        QFETCH(QString, word);
        QFETCH(int, size);
        QCOMPARE(int(pc::pdfPageSizeFor(word).id()), size);
    }

    void producedNames() {
        // The number is put into the name as it is given. The split counts its pages from 1, so
        // the third page of a file ends in _3, whereas getTiffSinglePic counts from 0.
        QCOMPARE(pc::tiffPagePathFor(QStringLiteral("/data/out/Scan_0412.tif"), 2),
                 QStringLiteral("/data/out/Scan_0412_2.jpg"));
        QCOMPARE(pc::pdfPathFor(QStringLiteral("/data/out/Scan_0412.tif")),
                 QStringLiteral("/data/out/Scan_0412.pdf"));
        // The base name ends at the first dot.
        QCOMPARE(pc::pdfPathFor(QStringLiteral("/x/a.b.jpg")), QStringLiteral("/x/a.pdf"));
    }

    // --- TIFF pages to JPEG files ---------------------------------------------------

    void tiffPagesBecomeJpegFiles() {
        // Two dots in the name on purpose of this test: the pages are called a_1.jpg and so on,
        // with everything after the first dot dropped.
        const QString tiff = makeThreePageTiff(QStringLiteral("a.b.tif"));
        QVERIFY(!tiff.isEmpty());
        tiffCovert covert;
        QVector<QString> produced;
        QVERIFY(covert.covertTiffToJpg({tiff}, produced));
        // The order matters: the list must follow the pages, because the loop below looks up the
        // colour by the same index.
        QCOMPARE(produced, (QVector<QString>{path("a_1.jpg"), path("a_2.jpg"), path("a_3.jpg")}));
        for (int i = 0; i < produced.size(); ++i) {
            const QImage page(produced.at(i));
            // This also catches a file that does not load, since a null picture has size 0 x 0.
            QCOMPARE(page.size(), QSize(60, 80));
            QVERIFY2(isRoughly(middleColour(page), m_pageColours.at(i)),
                     qPrintable(produced.at(i)));
        }
        QVERIFY(QFile::exists(tiff));  // the source is the caller's to remove
    }

    void tiffRefusals_data() {
        // A split takes one file whose name ends in lower-case ".tif". The first four rows break
        // the rule on the list or the name, with real TIFF files where there are any; only the
        // last one has unreadable contents.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("two files") << QStringList{"s.tif", "t.tif"};
        QTest::newRow("upper-case suffix") << QStringList{"scan.TIF"};
        QTest::newRow("tiff suffix") << QStringList{"scan.tiff"};
        QTest::newRow("not a picture") << QStringList{"broken.tif"};
    }
    void tiffRefusals() {
        QFETCH(QStringList, names);
        QVector<QString> sources;
        for (const QString& name : names) {
            if (name.startsWith(QLatin1String("broken"))) {
                QVERIFY(kozutest::writeGarbage(path(name)));
            } else {
                QVERIFY(!makeThreePageTiff(name).isEmpty());
            }
            sources << path(name);
        }
        // Taken after the sources exist and before the call, so the comparison at the end shows
        // both a file left behind and a source that has gone.
        const QStringList before = filesIn(m_dir.path());
        tiffCovert covert;
        QVector<QString> produced;
        QVERIFY(!covert.covertTiffToJpg(sources, produced));
        QVERIFY(produced.isEmpty());
        QCOMPARE(filesIn(m_dir.path()), before);
    }

    // A page that cannot be written fails the whole split and leaves none.
    void tiffPartlyWrittenIsFailure() {
        const QString tiff = makeThreePageTiff(QStringLiteral("scan.tif"));
        // A folder of that name blocks the second page, while nothing stands in the way of the
        // first and the third. Their absence afterwards shows that the split is all or nothing.
        QVERIFY(QDir().mkpath(path("scan_2.jpg")));  // page 2 cannot become a file
        tiffCovert covert;
        QVector<QString> produced;
        QVERIFY(!covert.covertTiffToJpg({tiff}, produced));
        QVERIFY(produced.isEmpty());
        QVERIFY(!QFile::exists(path("scan_1.jpg")));
        QVERIFY(!QFile::exists(path("scan_3.jpg")));
        QVERIFY(QFile::exists(tiff));
    }

    // On a full disk neither the split nor the PDF leaves a file, and an
    // earlier PDF keeps its contents.
    void fullDiskLeavesNothingBehind() {
        const QString tiff = makeThreePageTiff(QStringLiteral("full.tif"));
        QVERIFY(!tiff.isEmpty());
        QVERIFY(kozutest::writeJpeg(path("p1.jpg"), kozutest::plainPicture(40, 40, Qt::red)));
        // This is the name the PDF made from p1.jpg gets, so the conversion would have to replace
        // this file. Its text lets the last check tell an untouched file from one that was emptied
        // or half rewritten.
        QFile old(path("p1.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier document");
        old.close();
        const QStringList before = filesIn(m_dir.path());
        tiffCovert covert;
        QVector<QString> produced;
        QString pdfPath;
        {
            // The limit lives as long as this block. Both conversions run under it, and the checks
            // that follow, which read files and list the folder, run after it has ended.
            const kozutest::FileSizeLimit fullDisk(64);
            QVERIFY(!covert.covertTiffToJpg({tiff}, produced));
            QVERIFY(!pdfWith(covert, {path("p1.jpg")}, pdfPath));
        }
        QVERIFY(produced.isEmpty());
        QCOMPARE(filesIn(m_dir.path()), before);
        QCOMPARE(contentsOf(path("p1.pdf")), QByteArray("an earlier document"));
    }

    // Pages of every kind a device stores go page by page into JPEG files
    // that keep their colour kind, resolution and upright position.
    void tiffPageKinds_data() {
        // The columns are the fields of InkTiff in the same order. The rows cover strips and
        // tiles, four codecs besides plain storage, one-bit, grey and colour pixels, and two
        // orientations that need turning.
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("tiled");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("ycbcr");
        QTest::newRow("G4 bilevel")
            << int(COMPRESSION_CCITTFAX4) << 1 << 1 << false << int(ORIENTATION_TOPLEFT) << false;
        QTest::newRow("deflate grey") << int(COMPRESSION_ADOBE_DEFLATE) << 8 << 1 << false
                                      << int(ORIENTATION_TOPLEFT) << false;
        QTest::newRow("JPEG-coded colour")
            << int(COMPRESSION_JPEG) << 8 << 3 << false << int(ORIENTATION_TOPLEFT) << false;
        QTest::newRow("JPEG-coded luma and chroma")
            << int(COMPRESSION_JPEG) << 8 << 3 << false << int(ORIENTATION_TOPLEFT) << true;
        QTest::newRow("LZW colour tiles")
            << int(COMPRESSION_LZW) << 8 << 3 << true << int(ORIENTATION_TOPLEFT) << false;
        QTest::newRow("colour upside down")
            << int(COMPRESSION_NONE) << 8 << 3 << false << int(ORIENTATION_BOTRIGHT) << false;
        QTest::newRow("bilevel a quarter turned")
            << int(COMPRESSION_CCITTFAX4) << 1 << 1 << false << int(ORIENTATION_RIGHTTOP) << false;
    }
    void tiffPageKinds() {
        QFETCH(int, compression);
        QFETCH(int, bits);
        QFETCH(int, samples);
        QFETCH(bool, tiled);
        QFETCH(int, orientation);
        QFETCH(bool, ycbcr);
        InkTiff kind;
        kind.compression = compression;
        kind.bits = bits;
        kind.samples = samples;
        kind.tiled = tiled;
        kind.orientation = orientation;
        kind.ycbcr = ycbcr;
        QVERIFY(writeInkTiff(path("kind.tif"), kind));

        tiffCovert covert;
        QVector<QString> produced;
        QVERIFY(covert.covertTiffToJpg({path("kind.tif")}, produced));
        QCOMPARE(produced, (QVector<QString>{path("kind_1.jpg"), path("kind_2.jpg")}));
        // Bilevel pages count as grey here, since they also have one sample. They are expected as
        // 8-bit grey JPEG files with black ink.
        const bool grey = samples == 1;
        const QColor ink = grey ? QColor(Qt::black) : QColor(Qt::red);
        const bool turned = orientation == ORIENTATION_RIGHTTOP;
        for (int page = 0; page < 2; ++page) {
            const QImage jpeg(produced.at(page));
            const QSize stored{int(kInkWidth), int(kInkHeight)};
            // A quarter turn swaps the sides: the stored 64 x 48 comes out as 48 x 64. The half
            // turn keeps the size, so there only the colours below can show a mistake.
            QCOMPARE(jpeg.size(), turned ? stored.transposed() : stored);
            QCOMPARE(jpeg.format() == QImage::Format_Grayscale8, grey);
            // JPEG files give the resolution to Qt in whole dots per metre, so the way back is
            // rounded: 300 dpi is 11811 dots per metre, which gives 299.9994.
            QCOMPARE(qRound(jpeg.dotsPerMeterX() * 0.0254), qRound(kInkXDpi));
            QCOMPARE(qRound(jpeg.dotsPerMeterY() * 0.0254), qRound(kInkYDpi));
            // The middle of each stored quadrant, looked at upright.
            for (const uint32_t y : {kInkHeight / 4, kInkHeight * 3 / 4}) {
                // The four points are x 16 or 48 with y 12 or 36, at least 12 pixels from the
                // border between ink and white, where JPEG coding smears colours. One of the four
                // is ink on each page.
                for (const uint32_t x : {kInkWidth / 4, kInkWidth * 3 / 4}) {
                    const QColor seen = jpeg.pixelColor(uprightPoint(orientation, x, y));
                    const QColor wanted = isInk(page, x, y) ? ink : QColor(Qt::white);
                    QVERIFY2(isRoughly(seen, wanted),
                             qPrintable(QStringLiteral("page %1 at %2,%3: %4")
                                            .arg(page + 1)
                                            .arg(x)
                                            .arg(y)
                                            .arg(seen.name())));
                }
            }
        }
    }

    // A page past the widest JPEG is refused by the encoder; the pages
    // written before it go too.
    void tiffPageTooWideForJpeg() {
        constexpr uint32_t kTooWide = 70000;  // JPEG lines hold at most 65500
        {
            // The block closes the handle, and with it finishes the file, before the converter
            // opens it.
            std::unique_ptr<TIFF, TiffCloser> tiff(
                TIFFOpen(QFile::encodeName(path("wide.tif")).constData(), "w"));
            QVERIFY(tiff);
            TIFF* t = tiff.get();
            // The narrow page comes first so that one page can be written before the failure. Only
            // then does the empty folder at the end prove that finished pages are taken away
            // again.
            for (const uint32_t width : {uint32_t(8), kTooWide}) {
                TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
                TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
                TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
                TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
                TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
                // One bit to a pixel, rounded up to whole bytes: 1 byte for the width of 8 and
                // 8750 for 70000. Zero bits are white on this kind of page.
                std::vector<uint8_t> row((width + 7) / 8, 0);
                QVERIFY(TIFFWriteScanline(t, row.data(), 0, 0) >= 0);
                QVERIFY(TIFFWriteScanline(t, row.data(), 1, 0) >= 0);
                QVERIFY(TIFFWriteDirectory(t));
            }
        }
        tiffCovert covert;
        QVector<QString> produced;
        QVERIFY(!covert.covertTiffToJpg({path("wide.tif")}, produced));
        QVERIFY(produced.isEmpty());
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("wide.tif")});
    }

    // A later page that stops decoding half-way fails the whole split: no
    // page file and no half-written file stays behind.
    void tiffPageThatDoesNotDecodeIsFailure() {
        // A codec with a checked stream is needed here: spoiled bytes in an uncompressed page
        // would still decode, just to other colours.
        InkTiff kind;
        kind.compression = COMPRESSION_ADOBE_DEFLATE;
        QVERIFY(writeInkTiff(path("torn.tif"), kind));
        quint64 tornAt = 0;
        quint64 tornBytes = 0;
        {
            std::unique_ptr<TIFF, TiffCloser> tiff(
                TIFFOpen(QFile::encodeName(path("torn.tif")).constData(), "r"));
            // Directories count from 0, so 1 is the second page. The first page stays whole and
            // can be converted before the failure.
            QVERIFY(tiff && TIFFSetDirectory(tiff.get(), 1));
            // The second page's second strip: its first rows still decode.
            tornAt = TIFFGetStrileOffset(tiff.get(), 1);
            tornBytes = TIFFGetStrileByteCount(tiff.get(), 1);
        }
        QVERIFY(tornAt > 0 && tornBytes > 0);
        QFile file(path("torn.tif"));
        // ReadWrite keeps the contents of the file; WriteOnly would cut it to nothing before the
        // seek.
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(qint64(tornAt)));
        // As long as the strip it replaces, so every offset stored in the file still holds and
        // nothing but this strip is damaged. Bytes of 0xff cannot begin a deflate stream.
        const QByteArray garbage(int(tornBytes), '\xff');
        QCOMPARE(file.write(garbage), qint64(garbage.size()));
        file.close();

        tiffCovert covert;
        // Starts with an entry so that the check below proves the list is emptied on failure and
        // not just left alone.
        QVector<QString> produced{QStringLiteral("earlier")};
        QVERIFY(!covert.covertTiffToJpg({path("torn.tif")}, produced));
        QVERIFY(produced.isEmpty());
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("torn.tif")});
    }

    // --- Pictures to one PDF --------------------------------------------------------

    void picturesBecomeOnePdf_data() {
        // Each row ends in three pages, by different ways: one page for each picture of a list, or
        // one for each page of a TIFF. In the second row a fourth page would mean that t.jpg was
        // taken in as well.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<int>("pages");
        // Only the first picture's suffix is looked at.
        QTest::newRow("jpeg list") << QStringList{"p1.jpg", "p2.png", "p3.jpeg"} << "p1.pdf" << 3;
        QTest::newRow("tiff pages, later entries ignored")
            << QStringList{"s.tif", "t.jpg"} << "s.pdf" << 3;
        QTest::newRow("tiff suffix") << QStringList{"u.tiff"} << "u.pdf" << 3;
    }
    void picturesBecomeOnePdf() {
        QFETCH(QStringList, names);
        QFETCH(QString, pdf);
        QFETCH(int, pages);
        QVector<QString> pictures;
        for (const QString& name : names) {
            const QString file = path(name);
            // This matches ".tiff" too, so both spellings get a file of three pages.
            if (name.contains(QLatin1String(".tif"))) {
                QVERIFY(!makeThreePageTiff(name).isEmpty());
            } else {
                QVERIFY(kozutest::plainPicture(50, 70, Qt::darkCyan)
                            .save(file, name.endsWith(QLatin1String("png")) ? "png" : "jpg"));
            }
            pictures << file;
        }
        tiffCovert covert;
        QString pdfPath = QStringLiteral("ignored on the way in");
        QVERIFY(pdfWith(covert, pictures, pdfPath));
        QCOMPARE(pdfPath, path(pdf));
        const kozutest::PdfFacts facts = kozutest::readPdfFacts(pdfPath);
        QVERIFY(facts.isPdf);
        QCOMPARE(facts.pages, pages);
        // The conversion must leave its sources alone, including those it ignored.
        for (const QString& picture : qAsConst(pictures)) {
            QVERIFY(QFile::exists(picture));
        }
    }

    void pdfPageSizeFollowsWord_data() {
        // Sizes are for an upright page and rounded to whole points, which the tolerance of 1.5 in
        // the test allows for. Without the Windows build the word does not reach the converter, so
        // there is just the one row.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QSizeF>("points");
#if KOZU_WINDOWS_BUILD
        QTest::newRow("letter") << "letter" << QSizeF(612, 792);
        QTest::newRow("legal") << "LEGAL" << QSizeF(612, 1008);
        QTest::newRow("a5") << "a5" << QSizeF(420, 595);
        QTest::newRow("b5") << "b5" << QSizeF(499, 709);
        QTest::newRow("a5_r") << "a5_r" << kA4;
#endif
        QTest::newRow("auto") << "auto" << kA4;
    }
    void pdfPageSizeFollowsWord() {
        QFETCH(QString, word);
        QFETCH(QSizeF, points);
        QVERIFY(kozutest::writeJpeg(path("p.jpg"), kozutest::plainPicture(40, 40, Qt::gray)));
        tiffCovert covert;
        QString pdfPath;
        QVERIFY(pdfWith(covert, {path("p.jpg")}, pdfPath, word));
        const kozutest::PdfFacts facts = kozutest::readPdfFacts(pdfPath);
        QVERIFY(!facts.mediaBoxes.isEmpty());
        const QSizeF box = facts.mediaBoxes.first();
        QVERIFY2(
            qAbs(box.width() - points.width()) < 1.5 && qAbs(box.height() - points.height()) < 1.5,
            qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    }

    void pdfRefusals() {
        QVERIFY(kozutest::writeGarbage(path("notes.txt")));
        tiffCovert covert;
        QString pdfPath = QStringLiteral("x");
        QVERIFY(!pdfWith(covert, {path("notes.txt")}, pdfPath));
        // The path is filled in even though the call fails, so a caller must go by the returned
        // value and not by a path being there.
        QCOMPARE(pdfPath, path("notes.pdf"));  // named before the kind is tested
        QVERIFY(!QFile::exists(path("notes.pdf")));

        pdfPath = QStringLiteral("x");
        // An empty list has no first picture to take a name from, so the old value is cleared.
        QVERIFY(!pdfWith(covert, {}, pdfPath));
        QVERIFY(pdfPath.isEmpty());
    }

    // A picture that does not decode fails the PDF: no half document is
    // left, and an earlier PDF of that name keeps its contents.
    void undecodablePictureLeavesNoPdf() {
        // The bad picture stands between two good ones, so the failure comes when there is already
        // a page to write.
        QVERIFY(kozutest::writeJpeg(path("p1.jpg"), kozutest::plainPicture(40, 40, Qt::red)));
        QVERIFY(kozutest::writeGarbage(path("p2.jpg")));
        QVERIFY(kozutest::writeJpeg(path("p3.jpg"), kozutest::plainPicture(40, 40, Qt::blue)));
        tiffCovert covert;
        QString pdfPath;
        QVERIFY(!pdfWith(covert, {path("p1.jpg"), path("p2.jpg"), path("p3.jpg")}, pdfPath));
        QVERIFY(!QFile::exists(path("p1.pdf")));

        QFile old(path("p1.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier document");
        old.close();
        QVERIFY(!pdfWith(covert, {path("p1.jpg"), path("p2.jpg")}, pdfPath));
        QCOMPARE(contentsOf(path("p1.pdf")), QByteArray("an earlier document"));
        QStringList left = filesIn(m_dir.path());
        // The names are in sorted order, as filesIn returns them. The source pictures stay, the
        // earlier PDF stays, and nothing else has appeared.
        QCOMPARE(left, (QStringList{"p1.jpg", "p1.pdf", "p2.jpg", "p3.jpg"}));  // no temporary

        // A good list replaces it.
        QVERIFY(pdfWith(covert, {path("p1.jpg"), path("p3.jpg")}, pdfPath));
        QCOMPARE(kozutest::readPdfFacts(pdfPath).pages, 2);
    }

    // A PDF that cannot be opened is reported by the signal, with its path,
    // before the call returns false; the converter shows no box itself.
    void cannotOpenPdfIsReported() {
        QVERIFY(kozutest::writeJpeg(path("p1.jpg"), kozutest::plainPicture(40, 40, Qt::red)));
        // A folder cannot be opened for writing, which gives the failure on any platform without
        // touching permissions.
        QVERIFY(QDir().mkpath(path("p1.pdf")));  // a folder where the file would go
        // Has to exist before the conversion so that it can note a box shown during the call as
        // well as one shown later.
        kozutest::ModalBoxes boxes;
        tiffCovert covert;
        QSignalSpy reported(&covert, &tiffCovert::cannotOpenFile);
        QString pdfPath;
        QVERIFY(!pdfWith(covert, {path("p1.jpg")}, pdfPath));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first().first().toString(), path("p1.pdf"));
        // Runs the event loop for a moment, so that a box put off until after the call would have
        // time to appear.
        QTest::qWait(50);
        QVERIFY(boxes.titles.isEmpty());

        // A good conversion reports nothing.
        QVERIFY(kozutest::writeJpeg(path("q.jpg"), kozutest::plainPicture(40, 40, Qt::red)));
        QVERIFY(pdfWith(covert, {path("q.jpg")}, pdfPath));
        // The spy adds up over both conversions, so the count of 1 is the report from the first.
        QCOMPARE(reported.count(), 1);
    }

    // The scan task converts on a pool thread; the report comes from that
    // thread, before the conversion returns.
    void convertsOffTheGuiThread() {
        QVERIFY(kozutest::writeJpeg(path("p1.jpg"), kozutest::plainPicture(40, 40, Qt::red)));
        QVERIFY(kozutest::writeJpeg(path("p2.jpg"), kozutest::plainPicture(40, 40, Qt::blue)));
        // Set by the connected function on the working thread and read here only after that
        // thread's work has ended, through the future's result or the join. That order is what
        // makes plain variables enough.
        QThread* reportThread = nullptr;
        QString reportedPath;
        // The converter is created inside the function, so it belongs to the thread that runs the
        // conversion. A refusal is turned into an empty string, since the path itself may be
        // filled in on failure.
        auto convert = [&](QVector<QString> pictures) {
            tiffCovert covert;
            // Connected without a receiver object, so the function runs at once on the thread that
            // emits the signal. With a receiver living on the main thread the call would be
            // queued, and the thread recorded would be the wrong one.
            QObject::connect(&covert, &tiffCovert::cannotOpenFile, [&](const QString& where) {
                reportThread = QThread::currentThread();
                reportedPath = where;
            });
            QString pdfPath;
            return pdfWith(covert, pictures, pdfPath) ? pdfPath : QString();
        };
        QFuture<QString> done =
            QtConcurrent::run(convert, QVector<QString>{path("p1.jpg"), path("p2.jpg")});
        // Waits for the task. No report may have come from it, which the check of reportThread
        // below relies on before the second part sets it.
        QCOMPARE(done.result(), path("p1.pdf"));
        QCOMPARE(kozutest::readPdfFacts(path("p1.pdf")).pages, 2);
        QVERIFY(reportThread == nullptr);

        QVERIFY(kozutest::writeJpeg(path("q.jpg"), kozutest::plainPicture(40, 40, Qt::red)));
        QVERIFY(QDir().mkpath(path("q.pdf")));
        // A thread of its own: a future's waiter may run a task that has not
        // started yet on its own thread.
        QString refused = QStringLiteral("not run");
        // The start value "not run" keeps a thread that did nothing apart from a refusal, which
        // leaves an empty string.
        std::thread worker([&]() { refused = convert({path("q.jpg")}); });
        worker.join();
        QVERIFY(refused.isEmpty());
        QCOMPARE(reportedPath, path("q.pdf"));
        QVERIFY(reportThread != nullptr);
        // The pointer is only compared: the thread it stood for has ended by now, so it must not
        // be followed.
        QVERIFY(reportThread != qApp->thread());
    }

    // The first picture fills the printable width inside 10-point margins.
    void pictureFillsPrintableWidth() {
        const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (renderer.isEmpty()) {
            QSKIP("pdftoppm is not installed");
        }
        // Twice as wide as high, so the width is what limits it on an upright page.
        QVERIFY(kozutest::writeJpeg(path("wide.jpg"), kozutest::plainPicture(400, 200, Qt::red)));
        tiffCovert covert;
        QString pdfPath;
        QVERIFY(pdfWith(covert, {path("wide.jpg")}, pdfPath, QStringLiteral("a4")));

        QProcess render;
        // At 72 dots per inch one pixel is one point, so the positions below can be read as points
        // on the page. The option for a single file makes the name page.png, without a page number
        // added.
        render.start(renderer, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), pdfPath, path("page")});
        QVERIFY(render.waitForFinished(kRenderWaitMs));
        QCOMPARE(render.exitCode(), 0);
        const QImage page(path("page.png"));
        QCOMPARE(page.size(), QSize(595, 842));
        // Printable width 575 points: the picture is 575 x 287.5 points.
        const int y = 100;
        // Each pair of points lies on both sides of an edge: the left one at 10, the right one at
        // 595 - 10 = 585, the top one at 10. The picture ends at 10 + 287.5 = 297.5, so 300 is
        // just below it.
        QVERIFY(isRoughly(page.pixelColor(4, y), Qt::white));
        QVERIFY(isRoughly(page.pixelColor(14, y), Qt::red));
        QVERIFY(isRoughly(page.pixelColor(580, y), Qt::red));
        QVERIFY(isRoughly(page.pixelColor(590, y), Qt::white));
        QVERIFY(isRoughly(page.pixelColor(300, 4), Qt::white));
        QVERIFY(isRoughly(page.pixelColor(300, 14), Qt::red));
        QVERIFY(isRoughly(page.pixelColor(300, 300), Qt::white));  // below the picture
    }

    // JPEG pages go in with their own bytes, grey and colour alike; a picture
    // of another kind among them is stored without loss. pdfimages lists the
    // encodings and gives the JPEG streams back byte for byte.
    void jpegPagesKeepTheirBytes() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty()) {
            QSKIP("pdfimages is not installed");
        }
        QImage grey =
            kozutest::plainPicture(60, 80, Qt::gray).convertToFormat(QImage::Format_Grayscale8);
        // Saved at a chosen quality, so that a picture decoded and coded again would hardly come
        // out with the same bytes. The one-channel format also tests that grey is not widened to
        // colour.
        QVERIFY(grey.save(path("p1.jpg"), "jpg", 80));
        QVERIFY(kozutest::plainPicture(30, 20, Qt::darkGreen).save(path("p2.png"), "png"));
        QVERIFY(kozutest::writeJpeg(path("p3.jpeg"), kozutest::plainPicture(90, 40, Qt::red)));
        tiffCovert covert;
        QString pdfPath;
        QVERIFY(pdfWith(covert, {path("p1.jpg"), path("p2.png"), path("p3.jpeg")}, pdfPath));

        QProcess list;
        list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath});
        QVERIFY(list.waitForFinished(kRenderWaitMs));
        QCOMPARE(list.exitCode(), 0);
        QStringList encodings;
        QStringList colours;
        const QStringList lines = QString::fromLatin1(list.readAllStandardOutput()).split('\n');
        for (const QString& line : lines.mid(2)) {
            const QStringList cells = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Cell 5 is the colour space and cell 8 the encoding, so nine cells are enough here.
            // "image" in the encoding column stands for a picture not stored as JPEG.
            if (cells.size() >= 9) {
                colours << cells[5];
                encodings << cells[8];
            }
        }
        QCOMPARE(encodings, (QStringList{"jpeg", "image", "jpeg"}));
        QCOMPARE(colours, (QStringList{"gray", "rgb", "rgb"}));

        QProcess extract;
        // With this option JPEG streams are written out as they are. Files are numbered from 000
        // in the order of the list, so 001 is the picture from the PNG, which has no JPEG bytes to
        // compare.
        extract.start(QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdfPath, path("out")});
        QVERIFY(extract.waitForFinished(kRenderWaitMs));
        QCOMPARE(extract.exitCode(), 0);
        QCOMPARE(contentsOf(path("out-000.jpg")), contentsOf(path("p1.jpg")));
        QCOMPARE(contentsOf(path("out-002.jpg")), contentsOf(path("p3.jpeg")));
    }

    // The PDF as outside readers see it: pdfinfo's page count and the size of
    // every page, and a structure that qpdf finds clean.
    void pdfCheckedByOutsideTools_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QSizeF>("points");
#if KOZU_WINDOWS_BUILD
        QTest::newRow("letter") << "letter" << QSizeF(612, 792);
        QTest::newRow("legal") << "legal" << QSizeF(612, 1008);
        QTest::newRow("a5") << "a5" << QSizeF(419.53, 595.28);
        QTest::newRow("b5") << "b5" << QSizeF(498.9, 708.66);
#endif
        QTest::newRow("a4") << "a4" << QSizeF(595.28, 841.89);
    }
    void pdfCheckedByOutsideTools() {
        QFETCH(QString, word);
        QFETCH(QSizeF, points);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
            QSKIP("pdfinfo or qpdf is not installed");
        }
        QVector<QString> pictures;
        // An upright, a wide and a square picture: the page size has to follow the word and not
        // the shape of what lies on the page.
        const QVector<QSize> sizes{{40, 60}, {90, 30}, {50, 50}};
        for (int i = 0; i < sizes.size(); ++i) {
            const QString file = path(QStringLiteral("p%1.jpg").arg(i + 1));
            QVERIFY(kozutest::writeJpeg(
                file, kozutest::plainPicture(sizes[i].width(), sizes[i].height(), Qt::darkRed)));
            pictures << file;
        }
        tiffCovert covert;
        QString pdfPath;
        QVERIFY(pdfWith(covert, pictures, pdfPath, word));

        QProcess info;
        // Without a range pdfinfo gives the size of the first page only. The end of 99 is simply
        // past the last page.
        info.start(QStringLiteral("pdfinfo"),
                   {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                    QStringLiteral("99"), pdfPath});
        QVERIFY(info.waitForFinished(kRenderWaitMs));
        QCOMPARE(info.exitCode(), 0);
        const QStringList lines = QString::fromLatin1(info.readAllStandardOutput()).split('\n');
        int pages = -1;
        QVector<QSizeF> pageSizes;
        // Matches lines such as "Page    1 size: 595.28 x 841.89 pts". The end is left open
        // because the tool may add the name of the paper.
        const QRegularExpression sizeLine(
            QStringLiteral("^Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("Pages:"))) {
                pages = line.mid(6).trimmed().toInt();
            }
            const QRegularExpressionMatch m = sizeLine.match(line);
            if (m.hasMatch()) {
                pageSizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            }
        }
        // The count stays -1 if the line is missing, which cannot equal the number of pictures.
        QCOMPARE(pages, pictures.size());  // one page per picture
        QCOMPARE(pageSizes.size(), pictures.size());
        for (const QSizeF& size : qAsConst(pageSizes)) {
            QVERIFY2(qAbs(size.width() - points.width()) < 1.5 &&
                         qAbs(size.height() - points.height()) < 1.5,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }

        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdfPath});
        QVERIFY(check.waitForFinished(kRenderWaitMs));
        // qpdf returns 0 only when it has neither errors nor warnings, so a file it could merely
        // repair fails too.
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 check.readAllStandardOutput().constData());
    }

    // A picture taller than the printable area at the first picture's scale
    // is made smaller to fit the page, its aspect kept: its bottom is on the
    // page.
    void tallPictureFitsThePage() {
        const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (renderer.isEmpty()) {
            QSKIP("pdftoppm is not installed");
        }
        // 100 x 400: red with a blue band as its bottom tenth.
        QImage tall = kozutest::plainPicture(100, 400, Qt::red);
        // The band marks the lower end of the picture. If the bottom were cut off by the page, the
        // blue would be missing from the rendered page.
        for (int y = 360; y < 400; ++y) {
            for (int x = 0; x < 100; ++x) {
                tall.setPixelColor(x, y, Qt::blue);
            }
        }
        // At this picture's scale, 575 / 100 = 5.75, the tall one would be 2300 points high, far
        // more than the 822 there are. The height therefore sets its scale: 822 / 400 = 2.055,
        // which makes it 205.5 points wide.
        QVERIFY(kozutest::writeJpeg(path("first.jpg"), kozutest::plainPicture(100, 50, Qt::green)));
        QVERIFY(kozutest::writeJpeg(path("tall.jpg"), tall));
        tiffCovert covert;
        QString pdfPath;
        QVERIFY(
            pdfWith(covert, {path("first.jpg"), path("tall.jpg")}, pdfPath, QStringLiteral("a4")));

        QProcess render;
        // Renders page 2 alone, since the first page holds just the green picture that sets the
        // scale.
        render.start(renderer,
                     {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                      QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                      QStringLiteral("2"), QStringLiteral("-singlefile"), pdfPath, path("page2")});
        QVERIFY(render.waitForFinished(kRenderWaitMs));
        QCOMPARE(render.exitCode(), 0);
        const QImage page(path("page2.png"));
        QCOMPARE(page.size(), QSize(595, 842));
        // Printable area 575 x 822 points: the picture is 205.5 x 822.
        QVERIFY(isRoughly(page.pixelColor(100, 100), Qt::red));
        // The band begins at 10 + 360 x 2.055, about 750, and the picture ends at 832. So 800 is
        // inside the band and 838 below the picture. The right edge is at 215.5, between the two
        // points tested at height 400.
        QVERIFY(isRoughly(page.pixelColor(100, 800), Qt::blue));   // its bottom band
        QVERIFY(isRoughly(page.pixelColor(100, 838), Qt::white));  // the bottom margin
        QVERIFY(isRoughly(page.pixelColor(240, 400), Qt::white));  // not stretched wide
        QVERIFY(isRoughly(page.pixelColor(205, 400), Qt::red));
    }

    // --- One TIFF page for the preview ---------------------------------------------

    void singleTiffPage() {
        const QString tiff = makeThreePageTiff(QStringLiteral("view.tif"));
        tiffCovert covert;
        // Pages count from 0 here: a file of three has 0 to 2, and 3 and -1 both give a null
        // picture.
        QVERIFY(isRoughly(middleColour(covert.getTiffSinglePic(tiff, 0, false)), Qt::red));
        QVERIFY(isRoughly(middleColour(covert.getTiffSinglePic(tiff, 2, false)), Qt::blue));
        QVERIFY(covert.getTiffSinglePic(tiff, 3, false).isNull());
        QVERIFY(covert.getTiffSinglePic(tiff, -1, false).isNull());
        // The same bytes under another name, so the refusal can only come from the suffix. Here
        // too only ".tif" is taken.
        QVERIFY(QFile::copy(tiff, path("view.tiff")));
        QVERIFY(covert.getTiffSinglePic(path("view.tiff"), 0, false).isNull());
        QVERIFY(kozutest::writeGarbage(path("broken.tif")));
        QVERIFY(covert.getTiffSinglePic(path("broken.tif"), 0, false).isNull());
    }

#if KOZU_WINDOWS_BUILD
    // --- Enlargement: done elsewhere in this build, touches nothing ------------------

    void scalingReportsFailure() {
        QVERIFY(kozutest::writeJpeg(path("s.jpg"), kozutest::plainPicture(30, 30, Qt::red)));
        const QByteArray before = contentsOf(path("s.jpg"));
        tiffCovert covert;
        QString dst = QStringLiteral("kept");
        // All the enlarging calls return false in this build, for good sources as well. A caller
        // must not take that as damage: neither the file nor the destination string has changed.
        QVERIFY(!covert.jpegScale({path("s.jpg")}, 2));
        QVERIFY(!covert.tiffScale({path("s.jpg")}, dst, 2));
        QVERIFY(!covert.picToPdfScale({path("s.jpg")}, dst, 2));
        QVERIFY(!covert.jpegScale({}, 2));
        QCOMPARE(dst, QStringLiteral("kept"));
        QCOMPARE(contentsOf(path("s.jpg")), before);
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("s.jpg")});
    }
#else
    // --- Enlargement of 1200 dpi results -------------------------------------------

    void jpegScaleEnlargesEveryPictureInPlace() {
        QImage red = kozutest::plainPicture(30, 20, Qt::red);
        // The resolution is stated so that the test can see it double along with the pixels, which
        // keeps the printed size the same: 30 pixels at 600 dpi and 60 at 1200 are equally wide.
        red.setDotsPerMeterX(kDpm600);
        red.setDotsPerMeterY(kDpm600);
        QVERIFY(kozutest::writeJpeg(path("a.jpg"), red));
        QVERIFY(kozutest::writeJpeg(path("b.jpeg"), kozutest::plainPicture(16, 40, Qt::blue)));
        tiffCovert covert;
        QVERIFY(covert.jpegScale({path("a.jpg"), path("b.jpeg")}, 2));
        const QImage a(path("a.jpg"));
        QCOMPARE(a.size(), QSize(60, 40));
        // Twice 23622 dots per metre is 47244, or 1199.998 dpi, hence the rounding.
        QCOMPARE(qRound(a.dotsPerMeterX() * 0.0254), 1200);
        QVERIFY(isRoughly(middleColour(a), Qt::red));
        QCOMPARE(QImage(path("b.jpeg")).size(), QSize(32, 80));
        // Nothing but the two pictures: the temporary files were renamed.
        QCOMPARE(filesIn(m_dir.path()), (QStringList{"a.jpg", "b.jpeg"}));
        // Asks for hidden files as well, which filesIn would pass over.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 2);
    }

    // One picture that cannot be enlarged fails the whole list and changes
    // no file, before or after it.
    void jpegScaleFailureKeepsEverySource() {
        QVERIFY(kozutest::writeJpeg(path("a.jpg"), kozutest::plainPicture(30, 20, Qt::red)));
        // Placed in the middle, so that a loop which replaced each source as soon as it was done
        // would already have changed a.jpg.
        QVERIFY(kozutest::writeGarbage(path("b.jpg")));
        QVERIFY(kozutest::writeJpeg(path("c.jpg"), kozutest::plainPicture(30, 20, Qt::red)));
        const QByteArray a = contentsOf(path("a.jpg"));
        const QByteArray c = contentsOf(path("c.jpg"));
        tiffCovert covert;
        QVERIFY(!covert.jpegScale({path("a.jpg"), path("b.jpg"), path("c.jpg")}, 2));
        QVERIFY(!covert.jpegScale({}, 2));
        QCOMPARE(contentsOf(path("a.jpg")), a);
        QCOMPARE(contentsOf(path("c.jpg")), c);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 3);
    }

    void tiffScaleEnlargesEveryPage_data() {
        // The last column is the compression after enlarging. A codec in use is kept; only the
        // uncompressed page comes back as LZW.
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("tiled");
        QTest::addColumn<int>("keptCompression");
        QTest::newRow("rgb") << COMPRESSION_NONE << 8 << 3 << false << COMPRESSION_LZW;
        QTest::newRow("rgb jpeg") << COMPRESSION_JPEG << 8 << 3 << false << COMPRESSION_JPEG;
        QTest::newRow("grey tiled") << COMPRESSION_LZW << 8 << 1 << true << COMPRESSION_LZW;
        QTest::newRow("bilevel") << COMPRESSION_CCITTFAX4 << 1 << 1 << false
                                 << COMPRESSION_CCITTFAX4;
    }
    void tiffScaleEnlargesEveryPage() {
        QFETCH(int, compression);
        QFETCH(int, bits);
        QFETCH(int, samples);
        QFETCH(bool, tiled);
        QFETCH(int, keptCompression);
        InkTiff kind;
        kind.compression = compression;
        kind.bits = bits;
        kind.samples = samples;
        kind.tiled = tiled;
        const QString tiff = path("scan.tif");
        QVERIFY(writeInkTiff(tiff, kind));
        tiffCovert covert;
        QString dst;
        // The enlarged pages take the place of the source under its own name, which is why the
        // file is opened again below by the same path.
        QVERIFY(covert.tiffScale({tiff}, dst, 2));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files),
                 QStringList{QStringLiteral("scan.tif")});

        std::unique_ptr<TIFF, TiffCloser> in(TIFFOpen(QFile::encodeName(tiff).constData(), "r"));
        QVERIFY(in);
        QCOMPARE(int(TIFFNumberOfDirectories(in.get())), 2);
        for (int page = 0; page < 2; ++page) {
            QVERIFY(TIFFSetDirectory(in.get(), tdir_t(page)));
            uint32_t width = 0, height = 0;
            // The types must be the ones libtiff uses for these tags, 32 bits for the sides and 16
            // for depth and compression. It writes through the pointers without the compiler being
            // able to check them.
            uint16_t storedBits = 0, stored = 0;
            float xDpi = 0, yDpi = 0;
            TIFFGetField(in.get(), TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(in.get(), TIFFTAG_IMAGELENGTH, &height);
            TIFFGetField(in.get(), TIFFTAG_BITSPERSAMPLE, &storedBits);
            TIFFGetField(in.get(), TIFFTAG_COMPRESSION, &stored);
            TIFFGetField(in.get(), TIFFTAG_XRESOLUTION, &xDpi);
            TIFFGetField(in.get(), TIFFTAG_YRESOLUTION, &yDpi);
            QCOMPARE(width, 2 * kInkWidth);
            QCOMPARE(height, 2 * kInkHeight);
            QCOMPARE(int(storedBits), bits);
            QCOMPARE(int(stored), keptCompression);
            // The resolution doubles with the pixels, to 600 and 400 dpi, so the page keeps its
            // size on paper.
            QCOMPARE(xDpi, 2 * kInkXDpi);
            QCOMPARE(yDpi, 2 * kInkYDpi);
            // The ink quadrant is where it was, at twice the size.
            const QImage upright = covert.getTiffSinglePic(tiff, page, false);
            // On the enlarged 128 x 96 page the ink covers x 0 to 63 and y 0 to 47, or on the
            // second page the opposite quarter. Both points lie well inside their quarters.
            const QPoint inInk = page == 0 ? QPoint(20, 20) : QPoint(108, 76);
            const QPoint outOfInk = page == 0 ? QPoint(108, 76) : QPoint(20, 20);
            // Ink may be red or black depending on the row, so it is enough that it is not white.
            QVERIFY(upright.pixelColor(inInk) != QColor(Qt::white));
            QVERIFY(isRoughly(upright.pixelColor(outOfInk), Qt::white));
        }
    }

    // Refused lists write nothing; a page that does not decode fails the
    // rewrite and keeps the source whole.
    void tiffScaleFailureKeepsTheSource() {
        InkTiff lzw;
        lzw.compression = COMPRESSION_LZW;
        QVERIFY(writeInkTiff(path("scan.tif"), lzw));
        // Exact copies of a good file: the refusals below can then only be due to the suffix or to
        // the number of entries.
        QVERIFY(QFile::copy(path("scan.tif"), path("scan.tiff")));
        QVERIFY(QFile::copy(path("scan.tif"), path("two.tif")));
        tiffCovert covert;
        QString dst;
        QVERIFY(!covert.tiffScale({path("scan.tiff")}, dst, 2));
        QVERIFY(!covert.tiffScale({path("scan.tif"), path("two.tif")}, dst, 2));
        QVERIFY(!covert.tiffScale({}, dst, 2));
        // The second page's first strip garbled.
        QByteArray bytes = contentsOf(path("scan.tif"));
        const QByteArray whole = bytes;
        std::unique_ptr<TIFF, TiffCloser> in(
            TIFFOpen(QFile::encodeName(path("scan.tif")).constData(), "r"));
        QVERIFY(TIFFSetDirectory(in.get(), 1));
        uint64_t* offsets = nullptr;
        QVERIFY(TIFFGetField(in.get(), TIFFTAG_STRIPOFFSETS, &offsets));
        // The array belongs to libtiff and goes away with the handle, so the offset is copied out
        // before the reset.
        const int cut = int(offsets[0]);
        in.reset();
        // The same number of bytes goes in as comes out, so the offsets in the file stay right and
        // the second page can still be found.
        bytes.replace(cut, 64, QByteArray(64, '\xff'));
        QFile broken(path("cut.tif"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(bytes);
        broken.close();
        QVERIFY(!covert.tiffScale({path("cut.tif")}, dst, 2));
        // The comparison is with the spoiled bytes, not the good ones: a failed rewrite must leave
        // even a damaged source exactly as it was.
        QCOMPARE(contentsOf(path("cut.tif")), bytes);
        QCOMPARE(contentsOf(path("scan.tif")), whole);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files),
                 (QStringList{"cut.tif", "scan.tif", "scan.tiff", "two.tif"}));
    }

    // Every picture, and every page of a TIFF, lies in the PDF at twice its
    // pixels, fitted to the printable area with its aspect kept.
    void picToPdfScaleDoublesThePixels() {
        // At the printable width of 575 points this one is 805 high, within the 822 there are, so
        // the width sets its scale. The second picture tests the other case.
        QVERIFY(kozutest::writeJpeg(path("p1.jpg"), kozutest::plainPicture(200, 280, Qt::red)));
        // Narrow and tall: the page height limits it.
        QVERIFY(kozutest::writeJpeg(path("p2.jpg"), kozutest::plainPicture(100, 400, Qt::blue)));
        tiffCovert covert;
        QString pdf;
        QVERIFY(covert.picToPdfScale({path("p1.jpg"), path("p2.jpg")}, pdf, 2));
        QCOMPARE(pdf, path("p1.pdf"));
        const QVector<PdfImage> images = pdfImages(pdf);
        QCOMPARE(images.size(), 2);
        QCOMPARE(images[0].size, QSize(400, 560));
        QCOMPARE(images[1].size, QSize(200, 800));
        // Square pixels: the aspect is kept.
        QCOMPARE(images[0].xPpi, images[0].yPpi);
        // The tall picture has 800 pixels on 822 points, about 70.07 per inch, listed as 70.
        // Calculated back that is 822.9 points, which is why the next check allows a difference of
        // 2.
        QCOMPARE(images[1].xPpi, images[1].yPpi);
        // The tall one fits the printable height (822 points).
        QVERIFY(qAbs(800.0 / images[1].yPpi * 72 - 822) < 2);

        const QString tiff = makeThreePageTiff(QStringLiteral("t.tif"));
        QVERIFY(covert.picToPdfScale({tiff}, pdf, 2));
        const QVector<PdfImage> pages = pdfImages(pdf);
        QCOMPARE(pages.size(), 3);
        // The pages have 120 pixels on 575 points, about 15.03 per inch, listed as 15, which gives
        // 576 points and is within the tolerance. Doubled pixels on half the width would show as
        // about 30.
        for (const PdfImage& page : pages) {
            QCOMPARE(page.size, QSize(120, 160));
            // Each spans the printable width (575 points), not half of it.
            QVERIFY(qAbs(120.0 / page.xPpi * 72 - 575) < 2);
        }
    }

    void picToPdfScaleFailureLeavesNoPdf() {
        QVERIFY(kozutest::writeJpeg(path("p1.jpg"), kozutest::plainPicture(20, 28, Qt::red)));
        QVERIFY(kozutest::writeGarbage(path("p2.jpg")));
        tiffCovert covert;
        QString pdf = QStringLiteral("kept");
        QVERIFY(!covert.picToPdfScale({}, pdf, 2));
        // An empty list leaves the path alone here, whereas picToPdf clears it.
        QCOMPARE(pdf, QStringLiteral("kept"));
        QVERIFY(!covert.picToPdfScale({path("p1.jpg"), path("p2.jpg")}, pdf, 2));
        // Once there is a first picture the path is set, even if a later one fails.
        QCOMPARE(pdf, path("p1.pdf"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files),
                 (QStringList{"p1.jpg", "p2.jpg"}));
    }
#endif
};

// Supplies main with the application object that qApp refers to above. The include after it has to
// follow the class, because the generated code needs its full definition, which is in this source
// and not in a header.
QTEST_MAIN(PicConvertTest)
#include "picconvert_test.moc"
