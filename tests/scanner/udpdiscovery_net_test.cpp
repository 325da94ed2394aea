// Broadcast discovery on a real network: run only by
// run_udpdiscovery_netns.sh inside a network namespace it made, with
// simulated devices answering from a second namespace over a veth pair.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include "udpdiscoveryrules.h"
#include "udpdiscoverysession.h"

using kozu::scanner::UdpDiscoveryOptions;
using kozu::scanner::UdpDiscoverySession;

namespace {

// Set by the namespace script; without it this program is on the host.
bool insideTestNamespace() {
    return qEnvironmentVariable("KOZU_DISCOVERY_NETNS") == QLatin1String("1");
}

QString expectedSubnetBroadcast() {
    return qEnvironmentVariable("KOZU_DISCOVERY_BROADCAST");
}

// Runs one search and returns how long it took from the sends to its end.
qint64 runSearch(UdpDiscoverySession& session) {
    QSignalSpy finished(&session, &UdpDiscoverySession::finished);
    QElapsedTimer clock;
    clock.start();
    session.start();
    while (!session.receptionEnded()) {
        finished.wait(200);
    }
    const qint64 elapsed = clock.elapsed();
    // Nothing may end it a second time, the timer included.
    kozu::scanner::discoverySleepMs(300);
    EXPECT_EQ(finished.count(), 1);
    return elapsed;
}

UdpDiscoveryOptions startupOptions() {
    UdpDiscoveryOptions options;
    options.timeoutMs = kozu::scanner::kStartupSearchTimeoutMs;
    options.firstReplyWaitMs = kozu::scanner::kStartupFirstReplyWaitMs;
    return options;
}

TEST(UdpDiscoveryNet, DestinationsAreLimitedThenSubnetBroadcast) {
    if (!insideTestNamespace()) {
        GTEST_SKIP() << "needs the discovery network namespace";
    }
    // The loopback's own broadcast address stays inside the namespace.
    EXPECT_EQ(kozu::scanner::discoveryDestinations().join(' ').toStdString(),
              "255.255.255.255 127.255.255.255 " + expectedSubnetBroadcast().toStdString());
}

TEST(UdpDiscoveryNet, NoReplyEndsByTimer) {
    if (!insideTestNamespace() || qEnvironmentVariable("KOZU_DISCOVERY_PHASE") != "silent") {
        GTEST_SKIP() << "runs in the namespace's phase without devices";
    }
    UdpDiscoverySession session(startupOptions(), {"query"}, "", "");
    const qint64 elapsed = runSearch(session);
    EXPECT_GE(elapsed, kozu::scanner::kStartupSearchTimeoutMs);
    EXPECT_LT(elapsed, kozu::scanner::kStartupSearchTimeoutMs + 1500);
    EXPECT_TRUE(session.found().isEmpty());
}

TEST(UdpDiscoveryNet, TwoDevicesFoundUnsafeNameDropped) {
    if (!insideTestNamespace() || qEnvironmentVariable("KOZU_DISCOVERY_PHASE") != "devices") {
        GTEST_SKIP() << "runs in the namespace's phase with devices";
    }
    // The empty middle text is sent as an empty datagram: the devices answer
    // three requests on each of two destinations.
    UdpDiscoverySession session(startupOptions(), {"query", "", "again"}, "", "");
    const qint64 elapsed = runSearch(session);
    // Ends about the first reply's wait after the first reply.
    EXPECT_GE(elapsed, kozu::scanner::kStartupFirstReplyWaitMs);
    EXPECT_LT(elapsed, kozu::scanner::kStartupFirstReplyWaitMs + 1500);

    const QString first =
        QStringLiteral("net;NORVALE.RLU-PV8.a1b2c3;") + qEnvironmentVariable("KOZU_DISCOVERY_DEV1");
    const QString second =
        QStringLiteral("net;gj.X2.d4e5f6;") + qEnvironmentVariable("KOZU_DISCOVERY_DEV2");
    const QVector<QString> found = session.found();
    EXPECT_TRUE(found.contains(first)) << QStringList::fromVector(found).join(' ').toStdString();
    EXPECT_TRUE(found.contains(second)) << QStringList::fromVector(found).join(' ').toStdString();
    for (const QString& entry : found) {
        EXPECT_TRUE(entry == first || entry == second) << entry.toStdString();
        EXPECT_EQ(entry.count(';'), 2) << entry.toStdString();
    }
    // Repeats right after each other are dropped; only interleaving repeats.
    for (int i = 1; i < found.size(); ++i) {
        EXPECT_NE(found[i], found[i - 1]);
    }
}

TEST(UdpDiscoveryNet, ListSearchKeepsEveryReply) {
    if (!insideTestNamespace() || qEnvironmentVariable("KOZU_DISCOVERY_PHASE") != "devices") {
        GTEST_SKIP() << "runs in the namespace's phase with devices";
    }
    UdpDiscoveryOptions options;
    options.timeoutMs = kozu::scanner::kListSearchTimeoutMs;
    options.firstReplyWaitMs = kozu::scanner::kListFirstReplyWaitMs;
    options.dropRepeatOfLast = false;
    options.keptLog = "find device name is {}";
    UdpDiscoverySession session(options, {"query"}, "", "");
    runSearch(session);
    // Two devices answer both destinations: four kept replies.
    EXPECT_EQ(session.found().size(), 4);
}

}  // namespace
