/*
 * Answers discovery datagrams over UDP with two sockets: one listens on the shared port, the other
 * sends from the device's own address, so the client sees that address as the source. start makes
 * the signal connection last, so onReadyRead runs with both sockets bound.
 */
#include "simdiscovery.h"

#include <QNetworkDatagram>

#include "simeventlog.h"

namespace kozusim {

QJsonObject identityOfDiscoveryName(const QString& name, const QHostAddress& own) {
    const QStringList parts = name.split(QLatin1Char('.'));
    // Norvale.RLU-QJ8.SIM0001 gives the model RLU-QJ8; a..b has three parts too, but an empty
    // model, and gives nothing.
    if (parts.size() != 3 || parts.at(1).isEmpty()) {
        return {};
    }
    const QString model = parts.at(1);
    const QString address = own.toString();
    return {{"DeviceName", model},
            {"MfpModelType", model},
            {"LocalIp", address},
            {"ModuleIp", address}};
}

DiscoveryResponder::DiscoveryResponder(EventLog& log, QByteArray name, QObject* parent)
    : QObject(parent), m_log(log), m_name(std::move(name)) {}

bool DiscoveryResponder::start(const QHostAddress& own, quint16 port, QString* error) {
    const auto mode = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
    if (!m_listener.bind(QHostAddress::AnyIPv4, port, mode)) {
        *error = QStringLiteral("discovery port %1: %2").arg(port).arg(m_listener.errorString());
        return false;
    }
    // Port 0 lets the system choose a free port, apart from the shared one.
    if (!m_sender.bind(own, 0)) {
        *error =
            QStringLiteral("discovery sender %1: %2").arg(own.toString(), m_sender.errorString());
        return false;
    }
    connect(&m_listener, &QUdpSocket::readyRead, this, &DiscoveryResponder::onReadyRead);
    return true;
}

void DiscoveryResponder::onReadyRead() {
    // Drains the queue, because Qt does not signal readyRead again for datagrams left unread.
    while (m_listener.hasPendingDatagrams()) {
        const QNetworkDatagram request = m_listener.receiveDatagram();
        if (request.senderPort() <= 0) {
            continue;
        }
        m_sender.writeDatagram(m_name, request.senderAddress(), quint16(request.senderPort()));
        m_log.write({{"event", "discovery"},
                     {"request", QString::fromUtf8(request.data())},
                     {"to", request.senderAddress().toString()},
                     {"port", request.senderPort()}});
    }
}

}  // namespace kozusim
