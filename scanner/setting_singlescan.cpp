// The single-scan family's template: the reduced value lists of these
// devices and of their multi-scan, GQ, Tavik and new-size variants, and the
// corrections of the records where they hold a value the device does not
// offer. Corrections go into both records and the scan-settings ini and are
// sent to the main window.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "setting.h"
#include "settingfamily.h"
#include "settingform.h"

namespace family = kozu::scanner::devicefamily;
using family::kDpi1200;

namespace {

// Resolutions of the family, in order; 1200 dpi follows when offered.
constexpr int kSingleScanResolutions[] = {300, 600};
constexpr int kDefaultResolution = 300;
constexpr int kExposureLevels = 6;

// The sizes of a GQ device; the others offer the first three.
const QString kGqSizes = QStringLiteral("auto;a4;b5;a5;a5_r;invoice;invoice_r");
const QString kPlainSizes = QStringLiteral("auto;a4;b5");
#if KOZU_WINDOWS_BUILD
// The new size list when the ini's has fewer than the three fixed sizes.
const QString kDefaultNewSizes = QStringLiteral("auto%a4%b5%letter%legal%");
// Sizes every new-size list starts with; the box already offers them.
constexpr int kFixedSizeCount = 3;
#endif

void fillMap(QMap<QString, int>& map, std::initializer_list<const char*> tokens) {
    for (const char* token : tokens) {
        map.insert(QString::fromLatin1(token), map.size());
    }
}

#if KOZU_WINDOWS_BUILD
bool isAutoOrEmpty(const QString& source) {
    return source.isEmpty() || source == QLatin1String("auto");
}
#endif

}  // namespace

void setting::correctSingleScanValue(QString KozuScannerParam::*member, const QString& token,
                                     const QString& key) {
    paramEn->*member = token;
    paramCh->*member = vonnCommon::covertScanPramEnToCh(token);
    saveScanSetUiParamStr(key, token);
}

bool setting::checkIsMultiScan(const QString& deviceName) {
    CLIENT_LOG_INFO("check is multi scan");
    if (vonnCommon::checkIsRightDevice(vonnCommon::getPj6MulitiScan(), deviceName)) {
        CLIENT_LOG_INFO("is multi scan");
        return true;
    }
    const QString vidPid = strUsbVidPid.toUpper();
    CLIENT_LOG_INFO("vid pid is {}", vidPid.toStdString());
    if (vidPid.isEmpty()) {
        CLIENT_LOG_INFO("usb is empty ret");
        return false;
    }
    if (vonnCommon::getTavikUsbMultiScan().contains(vidPid)) {
        CLIENT_LOG_INFO("is usb multi scan");
        return true;
    }
    return false;
}

bool setting::checkIsGQModeScan() {
    const QString modeType = vonnCommon::getDeviceModeType();
    const QString gq = vonnCommon::getGq();
    CLIENT_LOG_INFO("device type is {}", modeType.toStdString());
    CLIENT_LOG_INFO("gq mode device is {}", gq.toStdString());
    bool isGq = false;
    if (vonnCommon::checkIsRightDevice(gq, modeType)) {
        CLIENT_LOG_INFO("check modetype and is gq scan mdoe");
        isGq = true;
    }
    if (vonnCommon::checkIsRightDevice(gq, vonnCommon::getDeviceName())) {
        CLIENT_LOG_INFO("check name and is gq scan mdoe");
        isGq = true;
    }
    return isGq;
}

