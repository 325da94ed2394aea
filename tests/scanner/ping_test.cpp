// The reachability test by ping, against a stand-in ping program put first on
// PATH, and once with the real ping against loopback, only inside a network
// namespace that holds nothing but loopback.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>

#include "common/pingcheck.h"
#include "common/vonncommon.h"
#if KOZU_WINDOWS_BUILD
#include "ping/winping.h"
#endif

namespace {

namespace ping = kozu::scanner::ping;

// A reply line that carries both the TTL and the round-trip time.
const char kReplyLine[] = "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.045 ms";

class PingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
#if KOZU_WINDOWS_BUILD
        // The system's ping is looked up on PATH here, as on that system.
        kozu::platform::win::setPingProgramForTests("ping");
#endif
    }
    void TearDown() override {
        qputenv("PATH", oldPath);
#if KOZU_WINDOWS_BUILD
        kozu::platform::win::setPingProgramForTests(std::string());
#endif
    }

    // The stand-in records its arguments, then runs the given shell body.
    void standIn(const QByteArray& body) {
        QFile script(dir.filePath("ping"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(argsFile()) +
                     "'\n" + body + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString argsFile() const {
        return dir.filePath("args");
    }
    QStringList recordedArgs() const {
        QFile file(argsFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QByteArray oldPath;
};

TEST_F(PingTest, AnsweringAddress) {
    standIn(QByteArray("echo '") + kReplyLine + "'\nexit 0");
    EXPECT_TRUE(vonnCommon::isPingOk(QStringLiteral("127.0.0.1")));
    const QStringList expected = ping::pingArguments(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(recordedArgs(), expected);
#if KOZU_WINDOWS_BUILD
    EXPECT_EQ(expected, (QStringList{"-n", "2", "127.0.0.1"}));
#else
    EXPECT_EQ(expected, (QStringList{"-c", "2", "127.0.0.1"}));
#endif
}

TEST_F(PingTest, SilentAddress) {
    standIn(
        "echo 'PING 127.0.0.9 56(84) bytes of data.'\n"
        "echo '2 packets transmitted, 0 received, 100% packet loss'\nexit 1");
    EXPECT_FALSE(vonnCommon::isPingOk(QStringLiteral("127.0.0.9")));
    EXPECT_FALSE(recordedArgs().isEmpty());
}

TEST_F(PingTest, ReplyTextWithFailingExitIsNoAnswer) {
    standIn(QByteArray("echo '") + kReplyLine + "'\nexit 1");
    EXPECT_FALSE(vonnCommon::isPingOk(QStringLiteral("127.0.0.1")));
}

TEST_F(PingTest, HangingPingIsEndedByTheTimeLimit) {
    standIn("exec sleep 60");
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(vonnCommon::isPingOk(QStringLiteral("127.0.0.1")));
    EXPECT_LT(timer.elapsed(), ping::kPingWaitMs + ping::kPingReapWaitMs + 2000);
}

TEST_F(PingTest, NotAPlainIpv4LiteralStartsNothing) {
    standIn(QByteArray("echo '") + kReplyLine + "'\nexit 0");
    for (const char* address :
         {"", "-c", "-f", "--help", "localhost", "127.0.0.01", "127.0.0.1 ", " 127.0.0.1",
          "127.0.0.1\n", "127.0.0.1;reboot", "127.0.0.1 -f", "1.2.3", "1.2.3.4.5", "256.1.1.1",
          "1..2.3", "+1.2.3.4", "0x7f.0.0.1", "::1", "１２７.0.0.1"}) {
        EXPECT_FALSE(vonnCommon::isPingOk(QString::fromUtf8(address))) << address;
    }
    EXPECT_FALSE(QFile::exists(argsFile()));
}

TEST_F(PingTest, UnstartablePingIsNoAnswer) {
    // Nothing named ping on the search path at all, then one that cannot be
    // run.
    qputenv("PATH", QFile::encodeName(dir.path()));
    EXPECT_FALSE(vonnCommon::isPingOk(QStringLiteral("127.0.0.1")));
    QFile script(dir.filePath("ping"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray("#!/bin/sh\necho '") + kReplyLine + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(vonnCommon::isPingOk(QStringLiteral("127.0.0.1")));
}

// True when every network interface this process sees is a loopback one: a
// namespace of the tests' own, never the host's.
bool onlyLoopbackHere() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& netInterface : interfaces) {
        if (!netInterface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            return false;
        }
    }
    return !interfaces.isEmpty();
}

TEST(PingReal, LoopbackAnswersInsideTheTestsOwnNamespace) {
    if (!onlyLoopbackHere()) {
        GTEST_SKIP() << "pings only inside a network namespace of the tests' own";
    }
    EXPECT_TRUE(vonnCommon::isPingOk(QStringLiteral("127.0.0.1")));
}

TEST(PingRules, Ipv4Literals) {
    for (const char* good :
         {"0.0.0.0", "127.0.0.1", "10.20.30.40", "255.255.255.255", "1.0.10.100"}) {
        EXPECT_TRUE(ping::isPlainIpv4Literal(QString::fromLatin1(good))) << good;
    }
    for (const char* bad : {"00.1.1.1", "1.1.1.256", "1.1.1.-1", "1.1.1", "1.1.1.1.", ".1.1.1",
                            "1.1.1.1000", "a.b.c.d", "-127.0.0.1"}) {
        EXPECT_FALSE(ping::isPlainIpv4Literal(QString::fromLatin1(bad))) << bad;
    }
}

TEST(PingRules, OutputReading) {
    const QByteArray windowsReply = "Reply from 10.0.0.2: bytes=32 time<1ms TTL=128\r\n";
    const QByteArray ttlOnly = "Reply from 10.0.0.2: TTL=128\r\n";
    EXPECT_TRUE(ping::pingOutputMeansReachable(windowsReply, true));
    EXPECT_TRUE(ping::pingOutputMeansReachable(kReplyLine, true));
    EXPECT_FALSE(ping::pingOutputMeansReachable(kReplyLine, false));
    EXPECT_FALSE(ping::pingOutputMeansReachable("Destination host unreachable.", true));
    // Only the text before the first zero byte counts.
    EXPECT_FALSE(ping::pingOutputMeansReachable(QByteArray("x\0 TTL=1 time=1ms", 17), true));
    // The Windows build also wants the round-trip time.
    EXPECT_EQ(ping::pingOutputMeansReachable(ttlOnly, true), !KOZU_WINDOWS_BUILD);
}

}  // namespace
