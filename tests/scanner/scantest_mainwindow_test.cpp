// The scan self-test in the main window: the result window on its own, and
// test mode end to end against the simulated network device on a loopback
// address of its own (switching it stops and restarts status polling; a scan
// in test mode shows the verdict). Opens sockets: run it inside a network
// namespace of its own.
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "formscancontiue.h"
#include "formscantest.h"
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
using kozutest::u8;

namespace {

// Frame type of the device state request that status polling sends.
constexpr quint16 kStateType = 6;
// Polling pause of this test, and how long it watches for requests.
constexpr int kPollPauseMs = 100;
constexpr int kQuietMs = 1000;
constexpr int kRoundSettleMs = 5 * kPollPauseMs;
constexpr int kTimeoutMs = 20000;

const char* const kBlue = "color:rgb(0,0,255)";
const char* const kRed = "color:rgb(255,0,0)";

QPushButton* verdictButton(formScanTest* window) {
    return window->findChild<QPushButton*>(QStringLiteral("btnTest"));
}

// Presses the keypad's Enter key in the window, as a keyboard sends it.
bool pressKeypadEnter(formScanTest* window) {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        return false;
    }
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    return true;
}

}  // namespace

class ScanTestMainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kozutest::SimDevice> sim;
    QString deviceInfo;

    int stateRequests() { return sim->receivedFrames(kStateType).size(); }

    // Status polling is quiet: no state request for a while. In test mode the
    // stop does not wait for the worker, so a round already under way when the
    // mode changed may still send its request; it lands within the settle time.
    bool pollingRests() {
        QTest::qWait(kRoundSettleMs);
        const int before = stateRequests();
        QTest::qWait(kQuietMs);
        return stateRequests() == before;
    }
    // Status polling runs: at least two more state requests come.
    bool pollingRuns() {
        const int before = stateRequests();
        QElapsedTimer clock;
        clock.start();
        while (stateRequests() < before + 2 && clock.elapsed() < kTimeoutMs) {
            QTest::qWait(kPollPauseMs);
        }
        return stateRequests() >= before + 2;
    }

    static void useTestRecord(MainWindow& window) {
        KozuScannerParam* record = window.scanParamEn();
        record->OriginalSource = QStringLiteral("platen");
        record->FileFormat = QStringLiteral("jpeg");
        record->NextScanDialog = false;
        record->Resolution = 100;
        record->ColorMode = QStringLiteral("fullcolor");
        record->OriginalSize = QStringLiteral("a5");
        record->FileName = QStringLiteral("test");
    }
    static void scan(MainWindow& window) {
        QTest::mouseClick(child<QPushButton>(&window, "btnScan"), Qt::LeftButton);
    }
    static QList<formScanTest*> resultWindows(MainWindow& window) {
        return window.findChildren<formScanTest*>();
    }

