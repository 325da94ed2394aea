// The single scan against the simulated device: whole scans in each format,
// naming, every way a scan fails.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "../scanner/filesizelimit.h"
#include "kozuflavour.h"
#include "kozumfpprotocol.h"
#include "scantestkit.h"

namespace {

// Bytes a test's full disk takes: more than the folder check writes, less
// than a scanned page.
constexpr rlim_t kReceiveLimitBytes = 1024;

using kozutest::entriesIn;
using kozutest::ScannerProfile;
using kozutest::scanParam;
using kozutest::ScanSim;
using kozutest::ShortScanWaits;
using kozutest::SimFrame;
using kozutest::SimRule;
using Result = std::unique_ptr<KozuMfpGetFileResult>;
using kozutest::kShortWaitMs;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pages in a received file, checked by decoding it (PDF: by its page tree).
int pagesIn(const QString& path) {
    if (path.endsWith(".pdf")) {
        const QByteArray pdf = contentOf(path);
        const int at = pdf.indexOf("/Count ");
        return at < 0 ? 0 : pdf.mid(at + 7, 6).split(' ').first().toInt();
    }
    std::vector<cv::Mat> pages;
    if (!cv::imreadmulti(path.toStdString(), pages, cv::IMREAD_UNCHANGED)) {
        return 0;
    }
    for (const cv::Mat& page : pages) {
        if (page.cols != kozutest::kPageWidth || page.rows != kozutest::kPageHeight) {
            return -1;
        }
    }
    return int(pages.size());
}

TEST(ScanFile, MultiPageScanInEachFormatReturnsEveryFileByItsName) {
    const ShortScanWaits waits;
    struct Case {
        const char* format;
        const char* fileName;
        int sendType;
        QStringList names;  // stored names, in order
        int pagesPerFile;
    };
    const Case cases[] = {
        {"jpeg", "scan_number", 0, {"scan_0001.jpg", "scan_0002.jpg", "scan_0003.jpg"}, 1},
        {"jpeg", "scan_number", 1, {"scan_0001.jpg", "scan_0002.jpg", "scan_0003.jpg"}, 1},
        {"tiff", "scan_number", 0, {"scan.tif"}, 3},
        {"pdf", "report", 0, {"report.pdf"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " send type " + std::to_string(c.sendType));
        ScanSim t(ScannerProfile().pages(3).queuedPolls(1).startedPolls(2), c.sendType);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
        KozuMfpScanStartParam param = scanParam(c.format, c.fileName);
        QVector<QString> files;

        const Result result(t.session.ScanFile(&param, t.dir(), files));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, 0) << result->ToJson().toStdString();
        EXPECT_TRUE(result->IsSuccess());
        ASSERT_EQ(files.size(), c.names.size());
        for (int i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i], t.path(c.names[i]));
            EXPECT_EQ(pagesIn(files[i]), c.pagesPerFile) << files[i].toStdString();
        }
        EXPECT_EQ(result->FileName, files.last());
        // Nothing else is left in the folder, and the session keeps it.
        EXPECT_EQ(entriesIn(t.dir()), c.names);
        EXPECT_EQ(t.session.scanFolder(), t.dir());
        EXPECT_FALSE(t.session.getScanTaskID().isEmpty());
        // The scanned pages were ended once the device reported them.
        EXPECT_FALSE(t.sim.receivedFrames(KozuMfpMsgScanEnd).isEmpty());
    }
}

TEST(ScanFile, AnEmptyFileNameBecomesTemp) {
    const ShortScanWaits waits;
    ScanSim t;
    ASSERT_TRUE(t.ready);
    KozuMfpScanStartParam param = scanParam("jpeg", "");
    QVector<QString> files;
    const Result result(t.session.ScanFile(&param, t.dir(), files));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, 0);
    EXPECT_EQ(param.FileName, QString("temp"));
    EXPECT_EQ(files, QVector<QString>{t.path("temp.jpg")});
}

