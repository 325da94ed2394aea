// The main window's picture list, preview and attribute table on the
// offscreen platform, fed with result files the tests write: thumbnails and
// captions, the kinds of result and their failures, the automatic first
// preview, the thumbnail click, the quarter turns of the picture file (also
// when the file cannot be written) and the emptying of it all.
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "filesizelimit.h"
#include "kozupixitem.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "picturelist.h"
#include "setting.h"
#include "testpictures.h"

using kozutest::child;
using kozutest::FileSizeLimit;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::u8;

namespace {

// A picture whose every pixel differs, so that its JPEG is not tiny and a
// turn can be told from the original.
QImage busyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * x + y) % 256, (y * 5) % 256));
        }
    }
    return image;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class MainWindowPicturesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;

    QListWidget* list() { return child<QListWidget>(window.get(), "listWidgetImages"); }
    QTableView* table() { return child<QTableView>(window.get(), "tableViewImages"); }
    QString value(int row) {
        return table()->model()->columnCount() < 2
                   ? QString()
                   : table()->model()->index(row, 1).data().toString();
    }
    QStringList captions() {
        QStringList all;
        for (int i = 0; i < list()->count(); ++i) {
            all << list()->item(i)->text();
        }
        return all;
    }
    QString outFile(const QString& name) { return folder->outFolder() + QLatin1Char('/') + name; }

    // Result files in the output folder, handed over as the scan job does:
    // the list emptied at the scan's start, then the files stored, with the
    // scan button disabled while the list is filled.
    bool load(const QVector<QString>& files, int resolution = 300,
              const QString& source = QStringLiteral("feeder")) {
        window->clearAllPic();
        window->pScanParamEn->Resolution = resolution;
        window->pScanParamEn->OriginalSource = source;
        window->vecOutFilePaths = files;
        window->strScanFilePath = files.value(0);
        child<QPushButton>(window.get(), "btnScan")->setEnabled(false);
        const bool listed = window->startImageProc(files.value(0));
        child<QPushButton>(window.get(), "btnScan")->setEnabled(true);
        return listed;
    }
    // The size a picture of `full` pixels is decoded at for the view: its
    // own, or reduced into the view with its aspect kept.
    QSize shownSize(QSize full) {
        const QSize box = window->previewBox();
        return full.width() <= box.width() && full.height() <= box.height()
                   ? full
                   : full.scaled(box, Qt::KeepAspectRatio);
    }
    QVector<QString> writeJpegs(int count, QSize size, const QString& stem = QStringLiteral("s")) {
        QVector<QString> files;
        for (int i = 0; i < count; ++i) {
            files << outFile(QStringLiteral("%1%2.jpg").arg(stem).arg(i + 1));
            kozutest::writeJpeg(
                files.last(),
                kozutest::plainPicture(size.width(), size.height(), QColor(20 * i % 256, 200, 40)));
        }
        return files;
    }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("chinese"), 0);
        vonnCommon::setAutoShowJpg(QStringLiteral("yes"));
        vonnCommon::setAutoShowPdf(QStringLiteral("no"));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
        folder.reset();
    }

    void jpegResultIsListedShownAndDescribed() {
        const QVector<QString> files = writeJpegs(3, QSize(640, 480));
        window->iCurPicIndex = 2;
        QVERIFY(load(files));
        QCOMPARE(captions(), QStringList({"1", "2", "3"}));
        QCOMPARE(window->listCodeNames,
                 QList<QString>({u8("原始图_1"), u8("原始图_2"), u8("原始图_3")}));
        QCOMPARE(window->listImageNames, QList<QString>({"s1.jpg", "s2.jpg", "s3.jpg"}));
        QCOMPARE(window->listLightValues.size(), 3);
        QCOMPARE(window->listQImages.size(), 3);
        QVERIFY(child<QPushButton>(window.get(), "btnLeftFlip")->isEnabled());

        // The first picture is shown and current, whatever was current.
        QCOMPARE(window->iCurPicIndex, 0);
        QVERIFY(window->picItem != nullptr);
        QCOMPARE(child<QGraphicsView>(window.get(), "graphicsView")->scene(), window->picScene);
        QCOMPARE(window->qImageSrc.size(), shownSize(QSize(640, 480)));

        // The table tells the file's own size, whatever the list reduced.
        QCOMPARE(value(0), u8("原始图_1"));
        QCOMPARE(value(1), QStringLiteral("s1.jpg"));
        QCOMPARE(value(2), QStringLiteral("480"));
        QCOMPARE(value(3), QStringLiteral("640"));
        QCOMPARE(table()->model()->index(2, 0).data().toString(), u8("高度:"));

        // A click makes another picture current, once the scan button is
        // enabled again.
        child<QPushButton>(window.get(), "btnScan")->setEnabled(false);
        window->on_listWidgetImages_itemClicked(list()->item(2));
        QCOMPARE(window->iCurPicIndex, 0);
        child<QPushButton>(window.get(), "btnScan")->setEnabled(true);
        window->on_listWidgetImages_itemClicked(list()->item(2));
        QCOMPARE(window->iCurPicIndex, 2);
        QCOMPARE(value(1), QStringLiteral("s3.jpg"));

        // The pointer report.
        window->showMousePos(QPointF(3.5, 4), QColor(90, 1, 2), 0.375);
        QCOMPARE(child<QGraphicsView>(window.get(), "graphicsView")->toolTip(),
                 QStringLiteral("X:3.5,Y:4,GrayLevel:90"));
        QCOMPARE(child<QLabel>(window.get(), "labelScaling")->text(), u8("缩放: 37.50%"));

        // A file removed after the scan is shown from its list matrix.
        QFile::remove(files.at(1));
        window->on_listWidgetImages_itemClicked(list()->item(1));
        QVERIFY(!window->pixmapSrc.isNull());
        QCOMPARE(window->qImageSrc.size(),
                 QSize(window->listPreImagesMats.at(1).cols, window->listPreImagesMats.at(1).rows));
    }

    void divisorsOfTheResult_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("divisor");
