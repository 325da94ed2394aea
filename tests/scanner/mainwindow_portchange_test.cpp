// The device change through the connection chooser (Windows build), against
// two simulated network devices on loopback addresses of their own and a
// simulated USB scanner on the device bus that the chooser's USB refresh
// finds: what the main window clears, where polling goes, the status line,
// the cancel retry limit and push scan; a change is refused while a scan
// runs. Opens sockets: run it inside a network namespace of its own.
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "formshowpushscanret.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "portChoose/formportchoose.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"
#include "simusbscanner.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::ScannerProfile;

namespace {

constexpr quint16 kStatusType = 6;
constexpr quint16 kHeartType = 16;
// Polling asks every 3000 ms; the first answer may take a request or two.
constexpr int kStatusWaitMs = 12000;
// The heartbeat port of the simulated device (the client's fixed one).
const QString kHeartPort = QStringLiteral("15998");

kozutest::SimRule stateRule(const char* state, int errorBits, int toner) {
    return kozutest::SimRule(kStatusType)
        .jsonMerge(QJsonObject{{QStringLiteral("DeviceState"), QString::fromUtf8(state)},
                               {QStringLiteral("DeviceError"), errorBits},
                               {QStringLiteral("BwTonerVolumn"), toner},
                               {QStringLiteral("TraySelect"), 1},
                               {QStringLiteral("Tray1CurPages"), 40}});
}

QColor textColour(QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::WindowText);
}

constexpr quint16 kConfigType = 4;
// The USB scanner's device instance, and the device info string the
// chooser's USB lookup makes of its scan interface.
const char* const kUsbInstance = "USB\\VID_206D&PID_0295&MI_00\\7&1A2B3C&0&0000";
const QString kUsbInfo = QStringLiteral(
    "scan-winUsb;scan-winUsbHandle-usb;\\\\?\\usb#vid_206d&pid_0295&mi_00#7&1a2b3c&0&0000#{"
    "20220726-1019-8888-0000-147258142857}");

}  // namespace

class MainWindowPortChangeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kozutest::SimDevice> simA;
    std::unique_ptr<kozutest::SimDevice> simB;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;

    QString infoA() const {
        return QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + simA->address();
    }
    QString infoB() const {
        return QStringLiteral("net;Norvale.RLU-PV8.77AA01;") + simB->address();
    }
    formPortChoose* chooser() const { return formPortChoose::getInstance(); }
    // The chooser hands a device found by its search on.
    bool chooseFound(const QString& info, const QString& shown) {
        return window->slotGetPortUiResult(PORT_AUTOFIND, NET_CONNECT, info, shown);
    }
    QLineEdit* field(const char* name) { return child<QLineEdit>(window.get(), name); }
    QLabel* statusLine() { return child<QLabel>(window.get(), "laVer"); }

