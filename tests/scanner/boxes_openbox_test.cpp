// Every top-level window the client opens from its main window, walked: the
// test drives the real main window (and the windows it opens) to open each
// window it can open, and every window of the process that comes up on the
// way is checked, not only the one a case is after. Each is a dialog-type
// window owned by (transient for) the window that opened it, which belongs to
// the main window in turn, and is centred on its owner.
//
// Run by run_boxes_openbox.sh on a real X server under a real window manager
// (openbox), the walk also reads the window manager's view with xprop: every
// mapped window of the process (from _NET_CLIENT_LIST) other than the main
// window has WM_TRANSIENT_FOR leading to the main window, and after a real
// pointer click on the main window (xdotool) every one of them is still above
// it; while a modal window is up, the click does not reach the main window.
// On the offscreen platform the same walk checks the window types and owners
// only, as a quick guard.
//
// The last check compares the windows walked with the client's forms: a new
// form whose window the walk does not open fails it, so that the next window
// cannot slip past.
#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QXmlStreamReader>
#include <QtTest>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

#include "aboutkozuscanner.h"
#include "common/vonncommon.h"
#include "dialogmessagebox.h"
#include "formcacelscan.h"
#include "formscancontiue.h"
#include "formscantest.h"
#include "formshowpushscanret.h"
#include "kozumfpscantiming.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "protocol/protocolclient.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"
#include "simrule.h"
#include "xwindowstate.h"
#if KOZU_WINDOWS_BUILD
#include "formscantips.h"
#include "portChoose/formportchoose.h"
#endif

using kozutest::child;
using kozutest::ProgramFolder;
using kozutest::ScannerProfile;
using kozutest::SimDevice;
using kozutest::SimRule;

namespace {

// How long a case may take in all, how long a window may take to come up
// and be taken on by the window manager, and a click to reach the process.
constexpr int kCaseWaitMs = 90000;
constexpr int kWindowWaitMs = 20000;
// A window is centred on its owner when the centres are this close on each
// axis (a window manager's title bar moves the client area down, and Qt's own
// dialog placement makes room for it above).
constexpr int kCentreSlackPx = 50;
constexpr int kTickMs = 50;
// Owners followed from a window towards the main window at most.
constexpr int kMaxOwnerChain = 8;
// The click on the main window: this far inside its lower left corner.
constexpr int kClickInsetPx = 15;
// The main window's place on the virtual screen (1280 x 900): centred.
const QRect kMainGeometry(90, 50, 1100, 800);

// Frame types the simulated device is watched for.
constexpr quint16 kScanStartType = 0x0300;
constexpr quint16 kScanCancelType = 0x0304;
constexpr quint16 kHeartType = 16;
// The library's scan polling, shortened.
constexpr int kScanWaitMs = 50;
// A scan that runs until it is cancelled (or for this many state polls).
constexpr int kLongScanPolls = 400;
// The cancel's retry intervals at 1/5: 600 ms a retry on the platen.
constexpr double kCancelRetryUnit = 0.2;
constexpr int kHeartPeriodMs = 200;

// Forms of windows that only the start-up search opens, before the main
// window exists, and the main window itself.
const QStringList kNotFromMainWindow{QStringLiteral("MainWindow"), QStringLiteral("listDevice"),
                                     QStringLiteral("dialogSearchDevice")};
// Qt's own windows the main window opens.
const QStringList kQtWindows{QStringLiteral("QMessageBox"), QStringLiteral("QFileDialog")};

bool onX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window manager has taken the window on: it lists it, has set its
// frame, and Qt's idea of its place is the server's (where the window
// manager put it).
bool managed(const QWidget* w) {
    const quint64 id = w->internalWinId();
    if (!kozutest::xStackingOrder().contains(id)) {
        return false;
    }
    const kozutest::XWindowState state = kozutest::xWindowState(id);
    return state.framed && state.client == w->geometry();
}

// Waits until the window is managed, or gone.
bool waitManaged(QWidget* w) {
    const QPointer<QWidget> guard(w);
    return QTest::qWaitFor([&guard] { return !guard || !guard->isVisible() || managed(guard); },
                           kWindowWaitMs);
}

// Counts the mouse button releases the X server sends to the process,
// whatever Qt does with them afterwards (a window blocked by a modal one
// gets none of them): core events, or the input extension's (the generic
// events Qt asks for where the server has them).
class XReleaseCounter : public QAbstractNativeEventFilter {
public:
    XReleaseCounter() { qApp->installNativeEventFilter(this); }
    ~XReleaseCounter() override { qApp->removeNativeEventFilter(this); }
    XReleaseCounter(const XReleaseCounter&) = delete;
    XReleaseCounter& operator=(const XReleaseCounter&) = delete;
    int releases = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, long* /*result*/) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        if (kind == XCB_BUTTON_RELEASE ||
            (kind == XCB_GE_GENERIC &&
             static_cast<const xcb_ge_generic_event_t*>(message)->event_type ==
                 kInputButtonRelease)) {
            ++releases;
        }
        return false;
    }

