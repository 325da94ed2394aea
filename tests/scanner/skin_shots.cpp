// Takes a plain picture of every skinned window in one skin, language and
// style-sheet switch, for comparing the look before and after a change to
// the skins (scripts/skin-shots.sh runs it for every combination and
// compares the pictures). The windows are built without a device; the main
// window's ini files are copies of the shipped defaults in a temporary
// program folder. Run it on the offscreen platform.
//
// Usage: scanner_skin_shots <language> <skin> <qss switch> <out folder>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

#include "aboutkozuscanner.h"
#include "common/vonncommon.h"
#include "dialogsearchdevice.h"
#include "formshowpushscanret.h"
#include "kozuscanconst.h"
#include "listdevice.h"
#include "look/clientfont.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "setting.h"
#if KOZU_WINDOWS_BUILD
#include "formscantips.h"
#endif

namespace {

QString g_outFolder;
int g_failures = 0;

// The style sheets set on the window and its widgets, one per line.
QByteArray sheetsOf(QWidget* window) {
    QByteArray lines;
    QList<QWidget*> widgets{window};
    widgets += window->findChildren<QWidget*>();
    for (QWidget* widget : qAsConst(widgets)) {
        if (!widget->styleSheet().isEmpty()) {
            lines += widget->objectName().toUtf8() + "\t" + widget->styleSheet().toUtf8() + "\n";
        }
    }
    return lines;
}

// Shows the window, lets it lay itself out and writes its picture and its
// style sheets.
void shoot(QWidget* window, const QString& name) {
    window->show();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    const QDir out(g_outFolder);
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
    QFile sheets(out.filePath(name + QStringLiteral(".sheets")));
    if (!sheets.open(QIODevice::WriteOnly) || sheets.write(sheetsOf(window)) < 0) {
        ++g_failures;
    }
    window->hide();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: %s <language> <skin> <qss switch> <out folder>\n", argv[0]);
        return 2;
    }
    g_outFolder = args.at(4);
    QTemporaryDir folder;
    if (!folder.isValid() || !kozutest::copyShippedInis(folder.path()) ||
        !QDir().mkpath(g_outFolder)) {
        std::fprintf(stderr, "cannot prepare the folders\n");
        return 1;
    }
    kozu::scanner::applyClientFont();
    vonnCommon::setCfgFilePath(QDir(folder.path()).filePath(kozuScanConfig));
    vonnCommon::setScanSetParFilePath(QDir(folder.path()).filePath(scanSetDefCfg));
    vonnCommon::setLanguageShow(args.at(1));
    vonnCommon::setUiSkinType(args.at(2).toInt());
    vonnCommon::setUiQss(args.at(3));

    {
        MainWindow window;
        if (!window.init(QString())) {
            std::fprintf(stderr, "main window init failed\n");
            return 1;
        }
        shoot(&window, QStringLiteral("main"));
    }
    {
        setting dialog;
        dialog.initLanguageShow();
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabWi"));
        for (int page = 0; tabs != nullptr && page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            shoot(&dialog, QStringLiteral("setting-%1").arg(page));
        }
    }
    {
        aboutKozuScanner box;
        shoot(&box, QStringLiteral("about"));
    }
    {
        dialogSearchDevice search(nullptr);
        shoot(&search, QStringLiteral("search"));
    }
    {
        listDevice list(nullptr);
        shoot(&list, QStringLiteral("list"));
    }
    {
        formShowPushScanRet push(nullptr);
        shoot(&push, QStringLiteral("pushresult"));
    }
#if KOZU_WINDOWS_BUILD
    shoot(formScanTips::getInstance(), QStringLiteral("scantips"));
#endif
    return g_failures == 0 ? 0 : 1;
}
