#pragma once

// The scan-settings dialog: a frameless, skinned top-level window with four
// pages (scan parameters, system settings, preview, scan test), one per
// process. It edits the main window's two scan parameter records in place
// and announces every change with sendScanSetting.

#include <QColor>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

#include "look/framelessmouse.h"
#include "picnameinfos.h"
#include "scanset/kozuscannerparam.h"
#include "settingtexts.h"

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class QComboBox;
class QMouseEvent;
class settingForm;

class setting : public QWidget {
    Q_OBJECT
    // Offers value lists no built template offers yet.
    friend class SettingDeviceTest;

public:
    // The one dialog of the process, created on the first call and deleted
    // after the application's aboutToQuit.
    static setting* getInstanceEx();

    // Builds a dialog; the program takes its one dialog from getInstanceEx.
    setting();
    ~setting() override;

    setting(const setting&) = delete;
    setting& operator=(const setting&) = delete;

    // Fills the text set for the store's language, loads that language's
    // translation file from the program's folder for the form's texts, hides
    // the controls the language does not offer and puts the language and
    // skin combo boxes on the current values.
    void initLanguageShow();

    // Scales the dialog and its widgets to the screen.
    void refreshDPI();
    void changeObjectSize(const QObject& o, double f);
    void changeObjectSize(const QObject& o, double fx, double fy);

    // The frame's cursor zones (column 1 to 3; zone 11 to 33).
    int CalCursorCol(QPoint p);
    int CalCursorPos(QPoint p, int col);
    void setCursorShape(int zone);

    // Reads the naming check boxes into the naming flags.
    void checkPicName();

    // --- Set-up for the connected device -------------------------------------
    // Sets the dialog up for the device the settings store names: works out
    // the connection, picks the family's template, fills the scan page and
    // shows the records on it. A non-empty output folder also sets the texts
    // and the system page and becomes the folder a pre-scan writes to; an
    // empty one keeps the folder of an earlier set-up. False when the main ini
    // is missing (non-empty folder only) or the page could not be shown.
    bool init(const QString& outputFolder, const QString& deviceInfo);
    // The template of every device outside the single-scan family.
    void initSetUiShowEn();
    // The template of the single-scan family (the devices of the Skarn model
    // list) and the device tests that pick its variants.
    void initSKARNSetUiShowEn();
    bool checkIsMultiScan(const QString& deviceName);
    bool checkIsGQModeScan();
#if KOZU_WINDOWS_BUILD
    // -1 no new size list; 1 the new size list; 2 the duplex size list.
    int checkIsOriSizeNew();
#endif
    void clearAllMaps();
    void setIsSKARN(bool skarn);
    // Writes [Show] Dpi1200 of the main ini.
    void set1200Dpi(bool on);
    // Shows the token record on the scan page through the value maps. A value
    // the device does not offer becomes the first offered one, in both
    // records, the ini and the main window.
    bool initScanSetUiShowComn();

    // --- Scan page rules and saving ------------------------------------------
    // Write one key of [kozuScanSet]; the string form first sends the records.
    bool saveScanSetUiParamStr(QString key, QString value);
    bool saveScanSetUiParamBool(QString key, bool value);
    // No colour TIFF at 600 dpi and above on the single-scan family.
    void checkIsSupport600dpi();
#if KOZU_WINDOWS_BUILD
    // No monochrome JPEG or compact PDF outside the single-scan family.
    void checkIsSupportBlackJpg(bool showMessage);
#endif

    // --- System page -----------------------------------------------------------
    // Shows the main ini's values on the system page; removes the scan-test
    // page unless test mode is on in Chinese. False when the main ini is
    // missing.
    bool initLogManage();
    // Exports the log folder into "scan-log.zip" in `folder` and tells the
    // user how it went. True when the archive was written.
    bool exportLogsTo(const QString& folder);

