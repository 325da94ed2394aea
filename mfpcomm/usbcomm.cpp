/*
 * Finds a USB device by its id texts, opens it with interface 0 claimed and moves bulk data, all
 * through a UsbBackend. The search only records the ids it matched; opening takes ids as
 * arguments, and transfers need an open device. Two flags remember what opening took, the claimed
 * interface and the detached kernel driver, so that closing gives back just that. A write repeats
 * transfers until the whole block is out, while a read repeats them until the first bytes arrive
 * or one of its limits ends it.
 */
#include "usbcomm.h"

#include <QDebug>

#include "kozulog.h"
#include "usbidmatch.h"

using kozu::usb::DeviceEntry;

UsbComm::UsbComm(QObject* parent) : UsbComm(kozu::usb::makeLibusbBackend(), parent) {}

UsbComm::UsbComm(std::unique_ptr<kozu::usb::UsbBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)) {
    // A failed context is only logged here; the object still exists, and findDstDevice asks for
    // the result again and then reports no device.
    const int init = m_backend->initResult();
    if (init != kozu::usb::kSuccess) {
        KOZU_COMM_TRACE().noquote().nospace()
            << "libusb_init error:" << init << " " << m_backend->errorName(init);
    }
}

UsbComm::~UsbComm() {
    // Has to run while m_backend is still alive: the backend's own destructor closes the handle
    // but does not release the interface or attach the driver.
    closeUsbDevice();
}

bool UsbComm::findDstDevice(QString vid, QString pid) {
    m_searchVid = std::move(vid);
    m_searchPid = std::move(pid);
    if (m_backend->initResult() != kozu::usb::kSuccess) {
        return false;
    }
    std::vector<DeviceEntry> devices;
    if (m_backend->listDevices(devices) < 0) {
        return false;
    }
    // A device whose descriptor cannot be read is passed over and does not end the search.
    for (const DeviceEntry& device : devices) {
        if (passesDescriptorTest(device)) {
            return true;
        }
    }
    return false;
}

bool UsbComm::passesDescriptorTest(const DeviceEntry& device) {
    if (device.descriptorError != kozu::usb::kSuccess) {
        KOZU_COMM_TRACE().noquote().nospace()
            << "libusb_get_device_descriptor error:" << device.descriptorError << " "
            << m_backend->errorName(device.descriptorError);
        return false;
    }
    const QString vid = kozu::usb::idText(device.vendorId);
    const QString pid = kozu::usb::idText(device.productId);
    if (!kozu::usb::idListNames(m_searchVid, device.vendorId)) {
        KOZU_COMM_INFO("not find dst usb");
        return false;
    }
    if (!kozu::usb::idListNames(m_searchPid, device.productId)) {
        KOZU_COMM_INFO("find usb vid {} pid {}", vid, pid);
        return false;
    }
    // Stored only when both ids match, so a failed search leaves the ids of an earlier match in
    // place.
    m_vid = vid;
    m_pid = pid;
    m_vidi = device.vendorId;
    m_pidi = device.productId;
    KOZU_COMM_TRACE() << "find dst usb finish";
    KOZU_COMM_TRACE().noquote().nospace() << "VendorID: 0x" << vid;
    KOZU_COMM_TRACE().noquote().nospace() << "ProductID: 0x" << pid;
    return true;
}

bool UsbComm::openUsbDevice(quint16 vid, quint16 pid) {
    // The backend's open would close an old handle too, but without giving its interface and
    // kernel driver back.
    closeUsbDevice();
    if (!m_backend->open(vid, pid)) {
        KOZU_COMM_TRACE() << "libusb_open_device_with_vid_pid error.";
        return false;
    }
    // An error from this query is treated like "no driver", and a failed detach does not end the
    // open either: the claim below decides.
    if (m_backend->kernelDriverActive(kInterface) == 1) {
        KOZU_COMM_TRACE() << "kernel_driver_active ....";
        if (m_backend->detachKernelDriver(kInterface) == kozu::usb::kSuccess) {
            KOZU_COMM_TRACE() << "kernel_driver_active dea ok";
            m_driverDetached = true;
        }
    }
    const int claim = m_backend->claimInterface(kInterface);
    if (claim != kozu::usb::kSuccess) {
        // Without the interface no transfer can reach the device: an open
        // that cannot claim it is a failed open.
        KOZU_COMM_TRACE() << "libusb_claim_interface err";
        KOZU_COMM_WARN("libusb claim interface fail {}", m_backend->errorName(claim));
        // Also attaches the driver detached above; m_claimed is still false, so no release is
        // tried.
        closeUsbDevice();
        return false;
    }
    m_claimed = true;
    return true;
}

