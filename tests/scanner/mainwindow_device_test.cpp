// The main window started with a device: the simulated network device on a
// loopback address of its own (the protocol client of this process is made
// for it), and a USB device word. Opens sockets: run it inside a network
// namespace of its own.
#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "setting.h"
#include "simdevice.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;

class MainWindowDeviceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kozutest::SimDevice> sim;
    std::unique_ptr<ProgramFolder> folder;
    QString deviceInfo;

    std::unique_ptr<MainWindow> started(const QString& info, bool* ok = nullptr) {
        auto window = std::make_unique<MainWindow>();
        const bool done = window->init(info);
        if (ok) {
            *ok = done;
        }
        return window;
    }

private slots:
    void initTestCase() {
        sim = std::make_unique<kozutest::SimDevice>();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        deviceInfo = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim->address();
        // As the device search leaves it.
        vonnCommon::setDeviceInfo(deviceInfo);
    }
    void cleanupTestCase() { sim.reset(); }

    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
    }
    void cleanup() {
        setting::getInstanceEx()->hide();
        folder.reset();
    }

    void initWithANetworkDevice() {
        bool ok = false;
        auto window = started(deviceInfo, &ok);
        QVERIFY(ok);
        QCOMPARE(window->connectType(), QStringLiteral("net"));
        QCOMPARE(window->deviceIp(), sim->address());
        QCOMPARE(window->deviceMac(), QStringLiteral("3C2AF4"));
        QCOMPARE(window->deviceInfo(), QStringLiteral("net;Norvale.RLU-PK8;") + sim->address());
        // The maker's part is dropped from a name with one dot.
        QCOMPARE(window->shortName(), QStringLiteral("RLU-PK8"));
        QVERIFY(!child(window.get(), "btnCancelScan")->isHidden());
        QCOMPARE(window->cancelRetryLimit(), 10);
        // Until the device reports its type the status line is empty.
        QVERIFY(child<QLabel>(window.get(), "laVer")->text().isEmpty());
    }

    void pushScanAtStart_data() {
        QTest::addColumn<QString>("openPushScan");
        QTest::addColumn<bool>("tried");
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("No") << "No" << false;
    }
    void pushScanAtStart() {
        QFETCH(QString, openPushScan);
        QFETCH(bool, tried);
        folder->setMain(QStringLiteral("PushScan/OpenPushScan"), openPushScan);
        auto window = started(deviceInfo);
        QSignalSpy untick(window.get(), &MainWindow::sigSetUiPushScan);
        ModalBoxes boxes;
        window->slotInitTcpHeart();
        // This device has no heartbeat port: a start is tried, its connection
        // fails, and the link is taken down with the warning and the
        // settings' box unticked.
        QCOMPARE(window->pushScanListening(), tried);
        QTRY_COMPARE_WITH_TIMEOUT(untick.count(), tried ? 1 : 0, 8000);
        QTRY_COMPARE(boxes.texts.size(), tried ? 1 : 0);
        if (tried) {
            QCOMPARE(untick.first().at(0).toBool(), false);
            QVERIFY(boxes.texts.first().startsWith(window->languageTexts().strPushScanDisconnect +
                                                   QLatin1Char(' ')));
            QCOMPARE(boxes.titles.first(), window->languageTexts().strTip);
        }
        QVERIFY(!window->pushScanOn());
    }

    void closeStopsPollingAndDropsTheSession() {
        auto window = started(deviceInfo);
        window->show();
        protocolClient* client = protocolClient::getInstance(QString());
        // Polling runs: the device is asked for its state.
        QTRY_VERIFY_WITH_TIMEOUT(!sim->receivedFrames(6).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(client->hasSession(), 10000);
        QVERIFY(window->close());
        QVERIFY(!client->hasSession());
        QVERIFY(!window->isVisible());
    }

    void usbDeviceWordsLimitTheCancelRetries_data() {
        QTest::addColumn<QString>("info");
        QTest::addColumn<int>("limit");
        QTest::newRow("libusb") << "linuxUsbKozu;linuxUsbKozu;VID_206D&PID_0231" << 3;
        QTest::newRow("WinUSB") << R"(scan-winUsb;scan-winUsb;\\?\usb#vid_206d&pid_0231#1#{x})"
                                << 3;
        QTest::newRow("printer file") << "linuxUsb;linuxUsb;VID_206D&PID_0231" << 10;
    }
    void usbDeviceWordsLimitTheCancelRetries() {
        QFETCH(QString, info);
        QFETCH(int, limit);
        bool ok = false;
        auto window = started(info, &ok);
        QVERIFY(ok);
        QCOMPARE(window->cancelRetryLimit(), limit);
    }

    // Last: logging cannot be switched off again in a process.
    void logFileStaysWhenLoggingIsOn() {
        const QString log = folder->path(QStringLiteral("kozuScanner.log"));
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        vonnCommon::setLogPath(log, QStringLiteral("kozuScanner.log"));
        vonnCommon::setLogs(true);
        { auto window = started(deviceInfo); }
        QVERIFY(QFile::exists(log));
        vonnCommon::setLogPath(QString(), QString());
    }
};

QTEST_MAIN(MainWindowDeviceTest)
#include "mainwindow_device_test.moc"
