// The status worker alone, in a thread of its own, against the simulated
// device: the pause after each request, the end of a run at its third
// failed request in all, the stop during a pause and before the first
// request, a start request during a run, the words without a loop, the
// device-file watch and the set-up's device type.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "eventwait.h"
#include "kozumfpresults.h"
#include "pollingtestkit.h"
#include "threadgetscanstatus.h"

namespace {

using kozutest::SimDevice;
using kozutest::SimRule;
using namespace pollingtest;

// No device listens here: the simulated devices take 127.0.0.N.
const QString kNobodyAddress = QStringLiteral("127.0.3.2");
constexpr int kShortPauseMs = 150;

kozu::scanner::StatusPollTiming shortTiming(int ms = kShortPauseMs) {
    return {ms, ms, ms};
}

// A worker in its own thread; its reports are recorded in the test thread,
// where the receiving slots delete the states as the client's do.
class WorkerBed {
public:
    explicit WorkerBed(const QString& info, int pauseMs = kShortPauseMs)
        : worker(new threadGetScanStatus(info, nullptr)) {
        worker->setPollTiming(shortTiming(pauseMs));
        worker->moveToThread(&thread);
        QObject::connect(worker, &threadGetScanStatus::netSendthScanStatus, &receiver,
                         [this](KozuMfpGetDeviceStateResult* state, bool ok) {
                             events.append(state ? "state" : (ok ? "null-ok" : "null"));
                             delete state;
                         });
        QObject::connect(worker, &threadGetScanStatus::winUsbSendthScanStatus, &receiver,
                         [this](KozuMfpGetDeviceStateResult* state) {
                             events.append(state ? "winusb-state" : "winusb-null");
                             delete state;
                         });
        QObject::connect(worker, &threadGetScanStatus::linuxLibUsbthScanStatus, &receiver,
                         [this](KozuMfpGetDeviceStateResult* state, bool) {
                             events.append(state ? "libusb-state" : "libusb-null");
                             delete state;
                         });
        QObject::connect(worker, &threadGetScanStatus::linuxUsbSendthScanStatus, &receiver,
                         [this](bool exists) { events.append(exists ? "file" : "no-file"); });
        QObject::connect(worker, &threadGetScanStatus::sendStopThScanStatusResult, &receiver,
                         [this](bool ok) { events.append(ok ? "stop" : "stop-false"); });
        QObject::connect(worker, &threadGetScanStatus::queryRunDone, &receiver,
                         [this] { events.append("done"); });
        thread.start();
    }

    ~WorkerBed() {
        worker->stopQueryDeviceStatus();
        thread.quit();
        thread.wait();
        delete worker;
        // Reports still queued carry states the slots release.
        QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    }

    // As the protocol client requests a run.
    void requestRun() {
        worker->clearStopQuery();
        QMetaObject::invokeMethod(worker, "queryScanStatus", Qt::QueuedConnection);
    }
    void stop() { worker->stopQueryDeviceStatus(); }
    int count(const char* name) const { return events.count(QString::fromLatin1(name)); }
    bool waitFor(const char* name, int times = 1) {
        return spinUntil([this, name, times] { return count(name) >= times; });
    }

    threadGetScanStatus* worker;
    QThread thread;
    QObject receiver;
    QStringList events;
};

class StatusWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        resetStore(dir.filePath(QStringLiteral("kozuScanConfig.ini")));
    }
    QTemporaryDir dir;
};

TEST_F(StatusWorkerTest, NetworkRunAsksAgainAfterEachPauseAndHandsOnEveryState) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    WorkerBed bed(QStringLiteral("net;Norvale.RLU-QJ8.A1;") + sim.address());
    bed.requestRun();
    ASSERT_TRUE(bed.waitFor("state", 3));
    bed.stop();
    ASSERT_TRUE(bed.waitFor("done"));

    const QVector<QJsonObject> frames = sim.receivedFrames(kStateType);
    ASSERT_EQ(frames.size(), bed.count("state"));
    for (int i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(str(frames[i].value("json").toString()),
                  R"({"Keywords":"all","CheckMachineState":true})");
        if (i > 0) {
            // At least the pause lies between two requests (both times are
            // the device's own clock).
            const double gap =
                frames[i].value("ms").toDouble() - frames[i - 1].value("ms").toDouble();
            EXPECT_GE(gap, kShortPauseMs - 5) << "request " << i;
        }
    }
    // The run ends with its stop result, after its last state.
    EXPECT_EQ(str(bed.events.mid(bed.events.size() - 2).join(',')), "stop,done");
    spinFor(3 * kShortPauseMs);
    EXPECT_EQ(framesOf(sim, kStateType), frames.size());
    // One session for the whole run, closed at its end.
    EXPECT_EQ(eventsNamed(sim, "open"), 1);
    EXPECT_TRUE(spinUntil([&sim] { return eventsNamed(sim, "close") == 1; }));
}

