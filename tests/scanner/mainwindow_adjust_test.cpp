// The main window's light-and-sharpness adjustment on the offscreen
// platform: the hidden sliders queue jobs of the current picture, the
// worker's result is kept for the picture that is current when it arrives
// and shown in the preview, and closing the window stops the worker.
#include <QAction>
#include <QGraphicsView>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

#include "draw/picThread.h"
#include "kozupixitem.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "setting.h"
#include "testpictures.h"

using kozutest::child;
using kozutest::ProgramFolder;

class MainWindowAdjustTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;

    QSlider* slider(const char* name) { return child<QSlider>(window.get(), name); }

    // Two grey JPEG results listed as the scan job lists them; the first is
    // shown.
    void loadTwo() {
        QVector<QString> files;
        for (int i = 0; i < 2; ++i) {
            files << folder->outFolder() + QStringLiteral("/s%1.jpg").arg(i + 1);
            QVERIFY(kozutest::writeJpeg(files.last(),
                                        kozutest::plainPicture(64, 48, QColor(100, 100, 100))));
        }
        window->pScanParamEn->Resolution = 300;
        window->pScanParamEn->OriginalSource = QStringLiteral("feeder");
        window->vecOutFilePaths = files;
        window->strScanFilePath = files.value(0);
        child<QPushButton>(window.get(), "btnScan")->setEnabled(false);
        QVERIFY(window->startImageProc(files.value(0)));
        child<QPushButton>(window.get(), "btnScan")->setEnabled(true);
        QVERIFY(window->picItem != nullptr);
    }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
        vonnCommon::setAutoShowJpg(QStringLiteral("yes"));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        window->resize(1000, 700);
    }
    void cleanup() {
        window.reset();
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
        folder.reset();
    }

    void theControlsStayHiddenAndTheWorkerRuns() {
        window->show();
        for (const char* name :
             {"hSliderLight", "hSliderSharpness", "labeLight", "labelSharpness", "btnReset"}) {
            QVERIFY2(child(window.get(), name)->isHidden(), name);
        }
        QVERIFY(window->pictureWorker()->isRunning());
        // The effect actions exist, in the window's language, in no menu.
        const QStringList names = {"acAddNoise", "acChangeBack", "acToneCurve",
                                   "acRemoveReticulated"};
        const QStringList texts = {"Add noise", "Switch background", "Tone curves",
                                   "Remove screen pattern"};
        for (int i = 0; i < names.size(); ++i) {
            QAction* action = window->findChild<QAction*>(names.at(i));
            QVERIFY2(action != nullptr, qPrintable(names.at(i)));
            QCOMPARE(action->text(), texts.at(i));
            QVERIFY(action->associatedWidgets().isEmpty());
        }
    }

    void aReleaseWithoutPicturesQueuesNothing() {
        emit slider("hSliderLight")->sliderReleased();
        QVERIFY(window->pictureWorker()->queuedJobs().isEmpty());
        QVERIFY(window->listLightValues.isEmpty());
    }

    void aReleaseAdjustsTheCurrentPicture() {
        loadTwo();
        QCOMPARE(window->listLightValues.at(0), QStringLiteral("50;50"));
        slider("hSliderLight")->setValue(62);
        slider("hSliderSharpness")->setValue(40);
        emit slider("hSliderSharpness")->sliderReleased();
        QCOMPARE(window->listLightValues.at(0), QStringLiteral("62;40"));

        QTRY_COMPARE(window->listCurImageNames.at(0), QStringLiteral("light-contrast-s1.jpg"));
        // 100 * 62 * 0.03 - 150 + 40 = 76 (JPEG may move the grey by one).
        const QImage adjusted = window->listQImages.at(0);
        QCOMPARE(adjusted.size(), QSize(64, 48));
        QVERIFY(qAbs(qRed(adjusted.pixel(10, 10)) - 76) <= 3);
        QCOMPARE(window->pixmapSrc.size(), QSize(64, 48));
        QCOMPARE(child<QGraphicsView>(window.get(), "graphicsView")->scene(), window->picScene);
        QCOMPARE(window->picItem->scene(), window->picScene);

        // Chosen again later, the picture shows its kept result and values.
        QListWidget* list = child<QListWidget>(window.get(), "listWidgetImages");
        window->on_listWidgetImages_itemClicked(list->item(1));
        QCOMPARE(slider("hSliderLight")->value(), 50);
        window->on_listWidgetImages_itemClicked(list->item(0));
        QCOMPARE(window->qImageSrc, adjusted);
        QCOMPARE(slider("hSliderLight")->value(), 62);
        QCOMPARE(slider("hSliderSharpness")->value(), 40);
    }

    void aLateResultIsKeptForThePictureCurrentThen() {
        loadTwo();
        QListWidget* list = child<QListWidget>(window.get(), "listWidgetImages");
        window->on_listWidgetImages_itemClicked(list->item(1));
        QImage result(64, 48, QImage::Format_RGB32);
        result.fill(qRgb(1, 2, 3));
        window->recvShowPicSignal(result);
        QCOMPARE(window->listCurImageNames.at(1), QStringLiteral("light-contrast-s2.jpg"));
        QCOMPARE(window->listQImages.at(1), result);
        QCOMPARE(window->listCurImageNames.at(0), QStringLiteral("s1.jpg"));
        // After the list was emptied a result changes nothing.
        window->clearAllPic();
        window->recvShowPicSignal(result);
        QVERIFY(window->listQImages.isEmpty());
    }

    void closingStopsAndWaitsForTheWorker() {
        loadTwo();
        // A job under way while the window closes.
        IMAGE_INFO big{kozutest::plainPicture(2000, 2000, QColor(9, 9, 9)), picThread::kBlur, 0, 0};
        window->pictureWorker()->InsertImg(big);
        window->show();
        QVERIFY(window->close());
        QVERIFY(!window->pictureWorker()->isRunning());
        // Going after the close is safe; so is going without one (the next
        // test's window is destroyed running).
        window.reset();
    }
};

QTEST_MAIN(MainWindowAdjustTest)
#include "mainwindow_adjust_test.moc"