private:
    // The input extension's button release (XI_ButtonRelease).
    static constexpr quint16 kInputButtonRelease = 5;
};

struct XProps {
    qint64 pid = -1;
    quint64 transientFor = 0;
};

XProps xProps(quint64 id) {
    XProps props;
    const QStringList lines =
        kozutest::xTool(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_PID"),
                         QStringLiteral("WM_TRANSIENT_FOR")})
            .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("_NET_WM_PID")) && line.contains(QLatin1Char('='))) {
            props.pid = line.section(QLatin1Char('='), 1).trimmed().toLongLong();
        } else if (line.startsWith(QLatin1String("WM_TRANSIENT_FOR"))) {
            props.transientFor = kozutest::xWindowIds(line).value(0);
        }
    }
    return props;
}

// The process's visible top-level widget with this native window, if any.
QWidget* widgetOf(quint64 id) {
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (w->internalWinId() == id) {
            return w;
        }
    }
    return nullptr;
}

QWidget* widgetOf(const QWindow* window) {
    if (window == nullptr) {
        return nullptr;
    }
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (w->windowHandle() == window) {
            return w;
        }
    }
    return nullptr;
}

QString describe(const QWidget* w) {
    if (w == nullptr) {
        return QStringLiteral("a window of no widget");
    }
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
}

// The class a walked window counts as: its own, or the Qt class it is.
QString walkedClass(const QWidget* w) {
    if (qobject_cast<const QMessageBox*>(w) != nullptr) {
        return QStringLiteral("QMessageBox");
    }
    if (qobject_cast<const QFileDialog*>(w) != nullptr) {
        return QStringLiteral("QFileDialog");
    }
    return QString::fromLatin1(w->metaObject()->className());
}

