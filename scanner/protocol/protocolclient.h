#pragma once

// The one object through which the scanning client talks to the chosen
// device. It lives in the GUI thread; the scan and cancel tasks run on the
// global thread pool and share its flags (atomics) and its texts and session
// pointer (guarded). It owns the status thread with its worker and reports to
// the main window through its signals.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

#include "protocol/deviceerrortexts.h"
#include "protocol/guarded.h"
#include "scanset/kozuscannerparam.h"

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class KozuMfpClinet;
class KozuMfpGetConfigResult;
class KozuMfpGetDeviceStateResult;
class KozuMfpScanStartParam;
class QThread;
class QTimer;
class threadGetScanFile;
class threadGetScanStatus;

class protocolClient : public QObject {
    Q_OBJECT

public:
    // The process-wide instance, made by the first call with its device info
    // string (empty when no device was chosen); later arguments are ignored.
    static protocolClient* getInstance(QString const& strOriInfos);

    // Made by getInstance; other owners (tests) make their own.
    explicit protocolClient(QString const& strOriInfos, QObject* parent = nullptr);
    ~protocolClient() override;
    protocolClient(const protocolClient&) = delete;
    protocolClient& operator=(const protocolClient&) = delete;

#if KOZU_WINDOWS_BUILD
    // Sets the object up again for the device chosen in the connection
    // chooser, after polling was stopped. Always true.
    bool init(QString const& strDeviceInfo);
#else
    void init();
#endif
    void setTestMode(bool isTest);

    // Device set-up and configuration.
    void checkIsGQMode();
    bool scanWinUsbInit();
    bool scanLinuxUsbInit();
    bool scanInit();
    void writeLastDevice(QString name);
    void sendUsbDeviceInfo();

    // Texts in the UI language read at construction.
    void initLanguageShow();
    QString covertDescription(int errCode, QString strMsg);

    // The current device as set up.
    QString deviceInfo() const {
        return strDeviceInfo.get();
    }
    QString connectType() const {
        return strConnectType.get();
    }
    QString addressOrUsbType() const {
        return usbOrNetAddrInfo.get();
    }
    QString usbDeviceName() const {
        return usbName.get();
    }
    QString localDeviceName() const {
        return deviceNameLocal.get();
    }
    QString deviceModel() const {
        return strDeviceModel.get();
    }
    QString mfpModelType() const {
        return strMfpModelType.get();
    }
    int dataSendType() const {
        return iDataSendType;
    }
    int currentDeviceType() const {
        return deviceType;
    }
    QStringList sessionOptions() const {
        return lstPar.get();
    }
    bool hasSession() const {
        return pMfpClinet.load() != nullptr;
    }
    bool isStatusThreadRunning() const;
    bool testMode() const {
        return isTestMode;
    }
    const ProtocolLanguageShow& languageTexts() const {
        return stProtocolLanguageShow;
    }

    // The page size the device last reported; for log lines only.
    static kozu::scanner::Guarded<QString> OriginalSize;

signals:
    void sendDeviceType(QString modeType, int traySelect);
    void sendScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);
    void sendScanStatus(KozuMfpGetDeviceStateResult* kozu, bool isRestart);
    void sendScanErrorCode(QString deviceCode, QString errorCode);
    void doStartGetScanStatus();
    void doStopScanQueryThread();
    void sendOutPutFilePath(QVector<QString> vecFilePath);
    void sendShowScanCotinueUi();
    void sendScanWaitUi(bool isShowUi);
    void sendStartScanTask();
    void doStopScan();
    void sendContinueUiResult(bool isContinue);
#if KOZU_WINDOWS_BUILD
    void sigSendErrMsgShowUi(QString strMsg, int iErrCode);
#else
    void sigSendErrMsgShowUi(QString strMsg);
#endif
    void sigSendCacelScanMsg(bool bStopTimer);

private slots:
    bool doGetThreadSearhScanStatus(bool isConnet);
    void winUsbGetThScanStatus(KozuMfpGetDeviceStateResult* kozu);
    void linuxLibUsbGetThScanStatus(KozuMfpGetDeviceStateResult* kozu, bool isConnet);
    void linuxUsbGetThScanStatus(bool isConnet);
    void netGetThScanStatus(KozuMfpGetDeviceStateResult* kozu, bool isConnet);
    void getThreadScanResult(bool isOk, bool isContinue, QString errMsg,
                             QVector<QString> vecDstFilesClient);
    void getThreadScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);
    void slotUsbGetCfgTimeout();