private slots:
    void initTestCase() {
        sim = std::make_unique<kozutest::SimDevice>();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        deviceInfo = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim->address();
        vonnCommon::setDeviceInfo(deviceInfo);
        // The process-wide protocol client polls quickly in this test.
        protocolClient::getInstance(deviceInfo)
            ->setStatusPollTiming({kPollPauseMs, kPollPauseMs, kPollPauseMs});
    }
    void cleanupTestCase() { sim.reset(); }
    void cleanup() {
        formScanContiue::getInstance()->hide();
        setting::getInstanceEx()->hide();
    }

    void resultWindowShowsTheVerdict_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("style");
        QTest::newRow("pass") << 0 << "OK" << kBlue;
        QTest::newRow("fail") << 1 << "NG" << kRed;
    }
    void resultWindowShowsTheVerdict() {
        QFETCH(int, flag);
        QFETCH(QString, text);
        QFETCH(QString, style);
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        QPointer<formScanTest> window = new formScanTest(&owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton* button = verdictButton(window);
        QVERIFY(button);
        QCOMPARE(window->objectName(), QStringLiteral("formScanTest"));
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QCOMPARE(window->size(), QSize(585, 502));
        QCOMPARE(window->windowTitle(), u8("测试结果"));
        QCOMPARE(button->size(), QSize(585, 502));
        QCOMPARE(button->minimumSize(), QSize(585, 502));
        QCOMPARE(button->maximumSize(), QSize(585, 502));
        QCOMPARE(button->font().pointSize(), 150);
        QVERIFY(button->acceptDrops());
        QVERIFY(button->isCheckable());
        QVERIFY(button->isChecked());
        QCOMPARE(button->shortcut(), QKeySequence(Qt::Key_Enter));
        QCOMPARE(button->text(), QStringLiteral("ok"));

        window->init(flag);
        QCOMPARE(window->windowModality(), Qt::WindowModal);
        // A dialog-type window (the window manager learns its owner) with the
        // close button, no minimise or maximise button.
        const Qt::WindowFlags flags = window->windowFlags();
        QCOMPARE(window->windowType(), Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(button->font().pixelSize(), 200);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->styleSheet(), style);
        QCOMPARE(button->shortcut(), QKeySequence(Qt::Key_Enter));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), &owner);
        QCOMPARE(window->windowHandle()->transientParent(), owner.windowHandle());

        QVERIFY(pressKeypadEnter(window));
        QTRY_VERIFY(window.isNull());
    }

    void testModeRunAgainstTheDevice() {
        ProgramFolder folder;
        folder.useInStore(QStringLiteral("chinese"), 0);
        QTemporaryDir configFolder;
        QVERIFY(configFolder.isValid());
        {
            QFile config(configFolder.filePath(QStringLiteral("config.json")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(R"({"blockMean":20})");
        }
        const QString marked = folder.outFolder() + QStringLiteral("/scanTestOut.jpg");

        MainWindow window;
        QVERIFY(window.init(deviceInfo));
        window.setTestConfigFolder(configFolder.path());
        window.show();
        useTestRecord(window);
        QCOMPARE(window.testMode(), QStringLiteral("No"));
        QVERIFY(pollingRuns());

        // Test mode on: polling rests.
        emit setting::getInstanceEx()->sendTestMode(true);
        QCOMPARE(window.testMode(), QStringLiteral("YES"));
        QVERIFY(vonnCommon::getDeviceIsTestMode());
        QVERIFY(protocolClient::getInstance(QString())->testMode());
        QVERIFY(pollingRests());

        // A clean sheet: OK in blue, and the (unmarked) picture is written.
        QVERIFY(sim->setScanner(ScannerProfile().blankPages()));
        {
            ModalBoxes boxes;
            scan(window);
            QCOMPARE(boxes.texts, QStringList());
        }
        QCOMPARE(window.scanFiles().size(), 1);
        QList<formScanTest*> shown = resultWindows(window);
        QCOMPARE(shown.size(), 1);
        QPointer<formScanTest> pass = shown.first();
        QVERIFY(pass->isVisible());
        QVERIFY(pass->isWindow());
        QCOMPARE(pass->windowModality(), Qt::WindowModal);
        QCOMPARE(pass->windowHandle()->transientParent(), window.windowHandle());
        QCOMPARE(verdictButton(pass)->text(), QStringLiteral("OK"));
        QCOMPARE(verdictButton(pass)->styleSheet(), QString::fromLatin1(kBlue));
        QCOMPARE(verdictButton(pass)->font().pixelSize(), 200);
        QVERIFY(QFileInfo::exists(marked));
        QVERIFY(pollingRests());
        QVERIFY(pressKeypadEnter(pass));
        QTRY_VERIFY(pass.isNull());

        // The device's ordinary page (frame, swatches, digits): NG in red;
        // the earlier run's picture does not stay behind.
        QVERIFY(sim->setScanner(ScannerProfile()));
        scan(window);
        shown = resultWindows(window);
        QCOMPARE(shown.size(), 1);
        QPointer<formScanTest> fail = shown.first();
        QCOMPARE(verdictButton(fail)->text(), QStringLiteral("NG"));
        QCOMPARE(verdictButton(fail)->styleSheet(), QString::fromLatin1(kRed));
        QVERIFY(!QFileInfo::exists(marked));
        QTest::mouseClick(verdictButton(fail), Qt::LeftButton);
        QTRY_VERIFY(fail.isNull());

        // Test mode off: polling runs again and no test follows a scan.
        emit setting::getInstanceEx()->sendTestMode(false);
        QCOMPARE(window.testMode(), QStringLiteral("NO"));
        QVERIFY(!vonnCommon::getDeviceIsTestMode());
        QVERIFY(pollingRuns());
        scan(window);
        QVERIFY(resultWindows(window).isEmpty());
    }

    // Test mode on from the ini ("yes" in any case) but no configuration
    // file: a warning names the missing file and no verdict is shown.
    void missingConfigurationIsReported() {
        ProgramFolder folder;
        folder.setMain(QStringLiteral("Test/IsTestModel"), QStringLiteral("yes"));
        folder.useInStore(QStringLiteral("chinese"), 0);
        QTemporaryDir emptyFolder;
        MainWindow window;
        QVERIFY(window.init(deviceInfo));
        window.setTestConfigFolder(emptyFolder.path());
        window.show();
        useTestRecord(window);
        QVERIFY(sim->setScanner(ScannerProfile().blankPages()));
        ModalBoxes boxes;
        scan(window);
        QCOMPARE(boxes.titles, QStringList{u8("警告")});
        QCOMPARE(boxes.texts, QStringList{u8("没有找到 ") + emptyFolder.path() +
                                          QStringLiteral("/config.json")});
        QVERIFY(resultWindows(window).isEmpty());
        emit setting::getInstanceEx()->sendTestMode(false);
    }
};

QTEST_MAIN(ScanTestMainWindowTest)
#include "scantest_mainwindow_test.moc"
