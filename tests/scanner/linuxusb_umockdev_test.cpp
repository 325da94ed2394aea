// The Linux build's USB side against devices that umockdev emulates, with
// the real libusb: the start-up lookup of the configured scanner, the
// hot-plug watcher with its event thread, and the main window's handling of
// an arrival and a departure. Run through umockdev-wrapper.
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <libusb.h>

#include <memory>

#include "common/vonncommon.h"
#include "linuxusbhotplug.h"
#include "linuxusblookup.h"
#include "logcatcher.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "setting.h"
#include "umockdevbed.h"

using kozutest::child;

namespace {

// Longest wait for an event that should come at once.
constexpr int kEventWaitMs = 10000;

// Describes one emulated device and derives from its number and ids the texts umockdev needs. The
// paths come from the number alone, so two devices in one bed need different numbers, even when
// they share their ids.
struct UsbDevice {
    int number;  // bus 1, device number; the sysfs name is 1-<number>
    quint16 vid;
    quint16 pid;

    // Must name the same device as the P: line of description(), which leaves out the leading
    // /sys, because events and removal find the device by this path.
    std::string sysfsPath() const {
        return "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(number);
    }
    // The device number is one above the sysfs number and padded to three digits: number 1 gives
    // /dev/bus/usb/001/002.
    std::string node() const {
        return QString("/dev/bus/usb/001/%1").arg(number + 1, 3, 10, QChar('0')).toStdString();
    }
    // A device with one vendor-specific interface and two bulk endpoints.
    std::string descriptors() const {
        // Low byte first, as USB descriptors store 16-bit values: 0x206d becomes "6D20".
        auto le = [](quint16 v) {
            return QString("%1%2")
                .arg(v & 0xff, 2, 16, QChar('0'))
                .arg(v >> 8, 2, 16, QChar('0'))
                .toUpper()
                .toStdString();
        };
        return "1201000200000040" + le(vid) + le(pid) +
               "0001010203010902200001010080320904000002FF00000007050102000200070581020002"
               "00";
    }
    // Builds the device's record in umockdev's text format: P: is the path, N: the node with its
    // contents, E: the udev properties, A: and H: the sysfs attributes as text and as hex. The
    // descriptors stand in both the node and the attribute, so a reader gets the same bytes from
    // either. The ids are padded to four digits, so 0x046d reads "046d".
    std::string description() const {
        const std::string devnum = std::to_string(number + 1);
        const std::string id = [this] {
            return QString("%1").arg(vid, 4, 16, QChar('0')).toStdString();
        }();
        const std::string product = QString("%1").arg(pid, 4, 16, QChar('0')).toStdString();
        return "P: /devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(number) +
               "\nN: bus/usb/001/" + node().substr(node().size() - 3) + "=" + descriptors() +
               "\nE: DEVNAME=" + node() +
               "\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: PRODUCT=" + id + "/" + product +
               "/100\nE: TYPE=0/0/0\nE: BUSNUM=001\nE: DEVNUM=" + node().substr(node().size() - 3) +
               "\nE: MAJOR=189\nE: MINOR=" + devnum +
               "\nE: SUBSYSTEM=usb\nA: bConfigurationValue=1\nA: bDeviceClass=00\n"
               "A: bNumConfigurations=1\nA: bNumInterfaces= 1\nA: busnum=1\nA: devnum=" +
               devnum + "\nA: idProduct=" + product + "\nA: idVendor=" + id +
               "\nA: speed=480\nA: bMaxPacketSize0=64\nH: descriptors=" + descriptors() + "\n";
    }
};

// The test bed with devices that can be plugged and pulled.
class Bed {
public:
    // Puts the device in place without announcing it, as if it had been connected before the
    // program started. plug() adds the announcement.
    bool add(const UsbDevice& device) {
        std::string error;
        if (!m_bed.addDevices(device.description(), &error)) {
            qWarning() << error.c_str();
            return false;
        }
        // The device opens: the kernel's capabilities answer.
        const QString script = m_dir.filePath(QString("dev%1.ioctl").arg(device.number));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        file.write(QString("@DEV %1 (usbdevfs)\nUSBDEVFS_GET_CAPABILITIES 0 14000000\n")
                       .arg(QString::fromStdString(device.node()))
                       .toLatin1());
        // Closing writes out the buffered text; loadIoctl reads the file by its name and could
        // otherwise find it empty.
        file.close();
        if (!m_bed.loadIoctl(device.node(), script.toStdString(), &error)) {
            qWarning() << error.c_str();
            return false;
        }
        return true;
    }
    bool plug(const UsbDevice& device) {
        if (!add(device)) {
            return false;
        }
        // Sent last, once the node and its ioctl answers are ready, because a watcher may open the
        // device as soon as it hears of it.
        m_bed.uevent(device.sysfsPath(), "add");
        return true;
    }
    void pull(const UsbDevice& device) {
        // The event refers to the device by its path, so it goes out while that path still exists.
        m_bed.uevent(device.sysfsPath(), "remove");
        m_bed.removeDevice(device.sysfsPath());
    }

private:
    kozutest::UmockdevBed m_bed;
    QTemporaryDir m_dir;
};

// The two scanners share their ids and differ only in number. The other product shares just the
// vendor id, and the mouse shares neither, so they test both halves of a match.
const UsbDevice kScanner{1, 0x206d, 0x0231};
const UsbDevice kOtherProduct{2, 0x206d, 0x0275};
const UsbDevice kSecondScanner{3, 0x206d, 0x0231};
const UsbDevice kMouse{4, 0x046d, 0xc077};

// The first device in libusb's own list order that has the vendor id and one
// of the product ids: the one the lookup must find.
QString firstListed(quint16 vid, QVector<quint16> pids) {
    // A context of its own, so that ending it below leaves the libusb state of the tested code
    // alone.
    libusb_context* context = nullptr;
    if (libusb_init(&context) != LIBUSB_SUCCESS) {
        return QString();
    }
    libusb_device** list = nullptr;
    // Negative on failure. The loop then does not run and there is no list to free.
    const ssize_t count = libusb_get_device_list(context, &list);
    QString found;
    for (ssize_t i = 0; i < count && found.isEmpty(); ++i) {
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS &&
            descriptor.idVendor == vid && pids.contains(descriptor.idProduct)) {
            // Lower-case hex padded to four digits, the form the lookup puts in its entry, such as
            // "206d&0231".
            found = QString("%1&%2")
                        .arg(descriptor.idVendor, 4, 16, QChar('0'))
                        .arg(descriptor.idProduct, 4, 16, QChar('0'));
        }
    }
    if (count >= 0) {
        // The 1 also drops the references to the listed devices, which has to happen before the
        // context ends.
        libusb_free_device_list(list, 1);
    }
    libusb_exit(context);
    return found;
}