// Files of one scan are never replaced by a later file of the same scan;
// a file from before the scan is.
TEST(ScanFile, FilesNamedAlikeAreAllKept) {
    const ShortScanWaits waits;
    struct Case {
        const char* what;
        const char* fileName;
        QStringList deviceNames;
        QStringList before;  // files in the folder before the scan
        QStringList stored;
    };
    const Case cases[] = {
        {"names made alike", "report", {}, {}, {"report.jpg", "report(2).jpg", "report(3).jpg"}},
        {"device names alike",
         "",
         {"temp.jpg", "temp.jpg", "temp.jpg"},
         {},
         {"temp.jpg", "temp(2).jpg", "temp(3).jpg"}},
        {"suffix taken",
         "report",
         {},
         {"report(2).jpg"},
         {"report.jpg", "report(3).jpg", "report(4).jpg"}},
        {"file from before", "report", {"A_1.jpg"}, {"report.jpg"}, {"report.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanSim t(ScannerProfile()
                      .pages(c.deviceNames.isEmpty() ? 3 : c.deviceNames.size())
                      .fileNames(c.deviceNames));
        ASSERT_TRUE(t.ready);
        for (const QString& name : c.before) {
            QFile old(t.path(name));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("from an earlier scan");
        }
        KozuMfpScanStartParam param = scanParam("jpeg", c.fileName);
        QVector<QString> files;
        const Result result(t.session.ScanFile(&param, t.dir(), files));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, 0);
        ASSERT_EQ(files.size(), c.stored.size());
        QSet<QByteArray> contents;
        for (int i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i], t.path(c.stored[i]));
            EXPECT_EQ(pagesIn(files[i]), 1);
            contents.insert(contentOf(files[i]));
        }
        // Each page is a different picture: none overwrote another.
        EXPECT_EQ(contents.size(), files.size());
    }
}

// The names the device gives lose their hidden characters on the way into
// the folder (an override that shows "scan_0001<U+202E>gpj.exe" as a JPEG).
TEST(ScanFile, StoredNamesHoldNoHiddenCharacters) {
    const ShortScanWaits waits;
    ScanSim t(ScannerProfile().pages(2).fileNames(
        {QString::fromUtf8("A_0001\u202Egpj.exe"), QString::fromUtf8("A_\u20660002\u2069.jpg")}));
    ASSERT_TRUE(t.ready);
    KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
    QVector<QString> files;
    const Result result(t.session.ScanFile(&param, t.dir(), files));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, 0) << result->ToJson().toStdString();
    EXPECT_EQ(files, (QVector<QString>{t.path("scan_0001gpj.exe"), t.path("scan_0002.jpg")}));
    EXPECT_EQ(entriesIn(t.dir()), (QStringList{"scan_0001gpj.exe", "scan_0002.jpg"}));
}

TEST(ScanFile, AFailedRenameRecordsWhereTheFileIs) {
    const ShortScanWaits waits;
    // The device's name, where a file keeps it, loses its hidden characters too.
    ScanSim t(ScannerProfile().pages(2).fileNames(
        {QString::fromUtf8("DEV\u200B_0001.jpg"), QString("DEV_0002.jpg")}));
    ASSERT_TRUE(t.ready);
    // A folder where the first page wants to go: it cannot be replaced.
    ASSERT_TRUE(QDir(t.dir()).mkpath("scan_0001.jpg/keep"));
    KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
    QVector<QString> files;

    const Result result(t.session.ScanFile(&param, t.dir(), files));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, 0);
    // The first page stays under the device's name; the second is named.
    EXPECT_EQ(files, (QVector<QString>{t.path("DEV_0001.jpg"), t.path("scan_0002.jpg")}));
    for (const QString& file : files) {
        EXPECT_EQ(pagesIn(file), 1) << file.toStdString();
    }
    EXPECT_TRUE(QFileInfo(t.path("scan_0001.jpg/keep")).isDir());
}

