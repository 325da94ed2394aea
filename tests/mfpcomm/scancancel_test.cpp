// Cancelling a running scan and reading its task id from other threads, as
// the client's cancel task does: a flag set on the scanning session, a
// cancel sent from a second session, a cancel on the scanning session itself.
#include <gtest/gtest.h>

#include <QSet>

#include <chrono>
#include <future>
#include <memory>

#include "kozumfpprotocol.h"
#include "scantestkit.h"

namespace {

using kozutest::ScannerProfile;
using kozutest::scanParam;
using kozutest::ScanSim;
using kozutest::ShortScanWaits;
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

// CancelScan on the scanning session while its scan runs on another thread
// never talks over the scan on the shared link: it stops the scan first.
TEST(ScanCancel, CancelOnTheScanningSessionWaitsForTheScan) {
    const ShortScanWaits waits(20);
    ScanSim t(kEndless);
    ASSERT_TRUE(t.ready);
    RunningScan scan(t.session, t.dir());
    ASSERT_TRUE(waitForState(t.sim, "STARTED"));
    const QString taskId = t.session.getScanTaskID();
    ASSERT_FALSE(taskId.isEmpty());

    const std::unique_ptr<KozuMfpBaseResult> cancel(t.session.CancelScan(taskId));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->ErrorCode, 0);
    ASSERT_TRUE(scan.ended());
    const Result result = scan.result.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, KozuMfpErrCancel);
    EXPECT_TRUE(waitForState(t.sim, "CANCELED"));
    // One link, one request at a time: the cancel came after the last query.
    const auto frames = t.sim.receivedFrames();
    EXPECT_EQ(frames.last().value("type").toInt(), KozuMfpMsgScanCancel);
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
