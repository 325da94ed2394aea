// Shared pieces of the session tests: a simulated device with a network
// session to it, and a collector of everything the library prints.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <spdlog/sinks/base_sink.h>

#include <memory>

#include "kozumfpclinet.h"
#include "simdevice.h"
#include "simrule.h"

namespace kozutest {

// Waits of the session's transport where a test wants a silent device.
constexpr int kShortWaitMs = 400;

// Collects Qt debug output and every spdlog line (default logger and the
// library's file logger) while it lives.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    QString all() const;

    void add(const QString& line);

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
    std::shared_ptr<spdlog::sinks::sink> m_sink;
};

// A simulated device on its own loopback address and a connected session.
struct SimSession {
    explicit SimSession(int sendType = 0, int deviceType = 0)
        : session("", sim.address(), sim.port(), sendType, deviceType, {}) {
        session.setScanFolder(scanDir.path());
    }

    SimDevice sim;
    QTemporaryDir scanDir;
    KozuMfpClinet session;
};

}  // namespace kozutest
