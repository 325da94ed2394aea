// Status polling seen from the protocol client, against the simulated
// device: states relayed to the receiving slot (which deletes them), the
// end of polling at the third failed request, stopping and waiting, the
// restart on the window's request, states that cannot be shown, the pause
// while a scan task runs, the scan's wait where no run sends a stop result,
// and USB arrival and removal.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "kozumfpclinet.h"
#include "kozumfpresults.h"
#include "pollingtestkit.h"
#include "protocol/protocolclient.h"
#include "protocolclientpeer.h"

namespace {

using kozutest::SimDevice;
using kozutest::SimRule;
using namespace pollingtest;
using Peer = ProtocolClientTestPeer;

const QString kNobodyAddress = QStringLiteral("127.0.3.3");
constexpr int kShortPauseMs = 150;

// What the client tells the main window. The state slot deletes every state
// it receives, as the window's does.
struct Recorder {
    explicit Recorder(protocolClient& client) {
        QObject::connect(&client, &protocolClient::sendScanStatus,
                         [this](KozuMfpGetDeviceStateResult* state, bool restart) {
                             states.append({state != nullptr, restart});
                             sizes.append(protocolClient::OriginalSize.get());
                             delete state;
                         });
        QObject::connect(&client, &protocolClient::sendScanErrorCode,
                         [this](QString state, QString) { codes.append(state); });
    }
    int answered() const {
        int count = 0;
        for (const auto& state : states) {
            count += state.first ? 1 : 0;
        }
        return count;
    }

    QVector<QPair<bool, bool>> states;  // (a state came, isRestart)
    QStringList sizes;
    QStringList codes;
};

class ProtocolStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        iniPath = dir.filePath(QStringLiteral("kozuScanConfig.ini"));
        // Clients are made in test mode, so that nothing polls before the
        // test has shortened the pauses.
        resetStore(iniPath, "yes");
    }

    // A network client that polls with short pauses.
    static std::unique_ptr<protocolClient> polledClient(const QString& address,
                                                        int pauseMs = kShortPauseMs) {
        auto client =
            std::make_unique<protocolClient>(QStringLiteral("net;Norvale.RLU-QJ8.A1;") + address);
        client->setStatusPollTiming({pauseMs, pauseMs, pauseMs});
        client->setTestMode(false);
        client->startQueryTh();
        return client;
    }

    QTemporaryDir dir;
    QString iniPath;
};

TEST_F(ProtocolStatusTest, PollingRelaysEveryStateToTheSlotThatDeletesIt) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    ASSERT_TRUE(sim.setRules(
        {SimRule(kStateType)
             .nth(1)
             .jsonMerge({{"PlatenSource", "A4"}, {"FeederSource", "unknown"}}),
         SimRule(kStateType).nth(2).jsonMerge({{"PlatenSource", "a5"}, {"FeederSource", "b5"}}),
         SimRule(kStateType)
             .nth(3)
             .jsonMerge({{"PlatenSource", "unknown"}, {"FeederSource", "unknown"}})}));
    protocolClient::OriginalSize.set(QStringLiteral("before"));

    auto client = polledClient(sim.address());
    Recorder rec(*client);
    ASSERT_TRUE(spinUntil([&rec] { return rec.answered() >= 3; }));
    client->stopQueryTh();
    EXPECT_TRUE(Peer::queryStopped(*client));

    // The first report reads the configuration first.
    EXPECT_EQ(framesOf(sim, kConfigType), 1);
    EXPECT_EQ(str(rec.codes.first()), "run");
    for (const auto& state : rec.states) {
        EXPECT_TRUE(state.first);
        EXPECT_FALSE(state.second);
    }
    // The feeder's size wins when both are known; both unknown keep the last.
    EXPECT_EQ(str(rec.sizes.mid(0, 3).join(',')), "A4,b5,b5");

    // Nothing is asked once the stop has returned.
    const int asked = framesOf(sim, kStateType);
    spinFor(3 * kShortPauseMs);
    EXPECT_EQ(framesOf(sim, kStateType), asked);
}

