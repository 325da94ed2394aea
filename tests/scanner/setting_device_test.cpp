// The settings dialog set up for a device, on the offscreen platform: device
// families and templates, the scan page's rules and saving, the PDF password,
// file naming, and the system page's switches, merge and clearing.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "common/systemtype.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "logcatcher.h"
#include "modalboxes.h"
#include "scanset/scansetini.h"
#include "setting.h"
#include "settingfamily.h"
#include "settingtestkit.h"
#include "testpictures.h"

#if KOZU_WINDOWS_BUILD
#include "sysinfo/winsysinfo.h"
#endif

namespace family = kozu::scanner::devicefamily;
namespace scanset = kozu::scanner::scanset;

namespace {

using kozutest::settingkit::child;
using kozutest::settingkit::itemsOf;
using kozutest::settingkit::kWideWorkArea;

// Device info strings and names of the families.
const QString kSkarnName = QStringLiteral("Norvale.RLU-QJ8");
// An info string has three pieces separated by semicolons: the connection type, the device name
// and the address. The name piece repeats the name constant, because the tests hand the name over
// separately through the store.
const QString kSkarnInfo = QStringLiteral("net;Norvale.RLU-QJ8;192.168.1.20");
const QString kCommonName = QStringLiteral("Norvale.RHA-M900");
const QString kCommonInfo = QStringLiteral("net;Norvale.RHA-M900;192.168.1.21");
const QString kUsbInfo = QStringLiteral(
    "scan-winUsb;Norvale.RHA-M900;\\\\?\\usb#vid_206d&pid_0295#1#{28d78fad-5a12-11d1-ae5b-"
    "0000f803a8c2}");

// Opens the file anew for each call and sets the codec before reading, so that non-ASCII values
// decode properly. A missing key comes back as an empty string, so a check for emptiness cannot
// tell an absent key from an empty one.
QString iniValue(const QString& path, const QString& group, const QString& key) {
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(group + QLatin1Char('/') + key).toString();
}

// Keys are given as "group/key". The values are merged into an existing file, so keys that are not
// in the map keep what they had; systemPageShowsIni relies on this to keep the IDScan entries
// written by init(). The data reaches the file at the latest when the QSettings object is
// destroyed.
void writeIni(const QString& path, const QMap<QString, QString>& values) {
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        ini.setValue(it.key(), it.value());
    }
}

// Chooses an item as the user does: by index, on a live combo box.
void choose(QComboBox* combo, const QString& item) {
    // findText gives -1 for an item the box does not offer. QVERIFY2 then records the failure and
    // returns from this helper, but the calling test goes on to its next line. Choosing the item
    // that is already current changes no index, so the box emits no signal and the dialog's
    // handlers do not run.
    const int index = combo->findText(item);
    QVERIFY2(index >= 0, qPrintable(item));
    combo->setCurrentIndex(index);
}

using kozutest::LogCatcher;

}  // namespace

// Tests the dialog through its child widgets, its signals, the two records and the two ini files.
// Qt Test calls init() before and cleanup() after each test function, and once per row where a
// matching _data slot exists. The vonnCommon store is shared by the whole process, so init() puts
// it into a known state and a test changes what it needs before it builds the dialog. The usual
// path is store, makeDialog(), a choice in a box, then checks on the records, the ini file and the
// sent signals.
class SettingDeviceTest : public QObject {
    Q_OBJECT

private:
    // Replaced in each init(), which deletes the former folder together with its files, so no ini
    // file or picture passes from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // This record holds tokens and m_ch holds the display texts for the same settings, for example
    // "feeder" here and "送稿器" there. The dialog is given the addresses of both and writes into
    // them, so they have to outlive it. As members they do, since the dialogs are locals of the
    // test functions.
    KozuScannerParam m_en;
    KozuScannerParam m_ch;
    QString m_mainIni;
    QString m_scanIni;

    // Gives a path only; init() does not create this folder.
    QString outputFolder() const { return m_dir->filePath(QStringLiteral("out")); }

    // The dialog as the main window sets it up: records handed over first,
    // then init with the output folder.
    std::unique_ptr<setting> makeDialog(const QString& info, const QString& name,
                                        const QString& folder = QStringLiteral("use default")) {
        // The store gets the info string and the name before the dialog is constructed, and the
        // records are handed over before init(), because the set-up already shows and corrects
        // their values. A failed init() is turned into a null pointer, which callers check with
        // QVERIFY(dialog).
        vonnCommon::setDeviceInfo(info);
        vonnCommon::setDeviceName(name);
        auto dialog = std::make_unique<setting>();
        dialog->getScanParEn(&m_en);
        dialog->getScanParCh(&m_ch);
        // The text "use default" is a marker, not a path. It lets a caller pass an empty folder on
        // purpose and still get the output folder when the argument is left out.
        const bool ok =
            dialog->init(folder == QLatin1String("use default") ? outputFolder() : folder, info);
        if (!ok) {
            return nullptr;
        }
        return dialog;
    }

    // Sets the same dialog up for another device, as happens when the user switches. The empty
    // folder means "keep the one you have", and the records are not handed over again because the
    // dialog still holds their addresses.
    bool reinit(setting& dialog, const QString& info, const QString& name) {
        vonnCommon::setDeviceInfo(info);
        vonnCommon::setDeviceName(name);
        return dialog.init(QString(), info);
    }

    // Adds an item and its token to a box's value map, as a template that
    // offers it would.
    static void offer(setting& dialog, QComboBox* combo, QMap<QString, int>& map,
                      const QString& token) {
        // Signals stay blocked so that adding the item does not run the dialog's handlers. The
        // index must be taken before addItem: with the twelve sizes of the common device at 0 to
        // 11, "legal" is stored as 12, which is the place it then gets in the box.
        const QSignalBlocker blocker(combo);
        map.insert(token, combo->count());
        combo->addItem(token);
        Q_UNUSED(dialog)
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_mainIni = m_dir->filePath(QStringLiteral("kozuScanConfig.ini"));
        m_scanIni = m_dir->filePath(QStringLiteral("kozuScanSetDefault.ini"));
        // The spelling of these values matters. For LogManage "Yes" checks the box and "yes" does
        // not, as systemPageShowsIni shows, while the IDScan entries use lower case.
        writeIni(m_mainIni, {{"Log/LogManage", "Yes"},
                             {"Test/IsTestModel", "No"},
                             {"PushScan/OpenPushScan", "No"},
                             {"IDScan/IDScanShow", "yes"},
                             {"IDScan/OpenIDScan", "no"}});
        writeIni(m_scanIni, {{"kozuScanSet/FileName", "Image"}});
        vonnCommon::setCfgFilePath(m_mainIni);
        vonnCommon::setScanSetParFilePath(m_scanIni);

        // From here on the store is reset value by value. A test that changes the skin, the 1200
        // dpi switch, a model list or the mode type would otherwise influence the tests that
        // follow it.
        vonnCommon::setLanguageShow(IS_ENGLISH_SHOW);
        vonnCommon::setUiSkinType(0);
        vonnCommon::setUiQss(QStringLiteral("yes"));
        vonnCommon::setPcWidth(kWideWorkArea);
        vonnCommon::setPcHeight(kWideWorkArea);
        vonnCommon::setIsSuportDpi1200(QStringLiteral("NO"));
        vonnCommon::setShowAllDevices(QStringLiteral("NO"));
        vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
        vonnCommon::setTavik(DEVICE_NAME_MERROW_MODEL_DUPLEX);
        vonnCommon::setGq(DEVICE_NAME_GQ_MODEL_DUPLEX);
        vonnCommon::setScanModeType(QString());
#if KOZU_WINDOWS_BUILD
        vonnCommon::setOriFileFormatNew(QString());
        vonnCommon::setOriFileFormatNewColor(QString());
        vonnCommon::setColorDevices(QString());
#endif
        // Empties the list of scanned pictures, on which the merge and clearing tests without
        // pictures depend.
        vonnCommon::clearScanFilePath();

        // The tokens come first, since the display record is derived from them. Tests that edit
        // m_en by hand call fillDisplayRecord again for the same reason.
        m_en = scanset::defaultTokenRecord();
        scanset::fillDisplayRecord(m_en, m_ch);
    }

