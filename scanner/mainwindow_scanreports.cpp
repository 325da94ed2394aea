// The end of a scan job and the protocol client's reports during it: the
// result handling (status line, buttons, progress bar, crop of the first
// page, thumbnails, the one automatic retry on the platen, the self test in
// test mode), the error messages, the scan time, the continue dialog of a
// continuous platen series and the progress bar's step.

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <utility>

#include "boxowner.h"
#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "formcacelscan.h"
#include "formscancontiue.h"
#include "formscantest.h"
#include "kozumfpscannaming.h"
#include "kozuscanconst.h"
#include "look/steadylayout.h"
#include "mainwindow.h"
#include "picturelist.h"
#include "setting.h"
#include "test/scanTest.h"
#include "ui_mainwindow.h"

using kozu::scanner::pictures::isJpegSuffix;

namespace {

#if KOZU_WINDOWS_BUILD
// Error codes after which a job on the automatic source is tried once more
// on the platen, and how often that happens in one run of the program.
constexpr int kParameterError = 14;
constexpr int kScanParameterError = 254;
constexpr int kMaxPlatenRetries = 1;
const QString kSourceAuto = QStringLiteral("auto");
const QString kSourcePlaten = QStringLiteral("platen");
#endif

// A resolution of 0 counts as this many dots per inch for the crop's scale.
constexpr int kCropDefaultResolution = 200;
constexpr int kCropJpegQuality = 100;
// Highest "(n)" tried for a crop file whose name is taken.
constexpr int kMaxCropNameSuffix = 9999;

const QString kAnswerContinue = QStringLiteral("scanContinue");
// The test-mode text that switches the scan self-test on (compared upper-cased).
const QString kTestModeOpen = QStringLiteral("YES");

#if KOZU_WINDOWS_BUILD
bool isRetryCode(int code) {
    return code == kParameterError || code == kScanParameterError;
}
#endif

// `path`, or the first free "(n)" form of it: a crop never replaces a file.
QString freeFilePath(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return path;
    }
    const QFileInfo info(path);
    for (int n = 2; n <= kMaxCropNameSuffix; ++n) {
        const QString candidate =
            info.dir().filePath(kozu::scannaming::withSuffix(info.fileName(), n));
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return QString();
}

}  // namespace

void MainWindow::getScanTime(int size, QString startTime, QString endTime, qlonglong scanTime) {
    ui->lineEditScanTime->setText(QStringLiteral("%1: %2 --> %3 %4 %5ms")
                                      .arg(size)
                                      .arg(startTime, endTime, stLanguageShow.strScanTime)
                                      .arg(scanTime));
}

void MainWindow::getOutPutFilePath(QVector<QString> vecFilePath) {
    const QString status = ui->lineWorkStatus->text();
    CLIENT_LOG_INFO("work status is {}", status.toStdString());
#if KOZU_WINDOWS_BUILD
    emit sigSetUiIDScanEnabled(true);
#endif
    showStatusAfterScan(!vecFilePath.isEmpty());
    endCancel();
    if (pProgressTimer) {
        pProgressTimer->stop();
    }
    const int resolution = pScanParamEn ? pScanParamEn->Resolution : 0;

    vecOutFilePaths = vecFilePath;
    CLIENT_LOG_INFO("scan files size is {}", vecOutFilePaths.size());
    ui->btnScan->setText(stLanguageShow.strScanEnd);

    if (vecOutFilePaths.isEmpty()) {
        handleScanFailure();
        return;
    }

    strScanFilePath = vecOutFilePaths.first();
    strPicSuffix = QFileInfo(strScanFilePath).suffix();
    if (!isJpegSuffix(strPicSuffix)) {
        isCutPic = false;
    } else if (isCutPic) {
        cropFirstPage(resolution);
        isCutPic = false;
    }
    isLocalPic = false;

#if KOZU_WINDOWS_BUILD
    if (iIDScanType == 2) {
        // The front side is done: the back side runs from here, to its end.
        emit sigIDScanDoSencondScan();
        if (m_idScanBackGivenUp) {
            m_idScanBackGivenUp = false;
            startImageProc(strScanFilePath);
        }
    } else if (iIDScanType == 3) {
        iIDScanType = 1;
        idScanjpgCovert();
        strScanFilePath = vecOutFilePaths.first();
        startImageProc(strScanFilePath);
    } else {
        startImageProc(strScanFilePath);
    }
#else
    startImageProc(strScanFilePath);
#endif
    showScanNotice();
    ui->progressBarScan->setValue(ui->progressBarScan->maximum());
    endScanJob();
    runSelfTest();
}

