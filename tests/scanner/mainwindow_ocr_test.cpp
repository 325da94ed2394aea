// The main window's OCR button on the offscreen platform: what it refuses,
// a run over a scan's pictures with the result box, every failed run ending
// in one result that the user sees, and a close during a run, which stops
// the worker and waits for its thread.
#include <QAbstractButton>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "ocrtestkit.h"
#include "setting.h"
#include "testpictures.h"
#include "thcreateocr.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::u8;

// Drives a real MainWindow through its OCR button and checks the boxes shown, the files left in
// the output folder and the state of the worker thread. init() builds a new program folder and
// window before a test row, and cleanup() takes them down again. In between, a test writes
// pictures, hands them over with scanned(), puts a ModalBoxes in place and only then clicks.
// Results come back from the worker's thread through the event loop, so they are awaited with the
// QTRY macros. The tests set and read the window's members directly, so renaming or hiding those
// breaks them.
class MainWindowOcrTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;

    // Looked up anew at each call because reopenIn() replaces the window, which would leave a
    // stored pointer dangling.
    QAbstractButton* button() { return child<QAbstractButton>(window.get(), "btnOcr"); }
    QString outFile(const QString& name) { return folder->outFolder() + QLatin1Char('/') + name; }
    // The number picks one of three known texts and wraps round, so 4 gives the same text as 1.
    // The picture must be saved before the folder is made read-only.
    QString page(const QString& name, int text) {
        const QString file = outFile(name);
        kozutest::drawTextPage(kozutest::knownPages().at(text % 3)).save(file, "JPEG", 90);
        return file;
    }
    // The scan job's result as the button reads it.
    void scanned(const QVector<QString>& files, const QString& first) {
        // The list and the first path are set apart so that a test can make them disagree, as the
        // "emptied list" row does with a path but no list.
        window->vecOutFilePaths = files;
        window->strScanFilePath = first;
    }
    // False both before the thread has started and after a close has set the pointer to null.
    bool workerThreadRuns() { return window->ocrThread && window->ocrThread->isRunning(); }
    // A data folder with the engine's files of the program's folder but
    // those named in `left`.
    QString dataFolder(const QStringList& left) {
        const QString data = folder->path(QStringLiteral("data"));
        QDir().mkpath(data);
        // Both files must lie beside the test program. A name in `left` is just not copied, which
        // is how a test gets a data folder with a gap.
        for (const char* name : {"chi_sim.traineddata", "pdf.ttf"}) {
            if (!left.contains(QLatin1String(name))) {
                QFile::copy(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name,
                            data + QLatin1Char('/') + name);
            }
        }
        return data;
    }
    void reopenIn(const QString& language) {
        // The old window goes before the stored language changes, and the new one is initialised
        // after it. The old worker goes too, so a data path has to be set after this call.
        window.reset();
        folder->useInStore(language, 0);
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
    }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        // The stored settings are written before the window is made, so that it starts with them.
        folder->setMain(QStringLiteral("Ocr/isNeedOcr"), QStringLiteral("Yes"));
        folder->useInStore(QStringLiteral("chinese"), 0);
        // A static setting that outlives the window, so it is set again for each row.
        vonnCommon::setAutoShowJpg(QStringLiteral("no"));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
    }
    void cleanup() {
        // The window goes before the folder it was started from. The settings dialog is reached
        // through a static getter, not through the window, so it is hidden separately, and only if
        // there is one.
        window.reset();
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
        folder.reset();
    }

    // `first` is the scan's first file, empty for no scan, and `listed` says whether the list
    // holds it. A "%1" in `text` stands for the full path, so the "gone.jpg" row expects the
    // not-exist text followed by that path.
    void refusedWithoutARunnablePicture_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("text");
        const QString notExist = u8("文件不存在 ");
        const QString scanFirst = u8("请先扫描生成 /jpg/jpeg/tif/tiff 图片");
        QTest::newRow("no scan yet") << QString() << false << notExist;
        QTest::newRow("first file gone") << "gone.jpg" << true << notExist + "%1";
        QTest::newRow("PDF result") << "s.pdf" << true << scanFirst;
        QTest::newRow("upper-case suffix") << "x.JPG" << true << scanFirst;
        // The picture list was emptied; its first file is still there.
        QTest::newRow("emptied list") << "kept.jpg" << false << scanFirst;
    }
    void refusedWithoutARunnablePicture() {
        QFETCH(QString, first);
        QFETCH(bool, listed);
        QFETCH(QString, text);
        QString firstPath;
        if (!first.isEmpty()) {
            firstPath = outFile(first);
            // The other names all get real JPEG data, even "s.pdf" and "x.JPG", so those two are
            // refused for their names and not for what they hold.
            if (first != QLatin1String("gone.jpg")) {
                QVERIFY(kozutest::writeJpeg(firstPath, kozutest::plainPicture(40, 30, Qt::white)));
            }
        }
        scanned(listed ? QVector<QString>{firstPath} : QVector<QString>{}, firstPath);

        // Must exist before the click, since a box may open inside it and would wait there for an
        // answer.
        ModalBoxes boxes;
        button()->click();
        QTRY_COMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.titles, QStringList{u8("消息")});
        QCOMPARE(boxes.texts.at(0), text.contains("%1") ? text.arg(firstPath) : text);
        QVERIFY(button()->isEnabled());
        QVERIFY(!workerThreadRuns());
        QVERIFY(QDir(folder->outFolder()).entryList({QStringLiteral("ocr_*")}).isEmpty());
    }

    void runOverTheScanShowsTheLastOutputs() {
        const QVector<QString> files = {page(QStringLiteral("s_1.jpg"), 0),
                                        page(QStringLiteral("s_2.jpg"), 1)};
        scanned(files, files.first());
        ModalBoxes boxes;
        button()->click();
        // Checked before the event loop runs again, so no result can have enabled the button yet.
        QVERIFY(!button()->isEnabled());
        // A real recognition of two pages runs here, hence the long limit.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 60000);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("ocr-->")});
        // Four files are written, but the box names just the last picture's pair: the PDF, a line
        // break, then the text file.
        QCOMPARE(boxes.texts.at(0), outFile(QStringLiteral("ocr_s_2.pdf")) + QLatin1Char('\n') +
                                        outFile(QStringLiteral("ocr_s_2.txt")));
        QVERIFY(button()->isEnabled());
        for (const char* name : {"ocr_s_1.pdf", "ocr_s_1.txt", "ocr_s_2.pdf", "ocr_s_2.txt"}) {
            QVERIFY2(QFile::exists(outFile(QLatin1String(name))), name);
        }
        // The thread stays for the next run.
        QVERIFY(workerThreadRuns());
    }

    void everyFailedRunEndsWithOneShownResult_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("corrupt language data") << "corruptdata";
        QTest::newRow("unreadable picture") << "garbage";
        QTest::newRow("read-only folder") << "readonly";
    }
    // The three kinds fail at different points: while the language data loads, on reading the
    // picture, and on writing the output. The user is to see the same box for all of them.
    void everyFailedRunEndsWithOneShownResult() {
        QFETCH(QString, kind);
        const QString picture = page(QStringLiteral("p.jpg"), 0);
        std::unique_ptr<kozutest::ReadOnlyFolder> readOnly;
        if (kind == QLatin1String("corruptdata")) {
            const QString data = dataFolder({});
            // Overwrites the good copy. Both data files are still there by name, so this is not
            // the missing-file case, which has a box text of its own.
            QVERIFY(kozutest::writeGarbage(data + QStringLiteral("/chi_sim.traineddata")));
            window->ocrWorker->setDataPath(data.toUtf8());
        } else if (kind == QLatin1String("garbage")) {
            QVERIFY(kozutest::writeGarbage(picture));
        } else {
            // Made only now, after page() has written its picture into the same folder.
            readOnly = std::make_unique<kozutest::ReadOnlyFolder>(folder->outFolder());
        }
        scanned({picture}, picture);

        QSignalSpy results(window->ocrWorker, &thCreateOcr::sendCreateOcrResult);
        ModalBoxes boxes;
        button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 60000);
        // Released as soon as the box has been seen, before cleanup() has to remove the folder.
        readOnly.reset();
        QCOMPARE(boxes.titles, QStringList{u8("消息")});
        QCOMPARE(boxes.texts, QStringList{u8("ocr 文件生成失败")});
        QVERIFY(button()->isEnabled());
        // Leaves time for a second result to arrive; without the wait, the count of one would
        // prove little.
        QTest::qWait(300);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toBool(), false);
        QVERIFY(!QFile::exists(outFile(QStringLiteral("ocr_p.pdf"))));
    }

    // Missing data files of the engine are named in the user's language, by
    // the button before any run starts and by the result of a run that
    // failed for want of them; the window owns the box.
    void missingDataFilesAreNamed_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("afterRun");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lead");
        const QString zhLead = u8("ocr 文件生成失败\n程序目录中缺少以下OCR数据文件:");
        QTest::newRow("zh, language data")
            << "chinese" << QStringList{"chi_sim.traineddata"} << false << u8("消息") << zhLead;
        QTest::newRow("zh, both, after a run")
            << "chinese" << QStringList{"chi_sim.traineddata", "pdf.ttf"} << true << u8("消息")
            << zhLead;
        QTest::newRow("en, PDF font")
            << "english" << QStringList{"pdf.ttf"} << false << "message"
            << "ocr File generation failed\n"
               "These OCR data files are missing from the program folder:";
        QTest::newRow("ru, both") << "russian" << QStringList{"chi_sim.traineddata", "pdf.ttf"}
                                  << false << u8("Информация")
                                  << u8("ocr Ошибка создания файла\n"
                                        "В папке программы нет этих файлов данных OCR:");
    }
    void missingDataFilesAreNamed() {
        QFETCH(QString, language);
        QFETCH(QStringList, missing);
        QFETCH(bool, afterRun);
        QFETCH(QString, title);
        QFETCH(QString, lead);
        reopenIn(language);
        const QString data = dataFolder(missing);
        window->ocrWorker->setDataPath(data.toUtf8());
        const QString picture = page(QStringLiteral("m.jpg"), 0);
        scanned({picture}, picture);
        QStringList paths;
        for (const QString& name : missing) {
            paths << data + QLatin1Char('/') + name;
        }

        QSignalSpy results(window->ocrWorker, &thCreateOcr::sendCreateOcrResult);
        QList<QWidget*> owners;
        // This handler notes the box's owner and then has to close the box itself, or the box
        // would stay open and hold up the test.
        ModalBoxes boxes([&owners](QMessageBox* box) {
            owners << box->parentWidget();
            ModalBoxes::pressEscape(box);
        });
        if (afterRun) {
            // Hands the window a failed result directly, as if a run had just ended. No worker
            // takes part, so the checks below for no thread and no signal hold for both ways.
            window->doShowCreateOcrResult(false, outFile(QStringLiteral("ocr_m.pdf")));
        } else {
            button()->click();
        }
        QTRY_COMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.titles, QStringList{title});
        QCOMPARE(boxes.texts.at(0), lead + QLatin1Char('\n') + paths.join(QLatin1Char('\n')));
        QCOMPARE(owners, QList<QWidget*>{window.get()});
        QVERIFY(button()->isEnabled());
        QVERIFY(!workerThreadRuns());
        QCOMPARE(results.size(), 0);
        QVERIFY(QDir(folder->outFolder()).entryList({QStringLiteral("ocr_*")}).isEmpty());
    }

    // Closing the window during a run: the run stops after its current page
    // and the window waits for the worker's thread before it goes.
    void closeDuringRunStopsAndWaits() {
        QVector<QString> files;
        // Eight pages leave plenty of work after the first one, so the close lands in the middle
        // of the run.
        for (int i = 1; i <= 8; ++i) {
            files << page(QStringLiteral("c_%1.jpg").arg(i), i);
        }
        scanned(files, files.first());
        ModalBoxes boxes;
        button()->click();
        // The first page's text file proves that the run has begun.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(outFile(QStringLiteral("ocr_c_1.txt"))), 60000);

        // A QPointer turns null when its object is deleted. No events are processed between
        // close() and the check, so the worker must be gone by the time close() returns.
        QPointer<thCreateOcr> worker(window->ocrWorker);
        window->close();
        QVERIFY(window->ocrThread == nullptr);
        QVERIFY(worker.isNull());
        // The last page has no output, so the run was cut short and not merely waited for.
        QVERIFY(!QFile::exists(outFile(QStringLiteral("ocr_c_8.txt"))));
        // No result box after the close.
        QTest::qWait(300);
        QVERIFY(boxes.texts.isEmpty());
    }
};

QTEST_MAIN(MainWindowOcrTest)
#include "mainwindow_ocr_test.moc"
