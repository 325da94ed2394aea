// The main window's look: the skin's style sheet, the language's visible
// buttons, plain style sheets and text set, and the form's translated texts.

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTranslator>

#include <memory>

#include "common/clientlog.h"
#include "common/skinnumbers.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/skinsheets.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

namespace {

const QString kEnglishFile = QStringLiteral("/kozu_English.qm");
const QString kRussianFile = QStringLiteral("/kozu_Russian.qm");
const QString kChineseFile = QStringLiteral("/kozu_Chinese.qm");

}  // namespace

void MainWindow::applySkin() {
    const int skin = vonnCommon::getUiSkinType();
    CLIENT_LOG_INFO("ui type is {}", skin);
    const QString sheet =
        kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Main, skin, strUiLanguage);
    if (sheet.isEmpty()) {
        return;  // an unknown skin keeps the form's own look
    }
    if (skin == kozu::scanner::kSkinRedLogo) {
        CLIENT_LOG_INFO("show ui red");
    } else if (skin == kozu::scanner::kSkinBlue) {
        CLIENT_LOG_INFO("show ui blue");
    } else {
        CLIENT_LOG_INFO("skin use red no kozu");
    }
    ui->cw->setStyleSheet(QString());
    setStyleSheet(QString());
    setStyleSheet(sheet);
}

void MainWindow::initLanguageShow() {
    CLIENT_LOG_INFO("ishow is {}", strUiLanguage.toStdString());

    if (vonnCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        CLIENT_LOG_INFO("main ui set qss");
        ui->btnOfd->hide();
        ui->btnOcr->hide();
        for (QWidget* group : {ui->groupBox, ui->groupBox_2, ui->groupBox_3, ui->groupBox_4,
                               ui->gbShowPic, ui->groupBox_6, ui->groupBox_7}) {
            group->setStyleSheet(
                kozu::scanner::plainSheet(kozu::scanner::PlainSheet::MainGroupBox));
        }
        ui->btnScan->setStyleSheet(
            kozu::scanner::plainSheet(kozu::scanner::PlainSheet::MainScanButton));
        ui->btnLeftFlip->setStyleSheet(QString());
        ui->btnRIghtFlip->setStyleSheet(QString());
    }

    if (strUiLanguage == IS_ENGLISH_SHOW || strUiLanguage == IS_RUSSIAN_SHOW) {
        ui->btnOfd->hide();
        ui->btnOcr->hide();
        ui->lineEditScanTime->hide();
    } else {
        CLIENT_LOG_INFO("show chinese");
    }
    stLanguageShow = kozu::scanner::mainTextsFor(strUiLanguage);
}

void MainWindow::initUiShow() {
    CLIENT_LOG_INFO("ishow is {}", strUiLanguage.toStdString());
    QString path;
    if (strUiLanguage == IS_ENGLISH_SHOW) {
        path = strAppDir + kEnglishFile;
    } else if (strUiLanguage == IS_RUSSIAN_SHOW) {
        path = strAppDir + kRussianFile;
    } else {
        CLIENT_LOG_INFO("show chinese");
        path = strAppDir + kChineseFile;
    }
    CLIENT_LOG_INFO("lan path is {}", path.toStdString());
    if (!QFile::exists(path)) {
        qDebug() << "not find";
    }

    // Kept while the window lives: the window's own texts that are made
    // later through tr() (the file dialogs' captions and filters) need it as
    // much as the form does. It leaves the application with the window.
    auto translator = std::make_unique<QTranslator>();
    const bool loaded = translator->load(path);
    qDebug() << "bload is " << loaded;
    m_translator = std::move(translator);
    QCoreApplication::installTranslator(m_translator.get());
    ui->retranslateUi(this);
}
