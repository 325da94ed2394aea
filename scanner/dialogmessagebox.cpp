#include "dialogmessagebox.h"

#include <QTimer>

#include "boxowner.h"
#include "ui_dialogmessagebox.h"

namespace {

constexpr int kCountdownTickMs = 1000;
// The Windows build shows messages in a larger font than its form's.
constexpr int kMessagePointSize = 15;

}  // namespace

dialogMessagebox::dialogMessagebox(QWidget* parent)
    : QWidget(parent, parent != nullptr ? Qt::Dialog : Qt::WindowFlags()),
      ui(std::make_unique<Ui::dialogMessagebox>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size());
    m_messageFont = ui->lblContent->font();
    if (KOZU_WINDOWS_BUILD) {
        m_messageFont.setPointSize(kMessagePointSize);
    }
}

dialogMessagebox::~dialogMessagebox() = default;

void dialogMessagebox::Show(int seconds, const QString& title, const QString& text) {
    setWindowTitle(title);
    if (seconds != 0) {
        m_secondsLeft = seconds;
        ui->lblTitle->setText(QString::number(seconds));
        InitTimer();
    } else {
        m_noCountdown = true;
        ui->lblTitle->clear();
    }
    ui->lblContent->setFont(m_messageFont);
    ui->lblContent->setText(text);

    // A box given a window belongs to it (kept above it, centred on it). A
    // box without one (the start-up search's) is centred on the primary
    // screen and counts as a window of its own, so that closing the last one
    // ends the process.
    if (parentWidget() != nullptr) {
        kozu::scanner::ownBox(this, parentWidget());
    } else {
        kozu::scanner::centreBox(this, nullptr);
    }
    show();
    raise();
}

void dialogMessagebox::InitTimer() {
    if (m_timer == nullptr) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kCountdownTickMs);
        connect(m_timer, &QTimer::timeout, this, &dialogMessagebox::TimerTimeOut);
    }
    m_timer->start();
}

void dialogMessagebox::TimerTimeOut() {
    --m_secondsLeft;
    if (m_secondsLeft == 0) {
        m_timer->stop();
        close();
    }
    ui->lblTitle->setText(QString::number(m_secondsLeft));
}

void dialogMessagebox::on_btnOK_clicked() {
    if (m_timer != nullptr) {
        m_timer->stop();
    }
    close();
}
