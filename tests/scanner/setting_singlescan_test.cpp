// The settings dialog set up for devices of the single-scan family, on the
// offscreen platform: from the device's model name (and USB ids) to the
// lists of the scan page, the corrected records, the scan-settings ini and
// what the main window receives.
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "scanset/scansetini.h"
#include "setting.h"
#include "settingtestkit.h"

namespace scanset = kozu::scanner::scanset;

namespace {

using kozutest::settingkit::child;
using kozutest::settingkit::itemsOf;
using kozutest::settingkit::kWideWorkArea;

using Values = QMap<QString, QString>;

// Reads through a new QSettings on each call. A key that is not in the file comes back as an empty
// string, so an entry the dialog did not write fails the comparison with a non-empty token instead
// of raising an error.
QString iniValue(const QString& path, const QString& key) {
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(QStringLiteral("kozuScanSet/") + key).toString();
}

// The record's value of a key of the scan-settings group, as text.
QString recordValue(const KozuScannerParam& r, const QString& key) {
    // Maps ini key names to member pointers, so one lookup serves all text fields. A key missing
    // here makes value() return a null member pointer, which must not be applied to a record: add
    // a field to the table before using its name in a row.
    static const QMap<QString, QString KozuScannerParam::*> texts = {
        {"ColorMode", &KozuScannerParam::ColorMode},
        {"OriginalSource", &KozuScannerParam::OriginalSource},
        {"OriginalSize", &KozuScannerParam::OriginalSize},
        {"ExposureMode", &KozuScannerParam::ExposureMode},
        {"DuplexMode", &KozuScannerParam::DuplexMode},
        {"FileFormat", &KozuScannerParam::FileFormat},
        {"SpecialMode", &KozuScannerParam::SpecialMode},
        {"PdfPassword", &KozuScannerParam::PdfPassword}};
    // Resolution is a number in the record, so it cannot sit in the table of QString members and
    // is turned into text here.
    if (key == QLatin1String("Resolution")) {
        return QString::number(r.Resolution);
    }
    return r.*texts.value(key);
}

// Counterpart of recordValue for the rows' "record" column. Its table has no SpecialMode entry, so
// that key can be read back but must be added here before a row may set it.
void setRecordValue(KozuScannerParam& r, const QString& key, const QString& value) {
    if (key == QLatin1String("Resolution")) {
        // toInt() gives 0 for text that is not a number, so rows must spell the resolution in
        // plain digits, such as "200".
        r.Resolution = value.toInt();
        return;
    }
    static const QMap<QString, QString KozuScannerParam::*> texts = {
        {"ColorMode", &KozuScannerParam::ColorMode},
        {"OriginalSource", &KozuScannerParam::OriginalSource},
        {"OriginalSize", &KozuScannerParam::OriginalSize},
        {"ExposureMode", &KozuScannerParam::ExposureMode},
        {"DuplexMode", &KozuScannerParam::DuplexMode},
        {"FileFormat", &KozuScannerParam::FileFormat},
        {"PdfPassword", &KozuScannerParam::PdfPassword}};
    r.*texts.value(key) = value;
}

// Model names of the family's variants (all in the single-scan list).
const QString kSingle = QStringLiteral("Norvale.RLU-QJ8");
const QString kMulti = QStringLiteral("Norvale.RLU-PJ6");
const QString kMultiGq = QStringLiteral("Norvale.RHA-J958QH");
const QString kTavik = QStringLiteral("Norvale.RHA-V6585QH");

// Builds the three-part text, separated by semicolons, that describes a network device: kind,
// model name, address. The tests also store the model name on its own with setDeviceName, and both
// must name the same model.
QString netInfo(const QString& name) {
    return QStringLiteral("net;") + name + QStringLiteral(";192.168.1.20");
}

}  // namespace

