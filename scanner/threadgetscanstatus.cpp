#include "threadgetscanstatus.h"

#include <QMutexLocker>

#include "common/clientlog.h"

threadGetScanStatus::threadGetScanStatus(const QString& deviceInfo, QObject* parent)
    : QObject(parent) {
    QMutexLocker locker(&mutexQuery);
    init(deviceInfo);
}

threadGetScanStatus::~threadGetScanStatus() {
    CLIENT_LOG_INFO("del threadGetScanStatus....");
}

void threadGetScanStatus::init(QString deviceInfo) {
    strDeviceInfo = deviceInfo;
}

void threadGetScanStatus::clearStopQuery() {
    QMutexLocker locker(&mutexQuery);
    isStopQuery = false;
}

void threadGetScanStatus::queryScanStatus() {
    CLIENT_LOG_INFO("start thread scan status query.....");
    // No polling loop yet: the run ends here without a report.
}

void threadGetScanStatus::stopQueryDeviceStatus() {
    QMutexLocker locker(&mutexQuery);
    CLIENT_LOG_INFO("stop thread query..... ");
    isStopQuery = true;
}