TEST_F(ProtocolStatusTest, ThirdFailedRequestEndsPollingAndALaterStopDoesNotWait) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    const QByteArray broken = QByteArray::fromHex("0000");
    ASSERT_TRUE(sim.setRules({SimRule(kStateType).nth(3).trailer(broken),
                              SimRule(kStateType).nth(4).trailer(broken),
                              SimRule(kStateType).nth(5).trailer(broken)}));

    auto client = polledClient(sim.address());
    Recorder rec(*client);
    ASSERT_TRUE(spinUntil([&client] { return Peer::queryStopped(*client); }));
    EXPECT_EQ(framesOf(sim, kStateType), 5);
    // Two states, then the give-up: the own session is dropped and the
    // window is told once.
    EXPECT_EQ(rec.answered(), 2);
    EXPECT_EQ(str(rec.codes.join(',')), "run,run,disconnect");
    EXPECT_FALSE(client->hasSession());

    QElapsedTimer clock;
    clock.start();
    client->stopQueryTh();
    client->exitWithStopThQuery();
    EXPECT_LT(clock.elapsed(), 2000);
    spinFor(3 * kShortPauseMs);
    EXPECT_EQ(framesOf(sim, kStateType), 5);
    EXPECT_EQ(rec.states.size(), 2);
}

TEST_F(ProtocolStatusTest, StopAndWaitFollowTheRequests) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    {
        SCOPED_TRACE("start, then stop at once");
        auto client = polledClient(sim.address());
        client->stopQueryTh();
        EXPECT_TRUE(Peer::queryStopped(*client));
        const int asked = framesOf(sim, kStateType);
        EXPECT_LE(asked, 1);
        spinFor(3 * kShortPauseMs);
        EXPECT_EQ(framesOf(sim, kStateType), asked);
    }
    {
        SCOPED_TRACE("test mode");
        auto client = polledClient(sim.address());
        client->stopQueryTh();
        client->setTestMode(true);
        const int opened = eventsNamed(sim, "open");
        client->startQueryTh();
        EXPECT_TRUE(Peer::queryStopped(*client));
        client->stopQueryTh();
        client->exitWithStopThQuery();
        spinFor(3 * kShortPauseMs);
        EXPECT_EQ(eventsNamed(sim, "open"), opened);
    }
    {
        SCOPED_TRACE("a continued scan leaves nothing to wait for");
        // A long pause: a stop that waited would wait for it.
        auto client = polledClient(sim.address(), 3000);
        ASSERT_TRUE(spinUntil([&sim] { return framesOf(sim, kStateType) > 0; }));
        const int closed = eventsNamed(sim, "close");
        Peer::setScanMode(*client, QStringLiteral("continue"));
        client->stopQueryTh();
        client->exitWithStopThQuery();
        // The run is still in its pause: its session is open.
        EXPECT_EQ(eventsNamed(sim, "close"), closed);
    }
    {
        SCOPED_TRACE("only network devices are polled on request");
        protocolClient client(QStringLiteral("scan-winUsbHandle-usb;scan-winUsbHandle-usb;x"));
        client.setTestMode(false);
        client.startQueryTh();
        EXPECT_FALSE(client.isStatusThreadRunning());
    }
}

TEST_F(ProtocolStatusTest, RestartMarksOnlyTheFirstAnsweredReportAfterIt) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    auto client = polledClient(sim.address());
    Recorder rec(*client);
    ASSERT_TRUE(spinUntil([&rec] { return rec.answered() >= 1; }));
    const int before = rec.states.size();
    client->getReStartUsbQueryTh();
    ASSERT_TRUE(spinUntil([&rec, before] { return rec.states.size() >= before + 3; }));
    client->stopQueryTh();

    for (int i = 0; i < rec.states.size(); ++i) {
        EXPECT_EQ(rec.states[i].second, i == before) << "report " << i;
    }
    // The restart also reads the configuration again.
    EXPECT_EQ(framesOf(sim, kConfigType), 2);
}

TEST_F(ProtocolStatusTest, StatesThatCannotBeShownAreReleased) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    const auto deliver = [](protocolClient& client) {
        auto* state = new KozuMfpGetDeviceStateResult(QStringLiteral("{}"));
        ASSERT_TRUE(QMetaObject::invokeMethod(&client, "netGetThScanStatus", Qt::DirectConnection,
                                              Q_ARG(KozuMfpGetDeviceStateResult*, state),
                                              Q_ARG(bool, true)));
    };
    {
        SCOPED_TRACE("the own session does not connect");
        protocolClient client(QStringLiteral("net;Norvale.RLU-QJ8.A1;") + kNobodyAddress);
        Recorder rec(client);
        deliver(client);
        EXPECT_TRUE(rec.states.isEmpty());
        EXPECT_EQ(str(rec.codes.join(',')), "disconnect");
    }
    {
        SCOPED_TRACE("nobody receives states");
        protocolClient client(QStringLiteral("net;Norvale.RLU-QJ8.A1;") + sim.address());
        deliver(client);
    }
    {
        SCOPED_TRACE("the client ends with states still queued for it");
        auto client = polledClient(sim.address());
        Recorder rec(*client);
        ASSERT_TRUE(spinUntil([&sim] { return framesOf(sim, kStateType) >= 3; }));
        // Reports queue up while this thread handles no events.
        const int asked = framesOf(sim, kStateType);
        while (framesOf(sim, kStateType) < asked + 3) {
            QThread::msleep(20);
        }
        client.reset();
    }
    // LeakSanitizer tells whether a state was lost on the way.
}

