// A 1200 dpi scan from the main window's scan button against the simulated
// device of the single-scan family, with the protocol client's scan task: the
// files listed and left in the output folder, the one box that tells the user
// (in Russian here) when the enlargement was not made, and the attribute
// table's size, which is that of the file in the output folder. The Windows
// flavour's image tool lies beside this test as beside the program; fakes
// stand for a tool that is missing, fails or hangs. Opens sockets: run it
// inside a network namespace of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/enlargenotice.h"
#include "protocol/postscan.h"
#include "protocol/protocolclient.h"
#include "scannerprofile.h"
#include "setting.h"
#include "simdevice.h"
#include "simrule.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::ScannerProfile;
using kozutest::SimRule;
using kozutest::u8;

namespace {

constexpr bool kWindowsFlavour = KOZU_WINDOWS_BUILD;
constexpr quint16 kGetFileType = 0x0305;
// The bound of a fake image tool that hangs.
constexpr int kFakeToolWaitMs = 1500;
// An A6 page of the simulated device at 600 dpi, and enlarged.
const QSize kA6At600(2480, 3496);
const QSize kA6At1200(4960, 6992);
// The window's language in this test.
const QString kLanguage = QStringLiteral("russian");

enum AttributeRow { kNameRow = 1, kHeightRow = 2, kWidthRow = 3 };

}  // namespace

