// The main window's close handling: the refusal while a scan runs, the stop
// of a running scan task, and the shut-down of what runs for the window.

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "formshowpushscanret.h"
#include "mainwindow.h"
#include "protocol/protocolclient.h"
#include "setting.h"
#include "ui_mainwindow.h"

namespace {

// Close requests refused while a scan runs; the next one goes through.
#if KOZU_WINDOWS_BUILD
constexpr int kCloseRefusals = 49;
#else
constexpr int kCloseRefusals = 2;
#endif

// Step of the wait for a running scan task to end.
constexpr int kScanEndPollMs = 200;

}  // namespace

void MainWindow::setRunningScanTask(QFuture<void> task, std::function<void()> requestCancel) {
    m_scanTask = task;
    m_requestScanCancel = std::move(requestCancel);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_waitingForScanEnd) {
        // A further request while this close waits for the scan task: the
        // first one finishes the close.
        event->ignore();
        return;
    }
    ++iCloseCount;
    CLIENT_LOG_INFO("close event click count is {}", iCloseCount);

    // While the identity-card tips wait for the user no scan task runs.
    bool waitingForTips = false;
#if KOZU_WINDOWS_BUILD
    waitingForTips = m_idScanTipsWaiting;
#endif
    const bool scanRunning = ui->btnScan->text() == stLanguageShow.strScanning && !waitingForTips;
    if (scanRunning) {
        CLIENT_LOG_INFO("click close");
        if (iCloseCount <= kCloseRefusals) {
            QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn,
                            stLanguageShow.strScanning, QMessageBox::Ok, this);
            box.exec();
            event->ignore();
            return;
        }
    }

    hide();
    // A wait for the user inside a scan job (the identity-card tips) ends.
    m_windowClosing = true;

    if (scanRunning) {
        stopRunningScanTask();
    }

    if (isPushScanOn) {
        CLIENT_LOG_INFO("del tcp heart");
        slotTcpHeartRet(false, false);
    }

    if (pSetting && !pSetting->isHidden()) {
        CLIENT_LOG_INFO("close scanerSet");
        pSetting->close();
    }
    if (pFormShowPushScanRet && pFormShowPushScanRet->isVisible()) {
        pFormShowPushScanRet->close();
    }
    // The light-and-sharpness worker ends after the job under way.
    stopPictureWorker();

    // A run in progress stops after its current page; the window waits for
    // the worker's thread to end.
    stopOcrWorker();

    CLIENT_LOG_INFO("do stop thread query status");
    if (pProtocolClient) {
        pProtocolClient->exitWithStopThQuery();
        CLIENT_LOG_INFO("stop thread query status");
    }

    // The USB hot-plug watcher's thread ends before the window goes.
    releaseUsbHotPlug();

    event->accept();
}

void MainWindow::stopRunningScanTask() {
    if (m_scanTask.isFinished()) {
        return;
    }
    CLIENT_LOG_WARN("close while scanning: cancel the scan and wait for its task");
    if (m_requestScanCancel) {
        m_requestScanCancel();
    } else if (pProtocolClient) {
        protocolClient* client = pProtocolClient;
        QThreadPool::globalInstance()->start([client] { client->cacelScanWithThread(0); });
    }

    // Events go on meanwhile, so that the task's reports reach the window; a
    // further close request is ignored until the wait is over.
    m_waitingForScanEnd = true;
    QElapsedTimer waited;
    waited.start();
    while (!m_scanTask.isFinished() && waited.elapsed() < m_closeScanWaitMs) {
        vonnCommon::kozuSleepMs(kScanEndPollMs);
    }
    m_waitingForScanEnd = false;

    if (m_scanTask.isFinished()) {
        CLIENT_LOG_INFO("scan task ended after {} ms", waited.elapsed());
    } else {
        CLIENT_LOG_WARN("scan task still runs after {} ms, closing anyway", waited.elapsed());
    }
}
