// The Windows flavour's start-up with a USB scanner: the first search finds
// a simulated USB scanner on the device bus through the shared USB lookup
// and the main window opens on the device info string the lookup gave. The
// simulated scanner speaks for a simulated device on a loopback address of
// its own: run it inside a network namespace of its own.
//
// The start-up search reads its ini files next to the program, so this test
// lives in a folder of its own and writes them there.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "devicebus/devicebus.h"
#include "dialogsearchdevice.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "simdevice.h"
#include "simusbscanner.h"
#include "startupsearch.h"

using kozu::scanner::StartupStep;
using kozutest::ModalBoxes;

namespace {

namespace bus = kozu::platform::bus;

constexpr quint16 kConfigType = 4;
// The main window asks a USB device for its configuration once it is set up.
constexpr int kConfigWaitMs = 10000;
// Instance of the device whose printer interface is the fixed device path.
const char* const kFixedPathInstance = "USB\\VID_206D&PID_0231\\1";

QString programIni(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The shipped ini files next to the program, with the search mode set.
bool writeProgramInis(const QString& mode) {
    for (const QString& name : {kozuScanConfig, scanSetDefCfg}) {
        QFile::remove(programIni(name));
    }
    if (!kozutest::copyShippedInis(QCoreApplication::applicationDirPath())) {
        return false;
    }
    const QString ini = programIni(kozuScanConfig);
    kozutest::ProgramFolder::set(ini, QStringLiteral("Devices/deviceType"), mode);
    kozutest::ProgramFolder::set(ini, QStringLiteral("Log/LogManage"), QStringLiteral("No"));
    const QString out = QDir(QCoreApplication::applicationDirPath()).filePath("out");
    QDir().mkpath(out);
    kozutest::ProgramFolder::set(ini, QStringLiteral("Log/OutPutPath"), out);
    return true;
}

bool searchWindowOpen() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<dialogSearchDevice*>(w) != nullptr && w->isVisible()) {
            return true;
        }
    }
    return false;
}

// True when this process sees no network but its own loopback: a broadcast
// then stays inside the namespace the test runs in.
bool onlyLoopback() {
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!nic.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            return false;
        }
    }
    return true;
}

}  // namespace

class StartupUsbTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kozutest::SimDevice> sim;

    // A USB scanner on the bus speaking for the simulated device.
    // The fixed device path is a HID device's file; the program's interface
    // has WinUSB pipes.
    std::unique_ptr<kozusim::UsbScanner> plugScanner(
        const char* instanceId, const QString& guid,
        kozusim::UsbLinkKind kind = kozusim::UsbLinkKind::WinUsb) {
        kozusim::UsbScannerSpec spec;
        spec.instanceId = instanceId;
        spec.kind = kind;
        spec.interfaceGuids = {guid.toStdString()};
        spec.address = sim->address().toStdString();
        spec.port = sim->port();
        auto scanner = std::make_unique<kozusim::UsbScanner>(spec);
        scanner->plug();
        return scanner;
    }

    // The search as start-up runs it, then the main window as start-up makes
    // it; checks that the window works with `expected`. The search of the
    // default mode stores the single device it takes in the settings store
    // as well (the protocol client later puts the device's name there).
    void startAndOpen(const QString& expected, bool stored = false) {
        QString deviceInfo;
        QCOMPARE(kozu::scanner::firstSearch(deviceInfo), StartupStep::MainWindow);
        QCOMPARE(deviceInfo, expected);
        QVERIFY(!searchWindowOpen());
        if (stored) {
            QCOMPARE(vonnCommon::getDeviceInfo(), expected);
        }

        const int asked = sim->receivedFrames(kConfigType).size();
        MainWindow window;
        QVERIFY(window.init(deviceInfo));
        window.show();
        QCOMPARE(window.deviceInfo(), expected);
        QCOMPARE(window.connectType(), WIN_USB_CONNECT);
        QCOMPARE(window.usbPid(), QStringLiteral("0231"));
        QCOMPARE(window.cancelRetryLimit(), 3);
        // The device behind the USB scanner is asked through the bus.
        QVERIFY(sim->waitForFrame(kConfigType, asked + 1, kConfigWaitMs).has_value());
    }

private slots:
    void initTestCase() {
        sim = std::make_unique<kozutest::SimDevice>();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        vonnCommon::setLanguageShow(QStringLiteral("english"));
        vonnCommon::setUiSkinType(0);
        vonnCommon::setUiQss(QStringLiteral("yes"));
        vonnCommon::setCfgUse(QStringLiteral("no"));
    }
    void cleanupTestCase() { sim.reset(); }
    void init() { bus::DeviceBus::instance().clear(); }
    void cleanup() { bus::DeviceBus::instance().clear(); }

    // USB mode: the scan interface of the program's GUID, found by the
    // lookup by GUID; its device info string goes to the main window.
    void usbModeScanInterface() {
        QVERIFY(writeProgramInis(PORT_USB));
        const auto scanner = plugScanner("USB\\VID_206D&PID_0231\\SIM0001", strWinUsbGuid);
        const QString expected =
            QStringLiteral("scan-winUsb;scan-winUsbHandle-usb;") +
            QString::fromStdString(scanner->devicePath(strWinUsbGuid.toStdString()));
        QCOMPARE(expected, QStringLiteral("scan-winUsb;scan-winUsbHandle-usb;\\\\?\\usb#vid_206d&"
                                          "pid_0231#sim0001#{20220726-1019-8888-0000-"
                                          "147258142857}"));
        startAndOpen(expected);
    }

    // USB mode: a scanner on the fixed device path comes first, also when
    // the scan interface is there as well.
    void usbModeFixedPathFirst() {
        QVERIFY(writeProgramInis(PORT_USB));
        const auto fixed =
            plugScanner(kFixedPathInstance, strWinUsbPrintGuid, kozusim::UsbLinkKind::Hid);
        const auto handle = plugScanner("USB\\VID_206D&PID_0231\\SIM0002", strWinUsbGuid);
        QCOMPARE(QString::fromStdString(fixed->devicePath(strWinUsbPrintGuid.toStdString())),
                 strUsbDevice);
        startAndOpen(QStringLiteral("scan-winUsb;scan-winUsb;") + strUsbDevice);
    }

    // USB mode without a USB scanner: a "warn" box, then the main window
    // without a device.
    void usbModeNothingFound() {
        QVERIFY(writeProgramInis(PORT_USB));
        ModalBoxes boxes;
        QString deviceInfo;
        QCOMPARE(kozu::scanner::firstSearch(deviceInfo), StartupStep::MainWindow);
        QCOMPARE(deviceInfo, QString());
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("warn")});
        QVERIFY2(boxes.texts.value(0).contains(QStringLiteral("USB cable")),
                 qPrintable(boxes.texts.join('|')));
    }

    // The default mode: the broadcast finds nothing, and the USB scanner the
    // lookup found is the single device start-up takes. The broadcast must
    // not leave the namespace the test runs in.
    void autoFindTakesTheSingleUsbScanner() {
        if (!onlyLoopback()) {
            QSKIP("this process sees a network beyond loopback: no broadcast from here");
        }
        QVERIFY(writeProgramInis(PORT_AUTOFIND));
        const auto scanner = plugScanner("USB\\VID_206D&PID_0231\\SIM0003", strWinUsbGuid);
        const QString expected =
            QStringLiteral("scan-winUsb;scan-winUsbHandle-usb;") +
            QString::fromStdString(scanner->devicePath(strWinUsbGuid.toStdString()));
        startAndOpen(expected, true);
    }
};

QTEST_MAIN(StartupUsbTest)
#include "startup_usb_test.moc"
