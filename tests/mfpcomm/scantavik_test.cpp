// Scans of the Tavik family against the simulated device: single-file and
// multi-file streams, their naming, broken streams, and every way such a
// scan is cancelled.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "kozumfpclienttcptavik.h"
#include "kozumfpexchangebound.h"
#include "kozumfpprotocol.h"
#include "kozumfptavikstream.h"
#include "scantestkit.h"

namespace {

using kozutest::entriesIn;
using kozutest::ScannerProfile;
using kozutest::scanParam;
using kozutest::ScanSim;
using Result = std::unique_ptr<KozuMfpGetFileResult>;

constexpr int kTavik = 2;
constexpr int kTavikMulti = 4;
constexpr auto kScanEndBound = std::chrono::seconds(30);
// A cancel must end a read long before the transport's own time limit
// (25 s and more) would.
constexpr auto kCancelEndBound = std::chrono::seconds(10);
// Whole-exchange deadline of the tests whose device stalls: a stalled
// exchange ends there. Every exchange of those scans that the device does
// answer has to end within it too, from a simulated device that shares a
// busy machine with the rest of the suite (there a scan start alone has taken
// over a second). Far below the fixed deadline of ten minutes.
constexpr int kStallDeadlineMs = 3000;

// The exchanges' deadline while it lives.
class ShortDeadline {
public:
    explicit ShortDeadline(int ms) { kozu::exchange::setDeadlineForTesting(ms); }
    ~ShortDeadline() { kozu::exchange::setDeadlineForTesting(0); }
    ShortDeadline(const ShortDeadline&) = delete;
    ShortDeadline& operator=(const ShortDeadline&) = delete;
};

// Where and how the device's stream breaks (the sim's "breakAt").
QJsonObject breakAt(int file, const char* at, const char* how, int part = 1, int fileBytes = -1) {
    QJsonObject b{{"file", file}, {"at", at}, {"how", how}, {"part", part}};
    if (fileBytes >= 0) {
        b.insert("fileBytes", fileBytes);
    }
    return b;
}

QString crc32Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : file.readAll()) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return QStringLiteral("%1").arg(~crc, 8, 16, QLatin1Char('0'));
}

// The files the device sent, in order: "file" events of the sim.
QVector<QJsonObject> sentFiles(const kozutest::SimDevice& sim) {
    QVector<QJsonObject> files;
    for (const QJsonObject& e : sim.events()) {
        if (e.value("event").toString() == "file") {
            files << e;
        }
    }
    return files;
}

// Each received file has the bytes of the file the device sent in its place
// (the device may have sent more).
void expectSameBytes(const kozutest::SimDevice& sim, const QVector<QString>& files,
                     bool all = true) {
    const QVector<QJsonObject> sent = sentFiles(sim);
    if (all) {
        ASSERT_EQ(sent.size(), files.size());
    }
    ASSERT_LE(files.size(), sent.size());
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(QFileInfo(files.at(i)).size(), qint64(sent.at(i).value("size").toDouble()))
            << files.at(i).toStdString();
        EXPECT_EQ(crc32Of(files.at(i)), sent.at(i).value("crc32").toString())
            << files.at(i).toStdString();
    }
}

struct Scan {
    Scan(ScanSim& t, const QString& format, const QString& name) : param(scanParam(format, name)) {
        result.reset(t.session.ScanFile(&param, t.dir(), files));
    }
    KozuMfpScanStartParam param;
    QVector<QString> files;
    Result result;
};