    // Runs after a failed test as well, so the faked Windows version and product name of
    // dpi1200RefusedOnWindows7x32 cannot reach a later test.
    void cleanup() {
        kozu::scanner::setSystemProductNameForTests(QString());
#if KOZU_WINDOWS_BUILD
        kozu::platform::win::resetSysInfoState();
#endif
    }

    // --- Device families and templates ------------------------------------------

    void connectionOfInfoStrings_data() {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("connectType");
        QTest::addColumn<QString>("vidPid");
        QTest::newRow("network") << kCommonInfo << "net"
                                 << "";
        // The expected ids keep the lower-case prefixes of the path, unlike the libusb rows, where
        // the prefixes are added in upper case.
        QTest::newRow("winusb path") << kUsbInfo << "scan-winUsb"
                                     << "vid_206d&pid_0295";
        QTest::newRow("winusb fixed printer path")
            << QStringLiteral("scan-winUsbHandle-usb;x;") + strUsbDevice << "scan-winUsbHandle-usb"
            << "vid_206d&pid_0231";
        // One # mark with no ids behind it gives an empty result instead of "nothing".
        QTest::newRow("winusb without ids") << "scan-winUsb;x;\\\\?\\usb#nothing"
                                            << "scan-winUsb"
                                            << "";
        // Here the # sits in the name piece and the path is empty. Text from the name must not be
        // taken for ids.
        QTest::newRow("winusb without path") << "scan-winUsb;x#y;"
                                             << "scan-winUsb"
                                             << "";
        QTest::newRow("winusb without #") << "scan-winUsb;x;path"
                                          << "scan-winUsb"
                                          << "";
        // The third piece holds the two bare numbers joined by &. From "206d&0295" the result is
        // "VID_206d&PID_0295". If one half or the whole piece is absent, as in the next two rows,
        // the ids stay empty while the connection type is still recognised.
        QTest::newRow("libusb") << "linuxUsbKozu;linuxUsbKozu;206d&0295"
                                << "linuxUsbKozu"
                                << "VID_206d&PID_0295";
        QTest::newRow("libusb one piece") << "linuxUsbKozu;linuxUsbKozu;206d"
                                          << "linuxUsbKozu"
                                          << "";
        QTest::newRow("libusb no address") << "linuxUsbKozu;linuxUsbKozu"
                                           << "linuxUsbKozu"
                                           << "";
#if KOZU_WINDOWS_BUILD
        // An empty info string has a connection type of its own on Windows and an empty one
        // elsewhere, so code that asks whether a device is connected has to allow for both.
        QTest::newRow("nothing") << ""
                                 << "not-device-connect"
                                 << "";
#else
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "";
#endif
    }
    void connectionOfInfoStrings() {
        QFETCH(QString, info);
        QFETCH(QString, connectType);
        QFETCH(QString, vidPid);
        const family::Connection connection = family::connectionOf(info);
        QCOMPARE(connection.connectType, connectType);
        QCOMPARE(connection.usbVidPid, vidPid);
    }

    void familyOfNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("singleScan");
        QTest::newRow("single-scan model") << kSkarnName << true;
        QTest::newRow("model id without maker") << "RLU-PJ6" << true;  // substring test
        QTest::newRow("other model") << kCommonName << false;
        // The comparison is case-sensitive, so the lower-case form of a listed model is not
        // recognised.
        QTest::newRow("letter case matters") << "norvale.rlu-qj8" << false;
        // An empty string is contained in every string, so a bare substring test would accept it.
        // The rule has to give false here.
        QTest::newRow("empty") << "" << false;
#if KOZU_WINDOWS_BUILD
        QTest::newRow("one character") << "N" << false;
#else
        // Outside Windows a single character that occurs in the model list is enough for a match,
        // while on Windows the same name is refused.
        QTest::newRow("one character") << "N" << true;
#endif
    }
    void familyOfNames() {
        QFETCH(QString, name);
        QFETCH(bool, singleScan);
        QCOMPARE(family::isSingleScanName(name, DEVICE_NAME_UI_SET_MODEL_SKARN), singleScan);
    }

    // The device info string and the store's name set the dialog up: the
    // family, the connection and the template's lists.
    void dialogSetUpPerDevice_data() {
        // The info string decides the connection and with it the push scan box, while the name
        // decides the family and the tips. The third row shows the split: the same model as in the
        // second row, but over USB, loses push scan.
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("skarn");
        QTest::addColumn<bool>("pushScan");
        QTest::addColumn<QString>("tips");
        QTest::newRow("single-scan, network") << kSkarnInfo << kSkarnName << true << true << "";
        QTest::newRow("common, network") << kCommonInfo << kCommonName << false << true << "";
        QTest::newRow("common, usb") << kUsbInfo << kCommonName << false << false << "";
        QTest::newRow("PK device tips")
            << "net;Norvale.RHA-PK300;10.0.0.2"
            << "Norvale.RHA-PK300" << false << true
            << "tips:color 100dpi:100 pages 300dpi:85 pages 600dpi:55 pages";
    }
    void dialogSetUpPerDevice() {
        QFETCH(QString, info);
        QFETCH(QString, name);
        QFETCH(bool, skarn);
        QFETCH(bool, pushScan);
        QFETCH(QString, tips);
        auto dialog = makeDialog(info, name);
        QVERIFY(dialog);
        QCOMPARE(dialog->isSkarnFamily(), skarn);
        QCOMPARE(dialog->deviceInfoString(), info);
        // The expected values come from connectionOf itself, whose results are fixed in
        // connectionOfInfoStrings. What is checked here is that the dialog passes them on
        // unchanged.
        QCOMPARE(dialog->connectType(), family::connectionOf(info).connectType);
        QCOMPARE(dialog->usbVidPid(), family::connectionOf(info).usbVidPid);
        QCOMPARE(child(dialog.get(), "chPushScan")->isEnabled(), pushScan);
        QCOMPARE(child<QLabel>(dialog.get(), "labelShowText")->text(), tips);
        // The dialog is not shown in this test, so isVisible() would be false for its children in
        // any case. isHidden() tells whether the button itself was hidden.
        QVERIFY(child(dialog.get(), "btnLogOut")->isHidden());
        if (skarn) {
            return;  // the single-scan family's lists are checked on their own
        }
#if KOZU_WINDOWS_BUILD
        // The order of the items counts as well as their presence, because the dialog's value maps
        // store box indexes and the first item is the fallback for a value that is not offered.
        // Windows adds "monochrome" and puts tiff before jpeg.
        QCOMPARE(itemsOf(child<QComboBox>(dialog.get(), "comColorMode")),
                 (QStringList{"auto", "fullcolor", "grayscale", "monochrome"}));
        QCOMPARE(itemsOf(child<QComboBox>(dialog.get(), "comFileFormat")),
                 (QStringList{"pdf", "tiff", "jpeg"}));
#else
        QCOMPARE(itemsOf(child<QComboBox>(dialog.get(), "comColorMode")),
                 (QStringList{"auto", "fullcolor", "grayscale"}));
        QCOMPARE(itemsOf(child<QComboBox>(dialog.get(), "comFileFormat")),
                 (QStringList{"pdf", "jpeg", "tiff"}));
#endif
        QCOMPARE(itemsOf(child<QComboBox>(dialog.get(), "comOriginalSource")),
                 (QStringList{"auto", "platen", "feeder"}));
        QCOMPARE(itemsOf(child<QComboBox>(dialog.get(), "comOriginalSize")),
                 (QStringList{"auto", "a5", "a5_r", "b5", "b5_r", "a4", "a4_r", "b4", "a3", "8k",
                              "16k", "16k_r"}));
        QCOMPARE(itemsOf(child<QComboBox>(dialog.get(), "comPlatenScan")),
                 (QStringList{"yes", "no"}));
        // The page shows the records: the defaults.
        QCOMPARE(child<QComboBox>(dialog.get(), "comResolution")->currentText(), QString("300"));
        QCOMPARE(child<QComboBox>(dialog.get(), "comPlatenScan")->currentText(), QString("no"));
    }

    // The single-scan flag follows the device of every set-up, not only the
    // first one that set it.
    void singleScanFlagFollowsEveryInit() {
        // The mode type "M1" is one under which the colour TIFF rule works for the single-scan
        // family. Without it the checks after the switch would pass even if the flag had stayed
        // set.
        vonnCommon::setScanModeType(QStringLiteral("M1"));
        auto dialog = makeDialog(kSkarnInfo, kSkarnName);
        QVERIFY(dialog);
        QVERIFY(dialog->isSkarnFamily());

        QVERIFY(reinit(*dialog, kCommonInfo, kCommonName));
        QVERIFY(!dialog->isSkarnFamily());
        // The colour TIFF rule of the single-scan family no longer applies.
        QSignalSpy messages(dialog.get(), &setting::sigSendSetErrMsg);
        // On the single-scan device these three choices would end in jpeg with one message. On the
        // common device tiff has to stay and no message may come.
        choose(child<QComboBox>(dialog.get(), "comResolution"), QStringLiteral("600"));
        choose(child<QComboBox>(dialog.get(), "comColorMode"), QStringLiteral("fullcolor"));
        choose(child<QComboBox>(dialog.get(), "comFileFormat"), QStringLiteral("tiff"));
        QCOMPARE(m_en.FileFormat, QStringLiteral("tiff"));
        QCOMPARE(messages.count(), 0);

        // Switching back sets the flag again, so it is proved to follow the device in both
        // directions on one dialog.
        QVERIFY(reinit(*dialog, kSkarnInfo, kSkarnName));
        QVERIFY(dialog->isSkarnFamily());
    }

