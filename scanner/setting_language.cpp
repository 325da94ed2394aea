// The settings dialog's texts in the chosen language.

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTranslator>

#include "common/clientlog.h"
#include "common/skinnumbers.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/skinsheets.h"
#include "setting.h"
#include "settingform.h"

namespace {

const QString kEnglishFile = QStringLiteral("/kozu_English.qm");
const QString kRussianFile = QStringLiteral("/kozu_Russian.qm");
const QString kChineseFile = QStringLiteral("/kozu_Chinese.qm");

// Positions of the language combo box's items.
constexpr int kLanguageChineseIndex = 0;
constexpr int kLanguageEnglishIndex = 1;
constexpr int kLanguageRussianIndex = 2;

}  // namespace

void setting::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("ishow is {}", language.toStdString());

    m_textsReady = false;
    const QString programFolder = QCoreApplication::applicationDirPath();
    QTranslator translator;
    m_languageCopy = language;

    // The crop region's buttons are offered in every language: the region is
    // drawn on the preview picture.

    QString plain;
    if (vonnCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        CLIENT_LOG_INFO("set ui set qss");
        plain = kozu::scanner::plainSheet(kozu::scanner::PlainSheet::SettingsPage);
        const QString& sheet = plain;
        for (QWidget* widget :
             {static_cast<QWidget*>(ui->tabScanSet), static_cast<QWidget*>(ui->btnScanArgsSet),
              static_cast<QWidget*>(ui->tabSysSet), static_cast<QWidget*>(ui->tabPreSet),
              static_cast<QWidget*>(ui->btnSysSet), static_cast<QWidget*>(ui->btnGetPreview),
              static_cast<QWidget*>(ui->btnGetRoi), static_cast<QWidget*>(ui->btnCancelRoi),
              static_cast<QWidget*>(ui->btnClearPreview)}) {
            widget->setStyleSheet(sheet);
        }
    }

    QString translationFile;
    if (language == IS_ENGLISH_SHOW) {
        ui->gBPushScan->hide();
        translationFile = programFolder + kEnglishFile;
    } else if (language == IS_RUSSIAN_SHOW) {
        ui->gBPushScan->hide();
        const QString sheet =
            plain + kozu::scanner::plainSheet(kozu::scanner::PlainSheet::SettingsRussianButton);
        ui->btnGetPreview->setStyleSheet(sheet);
        ui->btnClearPreview->setStyleSheet(sheet);
        translationFile = programFolder + kRussianFile;
    } else {
        translationFile = programFolder + kChineseFile;
    }
    m_texts = kozu::scanner::settingTextsFor(language);

    CLIENT_LOG_INFO("lan path is {}", translationFile.toStdString());
    if (QFile::exists(translationFile)) {
        qDebug() << "find";
    }
    const bool loaded = translator.load(translationFile);
    qDebug() << "bload is " << loaded;

    ui->cbLanguage->blockSignals(true);
    QCoreApplication::installTranslator(&translator);
    ui->retranslateUi(this);
    alignScanRowLabels();
    fitPdfRowButtons();
    // The form offers each language under its own name (settingForm), so a
    // user can always find the way back to their own.
    if (language == IS_ENGLISH_SHOW) {
        ui->cbLanguage->setCurrentIndex(kLanguageEnglishIndex);
    } else if (language == IS_RUSSIAN_SHOW) {
        ui->cbLanguage->setCurrentIndex(kLanguageRussianIndex);
    } else {
        ui->cbLanguage->setCurrentIndex(kLanguageChineseIndex);
    }
    ui->cbLanguage->blockSignals(false);

    ui->comSkin->blockSignals(true);
    const int skin = vonnCommon::getUiSkinType();
    if (skin == kozu::scanner::kSkinRed) {
        CLIENT_LOG_INFO("red no kozu logo");
        ui->comSkin->setCurrentIndex(1);
    } else {
        ui->comSkin->setCurrentIndex(skin);
    }
    ui->comSkin->blockSignals(false);

    m_textsReady = true;
    // The translator ends here and leaves the application: later texts are
    // set from the text set, not translated.
}
