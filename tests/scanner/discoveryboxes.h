#pragma once

// Dismisses the modal message boxes that the discovery windows open during a
// test and notes their titles and texts.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace kozutest {

class DiscoveryBoxes : public QObject {
public:
    DiscoveryBoxes() {
        connect(&m_timer, &QTimer::timeout, this, [this]() { dismiss(); });
        m_timer.start(kPollMs);
    }

    QStringList titles;
    QStringList texts;

private:
    static constexpr int kPollMs = 10;

    void dismiss() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == m_last || !box->isVisible()) {
            return;
        }
        m_last = box;
        titles << box->windowTitle();
        texts << box->text();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

}  // namespace kozutest
