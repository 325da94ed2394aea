// The scan page at work: every combo-box change goes into both records and
// the scan-settings ini at once and is sent to the main window; the device
// rules correct what a device cannot scan; the apply button settles the file
// format and the PDF password. The password is never logged.

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "scanset/scansetini.h"
#include "setting.h"
#include "settingfamily.h"
#include "settingform.h"

namespace scanset = kozu::scanner::scanset;
using kozu::scanner::devicefamily::kDpi1200;

namespace {

// Resolutions from which the single-scan family cannot scan colour TIFF.
constexpr int kHighResolutionFloor = 599;

const QString kYes = QStringLiteral("yes");

}  // namespace

// Goes back from a combo-box row to its token, as the maps lead from token to row. If two tokens
// had the same row, the first in key order would win; a row the map does not hold gives an empty
// string.
QString setting::tokenAt(const QMap<QString, int>& map, int index) {
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value() == index) {
            return it.key();
        }
    }
    return QString();
}

// Sends both records to the main window, then writes one item to the ini. The caller has to put
// the new value into paramEn and paramCh first, or the old one is sent. The result is true in
// every case and does not report on the write.
bool setting::saveScanSetUiParamStr(QString key, QString value) {
    emit sendScanSetting(paramEn, paramCh);
    CLIENT_LOG_INFO("set cfg item {} value {}", key.toStdString(), value.toStdString());
    scanset::writeScanSetValue(vonnCommon::getScanSetParFilePath(), key, value);
    return true;
}

// Unlike saveScanSetUiParamStr, this sends nothing, so its callers emit sendScanSetting
// themselves.
bool setting::saveScanSetUiParamBool(QString key, bool value) {
    CLIENT_LOG_INFO("set key for bool type");
    CLIENT_LOG_INFO("set bool type key {} value {}", key.toStdString(),
                    scanset::flagText(value).toStdString());
    scanset::writeScanSetFlag(vonnCommon::getScanSetParFilePath(), key, value);
    return true;
}

// The common path of the boxes whose rows stand for tokens: the token of the current row goes into
// paramEn, its counterpart from covertScanPramEnToCh into paramCh, and both are sent and saved.
// The member pointer names the field to set, in both records alike. A caller that passes token
// gets the choice there, but only when the result is true.
bool setting::applyComboToken(const QString& text, QComboBox* combo, const QMap<QString, int>& map,
                              QString KozuScannerParam::*member, const QString& key,
                              QString* token) {
    CLIENT_LOG_INFO("{} chage is {}", key.toStdString(), text.toStdString());
    // Clearing a box reports an empty text, and a box filled before its map has no tokens to look
    // up. Going on would put an empty token over the saved setting.
    if (text.isEmpty() || map.isEmpty()) {
        return false;
    }
    const QString chosen = tokenAt(map, combo->currentIndex());
    CLIENT_LOG_INFO("{} token is {}", key.toStdString(), chosen.toStdString());
    paramEn->*member = chosen;
    paramCh->*member = vonnCommon::covertScanPramEnToCh(chosen);
    saveScanSetUiParamStr(key, chosen);
    if (token != nullptr) {
        *token = chosen;
    }
    return true;
}

void setting::on_comColorMode_currentIndexChanged(const QString& text) {
    if (text.isEmpty()) {
        CLIENT_LOG_WARN("color mode is empty ret");
        return;
    }
    if (mapColorMode.isEmpty()) {
        CLIENT_LOG_WARN("color mode map is empty ret");
        return;
    }
    applyComboToken(text, ui->comColorMode, mapColorMode, &KozuScannerParam::ColorMode,
                    QStringLiteral("ColorMode"));
    // The rule reads paramEn, so it runs after the new colour mode is stored there.
    checkIsSupport600dpi();
#if KOZU_WINDOWS_BUILD
    checkIsSupportBlackJpg(true);
#endif
}

void setting::on_comOriginalSource_currentIndexChanged(const QString& text) {
    applyComboToken(text, ui->comOriginalSource, mapOriginalSource,
                    &KozuScannerParam::OriginalSource, QStringLiteral("OriginalSource"));
}

void setting::on_comOriginalSize_currentIndexChanged(const QString& text) {
    QString token;
    if (!applyComboToken(text, ui->comOriginalSize, mapOriginalSize,
                         &KozuScannerParam::OriginalSize, QStringLiteral("OriginalSize"), &token)) {
        return;
    }
#if KOZU_WINDOWS_BUILD
    // The source follows the size: if the source box stands on another row, setCurrentIndex starts
    // its own handler, which stores, sends and saves "feeder". Where the map has no feeder the
    // source stays as it is.
    if (token == QLatin1String("legal")) {
        CLIENT_LOG_INFO("ori size legal use feeder do scan");
        emit sigSendSetErrMsg(m_texts.strLegalTips);
        const auto feeder = mapOriginalSource.constFind(QStringLiteral("feeder"));
        if (feeder != mapOriginalSource.constEnd()) {
            ui->comOriginalSource->setCurrentIndex(feeder.value());
        }
    }
#endif
}