int UsbComm::sendUsbBulkData(quint8 endpoint, const char* data, int length) {
    if (!m_backend->isOpen()) {
        KOZU_COMM_TRACE() << "device handle is null";
        KOZU_COMM_WARN("writedevice handle is null");
        return 0;
    }
    if (length <= 0) {
        return 0;
    }
    // A transfer may take fewer bytes than it was given; the rest follows in
    // further transfers so that a piece of a frame is never cut short.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(data));
    int sent = 0;
    int stalled = 0;
    while (sent < length) {
        int transferred = 0;
        // With 10 bytes of which the first transfer takes 6, the second starts at bytes + 6 and
        // offers 4.
        const int result = m_backend->bulkTransfer(endpoint, bytes + sent, length - sent,
                                                   transferred, kTransferTimeoutMs);
        if (result != kozu::usb::kSuccess) {
            KOZU_COMM_TRACE().noquote().nospace()
                << "libusb write error " << m_backend->errorName(result);
            KOZU_COMM_WARN("libusb write error");
            // The count already sent is dropped, so a caller sees either the full length or 0,
            // though some bytes may have reached the device.
            return 0;
        }
        // Keeps `sent` within the block whatever count the backend reports.
        transferred = qBound(0, transferred, length - sent);
        if (transferred == 0) {
            // Only empty transfers in a row count: two are retried, the third gives up, and any
            // progress starts the count anew.
            if (++stalled >= kMaxStalledWrites) {
                KOZU_COMM_WARN("libusb write moved no data {} times", stalled);
                return 0;
            }
            continue;
        }
        stalled = 0;
        sent += transferred;
    }
    return sent;
}

QByteArray UsbComm::getUsbBulkData(quint8, int maxLength) {
    const qint64 start = m_backend->monotonicMs();
    // A negative maxLength becomes 0 and anything above kMaxReadLength is cut to it, before the
    // buffer is set aside.
    const int length = qBound(0, maxLength, kMaxReadLength);
    QByteArray buffer(length, '\0');
    int failures = 0;
    int received = 0;
    if (!m_backend->isOpen()) {
        KOZU_COMM_WARN("read hanle already del ret");
        return QByteArray();
    }
    while (true) {
        int transferred = 0;
        const int result =
            m_backend->bulkTransfer(kInEndpoint, reinterpret_cast<unsigned char*>(buffer.data()),
                                    length, transferred, kTransferTimeoutMs);
        transferred = qBound(0, transferred, length);
        if (result != kozu::usb::kSuccess) {
            ++failures;
            KOZU_COMM_TRACE().noquote().nospace()
                << "libusb_bulk_transfer Fail to read" << m_backend->errorName(result) << " "
                << failures;
            KOZU_COMM_TRACE().noquote().nospace() << "read fail but ret len is " << transferred;
            KOZU_COMM_INFO("libusb read fail but ret len is {} retry is {}", transferred, failures);
        }
        // Bytes that came with an error count as well: a time-out after 5 bytes returns those 5.
        // As any byte ends the loop, `received` never adds up two transfers that brought data.
        received += transferred;
        if (received > 0) {
            buffer.truncate(received);
            return buffer;
        }
        // `received` is 0 at this point, so this ends just a read of length 0, which would
        // otherwise go on until a limit.
        if (received == length) {
            KOZU_COMM_INFO("libusb read len ==pos {} {}", length, received);
            return QByteArray();
        }
        KOZU_COMM_TRACE().noquote().nospace() << "retry is " << failures;
        // The first two failures are retried at once; from the third on each empty attempt pauses.
        // An empty transfer that succeeds does not raise the count.
        if (transferred == 0 && failures > kFailuresBeforeSleep) {
            KOZU_COMM_INFO("linux usb sleep count {}  {} times", failures, m_sleepMs);
            m_backend->sleepMs(m_sleepMs);
        }
        if (m_exit.load()) {
            KOZU_COMM_INFO("linux usb is deteach then exit");
            return QByteArray();
        }
        if (m_bound != nullptr && m_bound->ended()) {
            KOZU_COMM_INFO("linux usb read ended: cancel asked or deadline passed");
            return QByteArray();
        }
        // Checked between transfers, so a read can outlast the limit by about one transfer and one
        // pause, some 2020 ms with the defaults.
        if (m_backend->monotonicMs() - start > m_totalReadMs) {
            KOZU_COMM_INFO("linux usb read over {}ms ", m_totalReadMs);
            return QByteArray();
        }
        // The libusb backend handles events during its pause, and one of them may have closed the
        // device.
        if (!m_backend->isOpen()) {
            KOZU_COMM_WARN("deviceHandle is null ret");
            return QByteArray();
        }
    }
}

void UsbComm::setTimeOut(int sleepMs, int, int totalMs) {
    m_sleepMs = sleepMs;
    // A total of 0 or less keeps the limit set before.
    if (totalMs > 0) {
        m_totalReadMs = totalMs;
        KOZU_COMM_WARN("linux usb elapsedTime is {}", m_totalReadMs);
    }
}

bool UsbComm::setClientExit(bool exit) {
    KOZU_COMM_WARN("set client exit is {}", exit);
    m_exit = exit;
    return true;
}

void UsbComm::closeUsbDevice() {
    if (!m_backend->isOpen()) {
        m_claimed = false;
        m_driverDetached = false;
        return;
    }
    // Give the interface and the kernel's driver back, so that the device
    // works for the kernel again without being plugged anew.
    if (m_claimed) {
        // The order matters: a kernel driver cannot bind while the interface is claimed, and
        // attaching it needs the handle that close gives up.
        m_backend->releaseInterface(kInterface);
        m_claimed = false;
    }
    if (m_driverDetached) {
        const int attach = m_backend->attachKernelDriver(kInterface);
        if (attach != kozu::usb::kSuccess) {
            KOZU_COMM_WARN("libusb attach kernel driver fail {}", m_backend->errorName(attach));
        }
        m_driverDetached = false;
    }
    m_backend->close();
}

bool UsbComm::isOpen() const {
    return m_backend->isOpen();
}
