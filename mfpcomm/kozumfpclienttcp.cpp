#include "kozumfpclienttcp.h"

#include "kozulog.h"

KozuMfpClientTcp::KozuMfpClientTcp(const QString& ip, int port) : m_ip(ip), m_port(port) {
    m_socket.setBound(&m_bound);
}

bool KozuMfpClientTcp::ConnectDevice() {
    KOZU_COMM_WARN("comon tcp timeout is {}", m_waitMs);
    KOZU_COMM_INFO("connect ip is {} port is {}", m_ip, m_port);
    if (m_socket.connectTo(m_ip, m_port, m_waitMs)) {
        KOZU_COMM_INFO("socket connect success");
        return true;
    }
    KOZU_COMM_INFO("socket connect fail");
    return false;
}

bool KozuMfpClientTcp::Disconect() {
    KOZU_COMM_INFO("tcp close");
    m_socket.close();
    return true;
}

bool KozuMfpClientTcp::waitForReadyRead() {
    return m_socket.waitForData(m_waitMs);
}

QByteArray KozuMfpClientTcp::ReadData(qint64 max) {
    if (max < 1) {
        return QByteArray();
    }
    // A reply may come in several segments: when nothing is here yet, wait
    // (bounded by the wait time) for the next one.
    if (m_socket.available() == 0 && !m_socket.waitForData(m_waitMs)) {
        return QByteArray();
    }
    return m_socket.read(max);
}

qint64 KozuMfpClientTcp::WriteData(const char* data, qint64 length) {
    return m_socket.write(data, length, m_waitMs);
}
