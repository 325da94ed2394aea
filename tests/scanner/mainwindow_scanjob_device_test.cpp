// The main window's scan job end to end: the scan button, the protocol
// client's scan task and the simulated network device on a loopback address
// of its own. Opens sockets: run it inside a network namespace of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "formscancontiue.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::ScannerProfile;

namespace {

// Frame type of the device's scan start.
constexpr quint16 kScanStartType = 0x0300;

}  // namespace

// Runs real scan jobs by pressing the window's scan button and then checks the files, the message
// boxes and the scan-start frames the device received. One simulated device serves all tests,
// while init() gives each test its own program folder and window. A test sets the device's
// behaviour with setScanner(), fills the window's record and presses. The checks follow without
// waiting, so the job must be over, or waiting in the continue dialog, when press() returns.
class MainWindowScanJobDeviceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kozutest::SimDevice> sim;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    QString deviceInfo;
    // Number of scan-start frames the device had already received when the test began. The device
    // outlives the tests, so scanStarts() subtracts this: 7 frames now and 5 at the start mean 2
    // starts in this test.
    int startFrames = 0;

    // Asks the window each time instead of keeping the pointer, because
    // missingDefaultOutputFolderIsMade() replaces the window in the middle of the test.
    KozuScannerParam* record() { return window->scanParamEn(); }
    QPushButton* scanButton() { return child<QPushButton>(window.get(), "btnScan"); }
    void press() { QTest::mouseClick(scanButton(), Qt::LeftButton); }
    int scanStartsSoFar() { return sim->receivedFrames(kScanStartType).size(); }
    // Scan starts the device received in this test.
    int scanStarts() { return scanStartsSoFar() - startFrames; }

    // Writes straight into the window's record, so it needs a window and must come before press().
    // Tests later compare FileName with the "scan" set here.
    void useRecord(const QString& source, const QString& format, bool continuous) {
        record()->OriginalSource = source;
        record()->FileFormat = format;
        record()->NextScanDialog = continuous;
        record()->Resolution = 100;
        record()->ColorMode = QStringLiteral("fullcolor");
        record()->OriginalSize = QStringLiteral("a5");
        record()->FileName = QStringLiteral("scan");
    }

    // A failed check returns from this helper only: the test is marked as failed, but its caller
    // goes on with the next line.
    void allFilesInTheOutputFolder() {
        // Without this check an empty list would pass, because the loop below would have nothing
        // to look at.
        QVERIFY(!window->scanFiles().isEmpty());
        for (const QString& path : window->scanFiles()) {
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            QCOMPARE(QFileInfo(path).absolutePath(),
                     QFileInfo(folder->outFolder()).absoluteFilePath());
        }
    }