private slots:
    void initTestCase() {
        const QStringList heart{QStringLiteral("--heart-port"), kHeartPort};
        simA = std::make_unique<kozutest::SimDevice>(kozutest::SimDevice::kDevicePort,
                                                     QVector<kozutest::SimRule>{}, heart);
        QVERIFY2(simA->isListening(), qPrintable(simA->errorString()));
        simB = std::make_unique<kozutest::SimDevice>();
        QVERIFY2(simB->isListening(), qPrintable(simB->errorString()));
        QVERIFY(simA->address() != simB->address());
        // The protocol client of this process starts without a device.
        vonnCommon::setDeviceInfo(QString());
        // The model names of USB product ids, as start-up stores them.
        vonnCommon::setLinuxUsbIdMap({{QStringLiteral("0295"), QStringLiteral("RLU-QJ8")}});
    }
    void cleanupTestCase() {
        simA.reset();
        simB.reset();
    }
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
        QVERIFY(simA->clearRules());
        QVERIFY(simB->clearRules());
    }
    void cleanup() {
        chooser()->hide();
        setting::getInstanceEx()->hide();
        window.reset();
        folder.reset();
    }

    // Started without a device (red status line), the client takes a typed
    // address in the chooser: the line turns black with the device, in the
    // form's small font, polling runs on it, and a page the device pushes
    // shows in the push window.
    void startWithoutDeviceThenChoose() {
        folder->setMain(QStringLiteral("PushScan/OpenPushScan"), QStringLiteral("Yes"));
        QVERIFY(simA->setRules({stateRule("空闲", 0, 70)}));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        kozu::scanner::heart::HeartTiming timing;
        timing.periodMs = 200;
        window->setTcpHeartTiming(timing);
        window->show();
        QCOMPARE(textColour(statusLine()), QColor(Qt::red));
        const QFont formFont = statusLine()->font();
        QVERIFY(window->pushScanResultWindow() == nullptr);

        QTest::mouseClick(child<QPushButton>(window.get(), "btnPort"), Qt::LeftButton);
        QVERIFY(chooser()->isVisible());
        chooser()->slotSetUiShow(PORT_MANUALIP);
        chooser()->findChild<QLineEdit*>(QStringLiteral("leIp"))->setText(simA->address());
        ModalBoxes boxes;
        chooser()->on_btnOk_clicked();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
        QVERIFY(!chooser()->isVisible());

        QCOMPARE(window->connectType(), NET_CONNECT);
        QCOMPARE(window->deviceIp(), simA->address());
        QCOMPARE(textColour(statusLine()), QColor(Qt::black));
        QCOMPARE(statusLine()->font(), formFont);
        QVERIFY2(statusLine()->text().startsWith(QStringLiteral("net ")),
                 qPrintable(statusLine()->text()));
        QVERIFY(statusLine()->text().contains(simA->address()));
        QCOMPARE(folder->getMain(QStringLiteral("Devices/deviceType")), PORT_MANUALIP);
        QTRY_COMPARE_WITH_TIMEOUT(
            field("lineWorkStatus")->text(),
            window->languageTexts().strDeviceState + ":" + window->languageTexts().strIdle,
            kStatusWaitMs);

        QVERIFY(window->pushScanOn());
        QTRY_COMPARE_WITH_TIMEOUT(window->tcpHeartConnect(), 2, 10000);
        // The device learns the push port from the next heartbeat.
        QVERIFY(simA->waitForFrame(kHeartType, simA->receivedFrames(kHeartType).size() + 1, 10000));
        formShowPushScanRet* results = window->pushScanResultWindow();
        QVERIFY(results != nullptr);
        QVERIFY2(simA->command(QJsonObject{{"cmd", "push"}, {"page", 1}}),
                 qPrintable(simA->errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(results->fileCount(), 1, 10000);
        QVERIFY(results->isVisible());
        results->hide();
    }

    // Network device A, then B, then a USB device, then A again.
    void networkToNetworkToUsbAndBack() {
        ModalBoxes anyBox;
        QVERIFY(simA->setRules({stateRule("run", 0x200, 8)}));
        QVERIFY(simB->setRules({stateRule("SLEEP", 0, 55)}));
        QVERIFY(simA->setScanner(ScannerProfile().pages(1)));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        window->show();
        window->getPicName(QString(), PicNameInfos{true, true, true});
        QVERIFY(chooseFound(infoA(), QStringLiteral("RLU-PK8 ") + simA->address()));
        const stMainUiLanguageShow& t = window->languageTexts();
        QTRY_COMPARE_WITH_TIMEOUT(field("lineErrorStatus")->text(), t.strErrState + ": Toner low",
                                  kStatusWaitMs);
        QCOMPARE(textColour(field("lineErrorStatus")), QColor(Qt::red));

        // A scan of A leaves a picture in the list.
        window->scanParamEn()->FileFormat = QStringLiteral("jpeg");
        window->scanParamEn()->Resolution = 100;
        window->scanParamEn()->OriginalSource = QStringLiteral("feeder");
        QTest::mouseClick(child<QPushButton>(window.get(), "btnScan"), Qt::LeftButton);
        auto* pictures = child<QListWidget>(window.get(), "listWidgetImages");
        QTRY_VERIFY_WITH_TIMEOUT(pictures->count() > 0, 20000);

        // To B: the fields start from their captions, the pictures go, and
        // polling asks B only.
        QSignalSpy errorTexts(field("lineErrorStatus"), &QLineEdit::textChanged);
        QSignalSpy tonerTexts(field("lineCartridgesStatus"), &QLineEdit::textChanged);
        QVERIFY(chooseFound(infoB(), QStringLiteral("RLU-PV8 ") + simB->address()));
        QVERIFY(!errorTexts.isEmpty());
        QCOMPARE(errorTexts.first().first().toString(), t.strErrState + ": ");
        QCOMPARE(tonerTexts.first().first().toString(), t.strTonerVolumn + ": ");
        QCOMPARE(textColour(field("lineErrorStatus")), QColor(Qt::black));
        QCOMPARE(pictures->count(), 0);
        QCOMPARE(window->deviceIp(), simB->address());
        QCOMPARE(window->cancelRetryLimit(), 10);
        QCOMPARE(window->deviceInfo(), QStringLiteral("net;Norvale.RLU-PV8;") + simB->address());
        QTRY_COMPARE_WITH_TIMEOUT(field("lineWorkStatus")->text(),
                                  t.strDeviceState + ":" + t.strSleep, kStatusWaitMs);
        QCOMPARE(field("lineErrorStatus")->text(), t.strErrState + ":");
        QCOMPARE(field("lineCartridgesStatus")->text(), QStringLiteral("TonerVolumn: black:55%"));
        const int askedA = simA->receivedFrames(kStatusType).size();
        const int askedB = simB->receivedFrames(kStatusType).size();
        QTest::qWait(4000);
        QCOMPARE(simA->receivedFrames(kStatusType).size(), askedA);
        QVERIFY(simB->receivedFrames(kStatusType).size() > askedB);

        // To the USB scanner on the bus (it speaks for A), picked in the
        // chooser after its USB refresh: the USB cancel limit, the USB word
        // and an empty address in a black status line, the device info
        // string of the lookup, no more polling of B, and the WinUSB set-up
        // asks the device through the bus.
        kozusim::UsbScannerSpec spec;
        spec.instanceId = kUsbInstance;
        spec.interfaceGuids = {strWinUsbGuid.toStdString()};
        spec.address = simA->address().toStdString();
        spec.port = simA->port();
        kozusim::UsbScanner usb(spec);
        usb.plug();
        QCOMPARE(QString::fromStdString(usb.devicePath(strWinUsbGuid.toStdString())),
                 kUsbInfo.section(QLatin1Char(';'), 2));
        const int configsA = simA->receivedFrames(kConfigType).size();
        QTest::mouseClick(child<QPushButton>(window.get(), "btnPort"), Qt::LeftButton);
        QVERIFY(chooser()->isVisible());
        chooser()->slotSetUiShow(PORT_USB);
        const int boxesBefore = anyBox.texts.size();
        chooser()->findChild<QPushButton*>(QStringLiteral("btnUsbUpdate"))->click();
        QVERIFY2(anyBox.texts.size() == boxesBefore, qPrintable(anyBox.texts.join('|')));
        QCOMPARE(chooser()->usbDevices(), QVector<QString>{kUsbInfo});
        const QString shown = chooser()->findChild<QLineEdit*>(QStringLiteral("leUsb"))->text();
        QVERIFY2(shown.startsWith(QStringLiteral("scan-winUsbHandle-usb ")), qPrintable(shown));
        const QString model = shown.section(QLatin1Char(' '), 1);
        QSignalSpy tonerTextsUsb(field("lineCartridgesStatus"), &QLineEdit::textChanged);
        chooser()->on_btnOk_clicked();
        QVERIFY(!chooser()->isVisible());
        QCOMPARE(folder->getMain(QStringLiteral("Devices/deviceType")), PORT_USB);
        QCOMPARE(window->connectType(), WIN_USB_CONNECT);
        QCOMPARE(window->deviceInfo(), kUsbInfo);
        QCOMPARE(window->cancelRetryLimit(), 3);
        QCOMPARE(window->deviceIp(), QString());
        QCOMPARE(window->usbPid(), QStringLiteral("0295"));
        QCOMPARE(model, QStringLiteral("RLU-QJ8"));
        // The WinUSB set-up has read the device's configuration: the store
        // holds the name the device gives and the lookup's device path.
        QCOMPARE(vonnCommon::getDeviceInfo(),
                 QStringLiteral("scan-winUsb;Norvale.RLU-QJ8.SIM0001;") +
                     kUsbInfo.section(QLatin1Char(';'), 2));
        // The USB word, the name and an empty address.
        QVERIFY2(QRegularExpression(QStringLiteral("^scan-winUsb \\S+  \\S"))
                     .match(statusLine()->text())
                     .hasMatch(),
                 qPrintable(statusLine()->text()));
        QCOMPARE(textColour(statusLine()), QColor(Qt::black));
        QVERIFY(!tonerTextsUsb.isEmpty());
        QCOMPARE(tonerTextsUsb.first().first().toString(), t.strTonerVolumn + ": ");
        QVERIFY(simA->waitForFrame(kConfigType, configsA + 1, kStatusWaitMs).has_value());
        const int askedB2 = simB->receivedFrames(kStatusType).size();
        QTest::qWait(4000);
        QCOMPARE(simB->receivedFrames(kStatusType).size(), askedB2);

        // Back to the network: its cancel limit and a black status line.
        QVERIFY(simA->setRules({stateRule("空闲", 0, 90)}));
        QVERIFY(chooseFound(infoA(), QStringLiteral("RLU-PK8 ") + simA->address()));
        QCOMPARE(window->cancelRetryLimit(), 10);
        QCOMPARE(textColour(statusLine()), QColor(Qt::black));
        QTRY_COMPARE_WITH_TIMEOUT(field("lineWorkStatus")->text(),
                                  t.strDeviceState + ":" + t.strIdle, kStatusWaitMs);
    }

    // While a scan runs the device stays: the chooser's OK says why and
    // sends nothing, and the window's slot refuses a change handed to it.
    void refusedWhileScanRuns() {
        QVERIFY(simA->setScanner(ScannerProfile().pages(1).queuedPolls(4)));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        window->show();
        window->getPicName(QString(), PicNameInfos{true, true, true});
        QVERIFY(chooseFound(infoA(), QStringLiteral("RLU-PK8 ") + simA->address()));
        window->scanParamEn()->FileFormat = QStringLiteral("jpeg");
        window->scanParamEn()->Resolution = 100;
        window->scanParamEn()->OriginalSource = QStringLiteral("feeder");

        chooser()->slotSetUiShow(PORT_MANUALIP);
        chooser()->findChild<QLineEdit*>(QStringLiteral("leIp"))->setText(simB->address());
        QSignalSpy chosen(chooser(), &formPortChoose::sigSendPortUiResult);
        bool refused = false;
        bool tried = false;
        QStringList boxTexts;
        QTimer::singleShot(1500, this, [&] {
            tried = window->scanJobRunning();
            refused = !chooseFound(infoB(), QStringLiteral("RLU-PV8 ") + simB->address());
            ModalBoxes boxes;
            chooser()->on_btnOk_clicked();
            boxTexts = boxes.texts;
        });
        QTest::mouseClick(child<QPushButton>(window.get(), "btnScan"), Qt::LeftButton);
        QVERIFY(tried);
        QVERIFY(refused);
        QCOMPARE(boxTexts, QStringList{chooser()->texts().strScanRunning});
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(window->deviceIp(), simA->address());
        QCOMPARE(window->deviceInfo(), QStringLiteral("net;Norvale.RLU-PK8;") + simA->address());
        // After the scan the change goes through.
        QTRY_VERIFY_WITH_TIMEOUT(!window->scanJobRunning(), 30000);
        QVERIFY(chooseFound(infoB(), QStringLiteral("RLU-PV8 ") + simB->address()));
        QCOMPARE(window->deviceIp(), simB->address());
    }
};

QTEST_MAIN(MainWindowPortChangeTest)
#include "mainwindow_portchange_test.moc"
