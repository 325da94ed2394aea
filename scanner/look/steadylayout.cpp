#include "look/steadylayout.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kozu::scanner {

namespace {

// Refits a word-wrapped label's minimum height when its width or font
// changes, and when it asks its parent's layout for a new size (as a new
// text does), before that layout places it.
class WrappedHeightKeeper : public QObject {
public:
    explicit WrappedHeightKeeper(QLabel& label) : QObject(&label), m_label(label) {}

    void refit() {
        // Before the window is shown the label has no width of its own yet.
        if (!m_label.isVisible()) {
            return;
        }
        const int needed = m_label.heightForWidth(m_label.width());
        // Only a label that its layout squeezes (or that holds a larger
        // minimum than its text needs now) gets a new minimum; one that has
        // its lines leaves the window's size alone.
        if (needed > 0 && (needed > m_label.height() || m_label.minimumHeight() > needed)) {
            m_label.setMinimumHeight(needed);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == &m_label ? (type == QEvent::Resize || type == QEvent::FontChange)
                                : type == QEvent::LayoutRequest) {
            refit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel& m_label;
};

}  // namespace

void holdWidthForTexts(QPushButton& button, const QStringList& texts) {
    const QString kept = button.text();
    int widest = 0;
    for (const QString& text : texts) {
        button.setText(text);
        widest = qMax(widest, button.sizeHint().width());
    }
    button.setText(kept);
    button.setMinimumWidth(widest);
}

void setTextShowingStart(QLineEdit& line, const QString& text) {
    line.setText(text);
    line.setCursorPosition(0);
}

void keepWrappedHeight(QLabel& label) {
    auto* keeper = new WrappedHeightKeeper(label);  // owned by the label
    label.installEventFilter(keeper);
    if (QWidget* parent = label.parentWidget()) {
        parent->installEventFilter(keeper);
    }
    keeper->refit();
}

}  // namespace kozu::scanner