void setting::on_comResolution_currentIndexChanged(const QString& text) {
    if (text.isEmpty() || mapResolution.isEmpty()) {
        return;
    }
    // Only logged: the records and the ini get 1200 as it was chosen.
    if (text == QString::number(kDpi1200)) {
        CLIENT_LOG_INFO("is 1200 dpi main ui use 600");
    }
    // The shown text is the value itself, so the map is only asked whether it has been filled. A
    // text that is no number would give 0.
    paramEn->Resolution = text.toInt();
    paramCh->Resolution = paramEn->Resolution;
    emit sendScanSetting(paramEn, paramCh);
    saveScanSetUiParamStr(QStringLiteral("Resolution"), text);
    checkIsSupport600dpi();
}

void setting::on_comExposureLevel_currentIndexChanged(const QString& text) {
    if (text.isEmpty() || mapExposureLevel.isEmpty()) {
        return;
    }
    paramEn->ExposureLevel = text.toInt();
    paramCh->ExposureLevel = paramEn->ExposureLevel;
    emit sendScanSetting(paramEn, paramCh);
    saveScanSetUiParamStr(QStringLiteral("ExposureLevel"), text);
}

void setting::on_comDuplexMode_currentIndexChanged(const QString& text) {
    applyComboToken(text, ui->comDuplexMode, mapDuplexMode, &KozuScannerParam::DuplexMode,
                    QStringLiteral("DuplexMode"));
}

void setting::on_comExposureMode_currentIndexChanged(const QString& text) {
    applyComboToken(text, ui->comExposureMode, mapExposureMode, &KozuScannerParam::ExposureMode,
                    QStringLiteral("ExposureMode"));
}

void setting::on_comCompression_currentIndexChanged(const QString& text) {
    applyComboToken(text, ui->comCompression, mapCompression, &KozuScannerParam::Compression,
                    QStringLiteral("Compression"));
}

void setting::on_comCompressionRatio_currentIndexChanged(const QString& text) {
    applyComboToken(text, ui->comCompressionRatio, mapCompressionRatio,
                    &KozuScannerParam::CompressionRatio, QStringLiteral("CompressionRatio"));
}

void setting::on_comSpecialMode_currentIndexChanged(const QString& text) {
    applyComboToken(text, ui->comSpecialMode, mapSpecialMode, &KozuScannerParam::SpecialMode,
                    QStringLiteral("SpecialMode"));
}

void setting::on_comDuplexDir_currentIndexChanged(const QString& text) {
    applyComboToken(text, ui->comDuplexDir, mapDuplexDir, &KozuScannerParam::DuplexDir,
                    QStringLiteral("DuplexDir"));
}

void setting::on_comOriginalMedium_currentIndexChanged(const QString& text) {
    applyComboToken(text, ui->comOriginalMedium, mapOriginalMedium,
                    &KozuScannerParam::OriginalMedium, QStringLiteral("OriginalMedium"));
}

void setting::on_comImpermeability_currentIndexChanged(const QString& text) {
    CLIENT_LOG_INFO("Impermeability chage is {}", text.toStdString());
    if (text.isEmpty() || mapImpermeability.isEmpty()) {
        return;
    }
    // A row without a token gives an empty string, which counts as no.
    const bool on = tokenAt(mapImpermeability, ui->comImpermeability->currentIndex()) == kYes;
    paramEn->Impermeability = on;
    paramCh->Impermeability = on;
    emit sendScanSetting(paramEn, paramCh);
    saveScanSetUiParamBool(QStringLiteral("Impermeability"), on);
}