// Records the watcher's signal and the thread each one was handled on.
struct HotplugEvents : QObject {
    // This object is the connection's context and lives in the thread that creates it. A signal
    // from the event thread is therefore queued, and arrives only while the test runs its event
    // loop, as the QTRY macros do.
    explicit HotplugEvents(linuxUsbHotPlug* watcher) {
        connect(watcher, &linuxUsbHotPlug::deviceHotplugSig, this, [this](bool attached) {
            events << attached;
            handledOnGuiThread << (QThread::currentThread() == qApp->thread());
        });
    }
    // Both lists grow together, so the same index in each belongs to one signal.
    QVector<bool> events;
    QVector<bool> handledOnGuiThread;
};

}  // namespace

class LinuxUsbUmockdevTest : public QObject {
    Q_OBJECT

private:
    // A member rather than a local, so that when a check fails and leaves the test early, the
    // window is destroyed before its folder.
    std::unique_ptr<kozutest::ProgramFolder> folder;

private slots:
    void initTestCase() {
        // A failure here makes Qt Test skip all the test slots, so none of them reaches the
        // machine's real USB devices.
        QVERIFY2(kozutest::UmockdevBed::inMockEnvironment(),
                 "run this program through umockdev-wrapper");
    }

    // --- The start-up lookup ---------------------------------------------------