TEST(TavikScan, SingleAndMultiFileStreamsDeliverEveryFileByItsName) {
    struct Case {
        const char* what;
        int deviceType;
        QJsonObject tavik;
        QStringList deviceNames;  // empty: the sim's own
        const char* format;
        const char* fileName;
        int sendType;
        QStringList names;
    };
    const QJsonObject multi{{"multi", true}, {"partBytes", 1000}};
    const QJsonObject single{{"partBytes", 1500}};
    const Case cases[] = {
        {"single, names from the device",
         kTavik,
         single,
         {},
         "jpeg",
         "scan_number",
         0,
         {"scan_0001.jpg", "scan_0002.jpg", "scan_0003.jpg"}},
        {"single, inverted",
         kTavik,
         single,
         {},
         "jpeg",
         "scan_number",
         1,
         {"scan_0001.jpg", "scan_0002.jpg", "scan_0003.jpg"}},
        {"multi, file counter",
         kTavikMulti,
         multi,
         {"0001.jpg", "0002.jpg", "0003.jpg"},
         "jpeg",
         "scan_number",
         0,
         {"scan_1.jpg", "scan_2.jpg", "scan_3.jpg"}},
        {"multi, inverted, segmented",
         kTavikMulti,
         QJsonObject{{"multi", true}, {"partBytes", 4096}, {"pieceBytes", 777}},
         {"p.jpg", "p.jpg", "p.jpg"},
         "jpeg",
         "a_b_number",
         1,
         {"a_b_1.jpg", "a_b_2.jpg", "a_b_3.jpg"}},
        {"multi, one name for all: suffixes",
         kTavikMulti,
         multi,
         {"x.jpg", "x.jpg", "x.jpg"},
         "jpeg",
         "report",
         0,
         {"report.jpg", "report(2).jpg", "report(3).jpg"}},
        {"multi, pdf in one file", kTavikMulti, multi, {}, "pdf", "report", 0, {"report.pdf"}},
        {"single, hidden characters dropped",
         kTavik,
         single,
         {QString::fromUtf8("p_0001\u202Egpj.exe"), QString::fromUtf8("p_\u20660002.jpg"),
          "p_0003.jpg"},
         "jpeg",
         "scan_number",
         0,
         {"scan_0001gpj.exe", "scan_0002.jpg", "scan_0003.jpg"}},
        {"multi, named like the temporary file",
         kTavikMulti,
         multi,
         {"tmp.dat", "tmp(2).dat", "tmp.dat"},
         "jpeg",
         "scan_number",
         0,
         {"scan_1.dat", "scan_2.dat", "scan_3.dat"}},
        {"single, named like the temporary file",
         kTavik,
         single,
         {"tmp.dat", "tmp.dat", "tmp(2).dat"},
         "jpeg",
         "report",
         0,
         {"report.dat", "report(2).dat", "report(3).dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScannerProfile profile = ScannerProfile().pages(3).tavik(c.tavik);
        if (!c.deviceNames.isEmpty()) {
            profile.fileNames(c.deviceNames);
        }
        ScanSim t(profile, c.sendType, c.deviceType);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
        Scan scan(t, c.format, c.fileName);
        ASSERT_TRUE(scan.result);
        EXPECT_EQ(scan.result->ErrorCode, 0) << scan.result->ToJson().toStdString();
        QVector<QString> expected;
        for (const QString& name : c.names) {
            expected << t.path(name);
        }
        EXPECT_EQ(scan.files, expected);
        EXPECT_EQ(scan.result->FileName, expected.last());
        expectSameBytes(t.sim, scan.files);
        QStringList sorted = c.names;
        sorted.sort();
        EXPECT_EQ(entriesIn(t.dir()), sorted) << "no leftovers";
        // Single-file mode asks once a file, multi-file mode once a scan.
        EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgGetFile).size(),
                  c.deviceType == kTavik ? c.names.size() : 1);
        EXPECT_EQ(t.session.lastMessageType(), 0);
    }
}

