// The scan job from the main window: the scan button, the preparation of the
// window and of the scan record, the output base name, the scan task on the
// global thread pool and the wait for its end in a nested event loop. Also
// the settings dialog's reports that feed the job.

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <utility>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "formscancontiue.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "protocol/protocolclient.h"
#include "scanjobnaming.h"
#include "scanjobtask.h"
#include "scanset/scansetini.h"
#include "ui_mainwindow.h"

namespace {

// The progress bar's step every tick, and how far below full it waits.
constexpr int kProgressTickMs = 100;
constexpr int kProgressStep = 2;
constexpr int kProgressHoldBelowFull = 10;

const QString kClientTagJoin = QStringLiteral("@vonn_");

// The protocol client's scan task, for a window that was given no other.
MainWindow::ScanTaskRunner protocolClientTask(protocolClient* client);

}  // namespace

void MainWindow::on_btnScan_clicked() {
    if (scanStartBlocked()) {
        // A click that was queued before the button was disabled.
        CLIENT_LOG_WARN("scan not started: a scan runs or waits for its next page");
        return;
    }
    ui->lineEditScanTime->clear();
    startScanTimer();
}

bool MainWindow::scanStartBlocked() const {
    return m_scanJobDepth > 0 || (pFormScanContiue != nullptr && pFormScanContiue->isVisible());
}

void MainWindow::refreshScanButton() {
    ui->btnScan->setEnabled(bScanBtnUse && !scanStartBlocked());
}

void MainWindow::startScanTimer() {
    // A step of a continuous series belongs to the job the user started.
    const bool seriesStep = std::exchange(m_seriesStepStarting, false);
    if (!makeOutputFolderReady()) {
        return;
    }
#if !KOZU_WINDOWS_BUILD
    if (ui->lineWorkStatus->text().contains(stLanguageShow.strDisconnect)) {
        pProgressTimer->stop();
        ui->btnScan->setText(stLanguageShow.strScan);
        if (seriesStep && m_deviceLossTold) {
            CLIENT_LOG_WARN("series step without its lost device, loss already told");
        } else {
            QMessageBox box(QMessageBox::Warning, stLanguageShow.strMessage,
                            stLanguageShow.strCheckConnection, QMessageBox::Ok, this);
            box.exec();
        }
        close();
        return;
    }
#endif
    ++m_scanJobDepth;
    // The user asks the device again: a loss this job finds is told anew.
    // A series step goes on with the same job: a loss told during it stays
    // told, and its failure for that loss adds no box.
    if (!seriesStep) {
        m_deviceLossTold = false;
    }
    ui->btnScan->setText(stLanguageShow.strScanning);
    clearAllPic();
    m_workStatusBeforeScan = ui->lineWorkStatus->text();
    showWorkState(stLanguageShow.strScanning);

    vecOutFilePaths.clear();
    strLastFileName.clear();
    strScanFilePath.clear();

    pProgressTimer->start(kProgressTickMs);
    ui->progressBarScan->setValue(ui->progressBarScan->minimum());

    ui->btnScan->setEnabled(false);
    ui->btnOfd->setEnabled(false);
    ui->btnOcr->setEnabled(false);
#if KOZU_WINDOWS_BUILD
    ui->btnPort->setEnabled(false);
    ui->btnScanSet->setEnabled(false);
    ui->btnSet->setEnabled(false);
#endif
    QCoreApplication::processEvents();

    KozuScannerParam* record = pScanParamEn;
    if (!strPicName.isEmpty()) {
        record->FileName = strPicName;
    }
    const QString built = kozu::scanner::scanOutputName(strPicName, stPicInfos, record->FileName,
                                                        QDateTime::currentDateTime());
    // Files of an earlier job with the same base name are never replaced.
    const QString name = kozu::scanner::freeOutputName(strOutPutPath, built);
    CLIENT_LOG_INFO("scan file name is {}", name.toStdString());
    strLastFileName = record->FileName;
    record->FileName = name;

    record->ClientVersion =
        vonnCommon::getHostName() + kClientTagJoin + vonnCommon::getExeVersion();

    if (record->NextScanDialog) {
        emit sigSetContinueEnable(!isContinueEnd);
    }

    if (pProtocolClient) {
        pProtocolClient->exitWithStopThQuery();
    }
#if KOZU_WINDOWS_BUILD
    emit sigSetUiIDScanEnabled(false);
    if (!idScanFrontStep()) {
        // The job ends before the window is set back, so that the scan
        // button comes back with it.
        --m_scanJobDepth;
        restoreAfterIdScanGivenUp();
        return;
    }
#endif
    CLIENT_LOG_INFO("scan dpi is {} source is {}", record->Resolution,
                    record->OriginalSource.toStdString());

    runScanTask();
    waitForScanFinish(futureScan);
    --m_scanJobDepth;
    refreshScanButton();
    if (m_scanJobDepth == 0 && m_nextStepPending) {
        m_nextStepPending = false;
        startSeriesStep();
    }
}

