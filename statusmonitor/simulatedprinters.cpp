/*
 * Places printers described in a text file on the device bus and follows later edits of that file.
 * The constructor loads once and then watches both the file and its folder; either signal leads to
 * another reload. The last text placed is remembered, so repeated signals for the same content do
 * nothing.
 */
#include "simulatedprinters.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "breljetmem.h"
#include "devicebus/devicebus.h"
#include "devicebus/simprinterfile.h"

namespace {

const QString kOption = QStringLiteral("--simulated-printers");
constexpr char kEnvironmentVariable[] = "KOZU_SIMULATED_PRINTERS";

}  // namespace

QString SimulatedPrinters::fileFromCommandLine(const QStringList& arguments) {
    const int at = arguments.indexOf(kOption);
    // The option wins over the environment variable. Given as the last argument, with no path
    // after it, it is ignored and the variable is used.
    if (at >= 0 && at + 1 < arguments.size()) {
        return arguments.at(at + 1);
    }
    return qEnvironmentVariable(kEnvironmentVariable);
}

SimulatedPrinters::SimulatedPrinters(const QString& path, QObject* parent)
    : QObject(parent), path_(QFileInfo(path).absoluteFilePath()) {
    reload();
    // Editors often replace the file, which ends a watch on it; the folder's
    // watch sees the new one.
    watcher_.addPath(path_);
    watcher_.addPath(QFileInfo(path_).absolutePath());
    auto changed = [this] {
        // A replaced file has dropped out of the watch list, so it is added again once it exists;
        // without this, later edits within the file could go unseen.
        if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) {
            watcher_.addPath(path_);
        }
        reload();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
}

bool SimulatedPrinters::reload() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "simulated printers: cannot read" << path_;
        return false;
    }
    const QByteArray text = file.readAll();
    // One save can trigger both watches, and the folder's also fires for other files, so unchanged
    // text ends here without placing the printers again.
    if (text == lastText_) {
        return true;
    }
    std::vector<kozu::platform::bus::SimPrinterEntry> printers;
    std::string error;
    if (!kozu::platform::bus::parseSimulatedPrinters(text.toStdString(), &printers, &error)) {
        qWarning() << "simulated printers:" << path_ << QString::fromStdString(error);
        return false;
    }
    // Remembered only after parsing succeeds, so text that failed is parsed again, and warned
    // about again, on the next signal.
    lastText_ = text;
    kozu::platform::bus::placeSimulatedPrinters(kozu::platform::bus::DeviceBus::instance(),
                                                printers, kStsOffset);
    return true;
}