// The family's continuous scan is asked about page by page like any other;
// each get-file reply then brings one file as a stream of parts.
TEST(TavikScan, ContinuousScanIsPolledAndEachFileComesAsAStream) {
    const kozutest::ShortScanWaits waits;
    for (const int sendType : {0, 1}) {
        SCOPED_TRACE(sendType);
        ScanSim t(ScannerProfile().tavik({{"partBytes", 1500}}), sendType, kTavik);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number", true);
        QVector<QString> files;
        const Result first(t.session.ScanFileContinueStart(&param, t.dir(), files, ""));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->ErrorCode, KozuMfpErrScanContinue);
        const QString taskId = t.session.getScanTaskID();
        const Result next(t.session.ScanFileContinue(&param, t.dir(), files, taskId));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->ErrorCode, KozuMfpErrScanContinue);
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(t.sim.receivedFrames(KozuMfpMsgGetFile).isEmpty());

        const Result end(t.session.ScanFileContinueEnd(&param, t.dir(), files, taskId, "RLU-PK8"));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->ErrorCode, 0) << end->ToJson().toStdString();
        EXPECT_EQ(files, QVector<QString>({t.path("scan_0001.jpg"), t.path("scan_0002.jpg")}));
        expectSameBytes(t.sim, files);
        EXPECT_EQ(entriesIn(t.dir()), QStringList({"scan_0001.jpg", "scan_0002.jpg"}));
        EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgGetFile).size(), 2);
        EXPECT_EQ(t.session.lastMessageType(), 0);
    }
}

TEST(TavikScan, AFailedRenameRecordsWhereTheFileIs) {
    ScanSim t(
        ScannerProfile().pages(2).fileNames({"0001.jpg", "0002.jpg"}).tavik({{"multi", true}}), 0,
        kTavikMulti);
    ASSERT_TRUE(t.ready);
    // A folder where the first file wants to go: it cannot be replaced.
    ASSERT_TRUE(QDir(t.dir()).mkpath("scan_1.jpg/keep"));
    Scan scan(t, "jpeg", "scan_number");
    ASSERT_TRUE(scan.result);
    EXPECT_EQ(scan.result->ErrorCode, 0);
    // The first file stays under the device's name; the second is named.
    EXPECT_EQ(scan.files, (QVector<QString>{t.path("0001.jpg"), t.path("scan_2.jpg")}));
    expectSameBytes(t.sim, scan.files);
    EXPECT_TRUE(QFileInfo(t.path("scan_1.jpg/keep")).isDir());
}

TEST(TavikScan, ABrokenStreamDeliversNoPartOfItsFile) {
    struct Case {
        const char* what;
        int deviceType;
        QJsonObject tavik;
        QStringList deviceNames;
        qint64 cap;
        int kept;  // files received before the break
    };
    const Case cases[] = {
        {"bad trailer of an inner frame",
         kTavik,
         {{"partBytes", 1000}, {"badTrailer", 2}},
         {},
         0,
         0},
        {"bad trailer in the second file",
         kTavikMulti,
         {{"multi", true}, {"partBytes", 100000}, {"badTrailer", 4}},
         {},
         0,
         1},
        {"file larger than the cap", kTavik, {{"partBytes", 1000}}, {}, 5000, 0},
        {"name with a path", kTavikMulti, {{"multi", true}}, {"../x.jpg"}, 0, 0},
        {"name no file system takes",
         kTavikMulti,
         {{"multi", true}},
         {QString(300, 'n') + ".jpg"},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kozu::tavik::setMaxFileBytesForTesting(c.cap);
        ScannerProfile profile = ScannerProfile().pages(2).tavik(c.tavik);
        if (!c.deviceNames.isEmpty()) {
            profile.fileNames(c.deviceNames);
        }
        ScanSim t(profile, 0, c.deviceType);
        ASSERT_TRUE(t.ready);
        Scan scan(t, "jpeg", "scan_number");
        kozu::tavik::setMaxFileBytesForTesting(0);
        ASSERT_TRUE(scan.result);
        EXPECT_NE(scan.result->ErrorCode, 0);
        if (QString(c.what).startsWith("name")) {
            // The device's fault, with its own code.
            EXPECT_EQ(scan.result->ErrorCode, KozuMfpErrDeviceFileName);
        }
        EXPECT_EQ(scan.files.size(), c.kept);
        EXPECT_EQ(entriesIn(t.dir()).size(), c.kept) << entriesIn(t.dir()).join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(t.scanDir.filePath("../x.jpg")));
        if (c.kept > 0) {
            expectSameBytes(t.sim, {scan.files.first()}, false);
        }
        // The device hears that the scan failed.
        EXPECT_TRUE(t.sim.waitForFrame(KozuMfpMsgScanCancel));
        // The session goes on working.
        const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
            t.session.GetDeviceState("", false));
        EXPECT_TRUE(state && state->IsSuccess());
    }
}

