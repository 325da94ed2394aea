#pragma once

// The window that lists the files the device has pushed: the full path of
// every stored file, one per line, and a count below them. A frameless,
// skinned top-level window; closing it hides it and keeps the list, only the
// exit button empties it.

#include <QString>
#include <QWidget>

#include <memory>

#include "look/framelessmouse.h"

class Ui_formShowPushScanRet;

class formShowPushScanRet : public QWidget {
    Q_OBJECT

public:
    explicit formShowPushScanRet(QWidget* parent = nullptr);
    ~formShowPushScanRet() override;

    formShowPushScanRet(const formShowPushScanRet&) = delete;
    formShowPushScanRet& operator=(const formShowPushScanRet&) = delete;

    // Appends a path as a new line and shows the new count.
    void addPicPath(QString path);
    // Appends a line for a pushed file that could not be stored: the path it
    // was to have and the reason. It does not count as a generated file.
    void addFailedPath(const QString& path, const QString& reason);

    void onQuitClicked();
    void onMinimizeClicked();
    void onMaximizeClicked();

    int fileCount() const { return m_fileCount; }
    int failedCount() const { return m_failedCount; }
    QString countText() const { return m_countText; }
    int skinType() const { return m_skinType; }
    const kozu::scanner::FramelessFrame& frame() const { return m_frameless.frame(); }

private slots:
    void on_btnExit_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applySkin();

    std::unique_ptr<Ui_formShowPushScanRet> ui;
    int m_fileCount = 0;
    QString m_countText;
    QString m_countPrefix;
    QString m_countSuffix;
    QString m_failedText;  // %1 the path, %2 the reason
    int m_failedCount = 0;
    int m_skinType = 0;
    kozu::scanner::FramelessMouse m_frameless;
};
