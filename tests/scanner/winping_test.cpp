// The platform layer's stand-in for the Windows ping program: the command
// lines it takes, the report it prints, and the program run against a fake
// of this machine's ping put first on PATH (no real ping is started here).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "common/pingcheck.h"
#include "common/vonncommon.h"
#include "ping/winping.h"
#include "ping/winpingreport.h"

namespace {

namespace winping = kozu::platform::win::ping;

using Args = std::vector<std::string>;

winping::Request request(int count, const std::string& address) {
    winping::Request r;
    r.count = count;
    r.address = address;
    return r;
}

TEST(WinPingCommandLine, TakesCountAndOneIpv4Literal) {
    struct Row {
        Args args;
        int count;         // 0: refused
        const char* text;  // the address taken, or the start of the refusal
    };
    // The rows hold the count's limits from both sides: 1 and 10 pass, 0 and 11 are refused, and a
    // number too big for 32 bits must be refused, not wrapped into range. An address with a blank
    // and more text is a single argument here and is refused whole, as is one with a leading zero
    // in a part.
    const Row rows[] = {
        {{"-n", "2", "10.0.0.2"}, 2, "10.0.0.2"},
        {{"10.0.0.2"}, winping::kDefaultCount, "10.0.0.2"},
        {{"10.0.0.2", "-n", "1"}, 1, "10.0.0.2"},
        {{"-n", "10", "0.0.0.0"}, 10, "0.0.0.0"},
        {{"-n", "0", "10.0.0.2"}, 0, "Bad value for option -n"},
        {{"-n", "11", "10.0.0.2"}, 0, "Bad value for option -n"},
        {{"-n", "-1", "10.0.0.2"}, 0, "Bad value for option -n"},
        {{"-n", "99999999999", "10.0.0.2"}, 0, "Bad value for option -n"},
        {{"10.0.0.2", "-n"}, 0, "Bad value for option -n"},
        {{"-n", "2"}, 0, "IP address must be specified."},
        {{}, 0, "IP address must be specified."},
        {{"-n", "2", "-c"}, 0, "Bad option -c."},
        {{"-n", "2", "--help"}, 0, "Bad option --help."},
        {{"-n", "2", "/t", "10.0.0.2"}, 0, "Bad option /t."},
        {{"-n", "2", "10.0.0.2", "10.0.0.3"}, 0, "Bad parameter 10.0.0.3."},
        {{"-n", "2", "localhost"}, 0, "Ping request could not find host localhost."},
        {{"-n", "2", "127.0.0.01"}, 0, "Ping request could not find host"},
        {{"-n", "2", "10.0.0.2 -f"}, 0, "Ping request could not find host"},
        {{"-n", "2", "10.0.0.256"}, 0, "Ping request could not find host"},
        {{"-n", "2", "10.0.0"}, 0, "Ping request could not find host"},
        {{"-n", "2", ""}, 0, "Ping request could not find host"},
    };
    for (const Row& row : rows) {
        const winping::ParsedCommandLine parsed = winping::parseCommandLine(row.args);
        const std::string label = ::testing::PrintToString(row.args);
        if (row.count == 0) {
            EXPECT_FALSE(parsed.request) << label;
            // rfind with position 0 matches only at the start of the string, so a row may give
            // just the beginning of the refusal.
            EXPECT_EQ(parsed.refusal.rfind(row.text, 0), 0u) << label << parsed.refusal;
        } else {
            // Fatal, because the next lines dereference the request.
            ASSERT_TRUE(parsed.request) << label << parsed.refusal;
            EXPECT_EQ(parsed.request->count, row.count) << label;
            EXPECT_EQ(parsed.request->address, row.text) << label;
        }
    }
}

TEST(WinPingCommandLine, HostPingGetsAnArgumentListAndABoundedRun) {
    // In the host's ping -n means numeric output and the count goes into -c, so the Windows option
    // must not be passed through as it is. The payload of 32 bytes is the size the Windows report
    // names.
    EXPECT_EQ(winping::hostArguments(request(2, "10.0.0.2")),
              (Args{"-n", "-c", "2", "-s", "32", "-W", "2", "10.0.0.2"}));
    // Two requests a second apart, the last reply wait, a margin; well
    // inside the client's own wait for the whole program.
    EXPECT_EQ(winping::hostRunLimitMs(request(2, "10.0.0.2")), 3500);
    EXPECT_LT(winping::hostRunLimitMs(request(2, "10.0.0.2")) + winping::kReapWaitMs,
              kozu::scanner::ping::kPingWaitMs);
}

TEST(WinPingReport, WindowsFormOfTwoReplies) {
    // The host counts the 8 bytes of ICMP header in its 40, while the report names the 32 of
    // payload. A time of 0.061 prints as <1ms and enters the minimum as 0; 12.7 is cut to 12, not
    // rounded to 13; the average comes out as 6.
    const std::string host =
        "PING 10.0.0.2 (10.0.0.2) 32(60) bytes of data.\n"
        "40 bytes from 10.0.0.2: icmp_seq=1 ttl=64 time=0.061 ms\n"
        "40 bytes from 10.0.0.2: icmp_seq=2 ttl=64 time=12.7 ms\n"
        "\n--- 10.0.0.2 ping statistics ---\n"
        "2 packets transmitted, 2 received, 0% packet loss, time 1001ms\n";
    const winping::Report report = winping::windowsReport(request(2, "10.0.0.2"), host);
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.text,
              "\r\nPinging 10.0.0.2 with 32 bytes of data:\r\n"
              "Reply from 10.0.0.2: bytes=32 time<1ms TTL=64\r\n"
              "Reply from 10.0.0.2: bytes=32 time=12ms TTL=64\r\n"
              "\r\nPing statistics for 10.0.0.2:\r\n"
              "    Packets: Sent = 2, Received = 2, Lost = 0 (0% loss),\r\n"
              "Approximate round trip times in milli-seconds:\r\n"
              "    Minimum = 0ms, Maximum = 12ms, Average = 6ms\r\n");
}

