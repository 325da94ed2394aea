// A picture of the scan self-test's verdict over the main window, for the
// documentation: a test-mode scan result (a clean sheet for OK, a sheet with
// spots for NG) goes through the window's result handling, which runs the
// analysis and opens the result window.
//
// Usage: scanner_scantest_shots <ok|ng> <out.png>
// Run it on a real display server with a window manager (for example openbox
// under scripts/with-xserver.sh) inside a network namespace of its own.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "common/vonncommon.h"
#include "formscantest.h"
#include "kozuscanconst.h"
#include "look/clientfont.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "shotbackdrop.h"

namespace {

constexpr int kSettleMs = 1200;
// Time for the preview to load the sheet before the picture is taken.
constexpr int kPreviewMs = 3000;
// A5 at 100 dpi.
const QSize kSheetSize(583, 827);

// The test sheet: plain paper, with a few dark spots for a faulty scan.
QImage testSheet(bool withSpots) {
    QImage sheet(kSheetSize, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    if (withSpots) {
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        for (const QPoint& at : {QPoint(220, 330), QPoint(400, 520), QPoint(160, 610)}) {
            p.drawEllipse(at, 4, 4);
        }
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3 ||
        (args.at(1) != QLatin1String("ok") && args.at(1) != QLatin1String("ng"))) {
        std::fprintf(stderr, "usage: %s <ok|ng> <out.png>\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid() || !kozutest::copyShippedInis(folder.path())) {
        std::fprintf(stderr, "cannot prepare the ini files\n");
        return 1;
    }
    const QDir dir(folder.path());
    dir.mkdir(QStringLiteral("out"));
    const QString outFolder = dir.filePath(QStringLiteral("out"));
    {
        QSettings ini(dir.filePath(kozuScanConfig), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue(QStringLiteral("Log/OutPutPath"), outFolder);
        ini.setValue(QStringLiteral("Test/IsTestModel"), QStringLiteral("Yes"));
    }
    QFile config(dir.filePath(QStringLiteral("config.json")));
    if (!config.open(QIODevice::WriteOnly) || config.write(R"({"blockMean":20})") < 0) {
        std::fprintf(stderr, "cannot write the configuration\n");
        return 1;
    }
    config.close();
    const QString sheet = QDir(outFolder).filePath(QStringLiteral("test_0001.jpg"));
    if (!testSheet(args.at(1) == QLatin1String("ng")).save(sheet, "JPG", 95)) {
        std::fprintf(stderr, "cannot write the sheet\n");
        return 1;
    }

    kozu::scanner::applyClientFont();
    vonnCommon::setCfgFilePath(dir.filePath(kozuScanConfig));
    vonnCommon::setScanSetParFilePath(dir.filePath(scanSetDefCfg));
    vonnCommon::setLanguageShow(QStringLiteral("chinese"));
    vonnCommon::setUiSkinType(0);
    vonnCommon::setUiQss(QStringLiteral("yes"));
    vonnCommon::setAutoShowJpg(QStringLiteral("yes"));

    MainWindow window;
    if (!window.init(QString())) {
        std::fprintf(stderr, "init failed\n");
        return 1;
    }
    window.setTestConfigFolder(folder.path());
    window.show();
    const QString out = args.at(2);
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        window.getOutPutFilePath({sheet});
        const QList<formScanTest*> verdicts = window.findChildren<formScanTest*>();
        if (verdicts.size() != 1) {
            std::fprintf(stderr, "no result window\n");
            app.quit();
            return;
        }
        QTimer::singleShot(kPreviewMs, [&, verdict = verdicts.first()] {
            // The whole screen, so that the window manager's frames show;
            // cut to the main window with the result window over it.
            const QRect area = window.frameGeometry().united(verdict->frameGeometry());
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            result = kozutest::onBackdrop(screen.copy(area)).save(out) ? 0 : 1;
            verdict->close();
            window.hide();
            app.quit();
        });
    });
    app.exec();
    return result;
}