private slots:
    // The protocol client is made once per process, for this device.
    void initTestCase() {
        sim = std::make_unique<kozutest::SimDevice>();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        // The address comes from the running device, so this string can be built only after the
        // device listens.
        deviceInfo = QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim->address();
        vonnCommon::setDeviceInfo(deviceInfo);
    }
    void cleanupTestCase() { sim.reset(); }

    void init() {
        const QString info = deviceInfo;
        // Taken before the test can press the button, so its own starts are counted from zero.
        startFrames = scanStartsSoFar();
        // The folder and its settings come before the window, which is built and initialised with
        // them in place. cleanup() takes the two down in the reverse order.
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(info));
        window->show();
        window->getPicName(QString(), PicNameInfos{true, true, true});
    }
    void cleanup() {
        // The continue dialog and the settings dialog are not owned by this class and outlive the
        // window. Hidden here, they cannot be found open by the next test.
        formScanContiue::getInstance()->hide();
        setting::getInstanceEx()->hide();
        window.reset();
        folder.reset();
    }

    // The device delivers three pages in both rows: as JPEG they become three files, as PDF a
    // single one.
    void scanButtonBringsTheFilesIntoTheView_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("files");
        QTest::newRow("jpeg") << "jpeg" << 3;
        QTest::newRow("pdf") << "pdf" << 1;
    }
    void scanButtonBringsTheFilesIntoTheView() {
        QFETCH(QString, format);
        QFETCH(int, files);
        QVERIFY(sim->setScanner(ScannerProfile().pages(3)));
        useRecord(QStringLiteral("feeder"), format, false);
        QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);
        ModalBoxes boxes;
        press();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(window->scanFiles().size(), files);
        allFilesInTheOutputFolder();
        QCOMPARE(counts.count(), 1);
        QCOMPARE(scanButton()->text(), QStringLiteral("scan"));
        // The name made up for the job must not stay in the record, or the next job would build
        // its name on top of it.
        QCOMPARE(record()->FileName, QStringLiteral("scan"));
        // The picture list shows them (a PDF as one entry).
        auto* list = child<QListWidget>(window.get(), "listWidgetImages");
        QVERIFY(list);
        // Unlike the checks above, this one waits: the entries may appear after press() has
        // returned.
        QTRY_VERIFY_WITH_TIMEOUT(list->count() > 0, 20000);
    }

    void eachErrorCodeShowsItsText_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("3 busy") << 3;
        QTest::newRow("14") << 14;
        QTest::newRow("254") << 254;
        QTest::newRow("6") << 6;
    }
    void eachErrorCodeShowsItsText() {
        QFETCH(int, code);
        QVERIFY(sim->setScanner(ScannerProfile().startError(code, QStringLiteral("sim says no"))));
        useRecord(QStringLiteral("feeder"), QStringLiteral("jpeg"), false);
        ModalBoxes boxes;
        press();
        QCOMPARE(boxes.texts.size(), 1);
        // The space after the code belongs to the check: "errcode:6 " does not match a text that
        // begins with "errcode:63".
        QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("errcode:%1 ").arg(code)),
                 qPrintable(boxes.texts.first()));
        QCOMPARE(boxes.titles.first(), QStringLiteral("tip"));
        QVERIFY(window->scanFiles().isEmpty());
        // A single start also for 254, because the source is "feeder". The second attempt belongs
        // to the source "auto".
        QCOMPARE(scanStarts(), 1);
        QVERIFY(scanButton()->isEnabled());
    }

#if KOZU_WINDOWS_BUILD
    // With the source "auto" a parameter error is tried once more on the
    // platen; the second failure is shown.
    void autoSourceParameterErrorRetriesOnThePlaten() {
        // The error answers both starts, so the attempt on the platen fails as well.
        QVERIFY(sim->setScanner(ScannerProfile().startError(254, QStringLiteral("bad"))));
        useRecord(QStringLiteral("auto"), QStringLiteral("jpeg"), false);
        ModalBoxes boxes;
        press();
        QCOMPARE(scanStarts(), 2);
        // Skips the frames of earlier tests, so index 0 is the first attempt of this test and
        // index 1 the second.
        const QVector<QJsonObject> starts = sim->receivedFrames(kScanStartType).mid(startFrames);
        // The quotes are part of the search, so the word must stand in the frame as a complete
        // JSON string.
        QCOMPARE(starts.at(0).value("json").toString().contains(QStringLiteral("\"auto\"")), true);
        QCOMPARE(starts.at(1).value("json").toString().contains(QStringLiteral("\"platen\"")),
                 true);
        // Two starts failed, but the user gets one box: the first failure stays silent.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().startsWith(QStringLiteral("errcode:254 ")));
    }
