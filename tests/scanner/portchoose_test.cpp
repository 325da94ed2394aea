// The connection chooser of the Windows build, offscreen: its form, its
// texts in the three languages, the modes, the busy state, OK and what a
// choice stores in [Devices]. The typed-address test pings the loopback
// address: run it inside a network namespace of its own.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/vonncommon.h"
#include "devicebus/devicebus.h"
#include "kozuscanconst.h"
#include "logcatcher.h"
#include "modalboxes.h"
#include "ping/winping.h"
#include "portChoose/formportchoose.h"
#include "portChoose/portchoosechoice.h"

namespace {

// The Chinese and Russian texts in this file are UTF-8 bytes, so they need fromUtf8();
// fromLatin1() would turn each byte into a character of its own.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// findChild() searches the whole tree below the window and gives null when the name is absent or
// the widget is not a T. Most callers use the result straight away, so renaming a widget in the
// form means renaming it here too.
template <typename T = QWidget>
T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// The widgets that the busy state disables.
const char* const kBusyWidgets[] = {
    "cbUseAutoFind", "cbUseManualIp", "cbUseUsb",          "comAutoFindDevices", "btnOk",
    "btnCacel",      "btnManualIp",   "btnAutoFindUpdate", "btnUsbUpdate"};

// A main ini with [Devices] values of an earlier run.
void writeIni(const QString& path) {
    // QVERIFY leaves just this helper on failure, not the init() that called it. The file is
    // flushed and closed when the function returns, before the path is handed to the program.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        "[Devices]\ndeviceType=AUTOFIND\nmanualIpDevice=net;XXX.RLU-XXX.XXX;10.0.0.9\n"
        "device1=RLU-PV8&10.0.0.1\ndevice2=RLU-PK8&10.0.0.2\ndevice3=RLU-GQ8&10.0.0.3\n");
}

// A missing key and an empty value both come back as an empty string, so a comparison with
// QString() accepts either one as cleared.
QString iniValue(const QString& path, const QString& key) {
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(key).toString();
}

// A USB device on the device bus exposing one interface class.
void plugUsb(const char* instanceId, const QString& guid) {
    // The instance id is given in upper case with backslashes, while the device path expected
    // later is in lower case with '#' between its parts. cleanup() empties the bus, so a plugged
    // device lasts for one test.
    kozu::platform::bus::SimDevice device;
    device.instanceId = instanceId;
    device.interfaceGuids = {guid.toStdString()};
    kozu::platform::bus::DeviceBus::instance().plug(device);
}

// The device info string of the scan interface of a bus device.
QString handleEntry(const char* path) {
    // An entry has three fields split by ';'. The list shows the second one, here
    // scan-winUsbHandle-usb, followed by the model that belongs to the product id in the path.
    return QStringLiteral("scan-winUsb;scan-winUsbHandle-usb;") + QString::fromLatin1(path);
}

// A file that cannot be opened gives an empty array, so a before and after comparison says
// something only because init() has written the ini first.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The tests share one temporary folder, but init() rewrites the ini and cleanup() deletes the
// window and empties the device bus around each test function and each data row. A test calls
// make() first and then drives the window through its slots or its buttons. The chooser, the bus
// and the vonnCommon settings are reached through static calls, so what one test leaves there is
// visible to the next unless it is set again.
class PortChooseTest : public QObject {
    Q_OBJECT

private:
    // The folder lives as long as the test object, not one test: files made beside the ini stay,
    // so a new test should pick file names of its own.
    QTemporaryDir dir;
    QString ini;
    // QPointer turns null when the window is destroyed elsewhere. cleanup() can therefore delete
    // it blindly after tests that made no window and after the one that deletes it halfway.
    QPointer<formPortChoose> window;

    // The language is set before the window is asked for, because the tests read the texts right
    // afterwards. getInstance() hands out the same window while it lives, so a fresh start depends
    // on cleanup() having deleted the previous one.
    formPortChoose* make(const QString& language = QStringLiteral("english")) {
        vonnCommon::setLanguageShow(language);
        window = formPortChoose::getInstance();
        return window.data();
    }
    // setText() goes past key events and emits textChanged but not textEdited. make() must have
    // run before, as the window pointer is used without a check.
    void typeAddress(const QString& address) { child<QLineEdit>(window, "leIp")->setText(address); }

private slots:
    // QtTest calls this before each test function and each data row, so a row that cleared the
    // device keys does not affect the next. The map of setLinuxUsbIdMap() is not reset here; a
    // test that depends on a model sets its own.
    void init() {
        QVERIFY(dir.isValid());
        ini = dir.filePath(kozuScanConfig);
        writeIni(ini);
        vonnCommon::setCfgFilePath(ini);
        vonnCommon::setQueryRequest(QString());
    }
    // QtTest runs this after a failed test as well. The window has no parent that would delete it,
    // so it has to be deleted here.
    void cleanup() {
        delete window.data();
        kozu::platform::bus::DeviceBus::instance().clear();
    }

