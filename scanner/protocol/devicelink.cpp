/*
 * Tries one blocking TCP connection to a device's port and reports whether it was made, without
 * sending any data.
 */
#include "protocol/devicelink.h"

#include <QTcpSocket>

#include "common/clientlog.h"

namespace kozu::scanner {

bool deviceTakesConnections(const QString& address, int port, int waitMs) {
    // The range is checked before the cast to quint16 below, which would turn port 65537 into port
    // 1.
    if (address.isEmpty() || port <= 0 || port > 0xFFFF) {
        CLIENT_LOG_WARN("device link check: no address to try ({}:{})", address.toStdString(),
                        port);
        return false;
    }
    QTcpSocket socket;
    socket.connectToHost(address, static_cast<quint16>(port));
    const bool connected = socket.waitForConnected(waitMs);
    CLIENT_LOG_INFO("device link check {}:{} {}", address.toStdString(), port,
                    connected ? "connects" : socket.errorString().toStdString());
    socket.abort();
    return connected;
}

}  // namespace kozu::scanner
