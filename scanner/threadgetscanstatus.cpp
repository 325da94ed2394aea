// The status worker's set-up, the start and stop of its runs and its wait.
// The loops themselves are in threadgetscanstatus_loops.cpp.
#include "threadgetscanstatus.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QStringList>
#include <QTimer>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozumfpclinet.h"
#include "kozuscanconst.h"
#include "protocol/deviceinfoparse.h"

threadGetScanStatus::threadGetScanStatus(const QString& deviceInfo, QObject* parent)
    : QObject(parent) {
    // The stop flag, the machine-state flag and the sessions start as
    // declared; init takes the worker's lock itself.
    init(deviceInfo);
}

threadGetScanStatus::~threadGetScanStatus() {
    CLIENT_LOG_INFO("del threadGetScanStatus....");
    // A run releases its sessions when it ends; one cut short by the end of
    // the thread has not.
    delete pNetClient;
    delete pUsbClient;
}

void threadGetScanStatus::init(QString deviceInfo) {
    QMutexLocker locker(&mutexQuery);
    strDeviceInfo.clear();
    strConnectType.clear();
    strIpAddr.clear();
    strUsbName.clear();
    iDataSendType = kozu::scanner::kSendTypePlain;
    if (deviceInfo.isEmpty()) {
        CLIENT_LOG_WARN("device info is empty return");
        return;
    }

    strDeviceInfo = deviceInfo;
    isCheckMachineState = vonnCommon::getDeviceSleepState();
    CLIENT_LOG_INFO("CheckMachineState is {}", isCheckMachineState);
    iDataSendType = kozu::scanner::sendTypeFor(deviceInfo, DEIVEC_NAME_SAFE);
    if (iDataSendType == kozu::scanner::kSendTypeInverted) {
        CLIENT_LOG_INFO("is safe device");
    }
    lstPar =
        QStringList{vonnCommon::getLogUseSysPath() ? QStringLiteral("yes") : QStringLiteral("no")};

    const kozu::scanner::DeviceInfoFields fields = kozu::scanner::splitDeviceInfo(deviceInfo);
    strConnectType = fields.connectType;
    CLIENT_LOG_INFO("connect type is {}", strConnectType.toStdString());
    iDeviceType = kozu::scanner::kDeviceTypeCommon;
    if (strConnectType == NET_CONNECT) {
        strIpAddr = fields.third;
        const kozu::scanner::ModelFamilyLists lists{vonnCommon::getTavik(),
                                                    vonnCommon::getPj6MulitiScan(), QString(),
                                                    QString(), QString()};
        iDeviceType = kozu::scanner::tavikTypeByName(lists, fields.second, iDeviceType);
        iDeviceType = gqTypeFor(iDeviceType);
    } else {
        strUsbName = fields.third;
    }
    strDeviceName = fields.second;
}

int threadGetScanStatus::gqTypeFor(int current) const {
    // An empty name or model type is in no list: an empty text would be found
    // in every list and make every device a GQ device.
    const QString gq = vonnCommon::getGq();
    const QString name = vonnCommon::getDeviceName();
    if (!name.isEmpty() && gq.contains(name)) {
        CLIENT_LOG_INFO("check devicename and is gq");
        return kozu::scanner::kDeviceTypeGq;
    }
    const QString modelType = vonnCommon::getDeviceModeType();
    if (!modelType.isEmpty() && gq.contains(modelType)) {
        CLIENT_LOG_INFO("check modetype and is gq");
        return kozu::scanner::kDeviceTypeGq;
    }
    return current;
}

void threadGetScanStatus::clearStopQuery() {
    QMutexLocker locker(&mutexQuery);
    isStopQuery = false;
}

void threadGetScanStatus::stopQueryDeviceStatus() {
    QMutexLocker locker(&mutexQuery);
    CLIENT_LOG_INFO("stop thread query..... ");
    isStopQuery = true;
}

void threadGetScanStatus::delayMSec(unsigned ms) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void threadGetScanStatus::setPollTiming(const kozu::scanner::StatusPollTiming& timing) {
    iNetWaitMs = timing.netWaitMs;
    iUsbWaitMs = timing.usbWaitMs;
    iFileWaitMs = timing.fileWaitMs;
}

QString threadGetScanStatus::connectType() const {
    QMutexLocker locker(&mutexQuery);
    return strConnectType;
}

int threadGetScanStatus::deviceTypeNumber() const {
    QMutexLocker locker(&mutexQuery);
    return iDeviceType;
}

threadGetScanStatus::RunSetup threadGetScanStatus::runSetup() const {
    QMutexLocker locker(&mutexQuery);
    RunSetup setup;
    setup.connectType = strConnectType;
    setup.ipAddr = strIpAddr;
    setup.usbName = strUsbName;
    setup.deviceName = strDeviceName;
    setup.dataSendType = iDataSendType;
    setup.deviceType = iDeviceType;
    setup.checkMachineState = isCheckMachineState;
    setup.options = lstPar;
    return setup;
}

int threadGetScanStatus::dataSendType() const {
    QMutexLocker locker(&mutexQuery);
    return iDataSendType;
}

void threadGetScanStatus::queryScanStatus() {
    CLIENT_LOG_INFO("start thread scan status query.....");
    if (isRunActive) {
        // A request that reaches the worker while its run waits: the run goes
        // on, its stop flag cleared by the request.
        CLIENT_LOG_INFO("thread query already running");
        emit queryRunDone();
        return;
    }
    isRunActive = true;
    const RunSetup setup = runSetup();
    if (setup.connectType == WIN_USB_CONNECT) {
        doUsbThreadTask(setup, UsbVariant::WinUsb);
    } else if (setup.connectType == NET_CONNECT) {
        doNetThreadTask(setup);
    } else if (setup.connectType == LINUX_USB_CONNECT) {
        doLinuxUsbThreadTask(setup);
    } else if (setup.connectType == LINUX_USB_CONNECT_BY_LIBUSB) {
        doUsbThreadTask(setup, UsbVariant::LinuxLibUsb);
    } else {
        CLIENT_LOG_INFO("unkown connect type return");
    }
    isRunActive = false;
    emit queryRunDone();
}
