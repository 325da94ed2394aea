// The scan task: from the caller's scan parameter record to the list of
// result files, on a pool thread. It pauses polling, runs the device
// exchange (single scan or one step of a continuous platen scan), reports
// every outcome to the main window and leaves through the end handling.
#include <QDateTime>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThreadPool>

#if KOZU_WINDOWS_BUILD
#include <QException>
#endif

#include <atomic>
#include <memory>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozumfpclinet.h"
#include "kozumfpparams.h"
#include "kozumfpresults.h"
#include "kozuscanconst.h"
#include "kozuutil.h"
#include "protocol/deviceinfoparse.h"
#include "protocol/devicelink.h"
#include "protocol/protocolclient.h"
#include "protocol/scanfailure.h"
#include "protocol/scanrequest.h"

namespace sc = kozu::scanner;

namespace {

// The two words of a continuous scan's mode: getScanContinueUiResult() stores one of them in
// strScanMode and requestScan() picks the library call by it. An empty mode stands for the first
// page of a chain, so it has no constant here.
const QString kScanModeEnd = QStringLiteral("end");
const QString kScanModeContinue = QStringLiteral("continue");
const QString kSourceAuto = QStringLiteral("auto");
const QString kSourceFeeder = QStringLiteral("feeder");
const QString kStateKeywords = QStringLiteral("all");
// Not a paper size: reportScanFailure() reads this word in the request's OriginalSize as a feeder
// jam.
const QString kJamSize = QStringLiteral("JAM");
const QString kTimeFormat = QStringLiteral("hh:mm:ss.zzz");

// Pause after the USB state check before the scan request.
constexpr int kUsbStateSettleMs = 100;
// Pause before the task id is read for the cancel after code 1283.
constexpr int kNoFileCancelPauseMs = 100;

// Scan exchanges since the process started; only logged.
std::atomic<int> scanCounts{0};

// The record's JSON as a log line shows it: without the PDF password.
QString loggableJson(const KozuMfpScanStartParam& param) {
    // The password is cleared in a copy because the record itself still goes to the scan request
    // after it was logged.
    KozuMfpScanStartParam shown = param;
    shown.PdfPassword.clear();
    return shown.ToJson();
}

}  // namespace

// Only the Windows signal carries the code; the other builds drop it. Callers that have no device
// code to report pass -1.
void protocolClient::emitScanErrMsg(const QString& text, int code) {
#if KOZU_WINDOWS_BUILD
    emit sigSendErrMsgShowUi(text, code);
#else
    Q_UNUSED(code)
    emit sigSendErrMsgShowUi(text);
#endif
}

// Runs one whole scan on the calling thread and returns once the exchange has ended. The list
// stays empty unless _start() returns true. dstPath is kept in strDstPath, where requestScan() and
// reportScanFailure() read it. pScan is read and its FileFormat may be written here, so the record
// has to stay alive while the task runs.
QVector<QString> protocolClient::startScanTh(KozuScannerParam* pScan, const bool& bSet,
                                             const QString& dstPath, const QString& deviceInfo) {
    CLIENT_LOG_INFO("start th scan");
    isScanStarted = true;
    // A cancel over the network leaves this flag set, so a new task has to clear it or _start()
    // would end at once as cancelled.
    isCacelScan = false;
    QVector<QString> result;
    strDstPath.set(dstPath);

    // Leaves before _start() has marked the task as running or taken a session, so no end handling
    // is due here.
    if (deviceInfo.isEmpty() || pScan == nullptr) {
        CLIENT_LOG_WARN("not conncet scanner");
#if KOZU_WINDOWS_BUILD
        emitScanErrMsg(stProtocolLanguageShow.strNotConnected, -1);
#else
        emitScanErrMsg(stProtocolLanguageShow.strConnectFail, -1);
#endif
        return result;
    }

    iDataSendType = sc::sendTypeFor(strDeviceInfo.get(), DEIVEC_NAME_SAFE);
    if (iDataSendType == sc::kSendTypeInverted) {
        CLIENT_LOG_INFO("is safe device");
    }

    CLIENT_LOG_INFO("set scan par");
    // The task works on its own copy; only an identity card's format goes
    // back into the caller's record.
    KozuScannerParam caller = *pScan;
    // The facts are taken once, before the exchange, and serve both the request and the result
    // files, so both are worked out from the same state. Without bSet the request is not filled
    // from the caller's record and the notes keep their defaults.
    const sc::ScanRequestFacts facts = scanTaskFacts();
    sc::ScanRequestNotes notes;
    if (bSet) {
        notes = fillScanRequest(caller, facts);
        pScan->FileFormat = caller.FileFormat;
    }

    const bool succeeded = _start();
    CLIENT_LOG_INFO("scan finish");

    if (succeeded) {
        result = scanResultFiles(caller, facts);
        if (notes.encryptPdfAt600) {
            emitScanErrMsg(sc::encryptPdf600Notice(sc::textLanguageFor(strLanguageShow)), -1);
        }
        CLIENT_LOG_INFO("th scan finish");
    } else {
        CLIENT_LOG_INFO("scan fail do clear files");
    }
    return result;
}

