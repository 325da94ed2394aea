// The system page: logging, language, skin, push scan and identity-card
// switches written to the main ini, the recent JPEG results merged into one
// PDF, clearing the scanned pictures, and the slots through which the main
// window keeps the page in step with scanning.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "picConvert/tiffcovert.h"
#include "protocol/appconfig.h"
#include "setting.h"
#include "settingform.h"

namespace {

// Logging, test mode and push scan are compared with this exact spelling, so "yes" or "YES" in the
// ini counts as off. The identity-card keys are upper-cased before their comparison, which is why
// they may hold lower-case words.
const QString kOn = QStringLiteral("Yes");
const QString kOff = QStringLiteral("No");

const QString kLogGroup = QStringLiteral("Log");
const QString kLogManageKey = QStringLiteral("LogManage");
const QString kTestGroup = QStringLiteral("Test");
const QString kPushScanGroup = QStringLiteral("PushScan");
const QString kOpenPushScanKey = QStringLiteral("OpenPushScan");
const QString kLanguageGroup = QStringLiteral("Language");
#if KOZU_WINDOWS_BUILD
const QString kIdScanGroup = QStringLiteral("IDScan");
const QString kOpenIdScanKey = QStringLiteral("OpenIDScan");
#endif

// Suffixes of the results the picture counter counts.
bool isJpegSuffix(const QString& suffix) {
    // The comparison is case-sensitive and expects no dot: "jpg" and "jpeg" count, while "JPG" and
    // ".jpg" do not.
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

// Modal: exec() returns only once the user has closed the box, so the calling slot stops here
// until then.
void informationBox(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace

// Opens the ini anew for each call and writes a single key, so the slots share no open config
// object and a change to one switch leaves the other keys out of the write.
void setting::writeMainIni(const QString& group, const QString& key, const QString& value) {
    AppConfig config(vonnCommon::getCfgFilePath());
    config.iniConfInit(false, false);
    config.beginGroup(group);
    config.WriteConfig(key, value);
    config.endGroup();
}

void setting::removeScanTestPage() {
    ui->tabScanTest->setEnabled(false);
    ui->chTestMode->setChecked(false);
    // Only the scan-test page goes, however often this runs.
    const int index = ui->tabWi->indexOf(ui->tabScanTest);
    // removeTab takes the page out of the tab widget without deleting it, so ui->tabScanTest stays
    // usable. On a second call indexOf gives -1 and the removal is skipped.
    if (index >= 0) {
        ui->tabWi->removeTab(index);
    }
}

// Reads the switches first and sets the controls from them afterwards. When the ini cannot be
// initialised it shows a message and returns false before a control has changed. m_texts and
// strConnectType must be filled beforehand: one supplies the message, the other decides whether
// the push-scan box is live.
bool setting::initLogManage() {
    CLIENT_LOG_WARN("init log manage");
    const QString path = vonnCommon::getCfgFilePath();
    AppConfig config(path);
    if (!config.iniConfInit(true, false)) {
        informationBox(this, m_texts.strWarn, m_texts.strNoCfgFile + QLatin1Char(' ') + path);
        return false;
    }
    config.beginGroup(kLogGroup);
    // Logging gets Yes as its fallback, whereas test mode and push scan below get No.
    const QString strLogManage = config.ReadConfig(kLogManageKey, kOn);
    config.endGroup();
    CLIENT_LOG_INFO("strLogManage is {}", strLogManage.toStdString());

    config.beginGroup(kTestGroup);
    const QString strTestManage = config.ReadConfig(QStringLiteral("IsTestModel"), kOff);
    const QString testPicture =
        config.ReadConfig(QStringLiteral("TestModelPic"), QStringLiteral("scanTestMode.jpg"));
    config.endGroup();

    config.beginGroup(kPushScanGroup);
    const QString strOpenPushScan = config.ReadConfig(kOpenPushScanKey, kOff);
    config.endGroup();

#if KOZU_WINDOWS_BUILD
    config.beginGroup(kIdScanGroup);
    const QString strOpenIDScan = config.ReadConfig(kOpenIdScanKey, QStringLiteral("no"));
    const QString idScanShow =
        config.ReadConfig(QStringLiteral("IDScanShow"), QStringLiteral("no"));
    config.endGroup();
    CLIENT_LOG_INFO("IDScanShow is {} OpenIDScan is {}", idScanShow.toStdString(),
                    strOpenIDScan.toStdString());
    // IDScanShow decides whether the group is visible, OpenIDScan only whether the box is ticked.
    // With "yes" and "no" the box appears unticked; with "no" and "yes" the group is hidden and
    // the tick is left alone.
    if (idScanShow.toUpper() == QLatin1String("YES")) {
        ui->cbIDScan->setChecked(strOpenIDScan.toUpper() == QLatin1String("YES"));
    } else {
        ui->gbIDScan->hide();
        CLIENT_LOG_INFO("id scan not show in set ui");
    }
#endif

    // The picture is looked up beside the executable; the fallback name gives "<application
    // folder>/scanTestMode.jpg".
    strTestPicPath = QCoreApplication::applicationDirPath() + QLatin1Char('/') + testPicture;
    CLIENT_LOG_INFO("strTestManage is {}", strTestManage.toStdString());
    CLIENT_LOG_INFO("strTestPicPath is {}", strTestPicPath.toStdString());

    // setChecked does not raise clicked, so loading the stored value does not run
    // on_chLogManage_clicked and write it straight back.
    ui->chLogManage->setChecked(strLogManage == kOn);

    // The test page stays only when IsTestModel is Yes and the shown language is Chinese. Every
    // other language, English included, ends in the last branch and loses the page.
    if (strTestManage != kOn) {
        CLIENT_LOG_INFO("remove test ui");
        removeScanTestPage();
    } else if (vonnCommon::getLanguageShow() == IS_CHINESE_SHOW) {
        ui->chTestMode->setChecked(true);
    } else {
        CLIENT_LOG_INFO("russian remove test ui");
        removeScanTestPage();
    }

    // Without a network connection the box is only disabled: its tick and the stored OpenPushScan
    // value stay as they are.
    if (strConnectType == NET_CONNECT) {
        ui->chPushScan->setEnabled(true);
        ui->chPushScan->setChecked(strOpenPushScan == kOn);
    } else {
        ui->chPushScan->setEnabled(false);
        CLIENT_LOG_INFO("only net use push scan");
    }
    return true;
}

void setting::on_chLogManage_clicked() {
    const QString value = ui->chLogManage->isChecked() ? kOn : kOff;
    CLIENT_LOG_INFO("strLogManage is {}", value.toStdString());
    writeMainIni(kLogGroup, kLogManageKey, value);
}

// The item order of the box is a contract: 0 is Chinese, 1 English, 2 Russian, so reordering the
// items means changing this switch too. A cleared box reports -1. The slot only stores the choice;
// it does not retranslate the window.
void setting::on_cbLanguage_currentIndexChanged(int index) {
    if (index < 0) {
#if KOZU_WINDOWS_BUILD
        CLIENT_LOG_WARN("Language index invalid ret");
#else
        CLIENT_LOG_WARN("index invalid ret");
#endif
        return;
    }
    QString language;
    switch (index) {
        case 0:
            CLIENT_LOG_INFO("is chinese");
            language = IS_CHINESE_SHOW;
            break;
        case 1:
            CLIENT_LOG_INFO("is english");
            language = IS_ENGLISH_SHOW;
            break;
        case 2:
            CLIENT_LOG_INFO("is russian");
            language = IS_RUSSIAN_SHOW;
            break;
        default:
            CLIENT_LOG_WARN("Language index invalid ret");
            return;
    }
    CLIENT_LOG_INFO("strUiShow is {}", language.toStdString());
    writeMainIni(kLanguageGroup, QStringLiteral("UiShow"), language);
}

void setting::on_comSkin_currentIndexChanged(int index) {
    CLIENT_LOG_INFO("skin item is {}", index);
    if (index < 0) {
        CLIENT_LOG_WARN("index invalid ret");
        return;
    }
    // Filling the box also changes its index and can run this slot. Until m_textsReady is set such
    // changes are ignored, otherwise building the page could overwrite the stored skin with the
    // first entry.
    if (!m_textsReady) {
        CLIENT_LOG_WARN("not init ret");
        return;
    }
    QString skin;
    if (index == 0) {
        CLIENT_LOG_INFO("is blue");
        skin = QStringLiteral("blue");
    } else if (index == 1) {
        CLIENT_LOG_INFO("is red");
        skin = QStringLiteral("red");
    } else {
        CLIENT_LOG_INFO("set default is blue");
        skin = QStringLiteral("blue");
    }
    CLIENT_LOG_INFO("strUiSkin is {}", skin.toStdString());
    writeMainIni(kLanguageGroup, QStringLiteral("UiSkinType"), skin);
}

void setting::on_chPushScan_clicked() {
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("push scan click");
#endif
    const bool on = ui->chPushScan->isChecked();
    if (on) {
        CLIENT_LOG_INFO("set ui do push scan");
    } else {
        CLIENT_LOG_INFO("set ui stop push scan");
    }
    // The signal goes out before the ini is written, so a directly connected receiver must use the
    // bool it is given; the file still holds the old value at that moment.
    emit sigStartPushScan(on);
    const QString value = on ? kOn : kOff;
    CLIENT_LOG_INFO("strOpenPushScan is {}", value.toStdString());
    writeMainIni(kPushScanGroup, kOpenPushScanKey, value);
}

#if KOZU_WINDOWS_BUILD
// One click updates three places: the listeners of sigScanTips, the value held through vonnCommon,
// and the ini. Keep them together, or the running program and the next start would disagree.
void setting::on_cbIDScan_clicked() {
    CLIENT_LOG_INFO("check id scan");
    QString word;
    if (ui->cbIDScan->isChecked()) {
        CLIENT_LOG_INFO("do id scan");
        emit sigScanTips(true);
        word = QStringLiteral("yes");
    } else {
        CLIENT_LOG_INFO("not do set id scan");
        emit sigScanTips(false);
        word = QStringLiteral("no");
    }
    vonnCommon::setIsIDScan(word);
    CLIENT_LOG_INFO("strOpenIDScan is {}", word.toStdString());
    writeMainIni(kIdScanGroup, kOpenIdScanKey, word);
}

void setting::slotSetUiIDScanEnabled(bool bEnabled) {
    CLIENT_LOG_INFO("set ui id scan {}", bEnabled);
    ui->cbIDScan->setEnabled(bEnabled);
}

// The spin box is itself the counter, and on_btnCovertToPdf_clicked reads it as the number of
// pictures to merge. From 3, a "jpeg" with bAdd false gives 2, while a "pdf" leaves 3. setValue
// clamps to the box's range, so counting down stops at its minimum.
void setting::slotShowScanCounts(QString strSubFix, bool bAdd) {
    CLIENT_LOG_INFO("set ui show jpg counts add is {}", bAdd);
    const int counts = ui->spPicCounts->value();
    if (isJpegSuffix(strSubFix)) {
        if (bAdd) {
            CLIENT_LOG_INFO("scan one jpg set value +1");
            ui->spPicCounts->setValue(counts + 1);
        } else {
            CLIENT_LOG_INFO("scan one jpg set value -1");
            ui->spPicCounts->setValue(counts - 1);
        }
    }
    CLIENT_LOG_INFO("set ui cur jpg counts is {}", ui->spPicCounts->value());
}
#else
// This variant only counts up; the number returns to zero through the convert and clear buttons.
void setting::slotShowScanCounts(QString strSubFix) {
    if (isJpegSuffix(strSubFix)) {
        CLIENT_LOG_INFO("scan one jpg set value +1");
        ui->spPicCounts->setValue(ui->spPicCounts->value() + 1);
    }
}
#endif

// Takes over a state reported from outside. Because setChecked does not run on_chPushScan_clicked,
// the ini has to be written here, or it would keep the former value.
void setting::slotSetPushScan(bool bWork) {
    CLIENT_LOG_INFO("set ui push scan {}", bWork);
    ui->chPushScan->setChecked(bWork);  // no click: nothing is sent
    const QString value = bWork ? kOn : kOff;
    CLIENT_LOG_INFO("set cfg strOpenPushScan is {}", value.toStdString());
    writeMainIni(kPushScanGroup, kOpenPushScanKey, value);
}

// Leaving continuous scanning always enables the box. Entering it disables the box only when
// NextScanDialog is non-zero; otherwise the box keeps its current state.
void setting::slotSetScanContinue(bool bSet) {
    CLIENT_LOG_INFO("set ui com scan contiue is {}", bSet);
    if (!bSet) {
        ui->comPlatenScan->setEnabled(true);
    } else if (paramEn->NextScanDialog) {
        ui->comPlatenScan->setEnabled(false);
    }
}

void setting::on_btnCovertToPdf_clicked() {
    CLIENT_LOG_INFO("covert pic to pdf");
    const int wanted = ui->spPicCounts->value();
    if (wanted == 0) {
        return;
    }
    QVector<QString> pictures = vonnCommon::getScanJpgFiles();
    CLIENT_LOG_INFO("scan jpg files count is {}", pictures.size());
    // The counter can be above zero although no files are left, so it is brought back to 0 before
    // the user is told to scan first.
    if (pictures.isEmpty()) {
        ui->spPicCounts->setValue(0);
        informationBox(this, m_texts.strWarn, m_texts.strScanJpgFirst);
        return;
    }
    // With 10 files and 3 wanted, mid(7) keeps indexes 7 to 9. If fewer files exist than wanted,
    // all of them are merged. This relies on getScanJpgFiles listing the oldest first.
    if (pictures.size() > wanted) {
        pictures = pictures.mid(pictures.size() - wanted);  // the newest, in their order
    }
    CLIENT_LOG_INFO("need covert pic size is {}", pictures.size());

    tiffCovert covert;
    // Connected before the conversion starts, so that a file that cannot be opened is passed on
    // through this window's own signal. The converter is a local object, and the connection ends
    // with it.
    connect(&covert, &tiffCovert::cannotOpenFile, this, &setting::sigCannotOpenFile);
    QString pdfPath;
#if KOZU_WINDOWS_BUILD
    const bool converted = covert.picToPdf(pictures, pdfPath, paramEn->OriginalSize);
#else
    const bool converted = covert.picToPdf(pictures, pdfPath);
#endif
    // The counter is left alone after a success, so a second click merges the same number of
    // pictures again. A failure is only logged here.
    if (converted) {
        informationBox(this, QStringLiteral("pdf"), QStringLiteral("pdf--->") + pdfPath);
    } else {
        CLIENT_LOG_INFO("covert pic fail");
    }
}

void setting::on_btnClearAllPics_clicked() {
    const QVector<QString> pictures = vonnCommon::getScanJpgFiles();
    CLIENT_LOG_INFO("scan jpg files count is {}", pictures.size());
    // With nothing to delete the question is not asked, and the counter keeps its value.
    if (pictures.isEmpty()) {
        return;
    }
    QMessageBox box(QMessageBox::Warning, m_texts.strWarn, m_texts.strClearPicsAsk,
                    QMessageBox::Yes | QMessageBox::No, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // button() returns null for a button the box does not have, so both must stay in the
    // constructor's button set.
    box.button(QMessageBox::Yes)->setText(m_texts.strYes);
    box.button(QMessageBox::No)->setText(m_texts.strNo);
    // Deleting pictures takes the user's explicit Yes: Enter, Escape and
    // closing the box all keep them.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes) {
        // Once the counter is 0, the convert button returns at once until another JPEG is counted.
        ui->spPicCounts->setValue(0);
        vonnCommon::clearScanFilePath();
    } else {
        CLIENT_LOG_INFO("not need clean");
    }
}
