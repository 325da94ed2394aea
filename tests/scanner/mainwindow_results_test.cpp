// The main window's local pictures and what it does with listed results, on
// the offscreen platform with the file dialogs answered by the test: a
// picture file opened from the disk (its colours, its preview, a file of the
// same name in the output folder), the save into a new folder, the delete
// with its question, and the copy of a file into place.
#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QGraphicsView>
#include <QImageWriter>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/core.hpp>

#include <memory>
#include <thread>

#include "common/vonncommon.h"
#include "filesizelimit.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "picturelist.h"
#include "protocol/protocolclient.h"
#include "setting.h"
#include "testpictures.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::u8;

namespace {

const QColor kLocalColour(210, 40, 30);
const QColor kOtherColour(20, 200, 40);

bool near(QRgb pixel, const QColor& colour) {
    const int tolerance = 12;
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

QString describe(QRgb pixel) {
    return QStringLiteral("(%1,%2,%3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A picture written in the format its name's suffix names.
bool writePicture(const QString& path, const QColor& colour) {
    QImageWriter writer(path, QFileInfo(path).suffix().toLower().toLatin1());
    writer.setQuality(95);
    return writer.write(kozutest::plainPicture(64, 48, colour));
}

}  // namespace

class MainWindowResultsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<QTemporaryDir> disk;
    std::unique_ptr<MainWindow> window;
    QString pictureAnswer;
    QString folderAnswer;
    QDateTime clock = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));

