#pragma once

// The status-query worker of the protocol client. It lives in the protocol
// client's status thread; the protocol client requests its runs with a
// queued call of queryScanStatus and ends them through the stop flag, which
// it sets and clears directly, in its own thread, under the worker's lock.
//
// The polling loops are not in this build yet: a run reports nothing (no
// state, no stop result).

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class KozuMfpGetDeviceStateResult;

class threadGetScanStatus : public QObject {
    Q_OBJECT

public:
    threadGetScanStatus(const QString& deviceInfo, QObject* parent);
    ~threadGetScanStatus() override;

    // Sets the worker up for a device; called while no run is active.
    void init(QString deviceInfo);
    // Clears the stop flag under the worker's lock, before a run is requested.
    void clearStopQuery();

signals:
    void startGetScanStatus(bool isConnet);
    void winUsbSendthScanStatus(KozuMfpGetDeviceStateResult* state);
    void linuxUsbSendthScanStatus(bool isConnet);
    void netSendthScanStatus(KozuMfpGetDeviceStateResult* state, bool isNetConenct);
    void sendStopThScanStatusResult(bool isOk);
    void linuxLibUsbthScanStatus(KozuMfpGetDeviceStateResult* state, bool isConnet);

public slots:
    void queryScanStatus();
    // Called directly from the requesting thread.
    void stopQueryDeviceStatus();

private:
    std::atomic<bool> isStopQuery{false};
    QMutex mutexQuery;
    QString strDeviceInfo;
};
