// The main window's layout at its normal size on the offscreen platform, in
// the languages whose texts are longest: the three columns keep their places
// when a scan starts and ends (the scan button's text changes), the status
// lines show the beginning of what they say, and the Windows flavour's
// version line shows every line of a lost device's text.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "formscancontiue.h"
#include "kozumfpresults.h"
#include "look/clientfont.h"
#include "mainwindow.h"
#include "mainwindowgeometry.h"
#include "mainwindowtestkit.h"
#include "modalboxes.h"
#include "protocol/protocolclient.h"
#include "scanjobfakes.h"
#include "setting.h"

using kozutest::child;
using kozutest::FakeScans;
using kozutest::ModalBoxes;
using kozutest::ProgramFolder;
using kozutest::ScanStep;

namespace {

// The screen the client was seen on; the window takes its normal share.
const QSize kScreen(1280, 800);

struct Columns {
    QRect pictures;
    QRect attributes;
    QRect scanning;
    bool operator==(const Columns& o) const {
        return pictures == o.pictures && attributes == o.attributes && scanning == o.scanning;
    }
};

#if KOZU_WINDOWS_BUILD
bool sameWidths(const Columns& a, const Columns& b) {
    const auto same = [](const QRect& r, const QRect& s) {
        return r.x() == s.x() && r.width() == s.width();
    };
    return same(a.pictures, b.pictures) && same(a.attributes, b.attributes) &&
           same(a.scanning, b.scanning);
}
#endif

QString describe(const Columns& c) {
    const auto rect = [](const QRect& r) {
        return QStringLiteral("%1+%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return rect(c.pictures) + " | " + rect(c.attributes) + " | " + rect(c.scanning);
}

// Whether a line edit shows the start of its text: the cursor (which the
// visible part follows) is at the start, or the whole text fits.
bool showsStart(const QLineEdit* line) {
    if (line->cursorPosition() == 0) {
        return true;
    }
    // The frame's and the text's own margins taken generously.
    constexpr int kMargins = 8;
    return line->fontMetrics().horizontalAdvance(line->text()) <=
           line->contentsRect().width() - kMargins;
}

const char* const kStatusLines[] = {"lineWorkStatus", "lineErrorStatus", "lineCartridgesStatus"};

std::unique_ptr<KozuMfpGetDeviceStateResult> busyState() {
    auto state = std::make_unique<KozuMfpGetDeviceStateResult>(QStringLiteral("{}"));
    state->PlatenSource = QStringLiteral("A4");
    state->FeederSource = QStringLiteral("unknown");
    state->DeviceState = QStringLiteral("rUn");
    // Several error words and all four toners: the longest lines there are.
    state->DeviceError = 0x4000 | 0x10000 | 0x200;
    state->BwTonerVolumn = 12;
    state->CTonerVolumn = 80;
    state->MTonerVolumn = 55;
    state->YTonerVolumn = 3;
    state->TraySelect = 0x01;
    state->Tray1PaperSize = QStringLiteral("iso-a4-white");
    state->Tray1CurPages = 10;
    return state;
}

}  // namespace

class MainWindowLayoutTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<FakeScans> fake;

    static protocolClient* client() { return protocolClient::getInstance(QString()); }

    bool start(const QString& language) {
        folder = std::make_unique<ProgramFolder>();
        folder->useInStore(language, 0);
        window = std::make_unique<MainWindow>();
        if (!window->init(QString())) {
            return false;
        }
        fake = std::make_unique<FakeScans>();
        window->setScanTaskRunner(fake->runner(client()));
        window->resize(kozu::scanner::mainWindowTargetSize(kScreen));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            return false;
        }
        window->getPicName(QString(), PicNameInfos{true, true, true});
        KozuScannerParam* record = window->scanParamEn();
        record->FileName = QStringLiteral("scan");
        record->FileFormat = QStringLiteral("jpeg");
        record->OriginalSource = QStringLiteral("feeder");
        record->NextScanDialog = false;
        record->Resolution = 300;
        return true;
    }

    Columns columns() {
        QApplication::processEvents();
        return {child<QGroupBox>(window.get(), "gbShowPic")->geometry(),
                child<QGroupBox>(window.get(), "groupBox_7")->geometry(),
                child<QGroupBox>(window.get(), "groupBox_6")->geometry()};
    }

