// The protocol client's reports of a scan job: its time, its files, its wait,
// its continue request, its errors and the progress bar's step.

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
