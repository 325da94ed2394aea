// Cancelling a running scan and reading its task id from other threads, as
// the client's cancel task does: a flag set on the scanning session, a
// cancel sent from a second session, a cancel on the scanning session itself.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSet>

#include <chrono>
#include <future>
#include <memory>

#include "eventwait.h"
#include "kozumfpexchangebound.h"
#include "kozumfpprotocol.h"
#include "scantestkit.h"

namespace {

using kozutest::ScannerProfile;
using kozutest::scanParam;
using kozutest::ScanSim;
using kozutest::ShortScanWaits;
using kozutest::SimRule;
using Result = std::unique_ptr<KozuMfpGetFileResult>;

// Bound of every wait for a scan thread; a scan that does not end by then
// has failed the test.
constexpr auto kScanEndBound = std::chrono::seconds(30);
// A task that stays STARTED until it is cancelled.
const ScannerProfile kEndless = ScannerProfile().startedPolls(1000000);

struct RunningScan {
    RunningScan(KozuMfpClinet& session, const QString& dir)
        : param(scanParam("jpeg", "scan_number")) {
        result = std::async(std::launch::async, [&session, dir, this] {
            return Result(session.ScanFile(&param, dir, files));
        });
    }
    bool ended() { return result.wait_for(kScanEndBound) == std::future_status::ready; }

    KozuMfpScanStartParam param;
    QVector<QString> files;
    std::future<Result> result;
};

bool waitForState(const kozutest::SimDevice& sim, const QString& state) {
    return bool(sim.waitForEvent([&state](const QJsonObject& e) {
        return e.value("event").toString() == "task" && e.value("state").toString() == state;
    }));
}

// The flag ends the scan at its next look, without waiting out the polling
// period: here the period is ten minutes.
TEST(ScanCancel, FlagFromAnotherThreadEndsTheRunningScan) {
    const ShortScanWaits waits(600000);
    ScanSim t(kEndless);
    ASSERT_TRUE(t.ready);
    RunningScan scan(t.session, t.dir());
    ASSERT_TRUE(t.sim.waitForFrame(KozuMfpMsgScanState));
    ASSERT_TRUE(waitForState(t.sim, "STARTED"));

    t.session.setCacelScanFlag(true);
    ASSERT_TRUE(scan.ended());
    const Result result = scan.result.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, KozuMfpErrCancel);
    EXPECT_EQ(result->ErrorDetails, QString("usb do cacel scan"));
    EXPECT_FALSE(t.session.isCancelRequested());
    EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanState).size(), 1);
    EXPECT_TRUE(t.sim.receivedFrames(KozuMfpMsgScanCancel).isEmpty());

    // Then the client cancels the task on the same session.
    const std::unique_ptr<KozuMfpBaseResult> cancel(
        t.session.CancelScan(t.session.getScanTaskID()));
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->IsSuccess());
    EXPECT_TRUE(waitForState(t.sim, "CANCELED"));
}

// The network client cancels from a session of its own, which knows no task
// id: the device cancels its running task, and the scanning session sees it.
TEST(ScanCancel, SecondSessionCancelsWhileTheFirstScans) {
    const ShortScanWaits waits(20);
    ScanSim t(kEndless);
    ASSERT_TRUE(t.ready);
    RunningScan scan(t.session, t.dir());
    ASSERT_TRUE(waitForState(t.sim, "STARTED"));

    const auto canceller = t.secondSession();
    ASSERT_TRUE(canceller->IsConnected());
    const std::unique_ptr<KozuMfpBaseResult> cancel(canceller->CancelScan(""));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->ErrorCode, 0);
    EXPECT_TRUE(cancel->IsSuccess());

    ASSERT_TRUE(scan.ended());
    const Result result = scan.result.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, KozuMfpErrCancel);
    EXPECT_EQ(result->Description, KozuMfpProtoCol::GetErrDescription(KozuMfpErrCancel));
    EXPECT_TRUE(scan.files.isEmpty());

    // Two sockets: the cancel came on a connection of its own.
    const auto queries = t.sim.receivedFrames(KozuMfpMsgScanState);
    const auto cancels = t.sim.receivedFrames(KozuMfpMsgScanCancel);
    ASSERT_FALSE(queries.isEmpty());
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_NE(cancels[0].value("conn").toInt(), queries[0].value("conn").toInt());
}

