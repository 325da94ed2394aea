/*
 * Turns control lines into changes of the simulated device's behaviour, and incoming sockets into
 * connections. A line goes from runCommand through execute to the rule book, the scanner or
 * printer table, the open connections or startPush, and comes back as one "ack" event in the log.
 * Sockets from the main and the heartbeat port meet in addConnection, where heartbeats leave
 * behind the address and port that a later push falls back on. No client can connect before listen
 * has succeeded, but rules and tables can be changed earlier.
 */
#include "simserver.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <atomic>

#include "simconnection.h"
#include "simeventlog.h"
#include "simpages.h"
#include "simpush.h"

namespace kozusim {

namespace {

// A pushed page ("page" in a push command): resolution and JPEG quality.
constexpr int kPushPageDpi = 150;
constexpr int kPushPageQuality = 85;

}  // namespace

// The log is kept by reference, here and in both callbacks, so it must outlive the server.
SimServer::SimServer(EventLog& log, QObject* parent)
    : QObject(parent),
      m_log(log),
      m_scanner([&log](const QJsonObject& event) { log.write(event); }),
      m_printer([&log](const QJsonObject& event) { log.write(event); }) {
    connect(&m_server, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
    connect(&m_heartServer, &QTcpServer::newConnection, this, &SimServer::onNewHeartConnection);
}

// On failure neither port is left open, so the caller can try again with other values.
bool SimServer::listen(const QString& address, quint16 port, QString* error, quint16 heartPort) {
    if (address != QLatin1String("auto")) {
        const QHostAddress host(address);
        if (host.isNull() || host.protocol() != QAbstractSocket::IPv4Protocol) {
            *error = QStringLiteral("not an IPv4 address: %1").arg(address);
            return false;
        }
        if (!m_server.listen(host, port)) {
            *error = m_server.errorString();
            return false;
        }
        if (heartPort != 0 && !m_heartServer.listen(host, heartPort)) {
            *error = m_heartServer.errorString();
            m_server.close();
            return false;
        }
        return true;
    }
    // N from 2 to 254 makes 253 candidates. With a start of 250 the loop tries N = 252, 253 and
    // 254, then (250 + 3) % 253 = 0 wraps to N = 2, so no address is tried twice.
    const int hosts = kAutoLastHost - kAutoFirstHost + 1;
    const int start = QRandomGenerator::global()->bounded(hosts);
    for (int i = 0; i < hosts; ++i) {
        const int n = kAutoFirstHost + (start + i) % hosts;
        const QHostAddress host(QStringLiteral("127.0.0.%1").arg(n));
        // Binding is atomic: a sim already listening there makes this fail.
        if (m_server.listen(host, port)) {
            if (heartPort == 0 || m_heartServer.listen(host, heartPort)) {
                return true;
            }
            // The main port has to be released first: a QTcpServer that is already listening
            // refuses another listen(), and the next address would fail for that reason alone.
            m_server.close();
            // Only a taken port is worth another address. Other errors, such as a port that needs
            // privileges, would come back on the next one too, so they end the search.
            if (m_heartServer.serverError() != QAbstractSocket::AddressInUseError) {
                *error = m_heartServer.errorString();
                return false;
            }
            continue;
        }
        if (m_server.serverError() != QAbstractSocket::AddressInUseError) {
            *error = m_server.errorString();
            return false;
        }
    }
    *error = QStringLiteral("port %1 is taken on every loopback address tried").arg(port);
    return false;
}

void SimServer::onNewConnection() {
    // Several clients may be waiting by the time this slot runs, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        addConnection(socket, false);
    }
}

void SimServer::onNewHeartConnection() {
    while (QTcpSocket* socket = m_heartServer.nextPendingConnection()) {
        addConnection(socket, true);
    }
}

// The connection becomes a child of the server and stays in m_connections until it reports that it
// closed.
void SimServer::addConnection(QTcpSocket* socket, bool heartbeat) {
    auto* connection =
        new SimConnection(m_nextConnectionId++, socket, m_rules, m_scanner, m_printer, m_log, this);
    connection->setHeartbeat(heartbeat);
    m_connections.append(connection);
    connect(connection, &SimConnection::closed, this, [this](SimConnection* closed) {
        // Deletion is put off because the signal comes from the connection's own code, which goes
        // on running after this slot returns.
        m_connections.removeOne(closed);
        closed->deleteLater();
    });
    connect(connection, &SimConnection::heartbeat, this,
            [this](SimConnection* from, const QByteArray& json) {
                // The address follows the latest heartbeat, but the port changes only when the
                // body holds a usable one. It is read as text: "9100" is taken, while the number
                // 9100, "0" or "70000" leaves the earlier port in place.
                m_heartPeer = from->peerAddress();
                const QJsonObject body = QJsonDocument::fromJson(json).object();
                bool ok = false;
                const uint port = body.value("PushFilePort").toString().toUInt(&ok);
                if (ok && port > 0 && port <= 0xFFFF) {
                    m_announcedPort = quint16(port);
                }
            });
}

// Settles the target, then the plan, and takes an id only when both are good, so a refused push
// uses up no number. Keys of the command win over what the last heartbeat said.
bool SimServer::startPush(const QJsonObject& command, QJsonObject* ack, QString* error) {
    QHostAddress to = m_heartPeer;
    if (command.contains("address")) {
        to = QHostAddress(command.value("address").toString());
        if (to.isNull()) {
            *error = "\"address\" must be an IP address";
            return false;
        }
    }
    quint16 port = m_announcedPort;
    if (command.contains("port")) {
        // Text or a fraction gives -1 here and so fails the same range check as 0 or 65536.
        const int value = command.value("port").toInt(-1);
        if (value <= 0 || value > 0xFFFF) {
            *error = "\"port\" must be a port number";
            return false;
        }
        port = quint16(value);
    }
    // Address and port are filled in separately: a command with "address" alone still needs a
    // heartbeat to have supplied the port.
    if (to.isNull() || port == 0) {
        *error = "no heartbeat has announced a push port yet";
        return false;
    }
    if (command.contains("hold") && !command.value("hold").isBool()) {
        *error = "\"hold\" must be true or false";
        return false;
    }
    // A copy, because "page" is swapped for a "file" entry before parsePushPlan reads the keys.
    QJsonObject frameKeys = command;
    QString pagePath;
    if (command.contains("page")) {
        // A real page: an A4 colour JPEG at 150 dpi with this page number.
        const int page = command.value("page").toInt(0);
        if (page <= 0 || frameKeys.contains("file")) {
            *error = "\"page\" must be a page number, without \"file\"";
            return false;
        }
        frameKeys.remove("page");
        PageSpec spec;
        const std::atomic<bool> never{false};
        // Named after the id this push gets if it is accepted, so accepted pushes never share a
        // picture file.
        pagePath = m_pushPages.filePath(QStringLiteral("push%1.jpg").arg(m_nextPushId));
        if (!m_pushPages.isValid() ||
            !pageSpecFor(QStringLiteral("a4"), kPushPageDpi, QString(), &spec, error) ||
            !writeJpeg(pagePath, spec, page, kPushPageQuality, never, error)) {
            return false;
        }
        // The size can only be taken now that the JPEG is written, as it depends on the picture.
        frameKeys.insert("file", QJsonObject{{"size", QFileInfo(pagePath).size()},
                                             {"name", QStringLiteral("page%1.jpg").arg(page)}});
    }
    ReplyPlan plan;
    if (!parsePushPlan(frameKeys, &plan, error)) {
        return false;
    }
    // The keys carried just a size and a name; the path of the picture is attached to the last
    // frame here.
    if (!pagePath.isEmpty()) {
        plan.frames.last().filePath = pagePath;
    }
    const int id = m_nextPushId++;
    auto* push = new SimPush(id, m_server.serverAddress(), to, port, plan,
                             command.value("hold").toBool(false), m_log, this);
    // Connected before start(), so that a push finishing inside start() is still deleted.
    connect(push, &SimPush::finished, push, &QObject::deleteLater, Qt::QueuedConnection);
    ack->insert("push", id);
    ack->insert("to", to.toString());
    ack->insert("port", port);
    push->start();
    return true;
}

// Writes its ack on success and failure alike, so a sender can wait for one answer per line.
bool SimServer::runCommand(const QByteArray& line) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    QJsonObject ack{{"event", "ack"}};
    QString error;
    bool ok = false;
    // "{" gets the parser's message, while "[1]" is valid JSON and gets the one about objects.
    if (!document.isObject()) {
        error = parseError.error != QJsonParseError::NoError
                    ? QStringLiteral("not JSON: %1").arg(parseError.errorString())
                    : QStringLiteral("a command must be a JSON object");
    } else {
        const QJsonObject command = document.object();
        // QJsonObject drops a key whose value is undefined, so a command without "seq" gets an ack
        // without it.
        ack.insert("seq", command.value("seq"));
        ack.insert("cmd", command.value("cmd"));
        ok = execute(command, &ack, &error);
    }
    ack.insert("ok", ok);
    if (!ok) {
        ack.insert("error", error);
    }
    m_log.write(ack);
    return ok;
}

