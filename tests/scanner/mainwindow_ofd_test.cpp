// The main window's OFD button on the offscreen platform: what it refuses,
// an export of a scan's pictures with the box that names the package, a
// failed export shown as such with the user's folder left alone, and scans
// whose first pictures are named alike up to their first dot.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "setting.h"
#include "testpictures.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::u8;

// Clicks the OFD button of a real, shown MainWindow and checks the box that follows and exactly
// what lies in the output folder. As init() and cleanup() give a test row its own folder and
// window, the folder's entries come from that row alone. A test writes pictures, passes them to
// the window with scanned(), puts up a ModalBoxes and clicks, in that order. The package takes its
// name from the first picture, which the checks on file names rely on.
class MainWindowOfdTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;

    QAbstractButton* button() { return child<QAbstractButton>(window.get(), "btnOfd"); }
    QString outFile(const QString& name) { return folder->outFolder() + QLatin1Char('/') + name; }
    // Writes JPEG data whatever the name says, so "s.pdf" is a readable picture with the wrong
    // suffix.
    QString picture(const QString& name) {
        const QString file = outFile(name);
        kozutest::writeJpeg(file, kozutest::plainPicture(76, 38, Qt::red));
        return file;
    }
    // The scan job's result as the button reads it.
    void scanned(const QVector<QString>& files, const QString& first) {
        window->vecOutFilePaths = files;
        window->strScanFilePath = first;
    }
    // Hidden entries are included so that a leftover work folder or temporary file shows up. QDir
    // sorts by name by default, which lets a test compare the whole list.
    QStringList outEntries() {
        return QDir(folder->outFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("chinese"), 0);
        vonnCommon::setAutoShowJpg(QStringLiteral("no"));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(QString()));
        // The tests check the button with isVisible(), which is false for a child of a window that
        // was not shown.
        window->show();
    }
    void cleanup() {
        // The window goes before its folder. The settings dialog does not go with the window, so
        // it is hidden here.
        window.reset();
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
        folder.reset();
    }

    // For a missing first file the path follows the text directly, with no blank between; the
    // other rows expect the text alone.
    void refusedWithoutAPicture_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("text");
        const QString scanFirst = u8("请先扫描生成 /jpg/jpeg/tif/tiff 图片");
        QTest::newRow("no scan yet") << QString() << scanFirst;
        QTest::newRow("first file gone") << "gone.jpg" << scanFirst + "%1";
        QTest::newRow("PDF result") << "s.pdf" << scanFirst;
        QTest::newRow("upper-case suffix") << "x.JPG" << scanFirst;
    }
    void refusedWithoutAPicture() {
        QFETCH(QString, first);
        QFETCH(QString, text);
        QString firstPath;
        if (!first.isEmpty()) {
            // Only "gone.jpg" is left unwritten; its path is still passed on, as if the file had
            // been deleted after the scan.
            firstPath = first == QLatin1String("gone.jpg") ? outFile(first) : picture(first);
        }
        scanned(firstPath.isEmpty() ? QVector<QString>{} : QVector<QString>{firstPath}, firstPath);
        ModalBoxes boxes;
        button()->click();
        QTRY_COMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.titles, QStringList{u8("消息")});
        QCOMPARE(boxes.texts.at(0), text.contains("%1") ? text.arg(firstPath) : text);
        QVERIFY(button()->isVisible());
        QVERIFY(QDir(folder->outFolder()).entryList({QStringLiteral("ofd_*")}).isEmpty());
    }

    void exportNamesThePackage() {
        const QVector<QString> files = {picture(QStringLiteral("s_1.jpg")),
                                        picture(QStringLiteral("s_2.jpg"))};
        scanned(files, files.first());
        ModalBoxes boxes;
        button()->click();
        QTRY_COMPARE(boxes.texts.size(), 1);
        const QString package = outFile(QStringLiteral("ofd_s_1.ofd"));
        QCOMPARE(boxes.titles, QStringList{u8("文件生成在--> ")});
        QCOMPARE(boxes.texts, QStringList{package});
        QVERIFY(button()->isVisible());
        // The whole folder is compared, so any work folder left beside the package fails the test.
        QCOMPARE(outEntries(), (QStringList{"ofd_s_1.ofd", "s_1.jpg", "s_2.jpg"}));
        // Needs the `unzip` program on the path; "-Z1" prints the bare entry names, one to a line.
        // If it cannot be started, waitForFinished() returns false and the test fails here.
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package});
        QVERIFY(unzip.waitForFinished(30000));
        const QStringList entries =
            QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(entries.contains(QStringLiteral("Doc_0/Res/Image_2.jpg")));
        QVERIFY(entries.contains(QStringLiteral("Doc_0/Pages/Page_1/Content.xml")));
    }

    void failedExportIsShownAndTheUsersFolderStays() {
        // The good picture comes first and the broken one second, so the failure comes from a
        // later picture and not from the first one.
        const QString first = picture(QStringLiteral("a.jpg"));
        const QString broken = outFile(QStringLiteral("b.jpg"));
        QVERIFY(kozutest::writeGarbage(broken));
        // The user's own folder of the work folder's name.
        QVERIFY(QDir().mkpath(outFile(QStringLiteral("ofd_a"))));
        QFile mine(outFile(QStringLiteral("ofd_a/mine.txt")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        // Closed before the export, so the text is on disk and no open handle gets in the way.
        mine.close();

        scanned({first, broken}, first);
        ModalBoxes boxes;
        button()->click();
        QTRY_COMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.titles, QStringList{u8("文件生成失败")});
        // Just the start is compared: the package's path and a line break. The rest has to name
        // the broken picture, but its wording is left open.
        QVERIFY(boxes.texts.at(0).startsWith(outFile(QStringLiteral("ofd_a.ofd")) + '\n'));
        QVERIFY(boxes.texts.at(0).contains(broken));
        QVERIFY(!QFileInfo::exists(outFile(QStringLiteral("ofd_a.ofd"))));
        // Exactly the user's file must remain: an export that unpacked its work here would add
        // entries, and one that cleared up by name would delete it.
        QCOMPARE(QDir(outFile(QStringLiteral("ofd_a")))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("mine.txt")});
        QVERIFY(button()->isVisible());
    }

    void picturesNamedAlikeKeepTheirOwnPackages() {
        // Only the last suffix may be dropped: "scan.1.jpg" gives "ofd_scan.1.ofd". Cut at the
        // first dot, both would become "ofd_scan.ofd" and the second export would hit the first
        // one's package.
        for (const char* name : {"scan.1.jpg", "scan.2.jpg"}) {
            const QString file = picture(QLatin1String(name));
            scanned({file}, file);
            // A new recorder for each export, so the count starts from zero again.
            ModalBoxes boxes;
            button()->click();
            QTRY_COMPARE(boxes.texts.size(), 1);
        }
        // isFile() also rules out a folder of that name.
        QVERIFY(QFileInfo(outFile(QStringLiteral("ofd_scan.1.ofd"))).isFile());
        QVERIFY(QFileInfo(outFile(QStringLiteral("ofd_scan.2.ofd"))).isFile());
    }
};

QTEST_MAIN(MainWindowOfdTest)
#include "mainwindow_ofd_test.moc"