    void lookupAddsTheFirstConfiguredScanner_data() {
        QTest::addColumn<QString>("vid");
        // Product ids run together in groups of four hex digits: "02310275" means 0231 and 0275.
        QTest::addColumn<QString>("pids");
        QTest::addColumn<bool>("twoScanners");
        // Empty where a scanner should be found; otherwise the message that goes with an empty
        // entry.
        QTest::addColumn<QString>("log");
        QTest::newRow("one scanner") << "206D"
                                     << "02310275" << false << "";
        QTest::newRow("two scanners") << "206D"
                                      << "02310275" << true << "";
        QTest::newRow("prefixed vid") << "0x206D"
                                      << "0275" << false << "";
        QTest::newRow("no product ids") << "206D"
                                        << "" << false << "vid pids is empty";
        QTest::newRow("no vid") << ""
                                << "0275" << false << "vid pids is empty";
        QTest::newRow("run across two ids")
            << "206D"
            << "02310027" << false << "not find linux scan usb device";
    }
    void lookupAddsTheFirstConfiguredScanner() {
        QFETCH(QString, vid);
        QFETCH(QString, pids);
        QFETCH(bool, twoScanners);
        QFETCH(QString, log);
        Bed bed;
        // Added in every row as a device the lookup has to pass over.
        QVERIFY(bed.add(kMouse));
        QVERIFY(bed.add(kOtherProduct));
        if (twoScanners) {
            QVERIFY(bed.add(kScanner));
        }
        // Created before the lookup, so that it is there for the messages checked below.
        kozutest::LogCatcher logs;
        const QString entry =
            kozu::scanner::findLibusbScanner(vid, pids, {"no"}, "find linux usb by libusb");
        if (!log.isEmpty()) {
            QVERIFY(entry.isEmpty());
            QVERIFY(logs.text().find(log.toStdString()) != std::string::npos);
            return;
        }
        // With two matches the winner depends on the order in which libusb lists them, so it is
        // asked for rather than assumed. With one, only 0275 can match.
        const QString expected =
            twoScanners ? firstListed(0x206d, {0x0231, 0x0275}) : QStringLiteral("206d&0275");
        // Catches a failed listing, which would otherwise turn up as a puzzling mismatch in the
        // comparison.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(entry, QStringLiteral("linuxUsbKozu;linuxUsbKozu;") + expected);
        QVERIFY(logs.text().find("find linux usb is " + expected.toStdString()) !=
                std::string::npos);
    }

    // --- The hot-plug watcher --------------------------------------------------

    void watcherReportsArrivalAndDepartureOfItsDeviceOnly() {
        Bed bed;
        // Present before the registration: no event.
        QVERIFY(bed.add(kScanner));
        // Declared after the bed and so destroyed before it, while the emulated devices still
        // exist.
        linuxUsbHotPlug watcher;
        QVERIFY(watcher.hasContext());
        // Connected before the registration, so that no early event is missed.
        HotplugEvents seen(&watcher);
        QVERIFY(watcher.registerHotplugMonitorService(-1, 0x206d, 0x0231));
        // -1 is the handle's value while nothing is registered.
        QVERIFY(watcher.callbackHandle() != -1);
        QVERIFY(watcher.eventThread() && watcher.eventThread()->isRunning());

        // Another product of the maker and a mouse, then the scanner: only
        // the scanner counts, and its event comes after the others were
        // handled.
        QVERIFY(bed.plug(kOtherProduct));
        QVERIFY(bed.plug(kMouse));
        QVERIFY(bed.plug(kSecondScanner));
        QTRY_COMPARE_WITH_TIMEOUT(seen.events.size(), 1, kEventWaitMs);
        QCOMPARE(seen.events, QVector<bool>{true});

        // The scanner goes last again: a wrongly reported departure of the other two would be
        // counted ahead of it and break the expected pair.
        bed.pull(kMouse);
        bed.pull(kOtherProduct);
        bed.pull(kSecondScanner);
        QTRY_COMPARE_WITH_TIMEOUT(seen.events.size(), 2, kEventWaitMs);
        QCOMPARE(seen.events, (QVector<bool>{true, false}));
        // Queued into the GUI thread.
        QCOMPARE(seen.handledOnGuiThread, (QVector<bool>{true, true}));
        watcher.deregisterHotplugMonitorService();
    }

