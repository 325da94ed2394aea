// The about box on the offscreen platform: its form, texts per language,
// version line, skins and plain look, translucency by system, dragging by the
// title bar, and that it frees itself when closed; and the main window's
// about button, which keeps one box above the window.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QWindow>
#include <QtTest>

#include "aboutkozuscanner.h"
#include "common/systemtype.h"
#include "common/vonncommon.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "setting.h"

namespace {

using kozutest::child;
using kozutest::u8;

QString textOf(QWidget* window, const char* name) {
    return child<QLabel>(window, name)->text();
}

// Call it before making the box: the tests read texts and sheets right after construction, so the
// values have to be in place by then.
void useStore(const QString& language, int skin, const QString& qss = QStringLiteral("yes")) {
    vonnCommon::setLanguageShow(language);
    vonnCommon::setUiSkinType(skin);
    vonnCommon::setUiQss(qss);
}

// Lets deferred deletions run.
void settle() {
    // Named explicitly because processEvents alone leaves deleteLater objects alone when no event
    // loop has been returned to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Finds hidden boxes too, as a top-level widget stays in Qt's list until it is destroyed. A closed
// box therefore counts until its deferred deletion has run.
QList<aboutKozuScanner*> openBoxes() {
    QList<aboutKozuScanner*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<aboutKozuScanner*>(w)) {
            boxes << box;
        }
    }
    return boxes;
}

}  // namespace

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test, also after one that a failed check ended early. Boxes on the stack
    // are gone by then, so only those made with new are left to delete here.
    void cleanup() {
        kozu::scanner::setSystemProductNameForTests(QString());
        qDeleteAll(openBoxes());
    }

    void formAndGeometry() {
        useStore(QStringLiteral("chinese"), 1);
        aboutKozuScanner box;
        QCOMPARE(box.size(), QSize(454, 538));
        QVERIFY(!box.windowIcon().isNull());
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(box.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(box.isWindow());
        QCOMPARE(child(&box, "wiTitle")->minimumHeight(), 40);
        for (const char* name : {"laTitleName", "btnQuit"}) {
            QCOMPARE(child(&box, name)->minimumSize(), QSize(25, 25));
            QCOMPARE(child(&box, name)->maximumSize(), QSize(25, 25));
        }
        QCOMPARE(child(&box, "laTitleTxt")->font().pointSize(), 10);
        QVERIFY(child<QPushButton>(&box, "btnQuit")->text().isEmpty());
        QVERIFY(child<QLabel>(&box, "labelExeVersion")->wordWrap());
        // The box is never shown here, so there may be no focus widget at all; that is accepted,
        // but focus on some other widget is not.
        QVERIFY(child(&box, "labelExeVersion")->hasFocus() ||
                QApplication::focusWidget() == nullptr);
        QCOMPARE(child<QLabel>(&box, "label_2")->alignment(), Qt::AlignCenter);
    }

    // The unknown language "xxx" has to give the same texts as "chinese".
    void textsAndVersionLinePerLanguage() {
        const struct {
            const char* language;
            const char* title;
            const char* titleText;
            const char* product;
            const char* versionLabel;
            const char* versionWord;
        } cases[] = {
            {"chinese", "扫描仪客户端", "扫描仪", "扫描仪客户端", "版本信息", "版本"},
            {"english", "Scanner Client", "Scanner", "Scanner Client", "Version information",
             "version"},
            {"russian", "Клиент сканера", "Сканер", "Клиент сканера", "Сведения о версии",
             "Версия"},
            {"xxx", "扫描仪客户端", "扫描仪", "扫描仪客户端", "版本信息", "版本"},
        };
        for (const auto& c : cases) {
            useStore(QString::fromLatin1(c.language), 1);
            aboutKozuScanner box;
            QCOMPARE(box.windowTitle(), u8(c.title));
            QCOMPARE(textOf(&box, "laTitleTxt"), u8(c.titleText));
            QCOMPARE(textOf(&box, "label_2"), u8(c.product));
            QCOMPARE(textOf(&box, "label"), u8(c.versionLabel));
            // Builds the expected line from the running system, so the test holds on any machine.
            // In English it reads like "version：x86_64-Debian GNU/Linux 12 (bookworm)-" and then
            // the program's version; the full-width colon is used in every language.
            const QString line = u8(c.versionWord) + u8("：") + QSysInfo::currentCpuArchitecture() +
                                 QLatin1Char('-') + QSysInfo::prettyProductName() +
                                 QLatin1Char('-') + vonnCommon::getExeVersion();
            QCOMPARE(textOf(&box, "labelExeVersion"), line);
        }
    }

    // Skins 0 and 2 style the whole window and hide the logo. Skin 1 shows the logo and leaves the
    // window sheet empty in favour of the form's own, unless the switch is "no", which gives a
    // plain white window. The unknown skin 7 acts like 1, and "NO" changes nothing for skin 0.
    void skinsAndPlainLook() {
        const QString blue = QStringLiteral(
            "#wgMsg{border-image: url(:/ui/blue/aboutUi.png);border-radius: 8px;}"
            "#wiTitle{background-color:rgb(255, 255, 255);border-top-right-radius:8px;"
            "border-top-left-radius:8px;}"
            "#laTitleTxt{color:rgb(0, 0, 0);}"
            "#btnQuit{border-image: url(:/ui/blue/quit.png);}"
            "#laTitleName{border-image: url(:/ui/blue/scanner.png);}"
            "#laFindTxt{border-color: rgb(255, 255, 255);}"
            "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}");
        // Red is blue with three replacements. The first search text runs on into "border-top" to
        // tie it to the title bar's rule.
        QString red = blue;
        red.replace(QStringLiteral("background-color:rgb(255, 255, 255);border-top"),
                    QStringLiteral("background-color:rgb(241, 84, 53);border-top"))
            .replace(QStringLiteral(":/ui/blue/quit.png"), QStringLiteral(":/ui/red/quit.png"))
            .replace(QStringLiteral(":/ui/blue/scanner.png"),
                     QStringLiteral(":/ui/red/scanner.png"));
        const struct {
            int skin;
            const char* qss;
            bool logoShown;
            QString windowSheet;
            bool formSheet;  // the form's own red sheet on wgMsg
        } cases[] = {
            {0, "yes", false, blue, false},
            {1, "yes", true, QString(), true},
            {2, "yes", false, red, false},
            {1, "no", true, QStringLiteral("background-color:white;"), false},
            {0, "NO", false, blue, false},
            {7, "yes", true, QString(), true},
        };
        for (const auto& c : cases) {
            useStore(QStringLiteral("english"), c.skin, QString::fromLatin1(c.qss));
            aboutKozuScanner box;
            // Needed for the logo check, since isVisible is false for every child of a window that
            // is not shown.
            box.show();
            QCOMPARE(child(&box, "la")->isVisible(), c.logoShown);
            // Compared as exact text, so even a changed space in the sheet fails here.
            QCOMPARE(box.styleSheet(), c.windowSheet);
            const QString formSheet = child(&box, "wgMsg")->styleSheet();
            QCOMPARE(formSheet.contains(QStringLiteral(":/ui/red/aboutUi.png")), c.formSheet);
            QCOMPARE(formSheet.isEmpty(), !c.formSheet);
        }
        // The red sheet keeps the blue body picture.
        QVERIFY(red.contains(QStringLiteral(":/ui/blue/aboutUi.png")));
    }

    // The product name is set before each box is made, because the attribute is checked straight
    // after construction. The cleanup takes the last name away again.
    void translucentExceptOnUnionTechAndAstra() {
        useStore(QStringLiteral("chinese"), 0);
        const struct {
            const char* product;
            bool translucent;
        } cases[] = {{"UnionTech OS Desktop 20", false},
                     {"Astra Linux 1.7", false},
                     {"Debian GNU/Linux 12 (bookworm)", true}};
        for (const auto& c : cases) {
            kozu::scanner::setSystemProductNameForTests(QString::fromLatin1(c.product));
            aboutKozuScanner box;
            QCOMPARE(box.testAttribute(Qt::WA_TranslucentBackground), c.translucent);
        }
    }

    void dragsOnlyFromInsideTheTitleBar() {
        useStore(QStringLiteral("chinese"), 0);
        aboutKozuScanner box;
        box.move(100, 100);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect title = child(&box, "wiTitle")->geometry();
        // Exact left and top edge lines, and the text area below the title.
        for (const QPoint p : {QPoint(title.x(), title.y() + 10), QPoint(title.x() + 50, title.y()),
                               QPoint(200, title.bottom() + 60)}) {
            kozutest::press(&box, p);
            QVERIFY(!box.isDragging());
            kozutest::release(&box, p);
        }
        // Well inside the bar, which is at least 40 high. A drag by (30, 12) must move the window
        // by just that much, for instance from (100, 100) to (130, 112).
        const QPoint start(title.x() + 100, title.y() + 20);
        kozutest::press(&box, start);
        QVERIFY(box.isDragging());
        const QPoint before = box.pos();
        kozutest::drag(&box, start + QPoint(30, 12));
        QCOMPARE(box.pos(), before + QPoint(30, 12));
        kozutest::release(&box, start + QPoint(30, 12));
        QVERIFY(!box.isDragging());
    }

    void quitClosesAndFreesTheBox() {
        useStore(QStringLiteral("chinese"), 0);
        // Made with new because the box deletes itself when closed, which a box on the stack must
        // not do. The QPointer turns null once that has happened.
        QPointer<aboutKozuScanner> box = new aboutKozuScanner(nullptr);
        box->show();
        child<QPushButton>(box.data(), "btnQuit")->click();
        settle();
        QVERIFY(box.isNull());
    }

    // The main window's about button: one box for the window, a dialog-type
    // window above it (transient for it) and centred on it; a press while it
    // is open raises that box instead of making another, a press after it
    // was closed makes a new one; a closed box is gone, and a box still open
    // goes with the main window.
    void mainWindowButtonKeepsOneBox() {
        // Declared outside the inner block so that it outlives the main window, and filled before
        // the window is made.
        kozutest::ProgramFolder folder;
        folder.useInStore(QStringLiteral("english"), 0);
        {
            MainWindow window;
            window.setGeometry(40, 20, 700, 540);  // within the offscreen screen
            window.show();
            auto* button = child<QPushButton>(&window, "btnAbout");
            // QPointers rather than plain pointers: a new box may get the address of a deleted
            // one, and a plain pointer would take the two for the same box.
            QList<QPointer<aboutKozuScanner>> seen;
            // The second round covers the press after a close, which has to make a new box.
            for (int round = 0; round < 2; ++round) {
                button->click();
                QList<aboutKozuScanner*> open = openBoxes();
                QCOMPARE(open.size(), 1);
                QPointer<aboutKozuScanner> box = open.first();
                QVERIFY(box->isVisible());
                QCOMPARE(box->windowType(), Qt::Dialog);
                QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
                // The box has no parent widget, so Qt's parent and child ownership does not delete
                // it with the main window. The link between them is the transient parent, which is
                // set on the native window.
                QCOMPARE(box->parentWidget(), nullptr);
                QCOMPARE(box->windowHandle()->transientParent(), window.windowHandle());
                // (A main window taller than the offscreen screen keeps the
                // box on the screen instead.)
                if (window.screen()->availableGeometry().contains(window.frameGeometry())) {
                    QCOMPARE(box->frameGeometry().center(), window.frameGeometry().center());
                }
                QCOMPARE(box->windowTitle(), QStringLiteral("Scanner Client"));
                for (const auto& earlier : seen) {
                    QVERIFY(earlier.data() != box);
                }
                seen << box;

                // A second press while it is open: the same box, no other.
                box->move(box->pos() + QPoint(20, 10));
                // Taken after the box was moved off its centred place, so a second press that
                // centred it again would show as a changed position.
                const QPoint moved = box->pos();
                button->click();
                // Lets pending deletions finish before counting, so that only boxes that really
                // stay are seen.
                settle();
                open = openBoxes();
                QCOMPARE(open.size(), 1);
                QCOMPARE(open.first(), box.data());
                QVERIFY(box->isVisible());
                QCOMPARE(box->pos(), moved);

                QVERIFY(box->close());
                // Closing only schedules the deletion; the pointer is not null until this has run.
                settle();
                QVERIFY(box.isNull());
            }
            // A box still open goes with the main window.
            button->click();
            // Left open on purpose: the block ends next and destroys the main window, and after
            // settling no box may remain.
            QCOMPARE(openBoxes().size(), 1);
        }
        settle();
        QVERIFY(openBoxes().isEmpty());
        // The settings dialog is a shared instance that may not exist, hence the null check. It is
        // hidden, not deleted.
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
    }
};

// The moc include after this is needed because a class with Q_OBJECT is declared in a source file
// rather than in a header.
QTEST_MAIN(AboutTest)
#include "about_test.moc"