#if KOZU_WINDOWS_BUILD
        QTest::newRow("10 at 300") << 10 << 300 << "feeder" << 1;
        QTest::newRow("11 at 300") << 11 << 300 << "feeder" << 5;
        QTest::newRow("11 at 1200") << 11 << 1200 << "feeder" << 10;
        QTest::newRow("10 at 1200") << 10 << 1200 << "feeder" << 3;
        QTest::newRow("platen") << 11 << 1200 << "platen" << 1;
#else
        QTest::newRow("1 at 300") << 1 << 300 << "platen" << 15;
        QTest::newRow("11 at 1200") << 11 << 1200 << "feeder" << 15;
#endif
    }
    void divisorsOfTheResult() {
        QFETCH(int, files);
        QFETCH(int, resolution);
        QFETCH(QString, source);
        QFETCH(int, divisor);
        vonnCommon::setAutoShowJpg(QStringLiteral("no"));
        QVERIFY(load(writeJpegs(files, QSize(330, 240)), resolution, source));
        QCOMPARE(window->iPicScale, divisor);
        QCOMPARE(window->listPreImagesMats.first().cols, 330 / divisor);
        // Nothing is shown; the turn buttons then do nothing.
        QVERIFY(window->picItem == nullptr);
        const QByteArray before = contents(outFile("s1.jpg"));
        window->on_btnLeftFlip_clicked();
        QCOMPARE(contents(outFile("s1.jpg")), before);
    }

    void aLongResultListsTheFirst121() {
        vonnCommon::setAutoShowJpg(QStringLiteral("no"));
        QVERIFY(load(writeJpegs(130, QSize(32, 24))));
        QCOMPARE(list()->count(), 121);
        QCOMPARE(list()->item(0)->text(), QStringLiteral("1"));
        QCOMPARE(list()->item(120)->text(), QStringLiteral("121"));
        QCOMPARE(window->listPreImagesMats.size(), 121);
        QCOMPARE(window->listCodeNames.size(), 121);
        QCOMPARE(window->listLightValues.size(), 121);
        QCOMPARE(list()->item(7)->sizeHint(), QSize(70, 90));
    }

    void tiffPagesAreListedInTheirColours_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("tif") << "red.tif";
        QTest::newRow("tiff") << "red.tiff";
    }
    void tiffPagesAreListedInTheirColours() {
        QFETCH(QString, name);
        QVector<QImage> pages;
        for (int i = 0; i < 5; ++i) {
            pages << kozutest::plainPicture(120, 90, QColor(255, 0, 0));
        }
        QVERIFY(kozutest::writeTiff(outFile(name), pages));
        QVERIFY(load({outFile(name)}));
        QCOMPARE(list()->count(), 5);
        QCOMPARE(window->listImageNames, QVector<QString>(5, name).toList());
        QVERIFY(!child<QPushButton>(window.get(), "btnLeftFlip")->isEnabled());
        for (const cv::Mat& page : qAsConst(window->listPreImagesMats)) {
            QCOMPARE(kozu::scanner::pictures::imageFromMat(page).pixelColor(5, 5),
                     QColor(255, 0, 0));
        }
        // The preview shows the page red as well.
        QVERIFY(!window->qImageSrc.isNull());
        const QColor shown = window->qImageSrc.pixelColor(5, 5);
        QVERIFY2(shown.red() > 240 && shown.blue() < 16, qPrintable(shown.name()));
    }

    // The thumbnail in the list shows the colours of the file itself, for
    // every kind of picture result.
    void thumbnailsShowTheFilesColours_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpg") << "colour.jpg";
        QTest::newRow("tif") << "colour.tif";
        QTest::newRow("png") << "colour.png";
    }
    void thumbnailsShowTheFilesColours() {
        QFETCH(QString, name);
        const QString path = outFile(name);
        const QImage written = kozutest::plainPicture(160, 120, QColor(230, 60, 20));
        if (name.endsWith(QLatin1String(".jpg"))) {
            QVERIFY(kozutest::writeJpeg(path, written));
        } else if (name.endsWith(QLatin1String(".tif"))) {
            QVERIFY(kozutest::writeTiff(path, {written}));
        } else {
            QVERIFY(written.save(path, "PNG"));
        }
        const QColor inFile = QImage(path).pixelColor(80, 60);
        QVERIFY(load({path}));
        QCOMPARE(list()->count(), 1);
        const QImage icon = list()->item(0)->icon().pixmap(QSize(70, 90)).toImage();
        QVERIFY(!icon.isNull());
        const QColor shown = icon.pixelColor(icon.width() / 2, icon.height() / 2);
        const auto near = [](int a, int b) { return qAbs(a - b) <= 8; };
        QVERIFY2(near(shown.red(), inFile.red()) && near(shown.green(), inFile.green()) &&
                     near(shown.blue(), inFile.blue()),
                 qPrintable(shown.name() + QLatin1String(" shown, in the file ") + inFile.name()));
    }

    void pdfResultIsOneEntryWithTheIcon() {
        const QVector<QString> files = {outFile("a.pdf"), outFile("b.pdf")};
        for (const QString& file : files) {
            QFile pdf(file);
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4\n");
        }
        QVERIFY(load(files));
        QCOMPARE(captions(), QStringList({"1"}));
        QVERIFY(!list()->item(0)->icon().isNull());
        QVERIFY(!window->qImageSrc.isNull());
        QCOMPARE(window->listCodeNames.first(), u8("双击会用默认pdf阅读器打开"));
        QCOMPARE(value(1), QStringLiteral("a.pdf"));
        QCOMPARE(value(2), QString());
        QCOMPARE(value(3), QString());
    }

    void resultsThatCannotBeListed_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("boxText");
        QTest::newRow("PDF in capitals") << "R.PDF" << u8("文件不支持");
        QTest::newRow("unknown kind") << "r.gif" << u8("文件不支持");
