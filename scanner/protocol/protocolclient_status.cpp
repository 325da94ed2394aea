// Device status polling, the protocol client's side: requesting, stopping
// and waiting for the status worker's runs, the slots that receive its
// reports and hand the states to the main window, the restart on the main
// window's request and the USB arrival and removal.
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QThread>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozumfpclinet.h"
#include "kozumfpresults.h"
#include "kozuscanconst.h"
#include "protocol/protocolclient.h"
#include "threadgetscanstatus.h"

namespace {

const QString kScanModeEnd = QStringLiteral("end");
const QString kScanModeContinue = QStringLiteral("continue");
// A source with this value carries no size, so noteOriginalSize skips it.
const QString kUnknownSource = QStringLiteral("unknown");
const QString kStateKeywords = QStringLiteral("all");

// In these two modes the callers take polling as stopped already and set isStopThQuery themselves
// instead of relying on a report from the worker.
bool isContinuedScanMode(const QString& mode) {
    return mode == kScanModeEnd || mode == kScanModeContinue;
}

}  // namespace

// ---- Bookkeeping of the runs ----------------------------------------------

void protocolClient::countQueryRequest() {
    // Count and flag change under one lock. Otherwise the end of an earlier run could fall between
    // the two steps and leave polling marked as stopped, or not, against the count.
    QMutexLocker locker(&mutexQueryRuns);
    ++iQueryRunsOpen;
    isStopThQuery = false;
}

// Marks polling stopped only when the last requested run has ended. With two requests open, the
// first end takes the count from 2 to 1 and leaves the flag alone; the second brings it to 0 and
// sets it.
void protocolClient::onQueryRunDone() {
    QMutexLocker locker(&mutexQueryRuns);
    // An end report without an open request leaves the count at 0; a negative count would make the
    // next request look like none.
    if (iQueryRunsOpen > 0) {
        --iQueryRunsOpen;
    }
    if (iQueryRunsOpen == 0) {
        // No run left to wait for.
        isStopThQuery = true;
    }
}

// True only if a requested run is still counted and the status thread is running. Both parts are
// needed: a request queued for a thread that never started would otherwise keep waiters until
// their time limit.
bool protocolClient::queryRunMayBeOpen() const {
    {
        QMutexLocker locker(&mutexQueryRuns);
        if (iQueryRunsOpen == 0) {
            return false;
        }
    }
    // A request to a status thread that does not run begins nothing until
    // the thread is started.
    return pQueryThread && pQueryThread->isRunning();
}

// Sleeps on the calling thread between checks. The condition is tested before the clock, so one
// that already holds returns true without sleeping, even with the time used up. The limit is
// looked at only between steps: with a step of 100 and a bound of 250 it gives up at about 300. A
// bound of 0 or less waits without limit.
bool protocolClient::waitFor(const std::function<bool()>& done, int stepMs, int boundMs,
                             const char* stepLog) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (boundMs > 0 && clock.elapsed() >= boundMs) {
            return false;
        }
        if (stepLog) {
            CLIENT_LOG_INFO("{}", stepLog);
        }
        vonnCommon::kozuSleepMs(stepMs);
    }
    return true;
}

// Returns whether polling ended in time. The callers carry on after a timeout as well, so the wait
// is bounded and never blocks a scan or the exit for good.
bool protocolClient::waitQueryStopped(int stepMs, bool logSteps) {
    // A loop that sends no stop result (the device-file watch) or no run at
    // all (a connection word without a loop) leaves nothing to wait for once
    // no requested run is open.
    const bool stopped =
        waitFor([this] { return isStopThQuery || !queryRunMayBeOpen(); }, stepMs,
                kozu::scanner::kQueryStopWaitBoundMs, logSteps ? "wait thread query end" : nullptr);
    if (!stopped) {
        CLIENT_LOG_WARN("thread query did not stop within {} ms, go on",
                        kozu::scanner::kQueryStopWaitBoundMs);
    }
    // Set on every path: after a timeout, or when no run was open, the flag can still be false,
    // and the next wait would then start over.
    isStopThQuery = true;
    return stopped;
}

