#pragma once

// The scan-settings dialog: a frameless, skinned top-level window with four
// pages (scan parameters, system settings, preview, scan test), one per
// process. It edits the main window's two scan parameter records in place
// and announces every change with sendScanSetting.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

#include "look/framelessframe.h"
#include "picnameinfos.h"
#include "scanset/kozuscannerparam.h"
#include "settingtexts.h"

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class settingForm;

class setting : public QWidget {
    Q_OBJECT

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

    // State for the main window and for checks.
    pScannerParam scanParamEn() const { return paramEn; }
    pScannerParam scanParamCh() const { return paramCh; }
    const stSetUiLanguageShow& languageTexts() const { return m_texts; }
    QString languageCopy() const { return m_languageCopy; }
    bool isTextsReady() const { return m_textsReady; }
    int skinNumber() const { return m_skin; }
    QString picName() const { return strPicName; }
    PicNameInfos picNameInfos() const { return stPicInfos; }
    const kozu::scanner::FramelessFrame& frame() const { return m_frame; }

signals:
    void sendScanSetting(pScannerParam paramEn, pScannerParam paramCh);
    void sendCutRoi(QRect rect, QSize size);
    void sendPicName(QString prefix, PicNameInfos picInfos);
    void setScanBtnUse(bool bUse);
    void sendTestMode(bool bIsTestMode);
    void sigStartPushScan(bool bPushScan);
    void sigSendSetErrMsg(QString message);
#if KOZU_WINDOWS_BUILD
    void sigScanTips(bool bIdScan);
#endif

public slots:
    // The main window hands over its records; from then on the dialog edits
    // those.
    void getScanParEn(pScannerParam param);
    void getScanParCh(pScannerParam param);

    void onMinimizeClicked();
    void onMaximizeClicked();
    void onCloseClicked();

private slots:
    void on_btnSysSet_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applySkin();
    // Gives the labels of each scan group one width, the widest text's, so
    // that the fields line up in every language.
    void alignScanRowLabels();

    std::unique_ptr<settingForm> ui;

    // The records the dialog edits: its own empty pair until the main
    // window's pair arrives. The dialog frees only its own pair.
    std::unique_ptr<KozuScannerParam> m_ownParamCh;
    std::unique_ptr<KozuScannerParam> m_ownParamEn;
    pScannerParam paramEn = nullptr;
    pScannerParam paramCh = nullptr;

    // File naming choices.
    QString strPicName;
    PicNameInfos stPicInfos;

    // Texts of the current language.
    stSetUiLanguageShow m_texts;
    QString m_languageCopy;
    bool m_textsReady = false;

    int m_skin = 0;
    int m_osType = 0;

    kozu::scanner::FramelessFrame m_frame;
    int m_testPageMoves = 0;  // debug trace only
};