// Stores the NextScanDialog choice, but forces it to no and disables the box when
// checkIsRightDevice accepts the device name for the tavik value. With an empty name or an empty
// tavik value the user's choice stands.
void setting::on_comPlatenScan_currentIndexChanged(const QString& text) {
    CLIENT_LOG_INFO("NextScanDialog chage is {}", text.toStdString());
    if (text.isEmpty() || mapNextScanDialog.isEmpty()) {
        return;
    }
    QString token = tokenAt(mapNextScanDialog, ui->comPlatenScan->currentIndex());
    const QString name = vonnCommon::getDeviceName();
    const QString tavik = vonnCommon::getTavik();
    CLIENT_LOG_INFO("name is {}", name.toStdString());
    if (name.isEmpty()) {
        CLIENT_LOG_INFO("get name empty");
    } else if (!tavik.isEmpty()) {
        if (vonnCommon::checkIsRightDevice(tavik, name)) {
            CLIENT_LOG_INFO("is tavik device set scan continue disable");
            ui->comPlatenScan->setEnabled(false);
            token = QStringLiteral("no");
            const auto no = mapNextScanDialog.constFind(token);
            if (no != mapNextScanDialog.constEnd()) {
                // If the box stood on yes, this runs the handler again from within. The inner run
                // finds the row already on no, so its own setCurrentIndex changes nothing and the
                // nesting ends; both runs store the same value.
                ui->comPlatenScan->setCurrentIndex(no.value());
            }
        } else {
            CLIENT_LOG_WARN("pk8 type use platen scan continue");
        }
    }
    const bool on = token == kYes;
    paramEn->NextScanDialog = on;
    paramCh->NextScanDialog = on;
    emit sendScanSetting(paramEn, paramCh);
    saveScanSetUiParamBool(QStringLiteral("NextScanDialog"), on);
}

#if KOZU_WINDOWS_BUILD
// Checks the typed password against the rule. On false the user has been told and the format box
// is back on the applied format, so the caller has to stop without storing anything.
bool setting::acceptPasswordField() {
    if (vonnCommon::isMatchPdfPwd(ui->lePassWord->text())) {
        return true;
    }
    CLIENT_LOG_INFO("pdf password valid");
    QMessageBox::warning(this, m_texts.strWarn, m_texts.strPdfPwdRule, QMessageBox::Ok);
    // The box shows the format the scan will use: the applied one.
    const auto applied = mapFileFormat.constFind(paramEn->FileFormat);
    if (applied != mapFileFormat.constEnd()) {
        // Without the blocker the change of row would start on_comFileFormat_currentIndexChanged
        // from within the refusal and store and save the old format once more.
        const QSignalBlocker blocker(ui->comFileFormat);
        ui->comFileFormat->setCurrentIndex(applied.value());
    }
    return false;
}

void setting::on_comFileFormat_currentIndexChanged(const QString& text) {
    CLIENT_LOG_INFO("FileFormat chage is {}", text.toStdString());
    if (text.isEmpty() || mapFileFormat.isEmpty()) {
        return;
    }
    const QString token = tokenAt(mapFileFormat, ui->comFileFormat->currentIndex());
    const QString word = vonnCommon::covertScanPramEnToCh(token);
    if (!isSkarn) {
        if (token == QLatin1String("ocr_pdf")) {
            CLIENT_LOG_WARN("is scan {}", token.toStdString());
            paramEn->PdfPassword.clear();
            paramCh->PdfPassword.clear();
        } else if (token == QLatin1String("encrypt_pdf")) {
            // Leaves before FileFormat is touched, so encrypt_pdf enters the records from here
            // only with an accepted password, and a refusal saves and sends nothing.
            if (!acceptPasswordField()) {
                return;
            }
            CLIENT_LOG_INFO("pdf password is ok");
            paramEn->PdfPassword = ui->lePassWord->text();
            paramCh->PdfPassword = paramEn->PdfPassword;
        } else {
            // A password left from an earlier encrypt_pdf choice must not stay in the records with
            // a format that does not use it.
            paramEn->PdfPassword.clear();
            paramCh->PdfPassword.clear();
        }
    }
    paramEn->FileFormat = token;
    paramCh->FileFormat = word;
    saveScanSetUiParamStr(QStringLiteral("FileFormat"), token);
    // Both rules read the records and may move the box to another format, which runs this handler
    // again. They therefore come last: were the format stored after them, it would overwrite the
    // corrected one.
    checkIsSupport600dpi();
    checkIsSupportBlackJpg(true);
}

// Settles the format from the box once more before sending. The change handler runs only when the
// row changes, so a password edited after encrypt_pdf was chosen is checked and taken over here.
// The ini is not written on this path.
void setting::on_btnScanArgsSet_clicked() {
    CLIENT_LOG_INFO("scanner set finish send signal is skarn {}", isSkarn);
    if (!isSkarn) {
        const QString token = tokenAt(mapFileFormat, ui->comFileFormat->currentIndex());
        CLIENT_LOG_WARN("check encrypt_pdf");
        if (token == QLatin1String("encrypt_pdf")) {
            if (!acceptPasswordField()) {
                return;  // nothing sent; the dialog stays for a correction
            }
            CLIENT_LOG_INFO("pdf password is ok update fileformat password");
            paramEn->PdfPassword = ui->lePassWord->text();
        } else {
            if (token == QLatin1String("ocr_pdf")) {
                CLIENT_LOG_INFO("is scan ocr pdf");
            } else {
                CLIENT_LOG_INFO("others set password text empty");
            }
            // The field is emptied along with the record, so an old password does not wait there
            // for the next encrypt_pdf choice.
            paramEn->PdfPassword.clear();
            ui->lePassWord->clear();
        }
        paramCh->PdfPassword = paramEn->PdfPassword;
        paramEn->FileFormat = token;
        paramCh->FileFormat = vonnCommon::covertScanPramEnToCh(token);
    }
    emit sendScanSetting(paramEn, paramCh);
    hide();
}

