/*
 * Runs the simulated device as a child process and talks to it in JSON. Commands go to its
 * standard input, one per line, and its events come back through a file that is polled. Starting
 * picks a loopback host, launches the process and waits for its listening event; each command then
 * waits for the ack with its own number. The events read so far are kept in one list under
 * m_eventsMutex, which the wait and query methods share.
 */
#include "simdevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <utility>

#ifndef KOZU_SIM_DEVICE_PATH
#error "KOZU_SIM_DEVICE_PATH must name the kozu_sim_device executable"
#endif

namespace kozutest {

namespace {

QJsonArray rulesJson(const QVector<SimRule>& rules) {
    QJsonArray list;
    for (const SimRule& rule : rules) {
        list.append(rule.toJson());
    }
    return list;
}

}  // namespace

// Blocks until the sim listens or start() gives up. A failure does not throw: it leaves
// m_listening false and the reason in m_error.
SimDevice::SimDevice(quint16 port, const QVector<SimRule>& initialRules,
                     const QStringList& extraArguments) {
    m_listening = start(port, initialRules, extraArguments);
}

SimDevice::~SimDevice() {
    endProcess();
}

void SimDevice::stop() {
    // The ports close before the connections: a process that is killed
    // closes its sockets newest first, so a client that sees its connection
    // drop could otherwise still get through to the listening port in the
    // moment between the two.
    if (m_process.state() == QProcess::Running) {
        command({{"cmd", "closePorts"}}, kClosePortsTimeoutMs);
    }
    endProcess();
}

// Waiting after the kill lets QProcess notice the end, so that start() can launch the same object
// again on another host.
void SimDevice::endProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
}

bool SimDevice::start(quint16 port, const QVector<SimRule>& initialRules,
                      const QStringList& extraArguments) {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return false;
    }
    m_eventsPath = m_dir.filePath(QStringLiteral("events.jsonl"));
    QStringList arguments{QStringLiteral("--events"), m_eventsPath};
    arguments << extraArguments;
    if (!initialRules.isEmpty()) {
        const QString scriptPath = m_dir.filePath(QStringLiteral("script.json"));
        QFile script(scriptPath);
        const QJsonObject command{
            {"cmd", "setRules"}, {"seq", 0}, {"rules", rulesJson(initialRules)}};
        if (!script.open(QIODevice::WriteOnly) ||
            script.write(QJsonDocument(command).toJson(QJsonDocument::Compact)) < 0) {
            m_error = QStringLiteral("cannot write the script: %1").arg(script.errorString());
            return false;
        }
        // Closing flushes the script to disk before the sim is told to read it.
        script.close();
        arguments << QStringLiteral("--script") << scriptPath;
    }

    // A random first host keeps side-by-side tests apart; a host whose port
    // some other program holds is passed over.
    const int hosts = kLastHost - kFirstHost + 1;
    const int first = int(QRandomGenerator::global()->bounded(hosts));
    // Counts real launches only; hosts reserved by other tests are skipped without using one up.
    int launches = 0;
    for (int i = 0; i < hosts && launches < kMaxLaunches; ++i) {
        HostReservation host;
        // The remainder wraps the search around the range. With 10 hosts and first at 8, the
        // offsets tried are 8, 9, 0, 1 and so on, none of them twice.
        if (!host.take(kFirstHost + (first + i) % hosts)) {
            continue;
        }
        ++launches;
        const QStringList listen{QStringLiteral("--listen"),
                                 QStringLiteral("%1:%2").arg(host.address()).arg(port)};
        const Launch launched = launch(listen + arguments);
        if (launched == Launch::Listening) {
            // Moved into the member because the local reservation would free the host at the end
            // of this turn of the loop.
            m_host = std::move(host);
            return true;
        }
        endProcess();
        // Only a sim that reported an error event is worth another host. One that did not start or
        // stayed silent ends the search.
        if (launched == Launch::Failed) {
            return false;
        }
    }
    // An earlier launch may have left its own reason, which says more than this general one.
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("no loopback host is free for the sim");
    }
    return false;
}

SimDevice::Launch SimDevice::launch(const QStringList& arguments) {
    {
        // Forgets the previous launch together with its events file, removed below. An old error
        // event would otherwise be taken for the new sim's answer, and an old offset would skip
        // the start of the new file.
        QMutexLocker locker(&m_eventsMutex);
        m_events.clear();
        m_eventsOffset = 0;
        m_partialLine.clear();
    }
    QFile::remove(m_eventsPath);
    m_process.setProgram(QStringLiteral(KOZU_SIM_DEVICE_PATH));
    m_process.setArguments(arguments);
    // Its output goes where the test's goes: no pipe that nobody reads.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Its temporary folders go inside this fixture's: the process is
    // killed at the end and removes none of its own.
    const QString temp = m_dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    m_process.setProcessEnvironment(environment);
    m_process.start();
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        m_error =
            QStringLiteral("cannot start %1: %2").arg(m_process.program(), m_process.errorString());
        return Launch::Failed;
    }
    // Either event settles the launch, so a sim that cannot listen is noticed without waiting for
    // the timeout. This wait has its own kStartTimeoutMs, on top of the one for starting the
    // process.
    const std::optional<QJsonObject> ready = waitForEvent(
        [](const QJsonObject& e) {
            const QString name = e.value("event").toString();
            return name == QLatin1String("listening") || name == QLatin1String("error");
        },
        kStartTimeoutMs);
    if (!ready) {
        m_error = QStringLiteral("the sim did not start listening");
        return Launch::Failed;
    }
    if (ready->value("event").toString() == QLatin1String("error")) {
        m_error = ready->value("message").toString();
        return Launch::CannotListen;
    }
    // Address and port come from the event, not from the arguments, so they are what the sim says
    // it listens on.
    m_address = ready->value("address").toString();
    m_port = quint16(ready->value("port").toInt());
    return Launch::Listening;
}

