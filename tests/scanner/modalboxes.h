#pragma once

// Answers the modal message boxes a test makes the client show: each box
// that comes up is noted (title and text) and handed to the answer, which
// presses a button or a key. Boxes are looked for until the object ends.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace kozutest {

class ModalBoxes : public QObject {
public:
    using Answer = std::function<void(QMessageBox*)>;

    // Presses the box's escape button (OK of a one-button box).
    static void pressEscape(QMessageBox* box) {
        QAbstractButton* button = box->escapeButton();
        if (button == nullptr) {
            button = box->defaultButton();
        }
        if (button == nullptr && !box->buttons().isEmpty()) {
            button = box->buttons().first();
        }
        if (button != nullptr) {
            button->click();
        } else {
            box->reject();
        }
    }

    explicit ModalBoxes(Answer answer = pressEscape) : m_answer(std::move(answer)) {
        connect(&m_timer, &QTimer::timeout, this, [this]() { look(); });
        m_timer.start(kPollMs);
    }

    QStringList titles;
    QStringList texts;

private:
    static constexpr int kPollMs = 10;

    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == m_last || !box->isVisible()) {
            return;
        }
        m_last = box;
        titles << box->windowTitle();
        texts << box->text();
        m_answer(box);
    }

    Answer m_answer;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

}  // namespace kozutest