    void deregisterTwiceAndRegisterAgain() {
        Bed bed;
        {
            // Never registered: nothing to remove, no thread to wait for.
            linuxUsbHotPlug idle;
            idle.deregisterHotplugMonitorService();
            idle.deregisterHotplugMonitorService();
            QCOMPARE(idle.callbackHandle(), -1);
            QVERIFY(idle.eventThread() == nullptr);
        }
        linuxUsbHotPlug watcher;
        HotplugEvents seen(&watcher);
        QVERIFY(watcher.registerHotplugMonitorService(-1, 0x206d, 0x0231));
        // Kept across the deregistration on purpose: the checks below need the thread object to
        // outlive its run.
        const UsbEventHandler* thread = watcher.eventThread();
        // The event thread ends within its pass once asked to stop.
        watcher.deregisterHotplugMonitorService();
        QCOMPARE(watcher.callbackHandle(), -1);
        // Checked without waiting, so deregistering must itself wait for the thread to end before
        // it returns.
        QVERIFY(thread->isFinished());
        QVERIFY(thread->stopFlag());
        // A second call must change nothing, although the thread object exists by now, unlike in
        // the idle case above.
        watcher.deregisterHotplugMonitorService();
        QCOMPARE(watcher.callbackHandle(), -1);

        // Events come again after a new registration, on the same thread
        // object.
        QVERIFY(watcher.registerHotplugMonitorService(-1, 0x206d, 0x0231));
        QCOMPARE(watcher.eventThread(), thread);
        // The stop flag was left set by the deregistration, so a new run must not be ended by it;
        // the events that follow prove that it goes on.
        QVERIFY(thread->isRunning());
        QVERIFY(bed.plug(kScanner));
        QTRY_COMPARE_WITH_TIMEOUT(seen.events.size(), 1, kEventWaitMs);
        bed.pull(kScanner);
        QTRY_COMPARE_WITH_TIMEOUT(seen.events.size(), 2, kEventWaitMs);
        QCOMPARE(seen.events, (QVector<bool>{true, false}));
        watcher.deregisterHotplugMonitorService();
        QVERIFY(thread->isFinished());
    }

    // --- The main window ------------------------------------------------------

    void mainWindowFollowsThePluggedScanner() {
        folder = std::make_unique<kozutest::ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
        // The same form of entry that the lookup returns, here with the ids of kScanner.
        const QString info = QStringLiteral("linuxUsbKozu;linuxUsbKozu;206d&0231");
        // Set before the window is built, so that the window and the stored device information
        // agree from the start.
        vonnCommon::setDeviceInfo(info);
        // The bed is still empty while the window starts, so the scanner's arrival is a real
        // event. Being declared first, it also outlives the window.
        Bed bed;
        auto window = std::make_unique<MainWindow>();
        QVERIFY(window->init(info));
        QVERIFY(window->usbHotPlug() != nullptr);
        // The protocol client's reports of its own (failing) set-up stay out
        // of the status fields this check reads.
        QObject::disconnect(protocolClient::getInstance(QString()), nullptr, window.get(), nullptr);
        QSignalSpy usbExit(window.get(), &MainWindow::sigUsbExit);
        const stMainUiLanguageShow& texts = window->languageTexts();
        auto* workStatus = child<QLineEdit>(window.get(), "lineWorkStatus");
        auto* statusLine = child<QLabel>(window.get(), "laVer");

        QVERIFY(bed.plug(kScanner));
        QTRY_COMPARE_WITH_TIMEOUT(usbExit.size(), 1, kEventWaitMs);
        // The second value follows the device: true on arrival, false on departure.
        QCOMPARE(usbExit.at(0), (QVariantList{false, true}));
        QCOMPARE(workStatus->text(), texts.strDeviceState + ":" + texts.strIdle);
        QVERIFY(statusLine->text().startsWith("linuxUsb "));

        // Must be in place before the device is pulled, because the departure opens a message box.
        kozutest::ModalBoxes boxes;
        bed.pull(kScanner);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kEventWaitMs);
        QCOMPARE(boxes.texts.first(), texts.strUsbUnplugged);
        QCOMPARE(boxes.titles.first(), texts.strTip);
        // Waits again, as the box can be seen before the signal has been counted.
        QTRY_COMPARE(usbExit.size(), 2);
        QCOMPARE(usbExit.at(1), (QVariantList{false, false}));
        QCOMPARE(workStatus->text(), texts.strDeviceState + ":" + texts.strDisconnect);
        QCOMPARE(statusLine->text(), QStringLiteral("linuxUsb %1 %2 %3")
                                         .arg(window->shortName(), texts.strClientVersion,
                                              texts.strDeviceNotConnected));
        QVERIFY(window->close());
        // Closing the window must also end the watcher, before the bed beneath it is torn down.
        QVERIFY(window->usbHotPlug() == nullptr);
        // The settings window is a shared instance that does not go away with the main window, so
        // it is hidden here.
        setting::getInstanceEx()->hide();
        folder.reset();
    }
};

QTEST_MAIN(LinuxUsbUmockdevTest)
#include "linuxusb_umockdev_test.moc"
