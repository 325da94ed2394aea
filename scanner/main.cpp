// The client program: builds the main window for the device named on the
// command line (none when absent) and runs it.
//
// Usage: NorvaleScanner [device info]   (pelkScanner in the Windows build)

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/clientfont.h"
#include "mainwindow.h"

namespace {

// The exit code of a failed main-window set-up.
constexpr int kInitFailedExit = 3;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kozu::scanner::applyClientFont();

    const QString folder = QCoreApplication::applicationDirPath();
    vonnCommon::setCfgFilePath(folder + QLatin1Char('/') + kozuScanConfig);
    vonnCommon::setScanSetParFilePath(folder + QLatin1Char('/') + scanSetDefCfg);

    const QStringList args = QCoreApplication::arguments();
    const QString deviceInfo = args.size() > 1 ? args.at(1) : QString();

    MainWindow window;
    if (!window.init(deviceInfo)) {
        return kInitFailedExit;
    }
    window.show();
    return app.exec();
}