void protocolClient::setStatusPollTiming(const kozu::scanner::StatusPollTiming& timing) {
    if (pQueryWorker) {
        pQueryWorker->setPollTiming(timing);
    }
}

// ---- Start, stop and wait --------------------------------------------------

void protocolClient::startQueryTh() {
    CLIENT_LOG_INFO("do start thread query status");
    if (strConnectType.get() != NET_CONNECT) {
        CLIENT_LOG_INFO("only net use thread query status");
        return;
    }
    // Starting a thread that already runs has no effect, so repeated calls are fine. The request
    // below needs the thread running to be carried out.
    pQueryThread->start(QThread::InheritPriority);
    // Test mode starts the thread but requests no run, so polling counts as stopped and nobody
    // waits for it.
    if (isTestMode) {
        isStopThQuery = true;
        return;
    }
    // Cleared before the request goes out; done afterwards, it could wipe out the stop mark of a
    // run that ended quickly.
    isStopThQuery = false;
    emit doStartGetScanStatus();
}

void protocolClient::stopQueryTh() {
    CLIENT_LOG_INFO("do stop thread query");
    // The stop is requested before the flag is looked at, and only the network word waits for it.
    // In a continued scan or in test mode the flag is set below, so that wait returns at once.
    emit doStopScanQueryThread();
    if (isContinuedScanMode(strScanMode.get())) {
        CLIENT_LOG_INFO("is already stop net thread query");
        isStopThQuery = true;
    }
    if (isTestMode) {
        isStopThQuery = true;
    }
    CLIENT_LOG_INFO("isStopThQuery is {}", isStopThQuery.load());
    if (strConnectType.get() == NET_CONNECT) {
        waitQueryStopped(kozu::scanner::kQueryStopStepMs, true);
    }
    CLIENT_LOG_INFO("stop thred query finish");
}

void protocolClient::exitWithStopThQuery() {
    // Differs from stopQueryTh in what follows the wait: a network session is dropped, while for
    // the other connection words only a running cancel is waited for and the session is left
    // alone.
    CLIENT_LOG_INFO("ui exit do stop thread query");
    emit doStopScanQueryThread();
    if (isContinuedScanMode(strScanMode.get())) {
        CLIENT_LOG_INFO("is already stop net thread query");
        isStopThQuery = true;
    }
    if (isTestMode) {
        CLIENT_LOG_INFO("is test mode not have thread query status");
        isStopThQuery = true;
    }
    CLIENT_LOG_INFO("isStopThQuery is {}", isStopThQuery.load());

    if (strConnectType.get() == NET_CONNECT) {
        waitQueryStopped(kozu::scanner::kExitStopStepMs, false);
        if (pMfpClinet.load()) {
            CLIENT_LOG_INFO("del client");
            // With a scan started, the session is deleted without the disconnect call; otherwise
            // it is disconnected first.
            dropOwnSession(!isScanStarted);
        }
    } else {
        if (isUsbCacelScan) {
            CLIENT_LOG_WARN("wait cacel scan");
            // The cancel task uses the session, so the exit gives it time to finish, but no longer
            // than the bound.
            if (!waitFor([this] { return !isUsbCacelScan; }, kozu::scanner::kExitStopStepMs,
                         kozu::scanner::kQueryStopWaitBoundMs)) {
                CLIENT_LOG_WARN("cacel scan did not finish within {} ms, go on",
                                kozu::scanner::kQueryStopWaitBoundMs);
            }
            CLIENT_LOG_WARN("cacel scan finsh do exit mian ui wait ");
        }
        CLIENT_LOG_INFO("usb not need stop thread query");
    }
    CLIENT_LOG_INFO("ui exit finish");
}