// Windows a user sees as windows: popups and tool tips go with the window
// they belong to and are left out.
bool isOpenWindow(const QWidget* w) {
    if (!w->isWindow() || !w->isVisible()) {
        return false;
    }
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// Closes a window as its user would: a message box with its escape button, a
// dialog rejected, any other window closed.
void closeWindow(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QAbstractButton* button = box->escapeButton();
        if (button == nullptr && !box->buttons().isEmpty()) {
            button = box->buttons().first();
        }
        if (button != nullptr) {
            button->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->reject();
        return;
    }
    w->close();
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

// The tour of one case: runs its steps one after the other while the windows
// they open run event loops of their own, and walks every window that comes
// up meanwhile. A walked window is closed at once unless its class is kept
// open for later steps. Every rule a window breaks is noted in `problems`.
class WindowTour : public QObject {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    WindowTour(QWidget* main, QStringList keep) : m_main(main), m_keep(std::move(keep)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start(QVector<Step> steps) {
        m_steps = std::move(steps);
        m_clock.start();
        m_timer.start(kTickMs);
    }

    // Every step ran to its end and only the main window is open.
    bool finished() const {
        return m_next >= m_steps.size() && *m_running == 0 && !m_busy && openWindows().isEmpty();
    }

    // Walks `w` once more (it is walked when it comes up), with a note of
    // why.
    void walkAgain(QWidget* w, const QString& why) { walk(w, why); }

    // The open windows of a class, for steps that count them.
    int openOfClass(const QString& name) const {
        int count = 0;
        for (QWidget* w : openWindows()) {
            count += walkedClass(w) == name ? 1 : 0;
        }
        return count;
    }
    void closeAll() {
        QList<QWidget*> open = openWindows();
        // The last one up first: a box before the window that opened it.
        std::reverse(open.begin(), open.end());
        for (QWidget* w : open) {
            closeWindow(w);
        }
    }

    QWidget* firstOpenOfClass(const QString& name) const {
        for (QWidget* w : openWindows()) {
            if (walkedClass(w) == name) {
                return w;
            }
        }
        return nullptr;
    }

    QStringList problems;
    // The classes of the windows walked, in order.
    QStringList walkedClasses;

    // Steps of the cases: an action run from the event loop (it may run an
    // event loop of its own), an action run at once, a wait for a condition,
    // a wait for the count-th window of a class to have been walked.
    Step later(std::function<void()> what) {
        const std::shared_ptr<int> running = m_running;
        return {[] { return true; },
                [what, running] {
                    ++*running;
                    QTimer::singleShot(0, [what, running] {
                        what();
                        --*running;
                    });
                }};
    }
    // A click on a button, from the event loop.
    Step click(QAbstractButton* target) {
        QPointer<QAbstractButton> b(target);
        return later([b] {
            if (b) {
                b->click();
            }
        });
    }
    static Step now(std::function<void()> what) {
        return {[] { return true; }, std::move(what)};
    }
    static Step when(std::function<bool()> ready) {
        return {std::move(ready), [] {}};
    }
    Step walked(const QString& name, int count = 1) {
        return {[this, name, count] { return walkedClasses.count(name) >= count; }, [] {}};
    }

private:
    QList<QWidget*> openWindows() const {
        QList<QWidget*> open;
        const QList<QWidget*> all = QApplication::topLevelWidgets();
        for (QWidget* w : all) {
            if (w != m_main && isOpenWindow(w)) {
                open << w;
            }
        }
        // In the order they came up, as far as known.
        std::stable_sort(open.begin(), open.end(), [this](QWidget* a, QWidget* b) {
            return indexOfSeen(a) < indexOfSeen(b);
        });
        return open;
    }
    int indexOfSeen(QWidget* w) const {
        for (int i = 0; i < m_seen.size(); ++i) {
            if (m_seen.at(i) == w) {
                return i;
            }
        }
        return m_seen.size();
    }

    void tick() {
        if (m_busy) {
            return;
        }
        m_busy = true;  // a walk and a step may run event loops
        QList<QPointer<QWidget>> fresh;
        for (QWidget* w : openWindows()) {
            if (indexOfSeen(w) == m_seen.size()) {
                fresh << w;
            }
        }
        for (const QPointer<QWidget>& window : fresh) {
            if (!window || !window->isVisible()) {
                continue;  // gone while an earlier one was walked
            }
            m_seen << window;
            walkedClasses << walkedClass(window);
            walk(window, QString());
            if (window && window->isVisible() && !m_keep.contains(walkedClass(window))) {
                closeWindow(window);
            }
        }
        if (m_next < m_steps.size() && m_steps.at(m_next).ready()) {
            m_steps.at(m_next++).act();
        }
        if (m_clock.elapsed() > kCaseWaitMs && !m_timedOut) {
            m_timedOut = true;
            QStringList open;
            for (QWidget* w : openWindows()) {
                open << describe(w);
            }
            problems << QStringLiteral(
                            "the case did not end: step %1 of %2 waits (%3 actions running; "
                            "modal: %4; open: %5)")
                            .arg(m_next + 1)
                            .arg(m_steps.size())
                            .arg(*m_running)
                            .arg(QApplication::activeModalWidget()
                                     ? describe(QApplication::activeModalWidget())
                                     : QStringLiteral("none"))
                            .arg(open.isEmpty() ? QStringLiteral("none")
                                                : open.join(QStringLiteral(", ")));
            m_next = m_steps.size();
        }
        if (m_timedOut) {
            closeAll();  // unwinds the event loops of the windows
        }
        m_busy = false;
    }

    void walk(QWidget* w, const QString& why) {
        const QString name =
            describe(w) +
            (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'));
        const QPointer<QWidget> guard(w);
        if (!QTest::qWaitForWindowExposed(w, kWindowWaitMs)) {
            if (guard && guard->isVisible()) {
                problems << name + QStringLiteral(" never came up");
            }
            return;
        }
        if (onX() && !waitManaged(w)) {
            problems << name + QStringLiteral(" was never taken on by the window manager");
            return;
        }
        if (!guard || !guard->isVisible()) {
            return;  // gone by itself meanwhile
        }
        checkOwner(w, name);
        if (onX()) {
            checkWindowManager(w, name);
        }
    }

    // Qt's side: a dialog-type window whose owners lead to the main window,
    // centred on its owner.
    void checkOwner(QWidget* w, const QString& name) {
        if (w->windowType() != Qt::Dialog) {
            problems << name + QStringLiteral(" is not a dialog-type window (type %1)")
                                   .arg(int(w->windowType()), 0, 16);
        }
        QWindow* owner = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
        if (owner == nullptr) {
            problems << name + QStringLiteral(" has no owner (transient parent)");
            return;
        }
        QWindow* link = owner;
        int hops = 0;
        while (link != nullptr && link != m_main->windowHandle() && hops++ < kMaxOwnerChain) {
            link = link->transientParent();
        }
        if (link != m_main->windowHandle()) {
            problems << name + QStringLiteral(" is owned by %1, which is not the main window's")
                                   .arg(describe(widgetOf(owner)));
            return;
        }
        const QWidget* ownerWidget = widgetOf(owner);
        const QScreen* screen = ownerWidget ? ownerWidget->screen() : nullptr;
        // A window that cannot be centred within the screen is kept on it.
        if (ownerWidget == nullptr || screen == nullptr ||
            !screen->availableGeometry().contains(ownerWidget->frameGeometry())) {
            return;
        }
        const QPoint offset = w->geometry().center() - ownerWidget->geometry().center();
        if (qAbs(offset.x()) > kCentreSlackPx || qAbs(offset.y()) > kCentreSlackPx) {
            problems << name + QStringLiteral(" is not centred on %1: off by %2, %3")
                                   .arg(describe(ownerWidget))
                                   .arg(offset.x())
                                   .arg(offset.y());
        }
    }

    // The window manager's side, for every mapped window of the process.
    void checkWindowManager(QWidget* w, const QString& name) {
        const quint64 mainId = m_main->internalWinId();
        const qint64 pid = QCoreApplication::applicationPid();
        QHash<quint64, quint64> ownerOf;
        for (quint64 id : kozutest::xStackingOrder()) {
            const XProps props = xProps(id);
            if (props.pid == pid && id != mainId) {
                ownerOf.insert(id, props.transientFor);
            }
        }
        if (!ownerOf.contains(w->internalWinId())) {
            problems << name + QStringLiteral(" is not among the window manager's windows");
        }
        for (auto it = ownerOf.cbegin(); it != ownerOf.cend(); ++it) {
            const QString which = describe(widgetOf(it.key()));
            quint64 link = it.value();
            int hops = 0;
            while (link != 0 && link != mainId && ownerOf.contains(link) &&
                   hops++ < kMaxOwnerChain) {
                link = ownerOf.value(link);
            }
            if (it.value() == 0) {
                problems << which + QStringLiteral(": WM_TRANSIENT_FOR not found (while ") + name +
                                QStringLiteral(" is up)");
            } else if (link != mainId) {
                problems << which +
                                QStringLiteral(" is transient for 0x%1, not for the main window")
                                    .arg(it.value(), 0, 16);
            }
        }

        // A real click on the main window, where no window of the process
        // covers it.
        const QPoint spot =
            m_main->mapToGlobal(QPoint(kClickInsetPx, m_main->height() - kClickInsetPx));
        for (QWidget* other : openWindows()) {
            if (other->frameGeometry().contains(spot)) {
                problems << describe(other) + QStringLiteral(" covers the main window's corner");
                return;
            }
        }
        bool modal = false;
        for (QWidget* other : openWindows()) {
            modal = modal || other->windowModality() != Qt::NonModal;
        }
        PressCounter counter(m_main);
        XReleaseCounter released;
        // (xdotool's synchronous move waits for a motion that never comes
        // when the pointer is there already.)
        QStringList click{QStringLiteral("click"), QStringLiteral("1")};
        if (QCursor::pos() != spot) {
            click = QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                QString::number(spot.x()), QString::number(spot.y())} +
                    click;
        }
        kozutest::xTool(QStringLiteral("xdotool"), click);
        // The window manager hands the click on after it has acted on it
        // (raised and focused). Once the release has reached the process,
        // Qt's queue of window events is emptied: the press has gone to the
        // widgets, or been held back from a blocked window.
        if (!QTest::qWaitFor([&released] { return released.releases > 0; }, kWindowWaitMs)) {
            problems << QStringLiteral(
                            "a click on the main window never reached the process (while ") +
                            name + QLatin1Char(')');
            return;
        }
        QCoreApplication::processEvents();
        if (modal && counter.presses != 0) {
            problems << QStringLiteral("a click reached the main window while the modal ") + name +
                            QStringLiteral(" was up");
        }

        // Every window of the process above its owner and the main window.
        const QList<quint64> stacking = kozutest::xStackingOrder();
        const int mainAt = stacking.indexOf(mainId);
        for (auto it = ownerOf.cbegin(); it != ownerOf.cend(); ++it) {
            const int at = stacking.indexOf(it.key());
            if (at < 0) {
                continue;  // closed meanwhile
            }
            if (at < mainAt || at < stacking.indexOf(it.value())) {
                problems << describe(widgetOf(it.key())) +
                                QStringLiteral(
                                    " went behind its owner after a click on the main "
                                    "window (while ") +
                                name + QStringLiteral(" is up)");
            }
        }
    }

    QWidget* m_main;
    QStringList m_keep;
    // Actions started from the event loop that have not returned yet.
    std::shared_ptr<int> m_running = std::make_shared<int>(0);
    QVector<Step> m_steps;
    int m_next = 0;
    bool m_busy = false;
    bool m_timedOut = false;
    QList<QPointer<QWidget>> m_seen;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// The about boxes that exist, open or not.
int aboutBoxes() {
    int count = 0;
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        count += qobject_cast<aboutKozuScanner*>(w) != nullptr ? 1 : 0;
    }
    return count;
}

// The classes of the top-level windows of the client's forms for this
// flavour: the name of each form's top widget.
QStringList formWindows() {
    QStringList names;
    for (const QString& dir :
         {QStringLiteral(KOZU_SCANNER_COMMON_FORMS), QStringLiteral(KOZU_SCANNER_FLAVOUR_FORMS)}) {
        QDirIterator it(dir, {QStringLiteral("*.ui")}, QDir::Files);
        while (it.hasNext()) {
            QFile form(it.next());
            if (!form.open(QIODevice::ReadOnly)) {
                continue;
            }
            QXmlStreamReader xml(&form);
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("widget")) {
                    names << xml.attributes().value(QStringLiteral("name")).toString();
                    break;
                }
                if (xml.name() != QLatin1String("ui")) {
                    xml.skipCurrentElement();
                }
            }
        }
    }
    names.removeDuplicates();
    return names;
}

}  // namespace