// A refused command returns from within its branch; accepted ones meet at the end, where the ack
// gets the rule count.
bool SimServer::execute(const QJsonObject& command, QJsonObject* ack, QString* error) {
    const QString cmd = command.value("cmd").toString();
    if (cmd == QLatin1String("setRules")) {
        if (!command.value("rules").isArray()) {
            *error = "\"rules\" must be a list";
            return false;
        }
        if (!m_rules.setRules(command.value("rules").toArray(), error)) {
            return false;
        }
    } else if (cmd == QLatin1String("addRule")) {
        if (!command.value("rule").isObject()) {
            *error = "\"rule\" must be an object";
            return false;
        }
        if (!m_rules.addRule(command.value("rule").toObject(), error)) {
            return false;
        }
    } else if (cmd == QLatin1String("clearRules")) {
        m_rules.clear();
    } else if (cmd == QLatin1String("closeConnections")) {
        // Counted before the aborts, since connections leave the list as they close.
        ack->insert("closed", m_connections.size());
        // The loop walks a copy: a connection that closes during abort() is taken out of
        // m_connections, which would upset a loop over the list itself.
        const QList<SimConnection*> open = m_connections;
        for (SimConnection* connection : open) {
            connection->abort();
        }
    } else if (cmd == QLatin1String("resumeReading")) {
        const QList<SimConnection*> open = m_connections;
        for (SimConnection* connection : open) {
            connection->resumeReading();
        }
    } else if (cmd == QLatin1String("closePorts")) {
        // Nothing new gets in; open connections stay as they are.
        m_server.close();
        m_heartServer.close();
    } else if (cmd == QLatin1String("scanner")) {
        ScannerProfile profile;
        if (!parseScannerProfile(command, &profile, error)) {
            return false;
        }
        // Checked before anything is applied, so a bad "enable" leaves the current profile in
        // force.
        if (command.contains("enable") && !command.value("enable").isBool()) {
            *error = "\"enable\" must be true or false";
            return false;
        }
        m_scanner.setProfile(profile);
        // Without "enable" the command switches the scanner on.
        m_scanner.setEnabled(command.value("enable").toBool(true));
        ack->insert("scanner", m_scanner.enabled());
    } else if (cmd == QLatin1String("printer")) {
        PrinterProfile profile;
        if (!parsePrinterProfile(command, &profile, error)) {
            return false;
        }
        // As with the scanner, both checks come before the first change, and a missing "enable"
        // means on.
        if (command.contains("enable") && !command.value("enable").isBool()) {
            *error = "\"enable\" must be true or false";
            return false;
        }
        m_printer.setProfile(profile);
        m_printer.setEnabled(command.value("enable").toBool(true));
        ack->insert("printer", m_printer.enabled());
    } else if (cmd == QLatin1String("push")) {
        if (!startPush(command, ack, error)) {
            return false;
        }
    } else if (cmd == QLatin1String("ping")) {
    } else if (cmd == QLatin1String("quit")) {
        // The ack is written only after directly connected slots have returned, so they must not
        // destroy this server.
        emit quitRequested();
    } else {
        *error = QStringLiteral("unknown command \"%1\"").arg(cmd);
        return false;
    }
    ack->insert("rules", m_rules.size());
    return true;
}

}  // namespace kozusim
