// The main window on the offscreen platform, started without a device: its
// form per build flavour, construction and set-up, languages and skins, the
// frame, its ini settings, the scan-setting templates and the close handling.
#include <QAbstractButton>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <memory>

#include "common/vonncommon.h"
#include "look/skinsheets.h"
#include "mainwindow.h"
#include "mainwindowgeometry.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "scanset/scansetini.h"
#include "setting.h"

using kozutest::child;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::u8;

namespace {

#if KOZU_WINDOWS_BUILD
// How many close attempts are refused during a scan before one goes through: here the fiftieth
// closes the window, in the other build the third.
constexpr int kCloseRefusals = 49;
#else
constexpr int kCloseRefusals = 2;
#endif

// A scan task on the global thread pool that runs until it is asked to stop.
struct StandInScan {
    // Atomic because the pool thread reads it while the GUI thread sets it.
    std::atomic<bool> stop{false};
    // Counts the calls of the canceller, which tells a refused close (0) from the one that goes
    // through (1).
    std::atomic<int> cancelRequests{0};
    // Copies of a QFuture refer to the same task, so the window and the test watch one and the
    // same run.
    QFuture<void> task;

    // The task uses this object through its captured pointer, so the object has to outlive it.
    // maxMs ends the loop even if nobody sets stop; a stop is noticed within about one 5 ms sleep.
    void start(int maxMs) {
        task = QtConcurrent::run([this, maxMs] {
            QElapsedTimer running;
            running.start();
            while (!stop && running.elapsed() < maxMs) {
                QThread::msleep(5);
            }
        });
    }
    // The function given to the window. It counts first and stops second, so the count is already
    // right when the task is seen to end. It also holds a pointer to this object.
    std::function<void()> canceller() {
        return [this] {
            ++cancelRequests;
            stop = true;
        };
    }
};

}  // namespace

// Each test gets its own program folder with ini files, Chinese and skin 0 from init(). It may
// then change the store or the ini files, and only afterwards builds the window, because the
// constructor reads language and skin and init() reads the files. Tests of the bare form or of
// parsing construct MainWindow directly; the others go through started().
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Made anew for each test and data row, so edits and removed files do not reach the next one.
    std::unique_ptr<ProgramFolder> folder;

    // A window of the current store, set up without a device; false when the
    // set-up failed.
    std::unique_ptr<MainWindow> started(bool* ok = nullptr) {
        // The window is returned even when its set-up failed, so that a test can still read its
        // texts; success is told only through ok. No device is named, hence the empty string.
        auto window = std::make_unique<MainWindow>();
        const bool done = window->init(QString());
        if (ok) {
            *ok = done;
        }
        return window;
    }

