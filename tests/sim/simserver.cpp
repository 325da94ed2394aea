#include "simserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include "simconnection.h"
#include "simeventlog.h"

namespace kozusim {

SimServer::SimServer(EventLog& log, QObject* parent)
    : QObject(parent),
      m_log(log),
      m_scanner([&log](const QJsonObject& event) { log.write(event); }) {
    connect(&m_server, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
}

bool SimServer::listen(const QString& address, quint16 port, QString* error) {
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
        return true;
    }
    const int hosts = kAutoLastHost - kAutoFirstHost + 1;
    const int start = QRandomGenerator::global()->bounded(hosts);
    for (int i = 0; i < hosts; ++i) {
        const int n = kAutoFirstHost + (start + i) % hosts;
        const QHostAddress host(QStringLiteral("127.0.0.%1").arg(n));
        // Binding is atomic: a sim already listening there makes this fail.
        if (m_server.listen(host, port)) {
            return true;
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
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* connection =
            new SimConnection(m_nextConnectionId++, socket, m_rules, m_scanner, m_log, this);
        m_connections.append(connection);
        connect(connection, &SimConnection::closed, this, [this](SimConnection* closed) {
            m_connections.removeOne(closed);
            closed->deleteLater();
        });
    }
}

bool SimServer::runCommand(const QByteArray& line) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    QJsonObject ack{{"event", "ack"}};
    QString error;
    bool ok = false;
    if (!document.isObject()) {
        error = parseError.error != QJsonParseError::NoError
                    ? QStringLiteral("not JSON: %1").arg(parseError.errorString())
                    : QStringLiteral("a command must be a JSON object");
    } else {
        const QJsonObject command = document.object();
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
        ack->insert("closed", m_connections.size());
        const QList<SimConnection*> open = m_connections;
        for (SimConnection* connection : open) {
            connection->abort();
        }
    } else if (cmd == QLatin1String("scanner")) {
        ScannerProfile profile;
        if (!parseScannerProfile(command, &profile, error)) {
            return false;
        }
        if (command.contains("enable") && !command.value("enable").isBool()) {
            *error = "\"enable\" must be true or false";
            return false;
        }
        m_scanner.setProfile(profile);
        m_scanner.setEnabled(command.value("enable").toBool(true));
        ack->insert("scanner", m_scanner.enabled());
    } else if (cmd == QLatin1String("ping")) {
    } else if (cmd == QLatin1String("quit")) {
        emit quitRequested();
    } else {
        *error = QStringLiteral("unknown command \"%1\"").arg(cmd);
        return false;
    }
    ack->insert("rules", m_rules.size());
    return true;
}

}  // namespace kozusim
