// The main window's OCR button: the checks before a run, the hand-over to
// the OCR worker on its own thread, the result box, and the worker's stop
// when the window goes. Only the Linux flavour has the worker.

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

#include "common/clientlog.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#if !KOZU_WINDOWS_BUILD
#include "thcreateocr.h"
#endif

namespace {

#if !KOZU_WINDOWS_BUILD
// Picture kinds the recognition takes, by suffix as written.
const QStringList kOcrSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("tif"), QStringLiteral("tiff")};
// Title of the success box in this flavour.
const QString kOcrDoneTitle = QStringLiteral("ocr-->");
#endif

}  // namespace

void MainWindow::setUpOcrWorker() {
#if !KOZU_WINDOWS_BUILD
    ocrWorker = new thCreateOcr();
    ocrThread = new QThread();
    ocrWorker->moveToThread(ocrThread);
    connect(ocrThread, &QThread::finished, ocrWorker, &QObject::deleteLater);
    connect(ocrWorker, &thCreateOcr::sendCreateOcrResult, this, &MainWindow::doShowCreateOcrResult);
    connect(this, &MainWindow::doStartCreateOcr, ocrWorker, &thCreateOcr::getMsgStartCreateOcr);
#endif
}

void MainWindow::stopOcrWorker() {
#if !KOZU_WINDOWS_BUILD
    if (ocrThread == nullptr) {
        return;
    }
    // The window is going: a result of the stopped run is not shown.
    disconnect(ocrWorker, nullptr, this, nullptr);
    if (ocrThread->isRunning()) {
        CLIENT_LOG_INFO("stop ocr thread");
        ocrWorker->requestStop();
        ocrThread->quit();
        ocrThread->wait();
        CLIENT_LOG_INFO("ocr thread ended");
        // The thread's end deleted the worker.
    } else {
        delete ocrWorker;
    }
    ocrWorker = nullptr;
    delete ocrThread;
    ocrThread = nullptr;
    isOcrRunning = false;
#endif
}

bool MainWindow::showOcrDataMissing() {
#if !KOZU_WINDOWS_BUILD
    const QStringList missing =
        ocrWorker != nullptr ? ocrWorker->missingDataFiles() : QStringList();
    if (missing.isEmpty()) {
        return false;
    }
    CLIENT_LOG_ERROR("ocr data files missing: {}",
                     missing.join(QStringLiteral(", ")).toStdString());
    showMessagebox(stLanguageShow.strMessage,
                   QStringLiteral("ocr ") + stLanguageShow.strFileGenerationFailed +
                       QLatin1Char('\n') + stLanguageShow.strOcrDataMissing + QLatin1Char('\n') +
                       missing.join(QLatin1Char('\n')));
    return true;
#else
    return false;
#endif
}

void MainWindow::on_btnOcr_clicked() {
#if !KOZU_WINDOWS_BUILD
    if (isOcrRunning) {
        QMessageBox box(QMessageBox::Information, stLanguageShow.strMessage,
                        stLanguageShow.strCreatingOcr, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    if (ocrWorker == nullptr) {
        return;
    }
    CLIENT_LOG_INFO("ocr source file is {}", strScanFilePath.toStdString());

    const QFileInfo first(strScanFilePath);
    if (strScanFilePath.isEmpty() || !first.isFile()) {
        CLIENT_LOG_INFO("file not exist {}", strScanFilePath.toStdString());
        QMessageBox box(QMessageBox::Information, stLanguageShow.strMessage,
                        stLanguageShow.strFileNotExist + QLatin1Char(' ') + strScanFilePath,
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }

    // The suffix after the last dot, as written.
    const int dot = strScanFilePath.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : strScanFilePath.mid(dot + 1);
    // An emptied picture list leaves the first file but no pictures to run:
    // refused like a picture of the wrong kind.
    if (!kOcrSuffixes.contains(suffix) || vecOutFilePaths.isEmpty()) {
        CLIENT_LOG_INFO("请先扫描生成 jpeg/tif 图片 {}", strScanFilePath.toStdString());
        showMessagebox(stLanguageShow.strMessage, stLanguageShow.strScanPictureFirst);
        return;
    }

    // Without the engine's data files every picture would fail: say which
    // files are missing instead of starting a run.
    if (showOcrDataMissing()) {
        return;
    }

    ui->btnOcr->setEnabled(false);
    QCoreApplication::processEvents();

    ocrWorker->init(vecOutFilePaths);
    ocrThread->start(QThread::InheritPriority);
    emit doStartCreateOcr();
    isOcrRunning = true;
#endif
}

void MainWindow::doShowCreateOcrResult(bool isOK, QString strFile) {
#if !KOZU_WINDOWS_BUILD
    isOcrRunning = false;
    ui->btnOcr->setEnabled(true);
    if (isOK) {
        showMessagebox(kOcrDoneTitle, strFile);
    } else if (!showOcrDataMissing()) {
        showMessagebox(stLanguageShow.strMessage,
                       QStringLiteral("ocr ") + stLanguageShow.strFileGenerationFailed);
    }
#else
    Q_UNUSED(isOK);
    Q_UNUSED(strFile);
#endif
}
