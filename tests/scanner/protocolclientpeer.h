// Test access to the protocol client's scan-side state, so that a test can
// play the part of a scan task: pause polling, take the scan session, mark
// the exchange as running, and read the flags the tasks hand over with.
#pragma once

#include <QMutexLocker>
#include <QString>
#include <QVector>

#include "kozumfpclinet.h"
#include "kozumfpparams.h"
#include "protocol/protocolclient.h"

class ProtocolClientTestPeer {
public:
    // The scan task's start: a task has begun and its exchange runs.
    static void beginExchange(protocolClient& client) {
        client.isScanStarted = true;
        client.isScanTaskFinish = false;
    }
    static bool pauseForScan(protocolClient& client) { return client.pauseQueryForScan(); }
    static KozuMfpClinet* scanSession(protocolClient& client) {
        return client.scanSessionForExchange();
    }
    // The end of a network scan task: its session is closed and released.
    static void dropSession(protocolClient& client) { client.dropSession(); }
    static KozuMfpClinet* session(protocolClient& client) { return client.pMfpClinet.load(); }

    static void setScanMode(protocolClient& client, const QString& mode) {
        client.strScanMode.set(mode);
    }
    static void setContinuedScan(protocolClient& client, bool nextScanDialog, bool keepSession) {
        client.pScanStartParam->NextScanDialog = nextScanDialog;
        client.isScanContinue = keepSession;
    }
    static void setFiles(protocolClient& client, const QVector<QString>& files) {
        QMutexLocker locker(&client.mutexScanSession);
        client.vecDstFiles = files;
    }
    static QVector<QString> files(protocolClient& client) {
        QMutexLocker locker(&client.mutexScanSession);
        return client.vecDstFiles;
    }

    static bool queryStopped(const protocolClient& client) { return client.isStopThQuery; }
    static bool cancelRequested(const protocolClient& client) { return client.isCacelScan; }
    static bool usbCancelRunning(const protocolClient& client) { return client.isUsbCacelScan; }
    static bool scanTaskFinished(const protocolClient& client) { return client.isScanTaskFinish; }
    static bool usbDetached(const protocolClient& client) { return client.isUsbDetach; }

    // The USB state handlers, as the status thread's reports reach them.
    static void libusbState(protocolClient& client, KozuMfpGetDeviceStateResult* state,
                            bool connected) {
        client.linuxLibUsbGetThScanStatus(state, connected);
    }
    static void winUsbState(protocolClient& client, KozuMfpGetDeviceStateResult* state) {
        client.winUsbGetThScanStatus(state);
    }
    static bool configPending(const protocolClient& client) { return client.isNeedScanInit; }
    static bool restartFlag(const protocolClient& client) { return client.isRestart; }
    static void setRestartFlag(protocolClient& client, bool on) { client.isRestart = on; }
};
