// The tone-curve editor on a real display server under a window manager:
// takes the documentation's picture of its two windows, then closes the
// editor window by clicking its frame's close button with the pointer
// (xdotool) and checks that the editing run ends and hands its picture on.
//
// Usage: scanner_tonecurve_shots <out.png>
// Run it under openbox on a virtual X server (scripts/tonecurve-screenshots.sh,
// or the test runner run_boxes_openbox.sh). Exit 0 when the picture was
// saved and the click ended the run.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <utility>

#include "draw/toneCure.h"
#include "shotbackdrop.h"
#include "xwindowstate.h"

namespace {

// How long the editor's two windows may take to come up framed by the
// window manager and to stand where they were moved.
constexpr int kWindowWaitMs = 30000;
// How often the windows are looked at meanwhile.
constexpr int kPollMs = 50;
// How long the run may go on after the click before the check gives up.
constexpr int kGiveUpMs = 20000;
const QPoint kPhotoAt(40, 60);
constexpr int kGap = 24;

QWidget* openWindow(const QString& title) {
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (w->isVisible() && w->windowTitle() == title) {
            return w;
        }
    }
    return nullptr;
}

// The window as the X server has it, once it is on the screen.
kozutest::XWindowState onScreen(const QWidget* w) {
    if (w == nullptr || w->windowHandle() == nullptr || !w->windowHandle()->isExposed()) {
        return {};
    }
    return kozutest::xWindowState(w->internalWinId());
}

// The window manager has framed the window with a title bar.
bool framed(const kozutest::XWindowState& seen) {
    return seen.framed && seen.frame.top() > 0 && seen.client.isValid();
}

// A photograph-like picture: a sky, hills and a sun.
cv::Mat landscape() {
    cv::Mat m(300, 420, CV_8UC3);
    for (int i = 0; i < m.rows; ++i) {
        m.row(i).setTo(cv::Scalar(230 - i / 3, 180 - i / 4, 110 + i / 5));
    }
    cv::circle(m, {320, 80}, 38, cv::Scalar(90, 210, 250), cv::FILLED, cv::LINE_AA);
    cv::ellipse(m, {120, 300}, {220, 110}, 0, 180, 360, cv::Scalar(60, 140, 70), cv::FILLED,
                cv::LINE_AA);
    cv::ellipse(m, {360, 310}, {200, 90}, 0, 180, 360, cv::Scalar(40, 110, 60), cv::FILLED,
                cv::LINE_AA);
    return m;
}

// Ends the editing run as its user would with the keyboard.
void pressEscape() {
    if (QWidget* w = openWindow(QStringLiteral("Adjust Curves"))) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
    }
}

// Drives the editor's windows from state to state while the editing run
// goes on: both framed, then moved side by side and standing there, then
// the picture and the click on the editor's close button.
class Driver {
public:
    explicit Driver(QString out) : m_out(std::move(out)) {
        m_clock.start();
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(kPollMs);
    }

    bool saved = false;
    bool clicked = false;
    bool gaveUp = false;
    QString problem;

private:
    enum class Stage { Framing, Placing, Done };

    void poll() {
        QWidget* photo = openWindow(QStringLiteral("Photo"));
        QWidget* editor = openWindow(QStringLiteral("Adjust Curves"));
        const kozutest::XWindowState photoSeen = onScreen(photo);
        const kozutest::XWindowState editorSeen = onScreen(editor);
        if (m_stage == Stage::Framing && framed(photoSeen) && framed(editorSeen)) {
            m_editorAt = QPoint(kPhotoAt.x() + photoSeen.frameRect().width() + kGap, kPhotoAt.y());
            photo->move(kPhotoAt);
            editor->move(m_editorAt);
            m_stage = Stage::Placing;
            return;
        }
        if (m_stage == Stage::Placing && framed(photoSeen) && framed(editorSeen) &&
            photoSeen.frameRect().topLeft() == kPhotoAt &&
            editorSeen.frameRect().topLeft() == m_editorAt) {
            m_stage = Stage::Done;
            m_poll.stop();
            shootAndClick(photo, photoSeen, editor, editorSeen);
            return;
        }
        if (m_clock.elapsed() > kWindowWaitMs) {
            problem = m_stage == Stage::Framing
                          ? QStringLiteral("the editor's windows did not come up framed")
                          : QStringLiteral("the editor's windows did not stand where moved");
            m_stage = Stage::Done;
            m_poll.stop();
            gaveUp = true;
            pressEscape();
        }
    }

    void shootAndClick(QWidget* photo, const kozutest::XWindowState& photoSeen, QWidget* editor,
                       const kozutest::XWindowState& editorSeen) {
        // The two windows as the screen shows them, framed by the window
        // manager; what lies between them is left out. Painted now, so that
        // the screen holds what they show.
        photo->repaint();
        editor->repaint();
        const QRect area = photoSeen.frameRect().united(editorSeen.frameRect());
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        QPixmap windows(area.size());
        windows.fill(Qt::transparent);
        QPainter painter(&windows);
        for (const QRect& frame : {photoSeen.frameRect(), editorSeen.frameRect()}) {
            painter.drawPixmap(frame.topLeft() - area.topLeft(), screen.copy(frame));
        }
        painter.end();
        saved = kozutest::onBackdrop(windows).save(m_out);

        // The frame's close button: the right end of the title bar.
        const QRect frame = editorSeen.frameRect();
        const int title = editorSeen.frame.top();
        const QPoint button(frame.right() - title / 2 - 2, frame.top() + title / 2);
        std::printf("close button at %d,%d (title bar %d px)\n", button.x(), button.y(), title);
        std::fflush(stdout);
        clicked = QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(button.x()),
                                     QString::number(button.y()), QStringLiteral("click"),
                                     QStringLiteral("1")}) == 0;
        QTimer::singleShot(kGiveUpMs, [this] {
            if (!toneCure::editing()) {
                return;
            }
            gaveUp = true;
            problem =
                QStringLiteral("the run did not end when the window was closed with the mouse");
            pressEscape();
        });
    }

    QString m_out;
    Stage m_stage = Stage::Framing;
    QPoint m_editorAt;
    QElapsedTimer m_clock;
    QTimer m_poll;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }

    // An S-shaped curve for all channels, a little more red.
    cv::Curves& curves = toneCure::curves();
    curves.curveAll.ctrlPoints = {{0, 0}, {64, 40}, {190, 225}, {255, 255}};
    curves.curveRed.ctrlPoints = {{0, 0}, {128, 150}, {255, 255}};

    Driver driver(QString::fromLocal8Bit(argv[1]));

    toneCure cure;
    int handedOn = 0;
    QObject::connect(&cure, &toneCure::sendImageCure, [&handedOn] { ++handedOn; });
    cure.getImageCure(landscape(), 0, QStringLiteral("shots"), QStringLiteral("shots"));

    if (driver.gaveUp) {
        std::fprintf(stderr, "%s\n", qPrintable(driver.problem));
    } else if (!driver.saved) {
        std::fprintf(stderr, "no picture saved\n");
    } else if (!driver.clicked) {
        std::fprintf(stderr, "xdotool could not click\n");
    }
    if (handedOn != 1) {
        std::fprintf(stderr, "the run handed on %d pictures\n", handedOn);
    }
    return driver.saved && driver.clicked && !driver.gaveUp && handedOn == 1 ? 0 : 1;
}