// A report that was under way when polling stopped arrives after the scan
// task took the session: it must not connect or use that session from the
// window's thread while the task works with it on its own.
TEST_F(ProtocolStatusTest, AReportOfAStoppedRunLeavesTheScanSessionAlone) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    auto client = polledClient(sim.address());
    Recorder rec(*client);
    ASSERT_TRUE(spinUntil([&rec] { return rec.answered() >= 1; }));
    client->exitWithStopThQuery();
    spinFor(3 * kShortPauseMs);
    const int reported = rec.states.size();

    Peer::beginExchange(*client);
    KozuMfpClinet* scanSession = Peer::scanSession(*client);
    ASSERT_NE(scanSession, nullptr);
    const int opened = eventsNamed(sim, "open");
    auto* late = new KozuMfpGetDeviceStateResult(QStringLiteral("{}"));
    ASSERT_TRUE(QMetaObject::invokeMethod(client.get(), "netGetThScanStatus", Qt::DirectConnection,
                                          Q_ARG(KozuMfpGetDeviceStateResult*, late),
                                          Q_ARG(bool, true)));
    EXPECT_FALSE(scanSession->IsConnected());
    EXPECT_EQ(eventsNamed(sim, "open"), opened);
    EXPECT_EQ(rec.states.size(), reported);
    EXPECT_EQ(Peer::session(*client), scanSession);
}

TEST_F(ProtocolStatusTest, ScanPausesPollingAndItsEndHandlingStartsItAgain) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    ASSERT_TRUE(sim.setScanner(kozutest::ScannerProfile().startedPolls(5)));
    ShortScanWaits shortWaits;
    auto client = polledClient(sim.address());
    Recorder rec(*client);
    ASSERT_TRUE(spinUntil([&rec] { return rec.answered() >= 1; }));

    struct Outcome {
        bool paused = false;
        bool scanned = false;
        int statesAskedDuringScan = -1;
        bool returned = false;
    };
    protocolClient& c = *client;
    const QString folder = dir.path();
    PoolTask<Outcome> scan([&c, &sim, folder] {
        Outcome out;
        out.paused = Peer::pauseForScan(c);
        const int asked = framesOf(sim, kStateType);
        Peer::beginExchange(c);
        KozuMfpClinet* session = Peer::scanSession(c);
        if (session->ConnectDevice()) {
            KozuMfpScanStartParam param = scanParam();
            QVector<QString> files;
            std::unique_ptr<KozuMfpGetFileResult> result(session->ScanFile(&param, folder, files));
            out.scanned = result && result->ErrorCode == 0 && files.size() == 1;
        }
        out.statesAskedDuringScan = framesOf(sim, kStateType) - asked;
        out.returned = c.scanFailRetWithThreadRestart(true, out.scanned);
        // A network task ends its session itself.
        Peer::dropSession(c);
        return out;
    });
    ASSERT_TRUE(scan.wait());
    const Outcome out = scan.result();
    EXPECT_TRUE(out.paused);
    EXPECT_TRUE(out.scanned);
    EXPECT_EQ(out.statesAskedDuringScan, 0);
    EXPECT_TRUE(out.returned);

    // Polling runs again.
    EXPECT_FALSE(Peer::queryStopped(*client));
    const int answered = rec.answered();
    EXPECT_TRUE(spinUntil([&rec, answered] { return rec.answered() >= answered + 2; }));
    client->stopQueryTh();
}

