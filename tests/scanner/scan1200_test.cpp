// 1200 dpi scans of a Skarn-family device against the simulated device: the
// device is asked for 600 dpi and the client delivers JPEG, TIFF and PDF
// files at 1200 dpi, looked at with identify, tiffinfo and pdfimages. A
// TIFF takes its name only once it is whole. Where the enlargement fails
// (the image tool missing, failing or hanging, a page that does not decode)
// the 600 dpi files are kept and listed, and the user is told once.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <QSizeF>

#include <memory>

#include "kozuscanconst.h"
#include "protocol/enlargenotice.h"
#include "scantasktestkit.h"
#include "simrule.h"

namespace {

using kozutest::ScannerProfile;
using kozutest::SimDevice;
using kozutest::SimRule;
using namespace scantest;

const QString kSkarnName = QStringLiteral("Norvale.RLU-QJ8");
constexpr int kToolWaitMs = 60000;
// A scan whose pages then go through the image tool: a busy two-core machine
// needs minutes for a 1200 dpi A4 page (the tool's own bound is ten).
constexpr int kScan1200WaitMs = 5 * 60 * 1000;
constexpr int kPages = 2;
constexpr bool kWindowsFlavour = KOZU_WINDOWS_BUILD;
// The bound of a fake image tool that hangs.
constexpr int kFakeToolWaitMs = 1500;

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

// A paper of the simulated device scanned at 600 dpi.
QSize size600(const QString& paper) {
    const QSize doubled = size1200(paper);
    return QSize(doubled.width() / 2, doubled.height() / 2);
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

// How files came into a folder: made there under their own name, or
// renamed into it when whole. Read from the kernel's notices about the
// folder, so no moment of the scan has to be caught.
class FolderArrivals {
public:
    explicit FolderArrivals(const QString& folder) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching = fd >= 0 && inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                                                IN_CREATE | IN_MOVED_TO) >= 0;
    }
    ~FolderArrivals() {
        if (fd >= 0) {
            close(fd);
        }
    }
    FolderArrivals(const FolderArrivals&) = delete;
    FolderArrivals& operator=(const FolderArrivals&) = delete;

    // The names made in the folder so far, and those renamed into it.
    QStringList created() {
        take();
        return made;
    }
    QStringList movedIn() {
        take();
        return moved;
    }
    // Every notice was read: none was lost to a full queue.
    bool complete() const { return watching && !overflowed; }

private:
    void take() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                return;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
                overflowed = overflowed || (event->mask & IN_Q_OVERFLOW) != 0;
                if ((event->mask & IN_CREATE) != 0) {
                    made << name;
                } else if ((event->mask & IN_MOVED_TO) != 0) {
                    moved << name;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    const int fd;
    bool watching = false;
    bool overflowed = false;
    QStringList made;
    QStringList moved;
};

class Scan1200Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(out()));
        arrivals = std::make_unique<FolderArrivals>(out());
        ASSERT_TRUE(arrivals->complete());
        resetStore(dir.filePath(QStringLiteral("kozuScanConfig.ini")), "no");
        vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
        vonnCommon::setShowAllDevices(QStringLiteral("NO"));
#if KOZU_WINDOWS_BUILD
        vonnCommon::setIsIDScan(QStringLiteral("no"));
        // The image tool's working copies go under this test's own folder,
        // while the test runs: the folder goes with it.
        m_tmpdir = qgetenv("TMPDIR");
        m_hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
#endif
        ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
        ASSERT_TRUE(sim.setScanner(ScannerProfile().pages(kPages)));
    }