// Qt Test calls init() before each data row, which rebuilds the ini files, the settings store and
// both records. familyVariants then applies one row of its table, runs the dialog's set-up and
// compares the boxes, records, ini and signal with the row. The store in vonnCommon is shared by
// the whole process, so whatever a row changes there has to be reset in init(), or it leaks into
// the next row.
class SettingSingleScanTest : public QObject {
    Q_OBJECT

private:
    // Replaced in each init(). Destroying the old QTemporaryDir removes its folder, so no row sees
    // ini files left by an earlier one.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The record of tokens. Dialogs get its address and correct it in place, so it must outlive
    // them; as a member it does, since each dialog is local to a test function.
    KozuScannerParam m_en;
    // The same settings in display wording, always derived from m_en with fillDisplayRecord before
    // a dialog sees it.
    KozuScannerParam m_ch;
    QString m_scanIni;

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // A failed check here makes Qt Test skip the test function for this row, so nothing runs
        // against a folder that does not exist.
        QVERIFY(m_dir->isValid());
        const QString mainIni = m_dir->filePath(QStringLiteral("kozuScanConfig.ini"));
        m_scanIni = m_dir->filePath(QStringLiteral("kozuScanSetDefault.ini"));
        {
            // The inner block matters: QSettings writes its pending values when it is destroyed,
            // so the main ini is on disk before its path goes into the store.
            QSettings ini(mainIni, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Log/LogManage"), QStringLiteral("No"));
            ini.setValue(QStringLiteral("Test/IsTestModel"), QStringLiteral("No"));
        }
        vonnCommon::setCfgFilePath(mainIni);
        vonnCommon::setScanSetParFilePath(m_scanIni);
        vonnCommon::setLanguageShow(IS_ENGLISH_SHOW);
        vonnCommon::setUiSkinType(0);
        vonnCommon::setPcWidth(kWideWorkArea);
        vonnCommon::setPcHeight(kWideWorkArea);
        vonnCommon::setIsSuportDpi1200(QStringLiteral("NO"));
        vonnCommon::setShowAllDevices(QStringLiteral("NO"));
        // These lists decide which model names and USB ids count as which variant. They must be in
        // the store before a dialog is set up, as the rows differ mainly in the name or ids they
        // present.
        vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
        vonnCommon::setPj6MulitiScan(DEVICE_NAME_PJ6_MODEL_DUPLEX);
        vonnCommon::setTavik(DEVICE_NAME_MERROW_MODEL_DUPLEX);
        vonnCommon::setGq(DEVICE_NAME_GQ_MODEL_DUPLEX);
        vonnCommon::setTavikUsbMultiScan(DEVICE_NAME_MERROW_USB_MULTI_SCAN);
        vonnCommon::setScanModeType(QString());
#if KOZU_WINDOWS_BUILD
        // Rows fill these size lists, so each one is emptied first. setOriSizeNewUsbsDuplex is set
        // by no row and stays empty throughout.
        for (auto* set :
             {&vonnCommon::setOriSizeNewType, &vonnCommon::setOriSizeNewTypeDuplex,
              &vonnCommon::setOriSizeNewDevices, &vonnCommon::setOriSizeNewDevicesDuplex,
              &vonnCommon::setOriSizeNewUsbs, &vonnCommon::setOriSizeNewUsbsDuplex}) {
            set(QString());
        }
#endif
        m_en = scanset::defaultTokenRecord();
        // Has to follow the line above, as the display record is computed from the token record.
        scanset::fillDisplayRecord(m_en, m_ch);
    }

