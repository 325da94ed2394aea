// The settings dialog's set-up for the connected device: the family of the
// device, the common template that fills the scan page and its value maps,
// the 1200 dpi rule, and showing a record pair on the page.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVariant>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "protocol/appconfig.h"
#include "setting.h"
#include "settingfamily.h"
#include "settingform.h"

namespace family = kozu::scanner::devicefamily;
using family::kDpi1200;

namespace {

// Prepares the settings page for one connected device and puts the current scan records on it.
// Set-up first settles the device's family, then fills the value maps and combo boxes, and last
// looks each record value up in its map to select the matching row. The maps are the shared state:
// each ties a record's token to a row number, so a map and its combo box must keep the same order.
// Showing a value can also write back, because a value the device lacks is replaced by the first
// one offered.
const QString kShowGroup = QStringLiteral("Show");
const QString kDpi1200Key = QStringLiteral("Dpi1200");

// Resolutions every device of the common family offers, in order.
constexpr int kCommonResolutions[] = {100, 150, 200, 300, 400, 600};
// Exposure levels of the form's list.
constexpr int kExposureLevels = 6;

// Fills a map with tokens at indexes 0, 1, 2, ... in order.
void fillMap(QMap<QString, int>& map, const QStringList& tokens) {
    // The size is read before the insert, so simplex gets 0 and duplex gets 1. The map has to
    // start empty and the tokens have to differ: a repeated token would take a new index and no
    // longer point at its first row.
    for (const QString& token : tokens) {
        map.insert(token, map.size());
    }
}

// Keeps the order of the arguments, which fillMap turns into row numbers.
QStringList tokens(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromLatin1(text);
    }
    return list;
}

}  // namespace

// Sets the page up for a device; false means that the log set-up or the showing of values failed.
// An empty output folder marks a repeated set-up: the texts, the log set-up and the stored folder
// are then left as they are, while family, maps and shown values are worked out again.
bool setting::init(const QString& outputFolder, const QString& deviceInfo) {
    CLIENT_LOG_WARN("set ui init... {} ", deviceInfo.toStdString());
    ui->gbJpgToPdf->show();
    ui->btnLogOut->hide();
    strUsbVidPid.clear();
    if (!outputFolder.isEmpty()) {
        // The language step refills the combo boxes with their slots live;
        // with no values to look up they write nothing.
        clearAllMaps();
        initLanguageShow();
    }

    strDeviceInfo = deviceInfo;
    const family::Connection connection = family::connectionOf(deviceInfo);
    strConnectType = connection.connectType;
    strUsbVidPid = connection.usbVidPid;

    const QString name = vonnCommon::getDeviceName();
    CLIENT_LOG_INFO("device name is {}", name.toStdString());
    // Decided anew for every device: a later device of another family must
    // not keep the single-scan rules of an earlier one.
    const bool singleScan = family::isSingleScanName(name, vonnCommon::getSkarn());
#if KOZU_WINDOWS_BUILD
    setIsSKARN(singleScan);
#else
    isSkarn = singleScan;
#endif
    // Each branch fills the maps for its family, so this has to happen before
    // initScanSetUiShowComn looks values up in them.
    if (singleScan) {
        initSKARNSetUiShowEn();
    } else {
        if (family::showsColorTips(name, vonnCommon::getShowAllDevices())) {
            CLIENT_LOG_INFO("show tips");
            ui->labelShowText->setText(m_texts.strColorTips);
        }
        initSetUiShowEn();
    }

    // The folder test comes first, so initLogManage does not run at all in a set-up without a
    // folder.
    if (!outputFolder.isEmpty() && !initLogManage()) {
        return false;
    }
#if KOZU_WINDOWS_BUILD
    // Both branches set the state, so a device on another connection does not inherit an enabled
    // box from an earlier network device.
    if (strConnectType == NET_CONNECT) {
        ui->chPushScan->setEnabled(true);
    } else {
        ui->chPushScan->setEnabled(false);
        CLIENT_LOG_INFO("only net use push scan");
    }
#endif
    // The flag is true only while the record values go onto the page. It is cleared before the
    // result is tested, so the failing return leaves it false too.
    m_inDeviceSetUp = true;
    const bool shown = initScanSetUiShowComn();
    m_inDeviceSetUp = false;
    if (!shown) {
        return false;
    }

    strPicName = QStringLiteral("image");
    stPicInfos.bDate = true;
    stPicInfos.bTime = true;
    stPicInfos.bPicNum = true;
    // A later set-up without a folder keeps the folder a pre-scan writes to.
    if (!outputFolder.isEmpty()) {
        strOutPutPath = outputFolder;
    }
    paramPre.reset();
    initPreViewerUi();
#if KOZU_WINDOWS_BUILD
    checkIsSupportBlackJpg(false);
#endif
    return true;
}

