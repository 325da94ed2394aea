// Scan-setting templates: the scan settings loaded at start, and templates
// opened and saved with the tool column's buttons. The records and their ini
// form are the scan-settings module's (scanset/scansetini.h).

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "common/clientlog.h"
#include "mainwindow.h"
#include "protocol/protocolclient.h"
#include "scanset/scansetini.h"

namespace scanset = kozu::scanner::scanset;

namespace {

// Offered as the save dialog's start folder; never created.
const QString kTemplateFolder = QStringLiteral("/ScanSetCfg");
const QString kTemplateSuffix = QStringLiteral("ini");

void warn(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace

bool MainWindow::initIniScanSetCfg(QString path) {
    if (!scanset::loadScanSetFile(path, *pScanParamEn)) {
        CLIENT_LOG_INFO("not find {}", path.toStdString());
        if (pProtocolClient) {
            pProtocolClient->exitWithStopThQuery();
            pProtocolClient = nullptr;
        }
        CLIENT_LOG_INFO("stop thread query status");
        warn(this, stLanguageShow.strWarn,
             stLanguageShow.strOpen + QLatin1Char(' ') + path + QLatin1Char(' ') +
                 stLanguageShow.strFail);
        CLIENT_LOG_INFO("do stop thread query status");
        return false;
    }
    emit sendScanParEn(pScanParamEn);
    scanset::fillDisplayRecord(*pScanParamEn, *pScanParamCh);
    emit sendScanParCh(pScanParamCh);
    return true;
}

void MainWindow::on_btnOpenCfg_clicked() {
    CLIENT_LOG_INFO("choose config template");
    const QString path =
        QFileDialog::getOpenFileName(this, tr("open image file"), QStringLiteral("./"),
                                     tr("Image files(*.ini);;All files (*.*)"));
    openScanSetTemplate(path);
}

void MainWindow::openScanSetTemplate(const QString& path) {
    if (path.isEmpty()) {
        warn(this, stLanguageShow.strTip, stLanguageShow.strOpenConfigFail);
        return;
    }
    CLIENT_LOG_INFO("scanner config path is {}", path.toStdString());
    // Reads the template into the token record, makes the display record
    // from it and the token record back from that, so that a template written
    // with display words loads as tokens. The prefix and the password are
    // copied as they stand.
    if (!scanset::openScanTemplate(path, *pScanParamEn, *pScanParamCh)) {
        CLIENT_LOG_INFO("open {} faile", path.toStdString());
        warn(this, stLanguageShow.strTip,
             stLanguageShow.strOpen + QLatin1Char(' ') + path + QLatin1Char(' ') +
                 stLanguageShow.strFail);
        return;
    }
    // The settings dialog is handed the consistent pair once, never the
    // display record in place of the token record.
    emit senScanSetToShow(pScanParamEn, pScanParamCh);
    CLIENT_LOG_INFO("choose config finish ");
}

void MainWindow::on_btnSaveCfg_clicked() {
    if (!bHaveScanParam) {
        warn(this, stLanguageShow.strMessage, stLanguageShow.strSetParamFirst);
        return;
    }
    const QString start =
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + kTemplateFolder;
    const QString path =
        QFileDialog::getSaveFileName(this, stLanguageShow.strChooseSaveName, start,
                                     stLanguageShow.strConfigFile + QStringLiteral("(*.ini)"));
    CLIENT_LOG_INFO("scanner config path is {}", path.toStdString());
    saveScanSetTemplate(path);
}

void MainWindow::saveScanSetTemplate(QString path) {
    if (!bHaveScanParam) {
        warn(this, stLanguageShow.strMessage, stLanguageShow.strSetParamFirst);
        return;
    }
    if (path.isEmpty()) {
        warn(this, stLanguageShow.strTip, stLanguageShow.strNotSaveOptions);
        return;
    }
    if (QFileInfo(path).suffix() != kTemplateSuffix) {
        path += QLatin1Char('.') + kTemplateSuffix;
        CLIENT_LOG_INFO("scanner config path new is {}", path.toStdString());
    }
    if (!scanset::saveScanTemplate(path, *pScanParamEn)) {
        CLIENT_LOG_INFO("创建 {} fail", path.toStdString());
        warn(this, stLanguageShow.strTip,
             stLanguageShow.strCreate + QLatin1Char(' ') + path + QLatin1Char(' ') +
                 stLanguageShow.strFileFail);
        return;
    }
    warn(this, stLanguageShow.strTip,
         stLanguageShow.strScan + stLanguageShow.strConfigFile + stLanguageShow.strSaveIn +
             QLatin1Char(' ') + path);
}