class BoxesOpenboxTest : public QObject {
    Q_OBJECT

private:
    using Step = WindowTour::Step;
    using Steps = QVector<Step>;

    std::unique_ptr<SimDevice> sim;
    QString deviceInfo;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    // Every class walked in this run, and the cases that ran.
    QStringList walkedInRun;
    int casesRun = 0;
    int casesDeclared = 0;

    static QAbstractButton* button(QWidget* w, const char* name) {
        return child<QAbstractButton>(w, name);
    }
    int frames(quint16 type) { return sim->receivedFrames(type).size(); }

    void useRecord() {
        KozuScannerParam* record = window->scanParamEn();
        record->OriginalSource = QStringLiteral("platen");
        record->FileFormat = QStringLiteral("jpeg");
        record->NextScanDialog = false;
        record->Resolution = 100;
        record->ColorMode = QStringLiteral("fullcolor");
        record->OriginalSize = QStringLiteral("a5");
        record->FileName = QStringLiteral("tour");
    }

    // Runs one case: the steps `build` gives, with every window that comes
    // up walked; the windows of `expected` must be among them, and the
    // classes of `keep` stay open until a step closes them.
    void tour(const std::function<Steps(WindowTour& t)>& build, const QStringList& expected,
              const QStringList& keep = {}) {
        ++casesRun;
        WindowTour walk(window.get(), keep);
        walk.start(build(walk));
        QTRY_VERIFY_WITH_TIMEOUT(walk.finished(), kCaseWaitMs + kWindowWaitMs);
        walkedInRun << walk.walkedClasses;
        QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(QLatin1Char('\n'))));
        for (const QString& name : expected) {
            QVERIFY2(walk.walkedClasses.contains(name),
                     qPrintable(name + QStringLiteral(" was not walked; walked: ") +
                                walk.walkedClasses.join(QStringLiteral(", "))));
        }
    }

    static bool noModalWindow() { return QApplication::activeModalWidget() == nullptr; }