#if KOZU_WINDOWS_BUILD
    void formatListsFromIni_data() {
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("colourDevices");
        QTest::addColumn<QStringList>("items");
        // The ini lists tokens that each end in a % sign, and the box shows their display names,
        // so "encrypt_pdf" appears as "encrypt Pdf".
        QTest::newRow("standard list") << "pdf%jpeg%encrypt_pdf%"
                                       << ""
                                       << "" << QStringList{"pdf", "jpeg", "encrypt Pdf"};
        QTest::newRow("every named format")
            << "pdf%compact_pdf%ocr_pdf%tiff%"
            << ""
            << "" << QStringList{"pdf", "compact Pdf", "searchable Pdf", "tiff"};
        // A text without a % sign does not count as a list. The box then gets the built-in three
        // formats, the same as for an empty entry.
        QTest::newRow("one token without %") << "pdf"
                                             << ""
                                             << "" << QStringList{"pdf", "tiff", "jpeg"};
        QTest::newRow("empty list") << ""
                                    << ""
                                    << "" << QStringList{"pdf", "tiff", "jpeg"};
        // The colour list replaces the standard one when the device's name stands in the list of
        // colour devices. In the next row the name is absent, so the same colour list is ignored.
        QTest::newRow("colour device")
            << "pdf%jpeg%"
            << "pdf%tiff%"
            << "Norvale.X1%" + kCommonName + "%" << QStringList{"pdf", "tiff"};
        QTest::newRow("colour list of other devices")
            << "pdf%jpeg%"
            << "pdf%tiff%"
            << "Norvale.X1%" << QStringList{"pdf", "jpeg"};
    }
    void formatListsFromIni() {
        QFETCH(QString, standard);
        QFETCH(QString, colour);
        QFETCH(QString, colourDevices);
        QFETCH(QStringList, items);
        // The three lists have to be in the store before makeDialog(), because the format box is
        // filled during init().
        vonnCommon::setOriFileFormatNew(standard);
        vonnCommon::setOriFileFormatNewColor(colour);
        vonnCommon::setColorDevices(colourDevices);
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        QVERIFY(dialog);
        QCOMPARE(itemsOf(child<QComboBox>(dialog.get(), "comFileFormat")), items);
        // One map entry per item, so that a shown name can be turned into an index and no entry
        // points at an item that is not there.
        QCOMPARE(dialog->fileFormatMap().size(), items.size());
    }
#endif

    void dpi1200Rule_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("os");
        // The rule travels through the data table as an int, which spares registering the enum as
        // a metatype.
        QTest::addColumn<int>("rule");
        QTest::newRow("off") << false << 0 << int(family::Dpi1200::NotOffered);
        QTest::newRow("on") << true << 0 << int(family::Dpi1200::Offered);
        QTest::newRow("on, Windows 7 64-bit") << true << 6 << int(family::Dpi1200::Offered);
#if KOZU_WINDOWS_BUILD
        // System number 5 is the 32-bit Windows 7 and 6 the 64-bit one. Being switched off differs
        // from not being offered: with the switch already off, the next row gives NotOffered, so
        // there is nothing to turn off or to write.
        QTest::newRow("on, Windows 7 32-bit") << true << 5 << int(family::Dpi1200::SwitchedOffWin7);
        QTest::newRow("off, Windows 7 32-bit") << false << 5 << int(family::Dpi1200::NotOffered);
#endif
    }
    void dpi1200Rule() {
        QFETCH(bool, on);
        QFETCH(int, os);
        QFETCH(int, rule);
        QCOMPARE(int(family::dpi1200For(on, os)), rule);
    }

    void dpi1200OfferedBySwitch() {
        const QStringList six{"100", "150", "200", "300", "400", "600"};
        auto off = makeDialog(kCommonInfo, kCommonName);
        // The first dialog is built while the switch is "NO" and the second after it is turned on,
        // because the list is filled at set-up.
        QCOMPARE(itemsOf(child<QComboBox>(off.get(), "comResolution")), six);
        vonnCommon::setIsSuportDpi1200(QStringLiteral("yes"));
        auto on = makeDialog(kCommonInfo, kCommonName);
        QCOMPARE(itemsOf(child<QComboBox>(on.get(), "comResolution")), six + QStringList{"1200"});
        // The six lower resolutions take the indexes 0 to 5, so 1200, added at the end, gets 6.
        QCOMPARE(on->resolutionMap().value(1200), 6);
        QVERIFY(vonnCommon::getIsSuportDpi1200());
    }