// CancelScan on the scanning session while its scan runs on another thread:
// the scan sends the cancel itself at its next look at the flag (the link
// carries one exchange at a time) and ends with 9 without waiting out the
// polling period, here ten minutes. The flag is clear afterwards, and the
// session scans again.
TEST(ScanCancel, CancelOnTheScanningSessionIsSentByTheScan) {
    const ShortScanWaits waits(600000);
    ScanSim t(kEndless);
    ASSERT_TRUE(t.ready);
    RunningScan scan(t.session, t.dir());
    ASSERT_TRUE(waitForState(t.sim, "STARTED"));
    const QString taskId = t.session.getScanTaskID();
    ASSERT_FALSE(taskId.isEmpty());

    const std::unique_ptr<KozuMfpBaseResult> cancel(t.session.CancelScan(taskId));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->ErrorCode, 0);
    EXPECT_TRUE(cancel->IsSuccess());
    ASSERT_TRUE(scan.ended());
    const Result result = scan.result.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, KozuMfpErrCancel);
    EXPECT_TRUE(waitForState(t.sim, "CANCELED"));
    EXPECT_FALSE(t.session.isCancelRequested());
    // One link, one request at a time: one cancel, after the only query.
    const auto frames = t.sim.receivedFrames();
    EXPECT_EQ(frames.last().value("type").toInt(), KozuMfpMsgScanCancel);
    EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanCancel).size(), 1);
    EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanState).size(), 1);

    // The session goes on: a continuous scan starts, and ends with its page.
    const ShortScanWaits shortWaits;
    ASSERT_TRUE(t.sim.setScanner(ScannerProfile()));
    KozuMfpScanStartParam param = scanParam("jpeg", "next", true);
    QVector<QString> files;
    const Result page(t.session.ScanFileContinueStart(&param, t.dir(), files, ""));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ErrorCode, KozuMfpErrScanContinue);
    const Result end(t.session.ScanFileContinueEnd(&param, t.dir(), files, "", "RLU"));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->ErrorCode, 0);
    EXPECT_EQ(files.size(), 1);
}

// A scan stuck in a read (the device sends no get-file reply; the read would
// wait 40 s) ends within one read slice when CancelScan is called on its
// session: the cancel goes out at once, the files so far stay, and the
// partial receive leaves nothing.
TEST(ScanCancel, CancelEndsAReadThatWaits) {
    const ShortScanWaits waits;
    ScanSim t(ScannerProfile().pages(2));
    ASSERT_TRUE(t.ready);
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgGetFile).nth(2).silent()));
    RunningScan scan(t.session, t.dir());
    ASSERT_TRUE(t.sim.waitForFrame(KozuMfpMsgGetFile, 2));

    const std::unique_ptr<KozuMfpBaseResult> cancel(
        t.session.CancelScan(t.session.getScanTaskID()));
    ASSERT_TRUE(cancel);  // the task had finished: the device says so
    EXPECT_EQ(cancel->ErrorCode, KozuMfpErrTaskNotChanged);
    ASSERT_EQ(scan.result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const Result result = scan.result.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, KozuMfpErrCancel);
    EXPECT_EQ(scan.files, QVector<QString>{t.path("scan_0001.jpg")});
    EXPECT_EQ(kozutest::entriesIn(t.dir()), QStringList{"scan_0001.jpg"});
    EXPECT_FALSE(t.session.isCancelRequested());
    EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanCancel).size(), 1);
}

