#pragma once

// The identity-card tips dialog (Windows flavour): a frameless window that
// tells the user which side of the card to put on the glass and holds the
// scan until the user confirms with its button. One instance serves the
// whole process; closing it hides it. It has no parent widget: the window
// that shows it owns it (ownBox) and keeps it above itself.
//
// A close through the window system (a close key combination) reports
// sigScanTipsClosed, so that the waiting main window can give the card up.

#include <QString>
#include <QWidget>

#include <memory>

#include "look/framelessmouse.h"

class Ui_formScanTips;

class formScanTips : public QWidget {
    Q_OBJECT

public:
    // The process-wide dialog, made without parent by the first call.
    static formScanTips* getInstance();

    ~formScanTips() override;
    formScanTips(const formScanTips&) = delete;
    formScanTips& operator=(const formScanTips&) = delete;

    void setTipsText(QString const& text);
    void initLanguageShow();

    int skinType() const { return iSkinType; }
    const kozu::scanner::FramelessFrame& frame() const { return m_frameless.frame(); }

signals:
    // True when the user pressed the button.
    void sigSendScanTips(bool bScan);
    // The window was closed without the button.
    void sigScanTipsClosed();

private slots:
    void on_btnExit_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    formScanTips();
    void applySkin();

    std::unique_ptr<Ui_formScanTips> ui;
    int iSkinType = 0;
    bool m_confirming = false;
    kozu::scanner::FramelessMouse m_frameless;
};
