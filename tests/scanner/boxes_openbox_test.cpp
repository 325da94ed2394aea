// The main window's boxes and dialogs on a real X server under a real window
// manager (run by run_boxes_openbox.sh): each belongs to the main window
// (WM_TRANSIENT_FOR names it), is centred on it and stays above it when the
// user clicks the main window; a modal box keeps that click from the main
// window. The window manager's view is read with xprop, the click is a real
// pointer click made with xdotool.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

#include "dialogmessagebox.h"
#include "formscancontiue.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "setting.h"

using kozutest::child;
using kozutest::ProgramFolder;

namespace {

// How long a box may take to come up, and a click to reach the client.
constexpr int kBoxWaitMs = 20000;
constexpr int kSettleMs = 700;
// A box is centred on the main window when the centres are this close on
// each axis (the window manager's title bar moves the client area down, and
// Qt's own dialog placement makes room for it above).
constexpr int kCentreSlackPx = 50;
constexpr int kToolWaitMs = 10000;

QString run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolWaitMs)) {
        tool.kill();
        tool.waitForFinished();
        return QString();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// The window ids an xprop line names, in order.
QList<quint64> windowIds(const QString& xpropLine) {
    QList<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    auto it = hex.globalMatch(xpropLine);
    while (it.hasNext()) {
        ids << it.next().captured(0).toULongLong(nullptr, 16);
    }
    return ids;
}

// Counts the mouse presses that reach any widget of one window.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->window() == m_window) {
                ++presses;
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};

struct Seen {
    bool found = false;
    quint64 transientFor = 0;
    QPoint boxCentre;
    QPoint ownerCentre;
    bool boxAboveOwner = false;
    int pressesOnOwner = -1;
};

}  // namespace

class BoxesOpenboxTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;

    // Opens a box with `open` (which may run the box's own event loop), and
    // while it is up: reads its window-manager properties, clicks the main
    // window where the box does not cover it, and closes the box.
    void whileOpen(const std::function<void()>& open, const std::function<QWidget*()>& findBox,
                   Seen& seen) {
        bool done = false;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&]() {
            QWidget* box = findBox();
            if (done || box == nullptr || !box->isVisible()) {
                return;
            }
            poll.stop();
            inspect(box, seen);
            box->close();
            done = true;
        });
        poll.start();
        QTimer::singleShot(0, this, open);
        QTRY_VERIFY_WITH_TIMEOUT(done, kBoxWaitMs);
    }

    void inspect(QWidget* box, Seen& seen) {
        seen.found = true;
        if (!QTest::qWaitForWindowExposed(box, kBoxWaitMs)) {
            return;
        }
        QTest::qWait(kSettleMs);
        const quint64 boxId = box->winId();
        const quint64 ownerId = window->winId();
        const QList<quint64> transient =
            windowIds(run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(boxId),
                                                    QStringLiteral("WM_TRANSIENT_FOR")}));
        seen.transientFor = transient.value(0);
        seen.boxCentre = box->geometry().center();
        seen.ownerCentre = window->geometry().center();

        // A real click on the main window's lower left corner, which the
        // centred box leaves free.
        PressCounter counter(window.get());
        const QPoint corner = window->mapToGlobal(QPoint(15, window->height() - 15));
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(corner.x()),
             QString::number(corner.y()), QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(kSettleMs);
        seen.pressesOnOwner = counter.presses;

        // The window manager's stacking order, bottom to top.
        const QList<quint64> stacking =
            windowIds(run(QStringLiteral("xprop"),
                          {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
        seen.boxAboveOwner = stacking.contains(boxId) && stacking.contains(ownerId) &&
                             stacking.indexOf(boxId) > stacking.indexOf(ownerId);
    }

    void verifyOwned(const Seen& seen, bool modal) {
        QVERIFY(seen.found);
        QCOMPARE(seen.transientFor, quint64(window->winId()));
        const QPoint offset = seen.boxCentre - seen.ownerCentre;
        QVERIFY2(qAbs(offset.x()) <= kCentreSlackPx && qAbs(offset.y()) <= kCentreSlackPx,
                 qPrintable(QStringLiteral("box centre %1,%2, main window centre %3,%4")
                                .arg(seen.boxCentre.x())
                                .arg(seen.boxCentre.y())
                                .arg(seen.ownerCentre.x())
                                .arg(seen.ownerCentre.y())));
        QVERIFY2(seen.boxAboveOwner, "the box went behind the main window");
        if (modal) {
            QCOMPARE(seen.pressesOnOwner, 0);
        }
    }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("chinese"), 0);
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        window->resize(1000, 700);
        window->move(140, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kBoxWaitMs));
        QTest::qWait(kSettleMs);
    }
    void cleanup() {
        formScanContiue::getInstance()->hide();
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
        window.reset();
        folder.reset();
    }

    void messageBoxIsOwnedAndModal() {
        Seen seen;
        whileOpen(
            [this]() { window->showMessagebox(QStringLiteral("tip"), QStringLiteral("a box")); },
            []() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, seen);
        QVERIFY(!QTest::currentTestFailed());
        verifyOwned(seen, true);
    }

    void countdownBoxIsOwnedAndModal() {
        QPointer<dialogMessagebox> shown;
        Seen seen;
        whileOpen(
            [this, &shown]() {
                shown = new dialogMessagebox(window.get());
                shown->setAttribute(Qt::WA_ShowModal);
                shown->Show(0, QStringLiteral("tip"), QStringLiteral("a box"));
            },
            [&shown]() { return static_cast<QWidget*>(shown.data()); }, seen);
        QVERIFY(!QTest::currentTestFailed());
        verifyOwned(seen, true);
    }

    void continueDialogIsOwnedAndScanWaits() {
        Seen seen;
        whileOpen([this]() { window->showScanContinueUi(); },
                  []() { return formScanContiue::getInstance(); }, seen);
        QVERIFY(!QTest::currentTestFailed());
        verifyOwned(seen, false);
    }

    void settingsDialogIsOwned() {
        Seen seen;
        whileOpen([this]() { QMetaObject::invokeMethod(window.get(), "on_btnSet_clicked"); },
                  []() { return static_cast<QWidget*>(setting::getInstanceEx()); }, seen);
        QVERIFY(!QTest::currentTestFailed());
        verifyOwned(seen, false);
    }
};

QTEST_MAIN(BoxesOpenboxTest)
#include "boxes_openbox_test.moc"
