// 1200 dpi scans of a Skarn-family device against the simulated device: the
// device is asked for 600 dpi and the client delivers JPEG, TIFF and PDF
// files at 1200 dpi, looked at with identify, tiffinfo and pdfimages.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QSizeF>

#include "kozuscanconst.h"
#include "scantasktestkit.h"

namespace {

using kozutest::ScannerProfile;
using kozutest::SimDevice;
using namespace scantest;

const QString kSkarnName = QStringLiteral("Norvale.RLU-QJ8");
constexpr int kToolWaitMs = 60000;
// A scan whose pages then go through the image tool: a busy two-core machine
// needs minutes for a 1200 dpi A4 page (the tool's own bound is ten).
constexpr int kScan1200WaitMs = 5 * 60 * 1000;
constexpr int kPages = 2;

QString toolOutput(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolWaitMs) || tool.exitCode() != 0) {
        return QStringLiteral("(%1 failed)").arg(program);
    }
    return QString::fromLatin1(tool.readAllStandardOutput());
}

// A paper of the simulated device scanned at 600 dpi, doubled.
QSize size1200(const QString& paper) {
    const QSizeF mm = paper == QLatin1String("a6") ? QSizeF(105, 148) : QSizeF(210, 297);
    const auto px = [](double length) { return 2 * qRound(length / 25.4 * 600); };
    return QSize(px(mm.width()), px(mm.height()));
}

// identify's "<w>x<h> <x dpi>x<y dpi>" of a picture.
std::string identified(const QString& file) {
    return toolOutput(QStringLiteral("identify"),
                      {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                       QStringLiteral("-format"), QStringLiteral("%wx%h %xx%y"), file})
        .toStdString();
}

std::string sizeAt1200(const QSize& size) {
    return QStringLiteral("%1x%2 1200x1200").arg(size.width()).arg(size.height()).toStdString();
}

// Every page of a TIFF as "<w>x<h> <x dpi>x<y dpi>", from tiffinfo.
QStringList tiffPages(const QString& file) {
    const QString info = toolOutput(QStringLiteral("tiffinfo"), {file});
    const QRegularExpression size(QStringLiteral("Image Width: (\\d+) Image Length: (\\d+)"));
    const QRegularExpression dpi(QStringLiteral("Resolution: ([\\d.]+), ([\\d.]+) pixels/inch"));
    QStringList pages;
    auto sizes = size.globalMatch(info);
    auto dpis = dpi.globalMatch(info);
    while (sizes.hasNext()) {
        const auto s = sizes.next();
        const auto d = dpis.hasNext() ? dpis.next() : QRegularExpressionMatch();
        pages << s.captured(1) + QLatin1Char('x') + s.captured(2) + QLatin1Char(' ') +
                     QString::number(qRound(d.captured(1).toDouble())) + QLatin1Char('x') +
                     QString::number(qRound(d.captured(2).toDouble()));
    }
    return pages;
}

// The pictures of a PDF as "<w>x<h> <x ppi>x<y ppi>", from pdfimages.
QStringList pdfPictures(const QString& file) {
    QStringList pictures;
    const QStringList lines =
        toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList cells = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cells.size() >= 14) {
            pictures << cells[3] + QLatin1Char('x') + cells[4] + QLatin1Char(' ') + cells[12] +
                            QLatin1Char('x') + cells[13];
        }
    }
    return pictures;
}

class Scan1200Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(out()));
        resetStore(dir.filePath(QStringLiteral("kozuScanConfig.ini")), "no");
        vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
        vonnCommon::setShowAllDevices(QStringLiteral("NO"));
