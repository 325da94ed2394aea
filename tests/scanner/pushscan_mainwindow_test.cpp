// Push scan from the main window, end to end against the simulated device's
// heartbeat port: the port it listens on and announces, three pushed files
// listed in the result window, a refused stranger, the fallback when the
// drawn port is taken, and the teardowns (switched off, also with a late
// report of the stopped heartbeat, silent device,
// unreachable device, close). Opens sockets: run it inside a network
// namespace of its own.
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

#include <memory>

#include "boxowner.h"
#include "common/vonncommon.h"
#include "filepattern.h"
#include "formshowpushscanret.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "pushframes.h"
#include "setting.h"
#include "simdevice.h"
#include "thtcpheart.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::SimDevice;
using kozutest::SimRule;

namespace {

constexpr quint16 kHeartType = 16;

std::unique_ptr<SimDevice> heartbeatDevice() {
    return std::make_unique<SimDevice>(
        SimDevice::kDevicePort, QVector<kozutest::SimRule>{},
        QStringList{QStringLiteral("--heart-port"), QStringLiteral("15998")});
}

QString announcedPort(const QJsonObject& frame) {
    return QJsonDocument::fromJson(frame.value("json").toString().toUtf8())
        .object()
        .value("PushFilePort")
        .toString();
}

}  // namespace

class PushScanMainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimDevice> sim;
    std::unique_ptr<ProgramFolder> folder;
    QString deviceInfo;

    std::unique_ptr<MainWindow> started(const QString& info, int periodMs = 200) {
        auto window = std::make_unique<MainWindow>();
        if (!window->init(info)) {
            return nullptr;
        }
        kozu::scanner::heart::HeartTiming timing;
        timing.periodMs = periodMs;
        window->setTcpHeartTiming(timing);
        return window;
    }

    // Heartbeat connections the device holds open now.
    int openHeartbeatLinks() const {
        QSet<int> open;
        for (const QJsonObject& event : sim->events()) {
            const QString kind = event.value("event").toString();
            const int conn = event.value("conn").toInt();
            if (kind == QLatin1String("open") && event.value("localPort").toInt() == 15998) {
                open.insert(conn);
            } else if (kind == QLatin1String("close")) {
                open.remove(conn);
            }
        }
        return open.size();
    }

    // The heartbeat frames of the sim so far.
    int heartbeats() const { return sim->receivedFrames(kHeartType).size(); }