    // --- Preview page ------------------------------------------------------------
    // The pre-scan's scan: the record, the output folder and the device info
    // string in, the result files out. Runs on the global thread pool.
    using PreScanTask = std::function<QVector<QString>(KozuScannerParam, QString, QString)>;
    // Replaces the protocol client's scan (and its stop of the status
    // polling) in tests; an empty task restores it.
    void setPreScanTaskForTests(PreScanTask task);
    // Makes the fresh preview record.
    void initPreScanParam();
    // Waits in a nested event loop until the pre-scan task ends, then shows
    // its first page.
    void waitForPreScanFinish(QFuture<QVector<QString>> const& future);
    // Loads and shows the first pre-scan file.
    void showPrePic();
    // Shows the preview picture with the drawn region.
    void paintEventPreView();
    // Resets the page for a new device (run by init).
    void initPreViewerUi();

    const KozuScannerParam* preScanParam() const {
        return paramPre.get();
    }
    const QVector<QString>& preScanFiles() const {
        return vecPreScanFiles;
    }
    const QPixmap* previewPixmap() const {
        return viewPixmap.get();
    }
    double previewScale() const {
        return m_scaleX;
    }
    // The drawn region in pixels of the shown picture; empty when none.
    QRect previewRegion() const {
        return m_roiRect;
    }
    // Where the shown picture lies in the preview label; empty when none.
    QRect shownPreviewRect() const;

    // --- Scan-test page ----------------------------------------------------------
    // The detection region in the template picture's pixels; false (and the
    // null rectangle) until a region has been taken.
    bool getScanTestRoi(QRect& rect);
    // Draws the check region over the shown template picture.
    void paintEventViewTest();
    const QPixmap* testPixmap() const {
        return viewPixmapTest.get();
    }
    // The taken region in pixels of the shown template; its frame colour.
    QRect testRegion() const {
        return m_roiRectTest;
    }
    QColor testRegionColour() const {
        return m_colorTest;
    }
    // The two colour tolerances as decimal texts: the positive deviation,
    // then the negative one.
    QStringList getScanTestPar();

    // State for the main window, the later pages and checks.
    bool isSkarnFamily() const {
        return isSkarn;
    }
    QString deviceInfoString() const {
        return strDeviceInfo;
    }
    QString connectType() const {
        return strConnectType;
    }
    QString usbVidPid() const {
        return strUsbVidPid;
    }
    QString outputPath() const {
        return strOutPutPath;
    }
    QString testPicPath() const {
        return strTestPicPath;
    }
    const QMap<QString, int>& fileFormatMap() const {
        return mapFileFormat;
    }
    const QMap<int, int>& resolutionMap() const {
        return mapResolution;
    }

    // State for the main window and for checks.
    pScannerParam scanParamEn() const {
        return paramEn;
    }
    pScannerParam scanParamCh() const {
        return paramCh;
    }
    const stSetUiLanguageShow& languageTexts() const {
        return m_texts;
    }
    QString languageCopy() const {
        return m_languageCopy;
    }
    bool isTextsReady() const {
        return m_textsReady;
    }
    int skinNumber() const {
        return m_skin;
    }
    QString picName() const {
        return strPicName;
    }
    PicNameInfos picNameInfos() const {
        return stPicInfos;
    }
    const kozu::scanner::FramelessFrame& frame() const {
        return m_frameless.frame();
    }

signals:
    void sendScanSetting(pScannerParam paramEn, pScannerParam paramCh);
    void sendCutRoi(QRect rect, QSize size);
    void sendPicName(QString prefix, PicNameInfos picInfos);
    void setScanBtnUse(bool bUse);
    void sendTestMode(bool bIsTestMode);
    void sigStartPushScan(bool bPushScan);
    void sigSendSetErrMsg(QString message);
    // The PDF of the system page's conversion could not be created at
    // `path`; the main window shows the warning.
    void sigCannotOpenFile(QString path);
#if KOZU_WINDOWS_BUILD
    void sigScanTips(bool bIdScan);
#endif

public slots:
    // The main window hands over its records; from then on the dialog edits
    // those.
    void getScanParEn(pScannerParam param);
    void getScanParCh(pScannerParam param);
    // Adopts a record pair (an opened template) and shows it.
    void getScanSetThenShow(pScannerParam paramEn, pScannerParam paramCh);

