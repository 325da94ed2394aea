// The continuous platen scan against the simulated device: page by page with
// code 1282, then continue and end; as the network client runs it, every
// step on a session of its own that is given the task id.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

#include "kozumfpprotocol.h"
#include "scantestkit.h"

namespace {

using kozutest::entriesIn;
using kozutest::kShortWaitMs;
using kozutest::ScannerProfile;
using kozutest::scanParam;
using kozutest::ScanSim;
using kozutest::ShortScanWaits;
using kozutest::SimRule;
using Result = std::unique_ptr<KozuMfpGetFileResult>;

// The simulator records a request's body as JSON text inside the frame object, so the body is
// parsed a second time here. A body that does not parse or has no FileName gives a null QString,
// which compares equal to QString().
QString requestedFileName(const QJsonObject& frame) {
    return QJsonDocument::fromJson(frame.value("json").toString().toUtf8())
        .object()
        .value("FileName")
        .toString();
}

// The first session starts the task and the other steps know it only by its id. Pages 1 to 3 each
// end with 1282 and list no file; the end step then fills the list in one go, so a continue step
// that fetched early would fail here.
TEST(ContinuousScan, EachPageAsksThenContinueAndEndFetchTheFiles) {
    const ShortScanWaits waits;
    struct Case {
        const char* format;
        // Expected names, in page order. They are compared with the returned paths and with the
        // folder's listing, so a leftover file fails the case too. Three pages make three JPEG
        // files but a single PDF.
        QStringList stored;
    };
    const Case cases[] = {
        {"jpeg", {"scan_0001.jpg", "scan_0002.jpg", "scan_0003.jpg"}},
        {"pdf", {"scan_0001.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ScanSim t(ScannerProfile().startedPolls(2));
        ASSERT_TRUE(t.ready);
        KozuMfpScanStartParam param = scanParam(c.format, "scan_number", true);
        // One list is passed through every step, so the emptiness checks after each page cover all
        // the steps before it as well.
        QVector<QString> files;

        const Result first(t.session.ScanFileContinueStart(&param, t.dir(), files, ""));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->ErrorCode, KozuMfpErrScanContinue);
        EXPECT_EQ(first->Description, QString::fromUtf8("错误码:1282"));
        EXPECT_TRUE(files.isEmpty());
        // Read from the session that made the start, because the sessions created below have
        // started no task of their own.
        const QString taskId = t.session.getScanTaskID();
        ASSERT_FALSE(taskId.isEmpty());
        EXPECT_FALSE(t.session.getScanFileName("").isEmpty());

        // The start has already scanned page 1, so two rounds bring the task to three pages, the
        // number of JPEG names expected above.
        for (int page = 2; page <= 3; ++page) {
            const auto step = t.secondSession();
            const Result next(step->ScanFileContinue(&param, t.dir(), files, taskId));
            ASSERT_TRUE(next);
            EXPECT_EQ(next->ErrorCode, KozuMfpErrScanContinue);
            EXPECT_TRUE(files.isEmpty());
        }
        const auto last = t.secondSession();
        const Result end(last->ScanFileContinueEnd(&param, t.dir(), files, taskId, "RLU-QJ8"));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->ErrorCode, 0) << end->ToJson().toStdString();
        // This has to be an ASSERT: it leaves the test on a mismatch, and the loop below indexes
        // c.stored by positions in files.
        ASSERT_EQ(files.size(), c.stored.size());
        for (int i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i], t.path(c.stored[i]));
        }
        EXPECT_EQ(entriesIn(t.dir()), c.stored);
        // Every step named the task; the files were asked for without a name.
        for (quint16 type : {KozuMfpMsgScanContinue, KozuMfpMsgScanEnd}) {
            // The id is looked for in the raw JSON text, so the check does not depend on which
            // field carries it.
            for (const QJsonObject& frame : t.sim.receivedFrames(type)) {
                EXPECT_TRUE(frame.value("json").toString().contains(taskId));
            }
        }
        for (const QJsonObject& frame : t.sim.receivedFrames(KozuMfpMsgGetFile)) {
            EXPECT_EQ(requestedFileName(frame), QString());
        }
    }
}