private slots:
    void initTestCase() {
        for (int i = 0; i < metaObject()->methodCount(); ++i) {
            casesDeclared += QByteArray(metaObject()->method(i).name()).startsWith("walk") ? 1 : 0;
        }
        sim = std::make_unique<SimDevice>(
            SimDevice::kDevicePort, QVector<SimRule>{},
            QStringList{QStringLiteral("--heart-port"), QStringLiteral("15998")});
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        deviceInfo = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim->address();
        vonnCommon::setDeviceInfo(deviceInfo);
        kozu::scantiming::setWaitsForTesting(kScanWaitMs, kScanWaitMs);
    }
    void cleanupTestCase() {
        kozu::scantiming::setWaitsForTesting(-1, -1);
        sim.reset();
    }

    void init() {
        QVERIFY(sim->clearRules());
        folder = std::make_unique<ProgramFolder>();
        // Chinese: the scan self-test runs in it only.
        folder->useInStore(QStringLiteral("chinese"), 0);
        vonnCommon::clearScanFilePath();
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(deviceInfo));
        window->setGeometry(kMainGeometry);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kWindowWaitMs));
        if (onX()) {
            QVERIFY2(waitManaged(window.get()) && managed(window.get()),
                     "the main window was never taken on by the window manager");
        }
        window->getPicName(QString(), PicNameInfos{true, true, true});
    }
    void cleanup() {
        formScanContiue::getInstance()->hide();
        formCacelScan::getInstance()->hide();
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
#if KOZU_WINDOWS_BUILD
        formScanTips::getInstance()->hide();
        formPortChoose::getInstance()->hide();
#endif
        window.reset();
        folder.reset();
    }

    // --- Boxes ---------------------------------------------------------------------

    // The save button with nothing to save: a message box.
    void walkMessageBox() {
        tour([this](WindowTour& t) { return Steps{t.click(button(window.get(), "btnSaveFile"))}; },
             {QStringLiteral("QMessageBox")});
    }

    // The countdown box, made by a window of the main window.
    void walkCountdownBox() {
        QWidget* main = window.get();
        tour(
            [main](WindowTour& t) {
                return Steps{t.later([main] {
                    auto* box = new dialogMessagebox(main);
                    box->setAttribute(Qt::WA_ShowModal);
                    box->Show(0, QStringLiteral("tip"), QStringLiteral("a box"));
                })};
            },
            {QStringLiteral("dialogMessagebox")});
    }

    // --- Dialogs and the windows they open -------------------------------------------

    // The settings dialog, and the folder chooser of its log export, which
    // belongs to the dialog.
    void walkSettingsDialog() {
        setting* dialog = setting::getInstanceEx();
        QVERIFY(dialog);
        tour(
            [this, dialog](WindowTour& t) {
                return Steps{t.click(button(window.get(), "btnSet")),
                             t.walked(QStringLiteral("setting")),
                             t.click(button(dialog, "btnLogOut")),
                             t.walked(QStringLiteral("QFileDialog")),
                             WindowTour::when(noModalWindow),
                             WindowTour::now([dialog] { dialog->close(); })};
            },
            {QStringLiteral("setting"), QStringLiteral("QFileDialog")},
            {QStringLiteral("setting")});
    }

    // The file and folder choosers of the main window's buttons.
    void walkFileDialogs() {
        tour(
            [this](WindowTour& t) {
                Steps steps;
                int count = 0;
                for (const char* name : {"btnOpenFile", "btnPicPath", "btnOpenCfg"}) {
                    steps << t.click(button(window.get(), name))
                          << t.walked(QStringLiteral("QFileDialog"), ++count)
                          << WindowTour::when(noModalWindow);
                }
                return steps;
            },
            {QStringLiteral("QFileDialog")});
    }

    // The continue dialog of a continuous platen series.
    void walkContinueDialog() {
        MainWindow* main = window.get();
        tour([main](
                 WindowTour& t) { return Steps{t.later([main] { main->showScanContinueUi(); })}; },
             {QStringLiteral("formScanContiue")});
    }

    // --- Windows of a scan ----------------------------------------------------------

    // The cancel dialog of a scan the device does not let go of at first;
    // then the device takes the cancel, and the scan's box follows.
    void walkCancelDialog() {
        QVERIFY(sim->setScanner(ScannerProfile().pages(1).startedPolls(kLongScanPolls)));
        QVERIFY(sim->addRule(
            SimRule(kScanCancelType)
                .jsonMerge(QJsonObject{{"ErrorCode", 13}, {"Description", "task not changed"}})));
        useRecord();
        window->setCancelRetryUnitMs(kCancelRetryUnit);
        MainWindow* main = window.get();
        SimDevice* device = sim.get();
        const int starts = frames(kScanStartType);
        tour(
            [this, main, device, starts](WindowTour& t) {
                return Steps{t.click(button(main, "btnScan")),
                             WindowTour::when([this, main, starts] {
                                 return frames(kScanStartType) > starts && main->scanJobRunning();
                             }),
                             t.click(button(main, "btnCancelScan")),
                             t.walked(QStringLiteral("formCacelScan")),
                             WindowTour::now([device] { device->clearRules(); }),
                             WindowTour::when([main] { return !main->scanJobRunning(); })};
            },
            {QStringLiteral("formCacelScan")});
    }

    // The verdict of a scan in test mode.
    void walkSelfTestVerdict() {
        QTemporaryDir configFolder;
        QVERIFY(configFolder.isValid());
        {
            QFile config(configFolder.filePath(QStringLiteral("config.json")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(R"({"blockMean":20})");
        }
        window->setTestConfigFolder(configFolder.path());
        window->getTestMode(true);
        QVERIFY(sim->setScanner(ScannerProfile().blankPages()));
        useRecord();
        MainWindow* main = window.get();
        tour(
            [main](WindowTour& t) {
                return Steps{t.click(button(main, "btnScan")),
                             t.walked(QStringLiteral("formScanTest")),
                             WindowTour::when([main] { return !main->scanJobRunning(); })};
            },
            {QStringLiteral("formScanTest")});
        window->getTestMode(false);
    }

    // The push result window of a page pushed from the device's panel, and
    // the box of push scan's end.
    void walkPushResults() {
        kozu::scanner::heart::HeartTiming timing;
        timing.periodMs = kHeartPeriodMs;
        window->setTcpHeartTiming(timing);
        MainWindow* main = window.get();
        SimDevice* device = sim.get();
        const int beats = frames(kHeartType);
        tour(
            [this, main, device, beats](WindowTour& t) {
                return Steps{
                    t.later([main] { main->slotPushScan(true); }),
                    // The device knows the push port from a heartbeat.
                    WindowTour::when([this, main, beats] {
                        return main->tcpHeartConnect() == 2 && frames(kHeartType) > beats;
                    }),
                    WindowTour::now([device, &t] {
                        if (!device->command(QJsonObject{
                                {"cmd", "push"},
                                {"file", QJsonObject{{"size", 50000}, {"name", "pushed.jpg"}}}})) {
                            t.problems << QStringLiteral("no push: ") + device->errorString();
                        }
                    }),
                    t.walked(QStringLiteral("formShowPushScanRet")),
                    t.later([main] { main->slotPushScan(false); }),
                    WindowTour::when([main] { return !main->pushScanOn() && noModalWindow(); })};
            },
            {QStringLiteral("formShowPushScanRet")});
    }

    // --- The about box -------------------------------------------------------------

    // The about box, and a second press of the about button while it is
    // open: the same box, still above the main window, and no other.
    void walkAboutBox() {
        QAbstractButton* about = button(window.get(), "btnAbout");
        const QString name = QStringLiteral("aboutKozuScanner");
        auto pressed = std::make_shared<int>(0);
        tour(
            [about, name, pressed](WindowTour& t) {
                const auto press = [about, pressed] {
                    about->click();
                    ++*pressed;
                };
                return Steps{t.later(press),
                             t.walked(name),
                             t.later(press),
                             {[pressed] { return *pressed == 2; },
                              [&t, name] {
                                  if (aboutBoxes() != 1 || t.openOfClass(name) != 1) {
                                      t.problems << QStringLiteral(
                                                        "%1 about boxes after a second press, %2 "
                                                        "of them open")
                                                        .arg(aboutBoxes())
                                                        .arg(t.openOfClass(name));
                                      return;
                                  }
                                  t.walkAgain(t.firstOpenOfClass(name),
                                              QStringLiteral("after a second press of About"));
                              }},
                             WindowTour::now([&t] { t.closeAll(); })};
            },
            {name}, {name});
        QTRY_COMPARE(aboutBoxes(), 0);
    }

#if KOZU_WINDOWS_BUILD
    // --- Windows flavour -------------------------------------------------------------

    // The identity-card tips before the front side; closing them gives the
    // card up.
    void walkCardTips() {
        window->slotIDScan(true);
        useRecord();
        MainWindow* main = window.get();
        tour(
            [main](WindowTour& t) {
                return Steps{t.click(button(main, "btnScan")),
                             t.walked(QStringLiteral("formScanTips")), WindowTour::when([main] {
                                 return !main->idScanTipsWaiting() && !main->scanJobRunning();
                             })};
            },
            {QStringLiteral("formScanTips")});
        window->slotIDScan(false);
    }

    // The connection chooser, and its box for a choice without a device.
    void walkConnectionChooser() {
        formPortChoose* chooser = formPortChoose::getInstance();
        tour(
            [this, chooser](WindowTour& t) {
                return Steps{t.click(button(window.get(), "btnPort")),
                             t.walked(QStringLiteral("formPortChoose")),
                             t.later([chooser] {
                                 child<QAbstractButton>(chooser, "cbUseAutoFind")->setChecked(true);
                                 child<QPushButton>(chooser, "btnOk")->click();
                             }),
                             t.walked(QStringLiteral("QMessageBox")),
                             WindowTour::when(noModalWindow),
                             WindowTour::now([chooser] { chooser->close(); })};
            },
            {QStringLiteral("formPortChoose"), QStringLiteral("QMessageBox")},
            {QStringLiteral("formPortChoose")});
    }
#endif

    // --- The walk covers every window -----------------------------------------------

    // Each window of the client's forms that the main window can open, and
    // Qt's message box and file dialog, were walked.
    void everyWindowWasWalked() {
        if (casesRun < casesDeclared) {
            QSKIP("only some of the cases ran");
        }
        QStringList missing;
        for (const QString& name : formWindows() + kQtWindows) {
            if (!kNotFromMainWindow.contains(name) && !walkedInRun.contains(name)) {
                missing << name;
            }
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not walked: ") + missing.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(BoxesOpenboxTest)
#include "boxes_openbox_test.moc"