// "Canceled" from the device: the files of the scan leave the disk and the
// list, whether the device's button or a second session cancelled.
TEST(TavikScan, CanceledAtTheDeviceRemovesTheReceivedFiles) {
    struct Case {
        const char* what;
        int deviceType;
        QJsonObject tavik;
    };
    const Case cases[] = {
        {"button after two files, multi", kTavikMulti, {{"multi", true}, {"buttonCancelAfter", 2}}},
        {"button before any file, multi", kTavikMulti, {{"multi", true}, {"buttonCancelAfter", 0}}},
        {"button after one file, single", kTavik, {{"buttonCancelAfter", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanSim t(ScannerProfile().pages(3).tavik(c.tavik), 0, c.deviceType);
        ASSERT_TRUE(t.ready);
        Scan scan(t, "jpeg", "scan_number");
        ASSERT_TRUE(scan.result);
        EXPECT_EQ(scan.result->ErrorCode, KozuMfpErrCancel);
        EXPECT_TRUE(scan.result->Description.isEmpty());
        EXPECT_TRUE(scan.files.isEmpty());
        EXPECT_TRUE(entriesIn(t.dir()).isEmpty()) << entriesIn(t.dir()).join(' ').toStdString();
    }
}

// What a scan that failed must leave: the device's first `kept` files, whole,
// listed in order and alone in the folder (no part of a file, no receive
// folder).
void expectWholeFilesOnly(const ScanSim& t, const QVector<QString>& files, int kept) {
    EXPECT_EQ(files.size(), kept);
    expectSameBytes(t.sim, files, false);
    QStringList listed;
    for (const QString& path : files) {
        listed << QFileInfo(path).fileName();
    }
    listed.sort();
    EXPECT_EQ(entriesIn(t.dir()), listed);
}

struct BreakCase {
    const char* what;
    QJsonObject tavik;  // keys besides "multi" and "partBytes"
    int kept;           // files received whole before the break
    int code;
    bool cancelSent;  // the device hears 0x304
    bool multiOnly = false;
    // Single-file mode: the last file came whole, which ends such a scan:
    // it succeeds with all three files and sends no cancel, whatever the
    // fields above say for multi-file mode.
    bool singleEndsWhole = false;
};

// Runs each case as a single-file and as a multi-file scan of three pages.
void runBreakCases(const std::vector<BreakCase>& cases) {
    for (const BreakCase& c : cases) {
        for (const bool multi : {false, true}) {
            if (c.multiOnly && !multi) {
                continue;
            }
            SCOPED_TRACE(
                QStringLiteral("%1, %2").arg(c.what, multi ? "multi" : "single").toStdString());
            QJsonObject tavik = c.tavik;
            tavik.insert("multi", multi);
            tavik.insert("partBytes", 3000);
            const bool endsWhole = c.singleEndsWhole && !multi;
            const int code = endsWhole ? 0 : c.code;
            const int kept = endsWhole ? 3 : c.kept;
            ScanSim t(ScannerProfile().pages(3).tavik(tavik), 0, multi ? kTavikMulti : kTavik);
            ASSERT_TRUE(t.ready);
            Scan scan(t, "jpeg", "scan_number");
            ASSERT_TRUE(scan.result);
            EXPECT_EQ(scan.result->ErrorCode, code) << scan.result->ToJson().toStdString();
            expectWholeFilesOnly(t, scan.files, kept);
            if ((code == 0 || code == KozuMfpErrPagesMissing) && !scan.files.isEmpty()) {
                EXPECT_EQ(scan.result->FileName, scan.files.last());
            }
            EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanCancel).size(),
                      c.cancelSent && !endsWhole ? 1 : 0);
            EXPECT_EQ(t.session.lastMessageType(), 0);
            // Nothing of the broken stream is left on the link.
            const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
                t.session.GetDeviceState("", false));
            EXPECT_TRUE(state && state->IsSuccess());
        }
    }
}

