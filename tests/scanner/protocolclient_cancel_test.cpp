// The cancel task and the end handling of a scan task, against the
// simulated device: the network cancel over a session of its own with the
// running task's id, never an earlier task's; the USB cancel handing over
// with the ending scan on the scan's session; a USB cancel without a
// session, without a reply or after a removal; the end handling by
// connection word; and a cancel racing the end handling for the session.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

#include "kozumfpclinet.h"
#include "kozumfpresults.h"
#include "pollingtestkit.h"
#include "protocol/protocolclient.h"
#include "protocolclientpeer.h"

namespace {

using kozutest::ScannerProfile;
using kozutest::SimDevice;
using kozutest::SimRule;
using namespace pollingtest;
using Peer = ProtocolClientTestPeer;

const QString kNobodyAddress = QStringLiteral("127.0.3.4");
// State queries a scan task stays STARTED for: it runs until cancelled.
constexpr int kLongTaskPolls = 100000;

QString taskIdOf(const QJsonObject& frame) {
    return QJsonDocument::fromJson(frame.value("json").toString().toUtf8())
        .object()
        .value("TaskId")
        .toString();
}

// A scan task as the scan session runs it, on a pool thread: the session
// under the guard, the exchange marked as running, the library's scan, and
// the end handling. A network task then ends its session.
class ScanTask {
public:
    ScanTask(protocolClient& client, const QString& folder, bool network)
        : m_task([&client, folder, network] {
              Peer::beginExchange(client);
              KozuMfpClinet* session = Peer::scanSession(client);
              int code = -1;
              if (session->ConnectDevice()) {
                  KozuMfpScanStartParam param = scanParam();
                  QVector<QString> files;
                  std::unique_ptr<KozuMfpGetFileResult> result(
                      session->ScanFile(&param, folder, files));
                  code = result ? result->ErrorCode : -2;
              }
              client.scanFailRetWithThreadRestart(false, code == 0);
              if (network) {
                  Peer::dropSession(client);
              }
              return code;
          }) {}
    bool wait() const { return m_task.wait(); }
    int code() const { return m_task.result(); }

private:
    PoolTask<int> m_task;
};

class ProtocolCancelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // No status polling: the tests here are about the scan's session.
        resetStore(dir.filePath(QStringLiteral("kozuScanConfig.ini")), "yes");
        ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    }

    QString netInfo() const { return QStringLiteral("net;Norvale.RLU-QJ8.A1;") + sim.address(); }
    // A USB word whose empty device path makes the session reach the device
    // over TCP at the address in the second field.
    QString usbInfo(const char* word = "scan-winUsb") const {
        return QString::fromLatin1(word) + QLatin1Char(';') + sim.address() + QLatin1Char(';');
    }
    bool waitForTaskStarted() const {
        return sim.waitForFrame(0x0301, 1, kEventWaitMs).has_value();
    }

    QTemporaryDir dir;
    SimDevice sim;
    ShortScanWaits shortWaits;
};

TEST_F(ProtocolCancelTest, NetworkCancelSendsTheRunningTaskIdOverASessionOfItsOwn) {
    ASSERT_TRUE(sim.setScanner(ScannerProfile().startedPolls(kLongTaskPolls)));
    protocolClient client(netInfo());
    int cancelMessages = 0;
    QObject::connect(&client, &protocolClient::sigSendCacelScanMsg,
                     [&cancelMessages](bool) { ++cancelMessages; });

    ScanTask scan(client, dir.path(), true);
    ASSERT_TRUE(waitForTaskStarted());
    const QString taskId = Peer::session(client)->getScanTaskID();
    ASSERT_FALSE(taskId.isEmpty());
    PoolTask<bool> cancel([&client] { return client.cacelScanWithThread(1); });
    ASSERT_TRUE(cancel.wait());
    EXPECT_TRUE(cancel.result());
    ASSERT_TRUE(scan.wait());
    EXPECT_NE(scan.code(), 0);

    const auto starts = sim.receivedFrames(kScanStartType);
    const auto cancels = sim.receivedFrames(kScanCancelType);
    ASSERT_EQ(starts.size(), 1);
    ASSERT_GE(cancels.size(), 1);
    const QJsonObject& sent = cancels.first();
    EXPECT_EQ(str(taskIdOf(sent)), str(taskId));
    EXPECT_NE(sent.value("conn").toInt(), starts.first().value("conn").toInt());
    EXPECT_EQ(cancelMessages, 0);
    // Stays set until the next scan task starts.
    EXPECT_TRUE(Peer::cancelRequested(client));
    EXPECT_TRUE(Peer::queryStopped(client));
}

