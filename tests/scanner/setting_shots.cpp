// Takes pictures of the settings dialog for the documentation: one page in
// one language and skin per run, drawn over a plain desktop backdrop.
//
// Usage: scanner_setting_shots <language> <skin 0|1|2> <page 0..3> <out.png>
//        [style-sheet switch, default "yes"]
// Run it on a real display server (for example under scripts/with-xserver.sh).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

#include "shotbackdrop.h"

#include "common/vonncommon.h"
#include "look/clientfont.h"
#include "setting.h"

namespace {

constexpr int kSettleMs = 300;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: %s <language> <skin> <page> <out.png> [qss switch]\n",
                     argv[0]);
        return 2;
    }
    kozu::scanner::applyClientFont();
    const QRect work = QApplication::primaryScreen()->availableGeometry();
    vonnCommon::setPcWidth(work.width());
    vonnCommon::setPcHeight(work.height());
    vonnCommon::setLanguageShow(args.at(1));
    vonnCommon::setUiSkinType(args.at(2).toInt());
    vonnCommon::setUiQss(args.size() > 5 ? args.at(5) : QStringLiteral("yes"));

    setting dialog;
    dialog.initLanguageShow();
    // The device set-up hides the log export button; nothing else of it is
    // needed for a picture.
    if (QWidget* exportButton = dialog.findChild<QWidget*>(QStringLiteral("btnLogOut"))) {
        exportButton->hide();
    }
    dialog.findChild<QTabWidget*>(QStringLiteral("tabWi"))->setCurrentIndex(args.at(3).toInt());
    dialog.show();
    const QString out = args.at(4);
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        result = kozutest::onBackdrop(dialog.grab()).save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
