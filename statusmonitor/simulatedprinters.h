#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// Runs the monitor on a machine without the maker's printers: places the
// printers a small text file describes on the device bus, and places them
// anew whenever the file changes (format: platform/devicebus/simprinterfile.h).
class SimulatedPrinters : public QObject {
    Q_OBJECT

public:
    // The file named by the option or the environment variable, if any.
    static QString fileFromCommandLine(const QStringList& arguments);

    explicit SimulatedPrinters(const QString& path, QObject* parent = nullptr);

    // Places the file's printers; false (with a warning) when it cannot be
    // read or parsed, leaving the bus as it was.
    bool reload();

private:
    QString path_;
    QByteArray lastText_;
    QFileSystemWatcher watcher_;
};