// A file ends only where the device ends it, or where the link ends after
// every byte of its stated size: a stream cut or reset inside a file, at a
// file boundary or with a bad trailer there is a failed read; the files that
// came whole stay listed, and fewer than announced is its own failure.
TEST(TavikScan, AStreamThatBreaksFailsAndListsOnlyWholeFiles) {
    runBreakCases({
        {"last file, closed between two parts",
         {{"breakAt", breakAt(3, "part", "close", 2)}},
         2,
         KozuMfpErrPagesMissing,
         true},
        {"last file, reset inside a part",
         {{"breakAt", breakAt(3, "part", "reset", 2, 100)}},
         2,
         KozuMfpErrPagesMissing,
         true},
        {"last file without a stated size, closed before its end frame",
         {{"statesFileSize", false}, {"breakAt", breakAt(3, "end", "close")}},
         2,
         KozuMfpErrPagesMissing,
         true},
        {"last file without a stated size, closed after its end frame",
         {{"statesFileSize", false}, {"breakAt", breakAt(3, "after", "close")}},
         3,
         KozuMfpErrGetFile,
         true},
        {"second file, closed before its end frame",
         {{"breakAt", breakAt(2, "end", "close")}},
         2,
         KozuMfpErrPagesMissing,
         true},
        {"first file, closed between two parts",
         {{"breakAt", breakAt(1, "part", "close", 2)}},
         0,
         KozuMfpErrGetFile,
         true},
        {"boundary, closed",
         {{"breakAt", breakAt(1, "after", "close")}},
         1,
         KozuMfpErrPagesMissing,
         true},
        {"boundary, reset",
         {{"breakAt", breakAt(2, "after", "reset")}},
         2,
         KozuMfpErrPagesMissing,
         true},
        {"boundary, bad trailer",
         {{"breakAt", breakAt(1, "after", "badTrailer")}},
         1,
         KozuMfpErrPagesMissing,
         true},
        {"next file announces 1 GiB and is cut",
         {{"breakAt",
           [] {
               QJsonObject b = breakAt(2, "part", "close", 1, 100);
               b.insert("announce", 1 << 30);
               return b;
           }()}},
         1,
         KozuMfpErrPagesMissing,
         true,
         true},
        {"\"Canceled\" in place of the second file",
         {{"canceledAfter", 1}},
         1,
         KozuMfpErrPagesMissing,
         true,
         true},
        {"five files announced, three sent",
         {{"announceFiles", 5}},
         3,
         KozuMfpErrPagesMissing,
         false},
    });
}

// A stalled stream, or one too slow to end within the exchange's deadline,
// fails at that deadline; so does the file that follows in a multi-file
// stream without a request.
TEST(TavikScan, AStalledStreamFailsAtTheDeadline) {
    const ShortDeadline deadline(kStallDeadlineMs);
    runBreakCases({
        {"last file, stalled between two parts",
         {{"breakAt", breakAt(3, "part", "stall", 3)}},
         2,
         KozuMfpErrPagesMissing,
         true},
        {"second file, stalled inside its first part",
         {{"breakAt", breakAt(2, "part", "stall", 1, 10)}},
         1,
         KozuMfpErrPagesMissing,
         true},
        {"boundary, stalled",
         {{"breakAt", breakAt(1, "after", "stall")}},
         1,
         KozuMfpErrPagesMissing,
         true},
        // Pieces of 1000 bytes, ten to the deadline: a file of some 28 KB
        // takes almost three deadlines.
        {"every file slower than the deadline",
         {{"pieceBytes", 1000}, {"pauseMs", kStallDeadlineMs / 10}},
         0,
         KozuMfpErrGetFile,
         true},
    });
}

