// The settings dialog's pre-scan and crop region with the main window, end
// to end against the simulated network device on a loopback address of its
// own: the pre-scanned page is shown, a region drawn on it becomes the crop
// of the next scan, and the scan job cuts the received page to it. Opens
// sockets: run it inside a network namespace of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "picturefit.h"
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
// The simulated device names itself as a model of the single-scan family:
// its pre-scan is an A4 page at 300 dpi, and a scan at 600 dpi doubles the
// region.
const QSize kPreviewPage(2480, 3508);
constexpr int kScanResolution = 600;
constexpr int kCropScale = 2;

}  // namespace

class MainWindowCropDeviceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kozutest::SimDevice> sim;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;

    static setting* dialog() { return setting::getInstanceEx(); }
    static QPushButton* dialogButton(const char* name) {
        return dialog()->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString out(const QString& name) const { return QDir(folder->outFolder()).filePath(name); }

private slots:
    void initTestCase() {
        sim = std::make_unique<kozutest::SimDevice>();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        vonnCommon::setDeviceInfo(QStringLiteral("net;Norvale.RLU-PK8.3C2AF4;") + sim->address());
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("english"), 0);
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(vonnCommon::getDeviceInfo()));
        window->show();
        window->getPicName(QString(), PicNameInfos{false, false, false});
    }
    void cleanupTestCase() {
        dialog()->hide();
        window.reset();
        folder.reset();
        sim.reset();
    }

    void drawnRegionCutsTheNextScan() {
        QVERIFY(sim->setScanner(ScannerProfile().pages(1)));
        dialog()->show();
        auto* tabs = dialog()->findChild<QTabWidget*>(QStringLiteral("tabWi"));
        tabs->setCurrentWidget(dialog()->findChild<QWidget*>(QStringLiteral("tabPreSet")));
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        auto* label = dialog()->findChild<QLabel*>(QStringLiteral("labelView"));
        auto* scanButton = child<QPushButton>(window.get(), "btnScan");
        const int startsBefore = sim->receivedFrames(kScanStartType).size();

        // The pre-scan: the device scans one page, which the page shows.
        QSignalSpy scanButtonUse(dialog(), &setting::setScanBtnUse);
        {
            ModalBoxes boxes;
            dialogButton("btnGetPreview")->click();
            QCOMPARE(boxes.texts, QStringList());
        }
        QCOMPARE(sim->receivedFrames(kScanStartType).size(), startsBefore + 1);
        QCOMPARE(scanButtonUse.count(), 2);
        QVERIFY(scanButton->isEnabled());
        QVERIFY(dialog()->isSkarnFamily());
        QCOMPARE(dialog()->preScanParam()->Resolution, kScanResolution / kCropScale);
        QCOMPARE(dialog()->preScanFiles().size(), 1);
        const QString preview = dialog()->preScanFiles().first();
        QCOMPARE(QImage(preview).size(), kPreviewPage);
        QVERIFY(dialog()->previewPixmap());
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
        const QRect shown = dialog()->shownPreviewRect();
        QVERIFY(!shown.isEmpty());

        // A region drawn on the shown page.
        const QPoint from = shown.topLeft() + QPoint(40, 50);
        const QPoint to = shown.topLeft() + QPoint(140, 200);
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(label, to);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, to);
        const QRect drawn(QPoint(40, 50), QPoint(140, 200));
        QCOMPARE(dialog()->previewRegion(), drawn);
        const QRect onPreview = kozu::scanner::mapRegionToPicture(drawn, dialog()->previewScale());
        QVERIFY(QRect(QPoint(0, 0), kPreviewPage).contains(onPreview));

        dialogButton("btnGetRoi")->click();
        QVERIFY(!dialog()->isVisible());
        QVERIFY(window->cropPending());

        // The next scan, at 300 dpi: its page is cut to the region, three
        // times as large. A cut file of an earlier job stays as it was.
        KozuScannerParam* record = window->scanParamEn();
        record->Resolution = kScanResolution;
        record->FileFormat = QStringLiteral("jpeg");
        record->OriginalSource = QStringLiteral("feeder");
        record->OriginalSize = QStringLiteral("a4");
        record->ColorMode = QStringLiteral("fullcolor");
        record->FileName = QStringLiteral("scan");
        const QStringList earlierCuts{QStringLiteral("scan-cut.jpg"),
                                      QStringLiteral("scan-cut.jpeg")};
        for (const QString& name : earlierCuts) {
            QFile earlier(out(name));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        {
            ModalBoxes boxes;
            QTest::mouseClick(scanButton, Qt::LeftButton);
            QCOMPARE(boxes.texts, QStringList());
        }
        QCOMPARE(window->scanFiles().size(), 1);
        const QString cut = window->scanFiles().first();
        QVERIFY2(QFileInfo(cut).fileName().startsWith(QLatin1String("scan-cut")), qPrintable(cut));
        QCOMPARE(QImage(cut).size(), onPreview.size() * kCropScale);
        for (const QString& name : earlierCuts) {
            QVERIFY(cut != out(name));
            QFile earlier(out(name));
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        }
        QVERIFY(!window->cropPending());
        // The scanned page is gone; only the cut, the earlier cut and the
        // pre-scanned page (which the dialog leaves alone) are in the folder.
        QStringList left = QDir(folder->outFolder()).entryList(QDir::Files);
        left.removeAll(QFileInfo(cut).fileName());
        for (const QString& name : earlierCuts) {
            left.removeAll(name);
        }
        left.removeAll(QFileInfo(preview).fileName());
        QCOMPARE(left, QStringList());
    }
};

QTEST_MAIN(MainWindowCropDeviceTest)
#include "mainwindow_crop_device_test.moc"