    // One row per variant of the family: what the device's name (or USB ids)
    // and the store's lists make of the scan page and of a record that holds
    // values the device does not offer.
    void familyVariants_data() {
        // The order of these columns is the order of the << values in each row, and the names and
        // types must match the QFETCH lines in familyVariants.
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Values>("store");  // store setters by name
        QTest::addColumn<Values>("record");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<QStringList>("duplex");
        QTest::addColumn<QStringList>("resolutions");
        // Only the keys listed in a row are compared, so an empty map leaves just the box lists
        // and the checks common to all rows.
        QTest::addColumn<Values>("result");  // records and ini after the set-up

        // The lists are in box order, because they are compared as whole lists: a swapped or extra
        // entry fails the row.
        const QStringList plainSizes{"auto", "a4", "b5"};
        const QStringList allFormats{"pdf", "jpeg", "tiff"};
        const QStringList simplex{"simplex"};
        const QStringList dpis{"300", "600"};

        // Resolution 200 is not in {300, 600} and becomes 300; size a3 becomes auto and exposure
        // photo becomes text. File format tiff is offered and stays. The source differs by
        // platform: auto is kept on Windows, but becomes platen elsewhere although the box lists
        // auto.
        QTest::newRow("single-scan: unoffered values corrected")
            << netInfo(kSingle) << kSingle << Values{}
            << Values{{"ColorMode", "monochrome"}, {"OriginalSource", "auto"},
                      {"Resolution", "200"},       {"FileFormat", "tiff"},
                      {"OriginalSize", "a3"},      {"ExposureMode", "photo"},
                      {"DuplexMode", "duplex"}}
#if KOZU_WINDOWS_BUILD
            << QStringList{"auto", "platen"}
#else
            << QStringList{"auto", "platen"}
#endif
            << allFormats << plainSizes << simplex << dpis << Values {
            {"ColorMode", "auto"},
#if KOZU_WINDOWS_BUILD
                {"OriginalSource", "auto"},
#else
                {"OriginalSource", "platen"},
#endif
                {"Resolution", "300"}, {"FileFormat", "tiff"}, {"OriginalSize", "auto"},
                {"ExposureMode", "text"}, {
                "DuplexMode", "simplex"
            }
        };

        QTest::newRow("single-scan: an encrypted PDF is not offered")
            << netInfo(kSingle) << kSingle << Values{}
            << Values{{"FileFormat", "encrypt_pdf"}, {"PdfPassword", "Secret42"}}
            << QStringList{"auto", "platen"} << allFormats << plainSizes << simplex << dpis
            << Values{{"FileFormat", "pdf"}};

        // The model name alone adds the feeder to the sources; sizes, formats and duplex stay
        // those of the plain single-scan device.
        QTest::newRow("multi-scan by name")
            << netInfo(kMulti) << kMulti << Values{} << Values{{"OriginalSource", "auto"}}
            << QStringList{"auto", "platen", "feeder"} << allFormats << plainSizes << simplex
            << dpis
#if KOZU_WINDOWS_BUILD
            << Values{
                   { "OriginalSource",
                     "auto" }};
#else
            << Values{{"OriginalSource", "platen"}};
#endif

        // The name is the plain single-scan one, so the feeder can only come from the USB ids in
        // the info text. Windows carries them inside a device path, the other build as a bare
        // "206d&0295" in the third part. The record's feeder is now offered and therefore kept.
        QTest::newRow("multi-scan by USB ids")
#if KOZU_WINDOWS_BUILD
            << QStringLiteral("scan-winUsb;") + kSingle +
                   QStringLiteral(";\\\\?\\usb#vid_206d&pid_0295#1#{x}")
#else
            << QStringLiteral("linuxUsbKozu;linuxUsbKozu;206d&0295")
#endif
            << kSingle << Values{} << Values{{"OriginalSource", "feeder"}}
            << QStringList{"auto", "platen", "feeder"} << allFormats << plainSizes << simplex
            << dpis << Values{{"OriginalSource", "feeder"}};

        // On Windows the source box has no auto, so the record moves to platen. Elsewhere auto is
        // listed but still becomes platen, while invoice_r is offered there and survives.
        QTest::newRow("multi-scan GQ")
            << netInfo(kMultiGq) << kMultiGq << Values{}
            << Values{{"OriginalSource", "auto"}, {"OriginalSize", "invoice_r"}}
#if KOZU_WINDOWS_BUILD
            << QStringList{"platen", "feeder"} << allFormats
            << QStringList{"auto", "a4", "b5", "a5"} << simplex
            << dpis
            // invoice_r is among the GQ sizes, though the box does not offer
            // it: the page then shows the first size.
            << Values{{"OriginalSource", "platen"},
                      { "OriginalSize",
                        "auto" }};
#else
            << QStringList{"auto", "platen", "feeder"} << allFormats
            << QStringList{"auto", "a4", "b5", "a5", "a5_r", "invoice", "invoice_r"} << simplex
            << dpis << Values{{"OriginalSource", "platen"}, {"OriginalSize", "invoice_r"}};
#endif

        // The mode type brings the longer size list to a device with a plain name, but not the
        // feeder: the sources stay auto and platen. Size a5 is kept because that longer list
        // contains it.
        QTest::newRow("GQ by mode type")
            << netInfo(kSingle) << kSingle << Values{{"modeType", "RHA-J958QH"}}
            << Values{{"OriginalSize", "a5"}} << QStringList{"auto", "platen"} << allFormats
#if KOZU_WINDOWS_BUILD
            << QStringList{"auto", "a4", "b5", "a5"}
#else
            << QStringList{"auto", "a4", "b5", "a5", "a5_r", "invoice", "invoice_r"}
#endif
            << simplex << dpis << Values{{"OriginalSize", "a5"}};

        QTest::newRow("Tavik: TIFF becomes PDF")
            << netInfo(kTavik) << kTavik << Values{} << Values{{"FileFormat", "tiff"}}
            << QStringList{"auto", "platen"} << QStringList{"pdf", "jpeg"} << plainSizes << simplex
            << dpis << Values{{"FileFormat", "pdf"}};

        // The YES switch appends 1200 to the resolutions. Without it the store says "NO" and the
        // box ends at 600.
        QTest::newRow("1200 dpi offered and kept")
            << netInfo(kSingle) << kSingle << Values{{"dpi1200", "YES"}}
            << Values{{"Resolution", "1200"}} << QStringList{"auto", "platen"} << allFormats
            << plainSizes << simplex << QStringList{"300", "600", "1200"}
            << Values{{"Resolution", "1200"}};

#if KOZU_WINDOWS_BUILD
        QTest::newRow("Tavik: encrypted PDF becomes PDF")
            << netInfo(kTavik) << kTavik << Values{} << Values{{
                   "FileFormat",
                   "encrypt_pdf"
               }}
            << QStringList{"auto", "platen"} << QStringList{"pdf", "jpeg"} << plainSizes << simplex
            << dpis
            << Values{
                   { "FileFormat",
                     "pdf" }};

        // Entries are separated by "%" and the list ends with one, so the text gives five sizes.
        // The device list must contain the model name for them to apply. Size a3 is not among the
        // five and falls back to auto.
        QTest::newRow("new sizes by name")
            << netInfo(kSingle) << kSingle
            << Values{{"sizeDevices", kSingle + "%"},
                      { "sizes",
                        "auto%a4%b5%letter%legal%" }}
            << Values{{
                   "OriginalSize",
                   "a3"
               }}
            << QStringList{"auto", "platen"} << allFormats
            << QStringList{"auto", "a4", "b5", "letter", "legal"} << simplex << dpis
            << Values{
                   { "OriginalSize",
                     "auto" }};

        // "auto%a4" holds only two sizes, and the page shows the built-in five instead. The
        // record's legal is among those five, so it is kept.
        QTest::newRow("new sizes: a short list gives the default")
            << netInfo(kSingle) << kSingle
            << Values{{"sizeDevices", kSingle + "%"},
                      { "sizes",
                        "auto%a4" }}
            << Values{{
                   "OriginalSize",
                   "legal"
               }}
            << QStringList{"auto", "platen"} << allFormats
            << QStringList{"auto", "a4", "b5", "letter", "legal"} << simplex << dpis
            << Values{
                   { "OriginalSize",
                     "legal" }};

        // The model is in both device lists, and the duplex sizes win: a5 appears and letter does
        // not. The duplex box gains its second entry, yet the record is still expected to end on
        // simplex.
        QTest::newRow("new sizes, duplex device")
            << netInfo(kSingle) << kSingle
            << Values{{"sizeDevices", kSingle + "%"},
                      {"sizeDevicesDuplex", kSingle + "%"},
                      {"sizes", "auto%a4%b5%letter%"},
                      { "sizesDuplex",
                        "auto%a4%b5%a5%" }}
            << Values{{
                   "DuplexMode",
                   "duplex"
               }}
            << QStringList{"auto", "platen"} << allFormats << QStringList{"auto", "a4", "b5", "a5"}
            << QStringList{"simplex", "duplex"} << dpis
            << Values{
                   { "DuplexMode",
                     "simplex" }};

        // The USB new-size test compares the ids as the device path writes
        // them: lower case here, so an upper-case list does not match.
        QTest::newRow("new sizes by USB ids, case as written")
            << QStringLiteral("scan-winUsb;") + kSingle +
                   QStringLiteral(";\\\\?\\usb#vid_206d&pid_0300#1#{x}")
            << kSingle
            << Values{{"sizeUsbs", "VID_206D&PID_0300%"},
                      { "sizes",
                        "auto%a4%b5%letter%" }}
            << Values{} << QStringList{"auto", "platen"} << allFormats << plainSizes << simplex
            << dpis << Values{};
        // Differs from the row above only in the case of the listed ids. These match the device
        // path, so letter joins the sizes.
        QTest::newRow("new sizes by USB ids")
            << QStringLiteral("scan-winUsb;") + kSingle +
                   QStringLiteral(";\\\\?\\usb#vid_206d&pid_0300#1#{x}")
            << kSingle
            << Values{{"sizeUsbs", "vid_206d&pid_0300%"},
                      { "sizes",
                        "auto%a4%b5%letter%" }}
            << Values{} << QStringList{"auto", "platen"} << allFormats
            << QStringList{"auto", "a4", "b5", "letter"} << simplex << dpis << Values{};
#endif
    }

