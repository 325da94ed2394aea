// The monitor's window on the offscreen platform: its form, the three
// buttons, the change log fed by the poll thread, and closing.
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <climits>
#include <memory>

#include "breljetmem.h"
#include "breltrd.h"
#include "devicebus/usbprinter.h"
#include "fbrelmain.h"
#include "monitortestkit.h"

namespace bus = kozu::platform::bus;
using monitortest::DebugCapture;
using monitortest::deviceIdWith;
using monitortest::kOtherPrinterId;
using monitortest::kPrinterId;
using monitortest::RoundGate;
using monitortest::Sts;
using monitortest::waitForSleepers;

namespace {

// The search goes by object name through the window's whole child tree and gives null when no
// QTextEdit has that name. The tests use the result without a check, so the names here must match
// the form's.
QTextEdit* pane(QWidget* window, const char* name) {
    return window->findChild<QTextEdit*>(name);
}

QPushButton* button(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(name);
}

// Each field set here is distinct enough to be recognised in the expected dumps: job 0x12 appears
// as 18, crum 0x18 as 24, the three bytes as 0/0/0/0/1/0/5/3/0/0, drum as 7500 and allPages as
// 1234. Changing a value means changing those texts and kFrontDeskState too.
Sts idleSts() {
    Sts sts;
    sts.job = 0x12;
    sts.bytes[4] = 0x01;
    sts.bytes[6] = 0x05;
    sts.bytes[7] = 0x03;
    sts.crum = 0x18;
    sts.drum = 7500;
    sts.allPages = 1234;
    return sts;
}

// The state expected for idleSts() on the printer that placeFrontDesk() plugs in. tonerPercent=75
// comes from the drum field, 7500 / 100, and pex is one number printed twice, 33556480 =
// 0x2000800. The device path keeps doubled backslashes after C++ has read the literal, because the
// dump prints strings escaped.
const char kFrontDeskState[] =
    "CbrelState(true,CbrelVIDPID(\"206D\",\"0231\"),\"RLO-RJ8\","
    "\"USB\\\\VID_206D&PID_0231\\\\KZ0001\",\"Front desk\",pex=33556480=\"0x2000800\",pa=2,"
    "tonerPercent=75,drumPercent=-1,peGuZhangSource=4)";

}  // namespace

class FbrelMainTest : public QObject {
    Q_OBJECT

private:
    // The serial number stands only in the prefix, since deviceIdWith() writes none. MFG and MDL
    // occur twice in the finished ID, with the same values both times.
    // lowLevelCycleShowsEachStep() rebuilds this string by hand, so the two must change together.
    void placeFrontDesk(const Sts& sts) {
        bus::DeviceBus::instance().plug(bus::usbPrinter(
            kPrinterId, "MFG:Kozu;MDL:RLO-RJ8;SN:KZ0001;" + deviceIdWith(sts, kStsOffset)));
        // The expected dumps show the queue as "Front desk", so the text from the comma on must
        // not reach the name.
        bus::attachPrintQueue(bus::DeviceBus::instance(), kPrinterId, "Front desk,LocalOnly", 1);
    }

private slots:
    // Bus, stop request and second length are shared by the whole process. A stop requested when
    // an earlier window closed stays in force until cleared, and would make the next window's poll
    // thread skip its sleep.
    void init() {
        bus::DeviceBus::instance().clear();
        CbrelTrd::clearStopForTests();
        // One round, then the thread sleeps until the window closes.
        CbrelTrd::setSecondForTests(ULONG_MAX);
    }
    void cleanup() { bus::DeviceBus::instance().clear(); }

    // Compares the form with a table: class, geometry, parent and text for each row, then the
    // creation order as a whole.
    void formAsDesigned() {
        FbrelMain window;
        QCOMPARE(window.objectName(), QStringLiteral("FbrelMain"));
        QCOMPARE(window.size(), QSize(901, 731));
        QCOMPARE(window.windowTitle(), QStringLiteral("FbrelMain"));

        struct Widget {
            const char* name;
            const char* className;
            QRect geometry;
            const char* text;
        };
        // The rows must stand in creation order, because their names are also compared with the
        // window's child list. A null text means the text is not checked, which is the case for
        // the text edits.
        const Widget widgets[] = {
            {"textEdit", "QTextEdit", QRect(10, 270, 801, 101), nullptr},
            {"pushButton", "QPushButton", QRect(820, 270, 75, 451), "读一轮\n(底层)"},
            {"textEdit_2", "QTextEdit", QRect(10, 380, 801, 101), nullptr},
            {"textEdit_3", "QTextEdit", QRect(10, 490, 801, 101), nullptr},
            {"textEdit_4", "QTextEdit", QRect(10, 600, 801, 121), nullptr},
            {"pushButton_2", "QPushButton", QRect(820, 140, 75, 121), "读一轮"},
            {"pushButton_3", "QPushButton", QRect(10, 40, 75, 23), "小测试"},
            {"label", "QLabel", QRect(10, 10, 131, 16), "变化事件:"},
            {"textEdit_5", "QTextEdit", QRect(10, 140, 801, 121), nullptr},
            {"textEdit_6", "QTextEdit", QRect(90, 10, 801, 121), nullptr},
        };
        // Children in creation order.
        QStringList order;
        // children() also returns objects that are not widgets, so those are filtered out before
        // the names are compared.
        for (QObject* child : window.children()) {
            if (child->isWidgetType()) {
                order.append(child->objectName());
            }
        }
        QStringList expectedOrder;
        for (const Widget& w : widgets) {
            expectedOrder.append(QString::fromLatin1(w.name));
            QWidget* widget = window.findChild<QWidget*>(w.name);
            QVERIFY2(widget != nullptr, w.name);
            QCOMPARE(widget->metaObject()->className(), w.className);
            QCOMPARE(widget->geometry(), w.geometry);
            QCOMPARE(widget->parentWidget(), &window);
            if (w.text != nullptr) {
                // Reading the text as a property serves buttons and labels alike without casting
                // to either class.
                const QString text = widget->property("text").toString();
                QCOMPARE(text, QString::fromUtf8(w.text));
            }
        }
        QCOMPARE(order, expectedOrder);
    }