private slots:
    void initTestCase() {
        sim = heartbeatDevice();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        deviceInfo = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim->address();
        vonnCommon::setDeviceInfo(deviceInfo);
    }
    void cleanupTestCase() { sim.reset(); }

    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("chinese"), 0);
        QVERIFY(sim->clearRules());
    }
    void cleanup() {
        setting::getInstanceEx()->hide();
        folder.reset();
    }

    void threePushedFilesAreListedInTheOutputFolder() {
        auto window = started(deviceInfo);
        QVERIFY(window);
        const int before = heartbeats();
        window->slotPushScan(true);
        QVERIFY(window->pushScanOn());
        QVERIFY(window->pushScanListening());
        QVERIFY(window->pushScanPort() >= 1001);

        // The port announced is the one listening.
        const auto frame = sim->waitForFrame(kHeartType, before + 1);
        QVERIFY(frame);
        QCOMPARE(announcedPort(*frame), QString::number(window->pushScanPort()));
        QTRY_COMPARE(window->tcpHeartConnect(), 2);

        const QList<QPair<QString, int>> files{
            {"scan/a.jpg", 70000}, {"b.pdf", 1234}, {"c.tif", 300000}};
        for (const auto& file : files) {
            QVERIFY2(sim->command(QJsonObject{
                         {"cmd", "push"},
                         {"file", QJsonObject{{"size", file.second}, {"name", file.first}}}}),
                     qPrintable(sim->errorString()));
        }
        formShowPushScanRet* results = window->pushScanResultWindow();
        QVERIFY(results);
        QTRY_COMPARE_WITH_TIMEOUT(results->fileCount(), 3, 10000);
        QVERIFY(results->isVisible());
        QCOMPARE(results->countText(), QStringLiteral("共生成3个文件"));

        const QStringList paths =
            child<QTextEdit>(results, "tePushFilePaths")->toPlainText().split('\n');
        QCOMPARE(paths.size(), 3);
        QList<qint64> sizes;
        for (const QString& path : paths) {
            const QFileInfo info(path);
            QCOMPARE(info.absolutePath(), QDir(folder->outFolder()).absolutePath());
            sizes << info.size();
            QString why;
            QVERIFY2(kozutest::fileMatchesPattern(path, info.size(), &why), qPrintable(why));
        }
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<qint64>{1234, 70000, 300000}));
        QCOMPARE(QDir(folder->outFolder()).entryList(QDir::Files).size(), 3);
        // Still up: the device answers its heartbeat.
        QVERIFY(window->pushScanOn());

        // A real page, as the demo pushes it, arrives as a picture.
        QVERIFY2(sim->command(QJsonObject{{"cmd", "push"}, {"page", 2}}),
                 qPrintable(sim->errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(results->fileCount(), 4, 10000);
        const QStringList listed =
            child<QTextEdit>(results, "tePushFilePaths")->toPlainText().split('\n');
        QCOMPARE(listed.size(), 4);
        // The pattern files are no pictures; the page is one.
        int pictures = 0;
        for (const QString& path : listed) {
            pictures += QImage(path).isNull() ? 0 : 1;
        }
        QCOMPARE(pictures, 1);
    }

    // A page the output folder cannot take (here: the folder is gone) is
    // listed as not saved, with the reason; the listener goes on and stores
    // the next page.
    void aPageThatCannotBeStoredIsShownAsFailed() {
        auto window = started(deviceInfo);
        QVERIFY(window);
        const int before = heartbeats();
        window->slotPushScan(true);
        QVERIFY(window->pushScanListening());
        // The device pushes to the port of the last heartbeat: wait for this
        // window's.
        const auto frame = sim->waitForFrame(kHeartType, before + 1);
        QVERIFY(frame);
        QCOMPARE(announcedPort(*frame), QString::number(window->pushScanPort()));
        QTRY_COMPARE(window->tcpHeartConnect(), 2);
        formShowPushScanRet* results = window->pushScanResultWindow();
        QVERIFY(results);
        auto push = [this](const char* name, int size) {
            return sim->command(QJsonObject{{"cmd", "push"},
                                            {"file", QJsonObject{{"size", size}, {"name", name}}}});
        };
        const QString out = folder->outFolder();
        QVERIFY(QDir(out).removeRecursively());
        QVERIFY2(push("lost.jpg", 20000), qPrintable(sim->errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(results->failedCount(), 1, 10000);
        QVERIFY(results->isVisible());
        // Shown first for the failure, it still belongs to the window.
        QCOMPARE(results->windowType(), Qt::Dialog);
        QVERIFY(kozu::scanner::isOwnedBy(results, window.get()));
        QCOMPARE(results->fileCount(), 0);
        const QString failedLine = child<QTextEdit>(results, "tePushFilePaths")->toPlainText();
        QVERIFY2(failedLine.startsWith(QStringLiteral("未保存：") + out + "/"),
                 qPrintable(failedLine));
        QVERIFY2(failedLine.contains(QStringLiteral("No such file or directory")),
                 qPrintable(failedLine));

        QVERIFY(QDir().mkpath(out));
        QVERIFY2(push("next.jpg", 1000), qPrintable(sim->errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(results->fileCount(), 1, 10000);
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 1);
        QVERIFY(window->pushScanOn());
        QVERIFY(window->pushScanListening());
    }

    void aConnectionFromAnotherAddressIsRefused() {
        auto window = started(deviceInfo);
        QVERIFY(window);
        window->slotPushScan(true);
        QVERIFY(window->pushScanListening());

        const QHostAddress device(sim->address());
        const quint32 d = device.toIPv4Address();
        const QHostAddress stranger((d & 0xFFFFFF00u) | ((d & 0xFF) == 250 ? 251u : 250u));
        QVERIFY(stranger != device);
        QTcpSocket socket;
        QVERIFY(socket.bind(stranger, 0));
        socket.connectToHost(QHostAddress::LocalHost, window->pushScanPort());
        QVERIFY(socket.waitForConnected(3000));
        socket.write(kozutest::deviceFrame(776, 0, kozutest::pushJson("evil.jpg"),
                                           kozutest::fileBytes(100)));
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QTest::qWait(100);
        QVERIFY(QDir(folder->outFolder()).entryList(QDir::Files).isEmpty());
        QCOMPARE(window->pushScanResultWindow()->fileCount(), 0);
    }

    void aTakenPortIsLeftToTheSystem() {
        auto window = started(deviceInfo);
        QVERIFY(window);
        // Another program holds the port the window draws.
        QTcpServer blocker;
        QVERIFY(blocker.listen(QHostAddress::Any, 0));
        const int drawn = blocker.serverPort();
        window->setPushPortDraw([drawn] { return drawn; });
        window->slotPushScan(true);
        QVERIFY(blocker.isListening());
        QVERIFY(window->pushScanListening());
        QVERIFY(window->pushScanPort() != drawn);
        const int before = heartbeats();
        const auto frame = sim->waitForFrame(kHeartType, before + 1);
        QVERIFY(frame);
        QCOMPARE(announcedPort(*frame), QString::number(window->pushScanPort()));
    }

    void switchingOffTearsDownWithTheWarning() {
        auto window = started(deviceInfo);
        QVERIFY(window);
        window->slotPushScan(true);
        QTRY_COMPARE(window->tcpHeartConnect(), 2);
        QSignalSpy untick(window.get(), &MainWindow::sigSetUiPushScan);
        ModalBoxes boxes;
        window->slotPushScan(false);
        QCOMPARE(untick.count(), 1);
        QCOMPARE(untick.first().at(0).toBool(), false);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().startsWith(window->languageTexts().strPushScanDisconnect +
                                               QLatin1Char(' ')));
        QCOMPARE(boxes.titles.first(), window->languageTexts().strTip);
        QVERIFY(!window->pushScanOn());
        QVERIFY(!window->pushScanListening());
        // The heartbeat has stopped: no further requests.
        QTest::qWait(100);
        const int after = heartbeats();
        QTest::qWait(600);
        QCOMPARE(heartbeats(), after);
    }

    // A report that the heartbeat sent before it was stopped reaches the
    // window after the switching off (here while its box is up): push scan
    // stays off.
    void aLateHeartbeatReportKeepsPushScanOff() {
        auto window = started(deviceInfo);
        QVERIFY(window);
        window->slotPushScan(true);
        QTRY_COMPARE(window->tcpHeartConnect(), 2);
        thTcpHeart stopped(sim->address());
        connect(&stopped, &thTcpHeart::signalTcpHeartNotWork, window.get(),
                &MainWindow::slotTcpHeartRet, Qt::QueuedConnection);
        emit stopped.signalTcpHeartNotWork(true, false);
        // Stopping a heartbeat disconnects it from the window.
        disconnect(&stopped, nullptr, window.get(), nullptr);
        ModalBoxes boxes;
        window->slotPushScan(false);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(!window->pushScanOn());
    }

    void aSilentDeviceTakesPushScanDown() {
        QVERIFY(sim->addRule(SimRule(kHeartType).silent()));
        auto window = started(deviceInfo, 100);
        QVERIFY(window);
        QSignalSpy untick(window.get(), &MainWindow::sigSetUiPushScan);
        ModalBoxes boxes;
        window->slotPushScan(true);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
        QCOMPARE(untick.count(), 1);
        QVERIFY(!window->pushScanOn());
        QVERIFY(!window->pushScanListening());
    }

    void anUnreachableDeviceTakesPushScanDown() {
        // A device that listens for scans but not for the heartbeat.
        SimDevice plain;
        QVERIFY2(plain.isListening(), qPrintable(plain.errorString()));
        auto window = started(QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + plain.address());
        QVERIFY(window);
        QSignalSpy untick(window.get(), &MainWindow::sigSetUiPushScan);
        ModalBoxes boxes;
        window->slotPushScan(true);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 8000);
        QCOMPARE(untick.count(), 1);
        QCOMPARE(window->tcpHeartConnect(), 1);
        QVERIFY(!window->pushScanOn());
        QVERIFY(!window->pushScanListening());
    }

    // The device goes away: its heartbeat dies with it, and the one box the
    // user gets says the device is disconnected (in the user's language),
    // not that the push service went.
    void aLinkThatDiesWithItsDeviceTellsTheLoss() {
        auto gone = heartbeatDevice();
        QVERIFY2(gone->isListening(), qPrintable(gone->errorString()));
        auto window = started(QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + gone->address(), 100);
        QVERIFY(window);
        const stMainUiLanguageShow& t = window->languageTexts();
        window->slotPushScan(true);
        QTRY_COMPARE(window->tcpHeartConnect(), 2);
        QSignalSpy untick(window.get(), &MainWindow::sigSetUiPushScan);
        ModalBoxes boxes;
        gone->stop();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 8000);
        QCOMPARE(boxes.texts.first(), t.strDeviceDisconnected);
        QCOMPARE(boxes.titles.first(), t.strWarn);
        QCOMPARE(untick.count(), 1);
        QVERIFY(!window->pushScanOn());
        QVERIFY(!window->pushScanListening());
        QCOMPARE(child<QLineEdit>(window.get(), "lineWorkStatus")->text(),
                 t.strDeviceState + ":" + t.strDisconnect);
        QTest::qWait(300);
        QCOMPARE(boxes.texts.size(), 1);
    }

    // A loss already told (here by polling) is the push link's end as well:
    // no second box when its heartbeat stops being answered.
    void aLinkEndingAfterAToldLossShowsNoBox() {
        auto window = started(deviceInfo, 100);
        QVERIFY(window);
        const stMainUiLanguageShow& t = window->languageTexts();
        window->slotPushScan(true);
        QTRY_COMPARE(window->tcpHeartConnect(), 2);
        QSignalSpy untick(window.get(), &MainWindow::sigSetUiPushScan);
        ModalBoxes boxes;
        // Polling that finds the device gone stops and tells it; stopped, it
        // cannot hear the device answer before the heartbeat ends.
        protocolClient* client = protocolClient::getInstance(deviceInfo);
        client->stopQueryTh();
        emit client->sendScanErrorCode(t.strDisconnect, QString());
        QCOMPARE(boxes.texts, QStringList{t.strDeviceDisconnected});
        QVERIFY(sim->addRule(SimRule(kHeartType).silent()));
        QTRY_VERIFY_WITH_TIMEOUT(!window->pushScanListening(), 8000);
        QTest::qWait(300);
        QCOMPARE(boxes.texts.size(), 1);
#if KOZU_WINDOWS_BUILD
        QCOMPARE(untick.count(), 1);
#endif
    }

    void closingTearsDownWithoutAMessage() {
        auto window = started(deviceInfo);
        QVERIFY(window);
        window->slotPushScan(true);
        QTRY_COMPARE(window->tcpHeartConnect(), 2);
        ModalBoxes boxes;
        QSignalSpy untick(window.get(), &MainWindow::sigSetUiPushScan);
        window->close();
        QVERIFY(!window->pushScanOn());
        QVERIFY(!window->pushScanListening());
        QTest::qWait(100);
        QCOMPARE(boxes.texts.size(), 0);
        QCOMPARE(untick.count(), 0);
    }

    void aDeviceWithoutNetworkIsClassifiedAndGetsNoPushScan_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("deviceType");
        QTest::newRow("colour model") << "RLU-PV8" << 1;
        QTest::newRow("monochrome model") << "RLU-PK8" << 2;
        // An empty text is found in every list.
        QTest::newRow("no model") << "" << 1;
    }
    void aDeviceWithoutNetworkIsClassifiedAndGetsNoPushScan() {
        QFETCH(QString, model);
        QFETCH(int, deviceType);
        vonnCommon::setScanModeType(model);
        folder->setMain(QStringLiteral("PushScan/OpenPushScan"), QStringLiteral("Yes"));
        auto window = started(QString());
        QVERIFY(window);
        MainWindow::iDeviceType = 0;
        window->slotInitTcpHeart();
        QCOMPARE(MainWindow::iDeviceType, deviceType);
        QVERIFY(!window->pushScanOn());
        QVERIFY(!window->pushScanListening());
        vonnCommon::setScanModeType(QString());
    }

    void aSecondSwitchingOnReplacesTheFirst() {
        auto window = started(deviceInfo);
        QVERIFY(window);
        window->slotPushScan(true);
        QTRY_COMPARE(window->tcpHeartConnect(), 2);
        window->slotPushScan(true);
        QVERIFY(window->pushScanListening());
        QTRY_COMPARE(window->tcpHeartConnect(), 2);
        // Only one heartbeat connection stays open at the device.
        QTRY_COMPARE(openHeartbeatLinks(), 1);
        QVERIFY(window->pushScanOn());
    }
};

QTEST_MAIN(PushScanMainWindowTest)
#include "pushscan_mainwindow_test.moc"
