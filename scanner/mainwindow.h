#pragma once

// The client's top window: a frameless, skinned main window with the tool
// column, the picture panels, the scan panel and the device status fields.
//
// Construction builds the form and applies the frame and the skin; init()
// then reads the window's ini settings, takes the protocol client and the
// settings dialog, wires them to the window and loads the scan settings. The
// close handling stops what runs for the window (push scan, the settings
// dialog, status polling) before the window goes; a close request while a
// scan runs is refused for a while, and a close that goes through during a
// scan first cancels the scan and waits, within a bound, for its task to end.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "devicestatustexts.h"
#include "kozumfpresults.h"
#include "look/framelessmouse.h"
#include "maintexts.h"
#include "picnameinfos.h"
#include "scanset/kozuscannerparam.h"
#include "thtcpheart.h"

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class QAction;
class QGraphicsScene;
class QLabel;
class QListWidgetItem;
class QMessageBox;
class QTranslator;
class QStandardItemModel;
class QTcpServer;
class QThread;
class QTimer;
class formShowPushScanRet;
class pushScanRecvFile;
class kozuPixItem;
class wrapDelegate;
class formScanContiue;
class formCacelScan;
#if KOZU_WINDOWS_BUILD
class formScanTips;
class formPortChoose;
#endif
class protocolClient;
class setting;
#if !KOZU_WINDOWS_BUILD
class linuxUsbHotPlug;
#endif
class thCreateOcr;
class picThread;
class Ui_MainWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Second-stage set-up with the chosen device's info string (empty when
    // none). False when the main ini, the scan-settings ini or the settings
    // dialog cannot be set up; the start-up then ends with exit code 3.
    bool init(QString const& deviceInfo);

    // Splits a "type;name;address" device info string into the connection
    // members; fewer than three fields change nothing.
    void checkConnectType(QString deviceInfo);

    // Visibility, style-sheet switch and text set of the language; then the
    // form's texts through the language's translation file, which stays
    // installed while the window lives (the window's later texts through
    // tr(), such as its file dialogs', come from it too).
    void initLanguageShow();
    void initUiShow();

    // The window's settings in the main ini; false when the file is missing.
    bool initIniCfg(QString cfgPath);
    // The scan settings at start; false when the file is missing.
    bool initIniScanSetCfg(QString path);

    // A warning box with the window as parent and one OK button.
    void showMessagebox(QString title, QString text);

    // The frame's cursor zones (column 1 to 3; zone 11 to 33).
    int CalCursorCol(QPoint p);
    int CalCursorPos(QPoint p, int col);
    void setCursorShape(int zone);

    // The scan task that the scan job runs on the global thread pool, and how
    // to ask it to stop. Without a stop function the protocol client's cancel
    // task is used. A close during a scan uses both.
    void setRunningScanTask(QFuture<void> task, std::function<void()> requestCancel = {});
    // The drive letter of a volume unit mask: 'A' for bit 0, '[' when none
    // of the 26 drive bits is set.
    static char firstDriveFromMask(unsigned long unitMask);
#if !KOZU_WINDOWS_BUILD
    // The USB hot-plug watcher of the device in use; null until
    // registerLinuxUsbDevice and after the close.
    linuxUsbHotPlug* usbHotPlug() const {
        return pUsbHotPlug;
    }
