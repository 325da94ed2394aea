// The conversions after a scan: the reading of pdfinfo, the argument lists
// of the outside programs, and the real Ghostscript and pdfinfo turning a
// PDF into JPEG pages, or keeping the PDF when they cannot.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "pollingtestkit.h"
#include "protocol/postscan.h"
#include "protocol/protocolclient.h"

namespace {

namespace ps = kozu::scanner::postscan;
using pollingtest::resetStore;

// Bounds just the making of the test PDFs; a Ghostscript that hangs fails the test instead of
// blocking the run.
constexpr int kMakePdfWaitMs = 30000;

TEST(PostScanTest, PageCountFromPdfinfoOutput) {
    // A missing line and a line without a number both count as 0 pages, so the caller cannot tell
    // them apart and treats both as no usable PDF.
    const struct {
        const char* output;
        int pages;
    } cases[] = {
        {"Title: x\nPages:           3\nEncrypted: no\n", 3},
        {"Producer: y\nEncrypted: no\n", 0},
        {"Pages: 2 5\n", 5},  // the last number of the line
        {"Pages:\n", 0},
        {"Pages: 4\nPages: 9\n", 4},  // the first such line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ps::pagesFromPdfinfo(ps::outputLines(QByteArray(c.output))), c.pages) << c.output;
    }
    // Nothing after a zero byte is read.
    const QByteArray withZero("Pages: 7\0Pages: 9", 17);
    // The length 17 is 8 + 1 + 8 and has to be given: without it the QByteArray would end at the
    // zero byte by itself and the test would prove nothing.
    EXPECT_EQ(ps::outputLines(withZero), QStringList{QStringLiteral("Pages: 7")});
}

TEST(PostScanTest, GhostscriptGetsOneArgumentPerPathEvenWithBlanks) {
    const QString pdf = QStringLiteral("/tmp/my scans/a.b.pdf");
    const QString prefix = ps::basePathOf(pdf);
    // The name is cut at its first dot, not its last: a.b.pdf gives a. Two files that differ after
    // the first dot would share their page names.
    EXPECT_EQ(prefix, QStringLiteral("/tmp/my scans/a"));
    // The arguments go out as a list with no shell between, so the blank in "my scans" needs no
    // quotes. Ghostscript replaces %d by the page number.
    EXPECT_EQ(ps::ghostscriptArguments(pdf, QStringLiteral("300"), prefix),
              (QStringList{"-dSAFER", "-dBATCH", "-dNOPAUSE", "-r300", "-dTextAlphaBits=4",
                           "-dGraphicsAlphaBits=4", "-sDEVICE=jpeg",
                           "-sOutputFile=/tmp/my scans/a_%d.jpg", pdf}));
    // These paths have to match the pattern of -sOutputFile above, numbered from 1, or pages that
    // were written would not be found.
    EXPECT_EQ(ps::pdfPagePaths(prefix, 2),
              (QVector<QString>{"/tmp/my scans/a_1.jpg", "/tmp/my scans/a_2.jpg"}));
    EXPECT_TRUE(ps::pdfPagePaths(prefix, 0).isEmpty());
}

TEST(PostScanTest, ImageMagickArgumentsByFormat) {
    const QString conv = QStringLiteral("/t/kozuScan/tmpFiles/");
    const QString first = QStringLiteral("/o d/a.x.jpeg");
    using K = ps::Magick1200Kind;
    // tif and tiff both end in .tif, and jpg and jpeg both in .jpeg. An unknown format becomes a
    // PDF as well, but at quality 20% instead of 55%. The jpeg case uses mogrify, which takes a
    // target folder and not an output file.
    const struct {
        const char* format;
        K kind;
        const char* output;
        QStringList arguments;
    } cases[] = {
        {"pdf",
         K::Pdf,
         "/o d/a.pdf",
         {"/t/kozuScan/tmpFiles/*.jpeg", "-resize", "200%", "-density", "1200", "-quality", "55%",
          "/o d/a.pdf"}},
        {"tif",
         K::Tiff,
         "/o d/a.tif",
         {"/t/kozuScan/tmpFiles/*.jpeg", "-resize", "200%", "-density", "1200", "-quality", "20%",
          "-compress", "jpeg", "/o d/a.tif"}},
        {"tiff",
         K::Tiff,
         "/o d/a.tif",
         {"/t/kozuScan/tmpFiles/*.jpeg", "-resize", "200%", "-density", "1200", "-quality", "20%",
          "-compress", "jpeg", "/o d/a.tif"}},
        {"jpeg",
         K::Jpeg,
         "/o d/a.jpeg",
         {"mogrify", "-path", "/o d", "-resize", "200%", "-density", "1200", "-quality", "50%",
          "/t/kozuScan/tmpFiles/*.jpeg"}},
        {"jpg",
         K::Jpeg,
         "/o d/a.jpeg",
         {"mogrify", "-path", "/o d", "-resize", "200%", "-density", "1200", "-quality", "50%",
          "/t/kozuScan/tmpFiles/*.jpeg"}},
        {"bmp",
         K::Other,
         "/o d/a.pdf",
         {"/t/kozuScan/tmpFiles/*.jpeg", "-resize", "200%", "-density", "1200", "-quality", "20%",
          "/o d/a.pdf"}},
    };
    for (const auto& c : cases) {
        // The output takes its name from the first received page, cut at the first dot: a.x.jpeg
        // gives a.
        const ps::Magick1200Plan plan = ps::magick1200PlanFor(QString::fromLatin1(c.format), first,
                                                              conv, QStringLiteral("/o d"));
        // The enum values are compared as int so that a failure prints a readable number.
        EXPECT_EQ(int(plan.kind), int(c.kind)) << c.format;
        EXPECT_EQ(plan.output, QString::fromLatin1(c.output)) << c.format;
        EXPECT_EQ(plan.arguments, c.arguments) << c.format;
    }
}

TEST(PostScanTest, RunProgramTellsAMissingAFailingAndAnOverrunningProgramFromSuccess) {
    const QString shell = QStringLiteral("/bin/sh");
    // A program that cannot be started is reported by the result and not by an exception, so
    // callers have to look at succeeded().
    const ps::ProgramRun missing =
        ps::runProgram(QStringLiteral("/nonexistent/tool"), {}, 2000, 2000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.succeeded());

    const ps::ProgramRun failing =
        ps::runProgram(shell, {"-c", "echo partial; echo noise >&2; exit 3"}, 2000, 10000);
    EXPECT_TRUE(failing.started);
    EXPECT_TRUE(failing.finished);
    EXPECT_EQ(failing.exitCode, 3);
    // What the program writes to its error channel is kept out of the output; "noise" must not
    // reach the parsing of pdfinfo's lines.
    EXPECT_EQ(failing.output, QByteArray("partial\n"));
    EXPECT_FALSE(failing.succeeded());

    // Killed at its bound: never a success, whatever it printed first.
    const ps::ProgramRun overrun =
        ps::runProgram(shell, {"-c", "echo early; exec sleep 30"}, 2000, 300);
    // The shell is replaced by sleep through exec, so the kill at 300 ms hits the sleeping process
    // itself and leaves no child behind that holds the pipe.
    EXPECT_TRUE(overrun.started);
    EXPECT_FALSE(overrun.finished);
    // An overrun has no exit code of its own; -1 keeps it apart from a program that ended with 0.
    EXPECT_EQ(overrun.exitCode, -1);
    EXPECT_FALSE(overrun.succeeded());

    const ps::ProgramRun fine = ps::runProgram(shell, {"-c", "echo done"}, 2000, 10000);
    EXPECT_TRUE(fine.succeeded());
    EXPECT_EQ(fine.output, QByteArray("done\n"));
}

// Each test gets its own folder, settings store and client, and works with the real programs gs
// and pdfinfo, which must be installed. The client is made after the store is reset, so it begins
// with the settings of this test.
class PdfPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        resetStore(dir.filePath(QStringLiteral("kozuScanConfig.ini")), "yes");
        client =
            std::make_unique<protocolClient>(QStringLiteral("net;Norvale.RLU-ZZ1.A1;127.0.3.2"));
    }
    // A folder whose name holds a blank and a dot.
    QString folder() const { return dir.filePath(QStringLiteral("scan out.1")); }
    // The dot in the folder name checks that a base path is cut in the file name and not in the
    // folder.
    QString path(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // A PDF of `pages` pages made by Ghostscript itself.
    bool makePdf(const QString& pdf, int pages) {
        // The page text is PostScript passed after -c; repeating "showpage" with its text gives as
        // many pages as asked for.
        QProcess gs;
        gs.start(QStringLiteral("gs"),
                 {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                  "-sOutputFile=" + pdf, "-c",
                  QStringLiteral("/Helvetica findfont 40 scalefont setfont ") +
                      QStringLiteral("72 400 moveto (page) show showpage ").repeated(pages)});
        // The exit code and the file are both checked, so a PDF that was not made stops the test
        // at its ASSERT and is not blamed on the conversion.
        return gs.waitForFinished(kMakePdfWaitMs) && gs.exitCode() == 0 && QFile::exists(pdf);
    }
    // Folders are listed along with files and the order is by name, so a leftover of either kind
    // shows in the comparison.
    QStringList names() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    // Declared after dir, so the client is destroyed before the folder is removed.
    std::unique_ptr<protocolClient> client;
};

