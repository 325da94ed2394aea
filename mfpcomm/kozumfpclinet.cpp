/*
 * Sets up a device session and passes its basic calls on to one transport. The constructor has
 * chooseTransport() pick the kind of link from the arguments, keeps the traits of that choice for
 * later operations, and builds the transport through makeTransport(). The connected flag lives in
 * the transport but is set here, from the results of its connect and disconnect calls. Scan names
 * are shared between threads under a mutex, while the cancel request is an atomic flag.
 */
#include "kozumfpclinet.h"

#include <QDebug>

#include "kozuflavour.h"
#include "kozulog.h"
#include "kozumfpclienttcp.h"
#include "kozumfpclienttcptavik.h"
#include "kozumfpclientunavailable.h"
#include "kozumfpreplyfile.h"
#include "kozumfptransportchoice.h"
#include "kozuutil.h"
#if KOZU_WINDOWS_BUILD
#include "kozumfpclientwinusb.h"
#include "kozumfpclientwinusbpipes.h"
#else
#include "kozumfpclientskarnlinuxusb.h"
#include "kozumfpclientusb.h"
#endif

namespace {

// Both builds handle the same kinds, but a kind whose class belongs to the other build gets a
// KozuMfpClientUnavailable carrying that class's name, so the caller still receives an object.
// Null comes back only for a value outside the listed kinds. For the TCP kinds the USB name is
// unused; for the others the address and port are.
std::unique_ptr<KozuMfpClientBase> makeTransport(kozu::TransportKind kind,
                                                 const QString& usbDeviceName, const QString& ip,
                                                 int port) {
    using kozu::TransportKind;
    switch (kind) {
        case TransportKind::Tcp:
            return std::make_unique<KozuMfpClientTcp>(ip, port);
        case TransportKind::TcpTavik:
            return std::make_unique<KozuMfpClientTcpTavik>(ip, port);
#if KOZU_WINDOWS_BUILD
        case TransportKind::WinUsbHid:
            return std::make_unique<KozuMfpClientWinUsb>(usbDeviceName);
        case TransportKind::WinUsbTavik:
            return std::make_unique<KozuMfpClientWinUsbTavik>(usbDeviceName);
        case TransportKind::WinUsbSkarn:
            return std::make_unique<KozuMfpClientWinUsbSkarn>(usbDeviceName);
        // Never chosen in the Windows build.
        case TransportKind::LinuxLibusb:
            return std::make_unique<KozuMfpClientUnavailable>("KozuMfpClientSkarnLinuxUsb",
                                                              usbDeviceName);
        case TransportKind::LinuxPrinterFile:
            return std::make_unique<KozuMfpClientUnavailable>("KozuMfpClientUsb", usbDeviceName);
#else
        // Never chosen in the Linux build.
        case TransportKind::WinUsbHid:
            return std::make_unique<KozuMfpClientUnavailable>("KozuMfpClientWinUsb", usbDeviceName);
        case TransportKind::WinUsbTavik:
            return std::make_unique<KozuMfpClientUnavailable>("KozuMfpClientWinUsbTavik",
                                                              usbDeviceName);
        case TransportKind::WinUsbSkarn:
            return std::make_unique<KozuMfpClientUnavailable>("KozuMfpClientWinUsbSkarn",
                                                              usbDeviceName);
        case TransportKind::LinuxLibusb:
            return std::make_unique<KozuMfpClientSkarnLinuxUsb>(usbDeviceName);
        case TransportKind::LinuxPrinterFile:
            return std::make_unique<KozuMfpClientUsb>(usbDeviceName);
#endif
    }
    return nullptr;
}

}  // namespace