TEST(WinPingReport, OnlyRealRepliesFromTheAddressCount) {
    const std::string reply1 = "40 bytes from 10.0.0.2: icmp_seq=1 ttl=64 time=0.1 ms\n";
    struct Row {
        const char* name;
        std::string host;
        int received;
    };
    const Row rows[] = {
        {"no output", "", 0},
        {"unreachable", "From 10.0.0.1 icmp_seq=1 Destination Host Unreachable\n", 0},
        {"other source", "40 bytes from 10.0.0.9: icmp_seq=1 ttl=64 time=0.1 ms\n", 0},
        {"duplicate", reply1 + "40 bytes from 10.0.0.2: icmp_seq=1 ttl=64 time=0.1 ms (DUP!)\n", 1},
        {"sequence beyond the count", "40 bytes from 10.0.0.2: icmp_seq=3 ttl=64 time=0.1 ms\n", 0},
        {"sequence zero", "40 bytes from 10.0.0.2: icmp_seq=0 ttl=64 time=0.1 ms\n", 0},
        {"no ttl", "40 bytes from 10.0.0.2: icmp_seq=1 time=0.1 ms\n", 0},
        {"no time", "40 bytes from 10.0.0.2: icmp_seq=1 ttl=64\n", 0},
        {"bad time", "40 bytes from 10.0.0.2: icmp_seq=1 ttl=64 time=x ms\n", 0},
        {"address prefix", "40 bytes from 10.0.0.23: icmp_seq=1 ttl=64 time=0.1 ms\n", 0},
        {"after a zero byte", std::string("x\n\0", 3) + reply1, 0},
        {"one of two", reply1, 1},
    };
    for (const Row& row : rows) {
        const winping::Report report = winping::windowsReport(request(2, "10.0.0.2"), row.host);
        int replies = 0;
        // Counts the reply lines in the text itself, so that they are checked against the
        // "Received" figure and not just taken from it.
        for (std::size_t at = report.text.find("Reply from"); at != std::string::npos;
             at = report.text.find("Reply from", at + 1)) {
            ++replies;
        }
        EXPECT_EQ(replies, row.received) << row.name;
        // One reply is enough for success, even if the other request was lost.
        EXPECT_EQ(report.exitCode, row.received > 0 ? 0 : 1) << row.name;
        EXPECT_NE(report.text.find("Received = " + std::to_string(row.received)), std::string::npos)
            << row.name;
        // The client's reading of the report agrees.
        EXPECT_EQ(kozu::scanner::ping::pingOutputMeansReachable(
                      QByteArray::fromStdString(report.text), report.exitCode == 0),
                  row.received > 0)
            << row.name;
    }
}