TEST_F(ProtocolCancelTest, NetworkCancelNeverSendsAnEarlierTasksId) {
    ASSERT_TRUE(sim.setScanner(ScannerProfile()));
    protocolClient client(netInfo());

    // A task that ended: its session still holds its id until the task
    // drops it, and afterwards there is none.
    PoolTask<bool> scan([&client, this] {
        Peer::beginExchange(client);
        KozuMfpClinet* session = Peer::scanSession(client);
        KozuMfpScanStartParam param = scanParam();
        QVector<QString> files;
        std::unique_ptr<KozuMfpGetFileResult> result(
            session->ConnectDevice() ? session->ScanFile(&param, dir.path(), files) : nullptr);
        return client.scanFailRetWithThreadRestart(false, result && result->ErrorCode == 0);
    });
    ASSERT_TRUE(scan.wait());
    ASSERT_TRUE(scan.result());
    ASSERT_FALSE(Peer::session(client)->getScanTaskID().isEmpty());

    EXPECT_FALSE(client.cacelScanWithThread(1));
    Peer::dropSession(client);
    EXPECT_FALSE(client.cacelScanWithThread(2));
    const auto cancels = sim.receivedFrames(kScanCancelType);
    ASSERT_EQ(cancels.size(), 2);
    for (const QJsonObject& sent : cancels) {
        EXPECT_EQ(str(taskIdOf(sent)), "");
    }

    // No device at the address: the end handling runs, polling stays off.
    protocolClient nobody(QStringLiteral("net;Norvale.RLU-QJ8.A1;") + kNobodyAddress);
    QStringList codes;
    QObject::connect(&nobody, &protocolClient::sendScanErrorCode,
                     [&codes](QString state, QString text) { codes.append(state + '/' + text); });
    Peer::beginExchange(nobody);
    EXPECT_FALSE(nobody.cacelScanWithThread(1));
    EXPECT_EQ(str(codes.join(',')), "disconnect/Device connection failed");
    EXPECT_TRUE(Peer::scanTaskFinished(nobody));
    EXPECT_TRUE(Peer::queryStopped(nobody));
}

TEST_F(ProtocolCancelTest, UsbCancelHandsOverWithTheEndingScanOnItsSession) {
    ASSERT_TRUE(sim.setScanner(ScannerProfile().startedPolls(kLongTaskPolls)));
    protocolClient client(usbInfo());
    ScanTask scan(client, dir.path(), false);
    ASSERT_TRUE(waitForTaskStarted());
    const QString taskId = Peer::session(client)->getScanTaskID();
    ASSERT_FALSE(taskId.isEmpty());

    PoolTask<bool> cancel([&client] { return client.cacelScanWithThread(1); });
    ASSERT_TRUE(cancel.wait());
    ASSERT_TRUE(scan.wait());
    // The scan stopped on the session's flag; the cancel then went out over
    // the scan's own session with its task id, and the end handling dropped
    // the session only after it.
    const auto cancels = sim.receivedFrames(kScanCancelType);
    ASSERT_GE(cancels.size(), 1);
    const int scanConn = sim.receivedFrames(kScanStartType).first().value("conn").toInt();
    for (const QJsonObject& sent : cancels) {
        EXPECT_EQ(sent.value("conn").toInt(), scanConn);
        EXPECT_EQ(str(taskIdOf(sent)), str(taskId));
    }
    EXPECT_FALSE(client.hasSession());
    EXPECT_FALSE(Peer::usbCancelRunning(client));
    EXPECT_FALSE(Peer::cancelRequested(client));
}

