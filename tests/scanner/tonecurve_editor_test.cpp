// The tone-curve editor in OpenCV's windows on the offscreen platform: the
// mouse bends the curve, and the run ends with Esc or when a window is
// closed (as by its frame's close button), handing on the adjusted picture.
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "draw/toneCure.h"

namespace {

// Ends a run that would not end by itself, so that the test fails instead
// of hanging.
constexpr int kWatchdogMs = 15000;
// Counted from the first poll that finds both windows open, so the actions start on the first poll
// at least this long after it.
constexpr int kSettleMs = 300;
constexpr int kPollMs = 50;

// Closed or hidden windows do not count, so a null result is also how the tests see that a window
// has gone.
QWidget* openWindow(const QString& title) {
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (w->isVisible() && w->windowTitle() == title) {
            return w;
        }
    }
    return nullptr;
}

// A graphics view takes its mouse events through its viewport, so the tests aim there. Null while
// the editor is not open yet or holds no view, which the poll in run() reads as "not ready".
QWidget* editorViewport() {
    QWidget* editor = openWindow(QStringLiteral("Adjust Curves"));
    QGraphicsView* view = editor ? editor->findChild<QGraphicsView*>() : nullptr;
    return view ? view->viewport() : nullptr;
}

}  // namespace

class ToneCurveEditorTest : public QObject {
    Q_OBJECT

private:
    // Set when only the watchdog's Escape ended the run. Such a run may still hand on a picture,
    // so the tests check this flag as well as the signal.
    bool watchdogFired = false;

    // Runs the editor on `picture` while `during` acts on its windows.
    QList<QVariant> run(const cv::Mat& picture, const std::function<void()>& during) {
        toneCure cure;
        QSignalSpy sent(&cure, &toneCure::sendImageCure);
        watchdogFired = false;
        // `during` acts once both windows have shown for a while.
        QTimer poll;
        QElapsedTimer shown;
        connect(&poll, &QTimer::timeout, [&] {
            if (!openWindow(QStringLiteral("Photo")) || editorViewport() == nullptr) {
                return;
            }
            if (!shown.isValid()) {
                shown.start();
            } else if (shown.elapsed() >= kSettleMs) {
                // Stopped before acting, so that a later timeout cannot call `during` a second
                // time.
                poll.stop();
                during();
            }
        });
        poll.start(kPollMs);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [this] {
            watchdogFired = true;
            if (QWidget* w = openWindow(QStringLiteral("Adjust Curves"))) {
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
        watchdog.start(kWatchdogMs);
        // Returns only when the run has ended. The timers must therefore be started before it;
        // they fire from the event handling inside this call.
        cure.getImageCure(picture, 0, QStringLiteral("in"), QStringLiteral("out"));
        // The signal's arguments, or an empty list if nothing was sent, so that a size check fails
        // before a test reads an element.
        return sent.isEmpty() ? QList<QVariant>() : sent.takeFirst();
    }

private slots:
    // QtTest calls this before each test function. The curves are shared by all editors, so points
    // left by one test would otherwise bend the next one's picture.
    void init() {
        cv::Curves& curves = toneCure::curves();
        for (cv::Curve* c :
             {&curves.curveAll, &curves.curveRed, &curves.curveGreen, &curves.curveBlue}) {
            c->ctrlPoints = {cv::Point(0, 0), cv::Point(255, 255)};
            // Set after the points are replaced, because the assignment invalidates iterators into
            // the old ones; end() stands for no point.
            c->activePoint = c->ctrlPoints.end();
            c->dragging = false;
        }
    }

    void closingTheEditorWithTheMouseEndsTheRun() {
        const cv::Mat picture(30, 40, CV_8UC3, cv::Scalar(100, 100, 100));
        const QList<QVariant> sent = run(picture, [] {
            QWidget* viewport = editorViewport();
            // On failure this leaves only the lambda, not the test. The window then stays open and
            // the watchdog ends the run.
            QVERIFY(viewport != nullptr);
            QVERIFY(openWindow(QStringLiteral("Photo")) != nullptr);
            // Level 100 pulled up to 200 on the all-channel curve.
            QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 155));
            // Built by hand so that the event says the left button is held during the move, as in
            // a drag. The y axis runs downwards: 255 - 155 is level 100 and 255 - 55 is level 200.
            QMouseEvent move(QEvent::MouseMove, QPointF(100, 55), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 55));
            openWindow(QStringLiteral("Adjust Curves"))->close();
        });
        QVERIFY2(!watchdogFired, "the run did not end when its window was closed");
        QVERIFY(!toneCure::editing());
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(1).toString(), QStringLiteral("色调曲线"));
        QCOMPARE(sent.at(2).toString(), QStringLiteral("outputToneCure"));
        const cv::Mat result = sent.at(0).value<cv::Mat>();
        QCOMPARE(result.size(), picture.size());
        // The picture is one flat grey, so a single pixel speaks for all. Only the all-channel
        // curve was bent, so the three channels must stay equal.
        const cv::Vec3b px = result.at<cv::Vec3b>(5, 5);
        QVERIFY2(qAbs(px[0] - 200) <= 3 && px[0] == px[1] && px[1] == px[2],
                 qPrintable(QStringLiteral("level %1").arg(px[0])));
        QCOMPARE(openWindow(QStringLiteral("Photo")), nullptr);
        // The curve stays for the next run.
        QCOMPARE(toneCure::curves().curveAll.ctrlPoints.size(), size_t(3));
    }

    void closingThePictureWindowEndsTheRunToo() {
        const cv::Mat picture(20, 20, CV_8UC3, cv::Scalar(10, 20, 30));
        const QList<QVariant> sent =
            run(picture, [] { openWindow(QStringLiteral("Photo"))->close(); });
        QVERIFY(!watchdogFired);
        QCOMPARE(sent.size(), 3);
    }

    void escEndsTheRunAndASecondRunStartsWithThePoints() {
        const cv::Mat picture(20, 20, CV_8UC3, cv::Scalar(10, 20, 30));
        toneCure::curves().curveAll.add(128, 60);
        const QList<QVariant> sent = run(picture, [] {
            QTest::keyClick(openWindow(QStringLiteral("Adjust Curves")), Qt::Key_Escape);
        });
        QVERIFY(!watchdogFired);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(toneCure::curves().curveAll.ctrlPoints.size(), size_t(3));
        // Second run: trackbar position 2 edits the green curve.
        const QList<QVariant> again = run(picture, [] {
            // Called directly in place of moving the trackbar, while the run is still going on.
            toneCure::callbackAdjustChannel(2, nullptr);
            QCOMPARE(toneCure::curves().activeCurve, &toneCure::curves().curveGreen);
            openWindow(QStringLiteral("Adjust Curves"))->close();
        });
        QCOMPARE(again.size(), 3);
    }

    void nothingOpensForAnEmptyPicture() {
        toneCure cure;
        QSignalSpy sent(&cure, &toneCure::sendImageCure);
        // Not through run(), since there is no window to act on: both calls must return by
        // themselves. The second picture has pixels but is refused for its 16-bit type.
        cure.getImageCure(cv::Mat(), 0, QString(), QString());
        cure.getImageCure(cv::Mat(4, 4, CV_16UC3), 0, QString(), QString());
        QCOMPARE(sent.count(), 0);
        QCOMPARE(openWindow(QStringLiteral("Photo")), nullptr);
    }
};

QTEST_MAIN(ToneCurveEditorTest)
#include "tonecurve_editor_test.moc"
