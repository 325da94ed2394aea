/*
 * Drives a USB device through a UsbComm object that the constructor builds, Disconect destroys and
 * the next ConnectDevice builds anew. Search ids, timing and the exit flag are kept here, because
 * makeComm must hand the last two to each new object. Connecting first searches, then opens the
 * device by the numeric ids that search reported.
 */
#include "kozumfpclientskarnlinuxusb.h"

#include <QDebug>

#include <climits>

#include "kozulog.h"
#include "usbcomm.h"

KozuMfpClientSkarnLinuxUsb::KozuMfpClientSkarnLinuxUsb(const QString& deviceName,
                                                       kozu::usb::BackendFactory backends)
    : m_deviceName(deviceName), m_backends(std::move(backends)) {
    // A name without "&" leaves the PID text empty, which names no device.
    const QStringList parts = deviceName.split(QLatin1Char('&'));
    // "206d&0231" gives VID "206d" and PID "0231"; parts after a second "&" are ignored.
    m_searchVid = parts.value(0);
    m_searchPid = parts.value(1);
    m_comm = makeComm();
}

// Defined here because the header only declares UsbComm, and unique_ptr needs the full type to
// delete it.
KozuMfpClientSkarnLinuxUsb::~KozuMfpClientSkarnLinuxUsb() = default;

std::unique_ptr<UsbComm> KozuMfpClientSkarnLinuxUsb::makeComm() {
    auto comm = std::make_unique<UsbComm>(m_backends());
    comm->setBound(&m_bound);
    if (m_timeOutSet) {
        comm->setTimeOut(m_sleepMs, m_secondMs, m_totalMs);
    }
    // Without this, an exit request made while no UsbComm existed would be lost.
    if (m_exit.load()) {
        comm->setClientExit(true);
    }
    return comm;
}

QString KozuMfpClientSkarnLinuxUsb::getDevicePath() {
    return m_vid + QLatin1Char('&') + m_pid;
}

void KozuMfpClientSkarnLinuxUsb::setClientExit(bool exit) {
    std::lock_guard<std::mutex> lock(m_commGuard);
    // Set under the lock that ConnectDevice holds around makeComm: either makeComm sees the flag,
    // or the new object is found below.
    m_exit = exit;
    if (m_comm) {
        m_comm->setClientExit(exit);
    }
}

qint64 KozuMfpClientSkarnLinuxUsb::WriteData(const char* data, qint64 length) {
    if (!m_comm || length <= 0 || length > INT_MAX) {
        return 0;
    }
    return m_comm->sendUsbBulkData(kOutEndpoint, data, static_cast<int>(length));
}

QByteArray KozuMfpClientSkarnLinuxUsb::ReadData(qint64 max) {
    if (!m_comm || m_bound.ended()) {
        return QByteArray();
    }
    // An oversized request is cut to INT_MAX here, while WriteData refuses one.
    return m_comm->getUsbBulkData(kInEndpoint, static_cast<int>(qBound<qint64>(0, max, INT_MAX)));
}

bool KozuMfpClientSkarnLinuxUsb::ConnectDevice() {
    if (!m_comm) {
        // After a disconnect the session may connect again.
        std::lock_guard<std::mutex> lock(m_commGuard);
        m_comm = makeComm();
    }
    if (!m_comm->findDstDevice(m_searchVid, m_searchPid)) {
        KOZU_COMM_WARN("not find valid usb");
        return false;
    }
    m_pid = m_comm->getPid();
    m_vid = m_comm->getVid();
    m_pidi = m_comm->getPidi();
    m_vidi = m_comm->getVidi();
    KOZU_COMM_TRACE().noquote().nospace() << "find usb str vid:" << m_vid << " pid:" << m_pid;
    KOZU_COMM_TRACE().noquote().nospace()
        << "find usb int value vid:" << m_vidi << " pid:" << m_pidi;
    KOZU_COMM_INFO("find usb str vid {} pid {}", m_vid, m_pid);
    if (!m_comm->openUsbDevice(static_cast<quint16>(m_vidi), static_cast<quint16>(m_pidi))) {
        KOZU_COMM_WARN("find usb but open fail");
        return false;
    }
    return true;
}

bool KozuMfpClientSkarnLinuxUsb::Disconect() {
    std::unique_ptr<UsbComm> gone;
    {
        std::lock_guard<std::mutex> lock(m_commGuard);
        // Only the pointer moves under the lock; the object is destroyed after it, so
        // setClientExit on another thread never waits for the closing.
        gone = std::move(m_comm);
    }
    if (gone) {
        KOZU_COMM_TRACE() << "del linux usb....";
        gone.reset();
    }
    return true;
}

void KozuMfpClientSkarnLinuxUsb::setTimeOut(int sleepMs, int secondMs, int totalMs) {
    m_timeOutSet = true;
    m_sleepMs = sleepMs;
    m_secondMs = secondMs;
    // A total of 0 or less keeps the stored one: after (20, 300, 35000), then (20, 300, 0), a
    // rebuilt UsbComm still gets 35000.
    if (totalMs > 0) {
        m_totalMs = totalMs;
    }
    if (m_comm) {
        KOZU_COMM_TRACE() << "linux usb set timeout";
        m_comm->setTimeOut(sleepMs, secondMs, totalMs);
    }
}