    // The main window keeps the system page in step with scanning.
    void slotSetPushScan(bool bWork);
#if KOZU_WINDOWS_BUILD
    void slotShowScanCounts(QString strSubFix, bool bAdd);
    void slotSetUiIDScanEnabled(bool bEnabled);
#else
    void slotShowScanCounts(QString strSubFix);
#endif
    void slotSetScanContinue(bool bSet);

    void onMinimizeClicked();
    void onMaximizeClicked();
    void onCloseClicked();

private slots:
    void on_btnSysSet_clicked();

    // Scan page.
    void on_comColorMode_currentIndexChanged(const QString& text);
    void on_comOriginalSource_currentIndexChanged(const QString& text);
    void on_comOriginalSize_currentIndexChanged(const QString& text);
    void on_comResolution_currentIndexChanged(const QString& text);
    void on_comFileFormat_currentIndexChanged(const QString& text);
    void on_comDuplexMode_currentIndexChanged(const QString& text);
    void on_comExposureMode_currentIndexChanged(const QString& text);
    void on_comExposureLevel_currentIndexChanged(const QString& text);
    void on_comCompression_currentIndexChanged(const QString& text);
    void on_comCompressionRatio_currentIndexChanged(const QString& text);
    void on_comSpecialMode_currentIndexChanged(const QString& text);
    void on_comDuplexDir_currentIndexChanged(const QString& text);
    void on_comPlatenScan_currentIndexChanged(const QString& text);
    void on_comOriginalMedium_currentIndexChanged(const QString& text);
    void on_comImpermeability_currentIndexChanged(const QString& text);
    void on_btnScanArgsSet_clicked();

    // File naming.
    void on_leSysSetFileName_textChanged(const QString& text);
    void on_checkBoxDate_clicked();
    void on_checkBoxTime_clicked();
    void on_checkBoxPicNum_clicked();

    // System page.
    void on_chLogManage_clicked();
    void on_cbLanguage_currentIndexChanged(int index);
    void on_comSkin_currentIndexChanged(int index);
    void on_chPushScan_clicked();
#if KOZU_WINDOWS_BUILD
    void on_cbIDScan_clicked();
#endif
    void on_btnCovertToPdf_clicked();
    void on_btnClearAllPics_clicked();
    void on_btnLogOut_clicked();

    // Scan-test page.
    void on_chTestMode_clicked();
    void on_btnGetTestPic_clicked();
    void on_btnGetTestPicRoi_clicked();

    // Preview page.
    void on_btnGetPreview_clicked();
    void on_btnGetRoi_clicked();
    void on_btnCancelRoi_clicked();
    void on_btnClearPreview_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applySkin();

    using TextSlot = void (setting::*)(const QString&);
    // Refills a combo box without running its slot.
    static void refillCombo(QComboBox* combo, const QStringList& items);
    // Whether 1200 dpi is offered; on 32-bit Windows 7 switches it off for good.
    bool offer1200Dpi();
    // Puts a combo box on the index its map gives for a value (a token or a
    // number); see initScanSetUiShowComn.
    template <typename Key>
    void showValue(QComboBox* combo, const QMap<Key, int>& map, const Key& value, TextSlot slot);
    // The common step of the combo-box slots: index to token, both records,
    // saved and sent. False when the box is being emptied or has no values.
    bool applyComboToken(const QString& text, QComboBox* combo, const QMap<QString, int>& map,
                         QString KozuScannerParam::*member, const QString& key,
                         QString* token = nullptr);
    // The token at a combo box's current index.
    static QString tokenAt(const QMap<QString, int>& map, int index);
#if KOZU_WINDOWS_BUILD
    // The password field against the password rule; the warning box and the
    // format box back on the applied format when it fails.
    bool acceptPasswordField();
#endif
    // A single-scan correction: the token into the token record, its display
    // word into the other, saved (and sent) under `key`.
    void correctSingleScanValue(QString KozuScannerParam::*member, const QString& token,
                                const QString& key);
    void setPreviewButtonsEnabled(bool on);
    // Writes [Test] IsTestModel from the check box and tells the main window.
    void storeTestMode(const char* logText);
    // Drawing the crop region on the preview label; true when the event
    // was used for it.
    bool previewMouseEvent(QMouseEvent* event);