// Must run before a family fills its maps, because fillMap and the resolution loop number new
// entries from the map's current size. An emptied map also makes showValue return without touching
// its combo box or the records.
void setting::clearAllMaps() {
    CLIENT_LOG_INFO("clear all maps");
    mapColorMode.clear();
    mapOriginalSource.clear();
    mapOriginalSize.clear();
    mapResolution.clear();
    mapDuplexMode.clear();
    mapFileFormat.clear();
    mapExposureMode.clear();
    mapExposureLevel.clear();
    mapCompression.clear();
    mapCompressionRatio.clear();
    mapRotation.clear();
    mapDuplexDir.clear();
    mapSpecialMode.clear();
    mapImpermeability.clear();
    mapOriginalMedium.clear();
    mapNextScanDialog.clear();
}

void setting::setIsSKARN(bool skarn) {
    CLIENT_LOG_INFO("set is skarn mode");
    isSkarn = skarn;
}

// Clearing and adding items would both change the current index and run the box's slot with
// passing values. The blocker holds the signals back until the function returns, so the box ends
// up on its first row without the records hearing of it; showValue brings the two together later.
void setting::refillCombo(QComboBox* combo, const QStringList& items) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
}

// True tells the caller to add 1200 to the list. On Windows the switched-off case also stores the
// refusal, in vonnCommon and in the configuration file, before answering false.
bool setting::offer1200Dpi() {
    const family::Dpi1200 rule = family::dpi1200For(vonnCommon::getIsSuportDpi1200(), m_osType);
    if (rule == family::Dpi1200::NotOffered) {
        return false;
    }
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_WARN("skarn device add dpi 1200");
    if (rule == family::Dpi1200::SwitchedOffWin7) {
        CLIENT_LOG_WARN("win7 32 not use 1200 dpi");
        vonnCommon::setIsSuportDpi1200(QStringLiteral("NO"));
        set1200Dpi(false);
        return false;
    }
#endif
    CLIENT_LOG_WARN("pk8 device add dpi 1200");
    return true;
}

// Stores the switch as yes or no. The group has to be open around the write, so that the key lands
// under Show.
void setting::set1200Dpi(bool on) {
    CLIENT_LOG_INFO("check is suport 1200 dpi");
    const QString value = on ? QStringLiteral("yes") : QStringLiteral("no");
    AppConfig config(vonnCommon::getCfgFilePath());
    config.iniConfInit(false, false);
    config.beginGroup(kShowGroup);
    CLIENT_LOG_INFO("strDpi1200 is {}", value.toStdString());
    config.WriteConfig(kDpi1200Key, value);
    config.endGroup();
}