#endif
    bool usbNotifyRegistered() const {
        return bUsbNotifyRegistered;
    }

    // Bound of the close's wait for a running scan task to end.
    void setCloseScanWaitMs(int ms) {
        m_closeScanWaitMs = ms;
    }

    // What the template and output-folder buttons do once their file dialog
    // has answered (an empty answer is a cancelled dialog).
    void openScanSetTemplate(const QString& path);
    void saveScanSetTemplate(QString path);
    void useOutputFolder(const QString& folder);

    // State for the other parts of the window and for checks.
    const stMainUiLanguageShow& languageTexts() const {
        return stLanguageShow;
    }
    QString uiLanguage() const {
        return strUiLanguage;
    }
    QString deviceInfo() const {
        return strDeviceInfo;
    }
    QString connectType() const {
        return strConnectType;
    }
    QString deviceIp() const {
        return strDeviceIp;
    }
    QString deviceMac() const {
        return strDeviceMac;
    }
    QString usbVid() const {
        return strUsbVid;
    }
    QString usbPid() const {
        return strUsbPid;
    }
    QString shortName() const {
        return strShortName;
    }
    QString outPutPath() const {
        return strOutPutPath;
    }
    QString testMode() const {
        return strTestMode;
    }
    QString testCfgName() const {
        return strTestCfgName;
    }
    QString testOutPicName() const {
        return strTestOutPicName;
    }
    QString openPushScan() const {
        return strOpenPushScan;
    }
    QString portUiMode() const {
        return strPortUiMode;
    }
    bool idScanOn() const {
        return bIDScan;
    }
    bool pushScanOn() const {
        return isPushScanOn;
    }
    // Push scan: the listening port, the heartbeat's last connection report
    // (0 connecting, 1 failed, 2 connected) and the result window.
    quint16 pushScanPort() const {
        return iPushScanPort;
    }
    int tcpHeartConnect() const {
        return iTcpHeartConnect;
    }
    bool pushScanListening() const;
    formShowPushScanRet* pushScanResultWindow() const {
        return pFormShowPushScanRet;
    }
    // Where the listening port comes from (by default a number drawn from
    // the push port range); checks hand in a port they hold.
    void setPushPortDraw(std::function<int()> draw) {
        m_drawPushPort = std::move(draw);
    }
    // Shorter heartbeat timers for checks; used by the next start.
    void setTcpHeartTiming(const kozu::scanner::heart::HeartTiming& timing) {
        m_tcpHeartTiming = timing;
    }
    int closeCount() const {
        return iCloseCount;
    }
    int cancelRetryLimit() const {
        return iCacelScanMaxCount;
    }
    int cancelRetryCount() const {
        return iCacelScanCount;
    }
    bool cancelRetrying() const;
    int cancelRetryIntervalMs() const;
    // The interval unit of the cancel's retry timer (1 ms a unit by
    // default); checks shorten it.
    void setCancelRetryUnitMs(double unitMs) {
        m_cancelRetryUnit = unitMs;
    }
    pScannerParam scanParamEn() const {
        return pScanParamEn;
    }
    pScannerParam scanParamCh() const {
        return pScanParamCh;
    }
    const kozu::scanner::FramelessFrame& frame() const {
        return m_frameless.frame();
    }

    // The device's error bits as words: Chinese, English and Russian over the
    // common bit assignment, and the GQ family's own assignment in Chinese.
    static QString GetDeviceErrDesc(TrayCurPages pages, int errorBits, QString const& serviceText);
    static QString GetDeviceErrDescEn(TrayCurPages pages, int errorBits,
                                      QString const& serviceText);
    static QString GetDeviceErrDescRussian(TrayCurPages pages, int errorBits,
                                           QString const& serviceText);
    static QString GetDeviceErrDescJ958(TrayCurPages pages, int errorBits,
                                        QString const& serviceText);
    // Display name of a paper size the device names in SNMP media style.
    QString GetSnmpPaperSizeName(QString const& mediaName);

    // Installed-tray mask of the device's configuration (bit 0 tray 1 ...
    // bit 3 tray 4) and its colour kind (1 colour, 2 monochrome, 0 unknown).
    static int iTraySelect;
    static int iDeviceType;
    // The colour models, joined by ';': a model that occurs in it is a colour
    // device.
    static const QString colorDevice;

signals:
    void sendScanParEn(pScannerParam param);
    void sendScanParCh(pScannerParam param);
    void senScanSetToShow(pScannerParam paramEn, pScannerParam paramCh);
    void doStartCreateOcr();
    void doStopCreateOcr();
    void sendScanCotinueUiResult(bool isEnd);
    void sendStartScan(pScannerParam pScan, bool bSet, QString dstPath, QString deviceInfo);
    void sendRestartDevice();
    void sigUsbExit(bool isScan, bool bInsert);
    void sigStopTcpHeart();
    void sigStartTcpHeart();
    void sigSetUiPushScan(bool bWork);
    void sigSetContinueEnable(bool bSet);
    void sigSetScanCounts(QString strSubFix, bool bAdd);
    void sigSetUiIDScanEnabled(bool bEnabled);
    void sigIDScanDoSencondScan();
    void sigSetPortUiShow(QString mode);
    void sigUpdatePushScanFileName(QString name);
    // The background switch's and the tone curves' requests; nothing in the
    // window sends them.
    void sendBackSwitchImage(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg);
    void sendToneCureImage(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg);