    // Writes one value of the main ini.
    static void writeMainIni(const QString& group, const QString& key, const QString& value);
    void removeScanTestPage();
    // Gives the labels of each scan group one width, the widest text's, so
    // that the fields line up in every language.
    void alignScanRowLabels();
    // Keeps each field of the scan groups at least as wide as its longest
    // entry, in every language and whenever its entries change.
    void watchScanRowFields();
    void fitScanRowFields();
    // Gives the PDF row's buttons room for their texts in the language, at
    // least the form's widths.
    void fitPdfRowButtons();
    QHash<QWidget*, int> m_formButtonWidths;

    std::unique_ptr<settingForm> ui;

    // The records the dialog edits: its own empty pair until the main
    // window's pair arrives. The dialog frees only its own pair.
    std::unique_ptr<KozuScannerParam> m_ownParamCh;
    std::unique_ptr<KozuScannerParam> m_ownParamEn;
    pScannerParam paramEn = nullptr;
    pScannerParam paramCh = nullptr;

    // File naming choices. The prefix field's last accepted text is what a
    // refused text is put back to.
    QString strPicName;
    PicNameInfos stPicInfos;
    QString m_acceptedPrefixText;

    // Token (or number) to combo-box index, per combo box of the scan page.
    QMap<QString, int> mapColorMode;
    QMap<QString, int> mapOriginalSource;
    QMap<QString, int> mapOriginalSize;
    QMap<int, int> mapResolution;
    QMap<QString, int> mapDuplexMode;
    QMap<QString, int> mapFileFormat;
    QMap<QString, int> mapExposureMode;
    QMap<int, int> mapExposureLevel;
    QMap<QString, int> mapCompression;
    QMap<QString, int> mapCompressionRatio;
    QMap<QString, int> mapRotation;
    QMap<QString, int> mapDuplexDir;
    QMap<QString, int> mapSpecialMode;
    QMap<QString, int> mapImpermeability;
    QMap<QString, int> mapOriginalMedium;
    QMap<QString, int> mapNextScanDialog;

    // The device of the latest set-up.
    bool isSkarn = false;
    bool m_inDeviceSetUp = false;  // the monochrome rule corrects without a message
    QString strDeviceInfo;
    QString strConnectType;
    QString strUsbVidPid;
    QString strOutPutPath;  // the last non-empty output folder
    QString strTestPicPath;
    // Scan-test page.
    QImage imageTest;
    std::unique_ptr<QPixmap> viewPixmapTest;
    double m_scaleTestX = 0.0;
    double m_scaleTestY = 0.0;
    QRect m_roiRectTest;     // the taken check region, shown pixels
    QRect m_roiRectTestPic;  // the taken detection region, template pixels
    QColor m_colorTest;
    bool m_testRoiTaken = false;

    // Texts of the current language.
    stSetUiLanguageShow m_texts;
    QString m_languageCopy;
    bool m_textsReady = false;

    int m_skin = 0;
    int m_osType = 0;

    // Preview page.
    std::unique_ptr<KozuScannerParam> paramPre;
    QVector<QString> vecPreScanFiles;
    QImage imagePre;
    std::unique_ptr<QPixmap> viewPixmap;
    double m_scaleX = 0.0;
    double m_scaleY = 0.0;
    QRect m_roiRect;  // the crop region in shown pixels
    QPoint m_roiAnchor;
    bool m_roiDragging = false;
    PreScanTask m_preScanTask;

    kozu::scanner::FramelessMouse m_frameless;
    int m_testPageMoves = 0;  // debug trace only
};