#if KOZU_WINDOWS_BUILD
    // On 32-bit Windows 7 the switch goes off for this run and for later
    // starts.
    void dpi1200RefusedOnWindows7x32() {
        namespace win = kozu::platform::win;
        // Version 6.1 is the one Windows 7 reports. Together with the 32-bit Intel architecture
        // and the product name it makes the store see a system on which 1200 dpi is refused.
        win::SysInfoState state;
        state.version = {6, 1};
        state.nativeArchitecture = win::kProcessorArchitectureIntel;
        win::setSysInfoState(state);
        kozu::scanner::setSystemProductNameForTests(QStringLiteral("Windows 7 Ultimate"));
        // Checks the faked system before the dialog is built. If it were not recognised, the
        // failures further down would point at the dialog instead of at the preparation.
        QCOMPARE(vonnCommon::getSystemType(), family::kOsWindows7x32);

        vonnCommon::setIsSuportDpi1200(QStringLiteral("YES"));
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        QVERIFY(dialog);
        QCOMPARE(child<QComboBox>(dialog.get(), "comResolution")->count(), 6);
        QVERIFY(!dialog->resolutionMap().contains(1200));
        // The set-up has to change the switch in the store as well as the list, since other code
        // asks the store; the ini value checked next carries the refusal over to later starts.
        QVERIFY(!vonnCommon::getIsSuportDpi1200());
        QCOMPARE(iniValue(m_mainIni, "Show", "Dpi1200"), QStringLiteral("no"));
    }
#endif

    // --- Editing and saving -----------------------------------------------------------

    void choiceReachesRecordsIniAndMainWindow() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        // Created after the set-up, so signals sent while the dialog was filled are not counted.
        QSignalSpy sent(dialog.get(), &setting::sendScanSetting);
        choose(child<QComboBox>(dialog.get(), "comOriginalSource"), QStringLiteral("feeder"));
        QCOMPARE(m_en.OriginalSource, QStringLiteral("feeder"));
        // The display record takes the Chinese text although init() chose English for the
        // interface, so its contents do not follow the shown language.
        QCOMPARE(m_ch.OriginalSource, QStringLiteral("送稿器"));
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "OriginalSource"), QStringLiteral("feeder"));
        QVERIFY(sent.count() >= 1);
        // The signal carries the addresses of the caller's own records, not copies. A receiver
        // that keeps them sees later edits too and depends on the records staying alive.
        QCOMPARE(sent.last().at(0).value<pScannerParam>(), &m_en);
        QCOMPARE(sent.last().at(1).value<pScannerParam>(), &m_ch);

        choose(child<QComboBox>(dialog.get(), "comResolution"), QStringLiteral("150"));
        QCOMPARE(m_en.Resolution, 150);
        QCOMPARE(m_ch.Resolution, 150);
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "Resolution"), QStringLiteral("150"));

        choose(child<QComboBox>(dialog.get(), "comPlatenScan"), QStringLiteral("yes"));
        // The box and the ini file use "yes" and "no", while the record holds a bool. The box
        // stays enabled because this device is not in the Tavik list; tavikHoldsPlatenContinueOff
        // covers the other case.
        QVERIFY(m_en.NextScanDialog);
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "NextScanDialog"), QStringLiteral("yes"));
        QVERIFY(child(dialog.get(), "comPlatenScan")->isEnabled());
    }

    // A value the device does not offer is neither added to the offer nor
    // kept behind the box's back: the first offered value is shown, saved
    // and sent.
    void unofferedValueBecomesFirstOffered() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        // Works on a copy of the record, which getScanSetThenShow then makes the dialog's current
        // one. The corrections must land in this copy and in its display record.
        KozuScannerParam en = m_en;
        KozuScannerParam ch;
        en.ColorMode = QStringLiteral("sepia");  // the box already stands at index 0
        en.Resolution = 250;                     // the box stands at 300
        en.OriginalSize = QStringLiteral("legal");
        scanset::fillDisplayRecord(en, ch);
        QSignalSpy sent(dialog.get(), &setting::sendScanSetting);
        dialog->getScanSetThenShow(&en, &ch);

        // The colour box already stands at 0, so setting it to 0 emits no change signal. The
        // correction of "sepia" to "auto" therefore cannot be left to the box's handler and has to
        // be made directly.
        QCOMPARE(child<QComboBox>(dialog.get(), "comColorMode")->currentIndex(), 0);
        QCOMPARE(en.ColorMode, QStringLiteral("auto"));
        QCOMPARE(ch.ColorMode, QStringLiteral("自动"));
        // The replacement is the first offered value, not the nearest one: 250 becomes 100,
        // although 200 and 300 are closer.
        QCOMPARE(en.Resolution, 100);
        QCOMPARE(ch.Resolution, 100);
        QCOMPARE(child<QComboBox>(dialog.get(), "comResolution")->currentText(), QString("100"));
        QCOMPARE(en.OriginalSize, QStringLiteral("auto"));
        QVERIFY(!dialog->resolutionMap().contains(250));
        // Looking a value up with operator[] on a QMap would insert it. The size of 6 shows that
        // the search for 250 left the map as it was.
        QCOMPARE(dialog->resolutionMap().size(), 6);
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "ColorMode"), QStringLiteral("auto"));
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "Resolution"), QStringLiteral("100"));
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "OriginalSize"), QStringLiteral("auto"));
        // Three fields were corrected, and at least three sends are expected for them. The last
        // one must carry the new records.
        QVERIFY(sent.count() >= 3);
        QCOMPARE(sent.last().at(0).value<pScannerParam>(), &en);

        // An offered value is shown as it is.
        en.ColorMode = QStringLiteral("grayscale");
        dialog->getScanSetThenShow(&en, &ch);
        QCOMPARE(child<QComboBox>(dialog.get(), "comColorMode")->currentText(),
                 QStringLiteral("grayscale"));
    }

    // The set-up for a later device keeps the folder of the first set-up.
    void reinitKeepsOutputFolder() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        QCOMPARE(dialog->outputPath(), outputFolder());
        QVERIFY(reinit(*dialog, kSkarnInfo, kSkarnName));
        QCOMPARE(dialog->outputPath(), outputFolder());
        // A folder that is not empty replaces the old one even when the device stays the same.
        QVERIFY(dialog->init(m_dir->filePath("other"), kSkarnInfo));
        QCOMPARE(dialog->outputPath(), m_dir->filePath("other"));
    }

    // An empty message stands for "the rule does not apply", and the test then expects tiff to
    // survive. The rule needs a single-scan name and a mode type that is not empty, and the two gq
    // rows show that a gq mode type or a gq name switches it off.
    void colourTiffRuleOfSingleScanFamily_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("modeType");
        QTest::addColumn<bool>("dpi1200");
        QTest::addColumn<QString>("message");
        QTest::newRow("600 dpi") << kSkarnName << "M1" << false
                                 << "600dpi Color scanning Please select jpeg/pdf format";
        // With 1200 dpi on offer the message names both resolutions, so its text depends on the
        // switch and not just on the chosen value.
        QTest::newRow("1200 dpi") << kSkarnName << "M1" << true
                                  << "1200 600dpi Color scanning Please select jpeg/pdf format";
        QTest::newRow("no mode type") << kSkarnName << "" << false << "";
        QTest::newRow("gq mode type") << kSkarnName << "RLU-GQ8" << false << "";
        QTest::newRow("gq name") << "Norvale.RHA-J958QH"
                                 << "M1" << false << "";
        QTest::newRow("other family") << kCommonName << "M1" << false << "";
    }
    void colourTiffRuleOfSingleScanFamily() {
        QFETCH(QString, name);
        QFETCH(QString, modeType);
        QFETCH(bool, dpi1200);
        QFETCH(QString, message);
        vonnCommon::setScanModeType(modeType);
        vonnCommon::setIsSuportDpi1200(dpi1200 ? QStringLiteral("YES") : QStringLiteral("NO"));
        auto dialog = makeDialog(QStringLiteral("net;") + name + QStringLiteral(";10.0.0.9"), name);
        QVERIFY(dialog);
        // The dialog starts at 300 dpi, where a colour TIFF is allowed, so these two choices go
        // through unchanged. The step to 600 or 1200 dpi completes the forbidden combination, and
        // the spy is created just before it so that its message alone is counted.
        choose(child<QComboBox>(dialog.get(), "comFileFormat"), QStringLiteral("tiff"));
        choose(child<QComboBox>(dialog.get(), "comColorMode"), QStringLiteral("fullcolor"));
        QSignalSpy messages(dialog.get(), &setting::sigSendSetErrMsg);
        choose(child<QComboBox>(dialog.get(), "comResolution"),
               dpi1200 ? QStringLiteral("1200") : QStringLiteral("600"));
        if (message.isEmpty()) {
            QCOMPARE(messages.count(), 0);
            QCOMPARE(m_en.FileFormat, QStringLiteral("tiff"));
        } else {
            // Changing the format to jpeg moves the format box, which can run the same rule again.
            // The user must still get one message.
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.first().at(0).toString(), message);
            QCOMPARE(m_en.FileFormat, QStringLiteral("jpeg"));
            QCOMPARE(child<QComboBox>(dialog.get(), "comFileFormat")->currentText(),
                     QStringLiteral("jpeg"));
            QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "FileFormat"), QStringLiteral("jpeg"));
        }
    }

    // On a Tavik device the continue dialog is held at "no".
    void tavikHoldsPlatenContinueOff() {
        // Model names in this list end in a % sign, as in the format lists. The entry has to be
        // set before the dialog is built, since the hold already takes effect at set-up.
        vonnCommon::setTavik(QStringLiteral("Norvale.RHA-T100%"));
        auto dialog = makeDialog(QStringLiteral("net;Norvale.RHA-T100;10.0.0.3"),
                                 QStringLiteral("Norvale.RHA-T100"));
        auto* platen = child<QComboBox>(dialog.get(), "comPlatenScan");
        // Showing the record at set-up already holds it.
        QVERIFY(!platen->isEnabled());
        QCOMPARE(platen->currentText(), QStringLiteral("no"));
        // Releasing the box through this slot works on a Tavik device too, and it is what lets the
        // test choose "yes". The choice is then turned back to "no" and the box is locked again,
        // in both records and in the ini file.
        dialog->slotSetScanContinue(false);
        QVERIFY(platen->isEnabled());
        choose(platen, QStringLiteral("yes"));
        QVERIFY(!platen->isEnabled());
        QCOMPARE(platen->currentText(), QStringLiteral("no"));
        QVERIFY(!m_en.NextScanDialog);
        QVERIFY(!m_ch.NextScanDialog);
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "NextScanDialog"), QStringLiteral("no"));
    }