TEST_F(PdfPagesTest, ThreePagePdfBecomesThreeJpegPagesAndGoes) {
    const QString pdf = path(QStringLiteral("scan.x.pdf"));
    ASSERT_TRUE(makePdf(pdf, 3));
    EXPECT_EQ(client->getPdfPages(pdf), 3);
    const QVector<QString> pages = client->convertPdfToJpg(pdf, QStringLiteral("50"));
    ASSERT_EQ(pages,
              (QVector<QString>{path("scan_1.jpg"), path("scan_2.jpg"), path("scan_3.jpg")}));
    for (const QString& page : pages) {
        const QImage picture(page);
        EXPECT_FALSE(picture.isNull()) << page.toStdString();
        // A4 is 595 points wide and 595 / 72 * 50 is about 413 pixels; the 2 allow for rounding.
        EXPECT_NEAR(picture.width(), 413, 2);  // A4 at the asked 50 dpi
    }
    // The PDF is removed once its pages exist; the failing cases below must keep it.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PdfPagesTest, AConversionThatFailsKeepsAndReturnsThePdf) {
    // Not a PDF at all: no page count, nothing listed.
    const QString broken = path(QStringLiteral("broken.pdf"));
    {
        // The inner block closes the file, so its text is on disk before the programs read it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no document");
    }
    EXPECT_EQ(client->getPdfPages(broken), 0);
    EXPECT_EQ(client->convertPdfToJpg(broken, QStringLiteral("50")), QVector<QString>{broken});
    EXPECT_TRUE(QFile::exists(broken));

    // Page 2 cannot be written: no page of the half conversion is listed or
    // left, and what was there before stays.
    const QString pdf = path(QStringLiteral("scan.pdf"));
    ASSERT_TRUE(makePdf(pdf, 3));
    // A folder with the name of page 2 makes writing that page fail, while page 1 can be written
    // before it.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("scan_2.jpg"))));
    EXPECT_EQ(client->convertPdfToJpg(pdf, QStringLiteral("50")), QVector<QString>{pdf});
    EXPECT_TRUE(QFile::exists(pdf));
    // scan_1.jpg must have been removed again, and scan_2.jpg is the folder made above: the
    // clean-up takes away its own pages and spares what it did not make.
    EXPECT_EQ(names(), (QStringList{"broken.pdf", "scan.pdf", "scan_2.jpg"}));
}

