#include "simeventlog.h"

#include <QJsonDocument>
#include <cstdio>

namespace kozusim {

EventLog::EventLog() {
    m_clock.start();
}

bool EventLog::open(const QString& path, QString* error) {
    const bool ok =
        path.isEmpty()
            ? m_file.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)
            : (m_file.setFileName(path),
               m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    if (!ok && error != nullptr) {
        *error = m_file.errorString();
    }
    return ok;
}

void EventLog::write(QJsonObject event) {
    event.insert("ms", double(m_clock.elapsed()));
    // One write per line, so a reader never sees half a line followed by another.
    m_file.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
}

}  // namespace kozusim