void MainWindow::slotScanNotice(QString text) {
    CLIENT_LOG_INFO("scan notice {}", text.toStdString());
    addScanNotice(text);
}

void MainWindow::addScanNotice(const QString& text) {
    if (text.isEmpty() || m_scanNotice.contains(text)) {
        return;
    }
    if (!m_scanNotice.isEmpty()) {
        m_scanNotice += QLatin1Char('\n');
    }
    m_scanNotice += text;
}

QString MainWindow::withScanNotice(const QString& text) {
    if (m_scanNotice.isEmpty()) {
        return text;
    }
    return std::exchange(m_scanNotice, QString()) + QStringLiteral("\n\n") + text;
}

void MainWindow::showScanNotice() {
    if (m_scanNotice.isEmpty()) {
        return;
    }
    showMessagebox(stLanguageShow.strTip, std::exchange(m_scanNotice, QString()));
}

void MainWindow::showStatusAfterScan(bool succeeded) {
    const QString status = ui->lineWorkStatus->text();
    if (succeeded) {
#if KOZU_WINDOWS_BUILD
        if (status.contains(stLanguageShow.strDisconnect)) {
            return;
        }
#endif
        showWorkState(stLanguageShow.strIdle);
        return;
    }
    // A failed job leaves what its last answer or the device's loss said;
    // a job that got no word at all leaves the state from before it.
    if (status == workStateText(stLanguageShow.strScanning)) {
        kozu::scanner::setTextShowingStart(*ui->lineWorkStatus, m_workStatusBeforeScan);
    }
}

void MainWindow::handleScanFailure() {
    // Notices are about files; a job without files has none to tell.
    m_scanNotice.clear();
    ui->progressBarScan->setValue(ui->progressBarScan->minimum());
#if KOZU_WINDOWS_BUILD
    if (iIDScanType > 0) {
        iIDScanType = 1;
    }
    if (isRetryCode(iScanErrCode)) {
        iScanErrCode = -1;
        // Only a job whose error switched the source from "auto" to the
        // platen is tried again there.
        if (bPlatenRetryPending) {
            bPlatenRetryPending = false;
            ++iScanFailCount;
            if (iScanFailCount <= kMaxPlatenRetries) {
                CLIENT_LOG_INFO("scan again on the platen");
                startScanTimer();
            }
        }
    }
#else
    CLIENT_LOG_INFO("scan produced no files");
#endif
    endScanJob();
}

void MainWindow::endScanJob() {
    // While the continue dialog waits the next page comes only through it.
    refreshScanButton();
    ui->btnScan->setText(stLanguageShow.strScan);
#if KOZU_WINDOWS_BUILD
    ui->btnPort->setEnabled(true);
    ui->btnScanSet->setEnabled(true);
    ui->btnSet->setEnabled(true);
#else
    ui->btnOfd->setEnabled(true);
    ui->btnOcr->setEnabled(true);
#endif
}

