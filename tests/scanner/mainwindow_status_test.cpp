// The main window's device status fields as the protocol client's reports
// fill them: crafted device states, a missing state, the state words, and
// states that keep arriving while the settings dialog is set up with a rule
// message on screen.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "kozumfpresults.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "setting.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::u8;

namespace {

// At one state every 10 ms, about twenty arrive while the rule box stays open for kRuleBoxShownMs.
// The test asks for two, which leaves room for a slow machine.
constexpr int kStateEveryMs = 10;
constexpr int kRuleBoxShownMs = 200;

// Builds the faulty colour state that the tests start from and then change field by field. The
// tests give it up with release() when they emit it, so they no longer own the object after the
// emit and must not touch it.
std::unique_ptr<KozuMfpGetDeviceStateResult> craftedState() {
    auto state = std::make_unique<KozuMfpGetDeviceStateResult>(QStringLiteral("{}"));
    state->PlatenSource = QStringLiteral("A4");
    state->FeederSource = QStringLiteral("unknown");
    // The odd capitals show that the state word is matched without regard to case: "rUn" has to
    // appear as strRun.
    state->DeviceState = QStringLiteral("rUn");
    // Two fault bits at once, so the error line has to join two phrases: "Toner low" and "Paper
    // shortage in tray 1".
    state->DeviceError = 0x200 | 0x2000;
    state->BwTonerVolumn = 12;
    state->CTonerVolumn = 80;
    state->MTonerVolumn = 55;
    state->YTonerVolumn = 3;
    // Bit n-1 stands for tray n: 0x01, 0x02 and 0x10 select trays 1, 2 and 5, and the tray field
    // then has a line for exactly these three.
    state->TraySelect = 0x01 | 0x02 | 0x10;
    state->Tray1PaperSize = QStringLiteral("iso-a4-white");
    state->Tray2PaperSize = QStringLiteral("na-legalr-white");
    state->Tray5PaperSize = QStringLiteral("iso-b5-white");
    // A page count of 0 makes a selected tray read strPaperless; 250 and 9 both read strHasPaper.
    state->Tray1CurPages = 0;
    state->Tray2CurPages = 250;
    state->Tray5CurPages = 9;
    return state;
}

// Names the Active colour group outright. Without it the palette would answer for the widget's
// current group, and the result would depend on whether the test window happens to be the active
// one.
QColor textColour(QWidget* widget) {
    return widget->palette().color(QPalette::Active, QPalette::Text);
}

// Sends a settings rule message the first time the watched widget is shown
// (the settings dialog's set-up shows it first thing).
class RuleOnShow : public QObject {
public:
    // The dialog is only pointed to, not owned, and has to outlive this filter.
    RuleOnShow(setting* dialog, QString message)
        : m_dialog(dialog), m_message(std::move(message)) {}
    // Serves as the once-only guard and also tells the test that the watched widget really was
    // shown during the set-up.
    bool sent = false;

protected:
    // ShowToParent is sent when a child is shown explicitly, even while the dialog around it is
    // still hidden. A plain Show event would come only with real visibility, too late or not at
    // all during the set-up.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!sent && event->type() == QEvent::ShowToParent) {
            // Set before the emit, because the message box runs an event loop inside it; another
            // show event in that loop would otherwise send the message again.
            sent = true;
            emit m_dialog->sigSendSetErrMsg(m_message);
        }
        // The base class returns false, so the widget still receives its event.
        return QObject::eventFilter(watched, event);
    }

private:
    setting* m_dialog;
    QString m_message;
};

}  // namespace

// The window is started without a device, and the tests play the protocol client by emitting its
// signals themselves. Delivery is direct: the slots have run, boxes included, when an emit
// returns, so the fields can be compared on the next line. Each test builds its window through
// started() after init() has made a new program folder, and cleanup() puts the process-wide state
// back.
class MainWindowStatusTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;

    // Returns null when the set-up fails, so callers check the pointer first. The language goes
    // into the store before the window is constructed, because the constructor already reads it.
    std::unique_ptr<MainWindow> started(const QString& language) {
        folder->useInStore(language, 0);
        auto window = std::make_unique<MainWindow>();
        if (!window->init(QString())) {
            return nullptr;
        }
        window->show();
        return window;
    }
    // Asks with the same empty device info that started() gives the window, so that the tests emit
    // on the instance the window listens to.
    static protocolClient* client() { return protocolClient::getInstance(QString()); }

