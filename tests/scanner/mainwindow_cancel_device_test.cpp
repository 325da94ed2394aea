// The main window's scan cancel end to end: the cancel button, the cancel
// dialog and its retry timer, the protocol client's cancel task and the
// simulated network device on a loopback address of its own, during a single
// scan, a continuous platen scan and pushed pages. Opens sockets: run it
// inside a network namespace of its own.
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "common/vonncommon.h"
#include "formcacelscan.h"
#if KOZU_WINDOWS_BUILD
#include "formscantips.h"
#endif
#include "formscancontiue.h"
#include "formshowpushscanret.h"
#include "kozumfpscantiming.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"
#include "simrule.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::ScannerProfile;
using kozutest::SimDevice;
using kozutest::SimRule;

namespace {

constexpr quint16 kStateType = 6;
constexpr quint16 kScanStartType = 0x0300;
constexpr quint16 kScanQueryType = 0x0301;
constexpr quint16 kScanCancelType = 0x0304;
constexpr quint16 kHeartType = 16;
// Scan tasks that run until they are cancelled.
constexpr int kLongTaskPolls = 100000;
// The library's scan polling and the status polling, shortened.
constexpr int kScanWaitMs = 10;
constexpr int kStatusPauseMs = 50;
// The cancel's retry intervals at 1/100: 30 ms a retry on the platen.
constexpr double kRetryUnit = 0.01;
// The retry limit of a network device, and the cancels it sends in all.
constexpr int kNetRetryLimit = 10;
constexpr int kTestWaitMs = 20000;

// Steps run one after the other while the scan button's call waits in its
// event loop: each waits for its condition, then acts.
class Script : public QObject {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Script(QVector<Step> steps) : m_steps(std::move(steps)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(10);
    }
    bool done() const { return m_next >= m_steps.size(); }

private:
    void tick() {
        if (m_busy || done() || !m_steps.at(m_next).ready()) {
            return;
        }
        m_busy = true;  // an action may run an event loop of its own
        const int step = m_next++;
        m_steps.at(step).act();
        m_busy = false;
    }
    QVector<Step> m_steps;
    int m_next = 0;
    bool m_busy = false;
    QTimer m_timer;
};

// Counts the times a window was shown.
class ShowCount : public QObject {
public:
    explicit ShowCount(QWidget* window) { window->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++shown;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

class MainWindowCancelDeviceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimDevice> sim;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    QString deviceInfo;

    KozuScannerParam* record() { return window->scanParamEn(); }
    QPushButton* scanButton() { return child<QPushButton>(window.get(), "btnScan"); }
    QPushButton* cancelButton() { return child<QPushButton>(window.get(), "btnCancelScan"); }
    formCacelScan* cancelDialog() { return formCacelScan::getInstance(); }
    void press() { QTest::mouseClick(scanButton(), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(cancelButton(), Qt::LeftButton); }
    int frames(quint16 type) { return sim->receivedFrames(type).size(); }
    QStringList outputFiles() {
        return QDir(folder->outFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    void useRecord(const QString& source, bool continuous) {
        record()->OriginalSource = source;
        record()->FileFormat = QStringLiteral("jpeg");
        record()->NextScanDialog = continuous;
        record()->Resolution = 100;
        record()->ColorMode = QStringLiteral("fullcolor");
        record()->OriginalSize = QStringLiteral("a5");
        record()->FileName = QStringLiteral("scan");
    }

    // The window at rest after a job: buttons back, no cancel running.
    void atRest() {
        QVERIFY(scanButton()->isEnabled());
        QCOMPARE(scanButton()->text(), QStringLiteral("scan"));
        QVERIFY(cancelButton()->isEnabled());
        QVERIFY(cancelDialog()->isHidden());
        QVERIFY(!window->cancelRetrying());
    }
    // Status polling runs again: the device gets state requests.
    void pollingRuns() {
        const int before = frames(kStateType);
        QTRY_VERIFY_WITH_TIMEOUT(frames(kStateType) > before + 1, kTestWaitMs);
    }

private slots:
    void initTestCase() {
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
        folder->useInStore(QStringLiteral("english"), 0);
        window = std::make_unique<MainWindow>();
        const int states = frames(kStateType);
        QVERIFY(window->init(deviceInfo));
        protocolClient::getInstance(deviceInfo)
            ->setStatusPollTiming({kStatusPauseMs, kStatusPauseMs, kStatusPauseMs});
        // The window has the device's answers (its type, then its state)
        // before the test scans.
        QTRY_VERIFY_WITH_TIMEOUT(frames(kStateType) > states + 2, kTestWaitMs);
        QTest::qWait(300);
        window->setCancelRetryUnitMs(kRetryUnit);
        window->show();
        window->getPicName(QString(), PicNameInfos{true, true, true});
    }
    void cleanup() {
        cancelDialog()->hide();
#if KOZU_WINDOWS_BUILD
        formScanTips::getInstance()->hide();
#endif
        formScanContiue::getInstance()->hide();
        setting::getInstanceEx()->hide();
        window.reset();
        folder.reset();
    }

    // A single scan: the cancel ends it on the device; no page is listed or
    // left behind, the window comes back and polling starts again.
    void cancelDuringASingleScan_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("interval");
        QTest::newRow("platen") << "platen" << 30;
        QTest::newRow("feeder") << "feeder" << 40;
    }
    void cancelDuringASingleScan() {
        QFETCH(QString, source);
        QFETCH(int, interval);
        QVERIFY(sim->setScanner(ScannerProfile().pages(2).startedPolls(kLongTaskPolls)));
        useRecord(source, false);
        const int queries = frames(kScanQueryType);
        const int cancels = frames(kScanCancelType);
        ShowCount dialog(cancelDialog());
        Script script(
            {{[&] { return frames(kScanQueryType) > queries + 2; }, [&] { clickCancel(); }}});
        ModalBoxes boxes;
        press();
        QVERIFY(script.done());
        QCOMPARE(dialog.shown, 1);
        QCOMPARE(cancelDialog()->windowTitle(), QStringLiteral("cacel scan"));
        QCOMPARE(child<QLabel>(cancelDialog(), "label")->text(),
                 QStringLiteral("is cacel scan please wait.........."));
        QCOMPARE(cancelDialog()->size(), QSize(506, 298));
        // The retry timer ran at the interval of the source, and stopped.
        QCOMPARE(window->cancelRetryIntervalMs(), interval);
        QVERIFY(window->scanFiles().isEmpty());
        QCOMPARE(outputFiles(), QStringList());
        const int sent = frames(kScanCancelType) - cancels;
        QVERIFY2(sent >= 1 && sent <= 1 + kNetRetryLimit, qPrintable(QString::number(sent)));
        atRest();
        pollingRuns();
    }

    // A continuous platen scan: the cancel during a step ends the series;
    // the page the device scanned but never finished is not reported.
    void cancelDuringAContinuousScan() {
        QVERIFY(sim->setScanner(ScannerProfile().startedPolls(kLongTaskPolls)));
        useRecord(QStringLiteral("platen"), true);
        const int queries = frames(kScanQueryType);
        const int cancels = frames(kScanCancelType);
        Script script(
            {{[&] { return frames(kScanQueryType) > queries + 2; }, [&] { clickCancel(); }}});
        ModalBoxes boxes;
        press();
        QVERIFY(script.done());
        // The series does not go on: no continue question for a cancelled
        // step.
        QTest::qWait(200);
        QVERIFY(formScanContiue::getInstance()->isHidden());
        QVERIFY(window->scanFiles().isEmpty());
        QCOMPARE(outputFiles(), QStringList());
        QVERIFY(frames(kScanCancelType) > cancels);
        atRest();
        pollingRuns();
        // The next job is an ordinary new series.
        QVERIFY(sim->setScanner(ScannerProfile().pages(1)));
        const int starts = frames(kScanStartType);
        useRecord(QStringLiteral("platen"), false);
        press();
        QCOMPARE(frames(kScanStartType), starts + 1);
        QCOMPARE(window->scanFiles().size(), 1);
    }

    // Pages pushed from the device's panel: the cancel at rest shows no
    // window and starts no timer; a push cut short is not listed; polling
    // goes on.
    void cancelWhilePagesArePushed() {
        kozu::scanner::heart::HeartTiming timing;
        timing.periodMs = 200;
        window->setTcpHeartTiming(timing);
        const int beats = frames(kHeartType);
        window->slotPushScan(true);
        QVERIFY(window->pushScanOn());
        QVERIFY(sim->waitForFrame(kHeartType, beats + 1).has_value());
        QTRY_COMPARE(window->tcpHeartConnect(), 2);

        const int cancels = frames(kScanCancelType);
        QVERIFY(sim->command(QJsonObject{
            {"cmd", "push"}, {"file", QJsonObject{{"size", 50000}, {"name", "whole.jpg"}}}}));
        QVERIFY(sim->command(QJsonObject{
            {"cmd", "push"},
            {"file", QJsonObject{{"size", 50000}, {"name", "cut.jpg"}, {"stopAfter", 1000}}}}));
        clickCancel();
        QVERIFY(cancelDialog()->isHidden());
        QVERIFY(!window->cancelRetrying());
        QTRY_COMPARE(frames(kScanCancelType), cancels + 1);
        QVERIFY(cancelButton()->isEnabled());

        formShowPushScanRet* results = window->pushScanResultWindow();
        QVERIFY(results);
        QTRY_COMPARE_WITH_TIMEOUT(results->fileCount(), 1, kTestWaitMs);
        QTest::qWait(300);
        QCOMPARE(results->fileCount(), 1);
        QCOMPARE(outputFiles().size(), 1);
        // The whole page, not the one cut short.
        QCOMPARE(QFileInfo(QDir(folder->outFolder()).filePath(outputFiles().first())).size(),
                 qint64(50000));
        pollingRuns();
        ModalBoxes boxes;
        window->slotPushScan(false);
        results->hide();
    }

    // A device that refuses the cancel: the retries stop at the limit also
    // when the user closed the dialog, and a second click while the dialog
    // shows keeps the count.
    void retriesStopAtTheLimit() {
        QVERIFY(sim->addRule(
            SimRule(kScanCancelType)
                .jsonMerge(QJsonObject{{"ErrorCode", 13}, {"Description", "task not changed"}})));
        // The scan ends by itself after a while.
        QVERIFY(sim->setScanner(ScannerProfile().pages(1).startedPolls(600)));
        useRecord(QStringLiteral("platen"), false);
        const int queries = frames(kScanQueryType);
        const int cancels = frames(kScanCancelType);
        int countAtSecondClick = -1;
        int countAfterSecondClick = -1;
        bool stoppedAtLimit = false;
        int countAtLimit = -1;
        int countLater = -1;
        bool buttonAtLimit = false;
        Script script({
            {[&] { return frames(kScanQueryType) > queries + 2; }, [&] { clickCancel(); }},
            {[&] { return window->cancelRetryCount() >= 3; },
             [&] {
                 countAtSecondClick = window->cancelRetryCount();
                 clickCancel();
                 countAfterSecondClick = window->cancelRetryCount();
                 // The user closes the dialog; the retries go on.
                 cancelDialog()->close();
             }},
            {[&] { return window->cancelRetryCount() > kNetRetryLimit; },
             [&] {
                 countAtLimit = window->cancelRetryCount();
                 stoppedAtLimit = !window->cancelRetrying();
                 buttonAtLimit = cancelButton()->isEnabled();
             }},
            {[] { return true; },
             [&] {
                 QTest::qWait(300);  // ten intervals more
                 countLater = window->cancelRetryCount();
             }},
        });
        ModalBoxes boxes;
        press();
        QVERIFY(script.done());
        QVERIFY(countAtSecondClick >= 3);
        QVERIFY(countAfterSecondClick >= countAtSecondClick);
        QCOMPARE(countAtLimit, kNetRetryLimit + 1);
        QVERIFY(stoppedAtLimit);
        QVERIFY(buttonAtLimit);
        QCOMPARE(countLater, kNetRetryLimit + 1);
        // One cancel for the click, one for each retry; the second click
        // sent none.
        QTRY_COMPARE(frames(kScanCancelType) - cancels, 1 + kNetRetryLimit);
        // The scan then ended as the device finished it.
        QCOMPARE(window->scanFiles().size(), 1);
        atRest();
        QVERIFY(sim->clearRules());
    }

#if KOZU_WINDOWS_BUILD
    // The identity-card scan against the device: front, back, and the
    // joined picture in the output folder in place of the two pages.
    void identityCardScan() {
        QVERIFY(sim->setScanner(ScannerProfile().pages(1)));
        useRecord(QStringLiteral("platen"), false);
        record()->Resolution = 150;
        window->slotIDScan(true);
        const int starts = frames(kScanStartType);
        formScanTips* tips = formScanTips::getInstance();
        auto* confirm = child<QPushButton>(tips, "btnExit");
        QStringList tipTexts;
        Script script({{[&] { return tips->isVisible(); },
                        [&] {
                            tipTexts << child<QLabel>(tips, "label")->text();
                            confirm->click();
                        }},
                       {[&] { return tips->isVisible(); },
                        [&] {
                            tipTexts << child<QLabel>(tips, "label")->text();
                            confirm->click();
                        }}});
        ModalBoxes boxes;
        press();
        QVERIFY(script.done());
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(tipTexts, (QStringList{QStringLiteral("Please insert the front of the ID card"),
                                        QStringLiteral("Please insert the back of the ID card")}));
        QCOMPARE(frames(kScanStartType), starts + 2);
        QCOMPARE(window->scanFiles().size(), 1);
        const QString joined = window->scanFiles().first();
        QVERIFY2(joined.endsWith(QStringLiteral("_idScan.jpg")), qPrintable(joined));
        QCOMPARE(outputFiles(), QStringList{QFileInfo(joined).fileName()});
        QCOMPARE(window->idScanType(), 1);
        atRest();
        pollingRuns();
        window->slotIDScan(false);
    }

    // Closing the tips through the window system gives the card up: no job,
    // the window back at rest and polling running again.
    void closingTheTipsGivesTheCardUp() {
        QVERIFY(sim->setScanner(ScannerProfile().pages(1)));
        useRecord(QStringLiteral("platen"), false);
        window->slotIDScan(true);
        const int starts = frames(kScanStartType);
        formScanTips* tips = formScanTips::getInstance();
        Script script({{[&] { return tips->isVisible(); },
                        [&] {
                            QCloseEvent close;
                            QApplication::sendEvent(tips->windowHandle(), &close);
                        }}});
        press();
        QVERIFY(script.done());
        QVERIFY(tips->isHidden());
        QCOMPARE(frames(kScanStartType), starts);
        QCOMPARE(window->idScanType(), 1);
        atRest();
        pollingRuns();
        window->slotIDScan(false);
    }
#endif

    // A click at rest sends one cancel and waits for it; the button is
    // usable again afterwards.
    void clickAtRestSendsOneCancel() {
        const int cancels = frames(kScanCancelType);
        clickCancel();
        QTRY_COMPARE(frames(kScanCancelType), cancels + 1);
        QVERIFY(cancelDialog()->isHidden());
        QVERIFY(!window->cancelRetrying());
        QVERIFY(cancelButton()->isEnabled());
    }
};

QTEST_MAIN(MainWindowCancelDeviceTest)
#include "mainwindow_cancel_device_test.moc"
