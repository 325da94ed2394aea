// Takes a picture of the main window's device status fields for the
// documentation: a colour device with a paper jam, an empty tray and low
// toner, as a device state from status polling would show it. The window is
// built directly, without a device; its ini files are copies of the shipped
// defaults in a temporary program folder.
//
// Usage: scanner_mainwindow_status_shots <language> <out.png>
// Run it on a real display server (for example under scripts/with-xserver.sh) inside a
// network namespace of its own.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "shotbackdrop.h"

#include "common/vonncommon.h"
#include "kozumfpresults.h"
#include "kozuscanconst.h"
#include "look/clientfont.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "protocol/protocolclient.h"

namespace {

constexpr int kSettleMs = 400;

KozuMfpGetDeviceStateResult* faultyState() {
    auto* state = new KozuMfpGetDeviceStateResult(QStringLiteral("{}"));
    state->PlatenSource = QStringLiteral("A4");
    state->FeederSource = QStringLiteral("A4R");
    state->DeviceState = QStringLiteral("WARN");
    state->DeviceError = 0x200 | 0x2000 | 0x4000 | 0x100000;  // toner low, tray empty, jam
    state->BwTonerVolumn = 6;
    state->CTonerVolumn = 72;
    state->MTonerVolumn = 40;
    state->YTonerVolumn = 4;
    state->TraySelect = 0x03;
    state->Tray1PaperSize = QStringLiteral("iso-a4-white");
    state->Tray2PaperSize = QStringLiteral("iso-a3-white");
    state->Tray1CurPages = 0;
    state->Tray2CurPages = 180;
    return state;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <language> <out.png>\n", argv[0]);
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
    vonnCommon::setUiSkinType(0);
    vonnCommon::setUiQss(QStringLiteral("yes"));
    vonnCommon::setDeviceName(QStringLiteral("RLU-PV8"));

    MainWindow window;
    if (!window.init(QString())) {
        std::fprintf(stderr, "init failed\n");
        return 1;
    }
    window.show();
    protocolClient* client = protocolClient::getInstance(QString());
    emit client->sendDeviceType(QStringLiteral("RLU-PV8"), 0x03);
    emit client->sendScanStatus(faultyState(), false);
    const QString out = args.at(2);
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        result = kozutest::onBackdrop(window.grab()).save(out) ? 0 : 1;
        window.hide();
        app.quit();
    });
    app.exec();
    return result;
}