// The last file came whole (every byte of its "FileSize") and then the link
// closed, reset or stalled where the device would close the file or the
// reply: a single-file scan ends with that file (whose FileCount is 1) and
// succeeds. A multi-file scan ends only with the device's end frame: it
// fails, with every file listed.
TEST(TavikScan, AWholeLastFileEndsASingleFileScanWhereverTheLinkEnds) {
    auto whole = [](const char* what, const char* at, const char* how) {
        BreakCase c{what, {{"breakAt", breakAt(3, at, how)}}, 3, KozuMfpErrGetFile, true};
        c.singleEndsWhole = true;
        return c;
    };
    runBreakCases({
        whole("closed before its end frame", "end", "close"),
        whole("reset before its end frame", "end", "reset"),
        whole("closed after its end frame", "after", "close"),
        whole("reset after its end frame", "after", "reset"),
    });
    const ShortDeadline deadline(kStallDeadlineMs);
    runBreakCases({
        whole("stalled before its end frame", "end", "stall"),
        whole("stalled after its end frame", "after", "stall"),
    });
}

// A scan start reply that carries a file part: the part is read off by its
// length and dropped, and the scan goes on at once, never waiting for more
// of it or reading the start reply anew.
TEST(TavikScan, AStartReplyWithAFilePartIsReadOffAndTheScanGoesOn) {
    // The link's time limit; the old road waited for it twice.
    constexpr int kLinkMs = 4000;
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multi" : "single");
        ScanSim t(ScannerProfile().pages(2).tavik(
                      {{"multi", multi}, {"partBytes", 3000}, {"startFileBytes", 20000}}),
                  multi ? 1 : 0, multi ? kTavikMulti : kTavik);
        ASSERT_TRUE(t.ready);
        auto* link = dynamic_cast<KozuMfpClientTcpTavik*>(t.session.transport());
        ASSERT_NE(link, nullptr);
        link->setTotalReadLimitMs(kLinkMs);
        QElapsedTimer clock;
        clock.start();
        Scan scan(t, "jpeg", "scan_number");
        EXPECT_LT(clock.elapsed(), 2 * kLinkMs);
        ASSERT_TRUE(scan.result);
        EXPECT_EQ(scan.result->ErrorCode, 0) << scan.result->ToJson().toStdString();
        expectSameBytes(t.sim, scan.files);
        EXPECT_EQ(entriesIn(t.dir()), QStringList({"scan_0001.jpg", "scan_0002.jpg"}))
            << "nothing of the start reply's part";
        // One link throughout: it was never opened anew.
        int opened = 0;
        for (const QJsonObject& e : t.sim.events()) {
            opened += e.value("event").toString() == "open" ? 1 : 0;
        }
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanStart).size(), 1);
        EXPECT_TRUE(t.sim.receivedFrames(KozuMfpMsgScanCancel).isEmpty());
    }
}

