// What the main window keeps of the scan job's reports, and what its set-up
// and close reach of the scan jobs, push scan and the USB events before those
// are built. Where a part is missing the slot does the least that is true:
// it keeps a value, shows an error, or reports that nothing started; it never
// reports a success.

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

// --- The settings dialog's reports ---------------------------------------------

void MainWindow::getScanerSetting(pScannerParam paramEn, pScannerParam paramCh) {
    bHaveScanParam = true;
    if (paramEn) {
        pScanParamEn = paramEn;
    }
    if (paramCh) {
        pScanParamCh = paramCh;
    }
}

void MainWindow::getPicName(QString str, PicNameInfos picInfos) {
    strPicName = str;
    stPicInfos = picInfos;
}

void MainWindow::getScanBtnIsUse(bool bUse) {
    bScanBtnUse = bUse;
    ui->btnScan->setEnabled(bUse);
}

void MainWindow::getCutSize(QRect rect, QSize size) {
    rectCut = rect;
    sizeCutView = size;
}

#if KOZU_WINDOWS_BUILD
void MainWindow::slotIDScan(bool bIdScan) {
    bIDScan = bIdScan;
}
#endif

// --- The protocol client's reports ----------------------------------------------

void MainWindow::getScanTime(int size, QString startTime, QString endTime, qlonglong scanTime) {
    ui->lineEditScanTime->setText(QStringLiteral("%1: %2 --> %3 %4 %5ms")
                                      .arg(size)
                                      .arg(startTime, endTime, stLanguageShow.strScanTime)
                                      .arg(scanTime));
}

void MainWindow::getOutPutFilePath(QVector<QString> vecFilePath) {
    // The thumbnails and the preview come with the picture list; until then
    // a result is only logged.
    CLIENT_LOG_INFO("scan result files {}", vecFilePath.size());
}

void MainWindow::getScanWaitUi(bool isShowUi) {
    // The scan's waiting window comes with the scan jobs.
    Q_UNUSED(isShowUi)
}

void MainWindow::showScanContinueUi() {
    // The continue dialog comes with the continuous platen scan; until then
    // no next page is asked for.
    CLIENT_LOG_WARN("continue dialog not available");
}

#if KOZU_WINDOWS_BUILD
void MainWindow::slotShowScanErrMsgUi(QString strMsg, int iErrcode) {
    CLIENT_LOG_INFO("show err ui msg {} errcode {}", strMsg.toStdString(), iErrcode);
    // The scan job's retry on the platen comes with the scan jobs.
    QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn, strMsg, QMessageBox::Ok);
    box.exec();
}
#else
void MainWindow::slotShowScanErrMsgUi(QString strMsg) {
    CLIENT_LOG_INFO("show err ui msg {} errcode {}", strMsg.toStdString(), -1);
    QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn, strMsg, QMessageBox::Ok);
    box.exec();
}
#endif

void MainWindow::slotCacelScanQuit(bool bStopTimer) {
    // The cancel retry timer comes with the scan jobs' cancel.
    Q_UNUSED(bStopTimer)
    CLIENT_LOG_INFO("slot cacel timer stop");
}

void MainWindow::stepOne() {
    const int next = ui->progressBarScan->value() + 1;
    ui->progressBarScan->setValue(next > ui->progressBarScan->maximum() ? 0 : next);
}

// --- Push scan ------------------------------------------------------------------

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

// --- USB events -------------------------------------------------------------------

void MainWindow::registerUsbDevice() {
    // The device notifications of this build come with the USB events; until
    // then none is registered.
    bUsbNotifyRegistered = false;
}

void MainWindow::registerLinuxUsbDevice() {
    // The libusb hot-plug watcher comes with the USB events of the Linux
    // build; until then none is registered.
}
