// Takes pictures of the settings dialog for the documentation: one page in
// one language and skin per run, drawn over a plain desktop backdrop.
//
// Usage: scanner_setting_shots <language> <skin 0|1|2> <page 0..3> <out.png>
//        [style-sheet switch, default "yes"]
// Run it on a real display server (for example under xvfb-run).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

#include "common/vonncommon.h"
#include "look/clientfont.h"
#include "setting.h"

namespace {

constexpr int kBackdropMargin = 28;
constexpr int kShadowSteps = 12;
constexpr int kSettleMs = 300;

QImage onBackdrop(const QPixmap& window) {
    const QSize size = window.size() + QSize(2 * kBackdropMargin, 2 * kBackdropMargin);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient desk(0, 0, 0, size.height());
    desk.setColorAt(0, QColor(0xE4, 0xE8, 0xEE));
    desk.setColorAt(1, QColor(0xCF, 0xD6, 0xDF));
    painter.fillRect(image.rect(), desk);
    // A soft shadow below the window.
    for (int i = kShadowSteps; i > 0; --i) {
        QPainterPath path;
        const QRectF r(kBackdropMargin - i + 2, kBackdropMargin - i + 6, window.width() + 2 * i - 4,
                       window.height() + 2 * i - 4);
        path.addRoundedRect(r, 10 + i, 10 + i);
        painter.fillPath(path, QColor(20, 30, 45, 5));
    }
    painter.drawPixmap(kBackdropMargin, kBackdropMargin, window);
    return image;
}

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
        result = onBackdrop(dialog.grab()).save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
