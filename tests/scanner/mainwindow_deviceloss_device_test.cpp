// The network device goes away while the real client works with it, with
// push scan on: one box says that the device is disconnected, in the
// user's language; nothing that follows adds a second one; the status line
// tells of the loss. Each case loses its device for good, so each runs in a
// process of its own (the test program is run once per case). Opens
// sockets: run it inside a network namespace of its own.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "formscancontiue.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::ScannerProfile;
using kozutest::SimDevice;

namespace {

constexpr quint16 kScanStateType = 0x0301;
// The heartbeat gives up on a silent device four periods after its last
// answer: well after the scan has found the loss (its next state query comes
// within a second), well before the default's 20 seconds.
constexpr int kHeartPeriodMs = 1000;
// The push link's end, and a little more for a box that would follow it.
constexpr int kPushDownMs = 15000;
constexpr int kAfterPushDownMs = 500;

// A simulated device with push scan's heartbeat.
std::unique_ptr<SimDevice> startDevice() {
    return std::make_unique<SimDevice>(
        SimDevice::kDevicePort, QVector<kozutest::SimRule>{},
        QStringList{QStringLiteral("--heart-port"), QStringLiteral("15998")});
}

// The main window on that device with push scan on and a quick heartbeat.
bool openWithPushScan(MainWindow& window, const QString& info) {
    if (!window.init(info)) {
        return false;
    }
    window.show();
    kozu::scanner::heart::HeartTiming timing;
    timing.periodMs = kHeartPeriodMs;
    window.setTcpHeartTiming(timing);
    window.slotPushScan(true);
    return QTest::qWaitFor([&window] { return window.tcpHeartConnect() == 2; });
}

// A small JPEG scan from `source`, with or without the continue dialog.
void setScanRecord(MainWindow& window, const QString& source, bool continueDialog) {
    KozuScannerParam* record = window.scanParamEn();
    record->OriginalSource = source;
    record->FileFormat = QStringLiteral("jpeg");
    record->NextScanDialog = continueDialog;
    record->Resolution = 100;
    record->FileName = QStringLiteral("scan");
}

}  // namespace

class MainWindowDeviceLossDeviceTest : public QObject {
    Q_OBJECT

private slots:
    // A user of the Russian interface loses the device during a scan.
    void aDeviceGoneDuringAScanIsToldInOneBox() {
        auto sim = startDevice();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        // The scan runs until the device is gone.
        QVERIFY(sim->setScanner(ScannerProfile().startedPolls(100000)));
        ProgramFolder folder;
        folder.useInStore(QStringLiteral("russian"), 0);
        const QString info = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim->address();
        vonnCommon::setDeviceInfo(info);

        MainWindow window;
        QVERIFY(openWithPushScan(window, info));

        const stMainUiLanguageShow& t = window.languageTexts();
        const QString connectFail =
            protocolClient::getInstance(info)->languageTexts().strConnectFail;
        setScanRecord(window, QStringLiteral("feeder"), false);

        // The device goes while it scans: once the scan asks for its state.
        QTimer pull;
        connect(&pull, &QTimer::timeout, this, [&] {
            if (!sim->receivedFrames(kScanStateType).isEmpty()) {
                pull.stop();
                sim->stop();
            }
        });
        pull.start(20);
        QSignalSpy untick(&window, &MainWindow::sigSetUiPushScan);
        bool shownUnderTheBox = false;
        QString statusUnderTheBox;
        ModalBoxes boxes([&](QMessageBox* box) {
            shownUnderTheBox = window.isVisible();
            statusUnderTheBox = child<QLineEdit>(&window, "lineWorkStatus")->text();
            ModalBoxes::pressEscape(box);
        });
        QTest::mouseClick(child<QPushButton>(&window, "btnScan"), Qt::LeftButton);
        QVERIFY(!pull.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 10000);
        // The scan finds the loss first; on a machine slow enough for the
        // heartbeat to give up before, its box says the same in fewer words.
        const QString told = boxes.texts.first();
        QVERIFY2(
            told == connectFail + " " + t.strDeviceDisconnected || told == t.strDeviceDisconnected,
            qPrintable(told));
        QCOMPARE(boxes.titles.first(), t.strWarn);
        QVERIFY(shownUnderTheBox);
        QCOMPARE(statusUnderTheBox, t.strDeviceState + ":" + t.strDisconnect);
        QVERIFY(window.scanFiles().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!window.pushScanListening(), kPushDownMs);
        QTest::qWait(kAfterPushDownMs);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(!window.pushScanOn());
#if KOZU_WINDOWS_BUILD
        QVERIFY(window.isVisible());
        // After the failed scan the status line still tells of the loss.
        QCOMPARE(child<QLineEdit>(&window, "lineWorkStatus")->text(),
                 t.strDeviceState + ":" + t.strDisconnect);
        QCOMPARE(child<QPushButton>(&window, "btnScan")->text(), t.strScan);
        QCOMPARE(untick.count(), 1);
#else
        QVERIFY(!window.isVisible());
#endif
        setting::getInstanceEx()->hide();
    }

    // Continuous platen scanning in English: the device goes while the
    // continue dialog asks for the next page. The push link's end tells the
    // loss; "Finish scanning" then ends the same job, whose failure to
    // reach the device adds no box.
    void aDeviceGoneWhileTheContinueDialogAsksIsToldInOneBox() {
        auto sim = startDevice();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        QVERIFY(sim->setScanner(ScannerProfile()));
        ProgramFolder folder;
        folder.useInStore(QStringLiteral("english"), 0);
        const QString info = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim->address();
        vonnCommon::setDeviceInfo(info);

        MainWindow window;
        QVERIFY(openWithPushScan(window, info));
        const stMainUiLanguageShow& t = window.languageTexts();
        setScanRecord(window, QStringLiteral("platen"), true);
        formScanContiue* dialog = formScanContiue::getInstance();
        auto* finish = dialog->findChild<QPushButton*>(QStringLiteral("btnScanNo"));

        ModalBoxes boxes;
        QTest::mouseClick(child<QPushButton>(&window, "btnScan"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        sim->stop();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kPushDownMs);
        QCOMPARE(boxes.texts.first(), t.strDeviceDisconnected);

        QTest::mouseClick(finish, Qt::LeftButton);
        QTRY_VERIFY(!window.scanJobRunning());
        QTest::qWait(kAfterPushDownMs);
        QCOMPARE(boxes.texts, QStringList{t.strDeviceDisconnected});
        QVERIFY(dialog->isHidden());
        QVERIFY(window.scanFiles().isEmpty());
        QCOMPARE(child<QLineEdit>(&window, "lineWorkStatus")->text(),
                 t.strDeviceState + ":" + t.strDisconnect);
#if KOZU_WINDOWS_BUILD
        QVERIFY(window.isVisible());
        QCOMPARE(child<QPushButton>(&window, "btnScan")->text(), t.strScan);
#else
        // The Linux build leaves the window of a device that is gone.
        QVERIFY(!window.isVisible());
#endif
        setting::getInstanceEx()->hide();
    }
};

QTEST_MAIN(MainWindowDeviceLossDeviceTest)
#include "mainwindow_deviceloss_device_test.moc"