#if KOZU_WINDOWS_BUILD
    void TearDown() override {
        if (m_hadTmpdir) {
            qputenv("TMPDIR", m_tmpdir);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    QByteArray m_tmpdir;
    bool m_hadTmpdir = false;
#endif
    QString out() const {
        return dir.filePath(QStringLiteral("out"));
    }
    QString info() const {
        return QStringLiteral("net;") + kSkarnName + QStringLiteral(".A1;") + sim.address();
    }
    // `tool` (Windows flavour) replaces the image tool beside this program,
    // `toolWaitMs` its bound (0: the program's); the notices the scan sends
    // for the user land in `told`.
    QVector<QString> scan(const QString& format, const QString& paper, const QString& colour,
                          const QString& tool = QString(), QStringList* told = nullptr,
                          int toolWaitMs = 0) {
        auto client = std::make_unique<protocolClient>(info());
        client->setImageTool(tool);
        client->setImageToolWaitMs(toolWaitMs);
        QObject::connect(client.get(), &protocolClient::sigSendScanNotice,
                         [told](const QString& text) {
                             if (told) {
                                 told->append(text);
                             }
                         });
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
    std::unique_ptr<FolderArrivals> arrivals;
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
    // Made under another name and renamed into place whole: while it was
    // made, nothing stood under the name the user opens.
    const QString name = QFileInfo(tiff).fileName();
    EXPECT_FALSE(arrivals->created().contains(name)) << joined(arrivals->created());
    EXPECT_TRUE(arrivals->movedIn().contains(name)) << joined(arrivals->movedIn());
    EXPECT_TRUE(arrivals->complete());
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

// --- The enlargement fails -----------------------------------------------------

// The image tool of a case (Windows flavour).
enum class Tool {
    Shipped,            // the launcher beside this program
    Missing,            // no file there
    FailsAfterWriting,  // runs the launcher, then ends with 3
    EndsWithoutOutput,  // ends with 0 and writes nothing
    Hangs,              // runs until it is killed at its bound
    HangsWhileWriting,  // begins its output, then runs until it is killed
};

struct Failure {
    const char* name;
    const char* format;  // the user's format
    Tool tool;
    bool brokenPage;  // the device's second file (or only TIFF) does not decode
};

std::ostream& operator<<(std::ostream& out, const Failure& failure) {
    return out << failure.name;
}

class Scan1200FailureTest : public Scan1200Test, public ::testing::WithParamInterface<Failure> {
protected:
    // The fake tool's path; empty for the shipped one.
    QString toolFor(Tool tool) {
        const QString launcher =
            QCoreApplication::applicationDirPath() + QStringLiteral("/magick/magick.exe");
        QByteArray script;
        switch (tool) {
            case Tool::Shipped:
                return QString();
            case Tool::Missing:
                return dir.filePath(QStringLiteral("absent/magick.exe"));
            case Tool::FailsAfterWriting:
                script = "\"" + QFile::encodeName(launcher) + "\" \"$@\"\nexit 3\n";
                break;
            case Tool::EndsWithoutOutput:
                script = "exit 0\n";
                break;
            case Tool::Hangs:
                script = "exec sleep 60\n";
                break;
            case Tool::HangsWhileWriting:
                script =
                    "for last in \"$@\"; do :; done\nprintf 'II*\\000' >\"$last\"\n"
                    "exec sleep 60\n";
                break;
        }
        const QString path = dir.filePath(QStringLiteral("fake tool"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

TEST_P(Scan1200FailureTest, The600DpiFilesAreKeptListedAndToldOnce) {
    const Failure failure = GetParam();
    const QString format = QString::fromLatin1(failure.format);
    if (failure.brokenPage) {
        // The device's last file is no picture at all.
        const bool oneFile = !kWindowsFlavour && format != QLatin1String("jpeg");
        const QString name =
            oneFile ? QStringLiteral("SCAN0001_0001.tif") : QStringLiteral("SCAN0001_0002.jpg");
        ASSERT_TRUE(
            sim.addRule(SimRule(kGetFileType).nth(oneFile ? 1 : 2).once().file(5000, name)));
    }
    const QString tool = kWindowsFlavour ? toolFor(failure.tool) : QString();
    QStringList told;
    const QVector<QString> result = scan(
        format, QStringLiteral("a6"), QStringLiteral("grayscale"), tool, &told,
        failure.tool == Tool::Hangs || failure.tool == Tool::HangsWhileWriting ? kFakeToolWaitMs
                                                                               : 0);

    // The files the device sent, as they came, listed in their order and
    // alone in the output folder.
    const QStringList names = outFiles();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(namesOf(result), names);
    for (const QString& file : result) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(out()).absoluteFilePath());
    }
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), names.size());
    if (kWindowsFlavour && format == QLatin1String("tiff")) {
        // The 1200 dpi TIFF that was not made never stood in the folder,
        // not even for a moment.
        const QStringList arrived = arrivals->created() + arrivals->movedIn();
        EXPECT_FALSE(arrived.contains(QStringLiteral("page_0001.tif"))) << joined(arrived);
        EXPECT_TRUE(arrivals->complete());
    }
    const QSize size = size600(QStringLiteral("a6"));
    for (int i = 0; i < result.size(); ++i) {
        const bool broken = failure.brokenPage && i == result.size() - 1;
        if (!broken) {
            QImageReader reader(result.at(i));
            EXPECT_EQ(reader.size(), size) << str(result.at(i));
        }
    }

    // One notice, naming a missing tool, and saying that a TIFF or PDF asked
    // for stays the device's JPEG pages (Windows flavour).
    const QString missing = failure.tool == Tool::Missing && kWindowsFlavour ? tool : QString();
    const auto kept = kWindowsFlavour && format != QLatin1String("jpeg")
                          ? kozu::scanner::KeptPages::DeviceJpeg
                          : kozu::scanner::KeptPages::AsAsked;
    EXPECT_EQ(told, QStringList{kozu::scanner::dpi1200NotMadeNotice(
                        kozu::scanner::TextLanguage::English, missing, kept)});
    if (kept == kozu::scanner::KeptPages::DeviceJpeg) {
        for (const QString& file : result) {
            EXPECT_TRUE(file.endsWith(QLatin1String(".jpg"))) << str(file);
        }
    }
}

#if KOZU_WINDOWS_BUILD
INSTANTIATE_TEST_SUITE_P(
    Tool, Scan1200FailureTest,
    ::testing::Values(Failure{"JpegToolMissing", "jpeg", Tool::Missing, false},
                      Failure{"JpegToolFailsAfterWriting", "jpeg", Tool::FailsAfterWriting, false},
                      Failure{"JpegToolEndsWithoutOutput", "jpeg", Tool::EndsWithoutOutput, false},
                      Failure{"JpegToolHangs", "jpeg", Tool::Hangs, false},
                      Failure{"PdfToolMissing", "pdf", Tool::Missing, false},
                      Failure{"TiffToolMissing", "tiff", Tool::Missing, false},
                      Failure{"PdfToolFailsAfterWriting", "pdf", Tool::FailsAfterWriting, false},
                      Failure{"TiffToolFailsAfterWriting", "tiff", Tool::FailsAfterWriting, false},
                      Failure{"TiffToolHangsWhileWriting", "tiff", Tool::HangsWhileWriting, false},
                      Failure{"JpegPageDoesNotDecode", "jpeg", Tool::Shipped, true},
                      Failure{"PdfPageDoesNotDecode", "pdf", Tool::Shipped, true},
                      Failure{"TiffPageDoesNotDecode", "tiff", Tool::Shipped, true}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(
    Scaling, Scan1200FailureTest,
    ::testing::Values(Failure{"JpegPageDoesNotDecode", "jpeg", Tool::Shipped, true},
                      Failure{"TiffPageDoesNotDecode", "tiff", Tool::Shipped, true},
                      Failure{"PdfPageDoesNotDecode", "pdf", Tool::Shipped, true}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });
#endif

// The texts of the notices exist in the three languages.
TEST(Scan1200NoticeTest, TextsInEveryLanguage) {
    using kozu::scanner::TextLanguage;
    const QString tool = QStringLiteral("/opt/p q/magick/magick.exe");
    QSet<QString> seen;
    for (const TextLanguage language :
         {TextLanguage::Chinese, TextLanguage::English, TextLanguage::Russian}) {
        for (const QString& missing : {QString(), tool}) {
            const QString asJpeg = kozu::scanner::dpi1200NotMadeNotice(
                language, missing, kozu::scanner::KeptPages::DeviceJpeg);
            EXPECT_TRUE(asJpeg.contains(QLatin1String("JPEG"))) << str(asJpeg);
            for (const QString& text :
                 {kozu::scanner::dpi1200NotMadeNotice(language, missing), asJpeg,
                  kozu::scanner::idCardNotEnlargedNotice(language, missing)}) {
                EXPECT_FALSE(text.isEmpty());
                EXPECT_EQ(text.contains(tool), !missing.isEmpty()) << str(text);
                EXPECT_FALSE(text.contains(QLatin1String("%1"))) << str(text);
                seen.insert(text);
            }
        }
        EXPECT_TRUE(kozu::scanner::dpi1200NotMadeNotice(language, QString())
                        .contains(QLatin1String("600 dpi")));
    }
    EXPECT_EQ(seen.size(), 18);
}

}  // namespace