#if KOZU_WINDOWS_BUILD
    // A feeder-only size takes the feeder, with one message.
    void legalSizeTakesFeeder() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        // The common device does not offer "legal". It has to be added to the box and to the map,
        // otherwise the dialog would treat it as an unoffered value and go back to the first size.
        offer(*dialog, child<QComboBox>(dialog.get(), "comOriginalSize"), dialog->mapOriginalSize,
              QStringLiteral("legal"));
        QSignalSpy messages(dialog.get(), &setting::sigSendSetErrMsg);
        choose(child<QComboBox>(dialog.get(), "comOriginalSize"), QStringLiteral("legal"));
        QCOMPARE(m_en.OriginalSize, QStringLiteral("legal"));
        QCOMPARE(m_en.OriginalSource, QStringLiteral("feeder"));
        QCOMPARE(child<QComboBox>(dialog.get(), "comOriginalSource")->currentText(),
                 QStringLiteral("feeder"));
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "OriginalSource"), QStringLiteral("feeder"));
        // Two boxes change, the size by the user and the source by the rule, yet one message is
        // allowed.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(0).toString(),
                 QStringLiteral("legal size please use the feeder to scan"));
    }

    void monochromeJpegBecomesPdf() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        // Jpeg is chosen first, while the colour mode still permits it. The choice of monochrome
        // then makes the conflict, and the rule keeps the colour mode and changes the format.
        choose(child<QComboBox>(dialog.get(), "comFileFormat"), QStringLiteral("jpeg"));
        QSignalSpy messages(dialog.get(), &setting::sigSendSetErrMsg);
        choose(child<QComboBox>(dialog.get(), "comColorMode"), QStringLiteral("monochrome"));
        QCOMPARE(m_en.ColorMode, QStringLiteral("monochrome"));
        QCOMPARE(m_en.FileFormat, QStringLiteral("pdf"));
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "FileFormat"), QStringLiteral("pdf"));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(0).toString(),
                 QStringLiteral("Color mode black and white - please scan in PDF format"));

        // Stored that way, the set-up corrects it without a message.
        m_en.FileFormat = QStringLiteral("jpeg");
        // Brings the display record back in line after the token record was edited by hand, so the
        // set-up starts from two records that agree.
        scanset::fillDisplayRecord(m_en, m_ch);
        // A second spy on the same signal starts at zero, while the first still holds the earlier
        // message. A correction made during set-up is not the result of a user's choice, so it has
        // to stay silent.
        QSignalSpy quiet(dialog.get(), &setting::sigSendSetErrMsg);
        QVERIFY(reinit(*dialog, kCommonInfo, kCommonName));
        QCOMPARE(m_en.FileFormat, QStringLiteral("pdf"));
        QCOMPARE(quiet.count(), 0);
    }

    // --- The PDF password -------------------------------------------------------------

    void passwordRule_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("letters and digits") << "Abc123" << true;
        // The upper limit is 32 characters, and this row and the next stand on both sides of it.
        // An empty password is accepted as well.
        QTest::newRow("32 characters") << QString(32, QLatin1Char('a')) << true;
        QTest::newRow("33 characters") << QString(33, QLatin1Char('a')) << false;
        // In a regular expression $ also matches just before a final newline, so a pattern that
        // ends in it would let this password through.
        QTest::newRow("trailing newline") << "abc\n" << false;
        QTest::newRow("blank") << "ab c" << false;
        QTest::newRow("underscore") << "ab_c" << false;
        // This row and the next refuse characters that Unicode counts as letters or digits. The
        // rule means ASCII, so a check built on QChar::isLetterOrNumber would be too wide.
        QTest::newRow("non-ASCII letter") << QStringLiteral("密码") << false;
        QTest::newRow("full-width digit") << QStringLiteral("１２３") << false;
    }
    void passwordRule() {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QCOMPARE(vonnCommon::isMatchPdfPwd(password), accepted);
    }

    // A refused password keeps records, ini and the format box on the
    // format the scan will use; an accepted one is applied and never logged.
    void passwordGuardsEncryptedPdf() {
        // The built-in format list has no encrypted PDF, so the list has to come from the store
        // for this test.
        vonnCommon::setOriFileFormatNew(QStringLiteral("pdf%jpeg%encrypt_pdf%"));
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        auto* format = child<QComboBox>(dialog.get(), "comFileFormat");
        auto* password = child<QLineEdit>(dialog.get(), "lePassWord");
        // Jpeg becomes the last accepted format, to which the refused attempts have to return. It
        // differs from the first item, pdf, so a fall back to the first item would be noticed.
        choose(format, QStringLiteral("jpeg"));
        dialog->show();

        password->setText(QStringLiteral("ab c"));
        {
            // The catcher must exist before the choice, because a modal box holds the call until
            // it is closed. The inner block ends its life early, so that the second catcher
            // further down counts its own boxes.
            kozutest::ModalBoxes boxes;
            choose(format, QStringLiteral("encrypt Pdf"));
            QCOMPARE(boxes.titles, QStringList{QStringLiteral("warn")});
            QVERIFY(boxes.texts.first().startsWith(QStringLiteral("Encrypt PDF password rules")));
        }
        QCOMPARE(m_en.FileFormat, QStringLiteral("jpeg"));
        QVERIFY(m_en.PdfPassword.isEmpty());
        QCOMPARE(iniValue(m_scanIni, "kozuScanSet", "FileFormat"), QStringLiteral("jpeg"));
        QCOMPARE(format->currentText(), QStringLiteral("jpeg"));

        // The apply button with a refused password sends nothing and stays.
        {
            // With the signals blocked, the box can stand at the encrypted format without the
            // dialog's handler refusing it. The apply button then meets that state itself and has
            // to make its own check of the password.
            const QSignalBlocker blocker(format);
            choose(format, QStringLiteral("encrypt Pdf"));
        }
        QSignalSpy sent(dialog.get(), &setting::sendScanSetting);
        {
            kozutest::ModalBoxes boxes;
            child<QPushButton>(dialog.get(), "btnScanArgsSet")->click();
            QCOMPARE(boxes.titles.size(), 1);
        }
        // A refused password stops the whole apply step: nothing is sent, the dialog stays open
        // and the format box returns to jpeg.
        QCOMPARE(sent.count(), 0);
        QVERIFY(dialog->isVisible());
        QCOMPARE(format->currentText(), QStringLiteral("jpeg"));

        // Placed before the valid password is typed, so the field's own change, the save and the
        // apply step all fall into the caught log.
        LogCatcher log;
        password->setText(QStringLiteral("Secret42"));
        choose(format, QStringLiteral("encrypt Pdf"));
        QCOMPARE(m_en.FileFormat, QStringLiteral("encrypt_pdf"));
        QCOMPARE(m_en.PdfPassword, QStringLiteral("Secret42"));
        QCOMPARE(m_ch.PdfPassword, QStringLiteral("Secret42"));
        child<QPushButton>(dialog.get(), "btnScanArgsSet")->click();
        QCOMPARE(sent.count(), 2);  // the format's save, then the apply button
        QVERIFY(!dialog->isVisible());
        // The password lives in the records and must not be stored in the scan ini. The check
        // holds whether the key is absent or empty.
        QVERIFY(iniValue(m_scanIni, "kozuScanSet", "PdfPassword").isEmpty());

        // Another format empties it everywhere.
        choose(format, QStringLiteral("pdf"));
        // Choosing another format empties the password in both records at once. The input field is
        // checked after the apply button has been pressed.
        QVERIFY(m_en.PdfPassword.isEmpty());
        QVERIFY(m_ch.PdfPassword.isEmpty());
        child<QPushButton>(dialog.get(), "btnScanArgsSet")->click();
        QVERIFY(password->text().isEmpty());

        const QStringList lines = log.lines();
        // Searching an empty log would always succeed. Asking for more than ten lines shows that
        // the catcher really saw the dialog's output.
        QVERIFY(lines.size() > 10);
        for (const QString& line : lines) {
            QVERIFY2(!line.contains(QLatin1String("Secret42")), qPrintable(line));
        }
    }
