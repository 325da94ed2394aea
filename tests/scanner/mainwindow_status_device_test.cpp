// The main window's status fields follow a simulated network device that goes
// through idle, run, warning and error states with falling toner, as status
// polling reports them. Opens sockets: run it inside a network namespace of
// its own.
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"

using kozutest::child;
using kozutest::ProgramFolder;

namespace {

// Polling asks every 3000 ms; a step may wait for a request or two.
constexpr int kStepTimeoutMs = 12000;

kozutest::SimRule stateRule(int nth, const char* state, int errorBits, int toner) {
    return kozutest::SimRule(6).nth(nth).jsonMerge(
        QJsonObject{{QStringLiteral("DeviceState"), QString::fromUtf8(state)},
                    {QStringLiteral("DeviceError"), errorBits},
                    {QStringLiteral("BwTonerVolumn"), toner},
                    {QStringLiteral("TraySelect"), 1},
                    {QStringLiteral("Tray1CurPages"), 40}});
}

}  // namespace

class MainWindowStatusDeviceTest : public QObject {
    Q_OBJECT

private:
    // The protocol client is made once per process, for this device.
    std::unique_ptr<kozutest::SimDevice> device;

private slots:
    void initTestCase() {
        device = std::make_unique<kozutest::SimDevice>();
        QVERIFY2(device->isListening(), qPrintable(device->errorString()));
    }
    void cleanupTestCase() { device.reset(); }

    void followsTheDevice() {
        kozutest::SimDevice& sim = *device;
        QVERIFY(sim.setRules({stateRule(1, "空闲", 0, 90), stateRule(2, "run", 0, 60),
                              stateRule(3, "WARN", 0x200, 8), stateRule(4, "ERROR", 0x4000, 3)}));
        ProgramFolder folder;
        folder.useInStore(QStringLiteral("english"), 0);
        const QString info = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim.address();
        vonnCommon::setDeviceInfo(info);

        MainWindow window;
        QVERIFY(window.init(info));
        window.show();
        const stMainUiLanguageShow& t = window.languageTexts();
        auto* work = child<QLineEdit>(&window, "lineWorkStatus");
        auto* errors = child<QLineEdit>(&window, "lineErrorStatus");
        auto* toner = child<QLineEdit>(&window, "lineCartridgesStatus");

        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strIdle, kStepTimeoutMs);
        QCOMPARE(errors->text(), t.strErrState + ":");
        QCOMPARE(toner->text(), QStringLiteral("TonerVolumn: black:90%"));

        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strRun, kStepTimeoutMs);
        QCOMPARE(toner->text(), QStringLiteral("TonerVolumn: black:60%"));

        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strWarn, kStepTimeoutMs);
        QCOMPARE(errors->text(), t.strErrState + ": Toner low");
        QCOMPARE(toner->text(), QStringLiteral("TonerVolumn: black:8%"));

        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":ERROR", kStepTimeoutMs);
        QCOMPARE(errors->text(), t.strErrState + ": Paper jam");
        QCOMPARE(toner->text(), QStringLiteral("TonerVolumn: black:3%"));
        setting::getInstanceEx()->hide();
    }

    // A device that stops answering: the status line tells of the loss when
    // polling gives up (its third failed request), one box says it, in the
    // window's language. The Windows build keeps the window; the hints go with
    // the next successful exchange (after a scan, which restarts polling), and
    // the status line has the form's font again.
    void oneBoxPerDeviceLoss() {
        kozutest::SimDevice& sim = *device;
        const QByteArray broken = QByteArray::fromHex("0000");
        QVERIFY(
            sim.setRules({stateRule(1, "空闲", 0, 90), kozutest::SimRule(6).nth(2).trailer(broken),
                          kozutest::SimRule(6).nth(3).trailer(broken),
                          kozutest::SimRule(6).nth(4).trailer(broken)}));
        QVERIFY(sim.setScanner(kozutest::ScannerProfile().pages(1)));
        ProgramFolder folder;
        folder.useInStore(QStringLiteral("english"), 0);
        const QString info = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim.address();
        vonnCommon::setDeviceInfo(info);

        MainWindow window;
        QVERIFY(window.init(info));
        window.show();
        const stMainUiLanguageShow& t = window.languageTexts();
        auto* work = child<QLineEdit>(&window, "lineWorkStatus");
        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strIdle, kStepTimeoutMs);
#if KOZU_WINDOWS_BUILD
        const QFont formFont = child<QLabel>(&window, "laVer")->font();
#endif

        kozutest::ModalBoxes boxes;
        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strDisconnect,
                                  3 * kStepTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kStepTimeoutMs);
        QCOMPARE(boxes.titles.first(), t.strWarn);
        QVERIFY2(boxes.texts.first().contains(t.strDeviceDisconnected),
                 qPrintable(boxes.texts.first()));
        QTest::qWait(2000);
        QCOMPARE(boxes.texts.size(), 1);
#if KOZU_WINDOWS_BUILD
        auto* version = child<QLabel>(&window, "laVer");
        QVERIFY(version->text().contains(t.strDeviceNotConnected));

        // A scan reaches the device again; polling that follows it clears
        // the hints.
        KozuScannerParam* record = window.scanParamEn();
        record->OriginalSource = QStringLiteral("feeder");
        record->FileFormat = QStringLiteral("jpeg");
        record->NextScanDialog = false;
        record->Resolution = 100;
        record->FileName = QStringLiteral("scan");
        QTest::mouseClick(child<QPushButton>(&window, "btnScan"), Qt::LeftButton);
        QCOMPARE(window.scanFiles().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!version->text().contains(t.strDeviceNotConnected),
                                 kStepTimeoutMs);
        // The device's own state again (the simulated device's default is
        // "RUN"), in black.
        QTRY_COMPARE_WITH_TIMEOUT(work->text(), t.strDeviceState + ":" + t.strRun, kStepTimeoutMs);
        QCOMPARE(work->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(version->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(version->font(), formFont);
        QCOMPARE(boxes.texts.size(), 1);
#else
        // This build leaves the window when its device is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), kStepTimeoutMs);
#endif
        setting::getInstanceEx()->hide();
    }
};

QTEST_MAIN(MainWindowStatusDeviceTest)
#include "mainwindow_status_device_test.moc"
