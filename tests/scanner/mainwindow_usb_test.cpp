// The Windows build's USB arrival and removal: the main window registers for
// the device notifications through the platform layer, and device-change
// messages whose records the test lays out byte by byte drive the window.
// Only the scanner in use changes what the window shows or tells the
// protocol client; other devices are only logged.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

#include "common/vonncommon.h"
#include "logcatcher.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "setting.h"
#include "win/windevicechange.h"
#include "win/winmessagesend.h"

using kozutest::child;
namespace win = kozu::platform::win;

namespace {

// Lays out Windows device-change records byte by byte, sends them to a real MainWindow and checks
// the window's two status fields, its sigUsbExit signal, its message boxes and the log. The window
// is set up for the path below, so records with ids 206D and 0231 are the scanner in use and
// others are foreign. init builds a fresh folder, window and signal spy for each test and writes
// "before" into both status fields, so a field that still reads "before" shows that the window
// left it alone.
const QString kScannerPath =
    QStringLiteral(R"(\\?\USB#VID_206D&PID_0231#KZ0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed})");

// Appends the lowest byte first whatever the host's byte order: 20 becomes 14 00 00 00.
void putU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    }
}

// A device-interface record: size, type 5, reserved, the class GUID in its
// memory layout (Data1 to Data3 little-endian, then Data4), the path as
// UTF-16LE with its NUL.
std::vector<std::uint8_t> interfaceRecord(
    const QString& path, const win::GUID& interfaceClass = win::GUID_DEVINTERFACE_USB_DEVICE) {
    std::vector<std::uint8_t> bytes;
    // Holds the place of the size, which is known only once the path has been appended.
    putU32(bytes, 0);
    putU32(bytes, 5);
    putU32(bytes, 0);
    // Data1 to Data3 are integers and are split low byte first, so a Data2 of 0xf16f becomes 6f
    // f1. Data4 is already an array of bytes and keeps its order.
    putU32(bytes, interfaceClass.Data1);
    bytes.push_back(std::uint8_t(interfaceClass.Data2));
    bytes.push_back(std::uint8_t(interfaceClass.Data2 >> 8));
    bytes.push_back(std::uint8_t(interfaceClass.Data3));
    bytes.push_back(std::uint8_t(interfaceClass.Data3 >> 8));
    bytes.insert(bytes.end(), std::begin(interfaceClass.Data4), std::end(interfaceClass.Data4));
    // Goes by UTF-16 code units, so a character outside the basic plane gives two units, four
    // bytes in all.
    for (const QChar c : path) {
        bytes.push_back(std::uint8_t(c.unicode()));
        bytes.push_back(std::uint8_t(c.unicode() >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    // The size covers the whole record with its NUL: 12 bytes of header, 16 of GUID, two for each
    // unit of the path and two for the NUL. Overwriting the first four bytes moves nothing else.
    const std::uint32_t size = std::uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i) {
        bytes[i] = std::uint8_t(size >> (8 * i));
    }
    return bytes;
}

// A volume record: size 20, type 2, reserved, unit mask, flags, padding.
std::vector<std::uint8_t> volumeRecord(std::uint32_t mask, std::uint16_t flags) {
    // The fixed size has to match what is appended: four 32-bit fields make 16 bytes, the flags
    // bring it to 18 and the two padding bytes to 20.
    std::vector<std::uint8_t> bytes;
    putU32(bytes, 20);
    putU32(bytes, 2);
    putU32(bytes, 0);
    putU32(bytes, mask);
    bytes.push_back(std::uint8_t(flags));
    bytes.push_back(std::uint8_t(flags >> 8));
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Passes on the result of the send. The tests expect 1 for a record of a registered class and 0
// for a class the window did not register for.
int arrive(const std::vector<std::uint8_t>& record) {
    return win::sendDeviceChange(win::DBT_DEVICEARRIVAL, record);
}

int removed(const std::vector<std::uint8_t>& record) {
    return win::sendDeviceChange(win::DBT_DEVICEREMOVECOMPLETE, record);
}

// A case-sensitive search for a part of the caught text; a match at position 0 counts, hence the
// comparison with npos.
bool logged(const kozutest::LogCatcher& logs, const std::string& text) {
    return logs.text().find(text) != std::string::npos;
}

// Names the Active colour group outright, so the answer does not depend on whether the test window
// has the focus.
QColor textColour(const QWidget* widget) {
    return widget->palette().color(QPalette::Active, QPalette::Text);
}

}  // namespace

class MainWindowUsbTest : public QObject {
    Q_OBJECT

private:
    // The settings store holds paths into this folder, and the folder is deleted with the object,
    // so it has to outlive the window.
    std::unique_ptr<kozutest::ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    // Watches the window made in init; a test that builds another window needs a new spy before it
    // can count signals.
    std::unique_ptr<QSignalSpy> usbExit;

    // Looked up by object name on each call, so it follows a window that a test has replaced.
    QLineEdit* workStatus() const { return child<QLineEdit>(window.get(), "lineWorkStatus"); }
    QLabel* statusLine() const { return child<QLabel>(window.get(), "laVer"); }
    const stMainUiLanguageShow& texts() const { return window->languageTexts(); }

private slots:
    void init() {
        // The registrations are kept outside the window and would otherwise carry over into the
        // counts of the next test.
        win::clearDeviceNotifyRegistrationsForTests();
        folder = std::make_unique<kozutest::ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
        // Three parts joined by semicolons; the last is the device path from which later records
        // are recognised as the scanner in use. The store and the window get the same text.
        const QString info = QStringLiteral("scan-winUsb;scan-winUsb;") + kScannerPath;
        vonnCommon::setDeviceInfo(info);
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(info));
        // Shown, as in use: its widgets have taken their style sheet.
        window->show();
        // The test plays the protocol client's part: what the window tells
        // it is recorded, nothing waits for a scan, and the client's own
        // reports of its (failing) set-up do not reach the status fields.
        QObject::disconnect(window.get(), &MainWindow::sigUsbExit, nullptr, nullptr);
        QObject::disconnect(protocolClient::getInstance(QString()), nullptr, window.get(), nullptr);
        // Made after the disconnect of sigUsbExit, which drops every receiver of that signal and
        // would have cut off the spy too.
        usbExit = std::make_unique<QSignalSpy>(window.get(), &MainWindow::sigUsbExit);
        // Written last, once init has filled the fields and the client can no longer reach them.
        workStatus()->setText(QStringLiteral("before"));
        statusLine()->setText(QStringLiteral("before"));
    }
    void cleanup() {
        // The spy goes before the window it watches, and the window before the folder its settings
        // point to.
        usbExit.reset();
        window.reset();
        setting::getInstanceEx()->hide();
        folder.reset();
        win::clearDeviceNotifyRegistrationsForTests();
    }

    void registersForUsbDevicesAndDisks() {
        QVERIFY(window->usbNotifyRegistered());
        const auto registrations = win::deviceNotifyRegistrations();
        // A wrong count ends the test here, which keeps the two indexed reads below within range.
        // Their order is fixed as well: USB devices first, then disks.
        QCOMPARE(registrations.size(), size_t(2));
        for (const auto& registration : registrations) {
            QCOMPARE(reinterpret_cast<WId>(registration.window), window->winId());
        }
        QVERIFY(win::sameGuid(registrations[0].classGuid, win::GUID_DEVINTERFACE_USB_DEVICE));
        QVERIFY(win::sameGuid(registrations[1].classGuid, win::GUID_DEVINTERFACE_DISK));
    }

    void failedRegistrationIsReportedAndTheNextClassIsTried() {
        // The window from init has already registered, so it and its entries are removed; what the
        // list holds at the end then comes from the second window alone.
        window.reset();
        win::clearDeviceNotifyRegistrationsForTests();
        win::failDeviceNotifyRegistrationsForTests(win::ERROR_ACCESS_DENIED);
        // Each call takes up one message, and the test fails if an announced message does not
        // come. Two calls therefore prove that the second class was tried after the first had
        // failed.
        QTest::ignoreMessage(QtCriticalMsg, "register fail！");
        QTest::ignoreMessage(QtCriticalMsg, "register fail！");
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QStringLiteral("scan-winUsb;scan-winUsb;") + kScannerPath));
        // The forced error lasts until it is set back, and would otherwise hit the windows of
        // later tests.
        win::failDeviceNotifyRegistrationsForTests(win::ERROR_SUCCESS);
        QVERIFY(win::deviceNotifyRegistrations().empty());
        // Expected to be true even with both registrations refused, so it does not tell whether
        // any of them succeeded.
        QVERIFY(window->usbNotifyRegistered());
    }

    void scannerArrivalMarksTheDeviceIdle() {
        kozutest::LogCatcher logs;
        QCOMPARE(arrive(interfaceRecord(kScannerPath)), 1);
        QCOMPARE(usbExit->size(), 1);
        // The first value says whether a scan was running, the second whether the scanner is now
        // there.
        QCOMPARE(usbExit->at(0), (QVariantList{false, true}));
        QCOMPARE(workStatus()->text(), texts().strDeviceState + ":" + texts().strIdle);
        QVERIFY(
            statusLine()->text().startsWith(QStringLiteral("scan-winUsb ") + window->shortName()));
        QVERIFY(logged(logs, "insert win usb is 206D 0231"));
        QVERIFY(logged(logs, "scan usb connect"));
        // A lower-case path is the same scanner, but not the exact text of
        // the connect line.
        kozutest::LogCatcher lower;
        arrive(interfaceRecord(kScannerPath.toLower()));
        QCOMPARE(usbExit->size(), 2);
        // Searched in the second catcher alone, because the first already holds this line from the
        // earlier arrival.
        QVERIFY(!logged(lower, "scan usb connect"));
    }

    void otherDevicesAreOnlyLogged_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("mouse")
            << R"(\\?\HID#VID_046D&PID_C077#7&1#{4d1e55b2-f16f-11cf-88cb-001111000030})";
        QTest::newRow("maker's other product") << R"(\\?\USB#VID_206D&PID_0275#KZ0002#{x})";
        // This row and the next carry the scanner's own ids but lack a separator, so a plain
        // search for the ids would wrongly match them.
        QTest::newRow("no hash") << "USB-VID_206D-PID_0231";
        QTest::newRow("no ampersand") << R"(\\?\USB#VID_206D_PID_0231#KZ0001#{x})";
    }
    void otherDevicesAreOnlyLogged() {
        QFETCH(QString, path);
        kozutest::ModalBoxes boxes;
        kozutest::LogCatcher logs;
        arrive(interfaceRecord(path));
        removed(interfaceRecord(path));
        // Lets work queued by the two messages run before the checks that nothing happened.
        QCoreApplication::processEvents();
        QCOMPARE(usbExit->size(), 0);
        QCOMPARE(boxes.texts.size(), 0);
        QCOMPARE(workStatus()->text(), QStringLiteral("before"));
        QCOMPARE(statusLine()->text(), QStringLiteral("before"));
        QVERIFY(logged(logs, "usb insert check"));
        QVERIFY(logged(logs, "remove usb device name " + path.toStdString()));
        // The separators decide how far a path gets: without a hash it is dropped at once, without
        // an ampersand the arrival stops one step later, and the two well-formed rows get as far
        // as the comparison of ids.
        if (!path.contains('#')) {
            QVERIFY(logged(logs, "usb insert not contain # skip"));
            QVERIFY(logged(logs, "not contain # skip"));
        } else if (path.contains('&')) {
            QVERIFY(logged(logs, "only logged"));
            QVERIFY(logged(logs, "usb do remove (name)：" + path.toStdString()));
        } else {
            QVERIFY(logged(logs, "usb insert usb not contain & skip"));
        }
    }

    void scannerRemovalShowsTheLossAndTellsTheClient_data() {
        QTest::addColumn<bool>("scanning");
        QTest::newRow("idle") << false;
        QTest::newRow("while scanning") << true;
    }
    void scannerRemovalShowsTheLossAndTellsTheClient() {
        QFETCH(bool, scanning);
        if (scanning) {
            // The button's text alone is enough to make the window report a running scan in the
            // signal.
            child<QPushButton>(window.get(), "btnScan")->setText(texts().strScanning);
        }
        // Starts as an invalid colour, so the comparison with red fails if the box never came up.
        QColor whileBoxShown;
        // Runs from a timer while the box is open, that is, inside the call to removed. It has to
        // close the box, or that call would not return.
        kozutest::ModalBoxes boxes([this, &whileBoxShown](QMessageBox* box) {
            whileBoxShown = textColour(workStatus());
            kozutest::ModalBoxes::pressEscape(box);
        });
        // Letter case of the path does not count.
        QCOMPARE(removed(interfaceRecord(kScannerPath.toLower())), 1);
        QCOMPARE(boxes.texts, QStringList{texts().strUsbUnplugged});
        QCOMPARE(boxes.titles, QStringList{texts().strTip});
        QCOMPARE(usbExit->size(), 1);
        QCOMPARE(usbExit->at(0), (QVariantList{scanning, false}));
        QCOMPARE(workStatus()->text(), texts().strDeviceState + ":" + texts().strDisconnect);
        // The field is already red while the user reads the box, and stays red after it is closed.
        QCOMPARE(whileBoxShown, QColor(Qt::red));
        QCOMPARE(textColour(workStatus()), QColor(Qt::red));
        QCOMPARE(statusLine()->text(), QStringLiteral("scan-winUsb %1 %2 %3")
                                           .arg(window->shortName(), texts().strClientVersion,
                                                texts().strDeviceNotConnected));
    }

    void removalWhileOnTheNetworkChangesNoStatusText() {
        // Switched to a network device; the USB ids of the scanner used
        // before stay.
        window->checkConnectType(QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;127.0.0.5"));
        // Makes sure the switch took effect; the unchanged texts below mean something only on a
        // network connection.
        QCOMPARE(window->connectType(), QStringLiteral("net"));
        kozutest::ModalBoxes boxes;
        removed(interfaceRecord(kScannerPath));
        QCOMPARE(boxes.texts, QStringList{texts().strUsbUnplugged});
        QCOMPARE(usbExit->size(), 1);
        // The box, the signal and the red colour come as they do over USB; only the two texts
        // depend on the connection.
        QCOMPARE(textColour(workStatus()), QColor(Qt::red));
        QCOMPARE(workStatus()->text(), QStringLiteral("before"));
        QCOMPARE(statusLine()->text(), QStringLiteral("before"));
        // An arrival is told to the client but shows nothing either.
        arrive(interfaceRecord(kScannerPath));
        QCOMPARE(usbExit->size(), 2);
        QCOMPARE(workStatus()->text(), QStringLiteral("before"));
    }

    void volumesAreOnlyLogged() {
        kozutest::LogCatcher logs;
        kozutest::ModalBoxes boxes;
        // Bit 0 of the mask stands for drive A, so 0x4, with bit 2 set, is drive C.
        QVERIFY(arrive(volumeRecord(0x4, 0)) >= 1);
        // With no bit set the log is expected to show "[", the character after Z: 65 for A plus 26
        // gives 91.
        arrive(volumeRecord(0x0, 0));
        // Flag 1 leads to the CD lines in place of the disk lines, on arrival and on removal
        // alike.
        arrive(volumeRecord(0x10, 1));
        removed(volumeRecord(0x4, 0));
        removed(volumeRecord(0x4, 1));
        QVERIFY(logged(logs, "usb disk is C"));
        QVERIFY(logged(logs, "usb disk is ["));
        QVERIFY(logged(logs, "CD_Arrived."));
        QVERIFY(logged(logs, "usb quit"));
        QVERIFY(logged(logs, "CD_Removed"));
        // Volume records must not reach the handling of device paths, for they carry none.
        QVERIFY(!logged(logs, "remove usb device name"));
        QVERIFY(!logged(logs, "usb insert check"));
        QCOMPARE(usbExit->size(), 0);
        QCOMPARE(boxes.texts.size(), 0);
        QCOMPARE(workStatus()->text(), QStringLiteral("before"));
    }

    void messagesOfOtherKindsAndClassesChangeNothing() {
        kozutest::LogCatcher logs;
        // Not registered for this interface class: the window gets nothing.
        const win::GUID hidClass = {
            0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
        QCOMPARE(arrive(interfaceRecord(kScannerPath, hidClass)), 0);
        // Another event of the message, and another message.
        win::sendDeviceChange(0x0007, interfaceRecord(kScannerPath));
        win::SendMessageW(reinterpret_cast<win::HWND>(window->winId()), 0x0010, 0, 0);
        // Both device records named the scanner in use, so only their class or event code can have
        // kept them from counting.
        QCOMPARE(usbExit->size(), 0);
        QVERIFY(!logged(logs, "usb insert check"));
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(MainWindowUsbTest)
#include "mainwindow_usb_test.moc"