#endif

    // --- File naming ------------------------------------------------------------------

    void namingReachesMainWindow() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        QCOMPARE(dialog->picName(), QStringLiteral("image"));
        auto* prefix = child<QLineEdit>(dialog.get(), "leSysSetFileName");
        // Cleared before the spy is created, so the signal of the clearing is not counted.
        prefix->clear();
        QSignalSpy names(dialog.get(), &setting::sendPicName);
        // keyClicks types one character at a time, and each one is sent on: first "a", then "ab".
        // The main window therefore follows the typing without waiting for the confirm button.
        QTest::keyClicks(prefix, QStringLiteral("ab"));
        QCOMPARE(names.count(), 2);
        QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(names.at(1).at(0).toString(), QStringLiteral("ab"));

        child<QCheckBox>(dialog.get(), "checkBoxTime")->click();
        QCOMPARE(names.count(), 3);
        // The second argument carries the naming flags. After the click on checkBoxTime it is
        // bDate that is set, while bTime stays false and the picture number stays on. The prefix
        // is sent along unchanged.
        const auto flags = names.last().at(1).value<PicNameInfos>();
        QVERIFY(flags.bDate);
        QVERIFY(!flags.bTime);
        QVERIFY(flags.bPicNum);
        QCOMPARE(names.last().at(0).toString(), QStringLiteral("ab"));

        // The system page's confirm button puts the prefix into both records.
        child<QPushButton>(dialog.get(), "btnSysSet")->click();
        QCOMPARE(m_en.FileName, QStringLiteral("ab"));
        QCOMPARE(m_ch.FileName, QStringLiteral("ab"));
        // The confirm button sends the name once more: two from typing, one from the check box,
        // one from the button.
        QCOMPARE(names.count(), 4);
    }

    void unsafePrefixRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "Scan_2024" << true;
        // A single dot is allowed, while two dots in a row are refused even in the middle of a
        // name. Both kinds of slash are refused on every platform the test is built for.
        QTest::newRow("dot inside") << "scan.v1" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("parent inside") << "x..y" << false;
        QTest::newRow("escape") << "../../etc/x" << false;
    }
    void unsafePrefixRefused() {
        QFETCH(QString, text);
        QFETCH(bool, safe);
        QCOMPARE(family::isSafePicNamePrefix(text), safe);
        // The accepted rows test the rule alone. The rest of the function is about what the dialog
        // does with a refused text.
        if (safe) {
            return;
        }
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        auto* prefix = child<QLineEdit>(dialog.get(), "leSysSetFileName");
        // Gives the field a last accepted value to return to, before the spies start counting.
        prefix->setText(QStringLiteral("good"));
        QSignalSpy names(dialog.get(), &setting::sendPicName);
        QSignalSpy messages(dialog.get(), &setting::sigSendSetErrMsg);
        prefix->setText(text);
        QCOMPARE(prefix->text(), QStringLiteral("good"));
        // Putting "good" back changes the field a second time, and neither that nor the refused
        // text may be sent as a name.
        QCOMPARE(names.count(), 0);
        QCOMPARE(dialog->picName(), QStringLiteral("good"));
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.first().at(0).toString().contains(QLatin1String("file name prefix")));

        // A record carrying such a name is shown with the field's name.
        KozuScannerParam en = m_en;
        KozuScannerParam ch = m_ch;
        en.FileName = text;
        // The refused name can also arrive in a record and not by typing. With "../../etc/x" in
        // the record, the field keeps "good" and both records are rewritten to it, so the name
        // does not get past the dialog.
        dialog->getScanSetThenShow(&en, &ch);
        QCOMPARE(prefix->text(), QStringLiteral("good"));
        QCOMPARE(en.FileName, QStringLiteral("good"));
        QCOMPARE(ch.FileName, QStringLiteral("good"));
    }

    // --- System page ------------------------------------------------------------------

    void systemSwitchesWriteIni() {
        vonnCommon::setLanguageShow(IS_CHINESE_SHOW);
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        QVERIFY(dialog);

        auto* log = child<QCheckBox>(dialog.get(), "chLogManage");
        QVERIFY(log->isChecked());
        QTest::mouseClick(log, Qt::LeftButton);
        QCOMPARE(iniValue(m_mainIni, "Log", "LogManage"), QStringLiteral("No"));
        QTest::mouseClick(log, Qt::LeftButton);
        QCOMPARE(iniValue(m_mainIni, "Log", "LogManage"), QStringLiteral("Yes"));

        auto* language = child<QComboBox>(dialog.get(), "cbLanguage");
        // Index 1 is English and 2 is Russian, and the dialog starts in Chinese. Going to 2 and
        // then to 1 changes the index both times, which is needed because setCurrentIndex emits
        // nothing when the index stays the same.
        language->setCurrentIndex(2);
        QCOMPARE(iniValue(m_mainIni, "Language", "UiShow"), QStringLiteral("russian"));
        language->setCurrentIndex(1);
        QCOMPARE(iniValue(m_mainIni, "Language", "UiShow"), QStringLiteral("english"));

        auto* skin = child<QComboBox>(dialog.get(), "comSkin");
        // The store holds skin 0, so the test goes to 1 first. Starting with 0 would change
        // nothing and write nothing.
        skin->setCurrentIndex(1);
        QCOMPARE(iniValue(m_mainIni, "Language", "UiSkinType"), QStringLiteral("red"));
        skin->setCurrentIndex(0);
        QCOMPARE(iniValue(m_mainIni, "Language", "UiSkinType"), QStringLiteral("blue"));

        auto* push = child<QCheckBox>(dialog.get(), "chPushScan");
        // A click on a disabled check box has no effect, so the box has to be enabled, which it is
        // for a network device.
        QVERIFY(push->isEnabled());
        QSignalSpy pushes(dialog.get(), &setting::sigStartPushScan);
        QTest::mouseClick(push, Qt::LeftButton);
        QCOMPARE(pushes.count(), 1);
        QCOMPARE(pushes.first().at(0).toBool(), true);
        QCOMPARE(iniValue(m_mainIni, "PushScan", "OpenPushScan"), QStringLiteral("Yes"));
        // A dead link unchecks it without asking the main window again.
        dialog->slotSetPushScan(false);
        QVERIFY(!push->isChecked());
        QCOMPARE(pushes.count(), 1);
        QCOMPARE(iniValue(m_mainIni, "PushScan", "OpenPushScan"), QStringLiteral("No"));

#if KOZU_WINDOWS_BUILD
        auto* idScan = child<QCheckBox>(dialog.get(), "cbIDScan");
        // The group is on the page because init() wrote IDScanShow as "yes". As the dialog is not
        // shown here, isHidden() is the question to ask.
        QVERIFY(!child(dialog.get(), "gbIDScan")->isHidden());
        QSignalSpy tips(dialog.get(), &setting::sigScanTips);
        QTest::mouseClick(idScan, Qt::LeftButton);
        QCOMPARE(tips.count(), 1);
        QCOMPARE(tips.first().at(0).toBool(), true);
        QVERIFY(vonnCommon::getIsIDScan());
        // Lower-case "yes" and "no" are written here, unlike the "Yes" and "No" of the log and
        // push scan switches. Readers that compare exactly depend on this.
        QCOMPARE(iniValue(m_mainIni, "IDScan", "OpenIDScan"), QStringLiteral("yes"));
        QTest::mouseClick(idScan, Qt::LeftButton);
        QVERIFY(!vonnCommon::getIsIDScan());
        QCOMPARE(iniValue(m_mainIni, "IDScan", "OpenIDScan"), QStringLiteral("no"));
        dialog->slotSetUiIDScanEnabled(false);
        QVERIFY(!idScan->isEnabled());
#endif
    }

    void systemPageShowsIni_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("logManage");
        QTest::addColumn<QString>("testMode");
        QTest::addColumn<QString>("pushScan");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("logChecked");
        QTest::addColumn<bool>("testPage");
        QTest::addColumn<bool>("pushChecked");
        QTest::newRow("defaults") << "chinese"
                                  << "Yes"
                                  << "No"
                                  << "Yes" << kCommonInfo << true << false << true;
        // LogManage is compared with its exact spelling, so "yes" leaves the box unchecked.
        QTest::newRow("lower-case yes") << "chinese"
                                        << "yes"
                                        << "No"
                                        << "No" << kCommonInfo << false << false << false;
        QTest::newRow("test mode, Chinese") << "chinese"
                                            << "Yes"
                                            << "Yes"
                                            << "No" << kCommonInfo << true << true << false;
        // The test page needs both the ini entry and the Chinese interface. In Russian the same
        // entry has no effect.
        QTest::newRow("test mode, Russian") << "russian"
                                            << "Yes"
                                            << "Yes"
                                            << "No" << kCommonInfo << true << false << false;
        // The ini asks for push scan, but the device is connected by USB, so the box is unchecked
        // as well as disabled.
        QTest::newRow("usb device") << "chinese"
                                    << "Yes"
                                    << "No"
                                    << "Yes" << kUsbInfo << true << false << false;
    }
    void systemPageShowsIni() {
        QFETCH(QString, language);
        QFETCH(QString, logManage);
        QFETCH(QString, testMode);
        QFETCH(QString, pushScan);
        QFETCH(QString, info);
        QFETCH(bool, logChecked);
        QFETCH(bool, testPage);
        QFETCH(bool, pushChecked);
        vonnCommon::setLanguageShow(language);
        // Overwrites three of the entries that init() wrote and leaves the IDScan ones in place.
        writeIni(m_mainIni, {{"Log/LogManage", logManage},
                             {"Test/IsTestModel", testMode},
                             {"PushScan/OpenPushScan", pushScan}});
        auto dialog = makeDialog(info, kCommonName);
        QVERIFY(dialog);
        QCOMPARE(child<QCheckBox>(dialog.get(), "chLogManage")->isChecked(), logChecked);
        auto* tabs = child<QTabWidget>(dialog.get(), "tabWi");
        // indexOf gives -1 for a page that was taken out of the tab widget, even though the page
        // itself can still be found as a child of the dialog.
        QCOMPARE(tabs->indexOf(child(dialog.get(), "tabScanTest")) >= 0, testPage);
        QCOMPARE(tabs->count(), testPage ? 4 : 3);
        QCOMPARE(child<QCheckBox>(dialog.get(), "chPushScan")->isChecked(), pushChecked);
        QCOMPARE(child(dialog.get(), "chPushScan")->isEnabled(), info == kCommonInfo);
        QVERIFY(dialog->testPicPath().endsWith(QLatin1String("/scanTestMode.jpg")));

        // A second set-up with a folder removes no other page.
        QVERIFY(dialog->init(outputFolder(), info));
        QCOMPARE(tabs->count(), testPage ? 4 : 3);
    }

    void missingMainIniFailsSetUp() {
        // init() has written the file for this test, so it is there to remove, and its path is
        // still the one in the store.
        QVERIFY(QFile::remove(m_mainIni));
        kozutest::ModalBoxes boxes;
        vonnCommon::setDeviceInfo(kCommonInfo);
        vonnCommon::setDeviceName(kCommonName);
        // Built by hand because makeDialog() would hide the result of init() behind a null pointer
        // and destroy the dialog.
        setting dialog;
        dialog.getScanParEn(&m_en);
        dialog.getScanParCh(&m_ch);
        QVERIFY(!dialog.init(outputFolder(), kCommonInfo));
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("not find config file ") + m_mainIni});
        // Writing a setting through QSettings would create the file again. The failed set-up must
        // leave it missing.
        QVERIFY(!QFile::exists(m_mainIni));
    }

    void pictureCounter() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        auto* counter = child<QSpinBox>(dialog.get(), "spPicCounts");