// The GQ family: no further end message while the device reports the
// scanned pages, and the files are asked for by the record's name.
TEST(ContinuousScan, GqEndAsksForTheFilesByName) {
    const ShortScanWaits waits;
    ScanSim t;
    ASSERT_TRUE(t.ready);
    KozuMfpScanStartParam param = scanParam("jpeg", "scan_number", true);
    QVector<QString> files;
    const Result first(t.session.ScanFileContinueStart(&param, t.dir(), files, ""));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->ErrorCode, KozuMfpErrScanContinue);

    // Here the session that started the task also ends it. The model text passed last differs from
    // the "RLU-QJ8" of the test above, and with it the way the files are requested.
    const Result end(t.session.ScanFileContinueEnd(&param, t.dir(), files, "", "gq8"));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->ErrorCode, 0);
    // The stored name joins the part of "scan_number" before its '_' to the device name from its
    // '_' on, hence "scan" + "_0001.jpg". Only one page was scanned, so there is one file.
    EXPECT_EQ(files, QVector<QString>{t.path("scan_0001.jpg")});
    EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanEnd).size(), 1);
    const auto gets = t.sim.receivedFrames(KozuMfpMsgGetFile);
    ASSERT_FALSE(gets.isEmpty());
    EXPECT_EQ(requestedFileName(gets.first()), QString("scan_number"));
}

// Without a task id and without a start on the session there is no task to
// name: the step fails at once and sends nothing.
TEST(ContinuousScan, AnEmptyTaskIdWithoutAStartFailsCleanly) {
    ScanSim t;
    ASSERT_TRUE(t.ready);
    KozuMfpScanStartParam param = scanParam("jpeg", "scan_number", true);
    QVector<QString> files;
    const Result next(t.session.ScanFileContinue(&param, t.dir(), files, ""));
    const Result end(t.session.ScanFileContinueEnd(&param, t.dir(), files, "", "gq8"));
    // The loop goes over pointers because a unique_ptr cannot be copied into an initializer list.
    for (const Result* result : {&next, &end}) {
        ASSERT_TRUE(*result);
        EXPECT_EQ((*result)->ErrorCode, KozuMfpErrTaskNotFound);
        EXPECT_FALSE((*result)->IsSuccess());
    }
    EXPECT_TRUE(files.isEmpty());
    // Called without a type, receivedFrames covers requests of every kind, so a state query or a
    // cancel would be noticed too.
    EXPECT_TRUE(t.sim.receivedFrames().isEmpty());
}

// A device that stops answering between pages: the continue or end step
// fails with the scan start code and fetches nothing.
TEST(ContinuousScan, ANextStepWithoutReplyFails) {
    const ShortScanWaits waits;
    // `end` picks the call under test and must match the silenced message; `details` is the exact
    // error text expected and also labels the case.
    struct Case {
        KozuMfpMsgType silenced;
        bool end;
        const char* details;
    };
    const Case cases[] = {
        {KozuMfpMsgScanContinue, false, "ScanFileContinue do ScanStart ret null"},
        {KozuMfpMsgScanEnd, true, "ScanFileContinueEnd do ScanEnd ret null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details);
        ScanSim t;
        ASSERT_TRUE(t.ready);
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number", true);
        QVector<QString> files;
        const Result first(t.session.ScanFileContinueStart(&param, t.dir(), files, ""));
        ASSERT_TRUE(first);
        ASSERT_EQ(first->ErrorCode, KozuMfpErrScanContinue);

        // The start has already queried the task state, so the log is not empty here. The count is
        // kept to show that the failed step adds no query of its own.
        const int queries = t.sim.receivedFrames(KozuMfpMsgScanState).size();
        // The rule and the short timeout come after the start, which needs its replies and the
        // normal wait. Set earlier, the timeout could end the start before the step under test is
        // reached.
        ASSERT_TRUE(t.sim.addRule(SimRule(c.silenced).silent()));
        t.session.setTimeOutMs(kShortWaitMs, 0, 0);
        // Both calls return a raw pointer that Result takes over, so either branch is released at
        // the end of the round.
        const Result next(c.end ? t.session.ScanFileContinueEnd(&param, t.dir(), files, "", "")
                                : t.session.ScanFileContinue(&param, t.dir(), files, ""));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->ErrorCode, KozuMfpErrScanStart);
        EXPECT_EQ(next->ErrorDetails, QString(c.details));
        EXPECT_TRUE(files.isEmpty());
        EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanState).size(), queries);
        EXPECT_TRUE(t.sim.receivedFrames(KozuMfpMsgGetFile).isEmpty());
    }
}

