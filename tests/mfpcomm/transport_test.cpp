// Session set-up and the network transports' timing.
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "kozuflavour.h"
#include "kozumfpclienttcp.h"
#include "kozumfpclienttcptavik.h"
#include "sessiontestkit.h"

namespace {

using kozutest::SimRule;

// Types 2 and 4 both get the Tavik transport. Type 4 then reports itself as 2 and differs by the
// multi-scan flag alone, so code that looks only at deviceType() cannot tell them apart. Type 7
// keeps its number and gets the plain transport.
TEST(SessionSetup, DeviceTypeDecidesTheNetworkTransport) {
    struct Case {
        int deviceType;
        bool tavik;
        int seenType;
        bool multi;
    } cases[] = {{0, false, 0, false}, {1, false, 1, false}, {3, false, 3, false},
                 {2, true, 2, false},  {4, true, 2, true},   {7, false, 7, false}};
    for (const auto& c : cases) {
        KozuMfpClinet session("", "127.0.0.1", 16002, 0, c.deviceType, {});
        EXPECT_EQ(dynamic_cast<KozuMfpClientTcpTavik*>(session.transport()) != nullptr, c.tavik);
        // Casting to both classes also shows that neither transport passes for the other.
        EXPECT_EQ(dynamic_cast<KozuMfpClientTcp*>(session.transport()) != nullptr, !c.tavik);
        EXPECT_EQ(session.deviceType(), c.seenType);
        EXPECT_EQ(session.isMultiScan(), c.multi);
        EXPECT_FALSE(session.isHidLink() || session.isWinUsbLink() || session.isLibusbLink());
    }
}

TEST(SessionSetup, SmallAccessors) {
    KozuMfpClinet session("", "192.0.2.7", 16002, 0, 0, {});
    // On a network session this returns the device's address.
    EXPECT_EQ(session.getWinUsbHandlePath(), QString("192.0.2.7"));
    EXPECT_EQ(session.setScanTaskID("task-1"), QString("task-1"));
    EXPECT_EQ(session.getScanTaskID(), QString("task-1"));
    EXPECT_EQ(session.setScanFileName("scan_"), QString("scan_"));
    // The argument does not matter here: the name set before comes back.
    EXPECT_EQ(session.getScanFileName("ignored"), QString("scan_"));
    session.setCacelScanFlag(true);
    EXPECT_TRUE(session.isCancelRequested());
    session.setCacelScanFlag(false);
    EXPECT_FALSE(session.isCancelRequested());
}

// The first argument of setTimeOutMs is the wait that reaches either transport. The Tavik half
// needs a simulated device because its connect has to succeed.
TEST(Transports, TimeOutSetters) {
    KozuMfpClinet plain("", "127.0.0.1", 16002, 0, 0, {});
    auto* tcp = dynamic_cast<KozuMfpClientTcp*>(plain.transport());
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->waitMs(), 40000);
    plain.setTimeOutMs(2000, 3, 0);
    EXPECT_EQ(tcp->waitMs(), 2000);

    kozutest::SimDevice sim;
    KozuMfpClinet tavik("", sim.address(), sim.port(), 0, 2, {});
    auto* tav = dynamic_cast<KozuMfpClientTcpTavik*>(tavik.transport());
    ASSERT_TRUE(tav);
    EXPECT_EQ(KozuMfpClientTcpTavik::kConnectWaitMs, kozu::kWindowsBuild ? 5000 : 6000);
    EXPECT_EQ(KozuMfpClientTcpTavik::kTotalReadLimitMs, kozu::kWindowsBuild ? 45000 : 25000);
    EXPECT_EQ(KozuMfpClientTcpTavik::kShortWaitMs, 30);
    tavik.setTimeOutMs(2000, 3, 0);
    EXPECT_EQ(tav->currentWaitMs(), 2000);
    // A wait set before connecting is lost, so callers have to set theirs afterwards.
    ASSERT_TRUE(tavik.ConnectDevice());  // the connect wait replaces it
    EXPECT_EQ(tav->currentWaitMs(), KozuMfpClientTcpTavik::kConnectWaitMs);
}

TEST(Transports, TavikReadGathersExactlyOrGivesUpAtTheTotalLimit) {
    kozutest::SimDevice sim;
    KozuMfpClientTcpTavik tavik(sim.address(), sim.port());
    ASSERT_TRUE(tavik.ConnectDevice());
    constexpr int kLimitMs = 400;
    // The total limit is four times the single wait set next, so one silent wait must not end the
    // read. Both are set after connecting, which replaces the wait.
    tavik.setTotalReadLimitMs(kLimitMs);
    tavik.setTimeOut(100, 0, 0);

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(tavik.ReadData(100).isEmpty());
    EXPECT_GE(clock.elapsed(), kLimitMs);
    // The lower bound is strict, while the upper one leaves two seconds for a busy machine.
    EXPECT_LT(clock.elapsed(), kLimitMs + 2000);
    // The read leaves the short wait behind, not the 100 ms set above.
    EXPECT_EQ(tavik.currentWaitMs(), KozuMfpClientTcpTavik::kShortWaitMs);

    // With a reply on its way the read gathers all of it, however it is cut.
    ASSERT_TRUE(sim.addRule(SimRule(KozuMfpMsgConfig).split({{3, 50}, {4, 50}})));
    // Magic, total length 16 (14 plus two JSON bytes), type 4, send type 0 and JSON length 2, with
    // numbers in little-endian order; then the JSON and the trailer.
    const QByteArray frame =
        QByteArray::fromHex("aa5510000000040000000200") + "{}" + QByteArray::fromHex("55aa");
    ASSERT_EQ(tavik.WriteData(frame.constData(), frame.size()), frame.size());
    ASSERT_TRUE(tavik.waitForReadyRead());
    // Takes just the 12 header bytes; JSON and trailer of the reply are not asked for.
    const QByteArray header = tavik.ReadData(12);
    EXPECT_EQ(header.size(), 12);
    EXPECT_EQ(header.left(2).toHex(), QByteArray("aa55"));
}

}  // namespace