// Common exit for every outcome except a continue page. It hands result back unchanged, so callers
// can return it directly; restartPolling has an effect only for a network session outside test
// mode.
bool protocolClient::endExchange(bool restartPolling, bool result) {
    // Every outcome but a continue page ends a continuous chain: the next
    // task starts a new one.
    strScanMode.set(QString());
    // Has to be cleared before the end handling runs: with NextScanDialog set, that step keeps the
    // USB session for as long as this flag is true.
    isScanContinue = false;
    releaseNetSession();
    return scanFailRetWithThreadRestart(restartPolling, result);
}

// A network session serves one exchange, so each page of a continuous scan connects anew. Other
// sessions are left to scanFailRetWithThreadRestart(), which waits for a cancel that still uses
// them.
void protocolClient::releaseNetSession() {
    if (strConnectType.get() != NET_CONNECT) {
        return;
    }
    CLIENT_LOG_INFO("net scan finish for del client");
    if (pMfpClinet.load()) {
        dropSession();
        CLIENT_LOG_WARN("del finish");
    }
}

// Returns true only for kScanCodeOk. A continue page returns false as well, so startScanTh()
// yields an empty list for it, while sendShowScanCotinueUi() asks for the next step.
bool protocolClient::_start() {
    // The USB cancel waits until this flag is true again before it sends its own request, and the
    // network cancel reads it to tell whether the task id is current. Each return below therefore
    // has to go through scanFailRetWithThreadRestart(), directly or by endExchange().
    isScanTaskFinish = false;
    const int counts = ++scanCounts;
    CLIENT_LOG_INFO("scan counts is {} ", counts);
    CLIENT_LOG_INFO("scan is StopThQuery is {} ", isStopThQuery.load());

    pauseQueryForScan();
    // Catches a cancel that came after startScanTh() cleared the flag, before a session is taken
    // or the device is contacted.
    if (isCacelScan) {
        CLIENT_LOG_INFO("do cacel scan");
        emitScanErrMsg(stProtocolLanguageShow.strTaskCanceled, -1);
        return endExchange(isStopThQuery, false);
    }

    CLIENT_LOG_INFO("start scan");
    const sc::DeviceInfoFields fields = sc::splitDeviceInfo(strDeviceInfo.get());
    strConnectType.set(fields.connectType);
    // The address is the third field of the device info for a network device and the second
    // otherwise. networkDeviceGone() later uses the value stored here.
    usbOrNetAddrInfo.set(fields.connectType == NET_CONNECT ? fields.third : fields.second);
    CLIENT_LOG_INFO("connect type is {}", fields.connectType.toStdString());
    CLIENT_LOG_INFO("usbName name is {}", usbName.get().toStdString());
    CLIENT_LOG_INFO("usbOrNetAddrInfo is {}", usbOrNetAddrInfo.get().toStdString());
    CLIENT_LOG_INFO("devicePort is {}", devicePort.load());
    CLIENT_LOG_INFO("0:com 1:safe 2:tavik 3:gq 4:tavikM deviceType is {}", deviceType.load());
    for (const QString& option : lstPar.get()) {
        CLIENT_LOG_INFO("lstPar is {}", option.toStdString());
    }
    checkIsGQMode();

    // In a continuous USB scan this is the session kept from the page before; a new one is made
    // only when none is held. ConnectDevice() is called in both cases.
    KozuMfpClinet* session = scanSessionForExchange();
    if (!session->ConnectDevice()) {
        CLIENT_LOG_INFO("connect fail {} {} {} ", usbName.get().toStdString(),
                        usbOrNetAddrInfo.get().toStdString(), devicePort.load());
        CLIENT_LOG_INFO("errorcode is: {}", 8);
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect,
                               stProtocolLanguageShow.strConnectFail);
        return endExchange(false, false);
    }
    CLIENT_LOG_INFO("scan par is {}", loggableJson(*pScanStartParam).toStdString());

    if (isUsbSessionWord()) {
        KozuMfpGetDeviceStateResult* state =
            session->GetDeviceState(kStateKeywords, isCheckMachineState);
        // The state is optional: null is logged and the scan goes on. noteOriginalSize() comes
        // first because the pointer is not touched here once relayState() has it.
        if (state) {
            CLIENT_LOG_INFO("GetDeviceState success... ");
            CLIENT_LOG_INFO("scan status is {}", state->ToJson().toStdString());
            noteOriginalSize(*state);
            relayState(state, false);
        } else {
            CLIENT_LOG_INFO("usb GetDeviceState fail... ");
        }
        vonnCommon::kozuSleepMs(kUsbStateSettleMs);
    }