// Outcomes of the continuous start other than a page to confirm.
TEST(ContinuousScan, StartOutcomes) {
    const ShortScanWaits waits;
    struct Case {
        const char* what;
        ScannerProfile profile;
        // Passed on to scanParam. With true, a page that scans well would end in 1282 with no file
        // listed, so the cases that expect stored files or a refused file name use false.
        bool nextScanDialog;
        // Runs on the connected session just before the start, for state that must already be
        // there when the scan begins.
        std::function<void(KozuMfpClinet&)> before;
        int code;
        QString description;
        QStringList stored;
    };
    // A callable that does nothing, since calling an empty std::function would throw.
    auto nothing = [](KozuMfpClinet&) {};
    // In the hidden character case, U+202E is dropped from the first name, leaving
    // "A_B_0001gpj.exe"; the part from its first '_' goes behind "scan", giving
    // "scan_B_0001gpj.exe". In the second name the hidden character stands before the '_' and goes
    // with the "A". The refused name has 2 + 300 + 4 = 306 bytes, more than the 255 a file name
    // may have.
    const Case cases[] = {
        {"without the dialog it is a single scan",
         ScannerProfile().pages(2),
         false,
         nothing,
         0,
         "",
         {"scan_0001.jpg", "scan_0002.jpg"}},
        {"no original paper is a system error",
         ScannerProfile().endWith("ERROR", "no original paper", "", 2),
         true,
         nothing,
         267,
         "scan fail ScanFile ContinueStart state:ERROR msgno original paper  0",
         {}},
        {"canceled at the device",
         ScannerProfile().endWith("CANCELED", "", "", 2),
         true,
         nothing,
         9,
         QString::fromUtf8("取消"),
         {}},
        {"a cancel flag set before stays and ends it",
         ScannerProfile(),
         true,
         [](KozuMfpClinet& s) { s.setCacelScanFlag(true); },
         9,
         "",
         {}},
        {"device names lose their hidden characters",
         ScannerProfile().pages(2).fileNames(
             {QString::fromUtf8("A_B_0001\u202Egpj.exe"), QString::fromUtf8("A\u200B_0002.jpg")}),
         false,
         nothing,
         0,
         "",
         {"scan_B_0001gpj.exe", "scan_0002.jpg"}},
        {"a device name no file system takes",
         ScannerProfile().pages(1).fileNames({"A_" + QString(300, 'n') + ".jpg"}),
         false,
         nothing,
         KozuMfpErrDeviceFileName,
         KozuMfpProtoCol::GetErrDescription(KozuMfpErrDeviceFileName),
         {}},
        {"start refused",
         ScannerProfile().startError(3, "device busy"),
         true,
         nothing,
         3,
         "device busy",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device and session for each case, so that no cancel flag, task id or stored file
        // carries over to the next one.
        ScanSim t(c.profile);
        ASSERT_TRUE(t.ready);
        c.before(t.session);
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number", c.nextScanDialog);
        QVector<QString> files;
        const Result result(t.session.ScanFileContinueStart(&param, t.dir(), files, ""));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, c.code) << result->ToJson().toStdString();
        EXPECT_EQ(result->IsSuccess(), c.code == 0);
        // Only the beginning is compared, so a description may go on after the expected text.
        EXPECT_TRUE(kozutest::beginsWith(result->Description, c.description))
            << result->Description.toStdString();
        // Full paths in page order. For the failing cases the list stays empty, which also checks
        // that a failed start lists no file.
        QVector<QString> expected;
        for (const QString& name : c.stored) {
            expected << t.path(name);
        }
        EXPECT_EQ(files, expected);
        // Checked in every case, but it matters most where the flag was set beforehand: the scan
        // that ends with 9 must also clear it, or the session's next scan would be cancelled as
        // well.
        EXPECT_FALSE(t.session.isCancelRequested());
    }
}

}  // namespace