// Returns false only when polling did not stop within the bound. The USB session words return true
// without asking for a stop; the others ask and wait, even if the flag is already set, in which
// case the wait ends at once.
bool protocolClient::pauseQueryForScan() {
    if (isContinuedScanMode(strScanMode.get())) {
        CLIENT_LOG_INFO("is already stop net thread query");
        isStopThQuery = true;
    } else if (isStopThQuery) {
        CLIENT_LOG_INFO("is already stop");
    }
    if (isTestMode) {
        CLIENT_LOG_INFO("set test mode true");
        isStopThQuery = true;
    }
    if (isUsbSessionWord()) {
        CLIENT_LOG_INFO("usb no th query");
        return true;
    }
    emit doStopScanQueryThread();
    return waitQueryStopped(kozu::scanner::kQueryStopStepMs, true);
}

// ---- The session of the status side ---------------------------------------

bool protocolClient::isUsbSessionWord() const {
    const QString word = strConnectType.get();
    // LINUX_USB_CONNECT is left out on purpose of the result: pauseQueryForScan stops and waits
    // for its polling like that of a network device.
    return word == WIN_USB_CONNECT || word == LINUX_USB_CONNECT_BY_LIBUSB;
}

// Hands out the current session or a new one, or null while a USB cancel is using it, so callers
// must test the pointer first. The cancel flag is read under the session lock. Callers do not
// delete the session; it goes through the drop methods.
KozuMfpClinet* protocolClient::ownSessionForState() {
    QMutexLocker locker(&mutexScanSession);
    if (isUsbCacelScan) {
        // The cancel task talks to the device over this session now.
        CLIENT_LOG_WARN("cacel scan uses the client, skip");
        return nullptr;
    }
    return sessionOrNewLocked();
}

// The pointer is taken out under the lock, so of two callers only one gets the session and the
// other finds null. Disconnecting and deleting happen after the lock is released, so a slow
// disconnect does not hold up others who need it. A running cancel is not checked here.
void protocolClient::dropOwnSession(bool disconnect) {
    KozuMfpClinet* session = nullptr;
    {
        QMutexLocker locker(&mutexScanSession);
        session = pMfpClinet.exchange(nullptr);
    }
    if (session) {
        if (disconnect) {
            session->Disconect();
        }
        delete session;
    }
}

// Takes over the state in each case, so the caller must not use it afterwards. A null state is
// passed on too and tells the receiver that the read failed.
void protocolClient::relayState(KozuMfpGetDeviceStateResult* state, bool restart) {
    static const QMetaMethod signal = QMetaMethod::fromSignal(&protocolClient::sendScanStatus);
    if (isClosing || !isSignalConnected(signal)) {
        // The receiving slot owns a state; with none, it is released here.
        delete state;
        return;
    }
    emit sendScanStatus(state, restart);
}

void protocolClient::noteOriginalSize(const KozuMfpGetDeviceStateResult& state,
                                      const char* platenLog, const char* feederLog, bool sizeLog) {
    if (state.PlatenSource != kUnknownSource) {
        CLIENT_LOG_INFO("{}", platenLog);
        OriginalSize.set(state.PlatenSource);
    }
    // The feeder is looked at last and wins when both sources are known: platen "A4" and feeder
    // "A5" give "A5". If only the platen is known it stays "A4", and with both unknown the earlier
    // size is kept.
    if (state.FeederSource != kUnknownSource) {
        CLIENT_LOG_INFO("{}", feederLog);
        OriginalSize.set(state.FeederSource);
    }
    if (sizeLog) {
        CLIENT_LOG_INFO("scan page size is {}", OriginalSize.get().toStdString());
    }
}

// ---- Reports of the worker -------------------------------------------------

