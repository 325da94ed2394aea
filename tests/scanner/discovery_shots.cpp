// Takes pictures of the device search's windows for the documentation: the
// searching window, or the device list filled with sample devices, in one
// language and skin per run, drawn over a plain desktop backdrop. The windows
// are built directly; nothing is searched and no network is used.
//
// Usage: scanner_discovery_shots <search|list> <language> <skin 0|1|2> <out.png>
//        [style-sheet switch, default "yes"]
// Run it on a real display server (for example under scripts/with-xserver.sh).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTableView>
#include <QTimer>

#include <cstdio>

#include <memory>
#include "shotbackdrop.h"

#include "common/vonncommon.h"
#include "customControl/ipaddress.h"
#include "dialogsearchdevice.h"
#include "listdevice.h"
#include "look/clientfont.h"

namespace {

constexpr int kSettleMs = 300;

// Sample devices in the documentation address range.
QVector<QString> sampleDevices() {
    return {QStringLiteral("net;Norvale.RLU-GJ8Z.A1B2C3;192.0.2.20"),
            QStringLiteral("net;Norvale.RHA-V958QH.D4E5F6;192.0.2.31"),
            QStringLiteral("net;Norvale.RLU-PJ6.0A0B0C;192.0.2.47"),
            QStringLiteral("linuxUsbKozu;linuxUsbKozu;206D&0295")};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 5 ||
        (args.at(1) != QLatin1String("search") && args.at(1) != QLatin1String("list"))) {
        std::fprintf(stderr, "usage: %s <search|list> <language> <skin> <out.png> [qss switch]\n",
                     argv[0]);
        return 2;
    }
    kozu::scanner::applyClientFont();
    vonnCommon::setLanguageShow(args.at(2));
    vonnCommon::setUiSkinType(args.at(3).toInt());
    vonnCommon::setUiQss(args.size() > 5 ? args.at(5) : QStringLiteral("yes"));

    std::unique_ptr<QWidget> window;
    if (args.at(1) == QLatin1String("search")) {
        window = std::make_unique<dialogSearchDevice>(nullptr);
    } else {
        auto list = std::make_unique<listDevice>(nullptr);
        QVector<QString> devices = sampleDevices();
        list->getDevicesToShow(devices, {{QStringLiteral("0295"), QStringLiteral("RHA-V9585")}});
        IPAddress::getInstance()->setIP(QStringLiteral("192.0.2.88"));
        window = std::move(list);
    }
    window->show();
    if (auto* table = window->findChild<QTableView*>(QStringLiteral("tableView"))) {
        table->setFocus();
    }
    const QString out = args.at(4);
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        result = kozutest::onBackdrop(window->grab()).save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    window.reset();
    return result;
}
