#pragma once

// The small frameless window that tells the user, while the start-up search
// runs, that devices are being looked for. No buttons, no input; it can only
// be dragged by its title bar. The search shows it and closes (hides) it.

#include <QWidget>

#include <memory>

#include "look/framelessmouse.h"

class Ui_dialogSearchDevice;

class dialogSearchDevice : public QWidget {
    Q_OBJECT

public:
    explicit dialogSearchDevice(QWidget* parent = nullptr);
    ~dialogSearchDevice() override;

    dialogSearchDevice(const dialogSearchDevice&) = delete;
    dialogSearchDevice& operator=(const dialogSearchDevice&) = delete;

    // Plain white look when the style sheets are switched off, then the
    // form's texts from the translation file of the store's language.
    void initLanguageShow();

    bool isDragging() const { return m_frameless.frame().isMoving(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void applySkin();

    std::unique_ptr<Ui_dialogSearchDevice> ui;
    int m_skin = 0;
    kozu::scanner::FramelessMouse m_frameless;
};