void MainWindow::cropFirstPage(int resolution) {
    const QString original = strScanFilePath;
    const QString wanted = strOutPutPath + QLatin1Char('/') + pScanParamEn->FileName +
                           QStringLiteral("-cut.") + strPicSuffix;
    const QString target = freeFilePath(wanted);

    // The rectangle is in pixels of the settings dialog's pre-scan: the
    // single-scan family pre-scans at 300 dpi, the others at 100 dpi.
    const int dpi = resolution == 0 ? kCropDefaultResolution : resolution;
    const bool singleScan =
        vonnCommon::checkIsRightDevice(vonnCommon::getSkarn(), vonnCommon::getDeviceName());
    const int scale = dpi / (singleScan ? SKARN_PREVIEW_RESOLUTION : PREVIEW_RESOLUTION);
    const QRect area(scale * rectCut.left(), scale * rectCut.top(), scale * rectCut.width(),
                     scale * rectCut.height());
    CLIENT_LOG_INFO("cut x {} y {} w {} h {}", area.x(), area.y(), area.width(), area.height());
    rectCut = QRect();

    // An empty rectangle (a resolution below 100 dpi) cuts nothing; the page
    // goes only once its cut is on the disk.
    const QImage page(original);
    // Only the part of the rectangle on the page is cut; a rectangle wholly
    // beside the page cuts nothing and the page stays as scanned.
    const QRect onPage = area.intersected(page.rect());
    if (!area.isEmpty() && !page.isNull() && onPage.isEmpty()) {
        CLIENT_LOG_WARN("cut area beside the page, not cut");
        return;
    }
    const QImage cut = area.isEmpty() ? QImage() : page.copy(onPage);
    if (target.isEmpty() || page.isNull() || cut.isNull() ||
        !kozu::scanner::pictures::savePictureFile(target, cut, "jpg", kCropJpegQuality)) {
        CLIENT_LOG_WARN("cut picture save fail {}", target.toStdString());
        QFile::remove(target);
        QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn,
                        stLanguageShow.strSaveFailed + QLatin1Char(' ') + wanted, QMessageBox::Ok,
                        this);
        box.exec();
        return;
    }
    QFile::remove(original);
    vecOutFilePaths = {target};
    strScanFilePath = target;
}

void MainWindow::runSelfTest() {
    if (!isJpegSuffix(strPicSuffix)) {
        CLIENT_LOG_INFO("test mode only supports jpeg");
        return;
    }
    if (strTestMode.toUpper() != kTestModeOpen || strUiLanguage != IS_CHINESE_SHOW) {
        return;
    }
    const QString configFolder = m_testConfigFolder.isEmpty() ? strAppDir : m_testConfigFolder;
    const QString configPath = configFolder + QLatin1Char('/') + strTestCfgName;
    const QString outPath = strOutPutPath + QLatin1Char('/') + strTestOutPicName;
    if (!QFileInfo::exists(configPath)) {
        QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn,
                        stLanguageShow.strNoFind + QLatin1Char(' ') + configPath, QMessageBox::Ok,
                        this);
        box.exec();
        return;
    }

    QRect region;
    QStringList tolerances;
    if (pSetting) {
        if (!pSetting->getScanTestRoi(region)) {
            // No region taken: the analysis checks its own default region.
            CLIENT_LOG_INFO("no test region taken use the default region");
            region = QRect(0, 0, 0, 0);
        }
        tolerances = pSetting->getScanTestPar();
    }
    const int upper = tolerances.value(0).toInt();
    const int lower = tolerances.value(1).toInt();

    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open file.";
        return;
    }
    const QByteArray config = file.readAll();
    file.close();

    scanTest test;
    std::vector<cv::Point> spots;
    const int result =
        test.image_scan_test(QFile::encodeName(strScanFilePath).toStdString(), upper, lower,
                             QFile::encodeName(outPath).toStdString(),
                             cv::Rect(region.left(), region.top(), region.width(), region.height()),
                             {}, spots, config.toStdString());
    CLIENT_LOG_INFO("scan test result is {}", result);
    showScanTestResult(result);
}