#if KOZU_WINDOWS_BUILD
    try {
#endif
        const QDateTime startTime = QDateTime::currentDateTime();
        const QString startText = startTime.toString(kTimeFormat);
        CLIENT_LOG_INFO("startTime: {}", startText.toStdString());
        CLIENT_LOG_INFO("scan mode is {}", pScanStartParam->ColorMode.toStdString());
        {
            QMutexLocker locker(&mutexScanSession);
            // Under the guard because the cancel task may clear the same list. Starting empty also
            // makes fileCount below the number of files of this exchange alone.
            vecDstFiles.clear();
        }
#if !KOZU_WINDOWS_BUILD
        // Set or cleared by every task, so that a failed task's mark never
        // reaches the next one.
        isPdfToJpeg = sc::isMonochromeJpegRequest(*pScanStartParam);
        if (isPdfToJpeg) {
            // The PDF format stands in for the exchange only; JPEG is put back below once a final
            // result is in.
            pScanStartParam->FileFormat = sc::kFormatPdf;
        }
#endif

        const QString source = pScanStartParam->OriginalSource;
        // Continuous scanning goes page by page from the platen, so sources that may use the
        // feeder are refused. The session is already connected by now, hence the exit through
        // endExchange().
        if (pScanStartParam->NextScanDialog && (source == kSourceAuto || source == kSourceFeeder)) {
            CLIENT_LOG_INFO("scan continue please use palten sacn");
            emit sendScanErrorCode(stProtocolLanguageShow.strNone,
                                   stProtocolLanguageShow.strContinuePlaten);
            emitScanErrMsg(stProtocolLanguageShow.strContinuePlaten, -1);
            return endExchange(true, false);
        }

        // The library fills a local list, so the guard is not held during the scan, which would
        // block a cancel for its whole length. The files join vecDstFiles only afterwards, in one
        // short step.
        QVector<QString> received;
        std::unique_ptr<KozuMfpGetFileResult> result(requestScan(session, received));
        int fileCount = 0;
        {
            QMutexLocker locker(&mutexScanSession);
            vecDstFiles += received;
            fileCount = vecDstFiles.size();
        }
        CLIENT_LOG_INFO("scan finish ");
        if (!result) {
            if (networkDeviceGone()) {
                // The one report of the loss: the main window's box says the
                // device is disconnected. Polling stays paused, as after a
                // connection that fails at the start.
                CLIENT_LOG_WARN("scan file ret null and the device is gone");
                emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect,
                                       stProtocolLanguageShow.strConnectFail);
                return endExchange(false, false);
            }
            CLIENT_LOG_INFO("scan file ret null {}",
                            stProtocolLanguageShow.strScanTimeout.toStdString());
            emitScanErrMsg(stProtocolLanguageShow.strScanTimeout, -1);
            return endExchange(true, false);
        }

        const QString taskId = session->getScanTaskID();
        CLIENT_LOG_INFO("get scanID is {}", taskId.toStdString());
        // An empty id leaves the earlier one in place, since the later steps of a continuous scan
        // pass scanTaskID on to the library.
        if (!taskId.isEmpty()) {
            scanTaskID.set(taskId);
        }
        CLIENT_LOG_INFO("scanTaskID is {} ErrorCode is {}", scanTaskID.get().toStdString(),
                        result->ErrorCode);

        // Does not use endExchange(), which would reset the mode and isScanContinue. With the flag
        // still true, the end handling keeps a USB session open for the next page; a network
        // session is released here and made again.
        if (result->ErrorCode == sc::kScanCodeContinuePage) {
            CLIENT_LOG_INFO("scan continue send sigal to show ui");
            isStopThQuery = true;
            CLIENT_LOG_WARN("scan contiue scanmode is {}", strScanMode.get().toStdString());
            releaseNetSession();
            emit sendShowScanCotinueUi();
            return scanFailRetWithThreadRestart(false, false);
        }

        isScanContinue = false;
        strScanMode.set(QString());
#if !KOZU_WINDOWS_BUILD
        if (isPdfToJpeg) {
            pScanStartParam->FileFormat = sc::kFormatJpeg;
        }
