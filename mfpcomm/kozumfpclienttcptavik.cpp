/*
 * Gathers replies from a TCP link until the requested size is reached, the link closes, the
 * exchange ends or time runs out. One current wait time serves reads, writes and waiting alike. It
 * drops to the short wait once a wait fails and stays there until setTimeOut or the next
 * ConnectDevice changes it.
 */
#include "kozumfpclienttcptavik.h"

#include <QDebug>

#include "kozulog.h"

KozuMfpClientTcpTavik::KozuMfpClientTcpTavik(const QString& ip, int port) : m_ip(ip), m_port(port) {
    m_socket.setBound(&m_bound);
}

bool KozuMfpClientTcpTavik::ConnectDevice() {
    // Undoes the short wait of an earlier session, and also replaces a value set before
    // connecting.
    m_currentWaitMs = m_connectWaitMs;
    KOZU_COMM_TRACE().noquote().nospace() << "tavik timeout is " << m_currentWaitMs;
    if (m_socket.connectTo(m_ip, m_port, m_currentWaitMs)) {
        KOZU_COMM_INFO("tavik tcp socket connect success");
        return true;
    }
    KOZU_COMM_INFO("tavik tcp socket connect fail");
    return false;
}

bool KozuMfpClientTcpTavik::Disconect() {
    KOZU_COMM_INFO("tavik tcp close");
    m_socket.close();
    return true;
}

bool KozuMfpClientTcpTavik::waitForReadyRead() {
    if (m_socket.waitForData(m_currentWaitMs)) {
        return true;
    }
    // Readable means open for reading, not that bytes are there, so true promises no data;
    // ReadData goes on polling.
    if (m_socket.isReadable()) {
        m_currentWaitMs = m_shortWaitMs;
        KOZU_COMM_TRACE().noquote().nospace()
            << "tavik wait fail but is readable set timeout " << m_shortWaitMs;
        return true;
    }
    KOZU_COMM_WARN("is not readable");
    return false;
}

QByteArray KozuMfpClientTcpTavik::ReadData(qint64 max) {
    QByteArray gathered;
    m_readTimer.start();
    int retry = 0;
    if (max < 1) {
        return gathered;
    }
    while (gathered.size() < max) {
        // Read before the link check, so bytes that came before a close still count: with max 100
        // and 60 received, the caller gets 60.
        const QByteArray piece = m_socket.read(max - gathered.size());
        if (!piece.isEmpty()) {
            gathered.append(piece);
            continue;
        }
        if (!m_socket.isConnected()) {
            break;  // a closed link delivers nothing more; do not spin until the limit
        }
        if (m_bound.ended()) {
            break;  // the exchange is cancelled or past its deadline
        }
        KOZU_COMM_TRACE().noquote().nospace()
            << "tavik net read fail ret null wait timeout is " << m_currentWaitMs;
        if (m_socket.waitForData(m_currentWaitMs)) {
            KOZU_COMM_TRACE() << "wait time out ret true";
            continue;
        }
        ++retry;
        KOZU_COMM_TRACE().noquote().nospace() << "wait time out fail retry " << retry;
        m_currentWaitMs = m_shortWaitMs;
        // Tested only after a failed wait. With a 6000 ms wait and a 25000 ms limit, a silent
        // device costs one long wait, then roughly 630 waits of 30 ms.
        if (m_readTimer.elapsed() > m_totalReadLimitMs) {
            KOZU_COMM_INFO("tavik net timeout {}ms", m_totalReadLimitMs);
            break;
        }
    }
    return gathered;
}

qint64 KozuMfpClientTcpTavik::WriteData(const char* data, qint64 length) {
    return m_socket.write(data, length, m_currentWaitMs);
}