    QString statusLinesNotShowingStart() {
        QString wrong;
        for (const char* name : kStatusLines) {
            const auto* line = child<QLineEdit>(window.get(), name);
            if (!showsStart(line)) {
                wrong += QStringLiteral("%1 '%2' at %3; ")
                             .arg(QLatin1String(name), line->text())
                             .arg(line->cursorPosition());
            }
        }
        return wrong;
    }

private slots:
    void initTestCase() {
        // The client's own font, which the widths depend on.
        kozu::scanner::applyClientFont();
    }
    void cleanup() {
        formScanContiue::getInstance()->hide();
        setting::getInstanceEx()->hide();
        window.reset();
        folder.reset();
    }

    void columnsHoldAndStatusLinesShowTheirStartThroughAScan_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("russian") << "russian";
        QTest::newRow("english") << "english";
        QTest::newRow("chinese") << "chinese";
    }
    void columnsHoldAndStatusLinesShowTheirStartThroughAScan() {
        QFETCH(QString, language);
        QVERIFY(start(language));
        // A device's report fills every status line first.
        emit client()->sendScanStatus(busyState().release(), false);
        const Columns atRest = columns();
        QVERIFY2(statusLinesNotShowingStart().isEmpty(), qPrintable(statusLinesNotShowingStart()));

        fake->steps = {ScanStep{{"p_1.jpeg"}}};
        Columns whileScanning;
        QString scanningText;
        QString wrongWhileScanning;
        fake->during = [&](int) {
            QMetaObject::invokeMethod(
                window.get(),
                [&]() {
                    whileScanning = columns();
                    scanningText = child<QPushButton>(window.get(), "btnScan")->text();
                    // A report that arrives during the scan.
                    emit client()->sendScanStatus(busyState().release(), false);
                    QApplication::processEvents();
                    wrongWhileScanning = statusLinesNotShowingStart();
                },
                Qt::BlockingQueuedConnection);
        };
        QTest::mouseClick(child<QPushButton>(window.get(), "btnScan"), Qt::LeftButton);
        QTRY_COMPARE(fake->calls(), 1);
        QCOMPARE(scanningText, window->languageTexts().strScanning);
        // The widest text fits the window's normal size.
        QCOMPARE(window->size(), kozu::scanner::mainWindowTargetSize(kScreen));
        QVERIFY2(whileScanning == atRest,
                 qPrintable(describe(atRest) + " -> " + describe(whileScanning)));
        QVERIFY2(wrongWhileScanning.isEmpty(), qPrintable(wrongWhileScanning));
        QTRY_VERIFY(child<QPushButton>(window.get(), "btnScan")->isEnabled());
        const Columns after = columns();
        QVERIFY2(after == atRest, qPrintable(describe(atRest) + " -> " + describe(after)));
        QVERIFY2(statusLinesNotShowingStart().isEmpty(), qPrintable(statusLinesNotShowingStart()));
    }

#if KOZU_WINDOWS_BUILD
    void versionLineShowsEveryLineOfALostDevicesText_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "english";
        QTest::newRow("russian") << "russian";
    }
    void versionLineShowsEveryLineOfALostDevicesText() {
        QFETCH(QString, language);
        QVERIFY(start(language));
        const stMainUiLanguageShow& t = window->languageTexts();
        auto* version = child<QLabel>(window.get(), "laVer");
        // The device's line as a connected device has it, then the loss.
        vonnCommon::setDeviceName(QStringLiteral("Norvale.RLU-QJ8"));
        vonnCommon::setShowServerVersion(QStringLiteral("V2.3.15"));
        emit client()->sendDeviceType(QStringLiteral("RLU-QJ8"), 0);
        QVERIFY(version->text().contains(QStringLiteral("V2.3.15")));
        // A window that started on a device shows its cancel button.
        child<QPushButton>(window.get(), "btnCancelScan")->show();
        emit client()->sendScanStatus(busyState().release(), false);
        const Columns before = columns();
        {
            ModalBoxes boxes;
            emit client()->sendScanErrorCode(t.strDisconnect, QStringLiteral("no reply"));
        }
        QVERIFY(version->text().endsWith(t.strDeviceNotConnected));
        QApplication::processEvents();
        QVERIFY2(version->height() >= version->heightForWidth(version->width()),
                 qPrintable(QStringLiteral("%1 < %2 at width %3")
                                .arg(version->height())
                                .arg(version->heightForWidth(version->width()))
                                .arg(version->width())));
        QVERIFY(version->isVisible());
        // The window may grow in height for the lines, never in width, and
        // the columns keep their widths.
        QCOMPARE(window->width(), kozu::scanner::mainWindowTargetSize(kScreen).width());
        const Columns after = columns();
        QVERIFY2(sameWidths(after, before),
                 qPrintable(describe(before) + " -> " + describe(after)));
    }
#endif
};

QTEST_MAIN(MainWindowLayoutTest)
#include "mainwindow_layout_test.moc"