TEST(TavikScan, CancelFromTheClientEndsARunningStream) {
    enum class How { FlagThenCancel, CancelOnScanningSession, SecondSession };
    for (const How how : {How::FlagThenCancel, How::CancelOnScanningSession, How::SecondSession}) {
        SCOPED_TRACE(int(how));
        // A slow device: 20 pages in pieces of 2000 bytes, 20 ms apart.
        const bool multi = how != How::SecondSession;
        ScanSim t(
            ScannerProfile().pages(20).tavik(
                {{"multi", multi}, {"partBytes", 4000}, {"pieceBytes", 2000}, {"pauseMs", 20}}),
            0, multi ? kTavikMulti : kTavik);
        ASSERT_TRUE(t.ready);
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        QVector<QString> files;
        auto running = std::async(
            std::launch::async, [&] { return Result(t.session.ScanFile(&param, t.dir(), files)); });
        ASSERT_TRUE(t.sim.waitForEvent([](const QJsonObject& e) {
            return e.value("event").toString() == "file" &&
                   e.value("name").toString().contains("0002");
        }));
        const QString taskId = t.session.getScanTaskID();
        std::unique_ptr<KozuMfpBaseResult> cancel;
        std::unique_ptr<KozuMfpClinet> second;
        if (how == How::FlagThenCancel) {
            t.session.setCacelScanFlag(true);
        } else if (how == How::CancelOnScanningSession) {
            cancel.reset(t.session.CancelScan(taskId));
        } else {
            second = t.secondSession(kTavik);
            cancel.reset(second->CancelScan(taskId));
        }
        ASSERT_EQ(running.wait_for(kScanEndBound), std::future_status::ready);
        const Result result = running.get();
        if (how == How::FlagThenCancel) {
            // As the client does: the cancel follows once the scan ended.
            cancel.reset(t.session.CancelScan(taskId));
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, KozuMfpErrCancel);
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(entriesIn(t.dir()).isEmpty()) << entriesIn(t.dir()).join(' ').toStdString();
        if (!multi) {
            EXPECT_LT(sentFiles(t.sim).size(), 20);  // a multi-file stream is planned whole
        }
        EXPECT_FALSE(t.session.isCancelRequested());
        // One cancel went out, and its answer is the caller's.
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->ErrorCode, 0) << cancel->ErrorDetails.toStdString();
        EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanCancel).size(), 1);
        if (how != How::SecondSession) {
            // The session is ready for more.
            const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
                t.session.GetDeviceState("", false));
            EXPECT_TRUE(state && state->IsSuccess());
        }
    }
}

// A cancel while a multi-file stream is under way (the device has stalled)
// ends the read at once, whether the file that follows without a request
// or the first part of the next file is being read, and leaves nothing in
// the folder.
TEST(TavikScan, ACancelEndsAStalledStreamAtOnceAndLeavesNothing) {
    struct Case {
        const char* what;
        QJsonObject stall;
        const char* placedFirst;  // placed before the stall is reached; null: none
    };
    const Case cases[] = {
        {"inside the second file", breakAt(2, "part", "stall", 2, 10), "scan_0001.jpg"},
        {"inside the first part of the second file", breakAt(2, "part", "stall", 1, 10), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanSim t(ScannerProfile().pages(3).tavik(
                      {{"multi", true}, {"partBytes", 3000}, {"breakAt", c.stall}}),
                  0, kTavikMulti);
        ASSERT_TRUE(t.ready);
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        QVector<QString> files;
        auto running = std::async(
            std::launch::async, [&] { return Result(t.session.ScanFile(&param, t.dir(), files)); });
        ASSERT_TRUE(t.sim.waitForEvent([](const QJsonObject& e) {
            return e.value("event").toString() == "reply" && e.value("cut").toString() == "stall";
        }));
        if (c.placedFirst != nullptr) {
            for (int i = 0; i < 200 && !QFileInfo::exists(t.path(c.placedFirst)); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ASSERT_TRUE(QFileInfo::exists(t.path(c.placedFirst)));
        }
        // Time to reach the stalled read.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        t.session.setCacelScanFlag(true);
        ASSERT_EQ(running.wait_for(kCancelEndBound), std::future_status::ready);
        const Result result = running.get();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, KozuMfpErrCancel);
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(entriesIn(t.dir()).isEmpty()) << entriesIn(t.dir()).join(' ').toStdString();
        EXPECT_TRUE(t.sim.receivedFrames(KozuMfpMsgScanCancel).isEmpty());
    }
}

}  // namespace