#endif
        const QDateTime endTime = QDateTime::currentDateTime();
        const QString endText = endTime.toString(kTimeFormat);
        const qint64 scanTime = startTime.msecsTo(endTime);
        CLIENT_LOG_INFO("endTime: {}", endText.toStdString());
        CLIENT_LOG_INFO("scanTime is: {} ms", scanTime);

#if KOZU_WINDOWS_BUILD
        const bool checkDetach = strConnectType.get() != NET_CONNECT;
#else
    const bool checkDetach = true;
#endif
        if (checkDetach) {
            CLIENT_LOG_WARN("chek usb is exit?");
            // Checked before the result is looked at, so a detached device makes the task fail
            // even if the code says the scan went well.
            if (isUsbDetach) {
                CLIENT_LOG_ERROR("usb detached {} {}", result->Description.toStdString(),
                                 result->ErrorDetails.toStdString());
                return endExchange(false, false);
            }
        }

        bool succeeded = false;
        if (result->ErrorCode == sc::kScanCodeOk) {
            CLIENT_LOG_INFO("scan sucees: {} ", result->FileName.toStdString());
            emit sendScanErrorCode(stProtocolLanguageShow.strRun, QString());
            succeeded = true;
        } else if (!reportScanFailure(*result, session)) {
            return endExchange(false, false);
        }
        emit sendScanTime(fileCount, startText, endText, scanTime);
        // The code is copied for the log line because the result is freed here, ahead of
        // endExchange(), which may delete the session.
        const int code = result->ErrorCode;
        result.reset();

        CLIENT_LOG_INFO("scan finish ok for {} then disconenct", code);
        if (isUsbSessionWord()) {
            CLIENT_LOG_INFO("win usb scan finish");
            return endExchange(false, succeeded);
        }
        isStopThQuery = false;
        if (isTestMode) {
            isStopThQuery = true;
        } else {
            CLIENT_LOG_INFO("start th query");
        }
        return endExchange(true, succeeded);
#if KOZU_WINDOWS_BUILD
    } catch (const QException& e) {
        CLIENT_LOG_INFO("catch fail {} ", e.what());
        // Takes the usual exit too, so that isScanTaskFinish is set and a waiting cancel can go
        // on.
        return endExchange(true, false);
    }
#endif
}

// Chooses the library call for this step; the caller owns the returned result, which may be null.
// For a three-page chain the mode is empty, then "continue", then "end", giving
// ScanFileContinueStart, ScanFileContinue and ScanFileContinueEnd. Without NextScanDialog it is
// one plain ScanFile.
KozuMfpGetFileResult* protocolClient::requestScan(KozuMfpClinet* session, QVector<QString>& files) {
    const QString folder = strDstPath.get();
    if (!pScanStartParam->NextScanDialog) {
        isScanContinue = false;
        return session->ScanFile(pScanStartParam, folder, files);
    }

    const QString mode = strScanMode.get();
    CLIENT_LOG_INFO("contiue scan mode is {}", mode.toStdString());
    isScanContinue = true;
    if (mode == kScanModeEnd) {
        // Every later page takes the file name stored by the chain's first step, whatever name the
        // current request carries.
        pScanStartParam->FileName = strContinueFileName.get();
        KozuMfpGetFileResult* result = session->ScanFileContinueEnd(
            pScanStartParam, folder, files, scanTaskID.get(), strMfpModelType.get());
        CLIENT_LOG_WARN("scan continue normal finish");
        isScanContinue = false;
        return result;
    }
    if (mode == kScanModeContinue) {
        pScanStartParam->FileName = strContinueFileName.get();
        return session->ScanFileContinue(pScanStartParam, folder, files, scanTaskID.get());
    }
    // A new chain drops the task id of the previous one, so that its later steps cannot continue
    // an old task.
    scanTaskID.set(QString());
    strContinueFileName.set(pScanStartParam->FileName);
    return session->ScanFileContinueStart(pScanStartParam, folder, files, QString());
}

