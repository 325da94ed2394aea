// The searching window on the offscreen platform: its skins and plain look,
// its texts per language, dragging by the title bar and closing.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest>

#include "common/vonncommon.h"
#include "dialogsearchdevice.h"
#include "discoverywindows.h"

namespace {

using kozutest::child;
using kozutest::mouse;
using kozutest::setStore;

// The name must belong to a QLabel inside the window, because the result of findChild is
// dereferenced at once.
QString textOf(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot that depends on language
// or skin calls setStore first and then constructs the window, because the window takes its look
// and texts from the store while it is being built.
class SearchWindowTest : public QObject {
    Q_OBJECT

private slots:
    void skins();
    void plainLookIsWhiteInEverySkin();
    void textsPerLanguage();
    void dragsOnlyByTheTitleWithTheLeftButton();
    void closingHidesTheWindow();
};

void SearchWindowTest::skins() {
    // Each row sets one of the two picture pointers. The null one tells the loop which widget must
    // carry no style sheet at all.
    const struct {
        int skin;
        const char* windowPicture;  // in the window's sheet
        const char* panelPicture;   // in the panel's sheet
    } cases[] = {
        {0, ":/ui/blue/findDevices.png", nullptr},
        {1, nullptr, ":/ui/red/findUi.png"},
        {2, nullptr, ":/ui/blue/findUi.png"},
    };
    for (const auto& c : cases) {
        setStore(QStringLiteral("chinese"), c.skin);
        dialogSearchDevice window;
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        const QString windowSheet = window.styleSheet();
        const QString panelSheet = child(&window, "widget")->styleSheet();
        // Skin 0 styles the window and leaves the panel bare, while skins 1 and 2 do the reverse.
        if (c.windowPicture != nullptr) {
            QVERIFY(windowSheet.contains(QLatin1String(c.windowPicture)));
            QVERIFY(panelSheet.isEmpty());
        } else {
            QVERIFY(windowSheet.isEmpty());
            QVERIFY(panelSheet.contains(QLatin1String(c.panelPicture)));
            // Skin 2 takes findUi.png from the blue folder but is expected to share
            // findDevices.png from the red one with skin 1.
            QVERIFY(panelSheet.contains(QStringLiteral(":/ui/red/findDevices.png")));
        }
    }
}

void SearchWindowTest::plainLookIsWhiteInEverySkin() {
    for (int skin = 0; skin <= 2; ++skin) {
        // The third argument turns the pictures off, and its mixed case shows that "nO" must be
        // understood as no.
        setStore(QStringLiteral("chinese"), skin, QStringLiteral("nO"));
        dialogSearchDevice window;
        QCOMPARE(child(&window, "widget")->styleSheet(),
                 QStringLiteral("background-color: rgb(255, 255, 255);"));
    }
}

void SearchWindowTest::textsPerLanguage() {
    // The unknown code "xxx" must give the same texts as "chinese", which makes Chinese the
    // fallback.
    const struct {
        const char* language;
        const char* title;
        const char* searching;
    } cases[] = {
        {"english", "Find devices", "Searching for devices....."},
        {"russian", "Поиск устройств", "Идёт поиск устройств....."},
        {"chinese", "查找设备", "正在查找设备....."},
        {"xxx", "查找设备", "正在查找设备....."},
    };
    for (const auto& c : cases) {
        setStore(QString::fromLatin1(c.language), 0);
        dialogSearchDevice window;
        QCOMPARE(window.windowTitle(), QString::fromUtf8(c.title));
        QCOMPARE(textOf(&window, "label_2"), QString::fromUtf8(c.title));
        QCOMPARE(textOf(&window, "laFindText"), QString::fromUtf8(c.searching));
        QCOMPARE(textOf(&window, "laTitleName"), QString());
    }
}

void SearchWindowTest::dragsOnlyByTheTitleWithTheLeftButton() {
    setStore(QStringLiteral("chinese"), 0);
    dialogSearchDevice window;
    window.move(200, 150);
    window.show();
    // The start position is read after the window is exposed, so the later comparison does not
    // depend on the platform placing it exactly at (200, 150).
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect title = child(&window, "wiTitle")->geometry();
    const QPoint inTitle = title.center();
    const QPoint start = window.pos();

    mouse(&window, QEvent::MouseButtonPress, inTitle, Qt::RightButton, Qt::RightButton);
    QVERIFY(!window.isDragging());
    mouse(&window, QEvent::MouseButtonRelease, inTitle, Qt::RightButton, Qt::NoButton);

    // This point lies 40 pixels under the title's lower edge, so a left press there must not start
    // a drag.
    const QPoint below(title.center().x(), title.bottom() + 40);
    mouse(&window, QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!window.isDragging());
    mouse(&window, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);

    mouse(&window, QEvent::MouseButtonPress, inTitle, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(window.isDragging());
    // A move has no causing button, so the held left button is passed separately. From (200, 150)
    // the window would go to (230, 170).
    mouse(&window, QEvent::MouseMove, inTitle + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    // Any button's release ends the drag.
    mouse(&window, QEvent::MouseButtonRelease, inTitle, Qt::RightButton, Qt::LeftButton);
    QVERIFY(!window.isDragging());
}

void SearchWindowTest::closingHidesTheWindow() {
    // A QPointer turns null when its object is destroyed. The window is therefore created on the
    // heap, checked after closing and deleted by hand.
    QPointer<dialogSearchDevice> window = new dialogSearchDevice(nullptr);
    window->show();
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!window.isNull());
    delete window.data();
}

// QTEST_MAIN supplies main() and the QApplication. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SearchWindowTest)
#include "searchwindow_test.moc"