    void familyVariants() {
        QFETCH(QString, info);
        QFETCH(QString, name);
        QFETCH(Values, store);
        QFETCH(Values, record);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, formats);
        QFETCH(QStringList, sizes);
        QFETCH(QStringList, duplex);
        QFETCH(QStringList, resolutions);
        QFETCH(Values, result);

        // The store has to be complete before the dialog is set up. A key the row leaves out
        // yields an empty string, or "NO" for the 1200 dpi switch, which are the same defaults
        // init() sets.
        vonnCommon::setScanModeType(store.value("modeType"));
        vonnCommon::setIsSuportDpi1200(store.value("dpi1200", "NO"));
#if KOZU_WINDOWS_BUILD
        vonnCommon::setOriSizeNewType(store.value("sizes"));
        vonnCommon::setOriSizeNewTypeDuplex(store.value("sizesDuplex"));
        vonnCommon::setOriSizeNewDevices(store.value("sizeDevices"));
        vonnCommon::setOriSizeNewDevicesDuplex(store.value("sizeDevicesDuplex"));
        vonnCommon::setOriSizeNewUsbs(store.value("sizeUsbs"));
#endif
        // Overwrites only the fields the row names; the others keep the defaults from init().
        for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
            setRecordValue(m_en, it.key(), it.value());
        }
        // Derived again because the loop has just changed the tokens; otherwise the two records
        // would disagree when the dialog receives them.
        scanset::fillDisplayRecord(m_en, m_ch);

        vonnCommon::setDeviceInfo(info);
        vonnCommon::setDeviceName(name);
        setting dialog;
        // Despite its name, this hands the dialog a pointer to the test's record. The checks below
        // rely on that: they read the corrections from m_en and m_ch directly.
        dialog.getScanParEn(&m_en);
        dialog.getScanParCh(&m_ch);
        // Created before init(), since a spy records only what is emitted after it is attached and
        // the set-up itself sends the settings.
        QSignalSpy sent(&dialog, &setting::sendScanSetting);
        QVERIFY(dialog.init(m_dir->filePath(QStringLiteral("out")), info));
        QVERIFY(dialog.isSkarnFamily());

        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comOriginalSource")), sources);
        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comFileFormat")), formats);
        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comOriginalSize")), sizes);
        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comDuplexMode")), duplex);
        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comResolution")), resolutions);
        // The colour, exposure and special mode lists are the same for every variant, so they are
        // written here and not in the table.
        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comColorMode")),
                 (QStringList{"auto", "fullcolor", "grayscale"}));
        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comExposureMode")), QStringList{"text"});
        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comSpecialMode")), QStringList{"none"});
        // No format of the family takes a password.
        QVERIFY(!formats.contains(QStringLiteral("encrypt Pdf")));