    // One click on pushButton fills four panes. Of the three devices plugged in, the one with
    // vendor 1234 must appear in none of them, while 2961 is listed beside 206D. The T1 device has
    // no print queue and is therefore missing from textEdit_2.
    void lowLevelCycleShowsEachStep() {
        const Sts sts = idleSts();
        placeFrontDesk(sts);
        bus::DeviceBus::instance().plug(bus::usbPrinter("USB\\VID_2961&PID_0001\\T1", "MDL:X;"));
        bus::DeviceBus::instance().plug(bus::usbPrinter("USB\\VID_1234&PID_0001\\NO", "MDL:Y;"));
        FbrelMain window;
        QTest::mouseClick(button(&window, "pushButton"), Qt::LeftButton);

        QCOMPARE(pane(&window, "textEdit")->toPlainText(),
                 QStringLiteral("{\n"
                                "  \"USB\\\\VID_206D&PID_0231\\\\KZ0001\"  : "
                                "CbrelUsbDevKnInfo(CbrelVIDPID(\"206D\",\"0231\"),"
                                "\"USB\\\\VID_206D&PID_0231\\\\KZ0001\")  \n"
                                "  \"USB\\\\VID_2961&PID_0001\\\\T1\"  : "
                                "CbrelUsbDevKnInfo(CbrelVIDPID(\"2961\",\"0001\"),"
                                "\"USB\\\\VID_2961&PID_0001\\\\T1\")  \n"
                                "}\n"));
        QCOMPARE(pane(&window, "textEdit_2")->toPlainText(),
                 QStringLiteral("{\n"
                                "  \"USB\\\\VID_206D&PID_0231\\\\KZ0001\"  : \"Front desk\"   \n"
                                "}\n"));
        // Must equal the ID that placeFrontDesk() plugs in, character for character, as textEdit_3
        // shows it unparsed.
        const QString frontDeskId = QString::fromStdString("MFG:Kozu;MDL:RLO-RJ8;SN:KZ0001;" +
                                                           deviceIdWith(sts, kStsOffset));
        QCOMPARE(pane(&window, "textEdit_3")->toPlainText(),
                 QStringLiteral("USB\\VID_206D&PID_0231\\KZ0001 : ") + frontDeskId +
                     QStringLiteral("\nUSB\\VID_2961&PID_0001\\T1 : MDL:X;\n"));
        // The percentages are raw here: drum stays 7500 and is not yet turned into 75. The second
        // printer's ID holds only a model, so its counters are zero, yet brelPXG=1 and brelTLL=10
        // still appear as defaults.
        QCOMPARE(
            pane(&window, "textEdit_4")->toPlainText(),
            QStringLiteral(
                "USB\\VID_206D&PID_0231\\KZ0001 : CbrelJetMem(true,\"RLO-RJ8\",\"\",\"\","
                "\"KZ0001\",job_printed_count=18,inprintjob=0,status_bytes=0/0/0/0/1/0/5/3/0/0,"
                "AllPrintCount=1234,crum_status=24,crum_t_percent=0,crum_d_percent=7500,"
                "brelPXG=1,brelTLL=10,brelIGNORENODRUM=false)\n"
                "USB\\VID_2961&PID_0001\\T1 : CbrelJetMem(true,\"X\",\"\",\"\",\"\","
                "job_printed_count=0,inprintjob=0,status_bytes=0/0/0/0/0/0/0/0/0/0,"
                "AllPrintCount=0,crum_status=0,crum_t_percent=0,crum_d_percent=0,"
                "brelPXG=1,brelTLL=10,brelIGNORENODRUM=false)\n"));
    }