class MainWindowScan1200DeviceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kozutest::SimDevice> sim;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir work;
    QString deviceInfo;

    QString format;

    KozuScannerParam* record() { return window->scanParamEn(); }
    void useCase(KozuScannerParam* param) {
        param->OriginalSource = QStringLiteral("platen");
        param->NextScanDialog = false;
        param->Resolution = 1200;
        param->ColorMode = QStringLiteral("grayscale");
        param->OriginalSize = QStringLiteral("a6");
        param->FileName = QStringLiteral("page");
        param->FileFormat = format;
    }
    void press() { QTest::mouseClick(child<QPushButton>(window.get(), "btnScan"), Qt::LeftButton); }
    QString tableValue(int row) {
        auto* table = child<QTableView>(window.get(), "tableViewImages");
        return table->model()->columnCount() < 2 ? QString()
                                                 : table->model()->index(row, 1).data().toString();
    }
    QStringList outputFiles() {
        return QDir(folder->outFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString launcher() const {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/magick/magick.exe");
    }
    QString fakeTool(const QByteArray& script) {
        const QString path = work.filePath(QStringLiteral("fake tool"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script) < 0) {
            return QString();
        }
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(work.isValid());
        // The image tool's working copies go under this test's own folder.
        qputenv("TMPDIR", QFile::encodeName(work.path()));
        sim = std::make_unique<kozutest::SimDevice>();
        QVERIFY2(sim->isListening(), qPrintable(sim->errorString()));
        deviceInfo = QStringLiteral("net;Norvale.RLU-QJ8.A1;") + sim->address();
        vonnCommon::setDeviceInfo(deviceInfo);
        // The protocol client takes its language once, when it is made.
        vonnCommon::setLanguageShow(kLanguage);
    }
    void cleanupTestCase() { sim.reset(); }

    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(kLanguage, 0);
        vonnCommon::setAutoShowJpg(QStringLiteral("yes"));
        window = std::make_unique<MainWindow>();
        QVERIFY(window->init(deviceInfo));
        vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
        vonnCommon::setShowAllDevices(QStringLiteral("NO"));
#if KOZU_WINDOWS_BUILD
        vonnCommon::setIsIDScan(QStringLiteral("no"));
#endif
        window->show();
        window->getPicName(QString(), PicNameInfos{true, true, true});
        // The settings dialog sets itself up for the device and sends its
        // record then: the case's values go into whichever record is used.
        QTRY_VERIFY_WITH_TIMEOUT(setting::getInstanceEx()->isSkarnFamily(), 10000);
        connect(setting::getInstanceEx(), &setting::sendScanSetting, window.get(),
                [this](pScannerParam param, pScannerParam) { useCase(param); });
        format = QStringLiteral("jpeg");
        useCase(record());
        QVERIFY(sim->clearRules());
    }
    void cleanup() {
        setting::getInstanceEx()->hide();
        window.reset();
        folder.reset();
    }

    // Each case: the format asked for, the image tool (Windows flavour;
    // empty: the launcher beside this program, "absent": none there), whether
    // the device's last file does not decode, and whether the enlargement is
    // made.
    void onlyAnEnlargementNotMadeIsTold_data() {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<bool>("brokenPage");
        QTest::addColumn<bool>("enlarged");
        QTest::newRow("jpeg enlarged") << "jpeg" << QByteArray() << false << true;
        QTest::newRow("tiff enlarged") << "tiff" << QByteArray() << false << true;
        QTest::newRow("page does not decode") << "jpeg" << QByteArray() << true << false;
        if (kWindowsFlavour) {
            QTest::newRow("tool missing") << "jpeg" << QByteArray("absent") << false << false;
            QTest::newRow("tool missing, pdf") << "pdf" << QByteArray("absent") << false << false;
            QTest::newRow("tool fails")
                << "jpeg" << QByteArray("\"$KOZU_LAUNCHER\" \"$@\"\nexit 3\n") << false << false;
            QTest::newRow("tool hangs")
                << "jpeg" << QByteArray("exec sleep 60\n") << false << false;
        }
    }
    void onlyAnEnlargementNotMadeIsTold() {
        QFETCH(QString, wanted);
        QFETCH(QByteArray, tool);
        QFETCH(bool, brokenPage);
        QFETCH(bool, enlarged);
        qputenv("KOZU_LAUNCHER", QFile::encodeName(launcher()));
        QString program;
        if (tool == "absent") {
            program = work.filePath(QStringLiteral("absent/magick.exe"));
        } else if (!tool.isEmpty()) {
            program = fakeTool(tool);
            QVERIFY(!program.isEmpty());
        }
        protocolClient* client = protocolClient::getInstance(QString());
        client->setImageTool(program);
        client->setImageToolWaitMs(tool.contains("sleep") ? kFakeToolWaitMs : 0);
        if (brokenPage) {
            // The device's second file is no picture at all.
            const QStringList names{QStringLiteral("SCAN_0001.jpg"),
                                    QStringLiteral("SCAN_0002.jpg")};
            QVERIFY(sim->setScanner(ScannerProfile().pages(2).fileNames(names)));
            QVERIFY(sim->addRule(SimRule(kGetFileType).nth(2).once().file(5000, names.at(1))));
        } else {
            QVERIFY(sim->setScanner(ScannerProfile().pages(1)));
        }
        format = wanted;
        useCase(record());
        ModalBoxes boxes;
        press();

        // What the job lists is in the output folder, or (Windows flavour,
        // enlarged) a 600 dpi copy of a file there.
        const QVector<QString> listed = window->scanFiles();
        QVERIFY(!listed.isEmpty());
        for (const QString& file : listed) {
            QVERIFY2(outputFiles().contains(QFileInfo(file).fileName()), qPrintable(file));
        }
        if (!enlarged) {
            QCOMPARE(listed.size(), outputFiles().size());
            for (const QString& file : listed) {
                QCOMPARE(QFileInfo(file).absolutePath(),
                         QFileInfo(folder->outFolder()).absoluteFilePath());
            }
        }

        // One box in the user's language, only when the enlargement was not
        // made; it names a missing tool.
        const QString missing = tool == "absent" ? program : QString();
        // A TIFF or PDF asked for of the Windows flavour stays the device's
        // JPEG pages, and the box says so.
        const auto kept = kWindowsFlavour && wanted != QLatin1String("jpeg")
                              ? kozu::scanner::KeptPages::DeviceJpeg
                              : kozu::scanner::KeptPages::AsAsked;
        const QString notice = kozu::scanner::dpi1200NotMadeNotice(
            kozu::scanner::textLanguageFor(kLanguage), missing, kept);
        if (enlarged) {
            QCOMPARE(boxes.texts, QStringList());
        } else {
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY2(boxes.texts.first().startsWith(notice), qPrintable(boxes.texts.first()));
            if (brokenPage) {
                // The list cannot show the page that does not decode: its
                // warning says so in the same box.
                QCOMPARE(boxes.titles.first(), u8("предупреждение"));
                QVERIFY(boxes.texts.first().contains(QFileInfo(listed.last()).fileName()));
            } else {
                QCOMPARE(boxes.titles.first(), u8("Подсказка"));
                QCOMPARE(boxes.texts.first(), notice);
            }
        }

        // The pages in the output folder: 1200 dpi, or kept at 600 dpi.
        const QSize page = enlarged ? kA6At1200 : kA6At600;
        for (const QString& name : outputFiles()) {
            if (brokenPage && name == QFileInfo(listed.last()).fileName()) {
                continue;
            }
            QCOMPARE(kozu::scanner::postscan::picturePixelSize(folder->outFolder() +
                                                               QLatin1Char('/') + name),
                     page);
        }
        if (brokenPage) {
            return;  // nothing is listed
        }
        // The table: the pixel size of the listed picture's file in the
        // output folder, read from that file.
        QTRY_VERIFY_WITH_TIMEOUT(!tableValue(kNameRow).isEmpty(), 20000);
        const QString shown = folder->outFolder() + QLatin1Char('/') + tableValue(kNameRow);
        const QSize file = kozu::scanner::postscan::picturePixelSize(shown);
        QCOMPARE(file, page);
        QCOMPARE(tableValue(kWidthRow), QString::number(file.width()));
        QCOMPARE(tableValue(kHeightRow), QString::number(file.height()));
    }
};

QTEST_MAIN(MainWindowScan1200DeviceTest)
#include "mainwindow_scan1200_device_test.moc"
