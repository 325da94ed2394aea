// The main window's scan job on the offscreen platform, with a scan task of
// the test in place of the protocol client's: the job's start and end, the
// output base name, the result handling with its crop and its one retry on
// the platen, the error messages and the continuous platen series with its
// continue dialog.
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "filesizelimit.h"
#include "formscancontiue.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "scanjobfakes.h"
#include "scanjobnaming.h"
#include "setting.h"

using kozutest::child;
using kozutest::FakeScans;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::ScanStep;

namespace {

// Reduces paths to their file names and keeps the order, so that the files of two jobs can be
// compared by name.
QStringList names(const QVector<QString>& paths) {
    QStringList out;
    for (const QString& path : paths) {
        out << QFileInfo(path).fileName();
    }
    return out;
}

}  // namespace

// Drives the window's scan job with a scripted task. The test fills the fake's steps with what
// each task call returns or reports, and reads the records the calls were given from seen() and
// their number from calls(). The hook "during" runs inside a call, on the task's thread, so it
// must go through the window's thread to touch a widget. press() returns when the job has ended or
// the continue dialog waits, so the checks need no waiting.
class MainWindowScanJobTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<FakeScans> fake;
    // Not owned. Tests emit its signals to play what a scan task would report to the window.
    protocolClient* client = nullptr;

    QPushButton* scanButton() { return child<QPushButton>(window.get(), "btnScan"); }
    QProgressBar* bar() { return child<QProgressBar>(window.get(), "progressBarScan"); }
    // Reads a widget, so a hook running on the task's thread has to call it through the window's
    // thread.
    QString status() { return child<QLineEdit>(window.get(), "lineWorkStatus")->text(); }
    KozuScannerParam* record() { return window->scanParamEn(); }
    // Only builds the path. Nothing is created, so it also serves for files that must not exist.
    QString out(const QString& name) { return QDir(folder->outFolder()).filePath(name); }
    void press() { QTest::mouseClick(scanButton(), Qt::LeftButton); }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        client = protocolClient::getInstance(QString());
        fake = std::make_unique<FakeScans>();
        // Must be in place before the first press, or the button would start the protocol client's
        // own scan task.
        window->setScanTaskRunner(fake->runner(client));
        window->show();
        // No prefix and all three flags on: the jobs get names of the form
        // "scan_<date>_<time>_number" unless a test calls this again.
        window->getPicName(QString(), PicNameInfos{true, true, true});
        record()->FileName = QStringLiteral("scan");
        record()->FileFormat = QStringLiteral("jpeg");
        record()->OriginalSource = QStringLiteral("feeder");
        record()->NextScanDialog = false;
        // The crop tests depend on this value: at 300 dpi a rectangle is enlarged three times.
        record()->Resolution = 300;
    }
    // The dialogs are shared by all tests and are hidden for the next one. The fake is left alone:
    // init() replaces it once a new window has taken the place of the one that held its runner.
    void cleanup() {
        formScanContiue::getInstance()->hide();
        setting::getInstanceEx()->hide();
        window.reset();
        folder.reset();
    }

    // --- Naming -------------------------------------------------------------

    void outputName_data() {
        // The parts are joined by underscores in a fixed order: prefix, date, time and last the
        // literal word "number".
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("number only") << "img" << false << false << true << "img_number";
        QTest::newRow("all flags")
            << "img" << true << true << true << "img_2024-03-05_14-07-09_number";
        QTest::newRow("date only") << "img" << true << false << false << "img_2024-03-05";
        QTest::newRow("no flags") << "img" << false << false << false << "img";
        // Without a prefix the flags do not count.
        QTest::newRow("no prefix")
            << "" << false << false << false << "scan_2024-03-05_14-07-09_number";
    }
    // The time is passed in, so the result does not depend on the clock. The third argument stands
    // in for an empty prefix.
    void outputName() {
        QFETCH(QString, prefix);
        QFETCH(bool, date);
        QFETCH(bool, time);
        QFETCH(bool, number);
        QFETCH(QString, name);
        const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
        QCOMPARE(kozu::scanner::scanOutputName(prefix, PicNameInfos{date, time, number},
                                               QStringLiteral("scan"), at),
                 name);
    }

    // The counter starts at 2 and rises until no file uses the name. A closing "_number" stays
    // last, so the counter goes in front of it.
    void freeNameAddsACounterOnlyWhenFilesOfTheNameExist_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("free");
        QTest::newRow("empty folder") << QStringList() << "img"
                                      << "img";
        // Names that merely share letters with "img" do not make it taken, whether they are longer
        // or shorter.
        QTest::newRow("other name") << QStringList{"imgx.pdf", "im.pdf"} << "img"
                                    << "img";
        QTest::newRow("taken") << QStringList{"img.pdf"} << "img"
                               << "img_2";
        // A copy with a number in brackets counts as a use of the name, although "img.pdf" itself
        // is absent.
        QTest::newRow("clash copy") << QStringList{"img(2).pdf"} << "img"
                                    << "img_2";
        // "img" and "img_2" are both taken, so the counter goes on to 3.
        QTest::newRow("taken twice") << QStringList{"img.pdf", "img_2.pdf"} << "img"
                                     << "img_3";
        // The page files "img_1" and "img_2" are in the way: the first takes the name "img" and
        // the second also blocks the counter 2, which leaves 3.
        QTest::newRow("number pages") << QStringList{"img_1.jpeg", "img_2.jpeg"} << "img_number"
                                      << "img_3_number";
        // The digits of the time are not mistaken for a counter: the 2 is added behind the seconds
        // instead of raising 09 to 10.
        QTest::newRow("timed") << QStringList{"s_2024-03-05_14-07-09.pdf"}
                               << "s_2024-03-05_14-07-09_number"
                               << "s_2024-03-05_14-07-09_2_number";
        // Here "number" is the end of a word and has no underscore before it, so the whole name is
        // kept as the base. The result gains both the counter and a "_number" of its own.
        QTest::newRow("number without _") << QStringList{"mynumber.pdf"} << "mynumber"
                                          << "mynumber_2_number";
    }
    void freeNameAddsACounterOnlyWhenFilesOfTheNameExist() {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(QString, free);
        for (const QString& file : present) {
            // Empty files are enough, since the search goes by names alone. Each one is closed
            // when it leaves the loop body.
            QFile f(out(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(kozu::scanner::freeOutputName(folder->outFolder(), name), free);
    }

    // A second job with every naming flag off keeps the first job's files.
    void secondJobOfTheSameNameKeepsTheFirstFiles_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("deviceNames");
        QTest::newRow("pdf") << "pdf" << QStringList{"scan0001.pdf"};
        QTest::newRow("jpeg pages") << "jpeg" << QStringList{"p_1.jpeg", "p_2.jpeg"};
    }
    void secondJobOfTheSameNameKeepsTheFirstFiles() {
        QFETCH(QString, format);
        QFETCH(QStringList, deviceNames);
        record()->FileFormat = format;
        // With the flags off the name carries neither date nor page number, so two jobs would ask
        // for exactly the same one.
        window->getPicName(QStringLiteral("img"), PicNameInfos{false, false, false});
        // One step serves both presses, so the second job brings files with the same device names
        // as the first.
        fake->steps = {ScanStep{deviceNames}};
        press();
        // Kept as a copy, because the next job replaces the window's list.
        const QVector<QString> first = window->scanFiles();
        press();
        const QVector<QString> second = window->scanFiles();
        QCOMPARE(first.size(), deviceNames.size());
        QCOMPARE(second.size(), deviceNames.size());
        for (const QString& path : first + second) {
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        }
        QVERIFY(!names(first).contains(names(second).first()));
        QCOMPARE(fake->seen().at(0).FileName, QStringLiteral("img"));
        // The free name is chosen before the task runs: the task is already given "img_2".
        QCOMPARE(fake->seen().at(1).FileName, QStringLiteral("img_2"));
        // The counter does not enter the record. A third job would again start from "img" and not
        // from "img_2".
        QCOMPARE(record()->FileName, QStringLiteral("img"));
    }

    // --- Start and end of a job ------------------------------------------------

    void jobShowsItsStateWhileRunningAndItsFilesAfter() {
        fake->steps = {ScanStep{{"p_1.jpeg", "p_2.jpeg"}}};
        QString runningStatus;
        QString runningButton;
        // Starts as true, so the check below fails if the hook never ran.
        bool buttonEnabled = true;
        // The hook runs on the task's thread, while widgets may be read only on the window's. The
        // blocking call makes the switch and holds the task until the three values are stored, so
        // they show the state in the middle of the job.
        fake->during = [&](int) {
            QMetaObject::invokeMethod(
                window.get(),
                [&]() {
                    runningStatus = status();
                    runningButton = scanButton()->text();
                    buttonEnabled = scanButton()->isEnabled();
                },
                Qt::BlockingQueuedConnection);
        };
        QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);
        QSignalSpy continueLock(window.get(), &MainWindow::sigSetContinueEnable);
        const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd");
        press();

        QCOMPARE(runningStatus, QStringLiteral("DeviceState:scanning..please wait"));
        QCOMPARE(runningButton, QStringLiteral("scanning..please wait"));
        QVERIFY(!buttonEnabled);
        // The task saw the job's name and client tag.
        const KozuScannerParam seen = fake->seen().first();
        // The name is compared only up to the date, because the second at which the job started is
        // not known here.
        QVERIFY2(seen.FileName.startsWith(QStringLiteral("scan_") + before),
                 qPrintable(seen.FileName));
        QVERIFY(seen.FileName.endsWith(QStringLiteral("_number")));
        QCOMPARE(seen.ClientVersion, vonnCommon::getHostName() + QStringLiteral("@vonn_") +
                                         vonnCommon::getExeVersion());

        QCOMPARE(window->scanFiles().size(), 2);
        QCOMPARE(window->scanFirstFile(), window->scanFiles().first());
        QCOMPARE(record()->FileName, QStringLiteral("scan"));
        QCOMPARE(status(), QStringLiteral("DeviceState:idle"));
        QCOMPARE(scanButton()->text(), QStringLiteral("scan"));
        QVERIFY(scanButton()->isEnabled());
        // A job with files leaves the bar full. One without files puts it back to its minimum, as
        // the next test shows.
        QCOMPARE(bar()->value(), bar()->maximum());
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().at(0).toString(), QStringLiteral("jpeg"));
        QCOMPARE(counts.first().at(1).toBool(), true);
        // This signal belongs to the continuous platen series, so a plain feeder job must not send
        // it.
        QCOMPARE(continueLock.count(), 0);
        QVERIFY(!window->scanJobRunning());
    }

    // The empty step returns no file and reports no error. The job must still end properly, with
    // the button usable again, but it sends no count.
    void jobWithoutFilesCountsNothing() {
        fake->steps = {ScanStep{}};
        QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);
        press();
        QVERIFY(window->scanFiles().isEmpty());
        QCOMPARE(counts.count(), 0);
        QCOMPARE(bar()->value(), bar()->minimum());
        QCOMPARE(scanButton()->text(), QStringLiteral("scan"));
        QVERIFY(scanButton()->isEnabled());
        QCOMPARE(fake->calls(), 1);
    }

    void disconnectedStatusKeptAtTheEnd() {
        fake->steps = {ScanStep{{"p_1.jpeg"}}};
        // Changes the status line while the job runs, so the end of the job meets a state that is
        // not its own "scanning" text.
        fake->during = [&](int) {
            QMetaObject::invokeMethod(
                window.get(),
                [&]() {
                    child<QLineEdit>(window.get(), "lineWorkStatus")
                        ->setText(QStringLiteral("DeviceState:disconnect"));
                },
                Qt::BlockingQueuedConnection);
        };
        press();
#if KOZU_WINDOWS_BUILD
        // The end of the job writes "idle" only if the line does not report a lost device.
        QCOMPARE(status(), QStringLiteral("DeviceState:disconnect"));
#else
        // In this build the end of the job overwrites the line in any case.
        QCOMPARE(status(), QStringLiteral("DeviceState:idle"));
#endif
    }

    // A failed job leaves on the status line what its failure said: the
    // device's answer, or the loss; a job that got no word at all leaves the
    // state from before it. Never "idle" after a failure.
    void failedJobShowsWhatItsFailureSaid_data() {
        // The second column is the whole status line expected after the job: the reported word
        // behind "DeviceState:", taken over unchanged even if it is an unusual one such as "paper
        // jam".
        QTest::addColumn<QString>("word");  // the task's state word, or none
        QTest::addColumn<QString>("after");
        QTest::newRow("the device answered") << "run"
                                             << "DeviceState:run";
        QTest::newRow("a state of its own") << "paper jam"
                                            << "DeviceState:paper jam";
        // Nothing is reported, so the "warn" set before the job must come back in place of the
        // "scanning" text.
        QTest::newRow("no word") << ""
                                 << "DeviceState:warn";
#if KOZU_WINDOWS_BUILD
        // (The Linux build leaves the window with its lost device.)
        QTest::newRow("the device is gone") << "disconnect"
                                            << "DeviceState:disconnect";
#endif
    }
    void failedJobShowsWhatItsFailureSaid() {
        QFETCH(QString, word);
        QFETCH(QString, after);
        // A start state other than "idle" is needed: otherwise a restored state could not be told
        // from a wrongly written "idle".
        child<QLineEdit>(window.get(), "lineWorkStatus")
            ->setText(QStringLiteral("DeviceState:warn"));
        fake->steps = {ScanStep{}};
        fake->during = [&](int) {
            if (!word.isEmpty()) {
                emit client->sendScanErrorCode(word, QStringLiteral("errcode:263 no original"));
            }
        };
        ModalBoxes boxes;
        press();
        QVERIFY(window->scanFiles().isEmpty());
        QCOMPARE(status(), after);
        // Of the words in these rows only the loss of the device opens a box. The others change
        // just the status line.
        QCOMPARE(boxes.texts.size(), word == QLatin1String("disconnect") ? 1 : 0);
    }

    // The bar must reach 90 within 45 ticks, which takes an average of at least 2 per tick, and
    // then stay there however many ticks follow. The last ten are left for the end of the job.
    void progressCreepsToTenBelowFullAndWaits() {
        bar()->setRange(0, 100);
        bar()->setValue(0);
        for (int tick = 0; tick < 45; ++tick) {
            window->stepOne();
        }
        QCOMPARE(bar()->value(), 90);
        window->stepOne();
        window->stepOne();
        QCOMPARE(bar()->value(), 90);
    }

    // The duration is printed as it is passed, not worked out from the two times: the second row
    // has seven seconds between them and still shows 0ms.
    void scanTimeLine_data() {
        QTest::addColumn<qlonglong>("ms");
        QTest::addColumn<QString>("line");
        QTest::newRow("7012") << 7012LL << "3: 10:01:02 --> 10:01:09 scanTime:  7012ms";
        QTest::newRow("0") << 0LL << "3: 10:01:02 --> 10:01:09 scanTime:  0ms";
    }
    void scanTimeLine() {
        QFETCH(qlonglong, ms);
        QFETCH(QString, line);
        window->getScanTime(3, QStringLiteral("10:01:02"), QStringLiteral("10:01:09"), ms);
        QCOMPARE(child<QLineEdit>(window.get(), "lineEditScanTime")->text(), line);
    }

    // The window takes over the dialog's records by pointer, so the checks compare addresses, and
    // changes the window makes show up in the local records.
    void recordsFromTheSettingsDialog() {
        KozuScannerParam en;
        KozuScannerParam ch;
        en.FileFormat = QStringLiteral("encrypt_pdf");
        en.PdfPassword = QStringLiteral("ab_c");
        KozuScannerParam* own = record();
        window->getScanerSetting(&en, &ch);
#if KOZU_WINDOWS_BUILD
        // For an encrypted PDF the password "ab_c" is not accepted, and the window keeps the
        // record it had. With "abc123" the same call goes through.
        QCOMPARE(window->scanParamEn(), own);  // refused
        en.PdfPassword = QStringLiteral("abc123");
        window->getScanerSetting(&en, &ch);
        QCOMPARE(window->scanParamEn(), &en);
        // Without encryption a password has no use: the window empties it in both records, the
        // English and the Chinese one.
        en.FileFormat = QStringLiteral("pdf");
        ch.PdfPassword = QStringLiteral("x");
        window->getScanerSetting(&en, &ch);
        QVERIFY(en.PdfPassword.isEmpty());
        QVERIFY(ch.PdfPassword.isEmpty());
#else
        // This build takes the record over without looking at the password.
        Q_UNUSED(own)
        QCOMPARE(window->scanParamEn(), &en);
#endif
        QCOMPARE(window->scanParamCh(), &ch);
    }

    // --- Crop of the first page -------------------------------------------------

    void cropOfTheFirstJpegPage() {
        fake->steps = {ScanStep{{"p_1.jpeg", "p_2.jpeg", "p_3.jpeg"}}};
        // A rectangle made of two corners includes both, so this one is 100 wide and 200 high. At
        // 300 dpi the factor is 3, which gives the position (30, 60) and the size 300 x 600.
        window->getCutSize(QRect(QPoint(10, 20), QPoint(109, 219)), QSize(500, 700));
        QVERIFY(window->cropPending());
        // A cut file of an earlier job stays.
        QFile earlier(out("scan-cut.jpeg"));
        // The earlier file is left empty on purpose for the check below: if the job wrote to it,
        // its size would no longer be 0.
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        press();
        const QString cut = out("scan-cut(2).jpeg");
        // The list holds the cut alone: it takes the place of the first page, and the other pages
        // are not listed.
        QCOMPARE(window->scanFiles(), QVector<QString>{cut});
        // The rectangle (30, 60, 300 x 600) ends at the 400 x 400 page's edge.
        QCOMPARE(QImage(cut).size(), QSize(300, 340));
        QCOMPARE(QFileInfo(out("scan-cut.jpeg")).size(), 0);
        QCOMPARE(fake->seen().size(), 1);
        // The page's name contains the time of the job, so it is rebuilt from the name the task
        // was given with the same naming rule.
        const QString firstPage =
            QDir(folder->outFolder())
                .filePath(kozu::scannaming::finalName(fake->seen().first().FileName, "p_1.jpeg",
                                                      "jpeg", kozu::scannaming::Rule::Single));
        QVERIFY(!QFileInfo::exists(firstPage));
        // A crop request is good for one job. The next one is not cut unless a new rectangle is
        // given.
        QVERIFY(!window->cropPending());
    }

    // The page goes only when its cut is on the disk.
    void failedCropKeepsThePage_data() {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<bool>("garbagePage");
        QTest::addColumn<bool>("fullDisk");
        // The factor is the resolution divided by 100 in whole numbers, so 50 dpi gives 0 and
        // there is nothing to cut.
        QTest::newRow("scale 0") << 50 << false << false;
        QTest::newRow("unreadable page") << 300 << true << false;
        QTest::newRow("full disk") << 300 << false << true;
    }
    void failedCropKeepsThePage() {
        QFETCH(int, resolution);
        QFETCH(bool, garbagePage);
        QFETCH(bool, fullDisk);
        record()->Resolution = resolution;
        fake->steps = {ScanStep{{"p_1.jpeg"}}};
        window->getCutSize(QRect(QPoint(0, 0), QPoint(49, 49)), QSize(500, 700));
        ModalBoxes boxes;
        std::unique_ptr<kozutest::FileSizeLimit> diskFull;
        // The row with factor 0 needs no special task, as its resolution alone makes the crop
        // fail. The other two wrap the fake's runner and spoil things after it has stored the
        // page.
        if (garbagePage || fullDisk) {
            auto runner = fake->runner(client);
            window->setScanTaskRunner(
                [runner, garbagePage, &diskFull](KozuScannerParam r, QString dst, QString dev) {
                    QVector<QString> files = runner(r, dst, dev);
                    if (garbagePage) {
                        // The task's page is replaced by bytes no reader takes.
                        QFile page(files.first());
                        // The page keeps its name, so the file list returned below still holds and
                        // the failure appears only when the crop reads the picture.
                        page.open(QIODevice::WriteOnly | QIODevice::Truncate);
                        page.write("not a picture");
                    } else {
                        // The page is on the disk; nothing more fits.
                        diskFull = std::make_unique<kozutest::FileSizeLimit>(64);
                    }
                    return files;
                });
        }
        press();
        // Lifted before the checks and the tests that follow, which write files of their own.
        diskFull.reset();
        QCOMPARE(window->scanFiles().size(), 1);
        QVERIFY(QFileInfo::exists(window->scanFiles().first()));
        QVERIFY(!window->scanFiles().first().contains(QStringLiteral("-cut")));
        // A failed attempt must not leave a partly written cut behind either.
        QVERIFY(!QFileInfo::exists(out("scan-cut.jpeg")));
        // The user is told (the picture list may add its own word on a page
        // it cannot read).
        QVERIFY(!boxes.texts.isEmpty());
        // Only the first box is checked, and only its beginning, because the rest of the text
        // differs with the cause.
        QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("save failed ")),
                 qPrintable(boxes.texts.join(QLatin1Char('|'))));
    }

    // Only the part of the rectangle on the 400 x 400 page is cut; a
    // rectangle beside the page, or one withdrawn by an invalid rectangle,
    // cuts nothing and the page stays.
    void cropIsLimitedToThePage_data() {
        // A null "second" means that no further rectangle is given, and an invalid "cut" means
        // that no cut is expected.
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        QTest::addColumn<QSize>("cut");
        // Enlarged three times, the rectangle starts at (300, 300) and is 300 x 300 in size. The
        // page ends at 400, so 100 x 100 remain.
        QTest::newRow("over the edge")
            << QRect(QPoint(100, 100), QPoint(199, 199)) << QRect() << QSize(100, 100);
        // The enlarged rectangle starts at (600, 600), outside the page, so nothing is left to
        // cut.
        QTest::newRow("beside the page")
            << QRect(QPoint(200, 200), QPoint(249, 249)) << QRect() << QSize();
        // From 30 back to 10 the width is 10 - 30 + 1 = -19. That makes the second rectangle
        // invalid but not null, so the test below does pass it to the window.
        QTest::newRow("withdrawn by a negative rectangle")
            << QRect(QPoint(0, 0), QPoint(49, 49)) << QRect(QPoint(30, 30), QPoint(10, 10))
            << QSize();
    }
    void cropIsLimitedToThePage() {
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        QFETCH(QSize, cut);
        fake->steps = {ScanStep{{"p_1.jpeg"}}};
        window->getCutSize(first, QSize(500, 700));
        QVERIFY(window->cropPending());
        if (!second.isNull()) {
            window->getCutSize(second, QSize(500, 700));
            QVERIFY(!window->cropPending());
        }
        ModalBoxes boxes;
        press();
        // The request is used up in every row, also when it led to no cut.
        QVERIFY(!window->cropPending());
        QCOMPARE(window->scanFiles().size(), 1);
        const QString file = window->scanFiles().first();
        QVERIFY(QFileInfo::exists(file));
        if (cut.isValid()) {
            QCOMPARE(file, out("scan-cut.jpeg"));
            QCOMPARE(QImage(file).size(), cut);
        } else {
            QVERIFY(!file.contains(QStringLiteral("-cut")));
            QCOMPARE(QImage(file).size(), QSize(400, 400));
            QVERIFY(QDir(folder->outFolder()).entryList({"*-cut*"}).isEmpty());
        }
        // A rectangle with no part on the page is not an error: the user gets no box, unlike when
        // a crop fails.
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('|'))));
    }

    // A crop applies to picture pages. For a PDF the request is dropped when the job runs, not
    // saved for a later JPEG job, and the file stays whole.
    void pdfJobDiscardsTheCrop() {
        record()->FileFormat = QStringLiteral("pdf");
        fake->steps = {ScanStep{{"scan0001.pdf"}}};
        window->getCutSize(QRect(QPoint(0, 0), QPoint(49, 49)), QSize(500, 700));
        press();
        QVERIFY(!window->cropPending());
        QCOMPARE(window->scanFiles().size(), 1);
        QVERIFY(window->scanFiles().first().endsWith(QStringLiteral(".pdf")));
        QVERIFY(QDir(folder->outFolder()).entryList({"*-cut*"}).isEmpty());
    }

    // --- Errors and the retry on the platen -----------------------------------------

    void errorShowsItsTextWithoutRetryFromFeederOrPlaten_data() {
        // The rows miss the retry in different ways: 254 comes from the feeder, 14 from the
        // platen, and 6 with the source "auto" but as another code.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("code");
        QTest::newRow("feeder 254") << "feeder" << 254;
        QTest::newRow("platen 14") << "platen" << 14;
        QTest::newRow("auto 6") << "auto" << 6;
    }
    void errorShowsItsTextWithoutRetryFromFeederOrPlaten() {
        QFETCH(QString, source);
        QFETCH(int, code);
        record()->OriginalSource = source;
        // Turned on so that the job locks the continue choice at its start, and the test can see
        // the error unlock it.
        record()->NextScanDialog = true;
        const QString text = QStringLiteral("errcode:%1 device says no").arg(code);
        // The members of a step are the files it returns, the error code, the error text and, as
        // used further below, whether it asks for the continue dialog.
        fake->steps = {ScanStep{{}, code, text}};
        ModalBoxes boxes;
        QSignalSpy continueLock(window.get(), &MainWindow::sigSetContinueEnable);
        press();
        QCOMPARE(fake->calls(), 1);
        QCOMPARE(boxes.texts, QStringList{text});
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("tip")});
        // Without a retry the user's source must not be switched to the platen.
        QCOMPARE(record()->OriginalSource, source);
        QCOMPARE(bar()->value(), bar()->minimum());
        // Locked at the start, unlocked by the error.
        QCOMPARE(continueLock.count(), 2);
        QCOMPARE(continueLock.last().at(0).toBool(), false);
        // A later job with the source "auto" still has its retry.