// Everything but success: the result's code and texts, no files.
TEST(ScanFile, FailuresEndWithTheirCodes) {
    const ShortScanWaits waits;
    const QString noFile = KozuMfpProtoCol::GetErrDescription(KozuMfpErrNoFileMade);
    struct Case {
        const char* what;
        ScannerProfile profile;
        std::function<void(ScanSim&)> setup;
        bool nullResult;
        int code;
        QString description;  // expected start of Description
        QString details;      // expected start of ErrorDetails
    };
    auto rule = [](SimRule r) {
        return [r](ScanSim& t) {
            t.session.setTimeOutMs(kShortWaitMs, 0, 0);
            ASSERT_TRUE(t.sim.addRule(r));
        };
    };
    auto nothing = [](ScanSim&) {};
    const Case cases[] = {
        {"busy", ScannerProfile(),
         [](ScanSim& t) {
             // A continuous scan on another session holds the device.
             auto other = t.secondSession();
             KozuMfpScanStartParam param = scanParam("jpeg", "x", true);
             QVector<QString> files;
             const Result held(other->ScanFileContinueStart(&param, t.dir(), files, ""));
             ASSERT_TRUE(held);
             ASSERT_EQ(held->ErrorCode, KozuMfpErrScanContinue);
         },
         false, 3, "device busy", "another scan task is running"},
        {"start refused", ScannerProfile().startError(254, "scan parameter error"), nothing, false,
         254, "scan parameter error", "do ScanStart ret not ok"},
        {"no start reply", ScannerProfile(), rule(SimRule(KozuMfpMsgScanStart).silent()), false,
         268, "", "ScanFile do ScanStart ret null"},
        {"start reply never comes", ScannerProfile(),
         rule(SimRule(KozuMfpMsgScanStart).replyType(0x8006)), false, 268, "",
         "ScanFile do ScanStart fail loop read data"},
        {"start reply not JSON", ScannerProfile(),
         rule(SimRule(KozuMfpMsgScanStart).jsonText("busy?")), false, 268, "",
         "ScanFile do ScanStart reply not readable"},
        {"no original paper", ScannerProfile().endWith("ERROR", "no original paper", "", 2),
         nothing, false, 263, "scan error state:ERROR msgno original paper  0", ""},
        {"other error", ScannerProfile().endWith("ERROR", "paper jam", "feeder", 2), nothing, false,
         267, "scan error state:ERROR msgpaper jam feeder 0", ""},
        {"canceled at the device", ScannerProfile().endWith("CANCELED", "", "", 2), nothing, false,
         9, QString::fromUtf8("取消"), ""},
        {"unknown state", ScannerProfile().endWith("PAUSED", "odd", "", 2), nothing, false, 269,
         "state PAUSED odd", ""},
        {"cancel reply to a query", ScannerProfile(),
         rule(SimRule(KozuMfpMsgScanState)
                  .replyType(0x8304)
                  .jsonMerge({{"State", "PAUSED"}, {"ErrorCode", 262}})),
         false, 9, "usb cacel scan", ""},
        {"no state reply", ScannerProfile(), rule(SimRule(KozuMfpMsgScanState).silent()), true, 0,
         "", ""},
        {"no get-file reply", ScannerProfile(), rule(SimRule(KozuMfpMsgGetFile).silent()), false,
         270, "", "state: FINISHED scan finish do get file fail"},
        {"file cut short", ScannerProfile(),
         rule(SimRule(KozuMfpMsgGetFile).file(100000, "A_0001.jpg").stopAfter(4000)), false, 270,
         "", "state: FINISHED scan finish do get file fail"},
        // A name no file can be stored under is the device's fault, never
        // the folder's (1285).
        {"file name leads out of the folder", ScannerProfile(),
         rule(SimRule(KozuMfpMsgGetFile).file(100, "../A_0001.jpg")), false, 1286,
         KozuMfpProtoCol::GetErrDescription(KozuMfpErrDeviceFileName), "the device's file name"},
        {"file name longer than a file system takes", ScannerProfile(),
         rule(SimRule(KozuMfpMsgGetFile).file(100, "A_" + QString(296, 'n') + "_0001.jpg")), false,
         1286, KozuMfpProtoCol::GetErrDescription(KozuMfpErrDeviceFileName),
         "the device's file name"},
        {"no file made", ScannerProfile().pages(0), nothing, false, 1283,
         kozu::kWindowsBuild ? "file not exist " + noFile : noFile, ""},
        {"get-file reply without a file", ScannerProfile(),
         rule(SimRule(KozuMfpMsgGetFile).jsonMerge({{"FileName", "A_0001.jpg"}, {"FileCount", 1}})),
         false, 1283, kozu::kWindowsBuild ? " " + noFile : noFile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanSim t(c.profile);
        ASSERT_TRUE(t.ready);
        c.setup(t);
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        QVector<QString> files;
        const Result result(t.session.ScanFile(&param, t.dir(), files));
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(QDir(t.dir()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << entriesIn(t.dir()).join(' ').toStdString();
        if (c.nullResult) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->IsSuccess());
        EXPECT_EQ(result->ErrorCode, c.code) << result->ToJson().toStdString();
        EXPECT_TRUE(kozutest::beginsWith(result->Description, c.description))
            << result->Description.toStdString();
        EXPECT_TRUE(kozutest::beginsWith(result->ErrorDetails, c.details))
            << result->ErrorDetails.toStdString();
    }
}

// The device announces three files ("FileCount" counts the files left) and
// one of them is lost: by an error reply, a file cut short, or no reply. The
// files that arrived are kept and listed; a scan that ends short of the
// announced count is a failure of its own. Nothing partial stays behind.
TEST(ScanFile, AScanShortOfTheAnnouncedFilesFailsAndKeepsWhatArrived) {
    const ShortScanWaits waits;
    const QString noFile = KozuMfpProtoCol::GetErrDescription(KozuMfpErrNoFileMade);
    struct Loss {
        const char* what;
        SimRule (*rule)(int nth);
        int codeAtFirst;
    };
    const Loss losses[] = {
        {"error reply",
         [](int nth) {
             return SimRule(KozuMfpMsgGetFile)
                 .nth(nth)
                 .jsonMerge({{"ErrorCode", 12}, {"FileName", ""}, {"FileCount", 0}});
         },
         KozuMfpErrNoFileMade},
        {"file cut short",
         [](int nth) {
             return SimRule(KozuMfpMsgGetFile).nth(nth).file(100000, "A_0009.jpg").stopAfter(4000);
         },
         KozuMfpErrGetFile},
        {"no reply", [](int nth) { return SimRule(KozuMfpMsgGetFile).nth(nth).silent(); },
         KozuMfpErrGetFile},
    };
    const QStringList stored{"scan_0001.jpg", "scan_0002.jpg"};
    for (const Loss& loss : losses) {
        for (int lost = 1; lost <= 3; ++lost) {  // first, middle, last of three
            SCOPED_TRACE(std::string(loss.what) + " at file " + std::to_string(lost));
            ScanSim t(ScannerProfile().pages(3));
            ASSERT_TRUE(t.ready);
            t.session.setTimeOutMs(kShortWaitMs, 0, 0);
            ASSERT_TRUE(t.sim.addRule(loss.rule(lost)));
            KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
            QVector<QString> files;
            const Result result(t.session.ScanFile(&param, t.dir(), files));
            ASSERT_TRUE(result);
            EXPECT_FALSE(result->IsSuccess());

            const QStringList arrived = stored.mid(0, lost - 1);
            QVector<QString> paths;
            for (const QString& name : arrived) {
                paths.append(t.path(name));
            }
            EXPECT_EQ(files, paths);
            EXPECT_EQ(entriesIn(t.dir()), arrived);
            for (const QString& path : paths) {
                EXPECT_EQ(pagesIn(path), 1) << path.toStdString();
            }
            if (lost == 1) {
                // Nothing arrived: the fetch's own failure.
                EXPECT_EQ(result->ErrorCode, loss.codeAtFirst) << result->ToJson().toStdString();
                continue;
            }
            EXPECT_EQ(result->ErrorCode, KozuMfpErrPagesMissing) << result->ToJson().toStdString();
            EXPECT_EQ(result->Description,
                      KozuMfpProtoCol::GetErrDescription(KozuMfpErrPagesMissing));
            EXPECT_EQ(result->ErrorDetails, QStringLiteral("received %1 of 3 files").arg(lost - 1));
            EXPECT_EQ(result->FileCount, 3u);
            EXPECT_EQ(result->FileName, paths.last());
        }
    }
}

// A folder that cannot take the files is found before the scan starts: the
// device is never asked to scan into it. The result tells the kind of the
// problem, for the user's own words.
TEST(ScanFile, AnUnusableFolderStartsNoScan) {
    const ShortScanWaits waits;
    struct Case {
        const char* what;
        std::function<QString(const QString& dir)> folder;
        bool fullDisk;
        const char* problem;
        KozuMfpFolderProblem kind;
    };
    // The limit on a file's size stands in for a full disk: writes fail as
    // the file grows past what the disk takes.
    const Case cases[] = {
        {"missing", [](const QString& dir) { return dir + "/gone"; }, false, "does not exist",
         KozuMfpFolderMissing},
        {"a file",
         [](const QString& dir) {
             QFile file(dir + "/plain");
             file.open(QIODevice::WriteOnly);
             return file.fileName();
         },
         false, "is not a folder", KozuMfpFolderNotAFolder},
        {"full disk", [](const QString& dir) { return dir; }, true, "cannot take a file",
         KozuMfpFolderFileTooLarge},
    };
    for (const bool continuous : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (continuous ? " continuous" : " single"));
            ScanSim t;
            ASSERT_TRUE(t.ready);
            const QString folder = c.folder(t.dir());
            KozuMfpScanStartParam param = scanParam("jpeg", "scan_number", continuous);
            QVector<QString> files;
            Result result;
            {
                std::unique_ptr<kozutest::FileSizeLimit> full;
                if (c.fullDisk) {
                    full = std::make_unique<kozutest::FileSizeLimit>(0);
                }
                result.reset(continuous ? t.session.ScanFileContinueStart(&param, folder, files, "")
                                        : t.session.ScanFile(&param, folder, files));
            }
            ASSERT_TRUE(result);
            EXPECT_EQ(result->ErrorCode, KozuMfpErrOutputFolder);
            EXPECT_EQ(result->Description,
                      KozuMfpProtoCol::GetErrDescription(KozuMfpErrOutputFolder));
            EXPECT_TRUE(result->ErrorDetails.startsWith(folder + " " + c.problem))
                << result->ErrorDetails.toStdString();
            EXPECT_EQ(result->FolderProblem, c.kind);
            EXPECT_TRUE(files.isEmpty());
            EXPECT_TRUE(t.sim.receivedFrames(KozuMfpMsgScanStart).isEmpty());
            EXPECT_EQ(entriesIn(t.dir()),
                      QString(c.what) == "a file" ? QStringList{"plain"} : QStringList());
        }
    }
}