// Tells the user about a failed scan. True means the device can still be polled, and _start() goes
// on to its normal end; false means the link counts as lost, and polling stays paused.
bool protocolClient::reportScanFailure(KozuMfpGetFileResult& result, KozuMfpClinet* session) {
    CLIENT_LOG_INFO("scan fail error code: {} Description {}", result.ErrorCode,
                    result.Description.toStdString());
    sc::ScanFailureInput input;
    input.code = result.ErrorCode;
    input.description = result.Description;
    input.details = result.ErrorDetails;
    input.localized = covertDescription(result.ErrorCode, result.Description);
    input.languageKey = strLanguageShow;
    input.originalSource = pScanStartParam->OriginalSource;
    input.specialMode = pScanStartParam->SpecialMode;
    input.folder = strDstPath.get();
    input.filesAnnounced = qint64(result.FileCount);
    input.folderProblem = result.FolderProblem;
    {
        QMutexLocker locker(&mutexScanSession);
        input.filesReceived = vecDstFiles.size();
    }
    const sc::ScanFailureReport report = sc::composeScanFailure(input, stProtocolLanguageShow);

    if (result.ErrorCode == sc::kScanCodeNoFileMade) {
        CLIENT_LOG_INFO("scan get file fail");
        KozuUtil::SleepMs(kNoFileCancelPauseMs);
        const QString taskId = session->getScanTaskID();
        if (strConnectType.get() == NET_CONNECT) {
            CLIENT_LOG_INFO("net scan fail do cacel scan task");
            // The report was composed before this cancel, whose own outcome is only logged, so the
            // user sees the scan's failure and not the cancel's.
            const std::unique_ptr<KozuMfpBaseResult> cancel(session->CancelScan(taskId));
            if (cancel) {
                CLIENT_LOG_INFO("cacel scan ret ErrorCode {} Description {} ErrorDetails {}",
                                cancel->ErrorCode, cancel->Description.toStdString(),
                                cancel->ErrorDetails.toStdString());
            } else {
                CLIENT_LOG_INFO("cacel scan fail ret null");
            }
        }
    }
    {
        QMutexLocker locker(&mutexScanSession);
        CLIENT_LOG_INFO("scan count is {}", vecDstFiles.size());
    }

    // A jam takes precedence over the result code: the box names the jam, while the status signal
    // still carries the composed message.
    if (pScanStartParam->OriginalSize == kJamSize) {
        CLIENT_LOG_INFO("scan jam please remove paper");
        emitScanErrMsg(stProtocolLanguageShow.strFeederJam, -1);
        emit sendScanErrorCode(stProtocolLanguageShow.strRun, report.message);
        return true;
    }
    CLIENT_LOG_INFO("scan fail info: {}", report.message.toStdString());
    const bool linkLost = result.ErrorCode == sc::kScanCodeGetFileFailed ||
                          result.ErrorCode == sc::kScanCodeFilesMissing;
    // A start error counts as a lost link without asking the device. The two file codes do so only
    // when the network device no longer answers; over USB, kScanCodeFilesMissing therefore ends in
    // the ordinary message below.
    if (result.ErrorCode == sc::kScanCodeStartError || (linkLost && networkDeviceGone())) {
        // The failure goes with the loss's one box.
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect, report.message);
        return false;
    }
    emitScanErrMsg(report.message, result.ErrorCode);
    emit sendScanErrorCode(stProtocolLanguageShow.strRun, report.message);
    return true;
}

bool protocolClient::networkDeviceGone() const {
    if (strConnectType.get() != NET_CONNECT) {
        return false;
    }
    return !sc::deviceTakesConnections(usbOrNetAddrInfo.get(), devicePort.load());
}

// ---- Slots -------------------------------------------------------------------

void protocolClient::getScanContinueUiResult(bool isEnd) {
    // Only stores the choice; it takes effect when the next scan task reaches requestScan().
    strScanMode.set(isEnd ? kScanModeEnd : kScanModeContinue);
    CLIENT_LOG_INFO("set strScanMode is {}", strScanMode.get().toStdString());
}

void protocolClient::getServerScanRet() {
    CLIENT_LOG_INFO("test...........");
}

void protocolClient::getStartScanTask(pScannerParam pScan, bool bSet, QString dstPath,
                                      QString deviceInfo) {
    // One scan task at a time: the session's members serve one task.
    if (isSlotScanRunning.exchange(true)) {
        CLIENT_LOG_WARN("scan task already running, start refused");
        return;
    }
    CLIENT_LOG_INFO("start scan task on the pool");
    emit sendScanWaitUi(true);
    // The task uses this object from a pool thread, so the client has to outlive it.
    QThreadPool::globalInstance()->start([this, pScan, bSet, dstPath, deviceInfo] {
        const QVector<QString> files = startScanTh(pScan, bSet, dstPath, deviceInfo);
        QMetaObject::invokeMethod(
            this,
            [this, files] {
                // Queued to the client's own thread, so the signals are not emitted from the pool.
                // The flag is cleared first, so a slot that reacts to them can already start the
                // next scan.
                isSlotScanRunning = false;
                emit sendScanWaitUi(false);
                emit sendOutPutFilePath(files);
            },
            Qt::QueuedConnection);
    });
}