#if KOZU_WINDOWS_BUILD
        QCOMPARE(window->scanFailCount(), 0);
#endif
    }

#if KOZU_WINDOWS_BUILD
    // The retry needs the source "auto" and the error 254, and a window grants it once. The test
    // uses it up, then repeats the error on the platen and again on "auto", and expects a box both
    // times.
    void autoSourceErrorRetriesOnceOnThePlaten() {
        record()->OriginalSource = QStringLiteral("auto");
        const QString text = QStringLiteral("errcode:254 Scan parameter error");
        // The first step answers the job on "auto", the second one the retry. A single press()
        // covers both.
        fake->steps = {ScanStep{{}, 254, text}, ScanStep { { "p_1.jpeg" } }};
        ModalBoxes boxes;
        press();
        // No message; one more job, on the platen, which succeeded.
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(fake->calls(), 2);
        QCOMPARE(fake->seen().at(0).OriginalSource, QStringLiteral("auto"));
        QCOMPARE(fake->seen().at(1).OriginalSource, QStringLiteral("platen"));
        // The switch to the platen stays in the record after the retry, so the next press starts
        // there at once.
        QCOMPARE(record()->OriginalSource, QStringLiteral("platen"));
        QCOMPARE(window->scanFiles().size(), 1);
        // The successful retry does not set the count back. This is what keeps a later error on
        // "auto" from starting another one.
        QCOMPARE(window->scanFailCount(), 1);

        // The same error on the platen: shown, nothing started.
        fake->steps = {ScanStep { {}, 254, text }};
        press();
        QCOMPARE(fake->calls(), 3);
        QCOMPARE(boxes.texts, QStringList{text});

        // Back on "auto" once the retry of this run is used: shown, nothing
        // started.
        record()->OriginalSource = QStringLiteral("auto");
        press();
        QCOMPARE(fake->calls(), 4);
        QCOMPARE(boxes.texts, (QStringList{text, text}));
        // With the retry used up, the source is left as the user set it.
        QCOMPARE(record()->OriginalSource, QStringLiteral("auto"));
        QCOMPARE(scanButton()->text(), QStringLiteral("scan"));
        QVERIFY(scanButton()->isEnabled());
    }