private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(QStringLiteral("chinese"), 0);
    }
    // The settings dialog is a shared instance that a test may have left open, so it is hidden
    // here and not with the window.
    void cleanup() {
        if (setting* dialog = setting::getInstanceEx()) {
            dialog->hide();
        }
        folder.reset();
    }

    // --- The form -------------------------------------------------------------------

    void formTree() {
        // Only the constructor runs, without init(), so the texts are still the form's own and no
        // translation has replaced them.
        MainWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window.windowTitle(), u8("扫描客户端"));
        QVERIFY(!window.windowIcon().isNull());
        QCOMPARE(window.iconSize(), QSize(30, 30));
        QCOMPARE(window.font().pointSize(), 8);
        QCOMPARE(window.centralWidget()->objectName(), QStringLiteral("cw"));

        struct Widget {
            const char* name;
            const char* type;
        };
        // The other tests find widgets by these names, and the match is letter for letter,
        // btnRIghtFlip and labeLight included.
        const Widget widgets[] = {
            {"wiTitle", "QWidget"},
            {"laTitleName", "QLabel"},
            {"laTitleTxt", "QLabel"},
            {"btnMin", "QPushButton"},
            {"btnMax", "QPushButton"},
            {"btnQuit", "QPushButton"},
            {"wiBtn", "QWidget"},
            {"btnSet", "QToolButton"},
            {"btnOpenCfg", "QToolButton"},
            {"btnSaveCfg", "QToolButton"},
            {"btnOfd", "QToolButton"},
            {"btnOcr", "QToolButton"},
            {"btnSaveFile", "QToolButton"},
            {"btnOpenFile", "QToolButton"},
            {"btnDelFiles", "QToolButton"},
            {"gbShowPic", "QGroupBox"},
            {"groupBox_3", "QGroupBox"},
            {"labelScaling", "QLabel"},
            {"btnLeftFlip", "QPushButton"},
            {"btnRIghtFlip", "QPushButton"},
            {"btnReset", "QPushButton"},
            {"labeLight", "QLabel"},
            {"hSliderLight", "QSlider"},
            {"labelSharpness", "QLabel"},
            {"hSliderSharpness", "QSlider"},
            {"graphicsView", "QGraphicsView"},
            {"groupBox_7", "QGroupBox"},
            {"gbPicAttr1", "QGroupBox"},
            {"tableViewImages", "QTableView"},
            {"groupBox", "QGroupBox"},
            {"listWidgetImages", "QListWidget"},
            {"groupBox_6", "QGroupBox"},
            {"groupBox_4", "QGroupBox"},
            {"textEditPicPath", "QTextEdit"},
            {"btnPicPath", "QPushButton"},
            {"progressBarScan", "QProgressBar"},
            {"btnScan", "QPushButton"},
            {"btnCancelScan", "QPushButton"},
            {"groupBox_2", "QGroupBox"},
            {"tePageSizePlaten", "QTextEdit"},
            {"lineWorkStatus", "QLineEdit"},
            {"lineErrorStatus", "QLineEdit"},
            {"lineCartridgesStatus", "QLineEdit"},
            {"teTrayStatus", "QTextEdit"},
            {"lineEditScanTime", "QLineEdit"},
            {"laVer", "QLabel"},
            {"btnScanSet", "QPushButton"},
            {"btnPort", "QPushButton"},
            {"btnAbout", "QPushButton"},
            {"btnClose", "QPushButton"},
        };
        for (const Widget& w : widgets) {
            QWidget* found = child(&window, w.name);
            QVERIFY2(found, w.name);
            // Compares the exact class. A subclass put in its place would still pass the lookup
            // but fail here.
            QCOMPARE(QString::fromLatin1(found->metaObject()->className()),
                     QString::fromLatin1(w.type));
        }

        // Sizes that the frame, the skins and the layout rely on.
        for (const char* name : {"btnMin", "btnMax", "btnQuit"}) {
            // Minimum and maximum are equal, which fixes the title buttons at 24 by 24 whatever
            // the layout does.
            QCOMPARE(child(&window, name)->minimumSize(), QSize(24, 24));
            QCOMPARE(child(&window, name)->maximumSize(), QSize(24, 24));
        }
        QCOMPARE(child(&window, "laTitleName")->maximumSize(), QSize(30, 29));
        QCOMPARE(child(&window, "btnLeftFlip")->maximumSize(), QSize(40, 40));
        QCOMPARE(child(&window, "wiBtn")->maximumWidth(), 150);
        QCOMPARE(child(&window, "listWidgetImages")->maximumWidth(), 300);
        QCOMPARE(child(&window, "wiTitle")->minimumHeight(), 40);
        QCOMPARE(child(&window, "btnScan")->minimumHeight(), 55);
        QCOMPARE(child(&window, "btnScan")->maximumHeight(), 80);
        for (const char* name : {"btnSet", "btnOpenCfg", "btnSaveCfg", "btnOfd", "btnOcr",
                                 "btnSaveFile", "btnOpenFile", "btnDelFiles"}) {
            // The tool buttons may grow with the window, but only from 41 to 55 pixels each way.
            QCOMPARE(child(&window, name)->minimumSize(), QSize(41, 41));
            QCOMPARE(child(&window, name)->maximumSize(), QSize(55, 55));
        }
        // A nested layout is a QObject child of the layout that holds it, so the search starts
        // from the layout of the parent widget and not from the widget itself.
        auto* panels = qobject_cast<QHBoxLayout*>(
            child(&window, "gbShowPic")
                ->parentWidget()
                ->layout()
                ->findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout_panels")));
        QVERIFY(panels);
        // The three panels share the width as 9 : 4 : 6. Of 1900 pixels that would be 900, 400 and
        // 600, as far as the widgets' own limits allow.
        QCOMPARE(panels->stretch(0), 9);
        QCOMPARE(panels->stretch(1), 4);
        QCOMPARE(panels->stretch(2), 6);

        // Status fields are for reading only.
        for (const char* name : {"lineWorkStatus", "lineErrorStatus", "lineCartridgesStatus"}) {
            QVERIFY(child<QLineEdit>(&window, name)->isReadOnly());
        }
        QVERIFY(child<QTextEdit>(&window, "textEditPicPath")->isReadOnly());

        // The form's source texts are Chinese.
        QCOMPARE(child<QAbstractButton>(&window, "btnScanSet")->text(), u8("扫描设置"));
        QCOMPARE(child<QAbstractButton>(&window, "btnPort")->text(), u8("端口(切换扫描仪)"));
        QCOMPARE(child<QGroupBox>(&window, "gbShowPic")->title(), u8("扫描图像展示区"));
        QCOMPARE(child<QLineEdit>(&window, "lineWorkStatus")->text(), u8("设备状态:"));
        QVERIFY(child(&window, "btnSet")->toolTip().contains(u8("参数设置")));
    }

    void constructionAppliesFrameAndSkin_data() {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("language");
        QTest::newRow("blue") << 0 << QStringLiteral("chinese");
        QTest::newRow("blue russian") << 0 << QStringLiteral("russian");
        QTest::newRow("red") << 1 << QStringLiteral("english");
        QTest::newRow("red without background") << 2 << QStringLiteral("russian");
        // A skin number that none of the other rows uses; the test then expects whatever
        // skinSheet() answers for it.
        QTest::newRow("unknown") << 5 << QStringLiteral("chinese");
    }
    // Checks what the constructor alone does, so init() is not called. The store has to be filled
    // first.
    void constructionAppliesFrameAndSkin() {
        QFETCH(int, skin);
        QFETCH(QString, language);
        folder->useInStore(language, skin);
        MainWindow window;
        // Masked, because the window flags hold other bits as well.
        QCOMPARE(window.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        // Without tracking Qt reports mouse moves only while a button is down, and the frame could
        // not follow the pointer before a press. The title bar needs it separately, as it covers
        // that part of the window.
        QVERIFY(window.hasMouseTracking());
        QVERIFY(child(&window, "wiTitle")->hasMouseTracking());
        // isHidden() tells of an explicit hide. The window itself is not shown here, so
        // isVisible() would be false for its widgets in either case.
        QVERIFY(child(&window, "btnSaveFile")->isHidden());
        QVERIFY(child(&window, "lineEditScanTime")->isHidden());
        auto* scan = child<QPushButton>(&window, "btnScan");
        QVERIFY(!scan->icon().isNull());
        QCOMPARE(scan->iconSize(), QSize(26, 26));
        QCOMPARE(window.uiLanguage(), language);

        // The expected sheet comes from the function under the window's skins, so this checks that
        // the right sheet is applied, not what is in it.
        const QString sheet =
            kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Main, skin, language);
        if (sheet.isEmpty()) {
            // The form's own (red) look stays.
            QVERIFY(window.styleSheet().isEmpty());
            QVERIFY(window.centralWidget()->styleSheet().contains(u8(":/ui/red/mainUi.png")));
        } else {
            QCOMPARE(window.styleSheet(), sheet);
            // A sheet set on the central widget would win over the window's for everything inside
            // it, so the form's own has to be emptied when a skin is applied.
            QVERIFY(window.centralWidget()->styleSheet().isEmpty());
        }
    }

    // --- Set-up -------------------------------------------------------------------------

    void initWithoutDevice() {
        bool ok = false;
        // Set up without a device, init() still has to succeed; what is missing is told in the
        // status line alone.
        auto window = started(&ok);
        QVERIFY(ok);
        const stMainUiLanguageShow& texts = window->languageTexts();

        // Preview tools hidden; the export buttons by the build and language.
        for (const char* name :
             {"btnReset", "labeLight", "labelSharpness", "hSliderLight", "hSliderSharpness"}) {
            QVERIFY2(child(window.get(), name)->isHidden(), name);
        }

        // The status line of a window without a device.
        auto* status = child<QLabel>(window.get(), "laVer");
#if KOZU_WINDOWS_BUILD
        QVERIFY(status->text().endsWith(QLatin1Char(' ') + texts.strDeviceNotConnected));
        QVERIFY(status->text().contains(texts.strClientVersion + QLatin1Char(':') + strVersion));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(child(window.get(), "btnCancelScan")->isHidden());
#else
        QVERIFY(status->text().isEmpty());
        Q_UNUSED(texts)
#endif

        // The push-scan start is armed all the same and starts nothing.
        QPointer<QTimer> heartTimer;
        // The timer is told apart by its state and interval: the active one with 3000 ms.
        for (QTimer* timer : window->findChildren<QTimer*>()) {
            if (timer->isActive() && timer->interval() == 3000) {
                // Kept in a QPointer, since the slot called below may either stop the timer or
                // delete it; the check after it accepts both.
                heartTimer = timer;
            }
        }
        QVERIFY(heartTimer);
        // Collects boxes from here on, so that an unexpected one would be counted and not block
        // the test.
        ModalBoxes boxes;
        QSignalSpy untick(window.get(), &MainWindow::sigSetUiPushScan);
        window->slotInitTcpHeart();
        QVERIFY(!heartTimer || !heartTimer->isActive());
        QCOMPARE(untick.count(), 0);
        QCOMPARE(boxes.texts.size(), 0);
        QVERIFY(!window->pushScanOn());

        // The scan settings are loaded and handed to the settings dialog.
        QCOMPARE(window->scanParamEn()->ColorMode, QStringLiteral("auto"));
        QCOMPARE(window->scanParamEn()->Resolution, 300);
        QCOMPARE(window->scanParamCh()->ColorMode, u8("自动"));
        QCOMPARE(window->scanParamCh()->FileName, QStringLiteral("Image"));
        setting* dialog = setting::getInstanceEx();
        // Compares pointers, not contents: the dialog works on the window's own records, so a
        // change made by one is seen by the other.
        QCOMPARE(dialog->scanParamEn(), window->scanParamEn());
        QCOMPARE(dialog->scanParamCh(), window->scanParamCh());
        QCOMPARE(window->outPutPath(), folder->outFolder());
        QCOMPARE(child<QTextEdit>(window.get(), "textEditPicPath")->toPlainText(),
                 folder->outFolder());
        QCOMPARE(window->cancelRetryLimit(), 10);
    }

    void initFailsWithoutAnIniFile_data() {
        QTest::addColumn<bool>("mainIni");
        QTest::newRow("main ini missing") << true;
        QTest::newRow("scan-settings ini missing") << false;
    }
    void initFailsWithoutAnIniFile() {
        QFETCH(bool, mainIni);
        // Has to go before started(), as init() is what opens the files.
        QFile::remove(mainIni ? folder->mainIni() : folder->scanIni());
        ModalBoxes boxes;
        // Starts as true, so the false checked below can only come from the set-up.
        bool ok = true;
        auto window = started(&ok);
        QVERIFY(!ok);
        QCOMPARE(boxes.texts.size(), 1);
        const QString missing = mainIni ? folder->mainIni() : folder->scanIni();
        const stMainUiLanguageShow& texts = window->languageTexts();
        // One text for both files, with the full path in the middle; only the title differs,
        // strTip for the main ini and strWarn for the scan settings.
        QCOMPARE(boxes.texts.first(),
                 texts.strOpen + QLatin1Char(' ') + missing + QLatin1Char(' ') + texts.strFail);
        QCOMPARE(boxes.titles.first(), mainIni ? texts.strTip : texts.strWarn);
        // Nothing was created in the missing file's place.
        QVERIFY(!QFile::exists(missing));
    }

    void deviceInfoParse_data() {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("connectType");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<bool>("cancelShown");
        // Fields are split at the semicolons. The part after the name's last dot, 3C2AF4, becomes
        // the MAC and is cut from the info that is kept, which leaves "Norvale.RLU-PK8".
        QTest::newRow("network device") << "net;Norvale.RLU-PK8.3C2AF4;192.168.1.20"
                                        << "net"
                                        << "net;Norvale.RLU-PK8;192.168.1.20"
                                        << "192.168.1.20"
                                        << "3C2AF4"
                                        << ""
                                        << "" << true;
        // Parsed just like the row before; the difference is the cancel button, which is hidden
        // for this device.
        QTest::newRow("network Tavik device") << "net;Norvale.RHA-V6585QH.AB12CD;10.0.0.5"
                                              << "net"
                                              << "net;Norvale.RHA-V6585QH;10.0.0.5"
                                              << "10.0.0.5"
                                              << "AB12CD"
                                              << ""
                                              << "" << false;
        // With no dot to cut at, the whole name is taken as the MAC and the kept info stays as it
        // came.
        QTest::newRow("name without dot") << "net;Scanner;10.0.0.6"
                                          << "net"
                                          << "net;Scanner;10.0.0.6"
                                          << "10.0.0.6"
                                          << "Scanner"
                                          << ""
                                          << "" << true;
        // A raw string, so the backslashes of the device path stand as they are.
        const QString tavikPath =
            QStringLiteral(R"(\\?\usb#vid_206d&pid_0295#1#{20220726-1019-8888-0000-147258142857})");
        // The ids are read out of the path and put in capitals: vid_206d gives "206D". A USB
        // device has neither IP nor MAC, and its info is kept whole.
        QTest::newRow("WinUSB Tavik") << "scan-winUsb;scan-winUsb;" + tavikPath << "scan-winUsb"
                                      << "scan-winUsb;scan-winUsb;" + tavikPath << ""
                                      << ""
                                      << "206D"
                                      << "0295" << false;
        const QString otherPath =
            QStringLiteral(R"(\\?\usb#vid_206d&pid_0231#1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2})");
        // The same path form gives its ids in the same way, but this device keeps its cancel
        // button.
        QTest::newRow("WinUSB other")
            << "scan-winUsb;scan-winUsbHandle-usb;" + otherPath << "scan-winUsb"
            << "scan-winUsb;scan-winUsbHandle-usb;" + otherPath << ""
            << ""
            << "206D"
            << "0231" << true;
        // Here the ids stand in the info itself, already in capitals, and are read by the same
        // VID_ and PID_ marks.
        QTest::newRow("libusb") << "linuxUsbKozu;linuxUsbKozu;VID_206D&PID_0275"
                                << "linuxUsbKozu"
                                << "linuxUsbKozu;linuxUsbKozu;VID_206D&PID_0275"
                                << ""
                                << ""
                                << "206D"
                                << "0275" << false;
        // Two fields are too few, and then nothing at all is taken: even the connect type stays
        // empty although "net" is there, and the cancel button is left alone.
        QTest::newRow("too few fields") << "net;Norvale.RLU-PK8"
                                        << ""
                                        << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "" << true;
    }
    void deviceInfoParse() {
        QFETCH(QString, info);
        QFETCH(QString, connectType);
        QFETCH(QString, kept);
        QFETCH(QString, ip);
        QFETCH(QString, mac);
        QFETCH(QString, vid);
        QFETCH(QString, pid);
        QFETCH(bool, cancelShown);
        MainWindow window;
        // Called directly on a window that was not set up, so the parsing is tested without any
        // attempt to reach the device.
        window.checkConnectType(info);
        QCOMPARE(window.connectType(), connectType);
        QCOMPARE(window.deviceInfo(), kept);
        QCOMPARE(window.deviceIp(), ip);
        QCOMPARE(window.deviceMac(), mac);
        QCOMPARE(window.usbVid(), vid);
        QCOMPARE(window.usbPid(), pid);
        QCOMPARE(!child(&window, "btnCancelScan")->isHidden(), cancelShown);
    }

    // --- Languages ------------------------------------------------------------------------

    void languagesAndVisibility_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("useQss");
        QTest::addColumn<QString>("scanSettingsText");
        QTest::addColumn<bool>("exportsShown");
        QTest::addColumn<bool>("groupSheets");
        // The export buttons appear only when three things meet: the non-Windows build, Chinese
        // texts and style sheets not switched off.
        const bool linux = !KOZU_WINDOWS_BUILD;
        QTest::newRow("chinese, sheets on") << "chinese"
                                            << "yes" << u8("扫描设置") << linux << false;
        QTest::newRow("chinese, sheets off") << "chinese"
                                             << "no" << u8("扫描设置") << false << true;
        // The switch is read without regard to case, so "No" turns the sheets off like "no".
        QTest::newRow("chinese, switch No") << "chinese"
                                            << "No" << u8("扫描设置") << false << true;
        // An empty switch counts as on; the expected values are those of the "yes" row.
        QTest::newRow("chinese, empty switch") << "chinese"
                                               << "" << u8("扫描设置") << linux << false;
        QTest::newRow("english") << "english"
                                 << "yes" << u8("Scan settings") << false << false;
        QTest::newRow("russian") << "russian"
                                 << "yes" << u8("Настройки сканирования") << false << false;
        // Unlike the switch, the language word is matched with its case. "English" is not
        // "english" and falls back to Chinese.
        QTest::newRow("English is Chinese") << "English"
                                            << "yes" << u8("扫描设置") << linux << false;
    }
    void languagesAndVisibility() {
        QFETCH(QString, language);
        QFETCH(QString, useQss);
        QFETCH(QString, scanSettingsText);
        QFETCH(bool, exportsShown);
        QFETCH(bool, groupSheets);
        // The third argument is the sheet switch; the tests that leave it out rely on its default.
        folder->useInStore(language, 0, useQss);
        bool ok = false;
        auto window = started(&ok);
        QVERIFY(ok);
        QCOMPARE(window->languageTexts().strScanning,
                 kozu::scanner::mainTextsFor(language).strScanning);
        // The form's texts come from the language's translation file.
        QCOMPARE(child<QAbstractButton>(window.get(), "btnScanSet")->text(), scanSettingsText);
        QCOMPARE(!child(window.get(), "btnOfd")->isHidden(), exportsShown);
        QCOMPARE(!child(window.get(), "btnOcr")->isHidden(), exportsShown);
        QVERIFY(child(window.get(), "btnSaveFile")->isHidden());
        QVERIFY(child(window.get(), "lineEditScanTime")->isHidden());
#if KOZU_WINDOWS_BUILD
        QVERIFY(!child(window.get(), "btnPort")->isHidden());
#else
        QVERIFY(child(window.get(), "btnPort")->isHidden());
#endif
        // With the sheets off the widgets carry sheets of their own, and this colour is the mark
        // of the one for the group box. With them on, the look comes from the window's sheet and
        // btnScan has none.
        QCOMPARE(child(window.get(), "groupBox_2")->styleSheet().contains(u8("142, 169, 219")),
                 groupSheets);
        QCOMPARE(child(window.get(), "btnScan")->styleSheet().isEmpty(), !groupSheets);
    }

    void everyLanguageLoadsItsTranslation_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("closeText");
        QTest::newRow("chinese") << "chinese" << u8("扫描仪") << u8("关闭");
        QTest::newRow("english") << "english" << u8("Scanner") << u8("Close");
        QTest::newRow("russian") << "russian" << u8("Сканер") << u8("Закрыть");
    }
    // Checks texts from the translation file, first on the form's widgets and then through the
    // application, where later texts are looked up.
    void everyLanguageLoadsItsTranslation() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, closeText);
        folder->useInStore(language, 1);
        auto window = started();
        QCOMPARE(child<QLabel>(window.get(), "laTitleTxt")->text(), title);
        QCOMPARE(child<QAbstractButton>(window.get(), "btnClose")->text(), closeText);
        // The translator stays with the window, for the texts it makes later,
        // and goes with it.
        QCOMPARE(QCoreApplication::translate("MainWindow", "关闭"), closeText);
        // Destroys the window on purpose before the last check: with its translator gone, the
        // lookup returns the Chinese source text in every row.
        window.reset();
        QCOMPARE(QCoreApplication::translate("MainWindow", "关闭"), u8("关闭"));
    }

    // The window's own file dialogs (a picture, a settings template) ask in
    // the user's language: caption and filters.
    void fileDialogsSpeakTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<QString>("templates");
        QTest::addColumn<QString>("all");
        // The caption and the filters are listed as the dialog splits them: one entry per filter,
        // pictures or templates first, all files last.
        QTest::newRow("chinese") << "chinese" << u8("打开图片文件")
                                 << u8("图片文件(*.bmp *.jpg *.jpeg *.pbm *.pgm *.png *.ppm *.xbm "
                                       "*.xpm *.tiff *.tif)")
                                 << u8("图片文件(*.ini)") << u8("所有文件 (*.*)");
        QTest::newRow("russian") << "russian" << u8("Открыть файл изображения")
                                 << u8("Файлы изображений(*.bmp *.jpg *.jpeg *.pbm *.pgm *.png "
                                       "*.ppm *.xbm *.xpm *.tiff *.tif)")
                                 << u8("Файлы изображений(*.ini)") << u8("Все файлы (*.*)");
        QTest::newRow("english") << "english" << u8("open image file")
                                 << u8("Image files(*.bmp *.jpg *.jpeg *.pbm *.pgm *.png *.ppm "
                                       "*.xbm *.xpm *.tiff *.tif)")
                                 << u8("Image files(*.ini)") << u8("All files (*.*)");
    }
    void fileDialogsSpeakTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, pictures);
        QFETCH(QString, templates);
        QFETCH(QString, all);
        folder->useInStore(language, 1);
        auto window = started();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // Each dialog is noted and cancelled; the box about nothing chosen
        // is answered.
        QStringList titles;
        QList<QStringList> filters;
        QTimer look;
        // A click on these buttons does not return while its dialog is open, so the dialog has to
        // be handled from a timer that fires in the dialog's own event loop.
        connect(&look, &QTimer::timeout, this, [&] {
            // The cast gives null for anything but a file dialog, so message boxes are left to
            // ModalBoxes.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->isVisible()) {
                titles << dialog->windowTitle();
                filters << dialog->nameFilters();
                // Rejecting is the same as the user's cancel: the window gets no file name and
                // answers with its box about nothing chosen.
                dialog->reject();
            }
        });
        look.start(10);
        // Both helpers have to be running before the first click, or the click would wait for
        // ever.
        ModalBoxes boxes;
        QTest::mouseClick(child<QAbstractButton>(window.get(), "btnOpenFile"), Qt::LeftButton);
        QTest::mouseClick(child<QAbstractButton>(window.get(), "btnOpenCfg"), Qt::LeftButton);
        look.stop();

        // Both dialogs use the caption about opening an image file, the one for templates as well;
        // they differ in their first filter.
        QCOMPARE(titles, (QStringList{caption, caption}));
        // value() gives an empty list when no such dialog was noted, where an index would run past
        // the end.
        QCOMPARE(filters.value(0), (QStringList{pictures, all}));
        QCOMPARE(filters.value(1), (QStringList{templates, all}));
        // One box per cancelled dialog.
        QCOMPARE(boxes.texts.size(), 2);
    }

    // --- Frame ------------------------------------------------------------------------------

    void frameMovesResizesAndMaximises() {
        auto window = started();
        // A known size and place, so that the window has room to be moved and enlarged.
        window->resize(900, 700);
        window->move(100, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect title = child(window.get(), "wiTitle")->geometry();
        // A point at half the title bar's height, used for the drag and again for the double
        // clicks.
        const QPoint inTitle(300, title.y() + title.height() / 2);

        // A drag in the title bar moves the window by the pointer's way.
        const QPoint start = window->pos();
        kozutest::press(window.get(), inTitle);
        // Moving starts with the press itself, before the pointer has gone anywhere, and ends with
        // the release.
        QVERIFY(window->frame().isMoving());
        kozutest::drag(window.get(), inTitle + QPoint(40, 25));
        kozutest::release(window.get(), inTitle + QPoint(40, 25));
        QCOMPARE(window->pos(), start + QPoint(40, 25));
        QVERIFY(!window->frame().isMoving());

        // A drag at the bottom-right corner resizes it.
        const QSize before = window->size();
        // Three pixels inside the corner is still on the resizing border. In a window of 900 by
        // 700 this is the point (897, 697).
        const QPoint corner(window->width() - 3, window->height() - 3);
        kozutest::press(window.get(), corner);
        // The frame reports 33 for the bottom-right corner and, further down, 22 for the inside.
        // The zone is set by the press and decides what the following drag does.
        QCOMPARE(window->frame().pressZone(), 33);
        kozutest::drag(window.get(), corner + QPoint(30, 20));
        kozutest::release(window.get(), corner + QPoint(30, 20));
        // The size grows by exactly the pointer's way, 30 to the right and 20 down.
        QCOMPARE(window->size(), before + QSize(30, 20));

        // A press inside neither moves nor resizes.
        const QPoint inside(window->width() / 2, window->height() / 2);
        kozutest::press(window.get(), inside);
        QCOMPARE(window->frame().pressZone(), 22);
        QVERIFY(!window->frame().isResizing());
        QVERIFY(!window->frame().isMoving());
        kozutest::release(window.get(), inside);

        // A double click on the title bar maximises and restores.
        kozutest::doubleClick(window.get(), QPoint(300, title.y() + title.height() / 2));
        // The change of state may need events to be processed, so these checks try again for a
        // while instead of looking once.
        QTRY_VERIFY(window->isMaximized());
        kozutest::doubleClick(window.get(), QPoint(300, title.y() + title.height() / 2));
        QTRY_VERIFY(!window->isMaximized());

        // The title bar's buttons.
        child<QAbstractButton>(window.get(), "btnMax")->click();
        QTRY_VERIFY(window->isMaximized());
        child<QAbstractButton>(window.get(), "btnMax")->click();
        QTRY_VERIFY(!window->isMaximized());
        // Comes last, since a minimised window could not be used for the other steps.
        child<QAbstractButton>(window.get(), "btnMin")->click();
        QTRY_VERIFY(window->isMinimized());
    }

    void placedOnTheScreen() {
        auto window = started();
        // The available geometry leaves out panels and taskbars; the window has to store this size
        // and not the full screen's.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(vonnCommon::getPcWidth(), screen.width());
        QCOMPARE(vonnCommon::getPcHeight(), screen.height());
        // Even where the layout keeps the window larger than the screen, its
        // top-left corner stays on it.
        QVERIFY(window->x() >= 0);
        QVERIFY(window->y() >= 0);
        // Computed from the size the window really got, which the layout may have made larger than
        // what was asked for.
        QCOMPARE(window->pos(), kozu::scanner::mainWindowPosition(window->size(), screen));
    }

    // --- Ini settings -------------------------------------------------------------------------

    void iniSettingsAreRead() {
        // All the keys are written before started(), because the window reads them during its
        // set-up.
        folder->setMain(QStringLiteral("Test/IsTestModel"), QStringLiteral("yes"));
        folder->setMain(QStringLiteral("Test/TestModelCfgName"), QStringLiteral("cfg.json"));
        // Removed and not emptied, to see the built-in name scanTestOut.jpg used in its place.
        folder->remove(folder->mainIni(), QStringLiteral("Test/TestOutPicName"));
        folder->setMain(QStringLiteral("Sleep/IsFakeSleep"), QStringLiteral("Yes"));
        folder->setMain(QStringLiteral("Ocr/isNeedOcr"), QStringLiteral("no"));
        folder->setMain(QStringLiteral("PushScan/OpenPushScan"), QStringLiteral("Yes"));
        // These two contradict each other on purpose: scanning is switched on but not offered, and
        // not being offered has to win.
        folder->setMain(QStringLiteral("IDScan/IDScanShow"), QStringLiteral("no"));
        folder->setMain(QStringLiteral("IDScan/OpenIDScan"), QStringLiteral("yes"));
        folder->setMain(QStringLiteral("Devices/portUiShow"), QStringLiteral("No"));
        folder->setMain(QStringLiteral("Devices/deviceType"), QStringLiteral("USB"));
        auto window = started();
        QCOMPARE(window->testMode(), QStringLiteral("yes"));
        // The test mode is passed on to vonnCommon, where code outside the window can ask for it.
        QVERIFY(vonnCommon::getDeviceIsTestMode());
        QCOMPARE(window->testCfgName(), QStringLiteral("cfg.json"));
        QCOMPARE(window->testOutPicName(), QStringLiteral("scanTestOut.jpg"));
        QVERIFY(vonnCommon::getDeviceSleepState());
        QVERIFY(child(window.get(), "btnOcr")->isHidden());
        // The switch is kept just as it was read, capital included. Push scan itself stays off, as
        // there is no device.
        QCOMPARE(window->openPushScan(), QStringLiteral("Yes"));
        QVERIFY(!window->pushScanOn());
        // Identity-card scanning stays off while it is not offered.
        QVERIFY(!window->idScanOn());
#if KOZU_WINDOWS_BUILD
        // The chooser button goes, the file's mode is rewritten, and the
        // chooser is told the mode that was read.
        QVERIFY(child(window.get(), "btnPort")->isHidden());
        QCOMPARE(window->portUiMode(), QStringLiteral("USB"));
        // The window keeps "USB" as read, while the file already says autoIp for the next start.
        QCOMPARE(folder->getMain(QStringLiteral("Devices/deviceType")), QStringLiteral("autoIp"));
#else
        // This build reads neither group.
        QCOMPARE(window->portUiMode(), QString());
        QCOMPARE(folder->getMain(QStringLiteral("Devices/deviceType")), QStringLiteral("USB"));
#endif
        // The flag lives in vonnCommon and so outlasts both the window and the folder; later tests
        // would start in test mode.
        vonnCommon::setDeviceTestMode(QStringLiteral("no"));
    }

    void outputFolderFallsBackToTheDesktop() {
        // This folder is named but never made, so the window cannot use it.
        folder->setMain(QStringLiteral("Log/OutPutPath"), folder->path(QStringLiteral("gone")));
        auto window = started();
        QCOMPARE(window->outPutPath(),
                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        // The ini keeps its value.
        QCOMPARE(folder->getMain(QStringLiteral("Log/OutPutPath")),
                 folder->path(QStringLiteral("gone")));
    }

    void outputFolderChoice() {
        auto window = started();
        const QString chosen = folder->path(QStringLiteral("chosen"));
        // The folder has to exist, as the window tries it out by writing a file into it.
        QDir().mkpath(chosen);
        // A file of the probe's name is left as it is.
        QFile kept(QDir(chosen).filePath(QStringLiteral("test.txt")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("keep me");
        kept.close();

        ModalBoxes boxes;
        // Takes the path that the folder dialog would return, so the choice can be tested without
        // a dialog.
        window->useOutputFolder(chosen);
        QCOMPARE(window->outPutPath(), chosen);
        QCOMPARE(child<QTextEdit>(window.get(), "textEditPicPath")->toPlainText(), chosen);
        // A choice has to reach three places: the window's own value, the text field and the ini
        // file.
        QCOMPARE(folder->getMain(QStringLiteral("Log/OutPutPath")), chosen);
        QVERIFY(folder->getMain(QStringLiteral("Infos/info")).startsWith(u8("# pk8 pv8")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
        kept.close();
        // The user's file is the only one left, which also shows that the window's trial file was
        // removed.
        QCOMPARE(QDir(chosen).entryList(QDir::Files), QStringList{QStringLiteral("test.txt")});
        QCOMPARE(boxes.texts.size(), 0);

        // A cancelled dialog changes nothing; a folder that takes no file is
        // refused with a message.
        window->useOutputFolder(QString());
        QCOMPARE(window->outPutPath(), chosen);
        // Its parent does not exist, so a file cannot be made there whatever rights the test runs
        // with.
        const QString unwritable = folder->path(QStringLiteral("missing/deeper"));
        window->useOutputFolder(unwritable);
        QCOMPARE(window->outPutPath(), chosen);
        // Exactly one text for the two calls, so the cancelled choice showed no box.
        QCOMPARE(boxes.texts, QStringList{unwritable + QLatin1Char(' ') +
                                          window->languageTexts().strNoWritePermission});
        QCOMPARE(folder->getMain(QStringLiteral("Log/OutPutPath")), chosen);
    }

    // --- Templates ----------------------------------------------------------------------------

    void templateOpenKeepsMissingKeysAndTakesDisplayWords() {
        auto window = started();
        // Watches from before the call, so that a second report would be counted too.
        QSignalSpy shown(window.get(), &MainWindow::senScanSetToShow);
        const QString only = folder->path(QStringLiteral("only.ini"));
        // A display word in the file: it has to be turned into "grayscale" for one record and kept
        // as 灰度 in the other.
        ProgramFolder::set(only, QStringLiteral("kozuScanSet/ColorMode"), u8("灰度"));
        // "yes" and "auto" are ordinary setting words elsewhere. If free text went through the
        // same word table, "auto" would turn into 自动 in the display record.
        ProgramFolder::set(only, QStringLiteral("kozuScanSet/FileName"), QStringLiteral("yes"));
        ProgramFolder::set(only, QStringLiteral("kozuScanSet/PdfPassword"), QStringLiteral("auto"));
        ModalBoxes boxes;
        window->openScanSetTemplate(only);
        QCOMPARE(boxes.texts.size(), 0);
        KozuScannerParam* en = window->scanParamEn();
        KozuScannerParam* ch = window->scanParamCh();
        QCOMPARE(en->ColorMode, QStringLiteral("grayscale"));
        QCOMPARE(ch->ColorMode, u8("灰度"));
        // Everything else as loaded at start.
        QCOMPARE(en->Resolution, 300);
        QCOMPARE(en->OriginalSource, QStringLiteral("auto"));
        QCOMPARE(ch->DuplexMode, u8("单面"));
        // The prefix and the password are the user's texts, in both records;
        // in the Windows build the settings dialog's report of the pair then
        // empties the password, the format being no encrypted PDF.
#if KOZU_WINDOWS_BUILD
        const QString password;
#else
        const QString password = QStringLiteral("auto");
#endif
        QCOMPARE(en->FileName, QStringLiteral("yes"));
        QCOMPARE(ch->FileName, QStringLiteral("yes"));
        QCOMPARE(en->PdfPassword, password);
        QCOMPARE(ch->PdfPassword, password);
        // The dialog gets the consistent pair, once.
        QCOMPARE(shown.count(), 1);
        // The signal carries the window's own records and no copies, stored words first and
        // display words second.
        QCOMPARE(shown.first().at(0).value<pScannerParam>(), en);
        QCOMPARE(shown.first().at(1).value<pScannerParam>(), ch);
    }

    void templateOpenFailures() {
        auto window = started();
        // Copied by value, because the window changes its record in place and a pointer would show
        // the change on both sides.
        const KozuScannerParam before = *window->scanParamEn();
        QSignalSpy shown(window.get(), &MainWindow::senScanSetToShow);
        ModalBoxes boxes;
        // The two failures have different texts: an empty path gives strOpenConfigFail, a missing
        // file names its path.
        window->openScanSetTemplate(QString());
        const QString missing = folder->path(QStringLiteral("none.ini"));
        window->openScanSetTemplate(missing);
        const stMainUiLanguageShow& texts = window->languageTexts();
        QCOMPARE(boxes.texts,
                 (QStringList{texts.strOpenConfigFail, texts.strOpen + QLatin1Char(' ') + missing +
                                                           QLatin1Char(' ') + texts.strFail}));
        // A failed open must not tell the dialog anything, and the record stays as it was.
        QCOMPARE(shown.count(), 0);
        QCOMPARE(window->scanParamEn()->ColorMode, before.ColorMode);
        QVERIFY(!QFile::exists(missing));
    }

    void templateSave() {
        auto window = started();
        ModalBoxes boxes;
        const stMainUiLanguageShow& texts = window->languageTexts();

        // Nothing is saved before the settings dialog delivered parameters.
        window->saveScanSetTemplate(folder->path(QStringLiteral("early")));
        QCOMPARE(boxes.texts, QStringList{texts.strSetParamFirst});
        QVERIFY(!QFile::exists(folder->path(QStringLiteral("early.ini"))));

        // Plays the part of the settings dialog delivering its parameters, which opens the way for
        // saving.
        window->getScanerSetting(window->scanParamEn(), window->scanParamCh());
        // Changed after the delivery, and the file still has to show it: a template is written
        // from the record as it is at that moment.
        window->scanParamEn()->ColorMode = QStringLiteral("fullcolor");
        window->scanParamEn()->PdfPassword = QStringLiteral("s3cret");

        struct Case {
            const char* answer;
            const char* file;
        };
        // The suffix is added unless the name already ends in ".ini" in small letters. So
        // "profile" gives profile.ini, "profile.INI" gives profile.INI.ini and "other.ini" stays.
        for (const Case& c :
             {Case{"profile", "profile.ini"}, Case{"profile.INI", "profile.INI.ini"},
              Case{"other.ini", "other.ini"}}) {
            // Emptied on each pass, so that each save is held to exactly one message.
            boxes.texts.clear();
            const QString written = folder->path(QString::fromLatin1(c.file));
            window->saveScanSetTemplate(folder->path(QString::fromLatin1(c.answer)));
            QVERIFY2(QFile::exists(written), c.file);
            QCOMPARE(boxes.texts, QStringList{texts.strScan + texts.strConfigFile +
                                              texts.strSaveIn + QLatin1Char(' ') + written});
            QCOMPARE(ProgramFolder::get(written, QStringLiteral("kozuScanSet/ColorMode")),
                     QStringLiteral("fullcolor"));
            QCOMPARE(ProgramFolder::get(written, QStringLiteral("kozuScanSet/PdfPassword")),
                     QStringLiteral("s3cret"));
            QCOMPARE(ProgramFolder::get(written, QStringLiteral("infos/info")),
                     u8("如需修改---支持如下值"));
        }

        // Saving over a template replaces it whole.
        const QString profile = folder->path(QStringLiteral("profile.ini"));
        // A key that the window does not write; it would survive if the new settings were merely
        // merged into the old file.
        ProgramFolder::set(profile, QStringLiteral("extra/key"), QStringLiteral("1"));
        window->saveScanSetTemplate(profile);
        QVERIFY(ProgramFolder::get(profile, QStringLiteral("extra/key")).isEmpty());

        // A cancelled dialog saves nothing.
        boxes.texts.clear();
        window->saveScanSetTemplate(QString());
        QCOMPARE(boxes.texts, QStringList{texts.strNotSaveOptions});
    }

    // --- Shut-down ---------------------------------------------------------------------------

    void closeStopsTheWindowsParts() {
        auto window = started();
        window->show();
        setting* dialog = setting::getInstanceEx();
        // The settings dialog is opened first, so that closing the window has something to take
        // down with it.
        child<QAbstractButton>(window.get(), "btnScanSet")->click();
        QVERIFY(dialog->isVisible());
        // close() returns true only when the window accepted it; a refused one returns false and
        // stays visible.
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QVERIFY(dialog->isHidden());
        QCOMPARE(window->closeCount(), 1);
    }

    void closeDuringAScan() {
        auto window = started();
        window->show();
        StandInScan scan;
        // A minute is far longer than the refusals below should take, so in this test it is the
        // cancel that ends the task.
        scan.start(60000);
        // The window gets both the task to wait for and the function that asks it to stop.
        window->setRunningScanTask(scan.task, scan.canceller());
        child<QAbstractButton>(window.get(), "btnScan")
            ->setText(window->languageTexts().strScanning);

        // Refused with a warning up to the limit, without touching the task.
        ModalBoxes boxes;
        // Each of these calls shows a box that ModalBoxes answers before close() returns false.
        for (int i = 0; i < kCloseRefusals; ++i) {
            QVERIFY(!window->close());
        }
        QCOMPARE(boxes.texts.size(), kCloseRefusals);
        QCOMPARE(boxes.texts.first(), window->languageTexts().strScanning);
        QCOMPARE(boxes.titles.first(), window->languageTexts().strWarn);
        QVERIFY(window->isVisible());
        // A refused close only warns; the scan has to go on undisturbed.
        QCOMPARE(scan.cancelRequests.load(), 0);

        // The next one closes: the scan is cancelled and its task has ended
        // when the window is gone.
        QVERIFY(window->close());
        QCOMPARE(boxes.texts.size(), kCloseRefusals);
        QCOMPARE(scan.cancelRequests.load(), 1);
        // Already finished when close() returns, without a wait in the test: the window itself
        // waited for the task after cancelling it.
        QVERIFY(scan.task.isFinished());
        QVERIFY(!window->isVisible());
    }

    void closeWaitsForTheScanTaskWithinABound() {
        auto window = started();
        window->show();
        // Shortens the longest time that closing waits for the scan, to keep the test quick.
        window->setCloseScanWaitMs(300);
        StandInScan scan;
        // Runs ten times as long as the window may wait, and still ends by itself.
        scan.start(3000);
        // This task does not listen to the cancel.
        window->setRunningScanTask(scan.task, [&scan] { ++scan.cancelRequests; });
        child<QAbstractButton>(window.get(), "btnScan")
            ->setText(window->languageTexts().strScanning);
        ModalBoxes boxes;
        for (int i = 0; i < kCloseRefusals; ++i) {
            window->close();
        }
        QElapsedTimer took;
        took.start();
        QVERIFY(window->close());
        // At least 300 ms shows that the window did wait; less than 2500 shows that it gave up
        // long before the task's own end at 3000.
        QVERIFY(took.elapsed() >= 300);
        QVERIFY(took.elapsed() < 2500);
        QCOMPARE(scan.cancelRequests.load(), 1);
        // The task still uses this local object, so it has to be stopped and waited for before the
        // test returns.
        scan.stop = true;
        scan.task.waitForFinished();
    }

    void logFileGoesWithTheWindowWhenLoggingIsOff() {
        // Logging is off in this process (the store's start value).
        QVERIFY(!vonnCommon::isNeedLogs());
        const QString log = folder->path(QStringLiteral("logs/kozuScanner.log"));
        QDir().mkpath(folder->path(QStringLiteral("logs")));
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file is enough; only whether it exists matters here.
        file.close();
        // The path has to be known before the window is built and closed, as this is the file it
        // will remove.
        vonnCommon::setLogPath(log, QStringLiteral("kozuScanner.log"));
        {
            // The inner block ends the window's life before the check, so removal on closing and
            // removal on destruction both count.
            auto window = started();
            QVERIFY(window->close());
        }
        QVERIFY(!QFile::exists(log));
        // The log path is process-wide and points into a folder that cleanup() is about to remove.
        vonnCommon::setLogPath(QString(), QString());
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
