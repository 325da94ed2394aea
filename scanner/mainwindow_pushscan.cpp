// Push scan from the main window: the heartbeat's start after set-up, the
// switch from the settings dialog and the link's reports.

#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::slotInitTcpHeart() {
    CLIENT_LOG_INFO("slot init tcp heart");
    if (pTcpHeartInitTimer) {
        pTcpHeartInitTimer->stop();
        pTcpHeartInitTimer->deleteLater();
        pTcpHeartInitTimer = nullptr;
    }
    if (strConnectType != NET_CONNECT) {
        CLIENT_LOG_INFO("only net connect use push scan");
        return;
    }
    if (strOpenPushScan != QLatin1String("Yes")) {
        CLIENT_LOG_INFO("not start tcp heart");
        return;
    }
    CLIENT_LOG_INFO("start tcp heart");
    slotPushScan(true);
}

void MainWindow::slotPushScan(bool bPushScan) {
    // The heartbeat and the receiver of pushed files come with push scan;
    // until then switching it on fails like a link that does not come up,
    // and switching it off takes the (never started) link down.
    if (bPushScan) {
        CLIENT_LOG_WARN("push scan not available");
    } else {
        CLIENT_LOG_INFO("stop push scan");
    }
    slotTcpHeartRet(false, true);
}

void MainWindow::slotTcpHeartRet(bool bWork, bool bShowUi) {
    if (bWork) {
        // Only a running heartbeat reports a working link, and none runs yet.
        return;
    }
    CLIENT_LOG_INFO("tcp heart is not work then stop");
    bPushScanOn = false;
    if (bShowUi) {
        emit sigSetUiPushScan(false);
        QMessageBox box(QMessageBox::Warning, stLanguageShow.strTip,
                        stLanguageShow.strPushScanDisconnect + QLatin1Char(' ') +
                            vonnCommon::getServerVersion(),
                        QMessageBox::Ok);
        box.exec();
    }
}
