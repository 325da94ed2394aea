// The settings dialog's preview and scan-test pages on the offscreen
// platform, driven through their controls: the pre-scan (with a scan task of
// the test), the fitted picture, drawing and handing over the crop region,
// and the test template's check region.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "modalboxes.h"
#include "picturefit.h"
#include "scanset/scansetini.h"
#include "setting.h"
#include "settingtestkit.h"
#include "testpictures.h"

namespace scanset = kozu::scanner::scanset;
using kozu::scanner::fitPictureInto;
using kozu::scanner::mapRegionToPicture;
using kozutest::settingkit::child;
using kozutest::settingkit::kWideWorkArea;

namespace {

const QString kCommonName = QStringLiteral("Norvale.RHA-M900");
const QString kSkarnName = QStringLiteral("Norvale.RLU-QJ8");
// Written to the ini file as the template's name and joined to the program's folder by
// templatePath(); the two must agree for the dialog to find the picture.
const QString kTemplateName = QStringLiteral("setting_preview_test_template.jpg");

QString netInfo(const QString& name) {
    return QStringLiteral("net;") + name + QStringLiteral(";192.168.1.20");
}

// What the scan task of the test saw.
struct SeenTask {
    KozuScannerParam record;
    QString folder;
    QString deviceInfo;
    int runs = 0;
};

}  // namespace

class SettingPreviewTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can put a new folder in its place for each test; the old one
    // is deleted with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Given to the dialog by address. As members they outlive the dialogs, which are local to the
    // tests.
    KozuScannerParam m_en;
    KozuScannerParam m_ch;
    QString m_mainIni;
    // Shared with the scan task, which keeps its own reference, so the record stays valid for as
    // long as the dialog holds the task.
    std::shared_ptr<SeenTask> m_seen;

    // Only a path: nothing in the test creates the folder, so its existence after a pre-scan shows
    // that the dialog made it.
    QString out() const { return m_dir->filePath(QStringLiteral("out")); }
    QString templatePath() const {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + kTemplateName;
    }

    // The global device values are set before the dialog is constructed, and both records are
    // handed over before init(). The same name goes into the device string and the device name.
    // Returns null when init() fails.
    std::unique_ptr<setting> makeDialog(const QString& name) {
        vonnCommon::setDeviceInfo(netInfo(name));
        vonnCommon::setDeviceName(name);
        auto dialog = std::make_unique<setting>();
        dialog->getScanParEn(&m_en);
        dialog->getScanParCh(&m_ch);
        if (!dialog->init(out(), netInfo(name))) {
            return nullptr;
        }
        return dialog;
    }

    // A scan task that "scans" the given files: each name in `pages` is
    // written into the output folder as the picture given (null: bytes that
    // are no picture).
    void scanPages(setting& dialog, const QVector<QPair<QString, QImage>>& pages) {
        // The task captures copies of this pointer and of the pages, not the test object. A test
        // may call scanPages again on the same dialog to change what the next pre-scan delivers.
        auto seen = m_seen;
        dialog.setPreScanTaskForTests(
            [seen, pages](KozuScannerParam record, QString folder, QString info) {
                seen->record = record;
                seen->folder = folder;
                seen->deviceInfo = info;
                ++seen->runs;
                // The paths are returned in the order of the pages, which decides the page shown.
                // Without pages the list is empty, as for a scan that produced nothing.
                QVector<QString> files;
                for (const auto& page : pages) {
                    const QString path = folder + QLatin1Char('/') + page.first;
                    // The file exists under its picture name but cannot be decoded, so the failure
                    // comes from reading the picture and not from a missing file.
                    if (page.second.isNull()) {
                        QFile file(path);
                        if (file.open(QIODevice::WriteOnly)) {
                            file.write("not a picture");
                        }
                    } else {
                        kozutest::writeJpeg(path, page.second);
                    }
                    files << path;
                }
                return files;
            });
    }

    static QPushButton* button(setting& dialog, const char* name) {
        return child<QPushButton>(&dialog, name);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_mainIni = m_dir->filePath(QStringLiteral("kozuScanConfig.ini"));
        {
            // QSettings writes its values out at the latest when it is destroyed. The block ends
            // its life before the path is handed on, so the dialogs find a complete file.
            QSettings ini(m_mainIni, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Log/LogManage"), QStringLiteral("No"));
            ini.setValue(QStringLiteral("Test/IsTestModel"), QStringLiteral("Yes"));
            ini.setValue(QStringLiteral("Test/TestModelPic"), kTemplateName);
        }
        vonnCommon::setCfgFilePath(m_mainIni);
        vonnCommon::setScanSetParFilePath(
            m_dir->filePath(QStringLiteral("kozuScanSetDefault.ini")));
        // The scan-test page is then in Chinese, and testTemplateRegionAndTolerances relies on
        // that when it looks up a colour by its Chinese text.
        vonnCommon::setLanguageShow(IS_CHINESE_SHOW);
        vonnCommon::setUiSkinType(0);
        vonnCommon::setPcWidth(kWideWorkArea);
        vonnCommon::setPcHeight(kWideWorkArea);
        vonnCommon::setIsSuportDpi1200(QStringLiteral("NO"));
        vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
        vonnCommon::setScanModeType(QString());
        // The display record is filled from this one, so the defaults must be in place first.
        m_en = scanset::defaultTokenRecord();
        scanset::fillDisplayRecord(m_en, m_ch);
        m_seen = std::make_shared<SeenTask>();
        // The template lies beside the test program, outside the temporary folder. It is removed
        // here as well as in cleanup(), so that a run that broke off cannot leave one behind for
        // the missing-template check.
        QFile::remove(templatePath());
    }
    void cleanup() { QFile::remove(templatePath()); }

    // --- Fitting and mapping ----------------------------------------------------

    void fitPictureTable_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("label");
        QTest::addColumn<QSize>("shown");
        // The factor leads from shown pixels back to picture pixels and uses the rounded width. In
        // the wide row 850 / 200 = 4.25 gives a width of 1100 / 4.25 = 258.8, shown as 259, so the
        // factor back is 1100 / 259, about 4.247, and not 4.25.
        QTest::addColumn<double>("factor");
        // The larger ratio decides: 850 / 400 = 2.125 against 1100 / 600 = 1.83. The height
        // becomes 1100 / 2.125 = 517.6, rounded to 518.
        QTest::newRow("tall picture, width ratio")
            << QSize(850, 1100) << QSize(400, 600) << QSize(400, 518) << 2.125;
        // A wide picture in a flat label: the height ratio fits it, and the
        // factor back is the picture's width over the shown width.
        QTest::newRow("wide picture, height ratio")
            << QSize(1100, 850) << QSize(400, 200) << QSize(259, 200) << 1100.0 / 259;
        // A picture smaller than the label is enlarged, so the factor falls below one: 200 / 400 =
        // 0.5.
        QTest::newRow("equal ratios")
            << QSize(200, 100) << QSize(400, 200) << QSize(400, 200) << 0.5;
        // A default QSize is invalid, with -1 for both sides. It stands for an unreadable picture
        // on the way in and for nothing to show on the way out, together with a factor of 0.
        QTest::newRow("unreadable picture") << QSize() << QSize(400, 600) << QSize() << 0.0;
        QTest::newRow("zero-width label") << QSize(850, 1100) << QSize(0, 600) << QSize() << 0.0;
        QTest::newRow("zero-height label") << QSize(850, 1100) << QSize(400, 0) << QSize() << 0.0;
        // The width ratio is 100000 / 1, which leaves a height of 10 / 100000 of a pixel. That
        // rounds to zero, so there is nothing to show although both sizes are valid.
        QTest::newRow("no room for a pixel")
            << QSize(100000, 10) << QSize(1, 600) << QSize() << 0.0;
    }
    void fitPictureTable() {
        QFETCH(QSize, picture);
        QFETCH(QSize, label);
        QFETCH(QSize, shown);
        QFETCH(double, factor);
        const auto fitted = fitPictureInto(picture, label);
        QCOMPARE(fitted.shown, shown);
        // qFuzzyCompare works with relative differences and is of no use against 0. Adding 1 to
        // both sides lets the rows with factor 0 be compared too.
        QVERIFY2(qFuzzyCompare(1.0 + fitted.factor, 1.0 + factor),
                 qPrintable(QString::number(fitted.factor)));
        QVERIFY(std::isfinite(fitted.factor));
    }

    // Position and size are scaled, not the two corners. For x, 10 * 2.125 = 21.25 gives 21, and
    // the width of 389 - 10 + 1 = 380 gives 807, so the right edge is 21 + 807 - 1 = 827. Scaling
    // the corner 389 itself would give 826.
    void mapRegionTable() {
        // Cut toward zero: 807.5 and 1058.25 become 807 and 1058.
        QCOMPARE(mapRegionToPicture(QRect(QPoint(10, 10), QPoint(389, 507)), 2.125),
                 QRect(QPoint(21, 21), QPoint(827, 1078)));
        QCOMPARE(mapRegionToPicture(QRect(), 2.125), QRect());
        // A factor of 0 is what fitPictureInto returns when nothing can be shown. It leads to the
        // empty rectangle, as does a factor that is not a number.
        QCOMPARE(mapRegionToPicture(QRect(5, 5, 10, 10), 0.0), QRect());
        QCOMPARE(mapRegionToPicture(QRect(5, 5, 10, 10), qQNaN()), QRect());
    }

    // --- Pre-scan ---------------------------------------------------------------------

    void preScanShowsTheFirstPage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("duplex");
        // The device name decides the pre-scan settings: this one gets the automatic source at 100
        // and no duplex value, the other the platen at 300 with simplex.
        QTest::newRow("common") << kCommonName << "auto" << 100 << "";
        QTest::newRow("single-scan") << kSkarnName << "platen" << 300 << "simplex";
    }
    void preScanShowsTheFirstPage() {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(int, resolution);
        QFETCH(QString, duplex);
        // These values differ from those in both rows, so a setting that leaked in either
        // direction would show below. They must be set before makeDialog hands over the record.
        m_en.FileName = QStringLiteral("mine");
        m_en.Resolution = 600;
        auto dialog = makeDialog(name);
        QVERIFY(dialog);
        // The pages differ in size, so the size of the shown picture tells which of them was used.
        scanPages(*dialog, {{"p1.jpg", kozutest::plainPicture(850, 1100, Qt::white)},
                            {"p2.jpg", kozutest::plainPicture(10, 10, Qt::black)}});
        dialog->show();
        auto* label = child<QLabel>(dialog.get(), "labelView");
        // Created after the set-up, so it counts the signals of the click alone.
        QSignalSpy scanButton(dialog.get(), &setting::setScanBtnUse);

        // The task has run and the picture is in place when click() returns, so the checks need no
        // waiting.
        button(*dialog, "btnGetPreview")->click();

        QCOMPARE(m_seen->runs, 1);
        QCOMPARE(m_seen->record.ColorMode, QStringLiteral("auto"));
        QCOMPARE(m_seen->record.OriginalSource, source);
        QCOMPARE(m_seen->record.Resolution, resolution);
        QCOMPARE(m_seen->record.DuplexMode, duplex);
        QCOMPARE(m_seen->record.FileFormat, QStringLiteral("jpeg"));
        QCOMPARE(m_seen->record.FileName, QStringLiteral("image_preView_number"));
        QVERIFY(m_seen->record.ClientVersion.contains(QLatin1String("@vonn_")));
        // The output folder, made for the scan as the main window makes it.
        QCOMPARE(m_seen->folder, out());
        QVERIFY(QFileInfo(out()).isDir());
        QCOMPARE(m_seen->deviceInfo, netInfo(name));
        // None of the user's choices reaches the pre-scan, nor the other way.
        QCOMPARE(m_en.FileName, QStringLiteral("mine"));
        QCOMPARE(m_en.Resolution, 600);

        // The signal goes out with false first and with true at the end, and the page's own
        // buttons are usable again afterwards.
        QCOMPARE(scanButton.count(), 2);
        QCOMPARE(scanButton.at(0).at(0).toBool(), false);
        QCOMPARE(scanButton.at(1).at(0).toBool(), true);
        for (const char* b : {"btnGetPreview", "btnGetRoi", "btnCancelRoi", "btnClearPreview"}) {
            QVERIFY2(button(*dialog, b)->isEnabled(), b);
        }

        // The first page, fitted into the label; both pages stay on disk.
        const auto fitted = fitPictureInto(QSize(850, 1100), label->size());
        QVERIFY(dialog->previewPixmap());
        // The layout decides how large the label is, so the expected size is worked out from the
        // actual label and not written as a number.
        QCOMPARE(dialog->previewPixmap()->size(), fitted.shown);
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), fitted.shown);
        QCOMPARE(dialog->previewScale(), fitted.factor);
        QCOMPARE(dialog->preScanFiles().size(), 2);
        QVERIFY(QFile::exists(out() + "/p1.jpg"));
        QVERIFY(QFile::exists(out() + "/p2.jpg"));

        // Clearing removes the picture; a set-up forgets it without clearing.
        button(*dialog, "btnClearPreview")->click();
        QVERIFY(!dialog->previewPixmap());
        QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
        // A second pre-scan, so that init() has a picture to forget.
        button(*dialog, "btnGetPreview")->click();
        QVERIFY(dialog->init(QString(), netInfo(name)));
        QVERIFY(!dialog->previewPixmap());
        QVERIFY(!dialog->preScanParam());
        // The dialog's own picture and pre-scan record are gone after init(), but the label still
        // holds the old pixmap. A null previewPixmap() therefore does not mean that the label is
        // empty.
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
    }

    // The region the user draws on the shown picture is handed over in the
    // pre-scanned picture's pixels.
    void drawnRegionIsHandedOver() {
        auto dialog = makeDialog(kCommonName);
        QVERIFY(dialog);
        scanPages(*dialog, {{"p1.jpg", kozutest::plainPicture(850, 1100, Qt::white)}});
        dialog->show();
        // The window must be exposed and its page current before the pre-scan: the picture is
        // fitted to the label's size at that moment, and the mouse events below are aimed at that
        // place.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        child<QTabWidget>(dialog.get(), "tabWi")
            ->setCurrentWidget(child(dialog.get(), "tabPreSet"));
        auto* label = child<QLabel>(dialog.get(), "labelView");
        button(*dialog, "btnGetPreview")->click();
        // The rectangle of the picture within the label, in label coordinates. Mouse positions are
        // given in the label, while previewRegion() counts from the picture's top left corner.
        const QRect shown = dialog->shownPreviewRect();
        QVERIFY(!shown.isEmpty());

        // Press, drag up-left, release beyond the picture: the region is
        // normalised and kept on the picture.
        const QPoint from = shown.topLeft() + QPoint(60, 80);
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(label, shown.topLeft() + QPoint(20, 30));
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier,
                            shown.topLeft() + QPoint(20, 30));
        // Pressed at (60, 80) and released at (20, 30): the corners are swapped, so the top left
        // one comes first.
        QCOMPARE(dialog->previewRegion(), QRect(QPoint(20, 30), QPoint(60, 80)));
        // A new press starts a new region in place of the old one. No move follows, so the release
        // alone sets the second corner.
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier,
                            shown.bottomRight() + QPoint(50, 50));
        // The release lay 50 pixels outside and is pulled back to the last pixel, width - 1 and
        // height - 1, since a QRect includes its bottom right corner.
        const QRect region(from - shown.topLeft(), QPoint(shown.width() - 1, shown.height() - 1));
        QCOMPARE(dialog->previewRegion(), region);

        QSignalSpy cut(dialog.get(), &setting::sendCutRoi);
        button(*dialog, "btnGetRoi")->click();
        QCOMPARE(cut.count(), 1);
        const QRect handed = cut.at(0).at(0).toRect();
        QCOMPARE(handed, mapRegionToPicture(region, dialog->previewScale()));
        // Cutting toward zero helps to keep the region inside. Across, the offset and width of the
        // region add up to the shown width, which times the factor is 850, and cutting the two
        // parts can only make the sum smaller.
        QVERIFY(QRect(0, 0, 850, 1100).contains(handed));
        QCOMPARE(cut.at(0).at(1).toSize(), label->size());
        // Handing over the region hides the dialog, so it is shown again before the next steps.
        QVERIFY(!dialog->isVisible());

        // Cancelled, the region is empty again and hands over nothing.
        dialog->show();
        button(*dialog, "btnCancelRoi")->click();
        QVERIFY(dialog->previewRegion().isNull());
        button(*dialog, "btnGetRoi")->click();
        QCOMPARE(cut.count(), 2);
        // The signal goes out even without a region. These corners are those of a default QRect,
        // so the receiver can test it for being empty.
        QCOMPARE(cut.at(1).at(0).toRect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
        // A press beside the picture draws nothing.
        dialog->show();
        // The press lies 5 pixels to the right of the picture and the release in its middle. A
        // region begins with a press on the picture; a release there is not enough.
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier,
                          QPoint(shown.right() + 5, shown.top() + 5));
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, shown.center());
        QVERIFY(dialog->previewRegion().isNull());
    }

    // Without a pre-scan there is neither picture nor factor, yet the button still answers with
    // one empty region and hides the dialog.
    void roiBeforeAnyPreScanIsEmpty() {
        auto dialog = makeDialog(kCommonName);
        dialog->show();
        QSignalSpy cut(dialog.get(), &setting::sendCutRoi);
        button(*dialog, "btnGetRoi")->click();
        QCOMPARE(cut.count(), 1);
        QCOMPARE(cut.at(0).at(0).toRect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
        QVERIFY(!dialog->isVisible());
    }

    // An unreadable page, or a label without width, shows nothing and never
    // gives a size or factor that is not a number.
    void nothingToShowDividesByNothing() {
        auto dialog = makeDialog(kCommonName);
        scanPages(*dialog, {{"broken.jpg", QImage()}});
        {
            // The message opens during the click, so the collector must be alive by then. The
            // block ends it before the next collector is created.
            kozutest::ModalBoxes boxes;
            button(*dialog, "btnGetPreview")->click();
            QCOMPARE(boxes.texts, QStringList{dialog->languageTexts().strPreviewUnreadable});
        }
        QVERIFY(!dialog->previewPixmap());
        QCOMPARE(dialog->previewScale(), 0.0);
        // The button must come back after a failed pre-scan too, or the user could not try again.
        QVERIFY(button(*dialog, "btnGetPreview")->isEnabled());
        QSignalSpy cut(dialog.get(), &setting::sendCutRoi);
        button(*dialog, "btnGetRoi")->click();
        QCOMPARE(cut.at(0).at(0).toRect(), QRect(QPoint(0, 0), QPoint(-1, -1)));

        auto* label = child<QLabel>(dialog.get(), "labelView");
        // A widget cannot be resized below its minimum size, so that is lifted first; the width
        // check below confirms that the label really is at 0.
        label->setMinimumSize(0, 0);
        label->resize(0, 300);
        QCOMPARE(label->width(), 0);
        scanPages(*dialog, {{"p1.jpg", kozutest::plainPicture(850, 1100, Qt::white)}});
        {
            kozutest::ModalBoxes boxes;
            button(*dialog, "btnGetPreview")->click();
            // A readable page without room to show it is no error for the user: no message
            // appears, unlike for the unreadable page above.
            QCOMPARE(boxes.texts, QStringList());
        }
        QVERIFY(!dialog->previewPixmap());
        QCOMPARE(dialog->previewScale(), 0.0);

        // No files: the page stays as it was.
        scanPages(*dialog, {});
        // The task returns an empty list here. The list of files ends up empty and the button
        // usable.
        button(*dialog, "btnGetPreview")->click();
        QVERIFY(button(*dialog, "btnGetPreview")->isEnabled());
        QVERIFY(dialog->preScanFiles().isEmpty());
    }

    // --- Scan-test page -------------------------------------------------------------

    void testTemplateRegionAndTolerances() {
        auto dialog = makeDialog(kCommonName);
        QVERIFY(dialog);
        auto* tabs = child<QTabWidget>(dialog.get(), "tabWi");
        QVERIFY(tabs->indexOf(child(dialog.get(), "tabScanTest")) >= 0);
        // Starts with a real rectangle, so the check below shows that the call overwrites it with
        // an empty one even when it returns false.
        QRect roi(1, 2, 3, 4);
        QVERIFY(!dialog->getScanTestRoi(roi));
        QCOMPARE(roi, QRect(QPoint(0, 0), QPoint(-1, -1)));
        QCOMPARE(dialog->getScanTestPar(), (QStringList{"30", "-30"}));

        // Taking the region before a template is shown does nothing.
        QSignalSpy mode(dialog.get(), &setting::sendTestMode);
        button(*dialog, "btnGetTestPicRoi")->click();
        QCOMPARE(mode.count(), 0);

        // A missing template is named in a box of the dialog.
        {
            kozutest::ModalBoxes boxes;
            button(*dialog, "btnGetTestPic")->click();
            QCOMPARE(boxes.titles, QStringList{dialog->languageTexts().strWarn});
            // The name comes from the ini file, and the full path in the message shows that it was
            // looked up beside the program.
            QCOMPARE(boxes.texts, QStringList{QStringLiteral("not find ") + templatePath()});
        }
        QVERIFY(!dialog->testPixmap());

        QVERIFY(kozutest::writeJpeg(templatePath(), kozutest::plainPicture(850, 1100, Qt::white)));
        auto* label = child<QLabel>(dialog.get(), "labelViewTest");
        // A fixed size makes the numbers below predictable. It has to be set before the click,
        // because the template is fitted then: 850 x 1100 into 400 x 600 gives 400 x 518 and a
        // factor of 2.125.
        label->resize(400, 600);
        button(*dialog, "btnGetTestPic")->click();
        QVERIFY(dialog->testPixmap());
        QCOMPARE(dialog->testPixmap()->size(), QSize(400, 518));

        auto* colour = child<QComboBox>(dialog.get(), "comColorTest");
        colour->setCurrentIndex(colour->findText(QStringLiteral("黑")));
        button(*dialog, "btnGetTestPicRoi")->click();
        // Ten pixels in from each side of the shown picture: the right edge is 400 - 10 - 1 = 389
        // and the bottom edge 518 - 10 - 1 = 507.
        QCOMPARE(dialog->testRegion(), QRect(QPoint(10, 10), QPoint(389, 507)));
        QCOMPARE(dialog->testRegionColour(), QColor(Qt::black));
        QVERIFY(dialog->getScanTestRoi(roi));
        // The same region in the template's own pixels, with the numbers of mapRegionTable: the
        // height of 498 becomes 1058.25, cut to 1058, and 21 + 1058 - 1 = 1078.
        QCOMPARE(roi, QRect(QPoint(21, 21), QPoint(827, 1078)));
        QCOMPARE(mode.count(), 1);
        QCOMPARE(QSettings(m_mainIni, QSettings::IniFormat).value("Test/IsTestModel").toString(),
                 QStringLiteral("Yes"));
        // The region is drawn over the picture.
        const QImage drawn = label->pixmap(Qt::ReturnByValue).toImage();
        // Blue and red are equal in the white template, so more blue than red here means that the
        // region's colour lies over it.
        QCOMPARE(drawn.pixelColor(200, 300).blue() > drawn.pixelColor(200, 300).red(), true);
        // Row 515 is below the region, which ends at 507, but still on the picture, which ends at
        // 517. It must keep its white.
        QCOMPARE(drawn.pixelColor(200, 515), QColor(Qt::white));
    }

    // Margins that leave nothing of the picture are refused with a message:
    // no region outside the picture is ever checked.
    void emptyTestRegionIsRefused_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        // On a picture 400 wide, 300 from the left and 200 from the right overlap by 100 pixels.
        QTest::newRow("left and right cross") << 300 << 200 << 10 << 10;
        // The left margin alone is larger than the width of 400, so the region would begin outside
        // the picture.
        QTest::newRow("left beyond the picture") << 500 << 0 << 10 << 10;
        // The limiting case: 300 + 218 = 518 is exactly the shown height, so no row is left
        // although the margins do not cross.
        QTest::newRow("up and down meet") << 10 << 10 << 300 << 218;
    }
    void emptyTestRegionIsRefused() {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, up);
        QFETCH(int, down);
        auto dialog = makeDialog(kCommonName);
        QVERIFY(kozutest::writeJpeg(templatePath(), kozutest::plainPicture(850, 1100, Qt::white)));
        // The margins in the rows are chosen for a picture of 400 x 518, so the label gets its
        // size before the template is loaded.
        child<QLabel>(dialog.get(), "labelViewTest")->resize(400, 600);
        button(*dialog, "btnGetTestPic")->click();
        QCOMPARE(dialog->testPixmap()->size(), QSize(400, 518));
        for (const auto& margin :
             {std::make_pair("spLeftTest", left), std::make_pair("spRightTest", right),
              std::make_pair("spUpTest", up), std::make_pair("spDownTest", down)}) {
            auto* box = child<QSpinBox>(dialog.get(), margin.first);
            // A spin box cuts a value to its maximum without a word. The limit is raised first
            // where needed, or a margin such as 500 might arrive smaller and leave a region after
            // all.
            box->setMaximum(qMax(box->maximum(), margin.second));
            box->setValue(margin.second);
        }
        QSignalSpy mode(dialog.get(), &setting::sendTestMode);
        {
            kozutest::ModalBoxes boxes;
            button(*dialog, "btnGetTestPicRoi")->click();
            QCOMPARE(boxes.texts, QStringList{dialog->languageTexts().strTestRoiEmpty});
        }
        // A refused region sends no signal, and getScanTestRoi() goes on reporting that there is
        // none.
        QCOMPARE(mode.count(), 0);
        QRect roi;
        QVERIFY(!dialog->getScanTestRoi(roi));
    }

    void testModeSwitchWritesAndTells() {
        auto dialog = makeDialog(kCommonName);
        auto* check = child<QCheckBox>(dialog.get(), "chTestMode");
        // Checked from the start because init() wrote Yes to the ini file. The first click
        // therefore switches the mode off.
        QVERIFY(check->isChecked());
        dialog->show();
        QSignalSpy mode(dialog.get(), &setting::sendTestMode);
        // The test sends real mouse events, so the dialog is shown and the box's page made current
        // first.
        child<QTabWidget>(dialog.get(), "tabWi")
            ->setCurrentWidget(child(dialog.get(), "tabScanTest"));
        // Aimed at the left end, where the tick mark is. A check box reacts on its mark and text
        // only, and the middle of a wide one may lie beyond both.
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(5, check->height() / 2));
        QCOMPARE(mode.count(), 1);
        QCOMPARE(mode.at(0).at(0).toBool(), false);
        QCOMPARE(QSettings(m_mainIni, QSettings::IniFormat).value("Test/IsTestModel").toString(),
                 QStringLiteral("No"));
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(5, check->height() / 2));
        // The second click undoes the first: the signal carries true and the file says Yes again,
        // so the ini file follows the box in both directions.
        QCOMPARE(mode.count(), 2);
        QCOMPARE(mode.at(1).at(0).toBool(), true);
        QCOMPARE(QSettings(m_mainIni, QSettings::IniFormat).value("Test/IsTestModel").toString(),
                 QStringLiteral("Yes"));
    }
};

// Runs the functions under private slots, with a matching _data function supplying the rows; the
// helpers under plain private are not taken for tests. The moc output is included after the class
// because Q_OBJECT stands in a .cpp file.
QTEST_MAIN(SettingPreviewTest)
#include "setting_preview_test.moc"
