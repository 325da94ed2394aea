// The main window's small slots: its buttons, the test-mode switch and the
// settings dialog's messages.

#include <QMessageBox>

#include "aboutkozuscanner.h"
#include "boxowner.h"
#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "mainwindow.h"
#include "protocol/protocolclient.h"
#include "setting.h"
#include "ui_mainwindow.h"

namespace {

// The test-mode texts handed to the settings store.
const QString TEST_MODE_OPEN = QStringLiteral("YES");
const QString TEST_MODE_OFF = QStringLiteral("NO");

}  // namespace

void MainWindow::on_btnQuit_clicked() {
    close();
}

void MainWindow::on_btnClose_clicked() {
    close();
}

void MainWindow::on_btnAbout_clicked() {
    // One box for this window: a press while it is open raises it. It stays
    // above this window and frees itself when it is closed.
    aboutKozuScanner::showOver(this);
}

#if !KOZU_WINDOWS_BUILD
void MainWindow::on_btnPort_clicked() {
    // This build has no connection chooser (the button is hidden).
}
#endif

void MainWindow::on_btnSet_clicked() {
    showSettingsDialog();
}

void MainWindow::on_btnScanSet_clicked() {
    showSettingsDialog();
}

void MainWindow::showSettingsDialog() {
    CLIENT_LOG_INFO("not new setting ui");
    if (!pSetting) {
        return;  // before the set-up
    }
    // The dialog belongs to this window: kept above it and centred on it.
    kozu::scanner::ownBox(pSetting, this);
    pSetting->show();
    pSetting->raise();
}

void MainWindow::getTestMode(bool testMode) {
    if (testMode) {
        CLIENT_LOG_INFO("stop thread query status");
        strTestMode = TEST_MODE_OPEN;
        vonnCommon::setDeviceTestMode(strTestMode);
        if (pProtocolClient) {
            pProtocolClient->setTestMode(true);
            pProtocolClient->stopQueryTh();
        }
    } else {
        CLIENT_LOG_INFO("do start thread query status");
        strTestMode = TEST_MODE_OFF;
        vonnCommon::setDeviceTestMode(strTestMode);
        if (pProtocolClient) {
            pProtocolClient->setTestMode(false);
            pProtocolClient->startQueryTh();
        }
    }
    CLIENT_LOG_INFO("test mode is {}", strTestMode.toStdString());
}

void MainWindow::slotGetSetUiMsgShow(QString str) {
    CLIENT_LOG_INFO("set ui err {}", str.toStdString());
    QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn, str, QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::showMessagebox(QString title, QString text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.exec();
}

bool MainWindow::slotSaveDpi1200Pic() {
#if KOZU_WINDOWS_BUILD
    return true;
#else
    CLIENT_LOG_INFO("slot do dpi 1200 task");
    // The picture conversion comes with the picture list: the 1200 dpi task
    // then runs on the global thread pool without being waited for. Until
    // then no task starts.
    CLIENT_LOG_WARN("1200 dpi conversion not available");
    return false;
#endif
}
