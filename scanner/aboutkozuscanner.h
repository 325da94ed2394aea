#pragma once

// The client's about box: a small frameless window with a title bar, the
// product text and one line with the program version, the processor
// architecture and the operating system's name. Its texts follow the store's
// display language and its look the skin; it is moved by dragging its title
// bar. It is not modal and frees itself when it is closed. It is a frameless
// dialog-type window, so that the window manager keeps it above the window
// it is shown for.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "look/framelessmouse.h"

class Ui_aboutKozuScanner;

class aboutKozuScanner : public QWidget {
    Q_OBJECT

public:
    // Builds and fills the box; the main window passes no parent.
    explicit aboutKozuScanner(QWidget* parent = nullptr);
    ~aboutKozuScanner() override;

    aboutKozuScanner(const aboutKozuScanner&) = delete;
    aboutKozuScanner& operator=(const aboutKozuScanner&) = delete;

    // The word in front of the version line for a language key: "english"
    // and "russian" (exact) have their own, any other key the Chinese one.
    static QString versionWordFor(const QString& language);
    // The translation file of a language key, in the program's folder.
    static QString translationFileFor(const QString& language);

    // The about box of `owner`'s window: the one open over that window
    // already is raised; otherwise a new box is shown centred on the window
    // and kept above it (transient for it, without becoming its child: the
    // owner's style sheets stay out of the box). So a window has at most one
    // box, and none hides behind it. The box closes, and so frees itself,
    // when the owner goes.
    static aboutKozuScanner* showOver(QWidget* owner);

    bool isDragging() const { return m_frameless.frame().isMoving(); }

private slots:
    void on_btnQuit_clicked();

private:
    void initLanguage();
    void applySkin();

    std::unique_ptr<Ui_aboutKozuScanner> ui;
    kozu::scanner::FramelessMouse m_frameless;
    QString m_versionWord;
    // The window the box is shown over.
    QPointer<QWidget> m_owner;
};