public slots:
    void getReStartUsbQueryTh();
    void getStopScanQueryResult(bool isOk);
    void getScanContinueUiResult(bool isEnd);
    void getServerScanRet();
    void getStartScanTask(pScannerParam pScan, bool bSet, QString dstPath, QString deviceInfo);

private:
    // TCP port of the device's message service.
    static constexpr int kDevicePort = 16002;

    // Splits the device info and decides the device type (construction and
    // init); `noDeviceWord` marks the connection word of "no device".
    void parseDeviceInfo(bool noDeviceWord);
    // Starts the set-up that the connection word asks for: the USB
    // configuration read, or the status thread and a polling run.
    void startForDevice(bool noDeviceWord);
    // Sets the Tavik type when the name is in a Tavik list; false when not.
    bool applyTavikTypeByName(const QString& name);
    KozuMfpClinet* newSession() const;
    // Disconnects and deletes the session, if there is one.
    void dropSession();
    // The configuration, or null when no reply came or the reply is not a
    // successful one.
    KozuMfpGetConfigResult* readDeviceConfig(KozuMfpClinet* session, const QString& tag);
    bool makeClientTag();
    void emitErrMsgShowUi(const QString& text);
    void replaceTimer(QTimer*& timer, int intervalMs, void (protocolClient::*onTimeout)());

    kozu::scanner::Guarded<QString> strDeviceInfo;
    kozu::scanner::Guarded<QString> usbOrNetAddrInfo;
    kozu::scanner::Guarded<QString> usbName;
    kozu::scanner::Guarded<QString> deviceNameLocal;
    kozu::scanner::Guarded<QString> strDeviceModel;
    kozu::scanner::Guarded<QString> strClientTag;
    kozu::scanner::Guarded<QString> strConnectType;
    std::atomic<int> devicePort;
    KozuMfpScanStartParam* pScanStartParam = nullptr;
    std::atomic<KozuMfpClinet*> pMfpClinet{nullptr};
    kozu::scanner::Guarded<QString> strDstPath;
    kozu::scanner::Guarded<QVector<QString>> vecDstFiles;
    QThread* pQueryThread = nullptr;
    threadGetScanStatus* pQueryWorker = nullptr;
    std::atomic<bool> isNeedScanInit{true};
    std::atomic<bool> isPdfToJpeg{false};
    QThread* pGetFileThread = nullptr;
    threadGetScanFile* pGetFileWorker = nullptr;
    std::atomic<bool> isRestart{false};
    std::atomic<int> iDataSendType{0};
    std::atomic<int> deviceType{0};
    kozu::scanner::Guarded<QString> strScanMode;
    std::atomic<bool> isScanContinue{false};
    std::atomic<bool> isCacelScan{false};
    std::atomic<bool> isStopThQuery{false};
    std::atomic<bool> isCheckMachineState{false};
    std::atomic<bool> isTestMode{false};
    // Written once, at construction, before any other thread sees the object.
    ProtocolLanguageShow stProtocolLanguageShow;
    QString strLanguageShow;
    std::atomic<bool> isScanStarted{false};
    kozu::scanner::Guarded<QString> scanTaskID;
    kozu::scanner::Guarded<QString> strContinueFileName;
    kozu::scanner::Guarded<QString> strMfpModelType;
    std::atomic<int> iUsbTraySelect{0};
    kozu::scanner::Guarded<QString> strUsbModeType;
    QTimer* pUsbCfgTimer = nullptr;
    std::atomic<bool> isUsbGetCfgOk{false};
    kozu::scanner::Guarded<QStringList> lstPar;
    std::atomic<bool> isUsbDetach{false};
    QTimer* pUsbInfoTimer = nullptr;
    std::atomic<bool> isScanTaskFinish{true};
    std::atomic<bool> isUsbCacelScan{false};
    std::atomic<bool> isScanRetRunning{false};
};