// A folder that stops taking files while pages arrive (a full disk) fails as
// the folder's fault, never as the device's: the device's pages are fine.
TEST(ScanFile, AFolderThatRefusesAReceivedPageFailsAsTheFolder) {
    const ShortScanWaits waits;
    struct Road {
        const char* what;
        ScannerProfile profile;
        int deviceType;
    };
    const Road roads[] = {
        {"common", ScannerProfile().pages(2), 0},
        {"tavik single-file", ScannerProfile().pages(2).tavik({}), 2},
        {"tavik multi-file", ScannerProfile().pages(2).tavik({}), 4},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ScanSim t(road.profile, 0, road.deviceType);
        ASSERT_TRUE(t.ready);
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        QVector<QString> files;
        Result result;
        {
            // The folder check's small probe fits; a scanned page does not.
            const kozutest::FileSizeLimit full(kReceiveLimitBytes);
            result.reset(t.session.ScanFile(&param, t.dir(), files));
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, KozuMfpErrOutputFolder) << result->ToJson().toStdString();
        EXPECT_EQ(result->Description, KozuMfpProtoCol::GetErrDescription(KozuMfpErrOutputFolder));
        EXPECT_EQ(result->ErrorDetails, t.dir() + " cannot take the received file");
        // The failed write tells why, though the folder takes a small file again.
        EXPECT_EQ(result->FolderProblem, KozuMfpFolderFileTooLarge);
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(entriesIn(t.dir()).isEmpty()) << entriesIn(t.dir()).join(' ').toStdString();
    }
}