TEST_F(StatusWorkerTest, RunEndsAtItsThirdFailedRequestInAll) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    struct Case {
        const char* what;
        QString address;
        QVector<SimRule> rules;
        const char* events;
        int requests;
    };
    const Case cases[] = {
        // A broken frame and a reply that is no JSON fail; a success in
        // between does not reset the count.
        {"fail, answer, fail, answer, fail",
         sim.address(),
         {SimRule(kStateType).nth(1).trailer(QByteArray::fromHex("0000")),
          SimRule(kStateType).nth(3).jsonText("no json"),
          SimRule(kStateType).nth(5).trailer(QByteArray::fromHex("0000"))},
         "state,state,null,stop,done",
         5},
        {"no device at the address", kNobodyAddress, {}, "null,stop,done", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sim.setRules(c.rules));
        const int before = framesOf(sim, kStateType);
        WorkerBed bed(QStringLiteral("net;Norvale.RLU-QJ8.A1;") + c.address);
        bed.requestRun();
        ASSERT_TRUE(bed.waitFor("done"));
        EXPECT_EQ(str(bed.events.join(',')), c.events);
        EXPECT_EQ(framesOf(sim, kStateType) - before, c.requests);
        spinFor(2 * kShortPauseMs);
        EXPECT_EQ(framesOf(sim, kStateType) - before, c.requests);
    }
}

TEST_F(StatusWorkerTest, StopEndsTheRunAfterThePauseInProgressOrBeforeItsFirstRequest) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    const QString info = QStringLiteral("net;Norvale.RLU-QJ8.A1;") + sim.address();
    {
        SCOPED_TRACE("stop during a pause");
        constexpr int kPauseMs = 600;
        WorkerBed bed(info, kPauseMs);
        bed.requestRun();
        ASSERT_TRUE(bed.waitFor("state"));
        QElapsedTimer clock;
        clock.start();
        bed.stop();
        ASSERT_TRUE(bed.waitFor("done"));
        // Within about the pause, far from any wait bound.
        EXPECT_LT(clock.elapsed(), 10 * kPauseMs);
        EXPECT_EQ(str(bed.events.join(',')), "state,stop,done");
        EXPECT_EQ(framesOf(sim, kStateType), 1);
    }
    {
        SCOPED_TRACE("stop before the worker begins the requested run");
        const int opened = eventsNamed(sim, "open");
        WorkerBed bed(info);
        // Hold the status thread so that the run cannot begin yet.
        QSemaphore hold;
        QMetaObject::invokeMethod(
            bed.worker, [&hold] { hold.acquire(); }, Qt::QueuedConnection);
        bed.requestRun();
        bed.stop();
        hold.release();
        ASSERT_TRUE(bed.waitFor("done"));
        EXPECT_EQ(str(bed.events.join(',')), "stop,done");
        EXPECT_EQ(framesOf(sim, kStateType), 1);
        // The session was opened and dropped without a request (the device
        // tells the connection once it gets to it).
        EXPECT_TRUE(kozutest::waitUntil([&] { return eventsNamed(sim, "open") > opened; },
                                        SimDevice::kEventTimeoutMs));
        EXPECT_EQ(eventsNamed(sim, "open"), opened + 1);
        EXPECT_EQ(framesOf(sim, kStateType), 1);
    }
}

TEST_F(StatusWorkerTest, StartRequestDuringARunBeginsNoSecondRun) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    WorkerBed bed(QStringLiteral("net;Norvale.RLU-QJ8.A1;") + sim.address());
    bed.requestRun();
    ASSERT_TRUE(bed.waitFor("state"));
    bed.requestRun();
    // The second call ends at once; the run goes on.
    ASSERT_TRUE(bed.waitFor("done"));
    ASSERT_TRUE(bed.waitFor("state", 3));
    bed.stop();
    ASSERT_TRUE(bed.waitFor("done", 2));
    EXPECT_EQ(bed.count("stop"), 1);
    EXPECT_EQ(eventsNamed(sim, "open"), 1);
}

