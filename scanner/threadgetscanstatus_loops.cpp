// The polling loops of the status worker: the network loop, the two USB
// loops and the watch of a USB printer device file. Each runs in the status
// thread until the stop flag is seen after a pause, or, with a session,
// until the third failed state request of the run.
#include <QFile>

#include "common/clientlog.h"
#include "kozumfpclinet.h"
#include "kozumfpresults.h"
#include "kozuscanconst.h"
#include "threadgetscanstatus.h"

namespace {

const QString kStateKeywords = QStringLiteral("all");

}  // namespace

// Needs a non-null session. The caller owns a returned state; null stands for a failed request as
// well as an unreadable reply, so the loops count both alike.
KozuMfpGetDeviceStateResult* threadGetScanStatus::requestState(KozuMfpClinet* session,
                                                               bool checkMachineState) {
    KozuMfpGetDeviceStateResult* state = session->GetDeviceState(kStateKeywords, checkMachineState);
    if (state && !state->IsReplyRead()) {
        // A reply that did not parse holds no state: shown, it would read as
        // an idle device.
        CLIENT_LOG_WARN("device state reply could not be read");
        delete state;
        return nullptr;
    }
    return state;
}

// One network run: it opens a session, polls until stopped or out of attempts, then closes the
// session before it announces the end.
void threadGetScanStatus::doNetThreadTask(const RunSetup& setup) {
    CLIENT_LOG_INFO("do net queryScanStatus..... ");
    pNetClient = new KozuMfpClinet(setup.usbName, setup.ipAddr, kozu::scanner::kStatusDevicePort,
                                   setup.dataSendType, setup.deviceType, setup.options);
    if (!pNetClient->IsConnected() && !pNetClient->ConnectDevice()) {
        // The requests then fail and end the run.
        CLIENT_LOG_INFO("scanner connect fail");
    }

    // Counts over the whole run, and a success does not reset it: fail, success, fail, success,
    // fail ends the run at a limit of three.
    int failures = 0;
    // The flag is looked at only here, so a stop set during a request still lets that result go
    // out and the pause pass.
    while (!isStopQuery) {
        CLIENT_LOG_INFO("net wait queryScanStatus..... ");
        KozuMfpGetDeviceStateResult* state = requestState(pNetClient, setup.checkMachineState);
        if (state) {
            // From here on the receiving slot owns the state.
            emit netSendthScanStatus(state, true);
        } else {
            ++failures;
            CLIENT_LOG_INFO("retry connect and retry count is {}", failures);
            if (failures >= kozu::scanner::kFailedRequestsEndingRun) {
                // A null state with false tells the receiver that the run has given up. Single
                // failures before that are only logged.
                emit netSendthScanStatus(nullptr, false);
                isStopQuery = true;
                break;
            }
        }
        // The pause runs an event loop, so queryScanStatus can be entered again from here;
        // isRunActive keeps that call from starting a second run over pNetClient.
        delayMSec(static_cast<unsigned>(iNetWaitMs.load()));
    }

    CLIENT_LOG_INFO("del th query status client");
    pNetClient->Disconect();
    delete pNetClient;
    pNetClient = nullptr;
    CLIENT_LOG_INFO("net end queryScanStatus..... ");
    // Sent with true after a requested stop and after giving up alike. The session is already gone
    // by then.
    emit sendStopThScanStatusResult(true);
}

// Serves both USB variants with the same polling; the variant only picks the signals and the log
// texts. The state passes to the receiving slot with the signal, as in the network loop.
void threadGetScanStatus::doUsbThreadTask(const RunSetup& setup, UsbVariant variant) {
    const bool winUsb = variant == UsbVariant::WinUsb;
    CLIENT_LOG_INFO(
        "{}", winUsb ? "doWinUsbThreadTask..........." : "doLinuxLibUsbThreadTask...........");
    // A session still held is closed first, otherwise the assignment below would lose the only
    // pointer to it.
    if (pUsbClient) {
        pUsbClient->Disconect();
        delete pUsbClient;
        pUsbClient = nullptr;
    }
    // The second constructor argument carries the address in the network loop. Here it is the
    // device name if that contains the WIN_USB_HANDLE_CONNECT text, and empty otherwise.
    const QString transportWord =
        setup.deviceName.contains(WIN_USB_HANDLE_CONNECT) ? setup.deviceName : QString();
    pUsbClient = new KozuMfpClinet(setup.usbName, transportWord, 0, setup.dataSendType,
                                   setup.deviceType, setup.options);
    if (!pUsbClient->IsConnected() && !pUsbClient->ConnectDevice()) {
        CLIENT_LOG_INFO("scanner connect fail");
    }

    int failures = 0;
    // Leaves the stop flag untouched when the failures end the run, and only decides whether the
    // stop is logged below.
    bool gaveUp = false;
    while (!isStopQuery) {
        CLIENT_LOG_INFO("{}", winUsb ? "loop win usb queryScanStatus..... "
                                     : "loop linux usb queryScanStatus..... ");
        KozuMfpGetDeviceStateResult* state = requestState(pUsbClient, setup.checkMachineState);
        if (state) {
            CLIENT_LOG_INFO("GetDeviceState success... ");
            if (winUsb) {
                emit winUsbSendthScanStatus(state);
            } else {
                emit linuxLibUsbthScanStatus(state, true);
            }
        } else {
            CLIENT_LOG_INFO("GetDeviceState fail... ");
            ++failures;
            CLIENT_LOG_INFO("retry connect and retry count is {}", failures);
            // The last failure leaves at once, without another pause, after one null report.
            if (failures >= kozu::scanner::kFailedRequestsEndingRun) {
                if (winUsb) {
                    emit winUsbSendthScanStatus(nullptr);
                } else {
                    emit linuxLibUsbthScanStatus(nullptr, false);
                }
                gaveUp = true;
                break;
            }
        }
        CLIENT_LOG_INFO("{}", winUsb ? "win usb wait queryScanStatus..... "
                                     : "linux usb wait queryScanStatus..... ");
        delayMSec(static_cast<unsigned>(iUsbWaitMs.load()));
    }

    if (!gaveUp) {
        CLIENT_LOG_INFO("stop thread usb queryScanStatus..... ");
    }
    if (pUsbClient) {
        CLIENT_LOG_INFO("{}", winUsb ? "win usb device del..... " : "linux usb device del..... ");
        pUsbClient->Disconect();
        delete pUsbClient;
        pUsbClient = nullptr;
    } else {
        CLIENT_LOG_INFO("not need win usb del..... ");
    }
    CLIENT_LOG_INFO(
        "{}", winUsb ? "win usb end queryScanStatus..... " : "linux usb end queryScanStatus..... ");
    emit sendStopThScanStatusResult(true);
}

// Opens no session: the check is whether the path in usbName exists. A missing file is reported as
// false and polling goes on, so a printer plugged in again is seen at the next check. Only the
// stop flag ends this loop.
void threadGetScanStatus::doLinuxUsbThreadTask(const RunSetup& setup) {
    CLIENT_LOG_INFO("doLinuxUsbThreadTask..... ");
    while (!isStopQuery) {
        emit linuxUsbSendthScanStatus(QFile::exists(setup.usbName));
        CLIENT_LOG_INFO("linux usb wait queryScanStatus..... ");
        delayMSec(static_cast<unsigned>(iFileWaitMs.load()));
    }
    CLIENT_LOG_INFO("stop query");
    CLIENT_LOG_INFO("linux usb end queryScanStatus..... ");
}