// The program against a fake of this machine's ping first on PATH.
class WinPingProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldPath = qgetenv("PATH");
        // The old PATH stays behind the fake's directory, so that the script still finds commands
        // such as sleep. Programs started later inherit this setting.
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
        kozu::platform::win::setPingProgramForTests(std::string());
    }
    // The environment belongs to the whole test process, so the change must not outlast the test.
    void TearDown() override { qputenv("PATH", oldPath); }

    // The fake records its arguments, then runs the given shell body.
    void fakeHostPing(const QByteArray& body) {
        QFile script(dir.filePath("ping"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes one argument per line, which recordedArgs() splits again. The file is overwritten
        // on each call, so it holds the arguments of the last run only. Opening the script for
        // writing empties it, so a test may call this again with another body.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(argsFile()) +
                     "'\n" + body + "\n");
        // Closed before anything runs it: the text must be on disk, and Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString argsFile() const { return dir.filePath("args"); }
    // Empty too when the fake never ran. The skipped empty part is the one after the last newline.
    QStringList recordedArgs() const {
        QFile file(argsFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    struct Run {
        int exitCode = -1;
        QString out;
        qint64 ms = 0;
    };
    Run runProgram(const QStringList& args) {
        QProcess program;
        QElapsedTimer clock;
        clock.start();
        program.start(QString::fromStdString(kozu::platform::win::pingProgram()), args);
        EXPECT_TRUE(program.waitForStarted());
        EXPECT_TRUE(program.waitForFinished(kProgramWaitMs));
        return Run{program.exitCode(), QString::fromLatin1(program.readAllStandardOutput()),
                   clock.elapsed()};
    }

    static constexpr int kProgramWaitMs = 15000;
    QTemporaryDir dir;
    QByteArray oldPath;
};

TEST_F(WinPingProgramTest, AnsweringAddress) {
    // The address is the eighth argument the fake gets: -n, -c, 2, -s, 32, -W, 2, address. If the
    // host argument list changes, $8 has to change with it.
    fakeHostPing(
        "echo \"40 bytes from $8: icmp_seq=1 ttl=64 time=0.05 ms\"\n"
        "echo \"40 bytes from $8: icmp_seq=2 ttl=64 time=0.05 ms\"\nexit 0");
    const Run run = runProgram({"-n", "2", "127.0.0.1"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.count("Reply from 127.0.0.1: bytes=32 time<1ms TTL=64"), 2)
        << run.out.toStdString();
    EXPECT_EQ(recordedArgs(), (QStringList{"-n", "-c", "2", "-s", "32", "-W", "2", "127.0.0.1"}));
}

TEST_F(WinPingProgramTest, RefusedAddressStartsNothing) {
    fakeHostPing("exit 0");
    // Each text is passed as one argument. As none is a plain IPv4 literal, the program has to
    // refuse it before it starts the host's ping.
    for (const char* address : {"localhost", "-f", "127.0.0.1;reboot", "127.0.0.1 -c 9"}) {
        const Run run = runProgram({"-n", "2", QString::fromLatin1(address)});
        EXPECT_EQ(run.exitCode, 1) << address;
        EXPECT_FALSE(run.out.contains("TTL")) << address;
    }
    // The fake writes this file before anything else and the directory is new for each test, so a
    // missing file proves that it was never started.
    EXPECT_FALSE(QFile::exists(argsFile()));
}

TEST_F(WinPingProgramTest, HangingHostPingIsEndedAndItsRepliesSoFarCount) {
    struct Row {
        const char* body;
        int exitCode;
    };
    // exec turns the shell into the sleep, so ending the started process ends the sleep itself; a
    // child sleep could live on and hold the output open. The second row prints its reply first,
    // and that one reply out of two has to give exit code 0.
    for (const Row& row :
         {Row{"exec sleep 60", 1}, Row{"echo \"40 bytes from $8: icmp_seq=1 ttl=64 time=0.05 ms\"\n"
                                       "exec sleep 60",
                                       0}}) {
        fakeHostPing(row.body);
        const Run run = runProgram({"-n", "2", "127.0.0.1"});
        EXPECT_EQ(run.exitCode, row.exitCode) << row.body;
        // True of both rows, as at least one of the two requests stays unanswered.
        EXPECT_TRUE(run.out.contains("Request timed out.")) << run.out.toStdString();
        // The limit for the host's ping, the wait for its end after that, and a second for
        // starting the program and for a slow machine.
        EXPECT_LT(run.ms,
                  winping::hostRunLimitMs(request(2, "127.0.0.1")) + winping::kReapWaitMs + 1000);
    }
}

#if KOZU_WINDOWS_BUILD
// The Windows build's ping check reads the stand-in's report.
TEST_F(WinPingProgramTest, WindowsBuildPingCheckGoesThroughTheStandIn) {
    // Sequence 2 is accepted only if at least two requests were asked for, so this also shows that
    // the check sends more than one.
    fakeHostPing("echo \"40 bytes from $8: icmp_seq=2 ttl=64 time=0.05 ms\"\nexit 0");
    EXPECT_TRUE(vonnCommon::isPingOk(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(recordedArgs().last(), QStringLiteral("127.0.0.1"));
    // The right address, but an error notice and not a reply: source alone must not make the host
    // count as reachable.
    fakeHostPing("echo 'From 127.0.0.1 icmp_seq=1 Destination Host Unreachable'\nexit 1");
    EXPECT_FALSE(vonnCommon::isPingOk(QStringLiteral("127.0.0.1")));
}
#endif

}  // namespace
