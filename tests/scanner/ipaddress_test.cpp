// The address entry control on the offscreen platform: what each field
// takes, where the focus goes while typing, the address it builds (in plain
// decimal), setting and clearing it, and its blue look.
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "customControl/ipaddress.h"
#include "discoveryboxes.h"

// Drives the control as a user would, by key events sent to its four line edits, and checks the
// result through the focus, the fields' texts and getIP(). Qt Test calls init() before and
// cleanup() after each test slot, so a slot starts with a new, empty control and the focus in
// field 1. The window has to be active before a slot runs, because the focus checks ask the
// application for its focus widget, which exists only in an active window.
class IPAddressTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldsTakeNumbersUpTo255();
    void thirdDigitMovesOn();
    void dotAndArrowKeysMoveTheFocus();
    void backspaceInAShortFieldGoesBack();
    void returnWithAnEmptyFieldWarns();
    void returnJoinsTheFields();
    void leadingZerosAreNormalised();
    void setIPTakesOnlyNewAddresses();
    void clearLeavesTheDots();
    void blueLook();

private:
    // Finds a field, 1 to 4 from the left, by its object name. The names txtIP1 to txtIP4 are
    // therefore something these tests depend on: findChild returns null for a name that is not
    // there.
    QLineEdit* field(int number) const {
        return m_control->findChild<QLineEdit*>(QStringLiteral("txtIP%1").arg(number));
    }
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Owns the control too, as its parent widget.
    std::unique_ptr<QWidget> m_window;
    IPAddress* m_control = nullptr;
};

void IPAddressTest::init() {
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_control = new IPAddress(m_window.get());
    layout->addWidget(m_control);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The slots that type without setting the focus first rely on this.
    field(1)->setFocus();
}

// Deleting the window deletes the control with it, so the plain pointer is cleared rather than
// left dangling.
void IPAddressTest::cleanup() {
    m_window.reset();
    m_control = nullptr;
}

void IPAddressTest::fieldsTakeNumbersUpTo255() {
    // A key that would make the number too large is dropped and the digits before it stay: "256"
    // stops at "25", "300" at "30". "099" loses its last 9 because three digits must make at least
    // 100.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"255", "255"}, {"256", "25"}, {"099", "09"}, {"1a2", "12"},
                 {"7.", "7"},    {"300", "30"}, {"-1", "1"}};
    for (const auto& c : cases) {
        // The keys go to this field whether or not it has the focus, so "255" moving the focus on
        // does not disturb the next case.
        QLineEdit* f = field(3);
        f->clear();
        QTest::keyClicks(f, QString::fromLatin1(c.typed));
        QCOMPARE(f->text(), QString::fromLatin1(c.kept));
    }
}

void IPAddressTest::thirdDigitMovesOn() {
    QTest::keyClicks(field(1), QStringLiteral("192"));
    QCOMPARE(focused(), field(2));
    QTest::keyClicks(field(2), QStringLiteral("25"));
    QCOMPARE(focused(), field(2));
    QTest::keyClicks(field(2), QStringLiteral("0"));
    QCOMPARE(focused(), field(3));
    // Three digits below 100 do not exist in a field; "09" stays put.
    QTest::keyClicks(field(3), QStringLiteral("09"));
    QCOMPARE(focused(), field(3));
}

void IPAddressTest::dotAndArrowKeysMoveTheFocus() {
    field(1)->setFocus();
    QTest::keyClick(field(1), '.');
    QCOMPARE(focused(), field(2));
    QCOMPARE(field(1)->text(), QString());

    // From the last field the dot goes back to field 3, having no field to its right, and is not
    // entered.
    field(4)->setText(QStringLiteral("7"));
    field(4)->setFocus();
    QTest::keyClick(field(4), '.');
    QCOMPARE(focused(), field(3));
    QCOMPARE(field(4)->text(), QStringLiteral("7"));

    field(1)->setFocus();
    QTest::keyClick(field(1), Qt::Key_Left);
    QCOMPARE(focused(), field(1));
    QTest::keyClick(field(1), Qt::Key_Right);
    QCOMPARE(focused(), field(2));
    field(2)->setText(QStringLiteral("12"));
    QTest::keyClick(field(2), Qt::Key_Right);  // two characters: stays
    QCOMPARE(focused(), field(2));
    // setText left the cursor behind the "12", so Left changes the field without first walking
    // through the digits.
    QTest::keyClick(field(2), Qt::Key_Left);
    QCOMPARE(focused(), field(1));
    field(4)->setFocus();
    QTest::keyClick(field(4), Qt::Key_Right);
    QCOMPARE(focused(), field(4));
}

void IPAddressTest::backspaceInAShortFieldGoesBack() {
    field(2)->setText(QStringLiteral("5"));
    field(3)->setFocus();
    // Field 3 is empty, so the key only moves the focus; the "5" it lands on must not be deleted
    // by the same key press.
    QTest::keyClick(field(3), Qt::Key_Backspace);
    QCOMPARE(focused(), field(2));
    QCOMPARE(field(2)->text(), QStringLiteral("5"));

    field(1)->setText(QStringLiteral("8"));
    field(1)->setFocus();
    QTest::keyClick(field(1), Qt::Key_Backspace);
    QCOMPARE(focused(), field(1));
}

