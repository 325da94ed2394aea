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
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <opencv2/imgproc.hpp>

#include <cstdio>

#include "draw/toneCure.h"
#include "shotbackdrop.h"

namespace {

constexpr int kArrangeMs = 800;
constexpr int kShotMs = 2500;
// How long the run may go on after the click before the check gives up.
constexpr int kGiveUpMs = 20000;
constexpr int kToolWaitMs = 10000;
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);

    // An S-shaped curve for all channels, a little more red.
    cv::Curves& curves = toneCure::curves();
    curves.curveAll.ctrlPoints = {{0, 0}, {64, 40}, {190, 225}, {255, 255}};
    curves.curveRed.ctrlPoints = {{0, 0}, {128, 150}, {255, 255}};

    bool saved = false;
    bool clicked = false;
    bool gaveUp = false;
    QTimer::singleShot(kArrangeMs, [] {
        QWidget* photo = openWindow(QStringLiteral("Photo"));
        QWidget* editor = openWindow(QStringLiteral("Adjust Curves"));
        if (photo && editor) {
            photo->move(kPhotoAt);
            editor->move(photo->frameGeometry().right() + kGap, kPhotoAt.y());
        }
    });
    QTimer::singleShot(kShotMs, [&] {
        QWidget* photo = openWindow(QStringLiteral("Photo"));
        QWidget* editor = openWindow(QStringLiteral("Adjust Curves"));
        if (!photo || !editor) {
            std::fprintf(stderr, "the editor's windows are not there\n");
            return;
        }
        // The two windows as the screen shows them, framed by the window
        // manager; what lies between them is left out.
        const QRect area = photo->frameGeometry().united(editor->frameGeometry());
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        QPixmap windows(area.size());
        windows.fill(Qt::transparent);
        QPainter painter(&windows);
        for (const QWidget* w : {photo, editor}) {
            const QRect frame = w->frameGeometry();
            painter.drawPixmap(frame.topLeft() - area.topLeft(), screen.copy(frame));
        }
        painter.end();
        saved = kozutest::onBackdrop(windows).save(out);

        // The frame's close button: the right end of the title bar.
        const QRect frame = editor->frameGeometry();
        const int title = editor->geometry().top() - frame.top();
        const QPoint button(frame.right() - title / 2 - 2, frame.top() + title / 2);
        std::printf("close button at %d,%d (title bar %d px)\n", button.x(), button.y(), title);
        std::fflush(stdout);
        clicked = QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(button.x()),
                                     QString::number(button.y()), QStringLiteral("click"),
                                     QStringLiteral("1")}) == 0;
        QTimer::singleShot(kGiveUpMs, [&gaveUp] {
            if (!toneCure::editing()) {
                return;
            }
            gaveUp = true;
            if (QWidget* w = openWindow(QStringLiteral("Adjust Curves"))) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
            }
        });
    });

    toneCure cure;
    int handedOn = 0;
    QObject::connect(&cure, &toneCure::sendImageCure, [&handedOn] { ++handedOn; });
    cure.getImageCure(landscape(), 0, QStringLiteral("shots"), QStringLiteral("shots"));

    if (!saved) {
        std::fprintf(stderr, "no picture saved\n");
    }
    if (!clicked) {
        std::fprintf(stderr, "xdotool could not click\n");
    }
    if (gaveUp) {
        std::fprintf(stderr, "the run did not end when the window was closed with the mouse\n");
    }
    if (handedOn != 1) {
        std::fprintf(stderr, "the run handed on %d pictures\n", handedOn);
    }
    return saved && clicked && !gaveUp && handedOn == 1 ? 0 : 1;
}