public slots:
    // A USB arrival (true) or departure (false) of the device in use, from
    // the hot-plug watcher's thread.
    void deviceHotplugSlot(bool isAttached);

    void onMinimizeClicked();
    void onMaximizeClicked();

    // From the settings dialog.
    void getTestMode(bool testMode);
    void slotGetSetUiMsgShow(QString str);
    void getScanerSetting(pScannerParam paramEn, pScannerParam paramCh);
    void getPicName(QString str, PicNameInfos picInfos);
    void getScanBtnIsUse(bool bUse);
    void getCutSize(QRect rect, QSize size);
#if KOZU_WINDOWS_BUILD
    void slotIDScan(bool bIDScan);
    // From the connection chooser: the device chosen there replaces the one
    // in use. False when a scan runs (nothing changes) or the settings dialog
    // refuses the new device.
    bool slotGetPortUiResult(QString strUseType, QString strType, QString strOriInfos,
                             QString strShowInfos);
#endif

    // From the protocol client.
    void getScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);
    void getOutPutFilePath(QVector<QString> vecFilePath);
    void getScanWaitUi(bool isShowUi);
    void showScanContinueUi();
#if KOZU_WINDOWS_BUILD
    void slotShowScanErrMsgUi(QString strMsg, int iErrcode);
#else
    void slotShowScanErrMsgUi(QString strMsg);
#endif
    void slotCacelScanQuit(bool bStopTimer);
    void slotTimerCacelScan();
    // What the user is to be told about the running job's files (the 1200
    // dpi output kept at 600 dpi); shown once the files are listed.
    void slotScanNotice(QString text);

    // Scan progress and push scan.
    void stepOne();
    void slotInitTcpHeart();
    void slotPushScan(bool bPushScan);
    void slotTcpHeartRet(bool bWork, bool bShowUi);
    void slotPushScanReadOver(QString strFilePath);
    void slotPushScanConToSer(int iConnet);

    bool slotSaveDpi1200Pic();

