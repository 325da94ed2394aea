// Test fixture: runs the simulated device (kozu_sim_device) as a child
// process on a loopback address of its own, held for it until the fixture is
// gone (see HostReservation), and talks to it through its control lines and
// its events file. Every wait is bounded.
//
//   kozutest::SimDevice sim;                 // listens on 127.0.0.N:16002
//   ASSERT_TRUE(sim.isListening()) << sim.errorString().toStdString();
//   sim.addRule(kozutest::SimRule(6).sendType(1));
//   ... connect to sim.address():sim.port() ...
//   auto frame = sim.waitForFrame(6);
//
// Create, command and destroy it on one thread; events(), waitForEvent(),
// receivedFrames() and waitForFrame() may also be called from other threads.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <functional>
#include <optional>

#include "hostreservation.h"
#include "printerprofile.h"
#include "scannerprofile.h"
#include "simrule.h"

namespace kozutest {

class SimDevice {
public:
    static constexpr quint16 kDevicePort = 16002;
    static constexpr int kStartTimeoutMs = 10000;
    static constexpr int kCommandTimeoutMs = 5000;
    static constexpr int kEventTimeoutMs = 5000;
    static constexpr int kStopTimeoutMs = 5000;
    static constexpr int kClosePortsTimeoutMs = 1000;
    // Loopback hosts the fixture picks from: 127.0.0.2 to 127.0.0.254.
    static constexpr int kFirstHost = 2;
    static constexpr int kLastHost = 254;
    // Hosts tried whose port turned out to be taken by some other program.
    static constexpr int kMaxLaunches = 8;
    static constexpr int kPollIntervalMs = 5;

    // Starts the sim on a loopback host of its own and waits for it to listen.
    explicit SimDevice(quint16 port = kDevicePort, const QVector<SimRule>& initialRules = {},
                       const QStringList& extraArguments = {});
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    bool isListening() const { return m_listening; }
    QString errorString() const { return m_error; }
    QString address() const { return m_address; }
    quint16 port() const { return m_port; }
    QString eventsPath() const { return m_eventsPath; }
    // The simulated device's process (0 when it is not running).
    qint64 processId() const { return m_process.processId(); }

    // Sends one control command (a "seq" is added) and waits for its ack;
    // false when there is none in time or it reports a failure
    // (errorString() then says why).
    bool command(QJsonObject command, int timeoutMs = kCommandTimeoutMs);
    bool setRules(const QVector<SimRule>& rules);
    bool addRule(const SimRule& rule);
    bool clearRules();
    // Drops every open connection at once.
    bool closeConnections();
    // Connections that stopped reading inside a print upload read on.
    bool resumeReading();
    // The device goes away: its process ends, its connections and ports
    // close. Nothing answers at its address afterwards.
    void stop();
    // Switches the scanner on (scan requests without a rule then go to its
    // task table) and sets how the tasks started from now on behave.
    bool setScanner(const ScannerProfile& profile);
    // Switches the printer and copier on (print and copy requests without a
    // rule then go to its job table) and sets how the jobs started from now
    // on behave.
    bool setPrinter(const PrinterProfile& profile);

    // Every event line so far, in order.
    QVector<QJsonObject> events() const;
    // The first event at index >= fromIndex that matches, waiting for it at
    // most timeoutMs; none when it does not come or the sim has ended. The
    // predicate is asked again on every poll, so it must not keep state.
    std::optional<QJsonObject> waitForEvent(const std::function<bool(const QJsonObject&)>& match,
                                            int timeoutMs = kEventTimeoutMs,
                                            int fromIndex = 0) const;
    // The "frame" events: every request frame the sim received.
    QVector<QJsonObject> receivedFrames() const;
    QVector<QJsonObject> receivedFrames(quint16 type) const;
    // Waits for the count-th received frame of the type.
    std::optional<QJsonObject> waitForFrame(quint16 type, int count = 1,
                                            int timeoutMs = kEventTimeoutMs) const;

private:
    bool start(quint16 port, const QVector<SimRule>& initialRules,
               const QStringList& extraArguments);
    enum class Launch { Listening, CannotListen, Failed };
    // Starts the sim with these arguments and waits until it listens or
    // says it cannot (its port taken on that host).
    Launch launch(const QStringList& arguments);
    void endProcess();
    void readNewEvents() const;
    bool processRunning() const;
    void pause() const;

    QTemporaryDir m_dir;
    mutable QProcess m_process;
    QString m_eventsPath;
    QString m_address;
    quint16 m_port = 0;
    bool m_listening = false;
    HostReservation m_host;
    QString m_error;
    int m_nextSeq = 1;

    mutable QMutex m_eventsMutex;
    mutable QVector<QJsonObject> m_events;
    mutable qint64 m_eventsOffset = 0;
    mutable QByteArray m_partialLine;
};

}  // namespace kozutest