void protocolClient::netGetThScanStatus(KozuMfpGetDeviceStateResult* kozu, bool isNetConenct) {
    // The slot owns the state it receives, so each early return deletes it. The checks run from
    // closing, through a stopped run and a lost device, to the session itself, which is touched
    // only once the earlier ones have passed.
    if (isClosing) {
        delete kozu;
        return;
    }
    CLIENT_LOG_INFO("net doGetThreadSearhScanStatus.....");
    if (isQueryStopAsked) {
        // Sent before polling was stopped (for a scan, a device change or
        // the exit): a scan task may use the session by now, on its own
        // thread, so the report must not touch it.
        CLIENT_LOG_INFO("state report of a stopped run, dropped");
        delete kozu;
        return;
    }
    if (!isNetConenct) {
        // The worker gave up; polling stays off until a run is requested.
        delete kozu;
        CLIENT_LOG_INFO("device not connect");
        if (pMfpClinet.load()) {
            CLIENT_LOG_INFO("del client");
            dropOwnSession(!isScanStarted);
        }
        CLIENT_LOG_INFO("send msg err");
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect, QString());
        return;
    }

    KozuMfpClinet* session = ownSessionForState();
    // The null test comes first because a USB cancel may withhold the session. A connected session
    // is reused; a failed connect is reported as a disconnected device.
    if (!session || !(session->IsConnected() || session->ConnectDevice())) {
        CLIENT_LOG_INFO("scanner connect fail");
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect, QString());
        delete kozu;
        return;
    }
    emit sendScanErrorCode(stProtocolLanguageShow.strRun, QString());
    if (isNeedScanInit) {
        // The set-up reads the configuration over the session and drops it.
        scanInit();
        // Cleared whatever scanInit returned, so one request leads to one set-up and not to one on
        // each report.
        isNeedScanInit = false;
    }
    // Reads and clears the flag in one step, so a single report carries the restart to the main
    // window.
    const bool restart = isRestart.exchange(false);
    if (kozu) {
        CLIENT_LOG_INFO("net GetDeviceState success is {}", kozu->ToJson().toStdString());
        noteOriginalSize(*kozu);
    } else {
        CLIENT_LOG_INFO("net GetDeviceState fail... ");
    }
    relayState(kozu, restart);
    CLIENT_LOG_INFO("net doGetScanStatus finish...");
}

// Here the worker only tells whether the device is present; the state is read in this slot over
// the client's own session. Without a device, or when the connect fails, polling is asked to stop.
void protocolClient::linuxUsbGetThScanStatus(bool isConnet) {
    if (isClosing) {
        return;
    }
    CLIENT_LOG_INFO("linuxUsbGetThScanStatus.....");
    if (!isConnet) {
        CLIENT_LOG_INFO("device not connect");
        if (dropSessionUnlessCancelling() == SessionDrop::HeldByCancel) {
            CLIENT_LOG_WARN("cacel scan uses the client, keep it");
        }
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect, QString());
        emit doStopScanQueryThread();
        return;
    }

    CLIENT_LOG_INFO("device connect.........");
    CLIENT_LOG_INFO("doGetTheadSearhScanStatus...");
    KozuMfpClinet* session = ownSessionForState();
    if (!session) {
        // A USB cancel holds the session; the next look asks again.
        return;
    }
    if (!(session->IsConnected() || session->ConnectDevice())) {
        CLIENT_LOG_INFO("scanner connect fail");
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect, QString());
        emit doStopScanQueryThread();
        return;
    }
    emit sendScanErrorCode(stProtocolLanguageShow.strRun, QString());
    // The session pointer is used again below, which holds because this set-up leaves the session
    // open. The network and WinUSB set-ups drop theirs, so neither could be called here without
    // fetching the session again.
    if (isNeedScanInit) {
        scanLinuxUsbInit();
        isNeedScanInit = false;
    }
    const bool restart = isRestart.exchange(false);
    KozuMfpGetDeviceStateResult* state =
        session->GetDeviceState(kStateKeywords, isCheckMachineState);
    if (state) {
        CLIENT_LOG_INFO("GetDeviceState success... ");
        CLIENT_LOG_INFO("scan status is {}", state->ToJson().toStdString());
        noteOriginalSize(*state);
    } else {
        CLIENT_LOG_INFO("GetDeviceState fail... ");
    }
    relayState(state, restart);
    const QString word = strConnectType.get();
    if (word == LINUX_USB_CONNECT || word == LINUX_USB_CONNECT_BY_LIBUSB) {
        // Each look opens a fresh session.
        CLIENT_LOG_INFO("linux usb disconnect then reopen");
        dropSessionUnlessCancelling();
    }
    CLIENT_LOG_INFO("doGetScanStatus finish...");
}

