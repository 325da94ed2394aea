// The identity-card scan of the Windows flavour on the offscreen platform,
// with a scan task of the test that writes synthetic pages: the tips dialog,
// the flow of the two sides, giving a card up, the join's geometry and
// failures, and the enlargement with the image tool (the shipped launcher
// and fakes that succeed, fail, are missing or hang) with the box that tells
// the user when it was not made.
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "boxowner.h"
#include "common/vonncommon.h"
#include "formscancontiue.h"
#include "formscantips.h"
#include "kozumfpscannaming.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/enlargenotice.h"
#include "protocol/postscan.h"
#include "protocol/protocolclient.h"
#include "setting.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;

namespace {

// Synthetic pages: a front page whose upper half is red and lower half
// green, a back page whose upper half is blue and lower half yellow.
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kYellow = 0xffffff00;
constexpr QRgb kWhite = 0xffffffff;

QImage twoColourPage(QSize size, QRgb upper, QRgb lower) {
    QImage page(size, QImage::Format_RGB32);
    page.fill(lower);
    for (int y = 0; y < size.height() / 2; ++y) {
        for (int x = 0; x < size.width(); ++x) {
            page.setPixel(x, y, upper);
        }
    }
    return page;
}

// Colours after a JPEG round trip at quality 50: near enough.
bool near(QRgb got, QRgb want) {
    return qAbs(qRed(got) - qRed(want)) < 60 && qAbs(qGreen(got) - qGreen(want)) < 60 &&
           qAbs(qBlue(got) - qBlue(want)) < 60;
}

// Answers the tips dialog each time it shows, with the next action.
class TipsAnswers : public QObject {
public:
    explicit TipsAnswers(QVector<std::function<void(formScanTips*)>> answers)
        : m_answers(std::move(answers)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(10);
    }
    int answered() const { return m_next; }
    QStringList texts;