private slots:
    // The device status display, fed by the protocol client.
    void getDeviceType(QString DeviceType, int traySelect);
    void getScanStatusAll(KozuMfpGetDeviceStateResult* result, bool isRestart);
    void getScanErrorCode(QString deviceCode, QString errorCode);

    // Connected by name by the form.
    void on_btnQuit_clicked();
    void on_btnClose_clicked();
    void on_btnAbout_clicked();
    void on_btnPort_clicked();
    void on_btnSet_clicked();
    void on_btnScanSet_clicked();
    void on_btnPicPath_clicked();
    void on_btnOpenCfg_clicked();
    void on_btnSaveCfg_clicked();
    void on_btnOfd_clicked();
    void on_btnOcr_clicked();

    // The OCR worker's one result of a run (mainwindow_ocr.cpp).
    void doShowCreateOcrResult(bool isOK, QString strFile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The Windows build's device-change messages; returns false so that
    // Qt's own handling goes on.
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    // Construction steps.
    void setUpFrame();
    void applySkin();
    // init steps.
    void placeOnScreen();
    void connectProtocolClient();
    void connectSettingsBeforeLoad();
    void connectSettingsAfterLoad();
    void showStatusLine(bool hasDevice);
    // The device name without its "prefix." part; a name with two or more
    // dots stays whole. `stripped` tells whether a prefix went.
    static QString withoutNamePrefix(const QString& name, bool* stripped = nullptr);
    // The status line: connection, device name, address and both versions.
    QString statusLineText(const QString& name, const QString& serverVersion) const;
    void showSettingsDialog();
#if KOZU_WINDOWS_BUILD
    // Takes the connection chooser and wires it to this window.
    void setUpPortChooser();
    QPointer<formPortChoose> pPortChoose;  // process-wide, not owned
#endif
    // The USB notifications of the device in use (mainwindow_usb.cpp).
    void registerUsbDevice();
    void registerLinuxUsbDevice();
    // Deregisters and deletes the hot-plug watcher, when there is one.
    void releaseUsbHotPlug();
    // A scan runs: the scan button does not show its idle text.
    bool scanShownRunning() const;
    void showUsbConnected(const QString& connectWord);
    void showUsbDisconnected(const QString& connectWord);
    void showUsbUnpluggedBox();
#if KOZU_WINDOWS_BUILD
    void handleDeviceChange(std::uintptr_t event, const void* record);
    void usbInterfaceArrived(const QString& path);
    void usbInterfaceRemoved(const QString& path);
#else
    linuxUsbHotPlug* pUsbHotPlug = nullptr;  // child of the window
#endif
    // The close handling's stop of a running scan.
    void stopRunningScanTask();
    // The status display's steps, each with mutexStatus held by the caller.
    void showDeviceTypeLocked(const QString& deviceType, int traySelect);
    void showDeviceStateLocked(const KozuMfpGetDeviceStateResult& result, bool isRestart);
    void showStateMissingLocked();
    // The state line's text for `state` ("<device state>:<state>"), and that
    // text shown in the line from its start.
    QString workStateText(const QString& state) const;
    void showWorkState(const QString& state);
    // The progress bar back to its start and its timer stopped.
    void stopScanProgress();
    void showPendingState();

    std::unique_ptr<Ui_MainWindow> ui;
    std::unique_ptr<QTranslator> m_translator;  // installed by initUiShow

    protocolClient* pProtocolClient = nullptr;  // process-wide, not owned
    setting* pSetting = nullptr;                // process-wide, not owned
    QTimer* pProgressTimer = nullptr;           // child of the window
    QTimer* pInitTcpHeartTimer = nullptr;       // child of the window until it fired
#if !KOZU_WINDOWS_BUILD
    QTimer* pDpi1200Timer = nullptr;           // child of the window
    std::unique_ptr<QLabel> pStatusTextLabel;  // holds the status text; never shown
#endif

    // The two scan parameter records: the window's own pair, and the pair in
    // use, which the settings dialog may replace by the records it edits.
    std::unique_ptr<KozuScannerParam> m_ownParamEn;
    std::unique_ptr<KozuScannerParam> m_ownParamCh;
    pScannerParam pScanParamEn = nullptr;
    pScannerParam pScanParamCh = nullptr;
    bool bHaveScanParam = false;

    // The device in use.
    QString strDeviceInfo;
    QString strConnectType;
    QString strDeviceIp;
    QString strDeviceMac;
    QString strUsbVid;
    QString strUsbPid;
    QString strShortName;

    // Language, folders and ini-backed settings.
    QString strUiLanguage;
    QString strGqModels;
    QString strAppDir;
    QString strOutPutPath;
    QString strTestMode;
    QString strTestCfgName;
    QString strTestOutPicName;
    QString strOpenPushScan;
    QString strPortUiMode;
    stMainUiLanguageShow stLanguageShow;

    QRect rectScreen;
    QPalette paletteRed;
    QPalette paletteBlack;
    // The status line's font as the form gives it; the line goes back to it
    // when a device is in use again after a loss told in a larger font.
    QFont statusLineFont;
    // The device's loss (mainwindow_deviceloss.cpp): one loss, one box that
    // says the device is disconnected. A loss reported while a box about the
    // device is open (a scan's error, the push link's end) is told in that
    // box; later reports of the same loss show none.
    void tellDeviceLoss(const QString& text);
    // Runs a box about the device; a loss reported meanwhile is told in it.
    void execDeviceNotice(QMessageBox& box);
    // The Linux build leaves the window when its device is gone: at once,
    // or when the box about the device that is open now has been answered.
    void closeAfterDeviceLoss();
    // The status fields of a device that is gone.
    void showDeviceDisconnected();
    // The device answered again: the loss hints go.
    void clearDeviceLoss();
    // The push link died: a device that takes no connection any more is
    // gone, and that is what the one box says.
    bool pushLinkLostWithDevice();
    bool m_deviceLossTold = false;
    QPointer<QMessageBox> m_deviceNoticeBox;
    bool m_closeAfterDeviceNotice = false;
    // What the status line showed when the last scan job started; a failed
    // job that got no other word shows it again.
    QString m_workStatusBeforeScan;
    // The status line at the end of a job: the idle word after a success
    // (not over a loss in the Windows build), after a failure what the
    // failure said.
    void showStatusAfterScan(bool succeeded);

    // Close requests so far; never reset.
    int iCloseCount = 0;
    // The scan cancel (mainwindow_cancel.cpp): the dialog, the retry timer
    // (a child of the window), the retries since the first click of a cancel
    // and their limit.
    void waitForScanCacelFinish(QFuture<bool> const& future);
    // Ends a running cancel: the dialog closes, the retry timer stops and
    // the cancel button is usable again.
    void endCancel();
    formCacelScan* pFormCacelScan = nullptr;  // process-wide, not owned
    QTimer* pCacelScanTimer = nullptr;
    int iCacelScanMaxCount = 10;
    int iCacelScanCount = 0;
    double m_cancelRetryUnit = 1.0;
    bool bUsbNotifyRegistered = false;

    // Scan-job state the window keeps for the settings dialog's reports.
    bool isPushScanOn = false;
    bool bIDScan = false;
    bool bScanBtnUse = true;
    QString strPicName;
    PicNameInfos stPicInfos;
    QRect rectCut;
    QSize sizeCutView;

    // The picture list (thumbnails, attribute table, preview) of the last
    // result. The scan job stores its files and calls startImageProc; a job's
    // start, a device change and the delete button call clearAllPic.
public:
    bool startImageProc(QString firstFilePath);
    void clearAllPic();
    // Members of the picture list, the preview and the attribute table
    // (mainwindow_pictures*.cpp, mainwindow_preview*.cpp).
    void getMatImages(cv::Mat mat, QString codeName, QString imageName, int index, int mode);
    void intoList(QString codeName, QString imageName, cv::Mat mat, int index, int mode);
    // getMatImages for a matrix that is the list's own already (no copy).
    void listMatImage(cv::Mat owned, QString codeName, QString imageName, int index, int mode);
    void getListToShows(int index);
    void getListToShows();
    void showListItem(cv::Mat mat, QString imageName, QString codeName, int index);
    void showItemImage(cv::Mat mat, QString imageName, QString codeName);
    void initPicAttributes();
    void showTableView(cv::Mat mat, QString codeName, QString imageName, int row);
    void clearPicAttributes();

public slots:
    void autoShowFirstImage();
    void showMousePos(QPointF pos, QColor colour, double scale);

public:
    // One picture file from the disk as the list's only entry, in local-
    // picture mode (the preview and the turns then use that file). False
    // when it cannot be read; the open button ignores the result.
    bool startImageProcLocal(QString path);
    bool localPictureMode() const {
        return isLocalPic;
    }
    // Copies a file to a file or into a folder. The copy goes to a temporary
    // name beside the target and replaces the target only when it is whole;
    // an existing target is replaced only with `cover` set. True when copied
    // or when source and target are the same file.
    bool copyFileToPath(QString src, QString dst, bool cover);

    // The file dialogs of the open and save buttons; an empty answer is a
    // cancelled dialog. Checks put answers of their own in place.
    using FileDialogAsk = std::function<QString(QWidget* parent)>;
    void setFileDialogs(FileDialogAsk askPicture, FileDialogAsk askFolder);
    // The clock that names the save's folder.
    void setSaveClock(std::function<QDateTime()> clock) {
        m_saveClock = std::move(clock);
    }

private slots:
    void on_listWidgetImages_itemClicked(QListWidgetItem* item);
    void on_btnOpenFile_clicked();
    void on_btnSaveFile_clicked();
    void on_btnDelFiles_clicked();
    void on_btnLeftFlip_clicked();
    void on_btnRIghtFlip_clicked();
    void on_btnReset_clicked();

private:
    friend class MainWindowPicturesTest;
    friend class MainWindowResultsTest;
    // The save's output folder "<folder>/Scan_output_<time>", made new; a
    // folder of that name already there gets a number. Empty when none
    // could be made.
    QString makeSaveFolder(const QString& folder, const QString& timeText);
    FileDialogAsk m_askPicture;
    FileDialogAsk m_askFolder;
    std::function<QDateTime()> m_saveClock;
    // The picture area's start state, taken by init.
    void initPictureArea();
    // A quarter turn of the current picture's file and list entry.
    void turnCurrentPicture(bool left);
    // Opens the PDF result with the desktop's application; a box when none.
    void openPdfResult();
    // Empties the per-picture lists.
    void clearPictureLists();

    QString dstFileBaseName;
    QString dstFileSuffix;
    int iPicScale = 1;
    QList<cv::Mat> listPreImagesMats;
    QList<QString> listCodeNames;
    QList<QString> listImageNames;
    QList<QImage> listQImages;
    QList<QString> listCurImageNames;
    QList<QString> listLightValues;
    int iCurPicIndex = 0;
    QImage qImageSrc;
    QString strLocalPicPath;
    cv::Mat matLocalPic;
    QGraphicsScene* picScene = nullptr;  // owned; owns picItem
    kozuPixItem* picItem = nullptr;
    cv::Mat matCurPic;
    QPixmap pixmapSrc;
    QPixmap pixmapCV;
    QTransform viewMatrix;
    QStandardItemModel* picAttrModel = nullptr;  // owned
    wrapDelegate* pLabelDelegate = nullptr;      // owned
    wrapDelegate* pValueDelegate = nullptr;      // owned
    // Deletes the owned scene, model and delegates above when the window
    // goes (its deleter knows their types; this header does not).
    std::shared_ptr<void> m_pictureAreaOwner;
    void ownPictureArea();
    // Counts the emptyings of the list, so that a list being filled notices
    // one that happened during its pauses.
    int m_pictureListRound = 0;
    // Where the shown picture came from: its file, the TIFF page (-1: not a
    // TIFF page) and the box it was decoded into (empty: its own size).
    struct PreviewSource {
        QString path;
        int tiffPage = -1;
        QSize box;
    };
    struct PreviewDecoded {
        QImage image;
        QSize fullSize;  // the picture's own size
    };
    // The view's size in device pixels: the box previews are decoded into.
    QSize previewBox() const;
    // Decodes the source on a thread of its own (the window goes on
    // meanwhile): reduced to the box, keeping its aspect, when it is larger.
    static PreviewDecoded decodePreview(const PreviewSource& source);
    // Puts the shown picture in at its own size, when it was shown reduced;
    // the view keeps showing the same part at the same size.
    void showFullPreview();
    PreviewSource m_previewSource;
    // Counts the previews asked for, so that a decode that was overtaken by
    // a later one is dropped.
    int m_previewRound = 0;
    // Thumbnails made with the list's reading, by row; the thumbnail maker
    // uses them instead of scaling the row's matrix itself.
    QVector<QImage> m_readyThumbnails;

private:
    QVector<QString> vecOutFilePaths;
    QString strScanFilePath;
    bool isLocalPic = false;

    // The scan job: start, wait, result and the continuous platen chain.
    // The task that runs one scan on the global thread pool with a copy of
    // the record, the output folder and the device info string; tests put a
    // task of their own in place of the protocol client's.
public:
    using ScanTaskRunner =
        std::function<QVector<QString>(KozuScannerParam record, QString dstPath, QString device)>;
    void setScanTaskRunner(ScanTaskRunner runner) {
        m_scanTaskRunner = std::move(runner);
    }
    // Runs one scan job; returns when its result has been handled.
    void startScanTimer();
    // Waits for the scan future in a nested event loop and hands its result on.
    void waitForScanFinish(QFuture<QVector<QString>> const& future);
    // State of the scan job for the other parts of the window and for checks.
    const QVector<QString>& scanFiles() const {
        return vecOutFilePaths;
    }
    int idScanType() const {
        return iIDScanType;
    }
    QString scanFirstFile() const {
        return strScanFilePath;
    }
    bool continueEnd() const {
        return isContinueEnd;
    }
    int scanFailCount() const {
        return iScanFailCount;
    }
    bool cropPending() const {
        return isCutPic;
    }
    bool scanJobRunning() const {
        return m_scanJobDepth > 0;
    }
    // No scan may start from the window: a scan job runs, or the continue
    // dialog waits for its answer.
    bool scanStartBlocked() const;
    // Makes the output folder when it is missing; false (after a message
    // that names the folder) when it cannot be made or takes no file.
    bool makeOutputFolderReady();
    // Where the scan self-test reads its configuration file; the program
    // folder unless a check hands in a folder of its own.
    void setTestConfigFolder(const QString& folder) {
        m_testConfigFolder = folder;
    }

public slots:
    void getUiChooseResult(QString str);

#if KOZU_WINDOWS_BUILD
    // The identity-card scan (mainwindow_idscan.cpp): the tips before each
    // side, and the join of the two sides into one picture.
public:
    bool idScanjpgCovert();
    // Enlarges the JPEG file at `path` by `scale` ("200%", "300%") with the
    // image tool; true only when the tool ended with 0, its output exists and
    // replaced the file.
    bool resizePic(QString path, QString scale);
    // The image tool (by default magick/magick.exe in the program folder)
    // and the bound of its run; checks put fakes and shorter bounds in.
    void setImageTool(const QString& program) {
        m_imageTool = program;
    }
    void setImageToolWaitMs(int ms) {
        m_imageToolWaitMs = ms;
    }
    bool idScanTipsWaiting() const {
        return m_idScanTipsWaiting;
    }

public slots:
    void slotIDScanUiExit(bool bScan);
    void slotIDScanDoSencondScan();

private slots:
    // The tips window was closed without its button: the card is given up.
    void slotIDScanTipsClosed();

private:
    // Shows the tips with `text` and waits for the user. False when the
    // card was given up (the tips closed without the button, or the window
    // closing).
    bool waitForIdScanTips(const QString& text);
    // The identity-card step before a job; false when the card was given up
    // at the front tips.
    bool idScanFrontStep();
    // The window back at rest after a card given up before its front job.
    void restoreAfterIdScanGivenUp();
    void connectIdScanTips();

    bool isIDScanTipsExit = false;
    formScanTips* pFormScanTips = nullptr;  // process-wide, not owned
    bool m_idScanGivenUp = false;
    bool m_idScanBackGivenUp = false;
    bool m_idScanTipsWaiting = false;
    QString m_imageTool;
    // Bound of the image tool's start and of its run.
    static constexpr int kImageToolWaitMs = 30000;
    int m_imageToolWaitMs = kImageToolWaitMs;
#endif

private slots:
    void on_btnScan_clicked();
    void on_btnCancelScan_clicked();

private:
    void runScanTask();
    void handleScanFailure();
    void endScanJob();
    // The job's notices: kept until its files are listed, then shown in one
    // box (or with the box of a file the list cannot open).
    void addScanNotice(const QString& text);
    void showScanNotice();
    // `text` with the pending notices before it; they are told then.
    QString withScanNotice(const QString& text);
    void cropFirstPage(int resolution);
    void runSelfTest();
    void showScanTestResult(int result);
    void connectContinueDialog(bool on);
    void startNextSeriesStep();
    // The next step of a continuous platen series: the job the user
    // started goes on, so a loss of its device told before the answer
    // stays told and its failure shows no second box.
    void startSeriesStep();
    // The scan button is usable when the settings allow it and a scan may
    // start.
    void refreshScanButton();

    ScanTaskRunner m_scanTaskRunner;
    QString m_scanNotice;
    QString m_testConfigFolder;
    QFuture<QVector<QString>> futureScan;
    QString strLastFileName;
    QString strPicSuffix;
    formScanContiue* pFormScanContiue = nullptr;  // process-wide, not owned
    bool isContinueEnd = false;
    bool isCutPic = false;
    // Set when an error switched the source from "auto" to the platen, so
    // that the failed job is tried once more there.
    bool bPlatenRetryPending = false;
    int iIDScanType = 0;
    int iScanErrCode = -1;
    int iScanFailCount = 0;
    int m_scanJobDepth = 0;
    // An answer of the continue dialog that came while the step before was
    // still ending: its step starts when that job has ended.
    bool m_nextStepPending = false;
    // Set by startSeriesStep for the job start that follows at once.
    bool m_seriesStepStarting = false;

    // The running scan task and its stop, for the close handling.
    QFuture<void> m_scanTask;
    std::function<void()> m_requestScanCancel;
    int m_closeScanWaitMs;
    bool m_waitingForScanEnd = false;
    // Set once a close of the window has gone through.
    bool m_windowClosing = false;

    // Held while the status fields are updated; nothing that can run a
    // nested event loop (message box, settings set-up) runs while it is held.
    QMutex mutexStatus;
    // A state that arrived while getDeviceType set up the settings dialog
    // (whose rule messages run an event loop); shown when the set-up ends.
    bool bDeviceSetUpRunning = false;
    bool bHavePendingState = false;
    bool bPendingRestart = false;
    std::unique_ptr<KozuMfpGetDeviceStateResult> pPendingState;

    // Push scan (mainwindow_pushscan.cpp). The heartbeat thread and object
    // belong to one switching-on; the server is a child of the window; each
    // receiver belongs to one connection and is released when it ends.
    void acceptPushConnections();
    void releasePushReceiver(pushScanRecvFile* receiver);
    void stopTcpHeartThread();
    void closePushServer();
    void showPushScanDisconnect();
    // Ends what push scan holds when the window goes, without waiting for
    // reports.
    void releasePushScan();
    QThread* qthTcpHeart = nullptr;
    thTcpHeart* pTcpHeart = nullptr;
    QTcpServer* pTcpServer = nullptr;
    pushScanRecvFile* pPushScanRecv = nullptr;
    quint16 iPushScanPort = 0;
    std::function<int()> m_drawPushPort;
    int iTcpHeartConnect = 0;
    formShowPushScanRet* pFormShowPushScanRet = nullptr;  // no parent; deleted with the window
    kozu::scanner::heart::HeartTiming m_tcpHeartTiming;

    // OCR to searchable PDFs (mainwindow_ocr.cpp; Linux flavour). The worker
    // and its thread have no parent; the thread starts with the first run
    // and is stopped and waited for when the window closes or goes.
    friend class MainWindowOcrTest;
    friend class MainWindowOfdTest;
    void setUpOcrWorker();
    void stopOcrWorker();
    // Shows which of the engine's data files are missing, naming each;
    // false when none is.
    bool showOcrDataMissing();
    thCreateOcr* ocrWorker = nullptr;
    QThread* ocrThread = nullptr;
    bool isOcrRunning = false;

    // The light-and-sharpness adjustment (mainwindow_adjust.cpp). The worker
    // is built with the window, starts with init and is stopped and waited
    // for when the window closes or goes.
public slots:
    void recvShowPicSignal(QImage image);

public:
    picThread* pictureWorker() const {
        return m_picThread.get();
    }

private slots:
    void on_hSliderLight_sliderReleased();
    void on_hSliderSharpness_sliderReleased();

private:
    friend class MainWindowAdjustTest;
    void lightSharpnessImage();
    void startPictureWorker();
    void stopPictureWorker();
    std::unique_ptr<picThread> m_picThread;
    // The effect actions (noise, background switch, tone curves,
    // descreening): children of the window, in no menu, with no handler.
    void setUpEffectActions();
    QAction* acAddNoise = nullptr;
    QAction* acChangeBack = nullptr;
    QAction* acToneCurve = nullptr;
    QAction* acRemoveReticulated = nullptr;

    kozu::scanner::FramelessMouse m_frameless;
};