void protocolClient::linuxLibUsbGetThScanStatus(KozuMfpGetDeviceStateResult* kozu, bool isConnet) {
    if (isClosing) {
        delete kozu;
        return;
    }
    CLIENT_LOG_INFO("net doGetThreadSearhScanStatus.....");
#if KOZU_WINDOWS_BUILD
    // This build has no libusb devices.
    Q_UNUSED(isConnet);
    delete kozu;
#else
    // The state comes with the report in this slot, so no session is needed to read it; one is
    // opened only for the configuration.
    if (!isConnet) {
        // The status loop gave up; it sends no state with this report.
        delete kozu;
        CLIENT_LOG_INFO("device not connect");
        if (dropSessionUnlessCancelling() == SessionDrop::HeldByCancel) {
            CLIENT_LOG_WARN("cacel scan uses the client, keep it");
        }
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect, QString());
        return;
    }
    if (isRestart) {
        CLIENT_LOG_INFO("linux usb restart first get device config...");
    }
    if (!kozu) {
        CLIENT_LOG_INFO("GetDeviceState fail... ");
        // A failed read passes the restart flag on without clearing it, so the next good state
        // still carries it.
        relayState(nullptr, isRestart);
        return;
    }
    // Shares the WinUSB set-up. The received state does not depend on that session and is still
    // relayed afterwards, unlike in winUsbGetThScanStatus.
    if (isNeedScanInit) {
        scanWinUsbInit();
        isNeedScanInit = false;
    }
    const bool restart = isRestart.exchange(false);
    CLIENT_LOG_INFO("linux usb GetDeviceState success... ");
    CLIENT_LOG_INFO("linux usb scan status is {}", kozu->ToJson().toStdString());
    noteOriginalSize(*kozu);
    relayState(kozu, restart);
    CLIENT_LOG_INFO("linux usb doGetScanStatus finish...");
#endif
}

void protocolClient::winUsbGetThScanStatus(KozuMfpGetDeviceStateResult* kozu) {
    if (isClosing) {
        delete kozu;
        return;
    }
    CLIENT_LOG_INFO("get winUsb ThScanStatus...........");
#if !KOZU_WINDOWS_BUILD
    // This build has no WinUSB devices.
    delete kozu;
#else
    if (isRestart) {
        CLIENT_LOG_INFO("win usb restart first get device config...");
    }
    if (!kozu) {
        CLIENT_LOG_INFO("GetDeviceState fail... ");
        relayState(nullptr, isRestart);
        return;
    }
    if (isNeedScanInit) {
        // The first state after a restart only brings the configuration.
        scanWinUsbInit();
        isNeedScanInit = false;
        // This state is not relayed, so no receiver will release it.
        delete kozu;
        return;
    }
    CLIENT_LOG_INFO("GetDeviceState success status is {}", kozu->ToJson().toStdString());
    noteOriginalSize(*kozu, "is Platen", "is Feeder", false);
    relayState(kozu, isRestart);
    CLIENT_LOG_INFO("doGetScanStatus finish...");
#endif
}