TEST_F(ProtocolStatusTest, ScanWaitEndsAtOnceWhereNoRunSendsAStopResult) {
    resetStore(iniPath, "no");
    const QString missing = dir.filePath(QStringLiteral("gone/lp0"));
    QVector<QString> infos = {
        QStringLiteral("scan-winUsbHandle-usb;scan-winUsbHandle-usb;"
                       "\\\\?\\usb#vid_206d&pid_0295#1#{0}"),
        QStringLiteral("linuxUsb;linuxUsb;") + missing,
    };
#if KOZU_WINDOWS_BUILD
    infos.append(QString());
#else
    // A printer device file that is there: the watch goes on until stopped.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("dev/usb")));
    const QString present = dir.filePath(QStringLiteral("dev/usb/lp0"));
    {
        QFile file(present);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    infos.append(QStringLiteral("linuxUsb;linuxUsb;") + present);
#endif
    for (const QString& info : infos) {
        SCOPED_TRACE(str(info));
        protocolClient client(info);
        client.setStatusPollTiming({kShortPauseMs, kShortPauseMs, kShortPauseMs});
        spinFor(2 * kShortPauseMs);
        QElapsedTimer clock;
        clock.start();
        PoolTask<bool> pause([&client] { return Peer::pauseForScan(client); });
        ASSERT_TRUE(pause.wait());
        EXPECT_TRUE(pause.result());
        // The first pause of a watch begun at construction may be a whole
        // default one; the bound of the wait is minutes.
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_TRUE(Peer::queryStopped(client));
    }
}

TEST_F(ProtocolStatusTest, UsbRemovalWaitsForTheScanToEnd) {
    const QString info = QStringLiteral("scan-winUsb;") + kNobodyAddress + QLatin1Char(';');
    const auto removed = [](protocolClient& client, bool isScan) { client.usbExit(isScan, false); };
    {
        SCOPED_TRACE("outside a scan, with no cancel running");
        protocolClient client(info);
        client.usbExit(false, false);
        client.usbExit(false, true);
        EXPECT_FALSE(Peer::usbDetached(client));
        removed(client, false);
        EXPECT_TRUE(Peer::usbDetached(client));
        EXPECT_TRUE(Peer::queryStopped(client));
    }
    {
        SCOPED_TRACE("during a scan");
        protocolClient client(info);
        Peer::beginExchange(client);
        Peer::scanSession(client);
        PoolTask<bool> end([&client] {
            QThread::msleep(300);
            return client.scanFailRetWithThreadRestart(false, true);
        });
        // Returns once the scan's end handling has dropped the USB session.
        removed(client, true);
        EXPECT_TRUE(Peer::usbDetached(client));
        EXPECT_FALSE(client.hasSession());
        ASSERT_TRUE(end.wait());
        EXPECT_TRUE(end.result());
    }
}

}  // namespace

namespace {

KozuMfpGetDeviceStateResult* madeState(const char* platen, const char* feeder) {
    return new KozuMfpGetDeviceStateResult(
        QString(R"({"PlatenSource":"%1","FeederSource":"%2","DeviceState":"Ready"})")
            .arg(QLatin1String(platen), QLatin1String(feeder)));
}

// Everything the handlers tell the main window; the state slot deletes every
// state it receives, as the window's does.
struct UsbReports {
    explicit UsbReports(protocolClient& client) {
        QObject::connect(&client, &protocolClient::sendScanStatus,
                         [this](KozuMfpGetDeviceStateResult* state, bool restart) {
                             states.append({state != nullptr, restart});
                             delete state;
                         });
        QObject::connect(&client, &protocolClient::sendScanErrorCode,
                         [this](QString state, QString code) {
                             codes.append({state, code});
                         });
    }
    QVector<QPair<bool, bool>> states;  // (a state came, isRestart)
    QVector<QPair<QString, QString>> codes;
};

// A device word the handlers' set-up step can never reach.
const QString kUnreachableUsb = QStringLiteral("scan-winUsb;127.0.3.4;");

}  // namespace

#if !KOZU_WINDOWS_BUILD