// The flag ends a scan while the device sends a page slowly, before the page
// begins to arrive or in its middle: the rest of that page never reaches the
// session's next requests. The client's cancel and the next state request
// each go out on a new link and are answered at once, while the device would
// take many link waits more to send the page.
TEST(ScanCancel, AFlagDuringASlowPageLeavesTheNextRequestsAClearLink) {
    constexpr int kLinkWaitMs = 2000;
    struct Case {
        const char* what;
        int firstPauseMs;  // before the page's first byte
    } cases[] = {{"before the page arrives", 60000}, {"in the middle of the page", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShortScanWaits waits;
        ScanSim t;
        ASSERT_TRUE(t.ready);
        t.session.setTimeOutMs(kLinkWaitMs, 0, 0);
        // 200 kB in pieces of 1 kB, 150 ms apart: half a minute.
        SimRule page = SimRule(KozuMfpMsgGetFile)
                           .jsonMerge({{"FileName", "slow.jpg"}})
                           .file(200000, "slow.jpg")
                           .drip(200, 1000, 150);
        if (c.firstPauseMs > 0) {
            page.delayMs(c.firstPauseMs);
        }
        ASSERT_TRUE(t.sim.addRule(page));
        RunningScan scan(t.session, t.dir());
        const auto asked = t.sim.waitForFrame(KozuMfpMsgGetFile);
        ASSERT_TRUE(asked);
        const int scanLink = asked->value("conn").toInt();
        if (c.firstPauseMs == 0) {
            // The page has begun to arrive: its file is being received.
            ASSERT_TRUE(kozutest::waitUntil(
                [&t] { return !kozutest::entriesIn(t.dir()).isEmpty(); }, kLinkWaitMs));
        }
        t.session.setCacelScanFlag(true);
        ASSERT_TRUE(scan.ended());
        const Result result = scan.result.get();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, KozuMfpErrCancel);
        EXPECT_TRUE(scan.files.isEmpty());
        EXPECT_TRUE(kozutest::entriesIn(t.dir()).isEmpty());

        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<KozuMfpBaseResult> cancel(
            t.session.CancelScan(t.session.getScanTaskID()));
        EXPECT_TRUE(cancel && cancel->IsReplyRead());
        const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
            t.session.GetDeviceState("", true));
        EXPECT_TRUE(state && state->IsSuccess());
        EXPECT_LT(clock.elapsed(), kLinkWaitMs);
        for (const quint16 type : {quint16(KozuMfpMsgScanCancel), quint16(KozuMfpMsgDeviceState)}) {
            const auto frames = t.sim.receivedFrames(type);
            ASSERT_EQ(frames.size(), 1) << type;
            EXPECT_NE(frames.first().value("conn").toInt(), scanLink) << type;
            EXPECT_TRUE(frames.first().value("trailerOk").toBool()) << type;
        }
    }
}

// A peer that drips its reply (a byte at a time, each within the read wait)
// cannot hold an exchange past its deadline: the call fails, and the scan
// that waited for the file ends with no file and nothing partial left.
TEST(ExchangeDeadline, ADrippingPeerEndsAtTheDeadline) {
    const ShortScanWaits waits;
    struct DeadlineForTest {
        DeadlineForTest() { kozu::exchange::setDeadlineForTesting(1500); }
        ~DeadlineForTest() { kozu::exchange::setDeadlineForTesting(0); }
    } deadline;
    // 40 single bytes 300 ms apart: twelve seconds before the rest follows.
    auto replyDone = [](const kozutest::SimDevice& sim, int type) {
        for (const QJsonObject& e : sim.events()) {
            if (e.value("event").toString() == "reply" && e.value("requestType").toInt() == type) {
                return true;
            }
        }
        return false;
    };

    ScanSim state;
    ASSERT_TRUE(state.ready);
    ASSERT_TRUE(state.sim.addRule(SimRule(6).drip(40, 1, 300)));
    EXPECT_EQ(state.session.GetDeviceState("all", false), nullptr);
    EXPECT_FALSE(replyDone(state.sim, 6));

    ScanSim t;
    ASSERT_TRUE(t.ready);
    ASSERT_TRUE(
        t.sim.addRule(SimRule(KozuMfpMsgGetFile).file(5000, "A_0001.jpg").drip(40, 1, 300)));
    KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
    QVector<QString> files;
    const Result result(t.session.ScanFile(&param, t.dir(), files));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, KozuMfpErrGetFile);
    EXPECT_FALSE(replyDone(t.sim, KozuMfpMsgGetFile));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_TRUE(kozutest::entriesIn(t.dir()).isEmpty());
}

TEST(ScanCancel, TaskIdReadFromAnotherThreadIsWhole) {
    const ShortScanWaits waits(1);
    ScanSim t(ScannerProfile().startedPolls(200));
    ASSERT_TRUE(t.ready);
    // A stale id of an earlier scan on this session: the new one replaces it.
    t.session.setScanTaskID(QString(64, QLatin1Char('x')));
    RunningScan scan(t.session, t.dir());
    QSet<QString> seen;
    while (scan.result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        seen.insert(t.session.getScanTaskID());
    }
    const Result result = scan.result.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, 0);
    const QString taskId = t.session.getScanTaskID();
    EXPECT_TRUE(taskId.startsWith("SIM"));
    seen.remove(QString(64, QLatin1Char('x')));
    seen.remove(taskId);
    EXPECT_TRUE(seen.isEmpty()) << seen.values().join(',').toStdString();
}

}  // namespace