// Writes to the QProcess, so it belongs on that object's thread. Writing and waiting for the ack
// each get timeoutMs, so a call can take up to about twice that.
bool SimDevice::command(QJsonObject command, int timeoutMs) {
    if (m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("the sim is not running");
        return false;
    }
    const int seq = m_nextSeq++;
    command.insert("seq", seq);
    // Compact JSON has no line breaks of its own, so the newline marks the end of the command.
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_process.waitForBytesWritten(timeoutMs);
    // The number is new for each call, so searching from the first event cannot find an older
    // command's ack. An ack without a number reads as -1 and is passed over.
    const std::optional<QJsonObject> ack = waitForEvent(
        [seq](const QJsonObject& e) {
            return e.value("event").toString() == QLatin1String("ack") &&
                   e.value("seq").toInt(-1) == seq;
        },
        timeoutMs);
    if (!ack) {
        m_error = QStringLiteral("no ack for command %1").arg(seq);
        return false;
    }
    if (!ack->value("ok").toBool()) {
        m_error = ack->value("error").toString();
        return false;
    }
    return true;
}

bool SimDevice::setRules(const QVector<SimRule>& rules) {
    return command({{"cmd", "setRules"}, {"rules", rulesJson(rules)}});
}

bool SimDevice::addRule(const SimRule& rule) {
    return command({{"cmd", "addRule"}, {"rule", rule.toJson()}});
}

bool SimDevice::clearRules() {
    return command({{"cmd", "clearRules"}});
}

bool SimDevice::closeConnections() {
    return command({{"cmd", "closeConnections"}});
}

bool SimDevice::resumeReading() {
    return command({{"cmd", "resumeReading"}});
}

bool SimDevice::setScanner(const ScannerProfile& profile) {
    return command(profile.toCommand());
}

bool SimDevice::setPrinter(const PrinterProfile& profile) {
    return command(profile.toCommand());
}

// Picks up where the last read ended. The sim may be in the middle of a line, so text after the
// last newline waits in m_partialLine until a later read completes it. Lines that are not JSON
// objects are dropped.
void SimDevice::readNewEvents() const {
    QMutexLocker lock(&m_eventsMutex);
    QFile file(m_eventsPath);
    // The file may not exist yet just after a launch; the next poll tries again.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_eventsOffset)) {
        return;
    }
    const QByteArray data = file.readAll();
    m_eventsOffset += data.size();
    m_partialLine += data;
    int newline = 0;
    while ((newline = m_partialLine.indexOf('\n')) >= 0) {
        const QJsonDocument line = QJsonDocument::fromJson(m_partialLine.left(newline));
        m_partialLine.remove(0, newline + 1);
        if (line.isObject()) {
            m_events.append(line.object());
        }
    }
}

// readNewEvents() locks the same mutex itself, so it has to run before the lock here. The caller
// gets a copy that later reads do not change.
QVector<QJsonObject> SimDevice::events() const {
    readNewEvents();
    QMutexLocker lock(&m_eventsMutex);
    return m_events;
}

bool SimDevice::processRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

// waitForFinished() also updates the process state that processRunning() reads, which matters in a
// test that runs no event loop. Other threads must not wait on the QProcess and just sleep.
void SimDevice::pause() const {
    // On the process's own thread, waiting for its end is a sleep that also
    // notices when it dies.
    if (QThread::currentThread() == m_process.thread() && processRunning()) {
        m_process.waitForFinished(kPollIntervalMs);
    } else {
        QThread::msleep(kPollIntervalMs);
    }
}

// Looks at events already received, from fromIndex on, before waiting for new ones, so even a
// timeout of 0 checks once. The match function runs with the mutex held and should not call
// events().
std::optional<QJsonObject> SimDevice::waitForEvent(
    const std::function<bool(const QJsonObject&)>& match, int timeoutMs, int fromIndex) const {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Taken before the read: if the process has ended by now, the read below still sees its
        // last events. Asked afterwards, an event written between the two steps could be missed.
        const bool alive = processRunning();
        readNewEvents();
        {
            QMutexLocker lock(&m_eventsMutex);
            for (int i = qMax(0, fromIndex); i < m_events.size(); ++i) {
                if (match(m_events.at(i))) {
                    return m_events.at(i);
                }
            }
        }
        if (!alive || clock.elapsed() >= timeoutMs) {
            return std::nullopt;
        }
        pause();
    }
}

QVector<QJsonObject> SimDevice::receivedFrames() const {
    QVector<QJsonObject> frames;
    for (const QJsonObject& event : events()) {
        if (event.value("event").toString() == QLatin1String("frame")) {
            frames.append(event);
        }
    }
    return frames;
}

QVector<QJsonObject> SimDevice::receivedFrames(quint16 type) const {
    QVector<QJsonObject> frames;
    for (const QJsonObject& frame : receivedFrames()) {
        if (frame.value("type").toInt() == type) {
            frames.append(frame);
        }
    }
    return frames;
}

// Frames are counted from the sim's launch, not from this call, so a count of 3 returns at once
// when three of the type have already come.
std::optional<QJsonObject> SimDevice::waitForFrame(quint16 type, int count, int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const bool alive = processRunning();
        const QVector<QJsonObject> frames = receivedFrames(type);
        // The count starts at 1, so 3 means index 2; a count below 1 never matches and runs into
        // the timeout.
        if (count >= 1 && frames.size() >= count) {
            return frames.at(count - 1);
        }
        if (!alive || clock.elapsed() >= timeoutMs) {
            return std::nullopt;
        }
        pause();
    }
}

}  // namespace kozutest