#if KOZU_WINDOWS_BUILD
int setting::checkIsOriSizeNew() {
    CLIENT_LOG_INFO("check is ori size new");
    if (strConnectType == NET_CONNECT) {
        const QString name = vonnCommon::getDeviceName();
        CLIENT_LOG_INFO("net conect device name is {}", name.toStdString());
        if (name.isEmpty()) {
            CLIENT_LOG_WARN("name is empty ret");
            return -1;
        }
        if (!vonnCommon::checkIsRightDevice(vonnCommon::getOriSizeNewDevices(), name)) {
            return -1;
        }
        CLIENT_LOG_WARN("find ori size new name is {}", name.toStdString());
        if (!vonnCommon::checkIsRightDevice(vonnCommon::getOriSizeNewDevicesDuplex(), name)) {
            return 1;
        }
        CLIENT_LOG_WARN("is ori size new name duplex");
        return 2;
    }
    if (strUsbVidPid.isEmpty()) {
        CLIENT_LOG_WARN("usb name is empty ret");
        return -1;
    }
    const QString usbs = vonnCommon::getOriSizeNewUsbs();
    CLIENT_LOG_INFO("usb conect device usb name is {}", strUsbVidPid.toStdString());
    CLIENT_LOG_INFO("usb new ori size is{}", usbs.toStdString());
    if (!usbs.contains(strUsbVidPid)) {
        return -1;
    }
    CLIENT_LOG_WARN("find ori size new usb name is {}", strUsbVidPid.toStdString());
    if (!vonnCommon::getOriSizeNewUsbsDuplex().contains(strUsbVidPid)) {
        return 1;
    }
    CLIENT_LOG_WARN("find ori size new usb name use duplex");
    return 2;
}
#endif