#if KOZU_WINDOWS_BUILD
        vonnCommon::setIsIDScan(QStringLiteral("no"));
        // The image tool's working copies go under this test's own folder.
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
#endif
        ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
        ASSERT_TRUE(sim.setScanner(ScannerProfile().pages(kPages)));
    }
    QString out() const {
        return dir.filePath(QStringLiteral("out"));
    }
    QString info() const {
        return QStringLiteral("net;") + kSkarnName + QStringLiteral(".A1;") + sim.address();
    }
    QVector<QString> scan(const QString& format, const QString& paper, const QString& colour) {
        auto client = std::make_unique<protocolClient>(info());
        vonnCommon::setDeviceInfo(info());
        KozuScannerParam param = scanRecord(format, 1200);
        param.OriginalSize = paper;
        param.ColorMode = colour;
        bool ended = false;
        const QVector<QString> result =
            runScan(*client, param, out(), info(), &ended, kScan1200WaitMs);
        EXPECT_TRUE(ended);
        const auto starts = sim.receivedFrames(kScanStartType);
        EXPECT_FALSE(starts.isEmpty());
        if (!starts.isEmpty()) {
            EXPECT_EQ(jsonOf(starts.last()).value("Resolution").toInt(), 600);
        }
        return result;
    }
    QStringList outFiles() const {
        return namesIn(out());
    }

    QTemporaryDir dir;
    SimDevice sim;
    ShortScanWaits shortWaits;
};

TEST_F(Scan1200Test, JpegPagesAreDeliveredAt1200Dpi) {
    const QVector<QString> result =
        scan(QStringLiteral("jpeg"), QStringLiteral("a6"), QStringLiteral("fullcolor"));
    const QSize size = size1200(QStringLiteral("a6"));
    // The Windows flavour's list shows 600 dpi copies of the pages, which
    // its image tool has enlarged in the output folder.
    EXPECT_EQ(joined(namesOf(result)), "page_0001.jpg page_0002.jpg");
    EXPECT_EQ(joined(outFiles()), "page_0001.jpg page_0002.jpg");
    for (const QString& name : outFiles()) {
        EXPECT_EQ(identified(out() + QLatin1Char('/') + name), sizeAt1200(size)) << str(name);
    }
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), kPages);
}

TEST_F(Scan1200Test, EveryTiffPageIsDeliveredAt1200Dpi) {
    const QVector<QString> result =
        scan(QStringLiteral("tiff"), QStringLiteral("a6"), QStringLiteral("grayscale"));
    const QSize size = size1200(QStringLiteral("a6"));
#if KOZU_WINDOWS_BUILD
    // The image tool writes the 1200 dpi file under the first page's name;
    // the list shows a small copy of it.
    const QString tiff = out() + QStringLiteral("/page_0001.tif");
    EXPECT_EQ(joined(namesOf(result)), "page_0001.tif");
    EXPECT_NE(result.value(0), tiff);
#else
    const QString tiff = out() + QStringLiteral("/page.tif");
    EXPECT_EQ(result, QVector<QString>{tiff});
#endif
    EXPECT_EQ(outFiles(), QStringList{QFileInfo(tiff).fileName()});
    const QString page = QString::fromStdString(sizeAt1200(size));
    EXPECT_EQ(tiffPages(tiff), QVector<QString>(kPages, page).toList());
}

TEST_F(Scan1200Test, PdfPagesCarry1200DpiPictures) {
    // An A4 page: its picture spans the printable width of an A4 PDF page.
    ASSERT_TRUE(sim.setScanner(ScannerProfile().pages(1)));
    const QVector<QString> result =
        scan(QStringLiteral("pdf"), QStringLiteral("a4"), QStringLiteral("grayscale"));
    const QSize size = size1200(QStringLiteral("a4"));
#if KOZU_WINDOWS_BUILD
    const QString name = QStringLiteral("page_0001.pdf");  // the image tool's name
#else
    const QString name = QStringLiteral("page.pdf");
#endif
    EXPECT_EQ(namesOf(result), QStringList{name});
    EXPECT_EQ(outFiles(), QStringList{name});
    const QStringList pictures = pdfPictures(result.value(0));
    ASSERT_EQ(pictures.size(), 1);
    for (const QString& picture : pictures) {
        const QStringList parts = picture.split(QLatin1Char(' '));
        EXPECT_EQ(str(parts[0]),
                  QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        // 1200 pixels an inch, a little more within 10-point margins.
        const QStringList ppi = parts.value(1).split(QLatin1Char('x'));
        EXPECT_EQ(ppi.value(0), ppi.value(1));
        EXPECT_GE(ppi.value(0).toInt(), 1200);
        EXPECT_LE(ppi.value(0).toInt(), 1250);
    }
}

}  // namespace