    // The form as given: names, classes, sizes, fonts, the untouched start
    // and the window's style rules.
    void form() {
        formPortChoose* w = make(QStringLiteral("chinese"));
        QCOMPARE(w->objectName(), QStringLiteral("formPortChoose"));
        // Equal minimum and maximum sizes make the window fixed at 650 x 420; a change of size has
        // to be made in all three.
        QCOMPARE(w->size(), QSize(650, 420));
        QCOMPARE(w->minimumSize(), QSize(650, 420));
        QCOMPARE(w->maximumSize(), QSize(650, 420));
        QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(w->parentWidget(), nullptr);
        const struct {
            const char* name;
            const char* cls;
        } tree[] = {{"wi", "QWidget"},
                    {"wiTitle", "QWidget"},
                    {"laTitleName", "QLabel"},
                    {"laTitleTxt", "QLabel"},
                    {"btnMin", "QPushButton"},
                    {"btnMax", "QPushButton"},
                    {"btnQuit", "QPushButton"},
                    {"cbUseUsb", "QCheckBox"},
                    {"leUsb", "QLineEdit"},
                    {"btnUsbUpdate", "QPushButton"},
                    {"cbUseAutoFind", "QCheckBox"},
                    {"comAutoFindDevices", "QComboBox"},
                    {"btnAutoFindUpdate", "QPushButton"},
                    {"cbUseManualIp", "QCheckBox"},
                    {"leIp", "QLineEdit"},
                    {"btnManualIp", "QPushButton"},
                    {"laShowTips", "QLabel"},
                    {"btnOk", "QPushButton"},
                    {"btnCacel", "QPushButton"}};
        // The lookup accepts any QWidget, then the class name is compared exactly, so replacing a
        // control by a subclass fails here. The rows are all enabled at this point because no mode
        // has been set yet.
        for (const auto& item : tree) {
            QWidget* found = child(w, item.name);
            QVERIFY2(found != nullptr, item.name);
            QCOMPARE(found->metaObject()->className(), item.cls);
            QVERIFY2(found->isEnabled(), item.name);
        }
        for (const char* name : {"laTitleName", "btnMin", "btnMax", "btnQuit"}) {
            QCOMPARE(child(w, name)->minimumSize(), QSize(25, 25));
            QCOMPARE(child(w, name)->maximumSize(), QSize(25, 25));
        }
        QCOMPARE(child(w, "wiTitle")->minimumHeight(), 45);
        QCOMPARE(child(w, "btnOk")->minimumWidth(), 150);
        for (const char* name : {"btnUsbUpdate", "btnAutoFindUpdate", "btnManualIp", "btnCacel"}) {
            QCOMPARE(child(w, name)->minimumWidth(), 100);
        }
        QCOMPARE(child(w, "laTitleTxt")->font().pointSize(), 9);
        for (const char* name : {"leUsb", "leIp", "comAutoFindDevices"}) {
            QCOMPARE(child(w, name)->font().pointSize(), 8);
            QCOMPARE(child(w, name)->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        }
        QVERIFY(child<QLineEdit>(w, "leUsb")->isReadOnly());
        QVERIFY(!child<QLineEdit>(w, "leIp")->isReadOnly());
        // No box is checked at the start, so the window opens without a mode until slotSetUiShow()
        // or a click sets one. okWithoutChoice() relies on this state.
        for (const char* name : {"cbUseUsb", "cbUseAutoFind", "cbUseManualIp"}) {
            QVERIFY(!child<QCheckBox>(w, name)->isChecked());
        }
        QVERIFY(child<QLabel>(w, "laShowTips")->text().isEmpty());

        // Fourteen rules joined without separator; the body has none of its
        // own, and the blue pictures whatever the skin.
        const QString sheet = w->styleSheet();
        QCOMPARE(sheet, formPortChoose::styleSheetRules());
        QVERIFY(sheet.startsWith(
            QStringLiteral("#wi{background: #F0F2F4;border-radius:10px;}#wiTitle{")));
        QVERIFY(sheet.endsWith(QStringLiteral(
            "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}")));
        // A rule ends with one closing brace, so counting braces counts the rules. Adding a rule
        // to styleSheetRules() means raising this number, and a new last rule also breaks the
        // endsWith() check above.
        QCOMPARE(sheet.count(QLatin1Char('}')), 14);
        QVERIFY(sheet.contains(QStringLiteral("#btnMin{border-image: url(:/ui/blue/min.png);}")));
        QVERIFY(child(w, "wi")->styleSheet().isEmpty());
    }

    // The form's texts come from the translation file of the language, the
    // window's messages from its own text set.
    void languages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("illegal");
        // Messages are compared whole: the comma and blank at the end of the Chinese text are part
        // of it.
        QTest::newRow("chinese") << "chinese" << u8("端口(选择扫描仪设备)") << u8("确定(选定设备)")
                                 << u8("ip不合法、请重新输入扫描仪ip, ");
        QTest::newRow("english") << "english"
                                 << "Port (choose the scanner device)"
                                 << "OK (choose the device)"
                                 << "ip is illegal Please re-enter the printer IP";
        QTest::newRow("russian") << "russian" << u8("Порт (выбор сканера)")
                                 << u8("ОК (выбрать устройство)")
                                 << u8("ip адрес неправильный. Введите IP принтера заново");
    }
    void languages() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, ok);
        QFETCH(QString, illegal);
        formPortChoose* w = make(language);
        QCOMPARE(child<QLabel>(w, "laTitleTxt")->text(), title);
        QCOMPARE(child<QPushButton>(w, "btnOk")->text(), ok);
        // The typed text fails the address check, so the button leads to a message and no ping is
        // started in this test.
        w->slotSetUiShow(PORT_MANUALIP);
        typeAddress(QStringLiteral("no address"));
        // The catcher has to exist before the click: click() runs the slot directly, and a modal
        // box would hold it until somebody closed the box.
        kozutest::ModalBoxes boxes;
        child<QPushButton>(w, "btnManualIp")->click();
        QCOMPARE(boxes.texts, QStringList{illegal});
        // The box title is the same word in the three languages; just the message follows the
        // language.
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("warn")});
    }

    // Each mode enables its own row; the typed mode empties the USB field; an
    // unknown word (the "autoIp" of a hidden port button) sets none.
    void modes_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("checked");
        // The column lists which of the six row widgets must be enabled; those not listed must be
        // disabled.
        QTest::addColumn<QStringList>("enabled");
        const QStringList usb{"leUsb", "btnUsbUpdate"};
        const QStringList autoFind{"comAutoFindDevices", "btnAutoFindUpdate"};
        const QStringList manual{"leIp", "btnManualIp"};
        // This row and "ManualIp" show that the mode word is matched without regard to case.
        QTest::newRow("usb lower case") << "usb"
                                        << "cbUseUsb" << usb;
        QTest::newRow("AUTOFIND") << "AUTOFIND"
                                  << "cbUseAutoFind" << autoFind;
        QTest::newRow("ManualIp") << "ManualIp"
                                  << "cbUseManualIp" << manual;
        // With an unknown word the six widgets stay enabled, as they are in a new window, and the
        // checked column is empty because no box matches.
        QTest::newRow("autoIp") << "autoIp"
                                << "" << (usb + autoFind + manual);
    }
    void modes() {
        QFETCH(QString, word);
        QFETCH(QString, checked);
        QFETCH(QStringList, enabled);
        formPortChoose* w = make();
        // The field gets a text beforehand, otherwise it would be empty in each mode and the check
        // for emptying would prove nothing.
        child<QLineEdit>(w, "leUsb")->setText(QStringLiteral("scan-winUsb RLU-PV8"));
        w->slotSetUiShow(word);
        for (const char* box : {"cbUseUsb", "cbUseAutoFind", "cbUseManualIp"}) {
            QCOMPARE(child<QCheckBox>(w, box)->isChecked(), checked == QLatin1String(box));
        }
        for (const char* name : {"leUsb", "btnUsbUpdate", "comAutoFindDevices", "btnAutoFindUpdate",
                                 "leIp", "btnManualIp"}) {
            // Both directions are checked: a row left enabled by mistake fails as surely as one
            // that was not enabled.
            QCOMPARE(child(w, name)->isEnabled(), enabled.contains(QLatin1String(name)));
        }
        // The comparison runs both ways too: the typed mode must empty the field, and the other
        // three rows must leave the text alone, the unknown word included.
        QCOMPARE(child<QLineEdit>(w, "leUsb")->text().isEmpty(), checked == "cbUseManualIp");

        // The boxes are exclusive, and a click on the checked one keeps it.
        if (!checked.isEmpty()) {
            // The buffer behind qPrintable() lives until the end of this statement, which is
            // enough because child() copies the name into a QString.
            auto* box = child<QCheckBox>(w, qPrintable(checked));
            box->click();
            QVERIFY(box->isChecked());
            // Whatever mode the row began with, these two clicks end at cbUseAutoFind, so the same
            // three checks fit all rows. They also show that a click moves the enabled row just as
            // slotSetUiShow() does.
            child<QCheckBox>(w, "cbUseUsb")->click();
            child<QCheckBox>(w, "cbUseAutoFind")->click();
            QVERIFY(!child<QCheckBox>(w, "cbUseUsb")->isChecked());
            QVERIFY(child(w, "comAutoFindDevices")->isEnabled());
            QVERIFY(!child(w, "leUsb")->isEnabled());
        }
    }

    // Busy: the nine controls are off, the tip shows, and OK, cancel and
    // quit do nothing; afterwards all nine are on whatever the mode.
    void busyState() {
        formPortChoose* w = make();
        // The USB mode switches leIp off before the busy state begins. leIp is not among the nine
        // widgets, so it must still be off during the search.
        w->slotSetUiShow(PORT_USB);
        w->show();
        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        w->setUiFinding();
        QVERIFY(w->isBusy());
        QCOMPARE(child<QLabel>(w, "laShowTips")->text(),
                 QStringLiteral("   is find device please wait.."));
        for (const char* name : kBusyWidgets) {
            QVERIFY2(!child(w, name)->isEnabled(), name);
        }
        QVERIFY(!child(w, "leIp")->isEnabled());  // as the mode left it
        // The slots are called directly because click() on a disabled button does nothing and
        // would hide a missing busy check. btnQuit is not among the disabled widgets, so for it
        // the check inside the slot is what keeps the window open.
        w->on_btnOk_clicked();
        w->on_btnCacel_clicked();
        w->on_btnQuit_clicked();
        QVERIFY(w->isVisible());
        QCOMPARE(chosen.count(), 0);
        w->setUiFindFinish();
        QVERIFY(!w->isBusy());
        // The finished state leaves a single blank in the tip, not an empty text as in a new
        // window.
        QCOMPARE(child<QLabel>(w, "laShowTips")->text(), QStringLiteral(" "));
        // The end of the search does not put the mode's rows back: btnManualIp is enabled here
        // although the mode is still USB.
        for (const char* name : kBusyWidgets) {
            QVERIFY2(child(w, name)->isEnabled(), name);
        }
        child<QPushButton>(w, "btnQuit")->click();
        QVERIFY(!w->isVisible());
        // The chooser is kept for the next opening, so its state survives a quit; code holding the
        // pointer may go on using it.
        QCOMPARE(formPortChoose::getInstance(), w);  // hidden, not deleted
    }

    // OK without a mode only empties and hides; OK in a mode without a
    // device says why and leaves the window open; nothing is sent or stored.
    void okWithoutChoice() {
        formPortChoose* w = make();
        w->show();
        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        // The bytes of the whole file are kept, so a rewrite that changed just the order or the
        // quoting would show up too.
        const QByteArray before = fileBytes(ini);
        // An address is typed although no mode is set: OK must drop it without testing or sending
        // it.
        typeAddress(QStringLiteral("10.0.0.5"));
        w->on_btnOk_clicked();
        QVERIFY(!w->isVisible());
        QVERIFY(child<QLineEdit>(w, "leIp")->text().isEmpty());

        w->show();
        kozutest::ModalBoxes boxes;
        w->slotSetUiShow(PORT_AUTOFIND);
        w->on_btnOk_clicked();
        w->slotSetUiShow(PORT_USB);
        // The bus is empty, so the refresh itself shows a message before OK is pressed a second
        // time.
        child<QPushButton>(w, "btnUsbUpdate")->click();  // finds no USB device
        QVERIFY(child<QLineEdit>(w, "leUsb")->text().isEmpty());
        w->on_btnOk_clicked();
        const QString net = QStringLiteral(
            "Scanner not connected Please check if the power is turned on, Please check if the "
            "network connection is normal, ");
        const QString usb = QStringLiteral(
            "Scanner not connected Please check if the power is turned on, Please check if the "
            "USB cable is connected, ");
        // The order follows the steps: OK in AUTOFIND gives the network text, the USB refresh
        // gives the USB text, and OK in USB mode gives the USB text again. The extra parentheses
        // keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(boxes.texts, (QStringList{net, usb, usb}));
        QVERIFY(w->isVisible());
        QVERIFY(child(w, "btnOk")->isEnabled());
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(fileBytes(ini), before);
        // The connection type is set by the refresh even though it found nothing, so it alone does
        // not prove that a device is there.
        QCOMPARE(w->connectType(), WIN_USB_CONNECT);
    }

    // The USB refresh over the device bus: the scan interface is found and
    // shown with its model; OK sends it and stores the USB mode. A second
    // refresh lists it again only in the network search's list.
    void usbRefreshFindsScanner() {
        // The map goes from the four digits after "pid_" to the model name, so 0295 in the plugged
        // id below leads to RLU-QJ8 in the shown text.
        vonnCommon::setLinuxUsbIdMap({{QStringLiteral("0295"), QStringLiteral("RLU-QJ8")}});
        plugUsb("USB\\VID_206D&PID_0295&MI_00\\7&1A2B3C&0&0000", strWinUsbGuid);
        const QString entry = handleEntry(
            "\\\\?\\usb#vid_206d&pid_0295&mi_00#7&1a2b3c&0&0000#{20220726-1019-8888-0000-"
            "147258142857}");
        formPortChoose* w = make();
        w->slotSetUiShow(PORT_USB);
        w->show();
        kozutest::ModalBoxes boxes;
        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        // The search is over when click() returns, so no waiting is needed: isBusy() is already
        // false below.
        child<QPushButton>(w, "btnUsbUpdate")->click();
        child<QPushButton>(w, "btnUsbUpdate")->click();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
        QVERIFY(!w->isBusy());
        QCOMPARE(w->usbDevices(), QVector<QString>{entry});
        // The two refreshes differ in what they keep: the USB list is started anew and holds one
        // entry, while the list shared with the network search is appended to and holds two.
        QCOMPARE(w->autoFindDevices(), (QVector<QString>{entry, entry}));
        QCOMPARE(w->connectType(), WIN_USB_CONNECT);
        // A registry path is noted when just the printer interface is there; a found scan
        // interface needs no registration.
        QVERIFY(w->regPaths().isEmpty());
        const QString shown = QStringLiteral("scan-winUsbHandle-usb RLU-QJ8");
        QCOMPARE(child<QLineEdit>(w, "leUsb")->text(), shown);

        w->on_btnOk_clicked();
        QCOMPARE(chosen.count(), 1);
        // The signal carries the mode, the connection type, the full device entry and the text the
        // user saw, in that order. The typed mode leaves the second empty and sends the entry
        // twice.
        QCOMPARE(chosen.first(), (QVariantList{PORT_USB, WIN_USB_CONNECT, entry, shown}));
        QVERIFY(!w->isVisible());
        // The lists are emptied after the signal, so a receiver has to take the device from the
        // arguments and not ask the window for it later.
        QVERIFY(w->usbDevices().isEmpty());
        QVERIFY(w->autoFindDevices().isEmpty());
        QVERIFY(child<QLineEdit>(w, "leUsb")->text().isEmpty());
        QCOMPARE(iniValue(ini, "Devices/deviceType"), PORT_USB);
        // Choosing USB clears the typed address and the three network devices that writeIni() had
        // put there.
        QCOMPARE(iniValue(ini, "Devices/manualIpDevice"), QString());
        for (const char* key : {"Devices/device1", "Devices/device2", "Devices/device3"}) {
            QCOMPARE(iniValue(ini, key), QString());
        }
    }

    // Both ways find a device: the fixed path first, and it is shown (its
    // product id has no model here, and a model holding "PK" is not shown).
    void usbRefreshFixedPathFirst() {
        vonnCommon::setLinuxUsbIdMap({{QStringLiteral("0231"), QStringLiteral("RLU-PK8")}});
        // The first device is reached through the fixed path strUsbDevice, the second through the
        // path of its scan interface, so one refresh yields two entries.
        plugUsb("USB\\VID_206D&PID_0231\\1", strWinUsbPrintGuid);
        plugUsb("USB\\VID_206D&PID_0231\\SIM0001", strWinUsbGuid);
        formPortChoose* w = make();
        w->slotSetUiShow(PORT_USB);
        kozutest::ModalBoxes boxes;
        kozutest::LogCatcher log;
        child<QPushButton>(w, "btnUsbUpdate")->click();
        QVERIFY(boxes.texts.isEmpty());
        const QVector<QString> both{
            QStringLiteral("scan-winUsb;scan-winUsb;") + strUsbDevice,
            handleEntry("\\\\?\\usb#vid_206d&pid_0231#sim0001#{20220726-1019-8888-0000-"
                        "147258142857}")};
        QCOMPARE(w->usbDevices(), both);
        QCOMPARE(w->autoFindDevices(), both);
        // The text is the second field, a blank and an empty model, so the trailing blank belongs
        // to the expected value.
        QCOMPARE(child<QLineEdit>(w, "leUsb")->text(), QStringLiteral("scan-winUsb "));
        QVERIFY(log.text().find("find pk pv device set empty show name") != std::string::npos);
        // The window's model list stays as it was made.
        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        w->on_btnOk_clicked();
        QCOMPARE(chosen.count(), 1);
        // Argument 2 is the device entry. With two devices found, OK sends the one shown, which is
        // the first of the list.
        QCOMPARE(chosen.first().at(2).toString(), both.first());
    }

    // Only a USB printer interface: its scan interface's key gets the
    // program's GUID, no device is listed, and the refresh says that no
    // scanner is connected; OK in USB mode then refuses.
    void usbRefreshPrinterOnlyRegisters() {
        namespace bus = kozu::platform::bus;
        // The plugged interface is MI_01 with an instance ending in 0001. The key expected for its
        // scan interface is mi_00 with an instance ending in 0000, under the same vid, pid and
        // 6&2b3c&0 part.
        plugUsb("USB\\VID_206D&PID_0231&MI_01\\6&2B3C&0&0001", strWinUsbPrintGuid);
        const QString key = winUsbRegPath + QStringLiteral("\\vid_206d&pid_0231&mi_00");
        const std::string params =
            (key + QStringLiteral("\\6&2b3c&0&0000\\Device Parameters")).toStdString();
        // This value puts the scan interface's key into the bus registry before the refresh, so
        // the program has a place to write its GUID to.
        bus::DeviceBus::instance().setRegistryValue(params, "SymbolicName",
                                                    bus::RegistryValue::ofText("x"));
        formPortChoose* w = make();
        w->slotSetUiShow(PORT_USB);
        w->show();
        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        const QByteArray before = fileBytes(ini);
        kozutest::ModalBoxes boxes;
        child<QPushButton>(w, "btnUsbUpdate")->click();
        // The noted path stops at the mi_00 level; the instance and "Device Parameters" below it
        // are not part of it.
        QCOMPARE(w->regPaths(), QStringList{key});
        const auto guid = bus::DeviceBus::instance().registryValue(params, "DeviceInterfaceGUID");
        QVERIFY(guid.has_value());
        QCOMPARE(QString::fromStdString(guid->text), strWinUsbGuid);
        // The GUID is written twice, as a single text under DeviceInterfaceGUID and as a list of
        // texts under DeviceInterfaceGUIDs, and both have to hold the same one.
        const auto guids = bus::DeviceBus::instance().registryValue(params, "DeviceInterfaceGUIDs");
        QVERIFY(guids.has_value());
        QCOMPARE(guids->texts, std::vector<std::string>{strWinUsbGuid.toStdString()});
        QVERIFY(w->usbDevices().isEmpty());
        QVERIFY(w->autoFindDevices().isEmpty());
        QCOMPARE(w->connectType(), WIN_USB_CONNECT);
        QVERIFY(child<QLineEdit>(w, "leUsb")->text().isEmpty());
        w->on_btnOk_clicked();
        const QString usb = QStringLiteral(
            "Scanner not connected Please check if the power is turned on, Please check if the "
            "USB cable is connected, ");
        QCOMPARE(boxes.titles, (QStringList{QStringLiteral("warn"), QStringLiteral("warn")}));
        // One message comes from the refresh and one from OK. Registering the interface alone does
        // not count as a found device.
        QCOMPARE(boxes.texts, (QStringList{usb, usb}));
        QVERIFY(w->isVisible());
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(fileBytes(ini), before);
    }

    // Without the USB mode checked the refresh does nothing but log.
    void usbRefreshNeedsItsMode() {
        // A scanner that would be found is plugged in, so the empty lists below can come just from
        // the mode and not from an empty bus.
        plugUsb("USB\\VID_206D&PID_0231\\SIM0001", strWinUsbGuid);
        formPortChoose* w = make();
        w->slotSetUiShow(PORT_AUTOFIND);
        kozutest::LogCatcher log;
        // The button is disabled in this mode and click() would not reach the slot, so the slot is
        // called directly.
        w->on_btnUsbUpdate_clicked();
        QVERIFY(log.text().find("not need find usb") != std::string::npos);
        QVERIFY(w->usbDevices().isEmpty());
        QVERIFY(w->autoFindDevices().isEmpty());
    }

    // A typed address is judged before any ping: only a plain IPv4 literal
    // goes on.
    void typedAddressJudged() {
        using kozu::scanner::ManualAddressVerdict;
        const struct {
            const char* text;
            ManualAddressVerdict verdict;
        } cases[] = {
            {"192.168.1.20", ManualAddressVerdict::Ipv4},
            {"0.0.0.0", ManualAddressVerdict::Ipv4},
            {"", ManualAddressVerdict::NotAnAddress},
            {"printer.local", ManualAddressVerdict::NotAnAddress},
            {"-c 1 10.0.0.1", ManualAddressVerdict::NotAnAddress},
            {"::1", ManualAddressVerdict::NotIpv4},
            {"::ffff:10.0.0.1", ManualAddressVerdict::NotIpv4},
            {"010.0.0.1", ManualAddressVerdict::NotIpv4},
            {"10.0.0.01", ManualAddressVerdict::NotIpv4},
            {"256.1.1.1", ManualAddressVerdict::NotAnAddress},
        };
        for (const auto& c : cases) {
            QCOMPARE(kozu::scanner::judgeManualAddress(QString::fromLatin1(c.text)), c.verdict);
        }
    }

    // An address that answers: the button says so; OK tests it again without
    // that box, sends it and stores it.
    void typedAddressChosen() {
        formPortChoose* w = make();
        w->slotSetUiShow(PORT_MANUALIP);
        w->show();
        QSignalSpy chosen(w, &formPortChoose::sigSendPortUiResult);
        kozutest::ModalBoxes boxes;
        // ::1 is a valid address but not IPv4. It gives the same message as plain nonsense and
        // adds nothing to the list checked below.
        typeAddress(QStringLiteral("::1"));
        child<QPushButton>(w, "btnManualIp")->click();
        typeAddress(QStringLiteral("127.0.0.1"));
        child<QPushButton>(w, "btnManualIp")->click();
        QCOMPARE(boxes.texts,
                 (QStringList{QStringLiteral("ip is illegal Please re-enter the printer IP"),
                              QStringLiteral("Network is working")}));
        const QString manual = QStringLiteral("net;XXX.RLU-XXX.XXX;127.0.0.1");
        QCOMPARE(w->manualIpDevices(), QVector<QString>{manual});

        w->on_btnOk_clicked();
        // The count is still two: the repeated test made by OK opens no box when the address
        // answers.
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first(), (QVariantList{PORT_MANUALIP, QString(), manual, manual}));
        QVERIFY(!w->isVisible());
        QVERIFY(w->manualIpDevices().isEmpty());
        QVERIFY(child<QLineEdit>(w, "leIp")->text().isEmpty());
        // Hiding empties the field and the list but keeps the mode, so the next opening starts
        // with the typed mode still checked.
        QVERIFY(child<QCheckBox>(w, "cbUseManualIp")->isChecked());
        QCOMPARE(iniValue(ini, "Devices/deviceType"), PORT_MANUALIP);
        QCOMPARE(iniValue(ini, "Devices/manualIpDevice"), manual);
        QCOMPARE(iniValue(ini, "Devices/device1"), QString());
        QCOMPARE(iniValue(ini, "Devices/device3"), QString());
    }

    // The ping task shares nothing with the window: when the window goes
    // while it runs, the window waits for it, and the task touches nothing
    // of it.
    void pingTaskEndsBeforeWindow() {
        const QString fake = dir.filePath(QStringLiteral("slow-ping.sh"));
        const QString mark = dir.filePath(QStringLiteral("ping-ended"));
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\nsleep 1.5\necho 'Reply from 10.0.0.7: bytes=32 time=1ms TTL=64'\n"
            "touch \"$KOZU_TEST_PING_MARK\"\n");
        // Closing flushes the text and ends the write handle; Linux refuses to run a file that is
        // still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script gets the path of the mark through the environment, so the variable must be
        // set before the ping is started.
        qputenv("KOZU_TEST_PING_MARK", mark.toLocal8Bit());
        kozu::platform::win::setPingProgramForTests(fake.toStdString());

        formPortChoose* w = make();
        w->slotSetUiShow(PORT_MANUALIP);
        typeAddress(QStringLiteral("10.0.0.7"));
        // The timer fires at 400 ms while bManualIpTest() is still waiting and handling events, so
        // the window is deleted in the middle of its own call, about 1.1 s before the ping ends.
        QTimer::singleShot(400, [this] { delete window.data(); });
        const bool answered = w->bManualIpTest(true);
        // The script prints a reply, yet the answer is false because the window is gone. From here
        // on w dangles; the checks go through the QPointer instead.
        QVERIFY(!answered);
        QVERIFY(window.isNull());
        // If the destructor did not wait for the task, this line would be reached after roughly
        // 400 ms and the mark would not exist yet.
        QVERIFY2(QFile::exists(mark), "the window went before its ping task ended");
        // The ping program and the variable are set for the whole process and would otherwise
        // reach the tests that follow.
        kozu::platform::win::setPingProgramForTests(std::string());
        qunsetenv("KOZU_TEST_PING_MARK");
    }

    // What each choice stores in [Devices].
    void storedChoices_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The first four columns are the arguments of the call, and the last two are what the ini
        // must hold afterwards.
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("device1");
        const QString typed = QStringLiteral("net;XXX.RLU-XXX.XXX;10.1.2.3");
        QTest::newRow("USB") << "USB"
                             << ""
                             << "" << true << ""
                             << "";
        // Without clearing, the three found devices stay, but the typed address of the earlier run
        // still goes.
        QTest::newRow("AUTOFIND") << "AUTOFIND"
                                  << ""
                                  << "" << false << ""
                                  << "RLU-PV8&10.0.0.1";
        // Clearing is on and a value is given at once: the old entries must go while the new
        // manualIpDevice stays in the file.
        QTest::newRow("MANUALIP") << "MANUALIP"
                                  << "manualIpDevice" << typed << true << typed << "";
    }
    void storedChoices() {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, clear);
        QFETCH(QString, manual);
        QFETCH(QString, device1);
        QVERIFY(kozu::scanner::saveDeviceConnectType(ini, type, key, value, clear));
        QCOMPARE(iniValue(ini, "Devices/deviceType"), type);
        QCOMPARE(iniValue(ini, "Devices/manualIpDevice"), manual);
        QCOMPARE(iniValue(ini, "Devices/device1"), device1);
        // device2 and device3 follow the clear flag alone, whatever the type is.
        QCOMPARE(iniValue(ini, "Devices/device2").isEmpty(), clear);
        QCOMPARE(iniValue(ini, "Devices/device3").isEmpty(), clear);
    }

    // A missing file is not made; a file that cannot be written is a failure
    // the chooser logs.
    void storeFailures() {
        const QString missing = dir.filePath(QStringLiteral("gone.ini"));
        // QSettings would create the file on writing, so the function has to look for it first and
        // report a failure.
        QVERIFY(
            !kozu::scanner::saveDeviceConnectType(missing, PORT_USB, QString(), QString(), true));
        QVERIFY(!QFile::exists(missing));

        const QString blocked = dir.filePath(QStringLiteral("blocked.ini"));
        // A folder blocks the writing for a privileged user as well, which file permissions would
        // not.
        QVERIFY(QDir().mkpath(blocked));  // a folder where the file should be
        vonnCommon::setCfgFilePath(blocked);
        formPortChoose* w = make();
        kozutest::LogCatcher log;
        QVERIFY(!w->saveDeviceConnectType(PORT_AUTOFIND, QString(), QString(), false));
        QVERIFY(log.text().find("the connection choice AUTOFIND was not stored") !=
                std::string::npos);
    }

    // Found devices as the list shows them, and repeats removed.
    void listedDevices() {
        // The map is not const because looking up a model may add to it, as the check after the
        // loop shows.
        QMap<QString, QString> models{{QStringLiteral("0295"), QStringLiteral("RLU-QJ8")},
                                      {QStringLiteral("0231"), QStringLiteral("RLU-PK8")}};
        const struct {
            const char* info;
            const char* shown;
        } cases[] = {
            {"net;A.B.C;192.168.1.20", "B 192.168.1.20"},
            {"net;A.B;10.0.0.2", "A 10.0.0.2"},
            {"scan-winUsb;scan-winUsbHandle-usb;\\\\?\\usb#vid_206d&pid_0295&mi_00#1#{x}",
             "scan-winUsbHandle-usb RLU-QJ8"},
            {"scan-winUsb;scan-winUsb;\\\\?\\usb#vid_206d&pid_0231#1#{x}", "scan-winUsb "},
            {"scan-winUsb;scan-winUsb;\\\\?\\usb#vid_206d&pid_0777#1#{x}", "scan-winUsb "},
        };
        // For network entries the name is the part before the last one in the middle field: A.B.C
        // gives B and A.B gives A. The USB cases take the model by product id, with an empty model
        // both for a name holding "PK" and for an unknown id.
        for (const auto& c : cases) {
            QCOMPARE(kozu::scanner::chooserEntryText(QString::fromLatin1(c.info), models),
                     QString::fromLatin1(c.shown));
        }
        // Looking up the unknown id has inserted it with an empty model, so callers must expect
        // the map they pass in to grow.
        QVERIFY(models.contains(QStringLiteral("0777")));
        const QVector<QString> found{"net;A.B.C;1", "net;A.B.C;2", "net;A.B.C;1", "net;a.B.C;1",
                                     "net;A.B.C;2"};
        // The first of equal entries keeps its place and case counts: of the five, the third and
        // the fifth go, while "a.B.C" stays beside "A.B.C".
        QCOMPARE(kozu::scanner::withoutRepeats(found),
                 (QVector<QString>{"net;A.B.C;1", "net;A.B.C;2", "net;a.B.C;1"}));
    }
};

// QTEST_MAIN creates the QApplication that widgets need before they are made. The class is
// declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(PortChooseTest)
#include "portchoose_test.moc"
