#pragma once

// The status-query worker of the protocol client. It lives in the protocol
// client's status thread. A run, begun by a queued call of queryScanStatus,
// opens a device session of its own and asks the device for its whole state
// after a fixed pause, handing every result on with a queued signal, until
// the stop flag is seen or the third request of the run has failed. The
// protocol client clears the stop flag when it requests a run and sets it
// to end one, both directly in its own thread under the worker's lock.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

#include "protocol/statuspolltiming.h"

class KozuMfpClinet;
class KozuMfpGetDeviceStateResult;

class threadGetScanStatus : public QObject {
    Q_OBJECT

public:
    threadGetScanStatus(const QString& deviceInfo, QObject* parent);
    ~threadGetScanStatus() override;
    threadGetScanStatus(const threadGetScanStatus&) = delete;
    threadGetScanStatus& operator=(const threadGetScanStatus&) = delete;

    // Sets the worker up for a device; called while no run is active.
    void init(QString deviceInfo);
    // Clears the stop flag under the worker's lock, when a run is requested.
    void clearStopQuery();
    // Waits in a local event loop of the calling thread, so that queued
    // calls to the worker are delivered meanwhile.
    void delayMSec(unsigned ms);

    // The pauses of the loops; the defaults unless a test shortens them.
    void setPollTiming(const kozu::scanner::StatusPollTiming& timing);

    // What the set-up decided.
    QString connectType() const;
    int deviceTypeNumber() const;
    int dataSendType() const;

signals:
    void startGetScanStatus(bool isConnet);
    void winUsbSendthScanStatus(KozuMfpGetDeviceStateResult* state);
    void linuxUsbSendthScanStatus(bool isConnet);
    void netSendthScanStatus(KozuMfpGetDeviceStateResult* state, bool isNetConenct);
    void sendStopThScanStatusResult(bool isOk);
    void linuxLibUsbthScanStatus(KozuMfpGetDeviceStateResult* state, bool isConnet);
    // Each call of queryScanStatus has ended, after every report it made:
    // the run it began is over, or it began none. Emitted once per call.
    void queryRunDone();

public slots:
    void queryScanStatus();
    // Called directly from the requesting thread.
    void stopQueryDeviceStatus();

private:
    enum class UsbVariant { WinUsb, LinuxLibUsb };

    // The set-up a run works with, copied under the lock when it begins.
    struct RunSetup {
        QString connectType;
        QString ipAddr;
        QString usbName;
        QString deviceName;
        int dataSendType = 0;
        int deviceType = 0;
        bool checkMachineState = true;
        QStringList options;
    };
    RunSetup runSetup() const;

    void doNetThreadTask(const RunSetup& setup);
    void doUsbThreadTask(const RunSetup& setup, UsbVariant variant);
    void doLinuxUsbThreadTask(const RunSetup& setup);
    // The state, or null when the request failed. A reply that could not be
    // read is no answer.
    KozuMfpGetDeviceStateResult* requestState(KozuMfpClinet* session, bool checkMachineState);
    int gqTypeFor(int current) const;

    std::atomic<bool> isStopQuery{false};
    mutable QMutex mutexQuery;
    QString strDeviceInfo;
    QString strConnectType;
    QString strIpAddr;
    QString strUsbName;
    int iDataSendType = 0;
    QString strDeviceName;
    KozuMfpClinet* pUsbClient = nullptr;
    bool isCheckMachineState = true;
    int iDeviceType = 0;
    KozuMfpClinet* pNetClient = nullptr;
    QStringList lstPar;

    // Touched only in the status thread: a run is in progress there.
    bool isRunActive = false;
    std::atomic<int> iNetWaitMs{kozu::scanner::kNetPollWaitMs};
    std::atomic<int> iUsbWaitMs{kozu::scanner::kUsbPollWaitMs};
    std::atomic<int> iFileWaitMs{kozu::scanner::kDeviceFilePollWaitMs};
};