// Fills the maps and boxes for devices outside the single-scan family. Map keys are the fixed
// tokens used in the records, while many box items are translated texts from m_texts; only the
// shared order links them, so an entry added to one list needs its partner at the same place in
// the other.
void setting::initSetUiShowEn() {
    CLIENT_LOG_INFO("init set ui show en");
    clearAllMaps();
    const stSetUiLanguageShow& t = m_texts;
#if KOZU_WINDOWS_BUILD
    ui->laPdfPassWord->show();
    ui->lePassWord->show();
    ui->comPlatenScan->setEnabled(true);
#endif

#if KOZU_WINDOWS_BUILD
    fillMap(mapColorMode, tokens({"auto", "fullcolor", "grayscale", "monochrome"}));
    refillCombo(ui->comColorMode, {t.strAuto, t.strFullColor, t.strGrayscale, t.strMonochrome});
#else
    fillMap(mapColorMode, tokens({"auto", "fullcolor", "grayscale"}));
    refillCombo(ui->comColorMode, {t.strAuto, t.strFullColor, t.strGrayscale});
#endif
    CLIENT_LOG_INFO("init comColorMode....");

    fillMap(mapOriginalSource, tokens({"auto", "platen", "feeder"}));
    refillCombo(ui->comOriginalSource, {t.strAuto, t.strPlaten, t.strFeeder});

    fillMap(mapDuplexMode, tokens({"simplex", "duplex"}));
    refillCombo(ui->comDuplexMode, {t.strSimplex, t.strDuplex});

    QStringList resolutions;
    // Keys are the numbers themselves: 100 gets row 0 and 600 gets row 5.
    for (const int dpi : kCommonResolutions) {
        mapResolution.insert(dpi, mapResolution.size());
        resolutions << QString::number(dpi);
    }
    // Added after the loop, so 1200 takes row 6 and the common resolutions keep their rows whether
    // it is offered or not.
    if (offer1200Dpi()) {
        mapResolution.insert(kDpi1200, mapResolution.size());
        resolutions << QString::number(kDpi1200);
    }
    refillCombo(ui->comResolution, resolutions);

#if KOZU_WINDOWS_BUILD
    const QStringList formats = family::commonFormatTokens(
        vonnCommon::getDeviceName(), vonnCommon::getOriFileFormatNew(),
        vonnCommon::getOriFileFormatNewColor(), vonnCommon::getColorDevices());
    QStringList formatItems;
    // The row number is the count of items so far, and each pass appends exactly one item, so
    // number and row stay equal. The third format gets 2, whichever text it is shown with.
    for (const QString& format : formats) {
        mapFileFormat.insert(format, formatItems.size());
        if (format == QLatin1String("encrypt_pdf")) {
            formatItems << t.strEncryptPdf;
        } else if (format == QLatin1String("compact_pdf")) {
            formatItems << t.strCompactPdf;
        } else if (format == QLatin1String("ocr_pdf")) {
            formatItems << t.strSearchablePdf;
        } else {
            formatItems << format;
        }
    }
    refillCombo(ui->comFileFormat, formatItems);
#else
    const QStringList formats = tokens({"pdf", "jpeg", "tiff"});
    fillMap(mapFileFormat, formats);
    refillCombo(ui->comFileFormat, formats);
#endif

    // The box is not refilled here, so these tokens have to follow the order of the items it
    // already holds.
    fillMap(mapExposureMode,
            tokens({"text", "text_print_photo", "print_photo", "text_photo", "photo"}));

    const QStringList sizes =
        tokens({"a5", "a5_r", "b5", "b5_r", "a4", "a4_r", "b4", "a3", "8k", "16k", "16k_r"});
    // The leading auto takes row 0 in both lists and moves the sizes down by one: a5 is row 1, a4
    // row 5 and 16k_r row 11.
    fillMap(mapOriginalSize, QStringList{QStringLiteral("auto")} + sizes);
    refillCombo(ui->comOriginalSize, QStringList{t.strAuto} + sizes);

    // Level and row are the same number, 0 to 5.
    for (int level = 0; level < kExposureLevels; ++level) {
        mapExposureLevel.insert(level, level);
    }
    fillMap(mapCompression, tokens({"none", "mh", "mmr", "jpeg"}));
    fillMap(mapCompressionRatio, tokens({"low", "middle", "high"}));
    fillMap(mapRotation, tokens({"rot_off"}));
    fillMap(mapDuplexDir, tokens({"book", "tablet"}));

    fillMap(mapSpecialMode, tokens({"none", "blank_page_skip"}));
    refillCombo(ui->comSpecialMode, {t.strNone, t.strSkipBlankPage});

    // The keys are words because initScanSetUiShowComn turns the record's boolean into yes or no
    // before the lookup.
    fillMap(mapImpermeability, tokens({"yes", "no"}));
    fillMap(mapOriginalMedium, tokens({"Normal1", "Normal2", "Hou1", "Hou2", "bao"}));

    fillMap(mapNextScanDialog, tokens({"yes", "no"}));
    refillCombo(ui->comPlatenScan, {t.strYes, t.strNo});
}