#if KOZU_WINDOWS_BUILD
        // Both spellings of the JPEG format count and pdf does not, so three calls give 2. The
        // second argument tells whether a picture is added or taken away.
        dialog->slotShowScanCounts(QStringLiteral("jpeg"), true);
        dialog->slotShowScanCounts(QStringLiteral("jpg"), true);
        dialog->slotShowScanCounts(QStringLiteral("pdf"), true);
        QCOMPARE(counter->value(), 2);
        dialog->slotShowScanCounts(QStringLiteral("jpg"), false);
        QCOMPARE(counter->value(), 1);
        // The counter stops at both ends: another picture leaves 99 at 99, and removing one at 0
        // leaves 0.
        counter->setValue(99);
        dialog->slotShowScanCounts(QStringLiteral("jpg"), true);
        QCOMPARE(counter->value(), 99);
        counter->setValue(0);
        dialog->slotShowScanCounts(QStringLiteral("jpg"), false);
        QCOMPARE(counter->value(), 0);
#else
        // Outside Windows the slot has no second argument, so it can only count up. One jpeg and
        // one pdf give 1.
        dialog->slotShowScanCounts(QStringLiteral("jpeg"));
        dialog->slotShowScanCounts(QStringLiteral("pdf"));
        QCOMPARE(counter->value(), 1);