TEST_F(ProtocolStatusTest, LibusbStatesSetUpOnceAndKeepThePageSourceSize) {
    protocolClient client(kUnreachableUsb);
    UsbReports reports(client);
    ASSERT_TRUE(Peer::configPending(client));
    Peer::setRestartFlag(client, true);

    // A poll without a state changes neither flag.
    Peer::libusbState(client, nullptr, true);
    ASSERT_EQ(reports.states.size(), 1);
    EXPECT_EQ(reports.states.at(0), qMakePair(false, true));
    EXPECT_TRUE(Peer::restartFlag(client));
    EXPECT_TRUE(Peer::configPending(client));

    struct Case {
        const char* platen;
        const char* feeder;
        const char* kept;
    } cases[] = {
        {"a4", "unknown", "a4"},
        {"a4", "b5", "b5"},  // the feeder wins
        {"unknown", "unknown", "b5"},
        {"unknown", "letter", "letter"},
    };
    protocolClient::OriginalSize.set(QStringLiteral("A4"));
    int answered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platen + std::string("/") + c.feeder);
        const int codesBefore = reports.codes.size();
        Peer::libusbState(client, madeState(c.platen, c.feeder), true);
        ++answered;
        ASSERT_EQ(reports.states.size(), 1 + answered);
        // The first answered state runs the set-up (which cannot reach this
        // device and says so) and carries the restart mark; later ones
        // neither.
        EXPECT_EQ(reports.states.last(), qMakePair(true, answered == 1));
        EXPECT_EQ(reports.codes.size() > codesBefore, answered == 1);
        EXPECT_FALSE(Peer::configPending(client));
        EXPECT_FALSE(Peer::restartFlag(client));
        EXPECT_EQ(protocolClient::OriginalSize.get(), QString::fromLatin1(c.kept));
    }
}

TEST_F(ProtocolStatusTest, LibusbGiveUpDropsTheSessionAndReportsDisconnect) {
    protocolClient client(kUnreachableUsb);
    UsbReports reports(client);
    ASSERT_NE(Peer::scanSession(client), nullptr);
    ASSERT_TRUE(client.hasSession());
    Peer::libusbState(client, nullptr, false);
    EXPECT_FALSE(client.hasSession());
    EXPECT_TRUE(reports.states.isEmpty());
    ASSERT_EQ(reports.codes.size(), 1);
    EXPECT_EQ(reports.codes.at(0).first, QStringLiteral("disconnect"));
    EXPECT_EQ(reports.codes.at(0).first, client.languageTexts().strDisconnect);
    EXPECT_TRUE(reports.codes.at(0).second.isEmpty());
    // Without a session the report is the same.
    Peer::libusbState(client, nullptr, false);
    EXPECT_EQ(reports.codes.size(), 2);
}

TEST_F(ProtocolStatusTest, WinUsbHandlerOfThisBuildOnlyLogs) {
    protocolClient client(kUnreachableUsb);
    UsbReports reports(client);
    Peer::winUsbState(client, madeState("a4", "unknown"));
    EXPECT_TRUE(reports.states.isEmpty());
    EXPECT_TRUE(reports.codes.isEmpty());
    EXPECT_TRUE(Peer::configPending(client));
}

#else

TEST_F(ProtocolStatusTest, WinUsbStatesSetUpOnceAndKeepTheRestartMark) {
    protocolClient client(kUnreachableUsb);
    UsbReports reports(client);
    Peer::setRestartFlag(client, true);
    protocolClient::OriginalSize.set(QStringLiteral("A4"));

    // The first state only brings the set-up: no report of it.
    Peer::winUsbState(client, madeState("b5", "unknown"));
    EXPECT_FALSE(Peer::configPending(client));
    EXPECT_TRUE(reports.states.isEmpty());
    EXPECT_EQ(protocolClient::OriginalSize.get(), QStringLiteral("A4"));

    Peer::winUsbState(client, madeState("a4", "unknown"));
    Peer::winUsbState(client, madeState("a4", "letter"));
    Peer::winUsbState(client, nullptr);
    // The restart mark is read, never cleared.
    const QVector<QPair<bool, bool>> expected{{true, true}, {true, true}, {false, true}};
    EXPECT_EQ(reports.states, expected);
    EXPECT_TRUE(Peer::restartFlag(client));
    EXPECT_EQ(protocolClient::OriginalSize.get(), QStringLiteral("letter"));
}

TEST_F(ProtocolStatusTest, LibusbHandlerOfThisBuildOnlyLogs) {
    protocolClient client(kUnreachableUsb);
    UsbReports reports(client);
    ASSERT_NE(Peer::scanSession(client), nullptr);
    Peer::libusbState(client, madeState("a4", "unknown"), true);
    Peer::libusbState(client, nullptr, false);
    EXPECT_TRUE(reports.states.isEmpty());
    EXPECT_TRUE(reports.codes.isEmpty());
    EXPECT_TRUE(client.hasSession());
}

#endif