void MainWindow::runScanTask() {
    if (!m_scanTaskRunner) {
        m_scanTaskRunner = protocolClientTask(pProtocolClient);
    }
    // The task works on a copy of the record: the GUI thread may change the
    // record (an error's switch to the platen, the settings dialog) while the
    // task still runs.
    const KozuScannerParam record = *pScanParamEn;
    const ScanTaskRunner runner = m_scanTaskRunner;
    const QString dstPath = strOutPutPath;
    const QString device = strDeviceInfo;
    futureScan = QtConcurrent::run(
        QThreadPool::globalInstance(),
        [runner, record, dstPath, device]() { return runner(record, dstPath, device); });
    setRunningScanTask(QFuture<void>(futureScan));
}

void MainWindow::waitForScanFinish(QFuture<QVector<QString>> const& future) {
    // The record the job wrote its name into gets the base name back, even
    // when the settings dialog sent other records meanwhile.
    KozuScannerParam* record = pScanParamEn;
    QEventLoop loop;
    QFutureWatcher<QVector<QString>> watcher;
    connect(
        &watcher, &QFutureWatcher<QVector<QString>>::finished, &watcher,
        [this, record, &watcher, &loop]() {
            const QVector<QString> files =
                watcher.future().resultCount() > 0 ? watcher.future().result() : QVector<QString>();
            record->FileName = strLastFileName;
            loop.exit(0);
            const QString format = pScanParamEn->FileFormat;
#if KOZU_WINDOWS_BUILD
            if (!files.isEmpty()) {
                vonnCommon::saveScanFilePath(files);
                emit sigSetScanCounts(format, true);
            }
            getOutPutFilePath(files);
#else
            getOutPutFilePath(files);
            if (!files.isEmpty()) {
                vonnCommon::saveScanFilePath(files);
                emit sigSetScanCounts(format, true);
            }
#endif
        },
        Qt::DirectConnection);
    watcher.setFuture(future);
    loop.exec();
}

void MainWindow::stepOne() {
    QProgressBar* bar = ui->progressBarScan;
    const int hold = bar->maximum() - kProgressHoldBelowFull;
    if (bar->value() < hold) {
        bar->setValue(bar->value() + kProgressStep);
    } else {
        bar->setValue(hold);
        pProgressTimer->stop();
    }
}

// --- The settings dialog's reports ------------------------------------------------

void MainWindow::getScanerSetting(pScannerParam paramEn, pScannerParam paramCh) {
    if (paramEn == nullptr || paramCh == nullptr) {
        return;  // nothing to point at
    }
    CLIENT_LOG_INFO("scan source is {} format is {}", paramEn->OriginalSource.toStdString(),
                    paramEn->FileFormat.toStdString());
    // Windows build: an encrypted PDF needs a valid password, any other
    // format drops it from both records.
    if (!kozu::scanner::scanset::settleScanPassword(*paramEn, *paramCh)) {
        CLIENT_LOG_WARN("pdf password is not valid");
        return;
    }
    bHaveScanParam = true;
    pScanParamEn = paramEn;
    pScanParamCh = paramCh;
}

void MainWindow::getPicName(QString str, PicNameInfos picInfos) {
    strPicName = str;
    stPicInfos = picInfos;
    CLIENT_LOG_INFO("pic name date {} time {} number {}", stPicInfos.bDate, stPicInfos.bTime,
                    stPicInfos.bPicNum);
}

void MainWindow::getScanBtnIsUse(bool bUse) {
    bScanBtnUse = bUse;
    refreshScanButton();
}

namespace {

MainWindow::ScanTaskRunner protocolClientTask(protocolClient* client) {
    return [client](KozuScannerParam record, QString dstPath, QString device) {
        return kozu::scanner::runProtocolScanTask(client, record, dstPath, device);
    };
}

}  // namespace
