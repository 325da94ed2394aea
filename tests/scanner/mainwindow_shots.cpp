// Takes pictures of the main window for the documentation: one language and
// skin per run, drawn over a plain desktop backdrop. The window is built
// directly, without a device; its ini files are copies of the shipped
// defaults in a temporary program folder.
//
// Usage: scanner_mainwindow_shots <language> <skin 0|1|2> <out.png>
//        [style-sheet switch, default "yes"]
// Run it on a real display server (for example under scripts/with-xserver.sh) inside a
// network namespace of its own.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "shotbackdrop.h"

#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/clientfont.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"

namespace {

constexpr int kSettleMs = 400;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s <language> <skin> <out.png> [qss switch]\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid() || !kozutest::copyShippedInis(folder.path())) {
        std::fprintf(stderr, "cannot prepare the ini files\n");
        return 1;
    }
    kozu::scanner::applyClientFont();
    vonnCommon::setCfgFilePath(QDir(folder.path()).filePath(kozuScanConfig));
    vonnCommon::setScanSetParFilePath(QDir(folder.path()).filePath(scanSetDefCfg));
    vonnCommon::setLanguageShow(args.at(1));
    vonnCommon::setUiSkinType(args.at(2).toInt());
    vonnCommon::setUiQss(args.size() > 4 ? args.at(4) : QStringLiteral("yes"));

    MainWindow window;
    if (!window.init(QString())) {
        std::fprintf(stderr, "init failed\n");
        return 1;
    }
    window.show();
    const QString out = args.at(3);
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        result = kozutest::onBackdrop(window.grab()).save(out) ? 0 : 1;
        window.hide();
        app.quit();
    });
    app.exec();
    return result;
}
