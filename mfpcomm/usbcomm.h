#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "kozumfpexchangebound.h"
#include "usbbackend.h"

// Access to one USB device through libusb (Linux build): finds the device by
// its VID and PID texts, opens it, and moves bulk data. Every call blocks its
// caller; only setClientExit comes from another thread.
class UsbComm : public QObject {
    Q_OBJECT

public:
    // The interface the device talks on, and its IN endpoint.
    static constexpr int kInterface = 0;
    static constexpr quint8 kInEndpoint = 0x81;
    // Limit of one bulk transfer, either way.
    static constexpr unsigned kTransferTimeoutMs = 2000;
    static constexpr int kDefaultSleepMs = 20;
    static constexpr int kDefaultTotalReadMs = 26000;
    // Failed read transfers after which each empty attempt also pauses.
    static constexpr int kFailuresBeforeSleep = 2;
    // Largest buffer one read takes, whatever the caller asks; a multiple of
    // every bulk packet size.
    static constexpr int kMaxReadLength = 1024 * 1024;
    // Write transfers in a row that move no byte before a write gives up.
    static constexpr int kMaxStalledWrites = 3;

    // A libusb context of its own.
    explicit UsbComm(QObject* parent = nullptr);
    // Over the given access (tests pass a scripted one).
    explicit UsbComm(std::unique_ptr<kozu::usb::UsbBackend> backend, QObject* parent = nullptr);
    // Closes the device and ends the context.
    ~UsbComm() override;

    // Looks for the first device whose ids the texts name.
    bool findDstDevice(QString vid, QString pid);
    // The matched ids as four lower-case hex digits, and as numbers.
    QString getVid() const { return m_vid; }
    QString getPid() const { return m_pid; }
    int getVidi() const { return m_vidi; }
    int getPidi() const { return m_pidi; }

    // Opens the device, detaches a kernel driver from interface 0 and claims
    // it. False when the device cannot be opened or the interface claimed.
    bool openUsbDevice(quint16 vid, quint16 pid);
    // Sends all `length` bytes; the bytes sent, 0 on failure.
    int sendUsbBulkData(quint8 endpoint, const char* data, int length);
    // The bytes of the first transfer that brings any, at most maxLength;
    // empty after the total read time, on the exit request, or without a
    // device. Reads always use IN endpoint 0x81.
    QByteArray getUsbBulkData(quint8 endpoint, int maxLength);
    // The pause between empty attempts and, when positive, the total read
    // time. secondMs is not used.
    void setTimeOut(int sleepMs, int secondMs, int totalMs);
    // Makes running and later reads give up; never cleared by the class.
    bool setClientExit(bool exit);
    // The bound of the exchange the reads serve: a read gives up between
    // two transfers once it ends (cancel asked, deadline passed).
    void setBound(const kozu::exchange::Bound* bound) { m_bound = bound; }
    // Releases interface 0, gives a detached kernel driver back, closes.
    void closeUsbDevice();

    bool isOpen() const;
    int sleepTimeMs() const { return m_sleepMs; }
    int totalReadTimeMs() const { return m_totalReadMs; }

private:
    bool passesDescriptorTest(const kozu::usb::DeviceEntry& device);

    std::unique_ptr<kozu::usb::UsbBackend> m_backend;
    QString m_searchVid;
    QString m_searchPid;
    QString m_vid;
    QString m_pid;
    int m_vidi = 0;
    int m_pidi = 0;
    int m_sleepMs = kDefaultSleepMs;
    int m_totalReadMs = kDefaultTotalReadMs;
    bool m_claimed = false;
    bool m_driverDetached = false;
    std::atomic<bool> m_exit{false};
    const kozu::exchange::Bound* m_bound = nullptr;
};
