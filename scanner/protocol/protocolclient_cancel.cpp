// The cancel task and the end handling of every scan task. They run on two
// pool threads at once and hand over through the client's flags; the
// session pointer and the received files are taken under one guard, which
// no step holds across a library operation or a wait.
#include <QMutexLocker>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozumfpclinet.h"
#include "kozumfpparams.h"
#include "kozumfpresults.h"
#include "kozuscanconst.h"
#include "protocol/protocolclient.h"

namespace {

// Reported by the cancel task when its session does not connect.
constexpr int kConnectFailCode = 8;

}  // namespace

// ---- The scan session under the guard --------------------------------------

KozuMfpClinet* protocolClient::sessionOrNewLocked(bool* made) {
    KozuMfpClinet* session = pMfpClinet.load();
    if (made) {
        *made = session == nullptr;
    }
    if (session) {
        CLIENT_LOG_INFO("not need new client");
        return session;
    }
    CLIENT_LOG_INFO("new client");
    session = newSession();
    pMfpClinet = session;
    return session;
}

KozuMfpClinet* protocolClient::scanSessionForExchange() {
    QMutexLocker locker(&mutexScanSession);
    return sessionOrNewLocked();
}

protocolClient::SessionDrop protocolClient::dropSessionUnlessCancelling() {
    KozuMfpClinet* session = nullptr;
    {
        QMutexLocker locker(&mutexScanSession);
        if (isUsbCacelScan) {
            return SessionDrop::HeldByCancel;
        }
        session = pMfpClinet.exchange(nullptr);
    }
    if (!session) {
        return SessionDrop::NoSession;
    }
    session->Disconect();
    delete session;
    return SessionDrop::Dropped;
}

void protocolClient::dropUsbSessionAfterCancel(bool continueMode) {
    // A cancel that starts while this runs holds the session from then on:
    // the check and the drop are one step, repeated until no cancel holds it.
    SessionDrop dropped = dropSessionUnlessCancelling();
    if (dropped != SessionDrop::HeldByCancel) {
        if (continueMode) {
            CLIENT_LOG_WARN("scan continue not cacel status then del");
            if (dropped == SessionDrop::Dropped) {
                CLIENT_LOG_WARN("do del usb client");
            }
        } else {
            CLIENT_LOG_WARN("not cacel status do del usb client");
        }
        return;
    }

    CLIENT_LOG_WARN("{}",
                    continueMode ? "scan continue is do cacel scan wait" : "is do cacel scan wait");
    while (dropped == SessionDrop::HeldByCancel) {
        if (continueMode) {
            CLIENT_LOG_WARN("scan continue wait.................");
        }
        vonnCommon::kozuSleepMs(kozu::scanner::kCancelStepMs);
        if (!continueMode) {
            CLIENT_LOG_WARN("wait cacel scan status");
        }
        dropped = dropSessionUnlessCancelling();
        if (dropped == SessionDrop::HeldByCancel && !continueMode) {
            CLIENT_LOG_WARN("wait.......................................");
        }
    }
    if (continueMode) {
        CLIENT_LOG_WARN("scan continue cacel scan finish wait del usb client");
        if (dropped == SessionDrop::Dropped) {
            CLIENT_LOG_WARN("scan continue del usb client");
        }
    } else {
        CLIENT_LOG_WARN("cacel scan status is finish");
        CLIENT_LOG_WARN("{}", dropped == SessionDrop::Dropped
                                  ? "cacel scan finish then del usb client"
                                  : "usb client alredy del");
    }
}

// ---- End handling ----------------------------------------------------------

bool protocolClient::scanFailRetWithThreadRestart(bool restartPolling, bool result) {
    CLIENT_LOG_INFO("return with restart th {}", restartPolling);
    isScanTaskFinish = true;
    isScanRetRunning = true;

    if (isUsbSessionWord()) {
        isStopThQuery = true;
        CLIENT_LOG_INFO("usb scan finish");
        if (pScanStartParam && pScanStartParam->NextScanDialog) {
            CLIENT_LOG_INFO("is scan continue mode is {}", strScanMode.get().toStdString());
            CLIENT_LOG_INFO("scan continue scan one count");
            if (isScanContinue) {
                // The next page goes on over the same session.
                CLIENT_LOG_INFO("is do scan continue not del usb");
            } else {
                dropUsbSessionAfterCancel(true);
            }
        } else {
            CLIENT_LOG_INFO("usb scan end then wait del usb");
            dropUsbSessionAfterCancel(false);
        }
    } else if (isTestMode) {
        isStopThQuery = true;
    } else {
        CLIENT_LOG_INFO("net scan finish");
        if (restartPolling) {
            if (isUsbCacelScan) {
                // A cancel over the kept session still talks to the device;
                // the status side would use the same session.
                CLIENT_LOG_WARN("wait cacel scan before thread query restart");
                waitFor([this] { return !isUsbCacelScan; }, kozu::scanner::kCancelStepMs, 0);
            }
            isStopThQuery = false;
            emit doStartGetScanStatus();
        } else {
            isStopThQuery = true;
        }
    }

    isScanRetRunning = false;
    CLIENT_LOG_WARN("san ret finish check usb detach is {} ;if false exit true need wait",
                    isScanRetRunning.load());
    return result;
}

// ---- Cancel task -----------------------------------------------------------