void MainWindow::showScanTestResult(int result) {
    // Each test gets a window of its own; it belongs to this window (kept
    // above it and centred on it) and goes when the user closes it.
    auto* window = new formScanTest(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->init(result != 0 ? 1 : 0);
    kozu::scanner::ownBox(window, this);
    window->show();
}

#if KOZU_WINDOWS_BUILD
void MainWindow::slotShowScanErrMsgUi(QString strMsg, int iErrcode) {
#else
void MainWindow::slotShowScanErrMsgUi(QString strMsg) {
    const int iErrcode = -1;
#endif
    CLIENT_LOG_INFO("show err ui msg {} errcode {}", strMsg.toStdString(), iErrcode);
    if (strMsg.contains(QLatin1String("errcode:9"))) {
        // The device reports the cancel: the cancel has done its work.
        if (pFormCacelScan) {
            pFormCacelScan->close();
        }
        if (pCacelScanTimer) {
            pCacelScanTimer->stop();
        }
    }
    stopScanProgress();
    if (pScanParamEn && pScanParamEn->NextScanDialog) {
        emit sigSetContinueEnable(false);
    }
#if KOZU_WINDOWS_BUILD
    iScanErrCode = iErrcode;
    // An error that leads to a retry on the platen is not shown; any other
    // error is, also once the one retry of the run has been used.
    if (pScanParamEn && pScanParamEn->OriginalSource == kSourceAuto && isRetryCode(iErrcode) &&
        iScanFailCount < kMaxPlatenRetries) {
        pScanParamEn->OriginalSource = kSourcePlaten;
        bPlatenRetryPending = true;
        CLIENT_LOG_INFO("scan source auto set to platen");
        return;
    }
#endif
    // A loss of the device reported while the box waits is told in it.
    QMessageBox box(QMessageBox::Warning, stLanguageShow.strTip, strMsg, QMessageBox::NoButton,
                    this);
    QPushButton* yes = box.addButton(stLanguageShow.strYes, QMessageBox::YesRole);
    execDeviceNotice(box);
    if (box.clickedButton() == yes) {
        CLIENT_LOG_INFO("err msg box yes clicked");
    }
}

void MainWindow::getScanWaitUi(bool isShowUi) {
    // Nothing sends it: the scan job waits in its own event loop.
    Q_UNUSED(isShowUi)
}

// --- The continuous platen series ------------------------------------------------

void MainWindow::connectContinueDialog(bool on) {
    pFormScanContiue = formScanContiue::getInstance();
    if (on) {
        connect(pFormScanContiue, &formScanContiue::sendUiChooseResult, this,
                &MainWindow::getUiChooseResult, Qt::UniqueConnection);
    } else {
        disconnect(pFormScanContiue, &formScanContiue::sendUiChooseResult, this,
                   &MainWindow::getUiChooseResult);
    }
}

void MainWindow::showScanContinueUi() {
    CLIENT_LOG_INFO("show scan continue ui");
    connectContinueDialog(true);
    kozu::scanner::ownBox(pFormScanContiue, this);
    pFormScanContiue->show();
    pFormScanContiue->raise();
    refreshScanButton();
}

void MainWindow::getUiChooseResult(QString str) {
    CLIENT_LOG_INFO("continue ui choose {}", str.toStdString());
    isContinueEnd = false;
    connectContinueDialog(false);
    refreshScanButton();
    if (str == kAnswerContinue) {
        CLIENT_LOG_INFO("platen scan continue");
        emit sendScanCotinueUiResult(false);
        startNextSeriesStep();
        return;
    }
    CLIENT_LOG_INFO("platen scan end");
    isContinueEnd = true;
    if (pScanParamEn && pScanParamEn->NextScanDialog) {
        emit sigSetContinueEnable(false);
    }
    emit sendScanCotinueUiResult(true);
    startNextSeriesStep();
}

void MainWindow::startNextSeriesStep() {
    if (m_scanJobDepth > 0) {
        // The step that asked is still ending: one scan task at a time.
        CLIENT_LOG_INFO("next platen step waits for the running job");
        m_nextStepPending = true;
        return;
    }
    startSeriesStep();
}

void MainWindow::startSeriesStep() {
    m_seriesStepStarting = true;
    startScanTimer();
}
