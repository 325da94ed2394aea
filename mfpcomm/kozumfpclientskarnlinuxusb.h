#pragma once

#include <memory>
#include <mutex>

#include "kozumfpclientbase.h"
#include "usbbackend.h"

class UsbComm;

// USB link over libusb (Linux build), for every device the caller names by
// its VID text, "&" and its PID text.
class KozuMfpClientSkarnLinuxUsb : public KozuMfpClientBase {
public:
    static constexpr quint8 kOutEndpoint = 0x01;
    static constexpr quint8 kInEndpoint = 0x81;
    // The read timing a GQ-type device gets (sleep, unused, total read time).
    static constexpr int kGqSleepMs = 20;
    static constexpr int kGqSecondMs = 300;
    static constexpr int kGqTotalReadMs = 35000;

    explicit KozuMfpClientSkarnLinuxUsb(
        const QString& deviceName,
        kozu::usb::BackendFactory backends = kozu::usb::makeLibusbBackend);
    ~KozuMfpClientSkarnLinuxUsb() override;

    // The matched ids joined by "&" (206d&0231); "&" alone before a device
    // was found.
    QString getDevicePath() override;
    void setClientExit(bool exit) override;
    qint64 WriteData(const char* data, qint64 length) override;
    QByteArray ReadData(qint64 max) override;
    bool ConnectDevice() override;
    // Closes the device and ends the libusb context; the next ConnectDevice
    // starts a new one.
    bool Disconect() override;
    // The reads do the waiting.
    bool waitForReadyRead() override { return true; }
    // Sleep between empty read attempts and, when positive, the total read
    // time; kept for the device access of a later connect too.
    void setTimeOut(int sleepMs, int secondMs, int totalMs) override;

    // The device access; null after Disconect.
    UsbComm* usbComm() const { return m_comm.get(); }

private:
    std::unique_ptr<UsbComm> makeComm();

    QString m_deviceName;
    QString m_searchVid;
    QString m_searchPid;
    QString m_vid;
    QString m_pid;
    int m_vidi = 0;
    int m_pidi = 0;
    kozu::usb::BackendFactory m_backends;
    // Guards replacing the device access against an exit request that
    // another thread sends at the same time.
    std::mutex m_commGuard;
    bool m_timeOutSet = false;
    int m_sleepMs = 0;
    int m_secondMs = 0;
    int m_totalMs = 0;
    std::unique_ptr<UsbComm> m_comm;
};