bool protocolClient::cacelScanWithThread(int counts) {
    CLIENT_LOG_INFO("do cancel scan with thread counts is {}", counts);
    isCacelScan = true;
#if KOZU_WINDOWS_BUILD
    if (strDeviceInfo.get().isEmpty()) {
        CLIENT_LOG_WARN("not conncet scanner");
        emitErrMsgShowUi(stProtocolLanguageShow.strNotConnected);
        return false;
    }
#endif
    const std::unique_ptr<KozuMfpBaseResult> result =
        strConnectType.get() == NET_CONNECT ? cancelOverNet() : cancelOverUsb();
    if (!result) {
        return false;
    }

    bool confirmed = false;
    if (result->ErrorCode == 0) {
        CLIENT_LOG_INFO("cacel scan success: {}", result->Description.toStdString());
        confirmed = true;
    } else {
        CLIENT_LOG_INFO("cacel scan fail error {} Description ", result->ErrorCode);
    }
    if (isUsbSessionWord()) {
        CLIENT_LOG_INFO("win usb not need thread get status");
    } else {
        isStopThQuery = true;
    }
    CLIENT_LOG_INFO("do cancel scan end");
    return confirmed;
}

std::unique_ptr<KozuMfpBaseResult> protocolClient::cancelOverUsb() {
    KozuMfpClinet* session = nullptr;
    bool made = false;
    {
        // From here on the end handling leaves the session to this task.
        QMutexLocker locker(&mutexScanSession);
        isUsbCacelScan = true;
        session = sessionOrNewLocked(&made);
    }
    if (made) {
        CLIENT_LOG_INFO("usb client is null then new one");
        if (!session->ConnectDevice()) {
            CLIENT_LOG_INFO("设备连接失败 {} {} {} ", usbName.get().toStdString(),
                            usbOrNetAddrInfo.get().toStdString(), devicePort.load());
            CLIENT_LOG_INFO("connect return is: {}", kConnectFailCode);
            isUsbCacelScan = false;
            emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect,
                                   stProtocolLanguageShow.strConnectFail);
            scanFailRetWithThreadRestart(false, false);
            return nullptr;
        }
    } else {
        CLIENT_LOG_INFO("usb client");
    }

    const QString taskId = session->getScanTaskID();
    CLIENT_LOG_INFO("scanID is {}", taskId.toStdString());
    if (taskId.isEmpty()) {
        CLIENT_LOG_INFO("not find scan taskid");
    }
    // The scan flow running on the session sees the flag and ends.
    session->setCacelScanFlag(true);
    waitFor([this] { return isScanTaskFinish.load(); }, kozu::scanner::kCancelStepMs, 0);
    CLIENT_LOG_WARN("scan task finish then break do cacel task");
    CLIENT_LOG_WARN("usb scan finish then do cacel scan");
    if (isUsbDetach) {
        CLIENT_LOG_WARN("usb is already detached");
        isUsbCacelScan = false;
        isCacelScan = false;
        return nullptr;
    }

    CLIENT_LOG_WARN("start do cacel scan task");
    std::unique_ptr<KozuMfpBaseResult> result(session->CancelScan(taskId));
    isCacelScan = false;
    if (!result) {
        CLIENT_LOG_INFO("scan cacel return null");
        {
            // The scan then returns no files.
            QMutexLocker locker(&mutexScanSession);
            vecDstFiles.clear();
        }
        emit sigSendCacelScanMsg(true);
        CLIENT_LOG_WARN("scan cacel finish");
        isUsbCacelScan = false;
        return nullptr;
    }
    CLIENT_LOG_WARN("scan cacel finish");
    // The session is not touched after this.
    isUsbCacelScan = false;
    if (result->ErrorCode != 0) {
        CLIENT_LOG_WARN("cacel scan ret {}", result->ErrorCode);
    }
    return result;
}

std::unique_ptr<KozuMfpBaseResult> protocolClient::cancelOverNet() {
    // A session of its own, so that the cancel never talks over the scan.
    const std::unique_ptr<KozuMfpClinet> own(newSession());
    if (!own->ConnectDevice()) {
        CLIENT_LOG_INFO("设备连接失败 {} {} {} ", usbName.get().toStdString(),
                        usbOrNetAddrInfo.get().toStdString(), devicePort.load());
        CLIENT_LOG_INFO("connect return is: {}", kConnectFailCode);
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect,
                               stProtocolLanguageShow.strConnectFail);
        scanFailRetWithThreadRestart(false, false);
        return nullptr;
    }

    // The running scan's task id, when one is known: never one that an
    // earlier task left behind.
    QString taskId;
    {
        QMutexLocker locker(&mutexScanSession);
        KozuMfpClinet* scan = pMfpClinet.load();
        if (scan && !isScanTaskFinish) {
            taskId = scan->getScanTaskID();
        }
    }
    CLIENT_LOG_INFO("scanID is {}", taskId.toStdString());
    if (taskId.isEmpty()) {
        CLIENT_LOG_INFO("not find scan taskid");
    }

    std::unique_ptr<KozuMfpBaseResult> result(own->CancelScan(taskId));
    if (!result) {
        CLIENT_LOG_INFO("scan cacel return null");
        return nullptr;
    }
    // isCacelScan stays set; the next scan task clears it when it starts.
    return result;
}