#if KOZU_WINDOWS_BUILD
        QTest::newRow("xps") << "r.xps" << QStringLiteral("xps: ") + u8("文件生成在--> ") + "@1";
#else
        QTest::newRow("xps") << "r.xps" << u8("文件不支持");
#endif
        QTest::newRow("second of three unreadable") << "u1.jpg"
                                                    << "@2" + u8("打开失败、或者不支持");
        QTest::newRow("unreadable tif") << "bad.tif" << u8("打开失败、或者不支持");
    }
    void resultsThatCannotBeListed() {
        QFETCH(QString, first);
        QFETCH(QString, boxText);
        // Something listed before is gone afterwards.
        QVERIFY(load(writeJpegs(2, QSize(64, 48), QStringLiteral("old"))));
        QVector<QString> files = {outFile(first)};
        if (first == QLatin1String("u1.jpg")) {
            files = writeJpegs(3, QSize(64, 48), QStringLiteral("u"));
            QFile::remove(files.at(1));
            QFile broken(files.at(1));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("broken");
        } else {
            QFile file(files.first());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        ModalBoxes boxes;
        QVERIFY(!load(files));
        QCOMPARE(boxes.titles, QStringList({u8("警告")}));
        // @1 and @2 stand for the first and the second file.
        boxText.replace(QLatin1String("@1"), files.first())
            .replace(QLatin1String("@2"), files.value(1));
        QCOMPARE(boxes.texts, QStringList({boxText}));
        QCOMPARE(list()->count(), 0);
        QVERIFY(window->listPreImagesMats.isEmpty());
        QCOMPARE(table()->model()->columnCount(), 1);

        // No files at all: no box, nothing listed.
        window->vecOutFilePaths.clear();
        QVERIFY(!window->startImageProc(QString()));
        QCOMPARE(boxes.titles.size(), 1);
    }

    void emptyingDuringTheFillEndsTheFill() {
        // The list waits after each thumbnail with events running; an
        // emptying then (a device change, the delete button) ends the fill.
        const QVector<QString> files = writeJpegs(6, QSize(64, 48));
        QTimer::singleShot(150, window.get(), [this] { window->clearAllPic(); });
        QVERIFY(!load(files));
        QCOMPARE(list()->count(), 0);
        QVERIFY(window->listPreImagesMats.isEmpty());
        QVERIFY(window->listCodeNames.isEmpty());
        QVERIFY(window->picItem == nullptr);
    }

    void turnsWriteTheTurnedFile() {
        const QString file = outFile("page.jpg");
        QVERIFY(kozutest::writeJpeg(file, busyPicture(300, 200)));
        QVERIFY(load({file}, 300, QStringLiteral("platen")));
        QVERIFY(!window->pixmapSrc.isNull());
        const QSize listed(window->listPreImagesMats.first().cols,
                           window->listPreImagesMats.first().rows);

        window->on_btnLeftFlip_clicked();
        QCOMPARE(QImage(file).size(), QSize(200, 300));
        QCOMPARE(window->listPreImagesMats.first().cols, listed.height());
        QCOMPARE(window->qImageSrc.size(), shownSize(QSize(200, 300)));
        // Counter-clockwise: the picture's top-right corner is now top-left.
        const QColor corner = QImage(file).pixelColor(2, 2);
        const QColor wasTopRight = busyPicture(300, 200).pixelColor(297, 2);
        QVERIFY(qAbs(corner.red() - wasTopRight.red()) < 40);

        window->on_btnRIghtFlip_clicked();
        QCOMPARE(QImage(file).size(), QSize(300, 200));
        QCOMPARE(
            QSize(window->listPreImagesMats.first().cols, window->listPreImagesMats.first().rows),
            listed);
        QCOMPARE(window->listLightValues.first(), QStringLiteral("50;50"));

        // A save that fails leaves the file and the entry as they were.
        window->listLightValues[0] = QStringLiteral("30;70");
        const QByteArray before = contents(file);
        {
            FileSizeLimit limit(1024);
            window->on_btnLeftFlip_clicked();
        }
        QCOMPARE(contents(file), before);
        QCOMPARE(
            QSize(window->listPreImagesMats.first().cols, window->listPreImagesMats.first().rows),
            listed);
        QCOMPARE(window->listLightValues.first(), QStringLiteral("30;70"));
        QCOMPARE(window->qImageSrc.size(), shownSize(QSize(300, 200)));
        QCOMPARE(QDir(folder->outFolder()).entryList(QDir::Files), QStringList({"page.jpg"}));
    }

    // A page larger than the view is decoded at the view's size; the pointer
    // tells the page's own pixels and zoom. Zooming past the decoded pixels
    // puts the page in at its own size, the view showing the same.
    void previewDecodesAtTheShownSize() {
        const QSize full(3000, 2000);
        QImage page = kozutest::plainPicture(full.width(), full.height(), Qt::white);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                page.setPixelColor(x, y, Qt::blue);  // the top-left tenth
            }
        }
        const QString file = outFile("big.jpg");
        QVERIFY(kozutest::writeJpeg(file, page));
        QVERIFY(load({file}, 300, QStringLiteral("platen")));
        const QSize shown = shownSize(full);
        QVERIFY(shown.width() < full.width());
        QCOMPARE(window->qImageSrc.size(), shown);
        kozuPixItem* item = window->picItem;
        QVERIFY(item != nullptr);
        const double ratio = double(shown.width()) / full.width();
        QVERIFY(qAbs(item->sourceRatio() - ratio) < 1e-9);

        QSignalSpy reports(item, &kozuPixItem::showPos);
        QGraphicsView* view = child<QGraphicsView>(window.get(), "graphicsView");
        const QPoint centre = view->viewport()->rect().center();
        QTest::mouseMove(view->viewport(), centre);
        QMouseEvent move(QEvent::MouseMove, centre + QPoint(1, 1), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTRY_VERIFY(!reports.isEmpty());
        // Near the middle of the page, in its own pixels, at its own zoom.
        const QPointF at = reports.last().at(0).toPointF();
        QVERIFY2(qAbs(at.x() - full.width() / 2) < 30 && qAbs(at.y() - full.height() / 2) < 30,
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        QVERIFY(qAbs(reports.last().at(2).toDouble() - item->currentScale() * ratio) < 1e-9);

        // Zoomed in until one decoded pixel is larger than a screen pixel.
        const double onScreen = item->currentScale() * window->pixmapSrc.width();
        for (int step = 0; step < 40 && item->currentScale() <= 1.0; ++step) {
            QWheelEvent wheel(QPointF(centre), view->viewport()->mapToGlobal(centre), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(view->viewport(), &wheel);
        }
        const double zoomedOnScreen = item->currentScale() * window->pixmapSrc.width();
        QTRY_COMPARE(window->qImageSrc.size(), full);
        QCOMPARE(window->picItem, item);
        QCOMPARE(item->sourceRatio(), 1.0);
        QCOMPARE(window->pixmapSrc.width(), full.width());
        // The same size on screen as just before.
        QVERIFY(qAbs(item->currentScale() * full.width() - zoomedOnScreen) < 1.0);
        QVERIFY(zoomedOnScreen > onScreen);
    }

    // However large the pages, the list keeps them small; the attribute
    // table still tells their own size.
    void listKeepsLargePagesSmall() {
        QVector<QImage> pages;
        for (int i = 0; i < 3; ++i) {
            pages << kozutest::plainPicture(2000, 1500, QColor(200, 40 * i, 40));
        }
        QVERIFY(kozutest::writeTiff(outFile("big.tif"), pages));
        QVERIFY(load({outFile("big.tif")}, 300));
        QCOMPARE(list()->count(), 3);
        QCOMPARE(window->iPicScale, 5);
        for (const cv::Mat& page : qAsConst(window->listPreImagesMats)) {
            QVERIFY(std::max(page.cols, page.rows) <= kozu::scanner::pictures::kListMaxSide);
        }
        QCOMPARE(value(3), QStringLiteral("2000"));
        QCOMPARE(value(2), QStringLiteral("1500"));
        QCOMPARE(list()->item(0)->icon().availableSizes().value(0, QSize(55, 70)), QSize(55, 70));
    }

    void emptyingReleasesTheSceneOnce() {
        QVERIFY(load(writeJpegs(2, QSize(64, 48))));
        QVERIFY(window->picScene != nullptr);
        QPointer<kozuPixItem> item(window->picItem);
        window->clearAllPic();
        QVERIFY(window->picScene == nullptr);
        QVERIFY(window->picItem == nullptr);
        QVERIFY(item.isNull());
        QVERIFY(window->vecOutFilePaths.isEmpty());
        QCOMPARE(list()->count(), 0);
        QCOMPARE(table()->model()->columnCount(), 1);
        QCOMPARE(child<QLabel>(window.get(), "labelScaling")->text(), u8("缩放: 00.00%"));
        QVERIFY(child<QGraphicsView>(window.get(), "graphicsView")->scene() == nullptr);

        // Without a preview the scan job's files are kept for the next list.
        window->vecOutFilePaths = {outFile("s1.jpg")};
        window->clearAllPic();
        QCOMPARE(window->vecOutFilePaths.size(), 1);

        // The reset goes back to the matrix of the shown picture.
        QVERIFY(load(writeJpegs(1, QSize(64, 48))));
        window->listLightValues[0] = QStringLiteral("10;20");
        window->on_btnReset_clicked();
        QCOMPARE(window->listLightValues.first(), QStringLiteral("50;50"));
        QVERIFY(window->picItem != nullptr);
    }
};

QTEST_MAIN(MainWindowPicturesTest)
#include "mainwindow_pictures_test.moc"
