// The protocol client object: how it is obtained, made and destroyed, its
// connections with the status and file-scan workers, and its small slots.
#include "protocol/protocolclient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QTimer>

#include <spdlog/spdlog.h>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozumfpclinet.h"
#include "kozumfpparams.h"
#include "kozuscanconst.h"
#include "protocol/deviceinfoparse.h"
#include "threadgetscanfile.h"
#include "threadgetscanstatus.h"

namespace {

// After a USB set-up the device type is sent again once this much later, when
// the main window's connections exist.
constexpr int kUsbInfoResendMs = 1000;
// Bound of the wait for the status thread at destruction: longer than one
// library request can block plus one polling period.
constexpr unsigned long kStatusThreadStopWaitMs =
    kozu::scanner::kLongestRequestMs + kozu::scanner::kNetPollWaitMs;

}  // namespace

kozu::scanner::Guarded<QString> protocolClient::OriginalSize{QStringLiteral("A4")};

protocolClient* protocolClient::getInstance(QString const& strOriInfos) {
    // Made once, also when several threads ask first at the same time.
    static protocolClient instance(strOriInfos, nullptr);
    return &instance;
}

protocolClient::protocolClient(QString const& strOriInfos, QObject* parent)
    : QObject(parent), devicePort(kDevicePort) {
    qRegisterMetaType<KozuMfpGetDeviceStateResult*>("KozuMfpGetDeviceStateResult*");
    qRegisterMetaType<QVector<QString>>("QVector<QString>");

    CLIENT_LOG_INFO("device info is {}", strOriInfos.toStdString());
    pScanStartParam = new KozuMfpScanStartParam(QStringLiteral("{}"));
    strDeviceInfo.set(strOriInfos);

    isCheckMachineState = vonnCommon::getDeviceSleepState();
    CLIENT_LOG_INFO("CheckMachineState is {}", isCheckMachineState.load());
    iDataSendType = kozu::scanner::sendTypeFor(strOriInfos, DEIVEC_NAME_SAFE);
    if (iDataSendType == kozu::scanner::kSendTypeInverted) {
        CLIENT_LOG_INFO("is safe device");
    }

    strConnectType.set(kozu::scanner::splitDeviceInfo(strOriInfos).connectType);
    CLIENT_LOG_INFO("connect type is {}", strConnectType.get().toStdString());
    bool noDevice = false;
#if KOZU_WINDOWS_BUILD
    if (strOriInfos.isEmpty()) {
        strConnectType.set(NOT_DEVICE_CONNECT);
        noDevice = true;
    }
#endif
    parseDeviceInfo(noDevice);

    pQueryWorker = new threadGetScanStatus(strOriInfos, nullptr);
    pQueryThread = new QThread(nullptr);
    pQueryWorker->moveToThread(pQueryThread);
    connect(pQueryThread, &QThread::finished, pQueryWorker, &QObject::deleteLater);
    connect(pQueryWorker, &QObject::destroyed, pQueryThread, &QObject::deleteLater);
    connect(pQueryWorker, &threadGetScanStatus::startGetScanStatus, this,
            &protocolClient::doGetThreadSearhScanStatus);
    threadGetScanStatus* worker = pQueryWorker;
    // Clears the stop flag in the requesting thread before the run is queued,
    // and counts the run as open until its end is reported back.
    connect(
        this, &protocolClient::doStartGetScanStatus, this,
        [this, worker] {
            isQueryStopAsked = false;
            worker->clearStopQuery();
            countQueryRequest();
        },
        Qt::DirectConnection);
    connect(this, &protocolClient::doStartGetScanStatus, pQueryWorker,
            &threadGetScanStatus::queryScanStatus);
    connect(pQueryWorker, &threadGetScanStatus::winUsbSendthScanStatus, this,
            &protocolClient::winUsbGetThScanStatus);
    connect(pQueryWorker, &threadGetScanStatus::linuxUsbSendthScanStatus, this,
            &protocolClient::linuxUsbGetThScanStatus);
    connect(pQueryWorker, &threadGetScanStatus::netSendthScanStatus, this,
            &protocolClient::netGetThScanStatus);
    connect(pQueryWorker, &threadGetScanStatus::linuxLibUsbthScanStatus, this,
            &protocolClient::linuxLibUsbGetThScanStatus);
    // Sets the stop flag at once, in the emitting thread.
    connect(
        this, &protocolClient::doStopScanQueryThread, this,
        [this, worker] {
            isQueryStopAsked = true;
            worker->stopQueryDeviceStatus();
        },
        Qt::DirectConnection);
    connect(pQueryWorker, &threadGetScanStatus::sendStopThScanStatusResult, this,
            &protocolClient::getStopScanQueryResult);
    // Queued like the reports, so it arrives after the last state of a run.
    connect(pQueryWorker, &threadGetScanStatus::queryRunDone, this, [this] { onQueryRunDone(); });

    pGetFileWorker = new threadGetScanFile(strOriInfos, nullptr);
    pGetFileThread = new QThread(nullptr);
    connect(pGetFileThread, &QThread::finished, pGetFileWorker, &QObject::deleteLater);
    connect(pGetFileWorker, &QObject::destroyed, pGetFileThread, &QObject::deleteLater);
    connect(this, &protocolClient::sendStartScanTask, pGetFileWorker,
            &threadGetScanFile::startThreadTask);
    connect(pGetFileWorker, &threadGetScanFile::sendScanFinish, this,
            &protocolClient::getThreadScanResult);
    connect(this, &protocolClient::doStopScan, pGetFileWorker,
            &threadGetScanFile::stopThreadScanTask);
    connect(pGetFileWorker, &threadGetScanFile::sendThreadScanTime, this,
            &protocolClient::getThreadScanTime);

    // Texts and session options come before the first set-up, so that the
    // set-up's session and messages get them.
    initLanguageShow();
    lstPar.set({vonnCommon::getLogUseSysPath() ? QStringLiteral("yes") : QStringLiteral("no")});

    startForDevice(noDevice);
}