void IPAddressTest::returnWithAnEmptyFieldWarns() {
    field(1)->setText(QStringLiteral("1"));
    field(2)->setText(QStringLiteral("2"));
    field(3)->setText(QStringLiteral("3"));
    // Has to exist before the key press, as it collects the title and text of the box that the
    // press opens.
    kozutest::DiscoveryBoxes boxes;
    QTest::keyClick(field(3), Qt::Key_Return);
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("提示")});
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("ip 地址不合法")});
    // The warning does not hold the joining back: the empty fourth field leaves a trailing dot.
    QCOMPARE(m_control->getIP(), QStringLiteral("1.2.3."));
}

void IPAddressTest::returnJoinsTheFields() {
    kozutest::DiscoveryBoxes boxes;
    for (int n = 1; n <= 4; ++n) {
        field(n)->setText(QString::number(n * 10));
    }
    // Enter on the keypad, pressed in a middle field, counts like Return and takes in all four
    // fields.
    QTest::keyClick(field(2), Qt::Key_Enter);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(m_control->getIP(), QStringLiteral("10.20.30.40"));
    QCOMPARE(m_control->property("ip").toString(), QStringLiteral("10.20.30.40"));
}

void IPAddressTest::leadingZerosAreNormalised() {
    QTest::keyClicks(field(1), QStringLiteral("10"));
    QTest::keyClicks(field(2), QStringLiteral("05"));
    QTest::keyClicks(field(3), QStringLiteral("00"));
    QTest::keyClicks(field(4), QStringLiteral("7"));
    QCOMPARE(field(2)->text(), QStringLiteral("05"));  // shown as typed
    QCOMPARE(m_control->getIP(), QStringLiteral("10.5.0.7"));

    // Here the fields show the normalised numbers as well, unlike typed ones. "010" is read as
    // decimal 10, not as octal 8.
    m_control->setIP(QStringLiteral("010.001.000.009"));
    QCOMPARE(m_control->getIP(), QStringLiteral("10.1.0.9"));
    QCOMPARE(field(1)->text(), QStringLiteral("10"));
    QCOMPARE(field(4)->text(), QStringLiteral("9"));
    QVERIFY(IPAddress::isAddress(QStringLiteral("010.001.000.009")));
}

void IPAddressTest::setIPTakesOnlyNewAddresses() {
    // A new control gives an empty string, whereas a cleared one gives "...".
    QCOMPARE(m_control->getIP(), QString());
    // Refused in turn: a number above 255, only three parts, and a leading space. A refused
    // address must leave the fields untouched too.
    m_control->setIP(QStringLiteral("10.0.0.256"));
    m_control->setIP(QStringLiteral("10.0.0"));
    m_control->setIP(QStringLiteral(" 10.0.0.1"));
    QCOMPARE(m_control->getIP(), QString());
    QCOMPARE(field(1)->text(), QString());

    m_control->setIP(QStringLiteral("192.168.1.20"));
    QCOMPARE(m_control->getIP(), QStringLiteral("192.168.1.20"));
    QCOMPARE(field(3)->text(), QStringLiteral("1"));

    // Comparing the texts would not show a field that was emptied and refilled with the same
    // number; the signal count does.
    QSignalSpy edits(field(1), &QLineEdit::textChanged);
    m_control->setIP(QStringLiteral("192.168.1.20"));
    QCOMPARE(edits.count(), 0);
}

void IPAddressTest::clearLeavesTheDots() {
    m_control->setIP(QStringLiteral("10.1.2.3"));
    // Puts the focus away from field 1, so that its return there can be seen.
    field(3)->setFocus();
    m_control->clear();
    QCOMPARE(m_control->getIP(), QStringLiteral("..."));
    QCOMPARE(focused(), field(1));
}

void IPAddressTest::blueLook() {
    auto* frame = m_control->findChild<QFrame*>(QStringLiteral("frameIP"));
    // Proves that the red is there at first; without this the later check for its absence would
    // pass on any sheet.
    QVERIFY(frame->styleSheet().contains(QStringLiteral("color:red")));
    m_control->setQss();
    const QString sheet = frame->styleSheet();
    QVERIFY(!sheet.contains(QStringLiteral("color:red")));
    QVERIFY(
        sheet.contains(QStringLiteral("QLabel{min-width:13px;min-height:30px;background-"
                                      "color:#FFFFFF;color:blue}")));
    QVERIFY(sheet.contains(
        QStringLiteral("QLineEdit{background-color:#FFFFFF;border:none;color:rgb(29, 137, 239)}")));
    QVERIFY(sheet.contains(QStringLiteral("QFrame#frameIP{border:1px solid #FFFFFF;")));
}

QTEST_MAIN(IPAddressTest)
#include "ipaddress_test.moc"