TEST_F(PdfPagesTest, DelFilesSkipsWhatIsNotThere) {
    const QString kept = path(QStringLiteral("keep.jpg"));
    const QString gone = path(QStringLiteral("gone.jpg"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(gone).open(QIODevice::WriteOnly);
    QFile(kept).open(QIODevice::WriteOnly);
    // The second path does not exist and must not disturb the removal of the first.
    client->delFiles({gone, path(QStringLiteral("never.jpg"))});
    EXPECT_EQ(names(), QStringList{"keep.jpg"});
}

// ImageMagick is looked for under the program's own folder only; without
// it the received 600 dpi pages stay and are the result.
TEST_F(PdfPagesTest, Without1200DpiToolTheReceivedPagesStay) {
    // The test makes sense just where the tool is absent, so its absence is checked first.
    ASSERT_FALSE(QFileInfo::exists(ps::magickProgram()));
    const QVector<QString> received{path("p_0001.jpg"), path("p_0002.jpg")};
    for (const QString& file : received) {
        ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(file, "jpg"));
    }
    QVector<QString> result;
    // False means that no conversion took place, yet the result is filled with the received pages,
    // so the caller still has files to hand on.
    EXPECT_FALSE(client->bDoCovert1200DpiPic(received, folder(), QStringLiteral("pdf"), result));
    EXPECT_EQ(result, received);
    EXPECT_EQ(names(), (QStringList{"p_0001.jpg", "p_0002.jpg"}));

    QVector<QString> untouched{QStringLiteral("x")};
    // With no pages received the result list is not touched, so whatever the caller had in it
    // stays.
    EXPECT_FALSE(client->bDoCovert1200DpiPic({}, folder(), QStringLiteral("pdf"), untouched));
    EXPECT_EQ(untouched, QVector<QString>{QStringLiteral("x")});
}

}  // namespace