    static void confirm(formScanTips* tips) { child<QPushButton>(tips, "btnExit")->click(); }
    // As the window system closes a window (its close key combination).
    static void systemClose(formScanTips* tips) {
        QCloseEvent close;
        QApplication::sendEvent(tips->windowHandle(), &close);
    }

private:
    void look() {
        formScanTips* tips = formScanTips::getInstance();
        if (!tips->isVisible() || m_next >= m_answers.size() || m_busy) {
            return;
        }
        m_busy = true;
        texts << child<QLabel>(tips, "label")->text();
        m_answers.at(m_next++)(tips);
        m_busy = false;
    }
    QVector<std::function<void(formScanTips*)>> m_answers;
    int m_next = 0;
    bool m_busy = false;
    QTimer m_timer;
};

// A file made executable, for the fake image tools.
bool writeTool(const QString& path, const QByteArray& script) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
        return false;
    }
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class MainWindowIdScanTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    protocolClient* client = nullptr;
    QTemporaryDir tools;
    // The pages the fake scan task writes, one list per call.
    QVector<QVector<QImage>> pagesByCall;
    std::atomic<int> calls{0};

    KozuScannerParam* record() { return window->scanParamEn(); }
    QPushButton* scanButton() { return child<QPushButton>(window.get(), "btnScan"); }
    void press() { QTest::mouseClick(scanButton(), Qt::LeftButton); }
    QString out(const QString& name) { return QDir(folder->outFolder()).filePath(name); }
    QStringList outputFiles() {
        return QDir(folder->outFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    MainWindow::ScanTaskRunner runner() {
        return [this](KozuScannerParam rec, QString dstPath, QString) {
            const int call = calls++;
            const QVector<QImage> pages =
                call < pagesByCall.size() ? pagesByCall.at(call) : QVector<QImage>{};
            QVector<QString> files;
            for (int i = 0; i < pages.size(); ++i) {
                const QString name = kozu::scannaming::finalName(
                    rec.FileName, QStringLiteral("SCAN_%1.jpg").arg(i + 1), rec.FileFormat,
                    kozu::scannaming::Rule::Single);
                const QString path = QDir(dstPath).filePath(name);
                pages.at(i).save(path, "jpg", 95);
                files << path;
            }
            return files;
        };
    }

    // Two pages listed as the last scanned JPEG files, as after a card.
    QPair<QString, QString> listedPages(const QImage& front, const QImage& back) {
        const QString f = out(QStringLiteral("card_front.jpg"));
        const QString b = out(QStringLiteral("card_back.jpg"));
        front.save(f, "jpg", 95);
        back.save(b, "jpg", 95);
        vonnCommon::saveScanFilePath({f, b});
        return {f, b};
    }
    QString tool(const char* name, const QByteArray& script) {
        const QString path = tools.filePath(QString::fromLatin1(name));
        return writeTool(path, script) ? path : QString();
    }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
        vonnCommon::clearScanFilePath();
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        client = protocolClient::getInstance(QString());
        calls = 0;
        pagesByCall.clear();
        window->setScanTaskRunner(runner());
        window->show();
        window->getPicName(QString(), PicNameInfos{true, true, true});
        record()->FileName = QStringLiteral("card");
        record()->FileFormat = QStringLiteral("jpeg");
        record()->OriginalSource = QStringLiteral("platen");
        record()->NextScanDialog = false;
        record()->Resolution = 300;
    }
    void cleanup() {
        formScanTips::getInstance()->hide();
        formScanContiue::getInstance()->hide();
        setting::getInstanceEx()->hide();
        window.reset();
        folder.reset();
        qunsetenv("KOZU_FAKE_TOOL_TARGET");
    }

    // --- The tips dialog ----------------------------------------------------------

    void tipsDialogIsOneWindowThatReportsItsButton() {
        formScanTips* tips = formScanTips::getInstance();
        QCOMPARE(formScanTips::getInstance(), tips);
        QCOMPARE(tips->size(), QSize(666, 537));
        QVERIFY(tips->windowFlags() & Qt::FramelessWindowHint);
        QSignalSpy confirmed(tips, &formScanTips::sigSendScanTips);
        QSignalSpy closed(tips, &formScanTips::sigScanTipsClosed);
        tips->setTipsText(QStringLiteral("anything"));
        tips->show();
        TipsAnswers::confirm(tips);
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(confirmed.first().first().toBool(), true);
        QCOMPARE(closed.count(), 0);
        QVERIFY(tips->isHidden());
        tips->show();
        TipsAnswers::systemClose(tips);
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(closed.count(), 1);
        QVERIFY(tips->isHidden());
    }

    // --- The flow ------------------------------------------------------------------

    // One press: front tips, front job, back tips, back job, one joined
    // picture in place of the two pages.
    void onePressScansAndJoinsBothSides() {
        const QSize frontSize(300, 201);
        const QSize backSize(320, 241);
        pagesByCall = {{twoColourPage(frontSize, kRed, kGreen)},
                       {twoColourPage(backSize, kBlue, kYellow)}};
        window->slotIDScan(true);
        QVERIFY(vonnCommon::getIsIDScan());
        QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);
        // The tips belong to the window (a dialog above it) at each side; the
        // user moves them at the front, and the back's tips show where the
        // user left them.
        QVector<bool> owned;
        QPoint placed;
        QPoint backAt;
        MainWindow* main = window.get();
        TipsAnswers answers({[&](formScanTips* tips) {
                                 owned << (tips->windowType() == Qt::Dialog &&
                                           kozu::scanner::isOwnedBy(tips, main));
                                 tips->move(tips->pos() + QPoint(30, 20));
                                 placed = tips->pos();
                                 TipsAnswers::confirm(tips);
                             },
                             [&](formScanTips* tips) {
                                 owned << (tips->windowType() == Qt::Dialog &&
                                           kozu::scanner::isOwnedBy(tips, main));
                                 backAt = tips->pos();
                                 TipsAnswers::confirm(tips);
                             }});
        ModalBoxes boxes;
        press();
        QCOMPARE(answers.answered(), 2);
        QCOMPARE(owned, (QVector<bool>{true, true}));
        QCOMPARE(backAt, placed);
        QCOMPARE(answers.texts,
                 (QStringList{QStringLiteral("Please insert the front of the ID card"),
                              QStringLiteral("Please insert the back of the ID card")}));
        QCOMPARE(calls.load(), 2);
        QCOMPARE(window->idScanType(), 1);
        QVERIFY(scanButton()->isEnabled());
        QCOMPARE(scanButton()->text(), QStringLiteral("scan"));

        // <back page's base name>_idScan.<suffix>, alone in the folder.
        QCOMPARE(window->scanFiles().size(), 1);
        const QString joined = window->scanFiles().first();
        const QStringList files = outputFiles();
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(joined).fileName(), files.first());
        QVERIFY2(files.first().endsWith(QStringLiteral("_0002_idScan.jpg")) ||
                     files.first().endsWith(QStringLiteral("_idScan.jpg")),
                 qPrintable(files.first()));
        QCOMPARE(vonnCommon::getScanJpgFiles().last(), joined);
        // Counted up for each side, down once for the join.
        QCOMPARE(counts.count(), 3);
        QCOMPARE(counts.last().at(1).toBool(), false);

        // Geometry: the back page's size; the front's upper half on top, the
        // back's upper half from the middle down, white where neither is.
        const QImage picture(joined);
        QCOMPARE(picture.size(), backSize);
        QVERIFY(near(picture.pixel(150, 50), kRed));
        QVERIFY(near(picture.pixel(310, 50), kWhite));   // right of the narrower front
        QVERIFY(near(picture.pixel(150, 110), kWhite));  // below the front half
        QVERIFY(near(picture.pixel(150, 180), kBlue));
        QVERIFY(near(picture.pixel(150, 240), kWhite));  // last row of an odd height
        for (int y = 0; y < picture.height(); y += 4) {
            QVERIFY(!near(picture.pixel(150, y), kGreen));
            QVERIFY(!near(picture.pixel(150, y), kYellow));
        }
    }

    // A front job without files: no back tips, the card starts again.
    void frontJobWithoutFilesStartsTheCardAgain() {
        pagesByCall = {{}};
        window->slotIDScan(true);
        TipsAnswers answers({TipsAnswers::confirm, TipsAnswers::confirm});
        ModalBoxes boxes;
        press();
        QCOMPARE(answers.answered(), 1);
        QCOMPARE(calls.load(), 1);
        QCOMPARE(window->idScanType(), 1);
        QVERIFY(scanButton()->isEnabled());
    }

    // The tips closed through the window system: the card is given up like a
    // "no", the window back at rest, status polling started again.
    void closingTheFrontTipsGivesTheCardUp() {
        window->slotIDScan(true);
        QSignalSpy polling(client, &protocolClient::doStartGetScanStatus);
        TipsAnswers answers({TipsAnswers::systemClose});
        press();
        QCOMPARE(answers.answered(), 1);
        QCOMPARE(calls.load(), 0);
        QVERIFY(formScanTips::getInstance()->isHidden());
        QCOMPARE(window->idScanType(), 1);
        QVERIFY(scanButton()->isEnabled());
        QCOMPARE(scanButton()->text(), QStringLiteral("scan"));
        for (const char* name : {"btnPort", "btnScanSet", "btnSet"}) {
            QVERIFY2(child<QWidget>(window.get(), name) &&
                         child<QWidget>(window.get(), name)->isEnabled(),
                     name);
        }
        QCOMPARE(polling.count(), 1);
        QCOMPARE(record()->FileName, QStringLiteral("card"));
        // The next press starts the card again with the front.
        pagesByCall = {{twoColourPage({60, 40}, kRed, kGreen)},
                       {twoColourPage({60, 40}, kBlue, kYellow)}};
        TipsAnswers again({TipsAnswers::confirm, TipsAnswers::confirm});
        press();
        QCOMPARE(again.answered(), 2);
        QCOMPARE(calls.load(), 2);
        QVERIFY(window->scanFiles().first().endsWith(QStringLiteral("_idScan.jpg")));
    }

    void closingTheBackTipsKeepsTheFrontPage() {
        pagesByCall = {{twoColourPage({60, 40}, kRed, kGreen)}};
        window->slotIDScan(true);
        TipsAnswers answers({TipsAnswers::confirm, TipsAnswers::systemClose});
        press();
        QCOMPARE(answers.answered(), 2);
        QCOMPARE(calls.load(), 1);
        QCOMPARE(window->idScanType(), 1);
        QVERIFY(scanButton()->isEnabled());
        QCOMPARE(window->scanFiles().size(), 1);
        QVERIFY(QFileInfo(window->scanFiles().first()).isFile());
    }

    // Closing the main window ends the wait for the tips.
    void closingTheMainWindowEndsTheWait() {
        window->slotIDScan(true);
        TipsAnswers answers({[this](formScanTips*) { window->close(); }});
        QElapsedTimer clock;
        clock.start();
        press();
        QCOMPARE(answers.answered(), 1);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(calls.load(), 0);
        QVERIFY(window->isHidden());
        QVERIFY(formScanTips::getInstance()->isHidden());
    }

    // --- The join -------------------------------------------------------------------

    // A page that does not load: nothing is written, nothing deleted, the
    // lists unchanged.
    void aPageThatDoesNotLoadTouchesNothing() {
        const auto pages = listedPages(twoColourPage({60, 40}, kRed, kGreen),
                                       twoColourPage({60, 40}, kBlue, kYellow));
        QFile::resize(pages.first, 100);  // a broken front page
        const QVector<QString> listed = vonnCommon::getScanJpgFiles();
        QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);
        QVERIFY(!window->idScanjpgCovert());
        QVERIFY(QFileInfo(pages.first).isFile());
        QVERIFY(QFileInfo(pages.second).isFile());
        QCOMPARE(outputFiles().size(), 2);
        QCOMPARE(vonnCommon::getScanJpgFiles(), listed);
        QVERIFY(window->scanFiles().isEmpty());
        QCOMPARE(counts.count(), 0);
    }

    void fewerThanTwoPagesJoinNothing() {
        const QString only = out(QStringLiteral("one.jpg"));
        QVERIFY(twoColourPage({60, 40}, kRed, kGreen).save(only, "jpg"));
        vonnCommon::saveScanFilePath({only});
        QVERIFY(!window->idScanjpgCovert());
        QCOMPARE(outputFiles(), QStringList{QStringLiteral("one.jpg")});
    }

    // An earlier card's joined file stays; the new one takes a free name.
    void anEarlierJoinedFileIsNeverReplaced() {
        const QString earlier = out(QStringLiteral("card_back_idScan.jpg"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
        file.close();
        listedPages(twoColourPage({60, 40}, kRed, kGreen), twoColourPage({60, 40}, kBlue, kYellow));
        QVERIFY(window->idScanjpgCovert());
        QCOMPARE(QFileInfo(earlier).size(), qint64(7));
        QCOMPARE(window->scanFiles().size(), 1);
        QVERIFY(window->scanFiles().first() != earlier);
        QVERIFY(!QImage(window->scanFiles().first()).isNull());
    }

    // --- The enlargement ------------------------------------------------------------

    // The launcher shipped in the program folder runs the system's image
    // tool: the joined picture of a 600 dpi card doubles.
    void shippedLauncherEnlargesAt600Dpi() {
        window->setImageTool(QStringLiteral(KOZU_MAGICK_LAUNCHER));
        QVERIFY(QFileInfo(QStringLiteral(KOZU_MAGICK_LAUNCHER)).isExecutable());
        record()->Resolution = 600;
        listedPages(twoColourPage({80, 60}, kRed, kGreen), twoColourPage({80, 60}, kBlue, kYellow));
        QVERIFY(window->idScanjpgCovert());
        const QImage joined(window->scanFiles().first());
        QCOMPARE(joined.size(), QSize(160, 120));
        QVERIFY(near(joined.pixel(80, 20), kRed));
        QVERIFY(near(joined.pixel(80, 100), kBlue));
    }

    // Only an exit code of 0 with the output present counts, within the
    // bound; a failed copy over the joined file is a failure.
    void enlargementCountsOnlyWhenTheToolSucceeded_data() {
        QTest::addColumn<QByteArray>("script");  // empty: no tool at all
        QTest::addColumn<bool>("blockTarget");
        QTest::addColumn<bool>("enlarged");
        const QByteArray enlarge = "exec " KOZU_MAGICK_LAUNCHER " \"$@\"\n";
        QTest::newRow("success") << QByteArray("#!/bin/sh\n" + enlarge) << false << true;
        QTest::newRow("fails after writing")
            << QByteArray("#!/bin/sh\n" KOZU_MAGICK_LAUNCHER " \"$@\"\nexit 3\n") << false << false;
        QTest::newRow("ends 0 without output")
            << QByteArray("#!/bin/sh\nexit 0\n") << false << false;
        QTest::newRow("missing") << QByteArray() << false << false;
        QTest::newRow("hangs") << QByteArray("#!/bin/sh\nexec sleep 60\n") << false << false;
        QTest::newRow("copy back fails")
            << QByteArray("#!/bin/sh\n" KOZU_MAGICK_LAUNCHER
                          " \"$@\" || exit 1\nrm -f \"$KOZU_FAKE_TOOL_TARGET\"\n"
                          "mkdir \"$KOZU_FAKE_TOOL_TARGET\"\n")
            << true << false;
    }
    void enlargementCountsOnlyWhenTheToolSucceeded() {
        QFETCH(QByteArray, script);
        QFETCH(bool, blockTarget);
        QFETCH(bool, enlarged);
        const QString target = out(QStringLiteral("joined page.jpg"));  // a blank in the path
        QVERIFY(twoColourPage({50, 30}, kRed, kBlue).save(target, "jpg"));
        const QString program =
            script.isEmpty() ? tools.filePath(QStringLiteral("absent")) : tool("fake tool", script);
        QVERIFY(!program.isEmpty());
        window->setImageTool(program);
        window->setImageToolWaitMs(1500);
        if (blockTarget) {
            qputenv("KOZU_FAKE_TOOL_TARGET", target.toLocal8Bit());
        }
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(window->resizePic(target, QStringLiteral("200%")), enlarged);
        QVERIFY(clock.elapsed() < 15000);
        if (enlarged) {
            QCOMPARE(QImage(target).size(), QSize(100, 60));
        } else if (!blockTarget) {
            QCOMPARE(QImage(target).size(), QSize(50, 30));
        }
    }

    // A card whose enlargement was not made is shown at its size with one
    // box in the user's language, which names a missing tool; an enlarged
    // card is shown without one.
    void aCardNotEnlargedIsTold_data() {
        QTest::addColumn<QByteArray>("script");  // "absent": no tool at all
        QTest::addColumn<bool>("enlarged");
        QTest::newRow("enlarged") << QByteArray("#!/bin/sh\nexec " KOZU_MAGICK_LAUNCHER " \"$@\"\n")
                                  << true;
        QTest::newRow("missing") << QByteArray("absent") << false;
        QTest::newRow("fails") << QByteArray("#!/bin/sh\nexit 1\n") << false;
    }
    void aCardNotEnlargedIsTold() {
        QFETCH(QByteArray, script);
        QFETCH(bool, enlarged);
        const QString program = script == "absent" ? tools.filePath(QStringLiteral("absent"))
                                                   : tool("card tool", script);
        QVERIFY(!program.isEmpty());
        window->setImageTool(program);
        record()->Resolution = 600;
        const QSize pageSize(80, 60);
        pagesByCall = {{twoColourPage(pageSize, kRed, kGreen)},
                       {twoColourPage(pageSize, kBlue, kYellow)}};
        window->slotIDScan(true);
        TipsAnswers answers({TipsAnswers::confirm, TipsAnswers::confirm});
        ModalBoxes boxes;
        press();
        QCOMPARE(calls.load(), 2);
        QCOMPARE(window->scanFiles().size(), 1);
        QCOMPARE(QImage(window->scanFiles().first()).size(), enlarged ? pageSize * 2 : pageSize);
        if (enlarged) {
            QCOMPARE(boxes.texts, QStringList());
        } else {
            const QString missing = script == "absent" ? program : QString();
            QCOMPARE(boxes.texts, QStringList{kozu::scanner::idCardNotEnlargedNotice(
                                      kozu::scanner::TextLanguage::English, missing)});
            QCOMPARE(boxes.titles, QStringList{QStringLiteral("tip")});
        }
    }

    // A failed enlargement keeps the joined picture at its size; the pages
    // still go, as the joined file is there.
    void failedEnlargementKeepsTheJoinedPicture() {
        window->setImageTool(tools.filePath(QStringLiteral("absent")));
        record()->Resolution = 1200;
        const auto pages = listedPages(twoColourPage({40, 20}, kRed, kGreen),
                                       twoColourPage({40, 20}, kBlue, kYellow));
        QVERIFY(window->idScanjpgCovert());
        QCOMPARE(QImage(window->scanFiles().first()).size(), QSize(40, 20));
        QVERIFY(!QFileInfo::exists(pages.first));
        QVERIFY(!QFileInfo::exists(pages.second));
    }
};

QTEST_MAIN(MainWindowIdScanTest)
#include "mainwindow_idscan_test.moc"