#if KOZU_WINDOWS_BUILD
        // isHidden() is used because the dialog is never shown: isVisible() would be false whether
        // or not the field had been hidden.
        QVERIFY(child<QLineEdit>(&dialog, "lePassWord")->isHidden());
        QVERIFY(!child<QComboBox>(&dialog, "comPlatenScan")->isEnabled());
#endif

        for (auto it = result.constBegin(); it != result.constEnd(); ++it) {
            QCOMPARE(recordValue(m_en, it.key()), it.value());
            if (it.key() != QLatin1String("Resolution")) {
                // The display record must hold the translation of the same token. Resolution is
                // left out because it is a number without display wording.
                QCOMPARE(recordValue(m_ch, it.key()), vonnCommon::covertScanPramEnToCh(it.value()));
            }
            // What the records say, the ini says where a correction wrote it.
            if (record.contains(it.key()) && record.value(it.key()) != it.value()) {
                // Reached only when the row's value was changed. In the first row, resolution 200
                // to 300 is looked up in the ini, while tiff, which stayed tiff, is not.
                QCOMPARE(iniValue(m_scanIni, it.key()), it.value());
            }
        }
        // Every shown box stands on the records' value.
        const auto shown = [&](const char* box) {
            return child<QComboBox>(&dialog, box)->currentIndex();
        };
        // An index into the expected list is valid for the box as well, because the two were found
        // equal above.
        QCOMPARE(shown("comFileFormat"), formats.indexOf(m_en.FileFormat));
        QCOMPARE(shown("comResolution"), resolutions.indexOf(QString::number(m_en.Resolution)));
        QCOMPARE(m_en.DuplexMode, QStringLiteral("simplex"));
        QVERIFY(m_en.FileFormat != QLatin1String("encrypt_pdf"));
        // The main window gets the records as corrected.
        QVERIFY(!sent.isEmpty());
        // Compares addresses, not contents: the signal has to carry the test's own record, the one
        // just checked. Only the last emission counts, as the set-up may send more than once.
        QCOMPARE(sent.last().at(0).value<pScannerParam>(), &m_en);
    }

    // A device that leaves the family gets the common lists back, with the
    // password field.
    void leavingTheFamilyRestoresTheCommonPage() {
        vonnCommon::setDeviceInfo(netInfo(kSingle));
        vonnCommon::setDeviceName(kSingle);
        setting dialog;
        dialog.getScanParEn(&m_en);
        dialog.getScanParCh(&m_ch);
        QVERIFY(dialog.init(m_dir->filePath(QStringLiteral("out")), netInfo(kSingle)));
        const QString common = QStringLiteral("Norvale.RHA-M900");
        // The stored name must change before the second init(), so that it agrees with the info
        // text passed there.
        vonnCommon::setDeviceName(common);
        QVERIFY(dialog.init(QString(), netInfo(common)));
        QVERIFY(!dialog.isSkarnFamily());
        QCOMPARE(itemsOf(child<QComboBox>(&dialog, "comOriginalSource")),
                 (QStringList{"auto", "platen", "feeder"}));
#if KOZU_WINDOWS_BUILD
        // Reverse of the checks in familyVariants: the password field and the platen box must come
        // back after the family set-up had hidden and disabled them.
        QVERIFY(!child<QLineEdit>(&dialog, "lePassWord")->isHidden());
        QVERIFY(child<QComboBox>(&dialog, "comPlatenScan")->isEnabled());
#endif
    }
};

// Expands to a main() that creates the application object the widgets need. The moc include after
// it is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(SettingSingleScanTest)
#include "setting_singlescan_test.moc"