// Selects the row that the map gives for a record value. The key type follows the map, a number
// for resolution and exposure level and a string for the others; the slot is the box's own change
// handler, needed for the correction at the end.
template <typename Key>
void setting::showValue(QComboBox* combo, const QMap<Key, int>& map, const Key& value,
                        TextSlot slot) {
    if (map.isEmpty()) {
        return;  // the device offers nothing here: nothing to show or correct
    }
    const auto found = map.constFind(value);
    if (found != map.constEnd()) {
        combo->setCurrentIndex(found.value());
        return;
    }
    // A value the device does not offer is not shown as if it were: the box
    // and the records both take the first offered value, saved and sent.
    CLIENT_LOG_WARN("{} not offered use first item",
                    QVariant::fromValue(value).toString().toStdString());
    // Qt signals a change only when the index really changes. From row 3, going to row 0 runs the
    // slot through the signal; a box already on row 0 would stay silent, so the slot is called
    // directly. For example, a record of 1200 on a device without it, with the box on row 0, hands
    // the slot the text 100.
    if (combo->currentIndex() != 0) {
        combo->setCurrentIndex(0);
    } else {
        (this->*slot)(combo->currentText());
    }
}

// Shows the records on the page and corrects what the device does not offer. Both record pointers
// must be set beforehand, and the maps filled for the current device. It has no failing path, so
// the result is true.
bool setting::initScanSetUiShowComn() {
    const auto yesNo = [](bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); };
    showValue(ui->comColorMode, mapColorMode, paramEn->ColorMode,
              &setting::on_comColorMode_currentIndexChanged);
    showValue(ui->comOriginalSource, mapOriginalSource, paramEn->OriginalSource,
              &setting::on_comOriginalSource_currentIndexChanged);
    showValue(ui->comOriginalSize, mapOriginalSize, paramEn->OriginalSize,
              &setting::on_comOriginalSize_currentIndexChanged);
    showValue(ui->comResolution, mapResolution, paramEn->Resolution,
              &setting::on_comResolution_currentIndexChanged);
    showValue(ui->comDuplexMode, mapDuplexMode, paramEn->DuplexMode,
              &setting::on_comDuplexMode_currentIndexChanged);
    showValue(ui->comFileFormat, mapFileFormat, paramEn->FileFormat,
              &setting::on_comFileFormat_currentIndexChanged);
    showValue(ui->comExposureMode, mapExposureMode, paramEn->ExposureMode,
              &setting::on_comExposureMode_currentIndexChanged);
    showValue(ui->comExposureLevel, mapExposureLevel, paramEn->ExposureLevel,
              &setting::on_comExposureLevel_currentIndexChanged);
    ui->leSysSetFileName->setText(paramEn->FileName);
    if (ui->leSysSetFileName->text() != paramEn->FileName) {
        // A refused name: the records take the field's name, which is safe
        // to build output paths from.
        paramEn->FileName = ui->leSysSetFileName->text();
        paramCh->FileName = paramEn->FileName;
    }
    showValue(ui->comCompression, mapCompression, paramEn->Compression,
              &setting::on_comCompression_currentIndexChanged);
    showValue(ui->comCompressionRatio, mapCompressionRatio, paramEn->CompressionRatio,
              &setting::on_comCompressionRatio_currentIndexChanged);
    showValue(ui->comDuplexDir, mapDuplexDir, paramEn->DuplexDir,
              &setting::on_comDuplexDir_currentIndexChanged);
    showValue(ui->comSpecialMode, mapSpecialMode, paramEn->SpecialMode,
              &setting::on_comSpecialMode_currentIndexChanged);
    showValue(ui->comImpermeability, mapImpermeability, yesNo(paramEn->Impermeability),
              &setting::on_comImpermeability_currentIndexChanged);
    showValue(ui->comOriginalMedium, mapOriginalMedium, paramEn->OriginalMedium,
              &setting::on_comOriginalMedium_currentIndexChanged);
    showValue(ui->comPlatenScan, mapNextScanDialog, yesNo(paramEn->NextScanDialog),
              &setting::on_comPlatenScan_currentIndexChanged);
    return true;
}

// The new records must be in place before the page is updated, since the slots that run meanwhile
// may correct them. The maps are used as the last set-up left them; where they are empty the combo
// boxes stay unchanged, but the file name is still shown.
void setting::getScanSetThenShow(pScannerParam en, pScannerParam ch) {
    paramEn = en;
    paramCh = ch;
    initScanSetUiShowComn();
}