#endif

    // press() returns with the dialog open after the first page, and each click on an answer
    // returns when the dialog waits again or the series is over. That lets a plain loop play the
    // user.
    void continuousPlatenSeriesOverThreePages() {
        QVERIFY(sim->setScanner(ScannerProfile()));
        useRecord(QStringLiteral("platen"), QStringLiteral("jpeg"), true);
        formScanContiue* dialog = formScanContiue::getInstance();
        auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("btnScanYes"));
        auto* no = dialog->findChild<QPushButton*>(QStringLiteral("btnScanNo"));
        QSignalSpy modes(window.get(), &MainWindow::sendScanCotinueUiResult);
        ModalBoxes boxes;
        press();
        // press() scanned page one, each "yes" adds a page and "no" ends the series: 1 + 2 = 3
        // pages from three answers.
        for (QPushButton* answer : {yes, yes, no}) {
            QVERIFY(dialog->isVisible());
            QVERIFY(window->scanFiles().isEmpty());
            // While the dialog waits, the window starts no other scan: its
            // button is off, and a click that was already queued is dropped.
            QVERIFY(!scanButton()->isEnabled());
            // A mouse click on a disabled button would not reach the slot, so it is called by
            // name. The call also fails the test if no slot of that name exists.
            QVERIFY(QMetaObject::invokeMethod(window.get(), "on_btnScan_clicked"));
            QCOMPARE(scanStarts(), 1);
            QTest::mouseClick(answer, Qt::LeftButton);
        }
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(dialog->isHidden());
        QCOMPARE(modes.count(), 3);
        QCOMPARE(window->scanFiles().size(), 3);
        allFilesInTheOutputFolder();
        // One series on the device.
        QCOMPARE(scanStarts(), 1);
        QCOMPARE(record()->FileName, QStringLiteral("scan"));
        QVERIFY(scanButton()->isEnabled());
    }

    // A new user's desktop folder (the default output folder) may not exist
    // yet: the first scan makes it and stores its files there.
    void missingDefaultOutputFolderIsMade() {
        // The window from init() was made for the chosen output folder. It goes before the
        // environment changes, and a new one is made afterwards.
        window.reset();
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        // Runs on every way out, including the early return of a failed check. It is declared
        // after the temporary home, so the variables are put back before that folder is deleted.
        const auto restore = qScopeGuard([&]() {
            qputenv("HOME", oldHome);
            // A null value means the variable was not set before, so it is removed again instead
            // of being left behind empty.
            if (oldConfig.isNull()) {
                qunsetenv("XDG_CONFIG_HOME");
            } else {
                qputenv("XDG_CONFIG_HOME", oldConfig);
            }
        });
        const QString desktop = home.filePath(QStringLiteral("Desktop"));
        // With no output path in the settings, the default folder applies. This must be written
        // before the window is built.
        folder->setMain(QStringLiteral("Log/OutPutPath"), QString());
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(deviceInfo));
        window->show();
        window->getPicName(QString(), PicNameInfos{true, true, true});
        // Building and showing the window must not create the folder, otherwise the test could not
        // show that the scan does.
        QVERIFY(!QFileInfo::exists(desktop));

        QVERIFY(sim->setScanner(ScannerProfile().pages(2)));
        useRecord(QStringLiteral("feeder"), QStringLiteral("jpeg"), false);
        ModalBoxes boxes;
        press();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(window->scanFiles().size(), 2);
        for (const QString& path : window->scanFiles()) {
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(desktop).absoluteFilePath());
        }
    }

    // An output folder that cannot be made is named to the user, with why,
    // before the device is asked to scan.
    void unusableOutputFolderIsToldBeforeTheScan() {
        QVERIFY(sim->setScanner(ScannerProfile().pages(1)));
        useRecord(QStringLiteral("feeder"), QStringLiteral("jpeg"), false);
        // The chosen folder went away, and a file took its name.
        QVERIFY(QDir(folder->outFolder()).removeRecursively());
        // The folder had to be removed first, since a file cannot be opened for writing under the
        // name of an existing folder.
        QFile blocker(folder->outFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ModalBoxes boxes;
        press();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().startsWith(window->languageTexts().strOutputFolderUnusable),
                 qPrintable(boxes.texts.first()));
        QVERIFY2(boxes.texts.first().endsWith(QDir::toNativeSeparators(folder->outFolder()) +
                                              QStringLiteral(" (the path is not a folder)")),
                 qPrintable(boxes.texts.first()));
        // The reason in brackets must not repeat the path that the message already names.
        QCOMPARE(boxes.texts.first().count(folder->outFolder()), 1);
        // The folder is checked before the job reaches the device, so no start frame was sent.
        QCOMPARE(scanStarts(), 0);
        QVERIFY(scanButton()->isEnabled());
        QVERIFY(window->scanFiles().isEmpty());
    }
};

QTEST_MAIN(MainWindowScanJobDeviceTest)
#include "mainwindow_scanjob_device_test.moc"