TEST_F(StatusWorkerTest, ConnectionWordsWithoutALoopEndTheCallAtOnce) {
    const QString words[] = {QString(), QStringLiteral("scan-winUsbHandle-usb;x;y"),
                             QStringLiteral("not-device-connect;;")};
    for (const QString& info : words) {
        SCOPED_TRACE(str(info));
        WorkerBed bed(info);
        bed.requestRun();
        ASSERT_TRUE(bed.waitFor("done"));
        spinFor(2 * kShortPauseMs);
        EXPECT_EQ(str(bed.events.join(',')), "done");
    }
}

TEST_F(StatusWorkerTest, UsbLoopsGiveUpAtTheThirdFailedRequest) {
    struct Case {
        QString info;
        const char* events;
    };
    // No such USB device: every request fails.
    const Case cases[] = {
        {QStringLiteral("scan-winUsb;scan-winUsbHandle-usb;\\\\?\\usb#vid_ffff&pid_fffe#1#{0}"),
         "winusb-null,stop,done"},
        {QStringLiteral("linuxUsbKozu;linuxUsbKozu;ffff&fffe"), "libusb-null,stop,done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.info));
        WorkerBed bed(c.info);
        bed.requestRun();
        ASSERT_TRUE(bed.waitFor("done"));
        EXPECT_EQ(str(bed.events.join(',')), c.events);
    }
}

TEST_F(StatusWorkerTest, DeviceFileLoopReportsWhetherTheFileExistsUntilStopped) {
    const QString path = dir.filePath(QStringLiteral("lp0"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    WorkerBed bed(QStringLiteral("linuxUsb;linuxUsb;") + path);
    bed.requestRun();
    ASSERT_TRUE(bed.waitFor("file", 2));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(bed.waitFor("no-file"));
    bed.stop();
    ASSERT_TRUE(bed.waitFor("done"));
    // No session and no stop result: only the end of the call.
    EXPECT_EQ(bed.count("stop"), 0);
    EXPECT_EQ(str(bed.events.last()), "done");
    const int reports = bed.count("file") + bed.count("no-file");
    spinFor(2 * kShortPauseMs);
    EXPECT_EQ(bed.count("file") + bed.count("no-file"), reports);
}

TEST_F(StatusWorkerTest, SetUpDecidesTheDeviceTypeAndTheSendType) {
    struct Case {
        const char* info;
        const char* storedName;
        const char* storedModelType;
        int deviceType;
        int sendType;
    };
    const Case cases[] = {
        {"net;Norvale.RHA-V6585QH;10.0.0.1", "", "", 2, 0},
        {"net;Norvale.RLU-GJ8Z(Halcy);10.0.0.1", "", "", 4, 0},
        // A GQ name or model type overrides the Tavik type.
        {"net;Norvale.RHA-V6585QH;10.0.0.1", "RLU-GQ8", "", 3, 0},
        {"net;Norvale.RLU-QJ8.A1;10.0.0.1", "", "RLU-GQ8", 3, 0},
        // With neither name nor model type stored nothing is a GQ device.
        {"net;Norvale.RLU-QJ8.A1;10.0.0.1", "", "", 0, 0},
        {"net;Norvale.RLU-HJ85;10.0.0.1", "Norvale.RLU-HJ85", "RLU-HJ85", 0, 1},
        {"linuxUsbKozu;linuxUsbKozu;206d&0295", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        vonnCommon::setDeviceName(QString::fromUtf8(c.storedName));
        vonnCommon::setScanModeType(QString::fromUtf8(c.storedModelType));
        threadGetScanStatus worker(QString::fromUtf8(c.info), nullptr);
        EXPECT_EQ(worker.deviceTypeNumber(), c.deviceType);
        EXPECT_EQ(worker.dataSendType(), c.sendType);
        EXPECT_EQ(str(worker.connectType()), str(QString::fromUtf8(c.info).section(';', 0, 0)));
    }
}

}  // namespace