// For devices that are not isSkarn, monochrome does not go with jpeg or compact_pdf, and the
// format is moved to pdf. With monochrome and jpeg, the box changes to pdf, its handler stores
// that and calls this rule again, which now finds pdf and stops.
void setting::checkIsSupportBlackJpg(bool showMessage) {
    CLIENT_LOG_INFO("check is black jpg scan");
    if (isSkarn) {
        return;
    }
    CLIENT_LOG_WARN("is pk8 type device");
    if (paramEn->ColorMode != QLatin1String("monochrome")) {
        return;
    }
    const QString format = paramEn->FileFormat;
    CLIENT_LOG_INFO("file format is {}", format.toStdString());
    if (format != QLatin1String("jpeg") && format != QLatin1String("compact_pdf")) {
        CLIENT_LOG_INFO("use normal");
        return;
    }
    CLIENT_LOG_INFO("pk8 type device scan black set filefomrt pdf");
    // During a device set-up the format is still corrected, just without a message.
    if (showMessage && !m_inDeviceSetUp) {
        emit sigSendSetErrMsg(m_texts.strMonoJpgTips);
    }
    const auto pdf = mapFileFormat.constFind(QStringLiteral("pdf"));
    if (pdf != mapFileFormat.constEnd()) {
        ui->comFileFormat->setCurrentIndex(pdf.value());
    }
}
#else
// In this build the text of the box is the format's value, so both records take it without a
// look-up in the map.
void setting::on_comFileFormat_currentIndexChanged(const QString& text) {
    CLIENT_LOG_INFO("FileFormat chage is {}", text.toStdString());
    if (text.isEmpty() || mapFileFormat.isEmpty()) {
        return;
    }
    paramEn->FileFormat = text;
    paramCh->FileFormat = text;
    emit sendScanSetting(paramEn, paramCh);
    saveScanSetUiParamStr(QStringLiteral("FileFormat"), text);
    checkIsSupport600dpi();
}

void setting::on_btnScanArgsSet_clicked() {
    CLIENT_LOG_INFO("scanner set finsih send signal");
    emit sendScanSetting(paramEn, paramCh);
    hide();
}
#endif

// Moves TIFF to jpeg when an isSkarn device is to scan fullcolor above 599 dpi, unless the gq
// value names the device or its mode type. It is called after a change of colour, resolution or
// format, as each can complete the combination: fullcolor and tiff at 300 dpi pass, but a step to
// 600 changes the format.
void setting::checkIsSupport600dpi() {
    const QString color = paramEn->ColorMode;
    const QString format = paramEn->FileFormat;
    const int resolution = paramEn->Resolution;
    const QString name = vonnCommon::getDeviceName();
    const QString modeType = vonnCommon::getDeviceModeType();
    const QString gq = vonnCommon::getGq();
    CLIENT_LOG_INFO("modetype is {} gq names is {}", modeType.toStdString(), gq.toStdString());
    // contains() is true for an empty string, so without this return an unknown mode type would be
    // logged as one that gq names.
    if (modeType.isEmpty()) {
        CLIENT_LOG_INFO("modetype is empty return");
        return;
    }
    if (kozu::scanner::devicefamily::listNamesDevice(gq, name)) {
        CLIENT_LOG_INFO("is gq name support 600 dpi color skip");
        return;
    }
    if (gq.contains(modeType)) {
        CLIENT_LOG_INFO("is gq mode support 600 dpi color skip");
        return;
    }
    if (!isSkarn || resolution <= kHighResolutionFloor || color != QLatin1String("fullcolor") ||
        format != QLatin1String("tiff")) {
        return;
    }
    // One tip serves the high resolutions: at 1200 the number is put in front of it, otherwise it
    // stands alone.
    QString message = resolution == kDpi1200 ? QStringLiteral("1200 ") : QString();
    message += m_texts.strColor600DpiTips;
    CLIENT_LOG_INFO("1200 600dpi use color jpeg formate");
    emit sigSendSetErrMsg(message);
    const auto jpeg = mapFileFormat.constFind(QStringLiteral("jpeg"));
    if (jpeg != mapFileFormat.constEnd()) {
        // Starts the format box's handler, which stores the new format and calls this rule again;
        // with tiff gone from paramEn, that call ends at the test above.
        ui->comFileFormat->setCurrentIndex(jpeg.value());
    }
}
