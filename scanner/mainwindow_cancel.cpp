// The scan cancel from the main window: the cancel button, the cancel
// dialog, the wait for the click's cancel task and the retry timer that sends
// the cancel again to a network device until the scan job ends or the retry
// limit is used up.

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

#include "boxowner.h"
#include "common/clientlog.h"
#include "formcacelscan.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "protocol/protocolclient.h"
#include "ui_mainwindow.h"

namespace {

// Retry intervals of the cancel: a network device scanning from the platen
// (or "auto"), from the feeder, and any other connection.
constexpr int kCancelRetryMs = 3000;
constexpr int kCancelRetryFeederMs = 4000;
constexpr int kCancelGiveUpMs = 5000;

const QString kSourceFeeder = QStringLiteral("feeder");

// The cancel task of the protocol client; false without a client.
QFuture<bool> startCancelTask(protocolClient* client, int count) {
    if (client == nullptr) {
        return QtConcurrent::run(QThreadPool::globalInstance(), [] { return false; });
    }
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [client, count] { return client->cacelScanWithThread(count); });
}

}  // namespace

bool MainWindow::cancelRetrying() const {
    return pCacelScanTimer != nullptr && pCacelScanTimer->isActive();
}

int MainWindow::cancelRetryIntervalMs() const {
    return pCacelScanTimer != nullptr ? pCacelScanTimer->interval() : 0;
}

void MainWindow::on_btnCancelScan_clicked() {
#if KOZU_WINDOWS_BUILD
    if (iIDScanType > 0) {
        CLIENT_LOG_INFO("id scan is running, cancel does nothing");
        return;
    }
#endif
    ui->btnCancelScan->setEnabled(false);
    pFormCacelScan = formCacelScan::getInstance();
    if (pFormCacelScan->isVisible()) {
        // The cancel runs already: its retries go on where they are.
        if (!pFormCacelScan->isActiveWindow()) {
            pFormCacelScan->activateWindow();
        }
        return;
    }
    iCacelScanCount = 0;
    CLIENT_LOG_INFO("cacel scan clicked, scan button shows {}", ui->btnScan->text().toStdString());

    if (ui->btnScan->text() != stLanguageShow.strScan) {
        if (pCacelScanTimer) {
            pCacelScanTimer->stop();
            delete pCacelScanTimer;
            pCacelScanTimer = nullptr;
        }
        // The dialog belongs to this window: kept above it, centred on it.
        kozu::scanner::ownBox(pFormCacelScan, this);
        pFormCacelScan->show();
        const bool network = strConnectType == NET_CONNECT;
        if (!network) {
            iCacelScanMaxCount = 0;
        }
        int intervalMs = kCancelRetryMs;
        if (!network) {
            intervalMs = kCancelGiveUpMs;
        } else if (pScanParamEn && pScanParamEn->OriginalSource == kSourceFeeder) {
            intervalMs = kCancelRetryFeederMs;
        }
        pCacelScanTimer = new QTimer(this);
        pCacelScanTimer->setInterval(std::max(1, int(std::lround(intervalMs * m_cancelRetryUnit))));
        connect(pCacelScanTimer, &QTimer::timeout, this, &MainWindow::slotTimerCacelScan);
        pCacelScanTimer->start();
        if (!pFormCacelScan->isActiveWindow()) {
            pFormCacelScan->activateWindow();
        }
    }

    if (pScanParamEn && pScanParamEn->NextScanDialog) {
        emit sigSetContinueEnable(false);
    }
    waitForScanCacelFinish(startCancelTask(pProtocolClient, 0));
}

void MainWindow::waitForScanCacelFinish(QFuture<bool> const& future) {
    QEventLoop loop;
    QFutureWatcher<bool> watcher;
    connect(
        &watcher, &QFutureWatcher<bool>::finished, &watcher,
        [this, &watcher, &loop]() {
            const bool done = watcher.future().resultCount() > 0 && watcher.future().result();
            CLIENT_LOG_INFO("cacel scan task ret {}", done);
            if (ui->btnScan->text() != stLanguageShow.strScanning) {
                ui->btnCancelScan->setEnabled(true);
            }
            loop.quit();
        },
        Qt::DirectConnection);
    watcher.setFuture(future);
    loop.exec();
}

void MainWindow::slotTimerCacelScan() {
    ++iCacelScanCount;
    if (iCacelScanCount <= iCacelScanMaxCount) {
        startCancelTask(pProtocolClient, iCacelScanCount);
        return;
    }
    CLIENT_LOG_INFO("do cacel scan over {} times then quit", iCacelScanMaxCount);
    ui->btnCancelScan->setEnabled(true);
    // The limit ends the retries also when the user closed the dialog.
    if (pCacelScanTimer) {
        pCacelScanTimer->stop();
    }
    if (pFormCacelScan && pFormCacelScan->isVisible()) {
        pFormCacelScan->close();
    }
}

void MainWindow::slotCacelScanQuit(bool bStopTimer) {
    CLIENT_LOG_INFO("slot cacel timer stop {}", bStopTimer);
    if (bStopTimer && pCacelScanTimer) {
        pCacelScanTimer->stop();
    }
}

void MainWindow::endCancel() {
    if (pFormCacelScan) {
        pFormCacelScan->close();
        ui->btnCancelScan->setEnabled(true);
    }
    if (pCacelScanTimer) {
        pCacelScanTimer->stop();
    }
}