    void buttonsWithoutPrinters() {
        FbrelMain window;
        // The old text proves that a cycle without printers empties the pane instead of leaving it
        // alone. The two panes that dump a map still get their braces, while those with one line
        // per printer end up empty.
        pane(&window, "textEdit_3")->setPlainText(QStringLiteral("old"));
        QTest::mouseClick(button(&window, "pushButton"), Qt::LeftButton);
        QCOMPARE(pane(&window, "textEdit")->toPlainText(), QStringLiteral("{\n}\n"));
        QCOMPARE(pane(&window, "textEdit_2")->toPlainText(), QStringLiteral("{\n}\n"));
        QCOMPARE(pane(&window, "textEdit_3")->toPlainText(), QString());
        QCOMPARE(pane(&window, "textEdit_4")->toPlainText(), QString());
        QTest::mouseClick(button(&window, "pushButton_2"), Qt::LeftButton);
        QCOMPARE(pane(&window, "textEdit_5")->toPlainText(), QStringLiteral("{\n}\n"));
    }

    void stateCycleAndCharacterDump() {
        placeFrontDesk(idleSts());
        FbrelMain window;
        QTest::mouseClick(button(&window, "pushButton_2"), Qt::LeftButton);
        const QString expected = QStringLiteral("{\n  \"USB\\\\VID_206D&PID_0231\\\\KZ0001\"  : ") +
                                 QString::fromUtf8(kFrontDeskState) + QStringLiteral("  \n}\n");
        QCOMPARE(pane(&window, "textEdit_5")->toPlainText(), expected);

        // Emptied so that the next match proves pushButton_3 fills the pane by itself, not that
        // the text of the previous click is still there.
        pane(&window, "textEdit_5")->clear();
        DebugCapture debug;
        QTest::mouseClick(button(&window, "pushButton_3"), Qt::LeftButton);
        QCOMPARE(pane(&window, "textEdit_5")->toPlainText(), expected);
        // One message per code unit, quoted as the debug stream writes a
        // character.
        QStringList characters;
        // The capture covers the whole process, so only messages that open with a single quote are
        // taken as characters.
        for (const QString& message : debug.messages()) {
            if (message.startsWith(QLatin1Char('\''))) {
                characters.append(message);
            }
        }
        // The dump starts with a brace, a newline, two spaces and a double quote, which puts the
        // newline at index 1 and the quote at index 4.
        QCOMPARE(characters.size(), expected.size());
        QCOMPARE(characters.first(), QStringLiteral("'{'"));
        QCOMPARE(characters.at(1), QStringLiteral("'\\xa'"));  // control characters by their code
        QCOMPARE(characters.at(4), QStringLiteral("'\"'"));
    }

    void changeLogGetsOneDumpPerChange() {
        // Replaces the endless pause from init(), so that only the gate holds up the poll thread.
        // It has to be set before the window exists.
        CbrelTrd::setSecondForTests(0);
        // Created before the window so that even the first round is held, and on this thread,
        // which becomes the one the gate lets pass.
        RoundGate gate;
        auto window = std::make_unique<FbrelMain>();
        QTextEdit* log = pane(window.get(), "textEdit_6");
        // Expects one round to be held already. With 1 started, runRounds(2) permits rounds 1 and
        // 2 and returns once round 3 is waiting, so both have finished and sent their signals.
        // Those are queued for the window's thread, and sendPostedEvents() delivers them, as no
        // event loop runs here.
        auto runRounds = [&gate](int rounds) {
            const int target = gate.started() + rounds;
            gate.permit(rounds);
            gate.waitStarted(target);
            QCoreApplication::sendPostedEvents();
        };
        gate.waitStarted(1);
        runRounds(2);  // no printer: nothing
        QCOMPARE(log->toPlainText(), QString());

        // The poll thread is held at its device list while the bus changes, so the very next round
        // sees the printer.
        placeFrontDesk(idleSts());
        runRounds(1);
        const QString first = QStringLiteral("{\n  \"USB\\\\VID_206D&PID_0231\\\\KZ0001\"  : ") +
                              QString::fromUtf8(kFrontDeskState) + QStringLiteral("  \n}\n");
        QCOMPARE(log->toPlainText(), first);

        runRounds(2);  // unchanged
        QCOMPARE(log->toPlainText(), first);

        bus::DeviceBus::instance().unplug(kPrinterId);
        runRounds(1);
        // An empty map is a change too and gets its own dump. The first dump ends in a newline and
        // the next entry starts a new paragraph, which leaves an empty line between them.
        QCOMPARE(log->toPlainText(), first + QStringLiteral("\n{\n}\n"));

        // The stop comes before the gate opens; the other way round, the thread could run further
        // rounds without pause. The gate must be open before the window goes, because its
        // destruction waits for a thread that would otherwise still be held.
        CbrelTrd::wakeSleepers();
        gate.open();
        window.reset();
    }

    void closingWhileThePollThreadSleeps() {
        auto window = std::make_unique<FbrelMain>();
        window->show();
        // Without this wait the window could close before the thread has reached its sleep, and
        // the case would not be tested. The pause set in init() does not run out, so only the
        // closing can end it.
        waitForSleepers(1);
        QVERIFY(window->close());
        window.reset();  // wakes the sleeper and waits for the thread
        QCOMPARE(CbrelTrd::sleepersForTests(), 0);
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc file included after it is
// required because a class with Q_OBJECT is declared in this .cpp, and the test slots are found
// through its meta-object.
QTEST_MAIN(FbrelMainTest)
#include "fbrelmain_test.moc"
