// OCR to searchable PDF below the window: the engine wrapper on pictures of
// known Chinese and Latin text (JPEG, multi-page TIFF) checked with the PDF
// tools, its failures, the output names, the worker's one result per run,
// and a program folder whose path is not Latin-1.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "ocr/ocrgenerator.h"
#include "ocr/ocroutputname.h"
#include "ocrtestkit.h"
#include "testpictures.h"
#include "thcreateocr.h"

using kozutest::drawTextPage;
using kozutest::holdsPage;
using kozutest::knownPages;

namespace {

// Draws pages of known text, recognises them through ocrGenerator directly, through the
// thCreateOcr worker on its own thread and through a separate probe program, and reads back the
// PDF and text files. Outputs lie beside their picture, named ocr_ plus its name up to the first
// dot. The result code or the worker's one signal tells how a run ended; the files show what it
// really produced. The "-" passed here makes pdftotext write the PDF's text layer to standard
// output.
QString pdfText(const QString& pdf) {
    return kozutest::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

// The worker on a thread of its own, as the window runs it.
struct WorkerOnThread {
    // Created without a parent, as moveToThread requires, and not deleted by this struct: the
    // thread's finished signal sees to that.
    thCreateOcr* worker = new thCreateOcr();
    QThread thread;
    WorkerOnThread() {
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
    }
    ~WorkerOnThread() {
        // Called directly and not queued, because a worker busy with a run would not get to a
        // queued call. wait then blocks until the thread has ended, since a QThread must not be
        // destroyed while running.
        worker->requestStop();
        thread.quit();
        thread.wait();
    }
    // Hands over the pictures, starts a run and waits for its one result.
    QList<QVariantList> run(const QVector<QString>& files) {
        // Has to exist before the run starts, or a quick result could be missed.
        QSignalSpy results(worker, &thCreateOcr::sendCreateOcrResult);
        // Runs in the test's thread, before the start is queued, so the worker finds the list
        // complete. Call run only when no earlier run is still going.
        worker->init(files);
        // Queued, so that the recognition runs in the worker's thread and not in the test's.
        QMetaObject::invokeMethod(worker, &thCreateOcr::getMsgStartCreateOcr, Qt::QueuedConnection);
        // Returns as soon as a result comes. After 60 seconds without one the list stays empty,
        // and the callers' check for one result fails.
        results.wait(60000);
        // Nothing more arrives after the one result.
        QTest::qWait(200);
        return results;
    }
};

}  // namespace

class OcrTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }
    // Saves one known page as a JPEG in the test's folder and returns its full path; page is an
    // index from 0 into knownPages.
    QString jpegPage(const QString& name, int page) {
        const QString file = path(name);
        drawTextPage(knownPages().at(page)).save(file, "JPEG", 90);
        return file;
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir.reset(); }

    void jpegBecomesSearchablePdfAndText() {
        const QString picture = jpegPage(QStringLiteral("scan_1.jpg"), 0);
        ocrGenerator generator;
        // The base has no extension; the engine wrapper adds .pdf and .txt to it.
        const QByteArray base = path(QStringLiteral("ocr_scan_1")).toUtf8();
        QCOMPARE(generator.startOCR(picture.toUtf8().constData(), base.constData()),
                 int(ocrGenerator::kOcrOk));

        const QString pdf = path(QStringLiteral("ocr_scan_1.pdf"));
        QVERIFY2(holdsPage(pdfText(pdf), knownPages().at(0)), qPrintable(pdfText(pdf)));
        // GlyphLessFont is the font Tesseract uses for the invisible text over the picture, so its
        // presence shows that the text layer was written.
        QVERIFY(kozutest::toolOutput(QStringLiteral("pdffonts"), {pdf})
                    .contains(QLatin1String("GlyphLessFont")));
        QCOMPARE(kozutest::pdfImageCount(pdf), 1);
        const QString text = kozutest::readText(path(QStringLiteral("ocr_scan_1.txt")));
        QVERIFY2(holdsPage(text, knownPages().at(0)), qPrintable(text));
    }

    void multiPageTiffKeepsEveryPagesText() {
        const QString picture = path(QStringLiteral("book.tif"));
        QVERIFY(kozutest::writeTiff(
            picture, {drawTextPage(knownPages().at(0)), drawTextPage(knownPages().at(1)),
                      drawTextPage(knownPages().at(2))}));
        ocrGenerator generator;
        const QByteArray base = path(QStringLiteral("ocr_book")).toUtf8();
        QCOMPARE(generator.startOCR(picture.toUtf8().constData(), base.constData()),
                 int(ocrGenerator::kOcrOk));

        const QString pdf = path(QStringLiteral("ocr_book.pdf"));
        QCOMPARE(kozutest::pdfImageCount(pdf), 3);
        const QString layer = pdfText(pdf);
        const QString text = kozutest::readText(path(QStringLiteral("ocr_book.txt")));
        // Three parts mean two form feeds, so they stand between the pages only; one after the
        // last page would give an empty fourth part.
        const QStringList pages = text.split(QLatin1Char('\f'));
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The PDF's text is searched as a whole, but the text file page by page, so the latter
            // also proves the order of the pages.
            QVERIFY2(holdsPage(layer, knownPages().at(i)), qPrintable(layer));
            QVERIFY2(holdsPage(pages.at(i), knownPages().at(i)), qPrintable(text));
        }
    }

    // Each failure has its code and leaves no PDF of its picture.
    void failuresHaveTheirCodes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("no language data") << "nodata" << int(ocrGenerator::kOcrNoData);
        QTest::newRow("unreadable picture") << "garbage" << int(ocrGenerator::kOcrPageFailed);
        QTest::newRow("list of names, not a picture")
            << "list" << int(ocrGenerator::kOcrPageFailed);
        QTest::newRow("missing picture") << "missing" << int(ocrGenerator::kOcrPageFailed);
        QTest::newRow("read-only folder") << "readonly" << int(ocrGenerator::kOcrPageFailed);
        QTest::newRow("text file blocked")
            << "textblocked" << int(ocrGenerator::kOcrTextFileFailed);
    }
    void failuresHaveTheirCodes() {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QDir(dir->path()).mkdir(QStringLiteral("pics"));
        const QString pics = path(QStringLiteral("pics"));
        QString picture = pics + QStringLiteral("/p.jpg");
        drawTextPage(knownPages().at(0)).save(picture, "JPEG", 90);
        ocrGenerator generator;
        // Set only in the read-only row; for the others the reset further down does nothing.
        std::unique_ptr<kozutest::ReadOnlyFolder> readOnly;
        if (kind == QLatin1String("nodata")) {
            QDir(dir->path()).mkdir(QStringLiteral("empty"));
            // An existing folder without language data, set in place of the default one.
            generator.setDataPath(path(QStringLiteral("empty")).toUtf8());
        } else if (kind == QLatin1String("garbage")) {
            QVERIFY(kozutest::writeGarbage(picture));
        } else if (kind == QLatin1String("list")) {
            // The engine would read a text file as a list of pictures to run.
            jpegPage(QStringLiteral("other.jpg"), 1);
            // The list keeps the .jpg name and points to a picture that can be read, so if the
            // engine followed it the run would succeed and the expected code would not come.
            QFile list(picture);
            QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
            list.write(path(QStringLiteral("other.jpg")).toUtf8() + '\n');
        } else if (kind == QLatin1String("missing")) {
            picture = pics + QStringLiteral("/gone.jpg");
        } else if (kind == QLatin1String("readonly")) {
            readOnly = std::make_unique<kozutest::ReadOnlyFolder>(pics);
        } else if (kind == QLatin1String("textblocked")) {
            // A folder that already has the text file's name keeps that file from being created.
            QVERIFY(QDir(pics).mkdir(QStringLiteral("ocr_p.txt")));
        }

        const QByteArray base = (pics + QStringLiteral("/ocr_p")).toUtf8();
        QCOMPARE(generator.startOCR(picture.toUtf8().constData(), base.constData()), code);
        readOnly.reset();
        // Holds in the blocked-text row too: the PDF must not remain when only the text file
        // failed.
        QVERIFY(!QFile::exists(pics + QStringLiteral("/ocr_p.pdf")));
        // Asks for a file and not for mere existence, because the blocked row has put a folder of
        // this name there.
        QVERIFY(!QFileInfo(pics + QStringLiteral("/ocr_p.txt")).isFile());
    }

    void outputNames() {
        using kozu::scanner::ocr::distinctOutputBase;
        using kozu::scanner::ocr::outputBase;
        QCOMPARE(outputBase(QStringLiteral("/data/scan/2024-05-01_10-20-30_1.jpg")),
                 QStringLiteral("/data/scan/ocr_2024-05-01_10-20-30_1"));
        // The name is cut at the first dot, not the last, so "scan.v2" becomes "scan".
        QCOMPARE(outputBase(QStringLiteral("/d/scan.v2.jpg")), QStringLiteral("/d/ocr_scan"));
        QCOMPARE(outputBase(QString::fromUtf8("/数据/扫描/页.tif")),
                 QString::fromUtf8("/数据/扫描/ocr_页"));

        // Collects the bases handed out so far; each call below depends on the ones before it. The
        // first three pictures all reduce to ocr_a and get no number, then 2, then 3.
        QSet<QString> taken;
        QCOMPARE(distinctOutputBase(QStringLiteral("/d/a.v1.jpg"), taken),
                 QStringLiteral("/d/ocr_a"));
        QCOMPARE(distinctOutputBase(QStringLiteral("/d/a.v2.jpg"), taken),
                 QStringLiteral("/d/ocr_a_2"));
        QCOMPARE(distinctOutputBase(QStringLiteral("/d/a.tif"), taken),
                 QStringLiteral("/d/ocr_a_3"));
        // The picture's own name gives ocr_a_2, which the second picture already holds, so a
        // number is added to that name in turn.
        QCOMPARE(distinctOutputBase(QStringLiteral("/d/a_2.jpg"), taken),
                 QStringLiteral("/d/ocr_a_2_2"));
        // The whole path is compared, so the same name in another folder is free.
        QCOMPARE(distinctOutputBase(QStringLiteral("/e/a.jpg"), taken), QStringLiteral("/e/ocr_a"));
    }

    // Two pictures alike up to their first dot: both results stay, and the
    // run reports once, naming the last picture's two outputs.
    void workerRunsEveryPictureAndReportsOnce() {
        const QVector<QString> files = {jpegPage(QStringLiteral("a.v1.jpg"), 0),
                                        jpegPage(QStringLiteral("a.v2.jpg"), 1)};
        WorkerOnThread worker;
        const QList<QVariantList> results = worker.run(files);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toBool(), true);
        // A successful run sends the PDF and the text file of its last picture, separated by a
        // line break.
        QCOMPARE(results.at(0).at(1).toString(), path(QStringLiteral("ocr_a_2.pdf")) +
                                                     QLatin1Char('\n') +
                                                     path(QStringLiteral("ocr_a_2.txt")));
        QVERIFY(
            holdsPage(kozutest::readText(path(QStringLiteral("ocr_a.txt"))), knownPages().at(0)));
        QVERIFY(
            holdsPage(kozutest::readText(path(QStringLiteral("ocr_a_2.txt"))), knownPages().at(1)));
        QVERIFY(QFile::exists(path(QStringLiteral("ocr_a.pdf"))));
        QVERIFY(QFile::exists(path(QStringLiteral("ocr_a_2.pdf"))));

        // A later run over the same pictures replaces its own outputs.
        const QList<QVariantList> again = worker.run(files);
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.at(0).at(0).toBool(), true);
        // Names count as taken only within one run. If files already on disk counted, the second
        // run would have moved on to ocr_a_3.
        QVERIFY(!QFile::exists(path(QStringLiteral("ocr_a_3.pdf"))));
    }

    void workerStopsAtTheFirstFailure() {
        const QString bad = path(QStringLiteral("b.jpg"));
        QVERIFY(kozutest::writeGarbage(bad));
        // The unreadable picture stands in the middle, so the test sees both what came before the
        // failure and what would have come after it.
        const QVector<QString> files = {jpegPage(QStringLiteral("a.jpg"), 0), bad,
                                        jpegPage(QStringLiteral("c.jpg"), 1)};
        WorkerOnThread worker;
        const QList<QVariantList> results = worker.run(files);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toBool(), false);
        // A failed run names only the PDF that the failing picture would have had.
        QCOMPARE(results.at(0).at(1).toString(), path(QStringLiteral("ocr_b.pdf")));
        // Outputs finished before the failure are kept.
        QVERIFY(QFile::exists(path(QStringLiteral("ocr_a.pdf"))));
        QVERIFY(QFile::exists(path(QStringLiteral("ocr_a.txt"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("ocr_c.pdf"))));
    }

    void workerReportsRunsWithoutPicturesOrData() {
        WorkerOnThread worker;
        // An empty list still gets its one result, a failure, so whoever waits for the run is not
        // left waiting.
        const QList<QVariantList> empty = worker.run({});
        QCOMPARE(empty.size(), 1);
        QCOMPARE(empty.at(0).at(0).toBool(), false);

        worker.worker->setDataPath(path(QStringLiteral("nowhere")).toUtf8());
        const QList<QVariantList> noData = worker.run({jpegPage(QStringLiteral("a.jpg"), 0)});
        QCOMPARE(noData.size(), 1);
        QCOMPARE(noData.at(0).at(0).toBool(), false);
        QCOMPARE(noData.at(0).at(1).toString(), path(QStringLiteral("ocr_a.pdf")));
    }

    // The program, its language data and the pictures in folders whose
    // names are not Latin-1.
    void programFolderWithChineseName() {
        // The probe takes its language data from its own program folder, so testing such a path
        // needs a copy of the program there and a process of its own.
        const QString program = path(QString::fromUtf8("扫描程序"));
        const QString pictures = path(QString::fromUtf8("输出 Ausgabe"));
        QVERIFY(QDir().mkpath(program));
        QVERIFY(QDir().mkpath(pictures));
        const QString probe = program + QStringLiteral("/ocr_probe");
        QVERIFY(QFile::copy(QStringLiteral(KOZU_OCR_PROBE), probe));
        // Sets the owner's right to execute, without which the copy could not be started.
        QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner);
        // Both files must lie beside the copied probe; they are taken from the folder of this test
        // program.
        for (const char* name : {"chi_sim.traineddata", "pdf.ttf"}) {
            QVERIFY(QFile::copy(
                QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name),
                program + QLatin1Char('/') + QLatin1String(name)));
        }
        const QString picture = pictures + QString::fromUtf8("/页面.jpg");
        drawTextPage(knownPages().at(2)).save(picture, "JPEG", 90);

        QProcess process;
        // The probe hands its arguments on to startOCR as the bytes it receives, so both non-Latin
        // paths also pass through the command line.
        process.start(probe, {picture, pictures + QString::fromUtf8("/ocr_页面")});
        QVERIFY(process.waitForFinished(60000));
        // The probe exits with startOCR's own code, or with 64 if it was not given exactly two
        // arguments.
        QCOMPARE(process.exitCode(), int(ocrGenerator::kOcrOk));
        QVERIFY(holdsPage(kozutest::readText(pictures + QString::fromUtf8("/ocr_页面.txt")),
                          knownPages().at(2)));
        QVERIFY(QFile::exists(pictures + QString::fromUtf8("/ocr_页面.pdf")));
    }
};

QTEST_MAIN(OcrTest)
#include "ocr_test.moc"
