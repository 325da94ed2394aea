// The simulated device's answer to broadcast discovery: every datagram that
// reaches the discovery port is answered with the configured name, sent
// from the device's own address.
#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QUdpSocket>

namespace kozusim {

class EventLog;

constexpr quint16 kDiscoveryPort = 15999;

// The configuration keys of the device that discovery names `name` at
// `own`: a name of the form maker.model.suffix makes the configuration
// report that model as its name and model type and `own` as its address, so
// that the client meets one device under one name. Any other name changes
// nothing (empty result).
QJsonObject identityOfDiscoveryName(const QString& name, const QHostAddress& own);

class DiscoveryResponder : public QObject {
    Q_OBJECT
public:
    DiscoveryResponder(EventLog& log, QByteArray name, QObject* parent = nullptr);

    // Listens on every address of the port (shared, so several sims of one
    // network namespace all hear a broadcast) and answers from `own`.
    bool start(const QHostAddress& own, quint16 port, QString* error);

private:
    void onReadyRead();

    EventLog& m_log;
    QByteArray m_name;
    QUdpSocket m_listener;
    QUdpSocket m_sender;
};

}  // namespace kozusim