    QListWidget* list() { return child<QListWidget>(window.get(), "listWidgetImages"); }
    QString onDisk(const QString& name) { return disk->filePath(name); }
    QString outFile(const QString& name) { return folder->outFolder() + QLatin1Char('/') + name; }
    QString saveFolder(const QString& tail = QString()) {
        return onDisk(QStringLiteral("chosen/Scan_output_20260102_030405") + tail);
    }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("chinese"), 0);
        disk = std::make_unique<QTemporaryDir>();
        QDir(disk->path()).mkdir(QStringLiteral("chosen"));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        window->resize(1000, 700);
        pictureAnswer.clear();
        folderAnswer = onDisk(QStringLiteral("chosen"));
        window->setFileDialogs([this](QWidget*) { return pictureAnswer; },
                               [this](QWidget*) { return folderAnswer; });
        window->setSaveClock([this]() { return clock; });
    }
    void cleanup() {
        window.reset();
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
        disk.reset();
        folder.reset();
    }

    // --- Opening a local picture ------------------------------------------------

    // Whatever the kind or the case of the suffix, the list, the thumbnail and
    // the preview show the picture's own colours; the preview reads the
    // local file even when the output folder holds one of the same name.
    void localPictureIsListedAndShownInItsColours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("turnable");
        QTest::newRow("jpg") << "a.jpg" << true;
        QTest::newRow("JPG") << "b.JPG" << false;
        QTest::newRow("jpeg") << "c.jpeg" << true;
        QTest::newRow("png") << "d.png" << false;
        QTest::newRow("PNG") << "e.PNG" << false;
        QTest::newRow("bmp") << "f.bmp" << false;
        QTest::newRow("tif") << "g.tif" << false;
        QTest::newRow("tiff") << "h.tiff" << false;
        QTest::newRow("TIFF") << "i.TIFF" << false;
    }
    void localPictureIsListedAndShownInItsColours() {
        QFETCH(QString, name);
        QFETCH(bool, turnable);
        QVERIFY(writePicture(onDisk(name), kLocalColour));
        QVERIFY(writePicture(outFile(name), kOtherColour));
        pictureAnswer = onDisk(name);
        ModalBoxes boxes;
        window->on_btnOpenFile_clicked();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));

        QVERIFY(window->localPictureMode());
        QCOMPARE(window->listImageNames, QList<QString>{name});
        QCOMPARE(window->listCodeNames, QList<QString>{u8("原始图")});
        QCOMPARE(window->listPreImagesMats.size(), 1);
        QCOMPARE(window->listPreImagesMats.first().cols, 64);
        const cv::Vec3b listed = window->listPreImagesMats.first().at<cv::Vec3b>(10, 10);
        QVERIFY2(near(qRgb(listed[0], listed[1], listed[2]), kLocalColour),
                 qPrintable(describe(qRgb(listed[0], listed[1], listed[2]))));
        QCOMPARE(list()->count(), 1);
        const QImage thumbnail = list()->item(0)->icon().pixmap(55, 70).toImage();
        QVERIFY2(near(thumbnail.pixel(20, 20), kLocalColour),
                 qPrintable(describe(thumbnail.pixel(20, 20))));
        QCOMPARE(child<QPushButton>(window.get(), "btnLeftFlip")->isEnabled(), turnable);
        QCOMPARE(child<QPushButton>(window.get(), "btnRIghtFlip")->isEnabled(), turnable);

        // Shown at once, and again after a click on the thumbnail.
        QVERIFY(window->picItem != nullptr);
        QVERIFY2(near(window->qImageSrc.pixel(10, 10), kLocalColour),
                 qPrintable(describe(window->qImageSrc.pixel(10, 10))));
        window->qImageSrc = QImage();
        window->on_listWidgetImages_itemClicked(list()->item(0));
        QVERIFY2(near(window->qImageSrc.pixel(10, 10), kLocalColour),
                 qPrintable(describe(window->qImageSrc.pixel(10, 10))));
        QVERIFY(!window->pixmapSrc.isNull());
    }

    void openFailuresAndASecondOpen() {
        ModalBoxes boxes;
        // Cancelled dialog.
        window->on_btnOpenFile_clicked();
        QCOMPARE(boxes.titles, QStringList{u8("警告")});
        QCOMPARE(boxes.texts, QStringList{u8("打开图片失败")});
        QVERIFY(!window->localPictureMode());

        // A file no reader takes: the list is empty, the mode set.
        QVERIFY(kozutest::writeGarbage(onDisk("bad.jpg")));
        pictureAnswer = onDisk("bad.jpg");
        window->on_btnOpenFile_clicked();
        QTRY_COMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.last(), u8("打开图片失败"));
        QVERIFY(window->localPictureMode());
        QVERIFY(window->listPreImagesMats.isEmpty());
        QCOMPARE(list()->count(), 0);

        // A second picture replaces the first; the first file stays.
        QVERIFY(writePicture(onDisk("one.png"), kLocalColour));
        QVERIFY(writePicture(onDisk("two.png"), kOtherColour));
        QVERIFY(window->startImageProcLocal(onDisk("one.png")));
        QVERIFY(window->startImageProcLocal(onDisk("two.png")));
        QCOMPARE(window->listImageNames, QList<QString>{"two.png"});
        QCOMPARE(list()->count(), 1);
        QVERIFY(QFileInfo::exists(onDisk("one.png")));
        QCOMPARE(boxes.texts.size(), 2);
    }

    // The file is read while the window goes on handling events: an open
    // of another picture meanwhile wins, and the first read, when it ends,
    // changes nothing of what the later one listed.
    void anOpenDuringAReadWins() {
        // Large enough that its reading outlasts the timer below.
        QImage big(6000, 6000, QImage::Format_RGB888);
        big.fill(kOtherColour);
        QVERIFY(big.save(onDisk("big.png")));
        QVERIFY(writePicture(onDisk("small.png"), kLocalColour));
        ModalBoxes boxes;
        bool secondListed = false;
        bool ranDuringRead = false;
        bool reading = true;
        QTimer::singleShot(0, window.get(), [&]() {
            ranDuringRead = reading;
            secondListed = window->startImageProcLocal(onDisk("small.png"));
        });
        const bool firstListed = window->startImageProcLocal(onDisk("big.png"));
        reading = false;
        QVERIFY(ranDuringRead);
        QVERIFY(!firstListed);
        QVERIFY(secondListed);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
        QCOMPARE(window->listImageNames, QList<QString>{"small.png"});
        QCOMPARE(window->listPreImagesMats.size(), 1);
        QCOMPARE(window->listPreImagesMats.first().cols, 64);
        QCOMPARE(list()->count(), 1);
        QVERIFY2(near(window->qImageSrc.pixel(10, 10), kLocalColour),
                 qPrintable(describe(window->qImageSrc.pixel(10, 10))));
    }

    // --- Save ----------------------------------------------------------------------

    void saveWithNothingToSave() {
        ModalBoxes boxes;
        window->on_btnSaveFile_clicked();
        QCOMPARE(boxes.texts, QStringList{u8("无文件")});

        // A PDF result is a file of its own: no box, no folder.
        QVERIFY(writePicture(onDisk("p.png"), kLocalColour));
        QVERIFY(window->startImageProcLocal(onDisk("p.png")));
        window->dstFileSuffix = QStringLiteral("pdf");
        window->on_btnSaveFile_clicked();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(QDir(onDisk("chosen")).isEmpty());

        // A cancelled folder dialog makes nothing.
        window->dstFileSuffix = QStringLiteral("png");
        folderAnswer.clear();
        window->on_btnSaveFile_clicked();
        QTRY_COMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.titles.last(), u8("消息"));
        QCOMPARE(boxes.texts.last(), u8("保存失败"));
        QVERIFY(QDir(onDisk("chosen")).isEmpty());
    }

    // Entries made by the client's processing and processed pictures are
    // written at quality 100 into the click's folder; the listed file is
    // not. A second save in the same second gets a folder of its own.
    void saveWritesTheChangedPictures() {
        QVERIFY(writePicture(onDisk("page.jpg"), kLocalColour));
        QVERIFY(window->startImageProcLocal(onDisk("page.jpg")));
        // A matrix of the client's processing, in B, G, R order, and a grey
        // one.
        cv::Mat bgr(30, 40, CV_8UC3, cv::Scalar(30, 40, 210));
        cv::Mat grey(30, 40, CV_8UC1, cv::Scalar(77));
        window->intoList(QStringLiteral("cv_1"), QStringLiteral("colour.png"), bgr, 1, -1);
        window->intoList(QStringLiteral("cv_2"), QStringLiteral("grey.jpg"), grey, 2, -1);
        // The listed picture after an adjustment.
        const QImage adjusted = kozutest::plainPicture(50, 20, kOtherColour);
        window->listQImages[0] = adjusted;
        window->listCurImageNames[0] = QStringLiteral("light-contrast-page.jpg");

        ModalBoxes boxes;
        window->on_btnSaveFile_clicked();
        QCOMPARE(boxes.texts, QStringList{u8("图片保存在-->") + saveFolder()});
        QCOMPARE(QDir(saveFolder()).entryList(QDir::Files, QDir::Name),
                 QStringList({"colour.png", "grey.jpg", "light-contrast-page.jpg"}));
        const QImage colour(saveFolder("/colour.png"));
        QCOMPARE(colour.pixel(5, 5), qRgb(210, 40, 30));
        QVERIFY(QImage(saveFolder("/grey.jpg")).isGrayscale());
        // Quality 100: the same bytes as the writer makes at that quality.
        QBuffer expected;
        expected.open(QIODevice::WriteOnly);
        QImageWriter writer(&expected, "jpg");
        writer.setQuality(100);
        QVERIFY(writer.write(adjusted));
        QCOMPARE(contents(saveFolder("/light-contrast-page.jpg")), expected.data());

        // Same second: a folder of its own; the first one's files stay.
        const QByteArray first = contents(saveFolder("/colour.png"));
        QVERIFY(writeBytes(saveFolder("/colour.png"), "mine"));
        window->on_btnSaveFile_clicked();
        QTRY_COMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.last(), u8("图片保存在-->") + saveFolder("_2"));
        QCOMPARE(contents(saveFolder("/colour.png")), QByteArray("mine"));
        QCOMPARE(contents(saveFolder("_2/colour.png")), first);
    }

    void saveFailuresAreReported() {
        QVERIFY(writePicture(onDisk("page.png"), kLocalColour));
        QVERIFY(window->startImageProcLocal(onDisk("page.png")));
        window->intoList(QStringLiteral("cv_1"), QStringLiteral("odd.nope"),
                         cv::Mat(10, 10, CV_8UC3, cv::Scalar(1, 2, 3)), 1, -1);
        window->intoList(QStringLiteral("cv_2"), QStringLiteral("fine.png"),
                         cv::Mat(10, 10, CV_8UC3, cv::Scalar(1, 2, 3)), 2, -1);
        ModalBoxes boxes;

        // A picture that cannot be written is named; the others are written.
        window->on_btnSaveFile_clicked();
        QCOMPARE(boxes.texts, QStringList{u8("保存失败") + '\n' + saveFolder("/odd.nope")});
        QVERIFY(QFileInfo::exists(saveFolder("/fine.png")));
        QVERIFY(!QFileInfo::exists(saveFolder("/odd.nope")));

        // A folder that cannot be made.
        folderAnswer = onDisk("missing/deeper");
        window->on_btnSaveFile_clicked();
        QTRY_COMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.last(),
                 u8("保存失败") + ' ' + onDisk("missing/deeper/Scan_output_20260102_030405"));
        QVERIFY(!QFileInfo::exists(onDisk("missing")));
    }

    // --- Delete --------------------------------------------------------------------

    void deleteAsksAndEmptiesOnlyTheList_data() {
        QTest::addColumn<QString>("answer");  // a button's label, or empty: Esc
        QTest::addColumn<bool>("emptied");
        QTest::newRow("yes") << u8("是") << true;
        QTest::newRow("no") << u8("否") << false;
        QTest::newRow("cancel") << u8("取消") << false;
        QTest::newRow("closed") << QString() << false;
    }
    void deleteAsksAndEmptiesOnlyTheList() {
        QFETCH(QString, answer);
        QFETCH(bool, emptied);
        QVERIFY(writePicture(onDisk("keep.png"), kLocalColour));
        QVERIFY(window->startImageProcLocal(onDisk("keep.png")));
        QStringList labels;
        ModalBoxes boxes([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                labels << button->text();
                if (button->text() == answer) {
                    button->click();
                    return;
                }
            }
            QTest::keyClick(box, Qt::Key_Escape);
        });
        window->on_btnDelFiles_clicked();
        QCOMPARE(boxes.titles, QStringList{u8("警告")});
        QCOMPARE(boxes.texts, QStringList{u8("确定要清空照片吗?")});
        if (answer.isEmpty()) {
            labels.sort();
            QStringList wanted{u8("是"), u8("否"), u8("取消")};
            wanted.sort();
            QCOMPARE(labels, wanted);
        }
        QCOMPARE(window->listImageNames.isEmpty(), emptied);
        QCOMPARE(list()->count(), emptied ? 0 : 1);
        QVERIFY(QFileInfo::exists(onDisk("keep.png")));
    }

    // --- A conversion that cannot create its file ------------------------------------

    // The scan task's conversion (through the protocol client, from a pool
    // thread) and the settings dialog's conversion report the file; the main
    // window shows the warning box on the GUI thread with the path, in the
    // window's language (Chinese here).
    void cannotOpenFileWarningIsShownByTheWindow() {
        QVERIFY(window->pProtocolClient != nullptr);
        QVERIFY(window->pSetting != nullptr);
        const QString where = onDisk(QStringLiteral("p1.pdf"));
        QThread* boxThread = nullptr;
        ModalBoxes boxes([&boxThread](QMessageBox* box) {
            boxThread = box->thread();
            ModalBoxes::pressEscape(box);
        });
        protocolClient* client = window->pProtocolClient;
        std::thread sender([client, where]() { emit client->sendCannotOpenFile(where); });
        sender.join();
        QTRY_COMPARE(boxes.titles, QStringList{u8("写入文件")});
        QCOMPARE(boxes.texts, QStringList{u8("无法打开文件:\n") + where});
        QCOMPARE(boxThread, qApp->thread());

        emit window->pSetting->sigCannotOpenFile(where);
        QCOMPARE(boxes.titles.size(), 2);
        QCOMPARE(boxes.texts.last(), u8("无法打开文件:\n") + where);
    }

    // --- Copy into place -----------------------------------------------------------

    void copyFileToPathCases_data() {
        QTest::addColumn<QString>("dst");  // relative to the disk; "\\" as written
        QTest::addColumn<bool>("cover");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("copy");       // where the source's bytes must be
        QTest::addColumn<QString>("untouched");  // a file that keeps "old"
        QTest::newRow("file, cover") << "dir/doc.ofd" << true << true << "dir/doc.ofd"
                                     << "";
        QTest::newRow("file, no cover") << "dir/doc.ofd" << false << false << ""
                                        << "dir/doc.ofd";
        QTest::newRow("other file, cover") << "dir/x.bin" << true << true << "dir/x.bin"
                                           << "";
        QTest::newRow("folder, cover") << "dir" << true << true << "dir/doc.ofd"
                                       << "";
        QTest::newRow("folder, no cover") << "dir" << false << false << ""
                                          << "dir/doc.ofd";
        QTest::newRow("new in folder") << "empty" << false << true << "empty/doc.ofd"
                                       << "";
        QTest::newRow("backslashes") << "dir\\" << true << true << "dir/doc.ofd"
                                     << "";
        QTest::newRow("folder of the source") << "src" << false << true << "src/doc.ofd"
                                              << "";
        QTest::newRow("missing target") << "none" << true << false << ""
                                        << "dir/doc.ofd";
    }
    void copyFileToPathCases() {
        QFETCH(QString, dst);
        QFETCH(bool, cover);
        QFETCH(bool, result);
        QFETCH(QString, copy);
        QFETCH(QString, untouched);
        for (const char* sub : {"src", "dir", "empty"}) {
            QVERIFY(QDir(disk->path()).mkpath(QString::fromLatin1(sub)));
        }
        QVERIFY(writeBytes(onDisk("src/doc.ofd"), "new document"));
        QVERIFY(writeBytes(onDisk("dir/doc.ofd"), "old"));
        QVERIFY(writeBytes(onDisk("dir/x.bin"), "old"));
        QString target = disk->path() + QLatin1Char('/') + dst;
        if (dst.endsWith(QLatin1Char('\\'))) {
            // The whole path written with backslashes.
            target = disk->path() + QLatin1Char('/') + dst.chopped(1);
            target.replace('/', '\\');
        }
        QCOMPARE(window->copyFileToPath(onDisk("src/doc.ofd"), target, cover), result);
        if (!copy.isEmpty()) {
            QCOMPARE(contents(onDisk(copy)), QByteArray("new document"));
        }
        if (!untouched.isEmpty()) {
            QCOMPARE(contents(onDisk(untouched)), QByteArray("old"));
        }
        QVERIFY(!QFileInfo::exists(onDisk("none")));
        // Nothing but the expected files: no temporary file left.
        QCOMPARE(QDir(onDisk("dir")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({"doc.ofd", "x.bin"}));
    }

    void copyFileToPathFailuresLoseNothing() {
        QVERIFY(QDir(disk->path()).mkpath("dir"));
        QVERIFY(writeBytes(onDisk("dir/doc.ofd"), "old"));
        QCOMPARE(window->copyFileToPath(onDisk("gone.ofd"), onDisk("dir"), true), false);
        QCOMPARE(window->copyFileToPath(onDisk("dir"), onDisk("dir"), true), false);

        // A copy that does not fit on the disk leaves the old file.
        QVERIFY(QDir(disk->path()).mkpath("big"));
        QVERIFY(writeBytes(onDisk("big/doc.ofd"), QByteArray(256 * 1024, 'x')));
        {
            kozutest::FileSizeLimit full(64 * 1024);
            QCOMPARE(window->copyFileToPath(onDisk("big/doc.ofd"), onDisk("dir"), true), false);
            QCOMPARE(window->copyFileToPath(onDisk("big/doc.ofd"), onDisk("dir/doc.ofd"), true),
                     false);
        }
        QCOMPARE(contents(onDisk("dir/doc.ofd")), QByteArray("old"));
        QCOMPARE(QDir(onDisk("dir")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.ofd"});
    }
};

QTEST_MAIN(MainWindowResultsTest)
#include "mainwindow_results_test.moc"