void setting::initSKARNSetUiShowEn() {
    CLIENT_LOG_INFO("init set ui show skarn model");
    clearAllMaps();
    const stSetUiLanguageShow& t = m_texts;
    const QString name = vonnCommon::getDeviceName();

#if KOZU_WINDOWS_BUILD
    // 1. No password: the family offers no encrypted PDF.
    ui->laPdfPassWord->hide();
    ui->lePassWord->hide();
    ui->comPlatenScan->setEnabled(false);
    ui->labelShowText->clear();
#endif

    // Colour: no monochrome.
    fillMap(mapColorMode, {"auto", "fullcolor", "grayscale"});
    refillCombo(ui->comColorMode, {t.strAuto, t.strFullColor, t.strGrayscale});
#if KOZU_WINDOWS_BUILD
    if (paramEn->ColorMode == QLatin1String("monochrome")) {
        CLIENT_LOG_INFO("skarn type device not have monochrome then set auto");
        correctSingleScanValue(&KozuScannerParam::ColorMode, QStringLiteral("auto"),
                               QStringLiteral("ColorMode"));
        emit sendScanSetting(paramEn, paramCh);
    }
#endif

    // Source: auto and platen; a multi-scan device also scans from the feeder.
    mapOriginalSource.clear();
    fillMap(mapOriginalSource, {"auto", "platen"});
    refillCombo(ui->comOriginalSource, {t.strAuto, t.strPlaten});
    CLIENT_LOG_WARN("set ui check device name is {}", name.toStdString());
    const bool gq = checkIsGQModeScan();
#if KOZU_WINDOWS_BUILD
    const int newSize = checkIsOriSizeNew();
#endif
    const bool multiScan = checkIsMultiScan(name);
    const QString source = paramEn->OriginalSource;
#if KOZU_WINDOWS_BUILD
    if (multiScan) {
        CLIENT_LOG_INFO("set muliti scan device ori source");
        if (gq) {
            CLIENT_LOG_WARN("gq j985 ori source use platen feeder");
            mapOriginalSource.clear();
            fillMap(mapOriginalSource, {"platen", "feeder"});
            refillCombo(ui->comOriginalSource, {t.strPlaten, t.strFeeder});
            if (isAutoOrEmpty(source)) {
                CLIENT_LOG_INFO("gq ori source is auto set is  platen");
                correctSingleScanValue(&KozuScannerParam::OriginalSource, QStringLiteral("platen"),
                                       QStringLiteral("OriginalSource"));
                emit sendScanSetting(paramEn, paramCh);
            }
        } else {
            mapOriginalSource.insert(QStringLiteral("feeder"), mapOriginalSource.size());
            const QSignalBlocker blocker(ui->comOriginalSource);
            ui->comOriginalSource->addItem(t.strFeeder);
        }
    } else {
        CLIENT_LOG_INFO("set signal scan device ori source");
        if (isAutoOrEmpty(source)) {
            CLIENT_LOG_INFO("check from pk8 to siganl scan device set OriginalSource auto");
            correctSingleScanValue(&KozuScannerParam::OriginalSource, QStringLiteral("auto"),
                                   QStringLiteral("OriginalSource"));
            emit sendScanSetting(paramEn, paramCh);
        }
    }
#else
    if (multiScan) {
        CLIENT_LOG_INFO("set muliti scan device orisouce");
        mapOriginalSource.insert(QStringLiteral("feeder"), mapOriginalSource.size());
        {
            const QSignalBlocker blocker(ui->comOriginalSource);
            ui->comOriginalSource->addItem(t.strFeeder);
        }
        if (source == QLatin1String("auto")) {
            CLIENT_LOG_INFO("set OriginalSource platen");
            correctSingleScanValue(&KozuScannerParam::OriginalSource, QStringLiteral("platen"),
                                   QStringLiteral("OriginalSource"));
            emit sendScanSetting(paramEn, paramCh);
        }
    } else if (QStringLiteral("auto;feeder").contains(source)) {
        CLIENT_LOG_INFO("check from pk8 to siganl scan device set OriginalSource platen");
        correctSingleScanValue(&KozuScannerParam::OriginalSource, QStringLiteral("platen"),
                               QStringLiteral("OriginalSource"));
        emit sendScanSetting(paramEn, paramCh);
    }
#endif

    // Duplex: simplex only, taken as the user's choice with the slot live;
    // a device of the duplex size list also offers duplex.
    fillMap(mapDuplexMode, {"simplex"});
    ui->comDuplexMode->clear();
    ui->comDuplexMode->addItem(t.strSimplex);
#if KOZU_WINDOWS_BUILD
    if (newSize == 2) {
        CLIENT_LOG_WARN("is duplex device");
        mapDuplexMode.insert(QStringLiteral("duplex"), mapDuplexMode.size());
        const QSignalBlocker blocker(ui->comDuplexMode);
        ui->comDuplexMode->addItem(t.strDuplex);
    } else if (!paramEn->DuplexMode.isEmpty() && paramEn->DuplexMode != QLatin1String("simplex")) {
        correctSingleScanValue(&KozuScannerParam::DuplexMode, QStringLiteral("simplex"),
                               QStringLiteral("DuplexMode"));
    }
#endif

    // Resolution.
    mapResolution.clear();
    QStringList resolutions;
    for (const int dpi : kSingleScanResolutions) {
        mapResolution.insert(dpi, mapResolution.size());
        resolutions << QString::number(dpi);
    }
    if (offer1200Dpi()) {
        mapResolution.insert(kDpi1200, mapResolution.size());
        resolutions << QString::number(kDpi1200);
    }
    refillCombo(ui->comResolution, resolutions);
    const int dpi = paramEn->Resolution;
    if (dpi != kSingleScanResolutions[0] && dpi != kSingleScanResolutions[1] && dpi != kDpi1200) {
        CLIENT_LOG_INFO("set skarn type device res to 300");
        paramEn->Resolution = kDefaultResolution;
        paramCh->Resolution = kDefaultResolution;
        saveScanSetUiParamStr(QStringLiteral("Resolution"), QString::number(kDefaultResolution));
        emit sendScanSetting(paramEn, paramCh);
    }

    // File format: no encrypted, compact or searchable PDF; the Tavik
    // family has no TIFF either.
    mapFileFormat.clear();
    const QString format = paramEn->FileFormat;
    if (vonnCommon::checkIsRightDevice(vonnCommon::getTavik(), name)) {
        CLIENT_LOG_INFO("tavik use pdf jpeg");
        fillMap(mapFileFormat, {"pdf", "jpeg"});
        refillCombo(ui->comFileFormat, {QStringLiteral("pdf"), QStringLiteral("jpeg")});
#if KOZU_WINDOWS_BUILD
        const bool offered =
            format.isEmpty() || format == QLatin1String("pdf") || format == QLatin1String("jpeg");
        if (!offered) {
            CLIENT_LOG_WARN("tavik model FileFormat is {} need chage to pdf", format.toStdString());
#else
        if (format == QLatin1String("tiff")) {
            CLIENT_LOG_WARN("tavik model FileFormat tiff need chage to pdf");
#endif
            paramEn->FileFormat = QStringLiteral("pdf");
            paramCh->FileFormat = QStringLiteral("pdf");
            saveScanSetUiParamStr(QStringLiteral("FileFormat"), QStringLiteral("pdf"));
            emit sendScanSetting(paramEn, paramCh);
        }
    } else {
        CLIENT_LOG_INFO("others skarn use pdf jpeg tiff");
        fillMap(mapFileFormat, {"pdf", "jpeg", "tiff"});
        refillCombo(ui->comFileFormat,
                    {QStringLiteral("pdf"), QStringLiteral("jpeg"), QStringLiteral("tiff")});
    }

    // Exposure mode: text only.
    fillMap(mapExposureMode, {"text"});
    refillCombo(ui->comExposureMode, {t.strText});
    if (paramEn->ExposureMode != QLatin1String("text")) {
        CLIENT_LOG_INFO("set default ExposureMode text");
        correctSingleScanValue(&KozuScannerParam::ExposureMode, QStringLiteral("text"),
                               QStringLiteral("ExposureMode"));
        emit sendScanSetting(paramEn, paramCh);
    }

    // Paper size.
    fillMap(mapOriginalSize, {"auto", "a4", "b5"});
    refillCombo(ui->comOriginalSize, {t.strAuto, QStringLiteral("a4"), QStringLiteral("b5")});
    QString sizes;
    if (gq) {
        sizes = kGqSizes;
        const QSignalBlocker blocker(ui->comOriginalSize);
#if KOZU_WINDOWS_BUILD
        mapOriginalSize.insert(QStringLiteral("a5"), mapOriginalSize.size());
        ui->comOriginalSize->addItem(QStringLiteral("a5"));
#else
        fillMap(mapOriginalSize, {"a5", "a5_r", "invoice", "invoice_r"});
        ui->comOriginalSize->addItems(
            {QStringLiteral("a5"), QStringLiteral("a5_r"), t.strInvoice, t.strInvoiceR});
#endif
    } else {
        sizes = kPlainSizes;
#if KOZU_WINDOWS_BUILD
        if (newSize == 1 || newSize == 2) {
            if (newSize == 2) {
                CLIENT_LOG_INFO("use ori size type new duplex");
                sizes = vonnCommon::getOriSizeNewTypeDuplex();
            } else {
                sizes = vonnCommon::getOriSizeNewType();
            }
            CLIENT_LOG_WARN("use new ori size is {}", sizes.toStdString());
            QStringList parts = sizes.split(QLatin1Char('%'), Qt::KeepEmptyParts);
            if (parts.size() < kFixedSizeCount) {
                sizes = kDefaultNewSizes;
                CLIENT_LOG_INFO("ori size use default {}", sizes.toStdString());
                parts = sizes.split(QLatin1Char('%'), Qt::KeepEmptyParts);
            }
            const QSignalBlocker blocker(ui->comOriginalSize);
            for (int i = kFixedSizeCount; i < parts.size(); ++i) {
                const QString& part = parts.at(i);
                CLIENT_LOG_INFO("add ori size is {}", part.toStdString());
                if (part.isEmpty()) {
                    continue;
                }
                mapOriginalSize.insert(part, ui->comOriginalSize->count());
                ui->comOriginalSize->addItem(part);
            }
        }
#endif
    }
    if (!sizes.contains(paramEn->OriginalSize)) {
        CLIENT_LOG_INFO("set default size auto");
        saveScanSetUiParamStr(QStringLiteral("OriginalSize"), QStringLiteral("auto"));
        paramEn->OriginalSize = QStringLiteral("auto");
        paramCh->OriginalSize = vonnCommon::covertScanPramEnToCh(paramEn->OriginalSize);
        emit sendScanSetting(paramEn, paramCh);
    }

    // Maps of boxes the template leaves as the form has them.
    for (int level = 0; level < kExposureLevels; ++level) {
        mapExposureLevel.insert(level, level);
    }
    fillMap(mapCompression, {"none", "mh", "mmr", "jpeg"});
    fillMap(mapCompressionRatio, {"low", "middle", "high"});
    fillMap(mapRotation, {"rot_off"});
    fillMap(mapDuplexDir, {"book", "tablet"});

    // Special mode: none only.
    mapSpecialMode.clear();
    fillMap(mapSpecialMode, {"none"});
    refillCombo(ui->comSpecialMode, {t.strNone});

    fillMap(mapImpermeability, {"yes", "no"});
    fillMap(mapOriginalMedium, {"Normal1", "Normal2", "Hou1", "Hou2", "bao"});
    fillMap(mapNextScanDialog, {"yes", "no"});
}
