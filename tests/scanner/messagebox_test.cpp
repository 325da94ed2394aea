// The message box on the offscreen platform: its form, the countdown and
// closing.
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "dialogmessagebox.h"

namespace {

#if KOZU_WINDOWS_BUILD
// Shows dialogMessagebox with a time of zero, three or five seconds and checks its fixed size, its
// place on the screen, its countdown label and the ways it closes. The box deletes itself when
// closed, so each test holds it in a QPointer and takes the pointer turning null as proof. The
// Windows build expects its own box size and message font.
const QSize kBoxSize(538, 348);
constexpr int kMessagePointSize = 15;
#else
const QSize kBoxSize(552, 404);
constexpr int kMessagePointSize = 10;
#endif

// A tick is 1000 ms; allow for a slow machine.
constexpr int kTickMs = 1000;
constexpr int kSlackMs = 1500;

QLabel* label(QWidget* box, const char* name) {
    return box->findChild<QLabel*>(name);
}

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void formAndPlacement() {
        QPointer<dialogMessagebox> box = new dialogMessagebox(nullptr);
        box->Show(0, QStringLiteral("查找"),
                  QStringLiteral("Scanner not found, please connect scanner"));
        QVERIFY(box->isVisible());
        QCOMPARE(box->size(), kBoxSize);
        QCOMPARE(box->minimumSize(), kBoxSize);
        QCOMPARE(box->maximumSize(), kBoxSize);
        QCOMPARE(box->windowTitle(), QStringLiteral("查找"));
        QCOMPARE(label(box, "lblContent")->text(),
                 QStringLiteral("Scanner not found, please connect scanner"));
        QCOMPARE(label(box, "lblContent")->font().pointSize(), kMessagePointSize);
        QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // QRect::center rounds down, and so does the halving here. On a screen 1920 wide the
        // centre is 959, and a box of 538 starts at 959 - 268 = 691.
        const QPoint expected(screen.center().x() - (kBoxSize.width() - 1) / 2,
                              screen.center().y() - (kBoxSize.height() - 1) / 2);
        QCOMPARE(box->pos(), expected);
        box->close();
        // Deletion on close is deferred to the event loop, so the check has to keep events
        // running.
        QTRY_VERIFY(box.isNull());
    }

    void zeroSecondsStaysUntilOk() {
        QPointer<dialogMessagebox> box = new dialogMessagebox(nullptr);
        box->Show(0, QStringLiteral("title"), QStringLiteral("text"));
        QVERIFY(label(box, "lblTitle")->text().isEmpty());
        // Waits 2500 ms, well past one tick, so a countdown wrongly started from zero would have
        // shown itself.
        QTest::qWait(kTickMs + kSlackMs);
        QVERIFY(!box.isNull());
        QVERIFY(box->isVisible());
        QVERIFY(label(box, "lblTitle")->text().isEmpty());

        QTest::mouseClick(box->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QTRY_VERIFY(box.isNull());
    }

    void countdownOfThreeClosesByItself() {
        QPointer<dialogMessagebox> box = new dialogMessagebox(nullptr);
        box->Show(3, QStringLiteral("title"), QStringLiteral("text"));
        QLabel* countdown = label(box, "lblTitle");
        QCOMPARE(countdown->text(), QStringLiteral("3"));
        QTRY_COMPARE_WITH_TIMEOUT(countdown->text(), QStringLiteral("2"), kTickMs + kSlackMs);
        QTRY_COMPARE_WITH_TIMEOUT(countdown->text(), QStringLiteral("1"), kTickMs + kSlackMs);
        QVERIFY(box->isVisible());
        // Only the QPointer may be used from here on, since the countdown label is destroyed
        // together with the box.
        QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), kTickMs + kSlackMs);
    }

    void okStopsTheCountdown() {
        QPointer<dialogMessagebox> box = new dialogMessagebox(nullptr);
        box->Show(5, QStringLiteral("title"), QStringLiteral("text"));
        QTest::mouseClick(box->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QTRY_VERIFY(box.isNull());
    }
};

QTEST_MAIN(MessageBoxTest)
#include "messagebox_test.moc"