private slots:
    // Runs before each test function and each data row. The device name and the manual flag live
    // in vonnCommon and would carry over from the test before.
    void init() {
        folder = std::make_unique<ProgramFolder>();
        vonnCommon::setDeviceName(QStringLiteral("RLU-PV8"));
        vonnCommon::setDeviceIsManual(false);
    }
    // Runs after a failed test too. The settings dialog is reached through a shared instance and
    // may still be open; the manual flag may still be set if statesDuringSettingsSetUpWaitForIt
    // left early.
    void cleanup() {
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
        vonnCommon::setDeviceIsManual(false);
        folder.reset();
    }

    // Sends three states through one window, and their order matters: the last one is checked
    // against the texts that the second left behind.
    void craftedStatesFillTheFields() {
        auto window = started(QStringLiteral("english"));
        QVERIFY(window);
        const stMainUiLanguageShow& t = window->languageTexts();
        QCOMPARE(t.strTonerVolumn, QStringLiteral("TonerVolumn"));

        // A colour model with trays 1 and 2 installed.
        emit client()->sendDeviceType(QStringLiteral("RLU-PV8"), 0x03);
        QCOMPARE(MainWindow::iDeviceType, 1);
        QCOMPARE(MainWindow::iTraySelect, 0x03);
        QVERIFY(child<QLabel>(window.get(), "laVer")->text().contains(QStringLiteral("V6.1.")));

        emit client()->sendScanStatus(craftedState().release(), false);
        // FeederSource is "unknown" here, so the line shows the platen and its A4.
        QCOMPARE(child<QTextEdit>(window.get(), "tePageSizePlaten")->toPlainText(),
                 t.strPage + ": " + t.strPlaten + ":A4");
        QCOMPARE(child<QLineEdit>(window.get(), "lineWorkStatus")->text(),
                 t.strDeviceState + ":" + t.strRun);
        QCOMPARE(child<QLineEdit>(window.get(), "lineErrorStatus")->text(),
                 t.strErrState + ": Toner low Paper shortage in tray 1");
        QCOMPARE(textColour(child<QLineEdit>(window.get(), "lineErrorStatus")), QColor(Qt::red));
        QCOMPARE(child<QLineEdit>(window.get(), "lineCartridgesStatus")->text(),
                 QStringLiteral("TonerVolumn: black:12% cyane:80% magenta:55% yellow:3%"));
        // One line per selected tray, in tray order. The Legal size name brings a line break of
        // its own, so the three trays fill four lines.
        QCOMPARE(child<QTextEdit>(window.get(), "teTrayStatus")->toPlainText(),
                 t.strPaperSize + "1:" + t.strPaperless + t.strType + "A4\n" + t.strPaperSize +
                     "2:" + t.strHasPaper + t.strType + "Legal\n(8.5x14)\n" + t.strPaperSize +
                     "5:" + t.strHasPaper + t.strType + "B5");

        // A monochrome model, no tray, no fault, a state word outside the table.
        emit client()->sendDeviceType(QStringLiteral("RLU-M40"), 0);
        // The model kind picks the toner list. The next state still carries 80, 55 and 3 for the
        // colours, yet the cartridge line has to stop after black:12%.
        QCOMPARE(MainWindow::iDeviceType, 2);
        auto quiet = craftedState();
        // The sources change roles: the platen is now "unknown" and the feeder empty, so the line
        // names the feeder with no size after its colon.
        quiet->FeederSource.clear();
        quiet->PlatenSource = QStringLiteral("unknown");
        // A word that is not in the table is shown exactly as the device sent it.
        quiet->DeviceState = QStringLiteral("Idle");
        quiet->DeviceError = 0;
        quiet->TraySelect = 0;
        emit client()->sendScanStatus(quiet.release(), false);
        QCOMPARE(child<QTextEdit>(window.get(), "tePageSizePlaten")->toPlainText(),
                 t.strPage + ": " + t.strFeeder + " :");
        QCOMPARE(child<QLineEdit>(window.get(), "lineWorkStatus")->text(),
                 t.strDeviceState + ":Idle");
        QCOMPARE(child<QLineEdit>(window.get(), "lineErrorStatus")->text(), t.strErrState + ":");
        QCOMPARE(textColour(child<QLineEdit>(window.get(), "lineErrorStatus")), QColor(Qt::black));
        QCOMPARE(child<QLineEdit>(window.get(), "lineCartridgesStatus")->text(),
                 QStringLiteral("TonerVolumn: black:12%"));
        QCOMPARE(child<QTextEdit>(window.get(), "teTrayStatus")->toPlainText(),
                 t.strPaperSize + ":" + t.strNone);

        // An empty DeviceState changes only the paper/source line.
        auto broken = craftedState();
        broken->DeviceState.clear();
        // A fault that would turn the error line red if this state were used. The line has to stay
        // empty after its label, as the second state left it.
        broken->DeviceError = 0x4000;
        emit client()->sendScanStatus(broken.release(), false);
        QCOMPARE(child<QTextEdit>(window.get(), "tePageSizePlaten")->toPlainText(),
                 t.strPage + ": " + t.strPlaten + ":A4");
        QCOMPARE(child<QLineEdit>(window.get(), "lineWorkStatus")->text(),
                 t.strDeviceState + ":Idle");
        QCOMPARE(child<QLineEdit>(window.get(), "lineErrorStatus")->text(), t.strErrState + ":");
        QCOMPARE(child<QTextEdit>(window.get(), "teTrayStatus")->toPlainText(),
                 t.strPaperSize + ":" + t.strNone);
    }

    void versionLineAndModelKind() {
        auto window = started(QStringLiteral("english"));
        QVERIFY(window);
        const stMainUiLanguageShow& t = window->languageTexts();
        auto* version = child<QLabel>(window.get(), "laVer");
        // Set before the emit, since sendDeviceType is what rebuilds the version line.
        vonnCommon::setShowServerVersion(QStringLiteral("V2.3.15"));
        const QString tail =
            "  " + t.strClientVersion + ":" + strVersion + " " + t.strServiceVersion + ":V2.3.15";
        // A maker's prefix joined by one dot is dropped; more parts stay whole.
        vonnCommon::setDeviceName(QStringLiteral("Norvale.RLU-M40"));
        emit client()->sendDeviceType(QStringLiteral("RLU-M40"), 0);
        QCOMPARE(version->text(), " RLU-M40" + tail);
        QCOMPARE(MainWindow::iDeviceType, 2);
        // The line takes its name from setDeviceName and not from the signal: the next emit
        // carries an empty model, and this name appears all the same. Its three parts are kept,
        // where "Norvale.RLU-M40" was cut to "RLU-M40".
        vonnCommon::setDeviceName(QStringLiteral("Norvale.RLU-M40.3C2AF4"));
        // An empty model type is found in the colour list.
        emit client()->sendDeviceType(QString(), 0);
        QCOMPARE(version->text(), " Norvale.RLU-M40.3C2AF4" + tail);
        QCOMPARE(MainWindow::iDeviceType, 1);
    }

    void errorWordsFollowTheLanguageAndFamily_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("gqModels");
        QTest::addColumn<QString>("errors");
        QTest::newRow("chinese") << "chinese"
                                 << "" << u8(" 卡纸 请装入墨粉盒");
        QTest::newRow("russian") << "russian"
                                 << "Norvale.RLU-PV8%"
                                 << u8(" Зажимная бумага Пожалуйста, положите в картридж.");
        // Same language and same fault bits as the first row; only the model list differs, and the
        // two phrases become one. The russian row has this list too and keeps its two phrases.
        QTest::newRow("gq") << "chinese"
                            << "Norvale.RLU-PV8%" << u8(" 缺纸");
    }
    void errorWordsFollowTheLanguageAndFamily() {
        QFETCH(QString, language);
        QFETCH(QString, gqModels);
        QFETCH(QString, errors);
        // The list is in force only while the window is built and set up. It is put back before
        // the QVERIFY, which returns at once on failure and would leave the list set for later
        // tests.
        const QString oldGq = vonnCommon::getGq();
        vonnCommon::setGq(gqModels);
        auto window = started(language);
        vonnCommon::setGq(oldGq);
        QVERIFY(window);
        auto state = craftedState();
        state->DeviceError = 0x4000 | 0x10000;
        emit client()->sendScanStatus(state.release(), false);
        QCOMPARE(child<QLineEdit>(window.get(), "lineErrorStatus")->text(),
                 window->languageTexts().strErrState + ":" + errors);
    }

    void missingStateShowsDisconnected() {
        auto window = started(QStringLiteral("english"));
        QVERIFY(window);
        const stMainUiLanguageShow& t = window->languageTexts();
        auto* progress = child<QProgressBar>(window.get(), "progressBarScan");
        // Filled up first, so that the fall back to the minimum can be seen.
        progress->setValue(progress->maximum());
        // Has to exist before the emit: the box blocks inside it until something answers.
        ModalBoxes boxes;
        emit client()->sendScanStatus(nullptr, false);
        QCOMPARE(boxes.texts, QStringList{t.strDeviceDisconnected});
        QCOMPARE(boxes.titles, QStringList{t.strWarn});
        auto* work = child<QLineEdit>(window.get(), "lineWorkStatus");
        QCOMPARE(work->text(), t.strDeviceState + ":" + t.strDisconnect);
        QCOMPARE(textColour(work), QColor(Qt::red));
        QCOMPARE(progress->value(), progress->minimum());
#if KOZU_WINDOWS_BUILD
        QVERIFY(window->isVisible());
#else
        QVERIFY(!window->isVisible());  // the Linux build ends after the box
#endif
    }

    void stateWords() {
        auto window = started(QStringLiteral("english"));
        QVERIFY(window);
        const stMainUiLanguageShow& t = window->languageTexts();
        auto* work = child<QLineEdit>(window.get(), "lineWorkStatus");
        auto* scan = child<QPushButton>(window.get(), "btnScan");
        auto* version = child<QLabel>(window.get(), "laVer");

        // The button is put into its scanning text by hand; the word strNone then has to bring
        // strScan back.
        scan->setText(t.strScanning);
        emit client()->sendScanErrorCode(t.strNone, QString());
        QCOMPARE(scan->text(), t.strScan);

        emit client()->sendScanErrorCode(QStringLiteral("paper jam"), QStringLiteral("x"));
        QCOMPARE(work->text(), t.strDeviceState + ":paper jam");
        QCOMPARE(textColour(work), QColor(Qt::red));
        // The run word also takes back the red that the error before it set.
        emit client()->sendScanErrorCode(t.strRun, QString());
        QCOMPARE(textColour(work), QColor(Qt::black));

        const QString versionBefore = version->text();
        ModalBoxes boxes;
        emit client()->sendScanErrorCode(t.strDisconnect, QStringLiteral("no reply"));
        // A detail sent with the loss comes first in the box, joined by a space. A null state has
        // no detail and shows the bare text.
        QCOMPARE(boxes.texts, QStringList{"no reply " + t.strDeviceDisconnected});
        QCOMPARE(work->text(), t.strDeviceState + ":" + t.strDisconnect);
#if KOZU_WINDOWS_BUILD
        QVERIFY(version->text().endsWith(t.strDeviceNotConnected));
        QVERIFY(version->text() != versionBefore);
        QVERIFY(window->isVisible());
#else
        QCOMPARE(version->text(), versionBefore);
        QVERIFY(!window->isVisible());
#endif
    }

    // One loss, one box: a loss reported while a scan's error box waits is
    // told in that box, and later reports of it (polling's missing state)
    // show none. The Linux build leaves the window once that box is
    // answered, not under it.
    void aLossIsToldInTheOpenBoxOnce() {
        auto window = started(QStringLiteral("russian"));
        QVERIFY(window);
        const stMainUiLanguageShow& t = window->languageTexts();
        QString answeredText;
        bool shownUnderTheBox = false;
        // This runs while the error box is open, so the loss is reported from inside the box's own
        // event loop. The text is read again after the emit because boxes.texts keeps the one the
        // box opened with, without the added line.
        ModalBoxes boxes([&](QMessageBox* box) {
            emit client()->sendScanErrorCode(t.strDisconnect, QString());
            answeredText = box->text();
            shownUnderTheBox = window->isVisible();
            ModalBoxes::pressEscape(box);
        });
        const QString error = QStringLiteral("errcode:263 original not detected");
#if KOZU_WINDOWS_BUILD
        emit client()->sigSendErrMsgShowUi(error, 263);
#else
        emit client()->sigSendErrMsgShowUi(error);
#endif
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(answeredText, error + "\n" + t.strDeviceDisconnected);
        QVERIFY(shownUnderTheBox);
        QCOMPARE(child<QLineEdit>(window.get(), "lineWorkStatus")->text(),
                 t.strDeviceState + ":" + t.strDisconnect);
#if KOZU_WINDOWS_BUILD
        QVERIFY(window->isVisible());
        emit client()->sendScanStatus(nullptr, false);
        emit client()->sendScanErrorCode(t.strDisconnect, QStringLiteral("again"));
        QCOMPARE(boxes.texts.size(), 1);
        // The device answers again: a new loss is told again.
        emit client()->sendScanErrorCode(t.strRun, QString());
        emit client()->sendScanStatus(nullptr, false);
        QCOMPARE(boxes.texts, (QStringList{error, t.strDeviceDisconnected}));
#else
        QVERIFY(!window->isVisible());
#endif
    }

    // The settings dialog's set-up for a manually added device shows a rule
    // message (an event loop on the GUI thread) while states keep arriving:
    // nothing locks up, the fields do not change under the message, and the
    // latest state is shown once the set-up is over.
    void statesDuringSettingsSetUpWaitForIt() {
        auto window = started(QStringLiteral("english"));
        QVERIFY(window);
        const stMainUiLanguageShow& t = window->languageTexts();
        auto* work = child<QLineEdit>(window.get(), "lineWorkStatus");
        setting* dialog = setting::getInstanceEx();
        QVERIFY(dialog);
        auto* watched = dialog->findChild<QWidget*>(QStringLiteral("gbJpgToPdf"));
        QVERIFY(watched);
        // Hidden first, as showing a widget that already counts as shown sends no event and the
        // rule message would never go out.
        watched->hide();
        RuleOnShow rule(dialog, QStringLiteral("rule message"));
        watched->installEventFilter(&rule);

        emit client()->sendScanStatus(craftedState().release(), false);
        const QString before = work->text();

        int sent = 0;
        QString lastState;
        QTimer states;
        connect(&states, &QTimer::timeout, this, [&]() {
            auto state = craftedState();
            // Numbered words outside the state table are shown as they are, so the field tells
            // exactly which state it was filled from.
            lastState = QStringLiteral("state-%1").arg(++sent);
            state->DeviceState = lastState;
            emit client()->sendScanStatus(state.release(), false);
        });
        int sentWhileShown = 0;
        QString shownUnderBox;
        ModalBoxes boxes([&](QMessageBox* box) {
            // The box is the timer's context, so the call is dropped if the box goes first. The
            // wait lets states pile up before the field is read.
            QTimer::singleShot(kRuleBoxShownMs, box, [&, box]() {
                sentWhileShown = sent;
                shownUnderBox = work->text();
                ModalBoxes::pressEscape(box);
            });
        });
        // Has to be set before sendDeviceType, which sets up the settings dialog for a manually
        // added device.
        vonnCommon::setDeviceIsManual(true);
        states.start(kStateEveryMs);
        // Returns only after the set-up and its box are over. The states arrive in the box's event
        // loop in the meantime.
        emit client()->sendDeviceType(QStringLiteral("RLU-PV8"), 0x01);
        states.stop();

        QVERIFY(rule.sent);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("rule message")});
        // Without states arriving under the box, the unchanged field below would prove nothing.
        QVERIFY2(sentWhileShown >= 2, qPrintable(QString::number(sentWhileShown)));
        QCOMPARE(shownUnderBox, before);
        QCOMPARE(work->text(), t.strDeviceState + ":" + lastState);
        watched->removeEventFilter(&rule);
    }
};

QTEST_MAIN(MainWindowStatusTest)
#include "mainwindow_status_test.moc"