// Both flags are set before the request, so the first good state reads the configuration anew and
// is marked as a restart. A connection is tried only if no session exists, and its result is just
// logged: in either case the session is then dropped and polling requested.
void protocolClient::getReStartUsbQueryTh() {
    isRestart = true;
    isNeedScanInit = true;
    if (pMfpClinet.load()) {
        CLIENT_LOG_INFO("not need new usb client");
    } else if (KozuMfpClinet* session = ownSessionForState()) {
        if (session->ConnectDevice()) {
            CLIENT_LOG_INFO("winusb connect success");
        } else {
            CLIENT_LOG_INFO("winusb connect fail");
        }
    }
    // Checked again because the step above may have created a session just for the trial connect.
    // It is closed before polling starts, unless a cancel holds it.
    if (pMfpClinet.load()) {
        CLIENT_LOG_INFO("winusb client del");
        if (dropSessionUnlessCancelling() == SessionDrop::HeldByCancel) {
            CLIENT_LOG_WARN("cacel scan uses the client, keep it");
        }
    }
    // Blocks the calling thread, to let the device settle between closing the session and the
    // first status request.
    vonnCommon::kozuSleepMs(kozu::scanner::kRestartSettleMs);
    CLIENT_LOG_INFO("winusb send get status");
    if (isTestMode) {
        isStopThQuery = true;
        return;
    }
    isStopThQuery = false;
    emit doStartGetScanStatus();
}

// ---- USB arrival and removal -----------------------------------------------

void protocolClient::usbExit(bool isScan, bool bInsert) {
    // An insertion only clears the detach mark. A removal returns at once if neither a scan nor a
    // cancel is pending; otherwise it waits in two steps, for the scan and cancel to end and then
    // for the scan's end handling.
    CLIENT_LOG_INFO("stop usb scan check is scaning is {} insert is {}", isScan, bInsert);
    CLIENT_LOG_INFO("isStopThQuery is {}", isStopThQuery.load());
    if (bInsert) {
        CLIENT_LOG_INFO("usb insert");
        isUsbDetach = false;
        return;
    }

    isUsbDetach = true;
    bool mustWait = false;
    if (isScan) {
        {
            // A blocked library call of the scan gives up.
            QMutexLocker locker(&mutexScanSession);
            // The lock keeps dropOwnSession from taking the session away while the flag is being
            // set.
            if (KozuMfpClinet* session = pMfpClinet.load()) {
                session->setClientExitFlag(true);
            }
        }
        // The scan's end handling marks polling stopped: wait for it.
        mustWait = !isStopThQuery;
    } else {
        isStopThQuery = true;
    }
    if (!mustWait) {
        if (!isUsbCacelScan) {
            CLIENT_LOG_INFO("is already disconnent return");
            return;
        }
        CLIENT_LOG_WARN("is do cacel scan need wait");
    }

    CLIENT_LOG_WARN("loop wait scan and scan cacel");
    const bool stopped =
        waitFor([this] { return isStopThQuery && !isUsbCacelScan; }, kozu::scanner::kExitStopStepMs,
                kozu::scanner::kQueryStopWaitBoundMs);
    if (!stopped) {
        CLIENT_LOG_WARN("scan and cacel did not finish within {} ms, go on",
                        kozu::scanner::kQueryStopWaitBoundMs);
    }
    // Set even after a timeout, so that later waits for polling return at once.
    isStopThQuery = true;
    CLIENT_LOG_INFO("cacel scan finish");
    CLIENT_LOG_WARN("check usb scan and usb cacel is finish?");
    // A wait with a bound of its own, so a removal can take up to about twice the bound in all.
    if (!waitFor([this] { return !isScanRetRunning; }, kozu::scanner::kScanRetStepMs,
                 kozu::scanner::kQueryStopWaitBoundMs)) {
        CLIENT_LOG_WARN("scan end handling did not finish within {} ms, go on",
                        kozu::scanner::kQueryStopWaitBoundMs);
    }
    CLIENT_LOG_WARN("usb scan and usb cacel all finish then do exit");
    CLIENT_LOG_INFO("usb detach finish");
}