#endif

    // --- The continuous platen series ---------------------------------------------

    void dialogLooksAndAnswers() {
        formScanContiue* dialog = formScanContiue::getInstance();
        QCOMPARE(formScanContiue::getInstance(), dialog);
        QCOMPARE(dialog->size(), QSize(667, 323));
        // Equal limits mean that the dialog cannot be resized.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        QCOMPARE(dialog->palette().color(QPalette::Window), QColor(QStringLiteral("#EAF7FF")));
        auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("btnScanYes"));
        auto* no = dialog->findChild<QPushButton*>(QStringLiteral("btnScanNo"));
        QVERIFY(yes && no);
        QVERIFY(!yes->text().isEmpty());
        QSignalSpy answers(dialog, &formScanContiue::sendUiChooseResult);
        // Both buttons hide the dialog themselves. It has to be shown again for the second one,
        // since a hidden button takes no click.
        for (QPushButton* button : {yes, no}) {
            dialog->show();
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(dialog->isHidden());
        }
        QCOMPARE(answers.count(), 2);
        // The window compares this word exactly, capitals included: anyOtherAnswerEndsTheSeries()
        // shows that "ScanContinue" is not taken as a wish to continue.
        QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("scanContinue"));
        QCOMPARE(answers.at(1).at(0).toString(), QStringLiteral("scanEnd"));
        // A style sheet that cannot be opened changes nothing.
        const QString sheet = dialog->styleSheet();
        dialog->loadStyle(QStringLiteral("/nonexistent/x.css"));
        QCOMPARE(dialog->styleSheet(), sheet);
    }

    // Plays a whole series: press() scans the first page, and each answer starts one more task
    // step. The files come with the last step alone, so the window's list must stay empty until
    // then.
    void threePagesWithContinueTwiceThenEnd() {
        record()->OriginalSource = QStringLiteral("platen");
        record()->NextScanDialog = true;
        // No files, no error, and the last member set: the step has scanned a page and asks for
        // the continue dialog.
        const ScanStep page{{}, 0, QString(), true};
        // Four calls in all: the press, two answers "yes" and the closing "no", whose step returns
        // the files of all three pages.
        fake->steps = {page, page, page, ScanStep{{"p_1.jpeg", "p_2.jpeg", "p_3.jpeg"}}};
        QSignalSpy modes(window.get(), &MainWindow::sendScanCotinueUiResult);
        QSignalSpy continueLock(window.get(), &MainWindow::sigSetContinueEnable);
        formScanContiue* dialog = formScanContiue::getInstance();
        auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("btnScanYes"));
        auto* no = dialog->findChild<QPushButton*>(QStringLiteral("btnScanNo"));

        press();
        for (QPushButton* answer : {yes, yes, no}) {
            QVERIFY(dialog->isVisible());
            QVERIFY(window->scanFiles().isEmpty());
            // The button shows its idle text between two steps although the series is still open.
            QCOMPARE(scanButton()->text(), QStringLiteral("scan"));
            QTest::mouseClick(answer, Qt::LeftButton);
        }
        QVERIFY(dialog->isHidden());
        QCOMPARE(fake->calls(), 4);
        QCOMPARE(window->scanFiles().size(), 3);
        QCOMPARE(modes.count(), 3);
        // The signal carries whether the series ends: false for "yes" and true for "no".
        QCOMPARE(modes.at(0).at(0).toBool(), false);
        QCOMPARE(modes.at(1).at(0).toBool(), false);
        QCOMPARE(modes.at(2).at(0).toBool(), true);
        // Locked for the first step and the two continue steps, unlocked by
        // the end answer and for the last step.
        QList<bool> locks;
        for (const QList<QVariant>& call : continueLock) {
            locks << call.at(0).toBool();
        }
        QCOMPARE(locks, (QList<bool>{true, true, true, false, false}));
        QVERIFY(window->continueEnd());
    }

    // An answer given while the step that asked is still ending starts the
    // next step only after it: one scan task at a time.
    void earlyAnswerWaitsForTheEndingStep() {
        record()->OriginalSource = QStringLiteral("platen");
        record()->NextScanDialog = true;
        // The first step does not ask for the dialog itself. The hook does it instead, so that the
        // answer can fall into the time when the step is still running.
        fake->steps = {ScanStep{}, ScanStep{{"p_1.jpeg", "p_2.jpeg"}}};
        auto* yes =
            formScanContiue::getInstance()->findChild<QPushButton*>(QStringLiteral("btnScanYes"));
        // Calls are counted from 0, so the hook acts in the first step only. In the second it
        // would open the dialog again.
        fake->during = [&](int call) {
            if (call != 0) {
                return;
            }
            emit client->sendShowScanCotinueUi();
            // The click is made on the window's thread, and the task waits for it. The answer is
            // therefore fully handled before the first step can end.
            QMetaObject::invokeMethod(
                window.get(), [yes]() { QTest::mouseClick(yes, Qt::LeftButton); },
                Qt::BlockingQueuedConnection);
        };
        press();
        QCOMPARE(fake->calls(), 2);
        // The largest number of tasks that ran side by side. A 2 would mean that the answer
        // started its step at once.
        QCOMPARE(fake->mostAtOnce(), 1);
        QCOMPARE(window->scanFiles().size(), 2);
        QVERIFY(!window->scanJobRunning());
    }

    // The device goes while the continue dialog waits and its loss is told.
    // The answer goes on with the same job: a step that fails because the
    // device is gone adds no box, one that the device answers with an error
    // of its own is told. The Linux build refuses the step of a
    // disconnected device and leaves the window, without a second box.
    void seriesStepAfterAToldLoss_data() {
        // The last column counts the boxes of the whole test, including the one that tells of the
        // loss: 1 means that the answer added none.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deviceAnswers");
        QTest::addColumn<int>("boxes");
        QTest::newRow("finish, device gone") << "btnScanNo" << false << 1;
        QTest::newRow("continue, device gone") << "btnScanYes" << false << 1;
#if KOZU_WINDOWS_BUILD
        QTest::newRow("finish, device answers an error") << "btnScanNo" << true << 2;
#endif
    }
    void seriesStepAfterAToldLoss() {
        QFETCH(QString, answer);
        QFETCH(bool, deviceAnswers);
        QFETCH(int, boxes);
        record()->OriginalSource = QStringLiteral("platen");
        record()->NextScanDialog = true;
        const stMainUiLanguageShow& t = window->languageTexts();
        const QString disconnect = t.strDisconnect;
        const QString connectFail = client->languageTexts().strConnectFail;
        // The first step asks for the dialog. The second one either reports an error of the device
        // or returns nothing and leaves the word to the hook below.
        fake->steps = {
            ScanStep{{}, 0, QString(), true},
            deviceAnswers ? ScanStep{{}, 263, QStringLiteral("errcode:263")} : ScanStep{}};
        // Index 1 is the step started by the answer. For a device that is gone it reports the loss
        // again, this time with a text, and still no second box may appear.
        fake->during = [&](int call) {
            if (call == 1 && !deviceAnswers) {
                emit client->sendScanErrorCode(disconnect, connectFail);
            }
        };
        formScanContiue* dialog = formScanContiue::getInstance();
        ModalBoxes shown;
        press();
        QVERIFY(dialog->isVisible());
        // The loss arrives between two steps, while the dialog is open and no task is running.
        emit client->sendScanErrorCode(disconnect, QString());
        QCOMPARE(shown.texts, QStringList{t.strDeviceDisconnected});

        QTest::mouseClick(dialog->findChild<QPushButton*>(answer), Qt::LeftButton);
        QCOMPARE(shown.texts.size(), boxes);
        // The line goes on showing the loss, even in the row where the device answers with an
        // error of its own.
        QCOMPARE(status(), t.strDeviceState + ":" + disconnect);
        QVERIFY(window->scanFiles().isEmpty());
#if KOZU_WINDOWS_BUILD
        QCOMPARE(fake->calls(), 2);
#else
        // Only the step before the loss ran: the answer's step was refused before its task
        // started.
        QCOMPARE(fake->calls(), 1);
        QVERIFY(!window->isVisible());
#endif
    }

    // The word differs from "scanContinue" in its first letter alone. Anything but the exact word
    // ends the series, which still takes one more task call to close the job on the device.
    void anyOtherAnswerEndsTheSeries() {
        QSignalSpy modes(window.get(), &MainWindow::sendScanCotinueUiResult);
        fake->steps = {ScanStep{}};
        window->getUiChooseResult(QStringLiteral("ScanContinue"));
        QCOMPARE(modes.count(), 1);
        QCOMPARE(modes.first().at(0).toBool(), true);
        QCOMPARE(fake->calls(), 1);
    }

    void withoutTheContinueChoiceNoDialog() {
        record()->OriginalSource = QStringLiteral("platen");
        record()->NextScanDialog = false;
        fake->steps = {ScanStep{{"p_1.jpeg"}}};
        QSignalSpy continueLock(window.get(), &MainWindow::sigSetContinueEnable);
        // The source is the platen, yet without the continue choice this is a plain job: no dialog
        // and no signal for the lock.
        press();
        QVERIFY(formScanContiue::getInstance()->isHidden());
        QCOMPARE(continueLock.count(), 0);
    }

#if !KOZU_WINDOWS_BUILD
    void disconnectedDeviceRefusesTheJob() {
        window->show();
        // Setting the text is enough: the window goes by its status line when it decides whether a
        // job may start.
        child<QLineEdit>(window.get(), "lineWorkStatus")
            ->setText(QStringLiteral("DeviceState:disconnect"));
        ModalBoxes boxes;
        press();
        QCOMPARE(fake->calls(), 0);
        QCOMPARE(
            boxes.texts,
            QStringList{QStringLiteral("disconnect, please check if the device is connected")});
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("message")});
        // After the message the window closes itself, and no task was started.
        QVERIFY(!window->isVisible());
    }
#endif
};

QTEST_MAIN(MainWindowScanJobTest)
#include "mainwindow_scanjob_test.moc"
