// The simulated device: listens, serves any number of connections, holds the
// reply rules and runs control commands.
#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include "simprintcopy.h"
#include "simrulebook.h"
#include "simscanner.h"

namespace kozusim {

class EventLog;
class SimConnection;

// Loopback addresses tried for "auto": 127.0.0.2 to 127.0.0.254.
constexpr int kAutoFirstHost = 2;
constexpr int kAutoLastHost = 254;

class SimServer : public QObject {
    Q_OBJECT
public:
    explicit SimServer(EventLog& log, QObject* parent = nullptr);

    // `address` is an IPv4 literal or "auto": then 127.0.0.N is picked,
    // starting at a random N and moving on while the port is taken there.
    // With `heartPort` the heartbeat port is opened on the same address too;
    // "auto" then takes an address where both are free.
    bool listen(const QString& address, quint16 port, QString* error, quint16 heartPort = 0);
    quint16 heartPort() const { return m_heartServer.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }

    // Keys of the device's own for its configuration replies (see
    // RuleBook::setIdentity).
    void setIdentity(const QJsonObject& identity) { m_rules.setIdentity(identity); }

    // Runs one control line and writes its "ack" event; false when the
    // command failed.
    bool runCommand(const QByteArray& line);

signals:
    void quitRequested();

private:
    bool execute(const QJsonObject& command, QJsonObject* ack, QString* error);
    void onNewConnection();
    void onNewHeartConnection();
    void addConnection(QTcpSocket* socket, bool heartbeat);
    bool startPush(const QJsonObject& command, QJsonObject* ack, QString* error);

    EventLog& m_log;
    QTcpServer m_server;
    RuleBook m_rules;
    ScanTaskTable m_scanner;
    PrintCopyTable m_printer;
    QList<SimConnection*> m_connections;
    QTcpServer m_heartServer;
    // Where the last heartbeat came from and the push port it announced.
    QHostAddress m_heartPeer;
    quint16 m_announcedPort = 0;
    int m_nextPushId = 1;
    // Pages made for pushes that ask for a real picture.
    QTemporaryDir m_pushPages;
    int m_nextConnectionId = 1;
};

}  // namespace kozusim