KozuMfpClinet::KozuMfpClinet(const QString& usbDeviceName, const QString& ipOrUsbType, int port,
                             int dataSendType, int deviceType, QStringList options) {
    KOZU_COMM_TRACE().noquote().nospace() << "send data type is " << dataSendType;
    // Comes before the KOZU_COMM_WARN below, which records the arguments of the session.
    createLogOnce(options);

    m_sendType = dataSendType;
    m_applicationDir = KozuUtil::GetApplicationDir();
    m_deviceType = deviceType;
    KOZU_COMM_WARN(
        "usbDeviceName is {} port is {} ipOrUsbType is {} dataSendType is {} deviceType is {}",
        usbDeviceName, port, ipOrUsbType, dataSendType, deviceType);

    // Only writes a trace line; the link itself is decided by chooseTransport() below.
    if (!usbDeviceName.isEmpty() && kozu::kWindowsBuild &&
        ipOrUsbType.contains(QLatin1String("winUsbHandle"))) {
        KOZU_COMM_TRACE() << "is winUsbHandle device";
    }
    const kozu::TransportChoice choice =
        kozu::chooseTransport(kozu::kFlavour, usbDeviceName, ipOrUsbType, deviceType);
    // The choice may differ from the caller's device type, so it replaces the value stored above,
    // and deviceType() reports the chosen one.
    m_deviceType = choice.deviceType;
    m_multiScan = choice.multiScan;
    m_hidLink = choice.hidLink;
    m_gq = choice.gq;
    m_winUsbLink = choice.winUsbLink;
    m_libusbLink = choice.libusbLink;
    // The ipOrUsbType argument serves two ends: the choice above reads it as text about the link,
    // and the TCP transports take it as their address.
    m_transport = makeTransport(choice.kind, usbDeviceName, ipOrUsbType, port);
#if !KOZU_WINDOWS_BUILD
    // Applied before the first connect. The constants belong to the libusb class, which is
    // included only in the Linux build, hence the surrounding condition.
    if (choice.kind == kozu::TransportKind::LinuxLibusb && choice.gq) {
        KOZU_COMM_INFO("is gq type device");
        KOZU_COMM_WARN("gq linux usb set timeout ret is 35000ms");
        m_transport->setTimeOut(KozuMfpClientSkarnLinuxUsb::kGqSleepMs,
                                KozuMfpClientSkarnLinuxUsb::kGqSecondMs,
                                KozuMfpClientSkarnLinuxUsb::kGqTotalReadMs);
    }
#endif
}

// Defined here because the header only forward-declares some types held by unique_ptr, such as the
// transport, and deleting them needs their full definitions. The transport goes with the session.
KozuMfpClinet::~KozuMfpClinet() {
    KOZU_COMM_TRACE() << "del KozuMfpClinet";
}

// Calling it again while connected succeeds without touching the link. The dropped mark is cleared
// only by a successful open, so after a failed one the link still counts as dropped.
bool KozuMfpClinet::ConnectDevice() {
    if (m_transport->connected) {
        KOZU_COMM_TRACE() << "device is already connet return";
        return true;
    }
    m_transport->connected = m_transport->ConnectDevice();
    if (m_transport->connected) {
        m_linkDropped = false;
    }
    return m_transport->connected;
}

bool KozuMfpClinet::IsConnected() {
    return m_transport->connected;
}

void KozuMfpClinet::Disconect() {
    KOZU_COMM_TRACE() << "client dis con";
    KOZU_COMM_ERROR("client disconnect");
    // Cleared whatever the transport answers: after a disconnect asked for by the caller, the link
    // no longer counts as one lost through dropLink().
    m_linkDropped = false;
    if (m_transport->Disconect()) {
        m_transport->connected = false;
    }
}

QString KozuMfpClinet::getWinUsbHandlePath() {
    // This can differ from the name given to the constructor: the WinUSB pipe transports return
    // the path they resolved from it, or an empty string when that failed.
    return m_transport ? m_transport->getDevicePath() : QString();
}

QString KozuMfpClinet::getScanTaskID() {
    const std::lock_guard<std::mutex> lock(m_scanNameMutex);
    return m_scanTaskId;
}

// Returns the stored text while still holding the lock, so the caller gets its own id back even if
// another thread sets a new one right after.
QString KozuMfpClinet::setScanTaskID(const QString& id) {
    const std::lock_guard<std::mutex> lock(m_scanNameMutex);
    m_scanTaskId = id;
    return m_scanTaskId;
}

// The argument is ignored; the name last stored by setScanFileName() is returned, as a copy taken
// under the lock.
QString KozuMfpClinet::getScanFileName(const QString&) {
    const std::lock_guard<std::mutex> lock(m_scanNameMutex);
    return m_scanFileName;
}

QString KozuMfpClinet::setScanFileName(const QString& name) {
    const std::lock_guard<std::mutex> lock(m_scanNameMutex);
    m_scanFileName = name;
    return m_scanFileName;
}

// Sends nothing to the device. It sets the atomic flag that exchangeStop() hands to the exchanges,
// except while a print or copy runs.
void KozuMfpClinet::setCacelScanFlag(bool flag) {
    KOZU_COMM_ERROR("do cacel scan is {}", flag);
    m_cancel = flag;
}

// The WinUSB transports look at this flag between reads and do not clear it themselves, so once
// set it also cuts short later reads until this is called with false.
void KozuMfpClinet::setClientExitFlag(bool flag) {
    KOZU_COMM_ERROR("do set Client ExitFlag is {}", flag);
    if (m_transport) {
        m_transport->setClientExit(flag);
    }
}

// What the three values mean is up to the transport: the WinUSB ones take the first as the pause
// between failed reads, in milliseconds, and ignore the other two.
void KozuMfpClinet::setTimeOutMs(int first, int second, int third) {
    if (!m_transport) {
        return;
    }
    KOZU_COMM_INFO("set timeout {} max retry {}", first, second);
    m_transport->setTimeOut(first, second, third);
}
