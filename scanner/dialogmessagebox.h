#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

namespace Ui {
class dialogMessagebox;
}

// A fixed-size message window with a title, a text, an OK button and an
// optional countdown that closes it by itself. Deletes itself when closed;
// each message gets a new box.
class dialogMessagebox : public QWidget {
    Q_OBJECT

public:
    explicit dialogMessagebox(QWidget* parent = nullptr);
    ~dialogMessagebox() override;

    // Fills in and shows the box centred on the window it belongs to (its
    // parent), or on the primary screen when it has none. A countdown
    // runs from `seconds` unless it is 0.
    void Show(int seconds, const QString& title, const QString& text);
    void InitTimer();

private slots:
    void TimerTimeOut();
    void on_btnOK_clicked();

private:
    std::unique_ptr<Ui::dialogMessagebox> ui;
    int m_secondsLeft = 0;
    QTimer* m_timer = nullptr;
    bool m_noCountdown = false;
    QFont m_messageFont;
};
