// Takes pictures of the about box for the documentation: one language and
// skin per run, drawn over a plain desktop backdrop.
//
// Usage: scanner_about_shots <language> <skin 0|1|2> <out.png> [style-sheet switch]
// Run it on a real display server (for example under scripts/with-xserver.sh).

#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "aboutkozuscanner.h"
#include "common/vonncommon.h"
#include "look/clientfont.h"
#include "shotbackdrop.h"

namespace {

constexpr int kSettleMs = 300;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s <language> <skin> <out.png> [qss switch]\n", argv[0]);
        return 2;
    }
    kozu::scanner::applyClientFont();
    vonnCommon::setLanguageShow(args.at(1));
    vonnCommon::setUiSkinType(args.at(2).toInt());
    vonnCommon::setUiQss(args.size() > 4 ? args.at(4) : QStringLiteral("yes"));

    auto* box = new aboutKozuScanner(nullptr);
    box->show();
    const QString out = args.at(3);
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        result = kozutest::onBackdrop(box->grab()).save(out) ? 0 : 1;
        box->close();
        app.quit();
    });
    app.exec();
    return result;
}