#endif
    }

    // The newest N scanned JPEG files become one PDF beside the oldest of
    // them; the pictures stay.
    void mergeRecentJpegs_data() {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("named");
        // The newest three of five are scan3, scan4 and scan5, and the PDF takes the name of the
        // oldest of them, scan3.pdf. A counter of 7 is cut to the five files that exist, so the
        // name comes from scan1.
        QTest::newRow("newest three of five") << 3 << 3 << "scan3.pdf";
        QTest::newRow("all five for seven") << 7 << 5 << "scan1.pdf";
    }
    void mergeRecentJpegs() {
        QFETCH(int, counter);
        QFETCH(int, pages);
        QFETCH(QString, named);
        QVector<QString> pictures;
        // The files are listed from oldest to newest, and this order in the saved list is what
        // "newest" refers to.
        for (int i = 1; i <= 5; ++i) {
            const QString file = m_dir->filePath(QStringLiteral("scan%1.jpg").arg(i));
            QVERIFY(kozutest::writeJpeg(file, kozutest::plainPicture(30, 40, Qt::darkGreen)));
            pictures << file;
        }
        vonnCommon::saveScanFilePath(pictures);
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        child<QSpinBox>(dialog.get(), "spPicCounts")->setValue(counter);
        // The result is reported in a modal box, so the catcher has to be in place before the
        // click.
        kozutest::ModalBoxes boxes;
        child<QPushButton>(dialog.get(), "btnCovertToPdf")->click();
        const QString pdf = m_dir->filePath(named);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("pdf")});
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("pdf--->") + pdf});
        QCOMPARE(kozutest::readPdfFacts(pdf).pages, pages);
        // Merging uses up nothing: the counter, the pictures and the saved list stay as they were,
        // so the same merge can be repeated.
        QCOMPARE(child<QSpinBox>(dialog.get(), "spPicCounts")->value(), counter);
        for (const QString& picture : qAsConst(pictures)) {
            QVERIFY(QFile::exists(picture));
        }
        QCOMPARE(vonnCommon::getScanJpgFiles(), pictures);
    }

    void mergeWithoutPictures() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        auto* counter = child<QSpinBox>(dialog.get(), "spPicCounts");
        kozutest::ModalBoxes boxes;
        child<QPushButton>(dialog.get(), "btnCovertToPdf")->click();  // counter 0: nothing
        QVERIFY(boxes.titles.isEmpty());
        // The counter claims four pictures while the list is empty. The user is told to scan
        // first, and the counter is corrected to 0.
        counter->setValue(4);
        child<QPushButton>(dialog.get(), "btnCovertToPdf")->click();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Please scan generate jpg first")});
        QCOMPARE(counter->value(), 0);
    }

    // Pictures are deleted only on the user's explicit Yes: Enter, Escape
    // and closing the question keep them.
    void clearPicturesOnlyOnYes_data() {
        // The value 0 is not a key but a marker for clicking the Yes button.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("enter") << int(Qt::Key_Return) << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("yes") << 0 << true;
    }
    void clearPicturesOnlyOnYes() {
        QFETCH(int, key);
        QFETCH(bool, cleared);
        const QString picture = m_dir->filePath(QStringLiteral("keep.jpg"));
        QVERIFY(kozutest::writeJpeg(picture, kozutest::plainPicture(20, 20, Qt::red)));
        vonnCommon::saveScanFilePath({picture});
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        auto* counter = child<QSpinBox>(dialog.get(), "spPicCounts");
        counter->setValue(5);

        // The handler is given the open question and answers it, since the click on the clear
        // button does not return before that. The key is captured by value.
        kozutest::ModalBoxes boxes([key](QMessageBox* box) {
            if (key == 0) {
                box->button(QMessageBox::Yes)->click();
            } else {
                // Enter goes to the default button and Escape to the escape button of the box, so
                // neither of these may be Yes.
                QTest::keyClick(box, static_cast<Qt::Key>(key));
            }
        });
        child<QPushButton>(dialog.get(), "btnClearAllPics")->click();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("is need clear scan pic?")});
        // The file, the saved list and the counter change together. After Yes the picture is gone,
        // the list is empty and 5 becomes 0; otherwise all three keep their state.
        QCOMPARE(QFile::exists(picture), !cleared);
        QCOMPARE(vonnCommon::getScanJpgFiles().isEmpty(), cleared);
        QCOMPARE(counter->value(), cleared ? 0 : 5);
    }

    void clearWithoutPicturesAsksNothing() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        kozutest::ModalBoxes boxes;
        // With no saved pictures the click returns without a question.
        child<QPushButton>(dialog.get(), "btnClearAllPics")->click();
        QVERIFY(boxes.titles.isEmpty());
    }

    void continueLock() {
        auto dialog = makeDialog(kCommonInfo, kCommonName);
        auto* platen = child<QComboBox>(dialog.get(), "comPlatenScan");
        dialog->slotSetScanContinue(true);  // no continue dialog chosen: stays
        QVERIFY(platen->isEnabled());
        choose(platen, QStringLiteral("yes"));
        // The same call as before now locks the box, because "yes" has been chosen in between. The
        // chosen value, not the slot's argument alone, decides about the lock, and false releases
        // it.
        dialog->slotSetScanContinue(true);
        QVERIFY(!platen->isEnabled());
        dialog->slotSetScanContinue(false);
        QVERIFY(platen->isEnabled());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include must follow the
// class, since the generated code refers to its full definition.
QTEST_MAIN(SettingDeviceTest)
#include "setting_device_test.moc"