protocolClient::~protocolClient() {
    CLIENT_LOG_INFO("del protocolClient");
    // Reports that arrive from now on only release their states.
    isClosing = true;
    delete pScanStartParam;
    pScanStartParam = nullptr;

    emit doStopScanQueryThread();
    const bool queryThreadStarted = pQueryThread->isRunning() || pQueryThread->isFinished();
    pQueryThread->quit();
    if (pQueryThread->wait(kStatusThreadStopWaitMs)) {
        // A thread that ran released its worker at its end; one that never
        // ran leaves it here. Nothing runs any more that could release the
        // thread object later.
        if (!queryThreadStarted) {
            delete pQueryWorker;
        }
        delete pQueryThread;
    } else {
        CLIENT_LOG_WARN("status thread did not end in {} ms", kStatusThreadStopWaitMs);
    }
    pQueryWorker = nullptr;
    pQueryThread = nullptr;
    // Reports still queued for this object carry states that only their slot
    // releases.
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }

    dropSession();

    CLIENT_LOG_INFO("del get file thread");
    pGetFileThread->quit();
    pGetFileThread->wait();
    // Neither ever ran: both are released here.
    delete pGetFileWorker;
    delete pGetFileThread;

    CLIENT_LOG_INFO("del log drop");
    spdlog::drop_all();
    qDebug() << "del protocolClient ok";
}

void protocolClient::startForDevice(bool noDeviceWord) {
    const QString word = strConnectType.get();
    if (word == WIN_USB_CONNECT || word == LINUX_USB_CONNECT_BY_LIBUSB) {
        CLIENT_LOG_INFO("usb not use thread");
        scanWinUsbInit();
        replaceTimer(pUsbInfoTimer, kUsbInfoResendMs, &protocolClient::sendUsbDeviceInfo);
        return;
    }
    if (noDeviceWord) {
        CLIENT_LOG_WARN("not conncet");
        return;
    }
    isTestMode = vonnCommon::getDeviceIsTestMode();
    if (isTestMode) {
        CLIENT_LOG_INFO("test mode not need get device info");
        return;
    }
    pQueryThread->start(QThread::InheritPriority);
    emit doStartGetScanStatus();
}

bool protocolClient::isStatusThreadRunning() const {
    return pQueryThread && pQueryThread->isRunning();
}

void protocolClient::setTestMode(bool isTest) {
    CLIENT_LOG_INFO("set test mode is {}", isTest);
    isTestMode = isTest;
}

void protocolClient::replaceTimer(QTimer*& timer, int intervalMs,
                                  void (protocolClient::*onTimeout)()) {
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, onTimeout);
    timer->start(intervalMs);
}

void protocolClient::sendUsbDeviceInfo() {
    if (pUsbInfoTimer) {
        pUsbInfoTimer->stop();
        disconnect(pUsbInfoTimer, &QTimer::timeout, this, &protocolClient::sendUsbDeviceInfo);
        // Released once its timeout has been delivered.
        pUsbInfoTimer->deleteLater();
        pUsbInfoTimer = nullptr;
    }
    emit sendDeviceType(strUsbModeType.get(), iUsbTraySelect);
}

void protocolClient::emitErrMsgShowUi(const QString& text) {
#if KOZU_WINDOWS_BUILD
    emit sigSendErrMsgShowUi(text, -1);
#else
    emit sigSendErrMsgShowUi(text);
#endif
}

bool protocolClient::doGetThreadSearhScanStatus(bool) {
    return true;
}

void protocolClient::getThreadScanResult(bool, bool, QString, QVector<QString>) {}

void protocolClient::getThreadScanTime(int size, QString startTime, QString endTime,
                                       qlonglong scanTime) {
    emit sendScanTime(size, startTime, endTime, scanTime);
}

void protocolClient::getStopScanQueryResult(bool isOk) {
    CLIENT_LOG_INFO("thread task finish for {}", isOk);
    if (isOk) {
        CLIENT_LOG_INFO("get stop usb net thread query result");
        isStopThQuery = true;
    }
}

// The scan task's slots are in protocolclient_scan.cpp.