// A file of the user's named like the receive store's temporary file is not
// touched by a scan, also when a reply that brings no file (here the scan
// start) carries a file part.
TEST(ScanFile, AUsersTmpDatSurvivesAScan) {
    const ShortScanWaits waits;
    for (const bool startCarriesAFile : {false, true}) {
        SCOPED_TRACE(startCarriesAFile);
        ScanSim t(ScannerProfile().pages(2));
        ASSERT_TRUE(t.ready);
        {
            QFile mine(t.path("tmp.dat"));
            ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
            mine.write("the user's own data");
        }
        if (startCarriesAFile) {
            // The start reply names no task, so the scan fails at its first
            // state query; what matters is where the file part went.
            ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgScanStart).file(5000, "tmp.dat")));
        }
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        QVector<QString> files;
        const Result result(t.session.ScanFile(&param, t.dir(), files));
        ASSERT_TRUE(result);
        EXPECT_EQ(contentOf(t.path("tmp.dat")), QByteArray("the user's own data"));
        if (startCarriesAFile) {
            EXPECT_NE(result->ErrorCode, 0);
            EXPECT_TRUE(files.isEmpty());
            EXPECT_EQ(entriesIn(t.dir()), QStringList{"tmp.dat"});
        } else {
            EXPECT_EQ(result->ErrorCode, 0);
            EXPECT_EQ(files.size(), 2);
            EXPECT_EQ(entriesIn(t.dir()),
                      (QStringList{"scan_0001.jpg", "scan_0002.jpg", "tmp.dat"}));
        }
    }
}

}  // namespace