TEST_F(ProtocolCancelTest, UsbCancelWithoutSessionWithoutReplyOrAfterRemoval) {
    ASSERT_TRUE(sim.setScanner(ScannerProfile()));
    {
        SCOPED_TRACE("no scan session");
        protocolClient client(usbInfo("linuxUsbKozu"));
        ASSERT_FALSE(client.hasSession());
        EXPECT_FALSE(client.cacelScanWithThread(1));
        // Made, connected, sent the empty id, and kept as the scan session.
        const auto cancels = sim.receivedFrames(kScanCancelType);
        ASSERT_EQ(cancels.size(), 1);
        EXPECT_EQ(str(taskIdOf(cancels.first())), "");
        EXPECT_TRUE(client.hasSession());
        EXPECT_FALSE(Peer::usbCancelRunning(client));
    }
    {
        SCOPED_TRACE("no reply to the cancel");
        ASSERT_TRUE(sim.addRule(SimRule(kScanCancelType).trailer(QByteArray::fromHex("0000"))));
        protocolClient client(usbInfo());
        int stopTimer = 0;
        QObject::connect(&client, &protocolClient::sigSendCacelScanMsg,
                         [&stopTimer](bool stop) { stopTimer += stop ? 1 : 0; });
        ASSERT_TRUE(Peer::scanSession(client)->ConnectDevice());
        Peer::setFiles(client, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        EXPECT_FALSE(client.cacelScanWithThread(1));
        EXPECT_TRUE(Peer::files(client).isEmpty());
        ASSERT_TRUE(spinUntil([&stopTimer] { return stopTimer == 1; }));
        EXPECT_FALSE(Peer::usbCancelRunning(client));
        ASSERT_TRUE(sim.clearRules());
    }
    {
        SCOPED_TRACE("the device was removed while the cancel waited");
        protocolClient client(usbInfo());
        Peer::beginExchange(client);
        Peer::scanSession(client);
        const int sent = framesOf(sim, kScanCancelType);
        PoolTask<bool> cancel([&client] { return client.cacelScanWithThread(1); });
        ASSERT_TRUE(spinUntil([&client] { return Peer::usbCancelRunning(client); }));
        PoolTask<bool> end([&client] {
            QThread::msleep(300);
            return client.scanFailRetWithThreadRestart(false, false);
        });
        // The removal waits for the cancel, which waits for the scan's end.
        client.usbExit(false, false);
        EXPECT_FALSE(Peer::usbCancelRunning(client));
        ASSERT_TRUE(cancel.wait());
        ASSERT_TRUE(end.wait());
        EXPECT_FALSE(cancel.result());
        EXPECT_EQ(framesOf(sim, kScanCancelType), sent);
        EXPECT_FALSE(Peer::cancelRequested(client));
        EXPECT_FALSE(client.hasSession());
    }
}

TEST_F(ProtocolCancelTest, EndHandlingReleasesOrKeepsTheSessionAndRestartsPolling) {
    struct Case {
        const char* what;
        const char* word;
        bool testMode;
        bool nextScanDialog;
        bool keepForNextPage;
        bool restart;
        bool result;
        bool sessionAfter;
        bool pollingRequested;
    };
    const Case cases[] = {
        {"USB session ends with the task", "scan-winUsb", false, false, false, true, true, false,
         false},
        {"USB continued scan keeps it for the next page", "linuxUsbKozu", false, true, true, false,
         false, true, false},
        {"USB continued scan whose chain ended", "scan-winUsb", false, true, false, true, true,
         false, false},
        {"network restarts polling", "net", false, false, false, true, false, true, true},
        {"network without restart", "net", false, false, false, false, true, true, false},
        {"network in test mode", "net", true, false, false, true, true, true, false},
        {"printer device file restarts polling", "linuxUsb", false, false, false, true, true, true,
         true},
        {"WinUSB handle word restarts polling", "scan-winUsbHandle-usb", false, false, false, true,
         false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        protocolClient client(QString::fromLatin1(c.word) + ";" + kNobodyAddress + ";");
        client.setTestMode(c.testMode);
        int requests = 0;
        QObject::connect(
            &client, &protocolClient::doStartGetScanStatus, &client, [&requests] { ++requests; },
            Qt::DirectConnection);
        Peer::beginExchange(client);
        Peer::scanSession(client);
        Peer::setContinuedScan(client, c.nextScanDialog, c.keepForNextPage);

        EXPECT_EQ(client.scanFailRetWithThreadRestart(c.restart, c.result), c.result);
        EXPECT_EQ(client.hasSession(), c.sessionAfter);
        EXPECT_EQ(requests > 0, c.pollingRequested);
        EXPECT_EQ(Peer::queryStopped(client), !c.pollingRequested);
        EXPECT_TRUE(Peer::scanTaskFinished(client));
    }
}

// A cancel that starts just as the end handling drops the USB session must
// use the session it found or one of its own, never a deleted one (the
// sanitizer build tells).
TEST_F(ProtocolCancelTest, CancelAndEndHandlingNeverRaceOnTheSession) {
    constexpr int kRounds = 10;
    ASSERT_TRUE(sim.setScanner(ScannerProfile()));
    protocolClient client(usbInfo());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Peer::beginExchange(client);
        Peer::scanSession(client);
        PoolTask<bool> cancel([&client] { return client.cacelScanWithThread(1); });
        PoolTask<bool> end([&client, round] {
            QThread::usleep(static_cast<unsigned long>((round % 5) * 200));
            return client.scanFailRetWithThreadRestart(false, true);
        });
        ASSERT_TRUE(cancel.wait());
        ASSERT_TRUE(end.wait());
        EXPECT_TRUE(end.result());
        EXPECT_FALSE(Peer::usbCancelRunning(client));
    }
}

}  // namespace
