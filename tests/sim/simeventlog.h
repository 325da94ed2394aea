// The simulated device's event lines: one JSON object per line, written and
// flushed at once, to a file (appended) or to standard output.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QString>

namespace kozusim {

class EventLog {
public:
    EventLog();
    // An empty path writes to standard output.
    bool open(const QString& path, QString* error);
    // Adds "ms", the milliseconds since the log was created.
    void write(QJsonObject event);

private:
    QFile m_file;
    QElapsedTimer m_clock;
};

}  // namespace kozusim
