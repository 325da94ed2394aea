#pragma once

// The one object through which the scanning client talks to the chosen
// device. It lives in the GUI thread; the scan and cancel tasks run on the
// global thread pool and share its flags (atomics) and its texts and session
// pointer (guarded). It owns the status thread with its worker and reports to
// the main window through its signals.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

#include "protocol/deviceerrortexts.h"
#include "protocol/enlargenotice.h"
#include "protocol/guarded.h"
#include "protocol/scanrequest.h"
#include "protocol/statuspolltiming.h"
#include "scanset/kozuscannerparam.h"

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class KozuMfpBaseResult;
class KozuMfpClinet;
class KozuMfpGetConfigResult;
class KozuMfpGetDeviceStateResult;
class KozuMfpGetFileResult;
class KozuMfpScanStartParam;
class QThread;
class QTimer;
class threadGetScanFile;
class threadGetScanStatus;
class tiffCovert;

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
    // chooser, after polling was stopped; the old device's session goes.
    // Always true.
    bool init(QString const& strDeviceInfo);
#else
    void init();
#endif
    void setTestMode(bool isTest);

    // Status polling: start a run (network devices), stop and wait for it,
    // and stop, wait and drop the own session (window close, device change,
    // before a scan).
    void startQueryTh();
    void stopQueryTh();
    void exitWithStopThQuery();
    // The main window's report of a USB arrival (`bInsert`) or removal
    // (`isScan`: a scan runs), in both builds.
    void usbExit(bool isScan, bool bInsert);
    // The pauses of the status worker's loops; tests shorten them.
    void setStatusPollTiming(const kozu::scanner::StatusPollTiming& timing);

    // The cancel task (global thread pool): asks the device to cancel the
    // running scan; true when it confirmed. `counts` is only logged.
    bool cacelScanWithThread(int counts);
    // The end handling of every scan task: releases or keeps the USB session,
    // restarts polling when asked and where the connection has it, and
    // returns `result`.
    bool scanFailRetWithThreadRestart(bool restartPolling, bool result);

    // ---- The scan task (global thread pool) -------------------------------
    // One scan from the caller's record to the list of result files; empty
    // on every failure. `deviceInfo` empty means that no device is chosen.
    QVector<QString> startScanTh(KozuScannerParam* pScan, const bool& bSet, const QString& dstPath,
                                 const QString& deviceInfo);
    // The device exchange of one task; true when the device delivered the
    // scan without error. Called by startScanTh.
    bool _start();

    // Conversions after the scan, on the scan task's thread. External
    // programs get argument lists and bounded waits; sources go only after
    // every output was verified.
    bool bDoCovert1200DpiPic(const QVector<QString>& files, QString dstPath, QString fileFormat,
                             QVector<QString>& outFiles);
    // The image tool of the 1200 dpi conversion (by default magick/magick.exe
    // in the program folder) and the bound of each of its runs; checks put
    // fakes and shorter bounds in.
    void setImageTool(const QString& program) {
        imageTool.set(program);
    }
    void setImageToolWaitMs(int ms) {
        imageToolWaitMs = ms;
    }
    // The JPEG pages of a PDF; the PDF alone when the pages could not all be
    // made (it is then kept).
    QVector<QString> convertPdfToJpg(QString pdfPath, QString resolution);
    int getPdfPages(QString pdfPath);
    void delFiles(QVector<QString> files);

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
    // A conversion of the scan's files could not create the PDF `path`.
    // Emitted on the thread that converts.
    void sendCannotOpenFile(QString path);
    // What the user is to be told about the scan's files once they are
    // listed (the 1200 dpi output kept at 600 dpi). Emitted by the scan task,
    // before it returns its list.
    void sigSendScanNotice(QString text);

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
    friend class ProtocolClientTestPeer;

    // TCP port of the device's message service.
    static constexpr int kDevicePort = kozu::scanner::kStatusDevicePort;

    // Polling bookkeeping. A requested run stays open until the worker's
    // report that its call has ended reaches this object, after every state
    // of that run.
    void countQueryRequest();
    void onQueryRunDone();
    bool queryRunMayBeOpen() const;
    // Waits until polling has stopped: its stop result came, or no requested
    // run is open. Bounded; at the bound it goes on as if stopped. False then.
    bool waitQueryStopped(int stepMs, bool logSteps);
    // Waits until `done` holds, `stepMs` at a time with events running; false
    // when `boundMs` (0: none) ran out first.
    static bool waitFor(const std::function<bool()>& done, int stepMs, int boundMs,
                        const char* stepLog = nullptr);
    // The scan task's pause of polling before it talks to the device.
    bool pauseQueryForScan();
    // The scan task's session: the existing one or a new one, under the guard.
    KozuMfpClinet* scanSessionForExchange();
    // The existing session or a new one; the caller holds mutexScanSession.
    // `made` tells whether it is new.
    KozuMfpClinet* sessionOrNewLocked(bool* made = nullptr);
    // Hands a state to the main window, or deletes it when nobody receives
    // it (no receiver, or this object is being destroyed).
    void relayState(KozuMfpGetDeviceStateResult* state, bool restart);
    // Stores the state's page source size in OriginalSize (the feeder's
    // wins over the platen's when both are known) with the given log lines;
    // `sizeLog` adds the line with the size kept.
    static void noteOriginalSize(const KozuMfpGetDeviceStateResult& state,
                                 const char* platenLog = "is 玻璃台",
                                 const char* feederLog = "is 送稿器", bool sizeLog = true);
    // The own session of the status side, made when there is none; null when
    // a USB cancel holds the session.
    KozuMfpClinet* ownSessionForState();
    // Drops the session; `disconnect` false deletes it without closing it
    // first.
    void dropOwnSession(bool disconnect);
    // Drops the session unless a USB cancel holds it; the check and the drop
    // are one step under the guard.
    enum class SessionDrop { Dropped, NoSession, HeldByCancel };
    SessionDrop dropSessionUnlessCancelling();
    // The end handling of a USB session connection: waits while a USB cancel
    // holds the session, then drops it.
    void dropUsbSessionAfterCancel(bool continueMode);
    // The two roads of the cancel task: the reply to the cancel, or null when
    // the task already ended without one (it then returns false).
    std::unique_ptr<KozuMfpBaseResult> cancelOverUsb();
    std::unique_ptr<KozuMfpBaseResult> cancelOverNet();
    bool isUsbSessionWord() const;

    // Pieces of the scan task.
    // The device family and the modes a task's request and conversions
    // follow, read once per task: the status side may rename the device
    // (the set-up of its first report) while the task runs.
    kozu::scanner::ScanRequestFacts scanTaskFacts() const;
    kozu::scanner::ScanRequestNotes fillScanRequest(KozuScannerParam& caller,
                                                    const kozu::scanner::ScanRequestFacts& facts);
    // Every way out of an exchange but a continue page: ends a continuous
    // chain, then the end handling.
    bool endExchange(bool restartPolling, bool result);
    // Drops the session of a network exchange. Every exchange ends so,
    // before its end handling, which may restart polling: from then on the
    // status side's reports take the session (or make one) on the GUI
    // thread, and the task must no longer touch it.
    void releaseNetSession();
    // The library call that this task's mode asks for; the received files
    // land in `files`.
    KozuMfpGetFileResult* requestScan(KozuMfpClinet* session, QVector<QString>& files);
    // Reports a result with a code other than 0; false for code 268 and for
    // a device that is gone, whose exchange then ends without the scan time.
    bool reportScanFailure(KozuMfpGetFileResult& result, KozuMfpClinet* session);
    // A network device that takes no connection any more after an exchange
    // that lost its link: the failure is the device's loss.
    bool networkDeviceGone() const;
    QVector<QString> scanResultFiles(KozuScannerParam& caller,
                                     const kozu::scanner::ScanRequestFacts& facts);
    QVector<QString> collectScanFiles(const KozuScannerParam& caller,
                                      const QVector<QString>& received);
    QVector<QString> convertForSkarn(const KozuScannerParam& caller, QVector<QString> result,
                                     bool& madePdf);
    // Joins the pictures into one PDF; on success the pictures go and the
    // PDF is the result.
    bool joinIntoPdf(QVector<QString>& result);
    // Lets `covert`'s warning that it could not create a file reach the main
    // window through sendCannotOpenFile.
    void forwardConvertWarnings(tiffCovert& covert);
    void emitScanErrMsg(const QString& text, int code);
    // Tells the user that the 1200 dpi output was not made and the 600 dpi
    // pages are kept (`kept` says as what); `missingTool` names a missing
    // image tool.
    void tell1200DpiNotMade(const QString& missingTool = QString(),
                            kozu::scanner::KeptPages kept = kozu::scanner::KeptPages::AsAsked);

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
    // The one guard of the session pointer and the received files: taken to
    // replace, delete or (from another thread) use the session, and for every
    // access to vecDstFiles. Held only for short steps, never across a
    // library operation or a wait.
    mutable QMutex mutexScanSession;
    std::atomic<KozuMfpClinet*> pMfpClinet{nullptr};
    kozu::scanner::Guarded<QString> strDstPath;
    QVector<QString> vecDstFiles;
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
    // Set when polling is told to stop, cleared when a run is requested: a
    // state report that was under way then is stale, and the session it
    // would use may belong to a scan task by the time it arrives.
    std::atomic<bool> isQueryStopAsked{false};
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
    // A scan task started through getStartScanTask is running.
    std::atomic<bool> isSlotScanRunning{false};

    // Requested polling runs whose end has not reached this object yet, and
    // the lock that keeps it and isStopThQuery in step.
    int iQueryRunsOpen = 0;
    mutable QMutex mutexQueryRuns;
    // Set by the destructor: pending state reports are only released.
    std::atomic<bool> isClosing{false};
    // The image tool and its bound (0: the default); see setImageTool.
    kozu::scanner::Guarded<QString> imageTool;
    std::atomic<int> imageToolWaitMs{0};
};
