// A scripted USB device behind the USB access interface: a device list, an
// open/claim/driver state, OUT transfers that accept scripted byte counts and
// IN transfers that deliver scripted data, all on a clock of its own (a
// silent IN transfer costs its full time-out, a pause its length).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "usbbackend.h"

namespace kozutest {

struct FakeUsbScript {
    // One transfer: its result code, the bytes it delivers (IN) or how many
    // bytes it takes (OUT, -1: all), and what it costs on the clock (-1: the
    // time-out when it fails, nothing when it succeeds).
    struct Step {
        int result = kozu::usb::kSuccess;
        QByteArray data;
        int accept = -1;
        qint64 costMs = -1;
    };

    int initResult = kozu::usb::kSuccess;
    int listResult = kozu::usb::kSuccess;
    std::vector<kozu::usb::DeviceEntry> devices;
    bool openSucceeds = true;
    int driverActive = 0;
    int detachResult = kozu::usb::kSuccess;
    int claimResult = kozu::usb::kSuccess;
    std::deque<Step> in;
    std::deque<Step> out;
    // Runs at the start of every IN transfer with its number (from 1).
    std::function<void(int)> onInTransfer;

    // What happened.
    QStringList calls;  // "open 206d:0231", "detach 0", "claim 0", "release 0", "attach 0", "close"
    QByteArray written;
    std::vector<int> outLengths;
    std::vector<int> inLengths;
    std::vector<int> inEndpoints;
    std::vector<int> outEndpoints;
    int sleeps = 0;
    qint64 nowMs = 0;
    bool destroyed = false;
    int backendsMade = 0;
};

class FakeUsbBackend : public kozu::usb::UsbBackend {
public:
    explicit FakeUsbBackend(std::shared_ptr<FakeUsbScript> script);
    ~FakeUsbBackend() override;

    int initResult() const override { return m_script->initResult; }
    int listDevices(std::vector<kozu::usb::DeviceEntry>& out) override;
    bool open(quint16 vendorId, quint16 productId) override;
    bool isOpen() const override { return m_open; }
    void close() override;
    int kernelDriverActive(int interfaceNumber) override;
    int detachKernelDriver(int interfaceNumber) override;
    int attachKernelDriver(int interfaceNumber) override;
    int claimInterface(int interfaceNumber) override;
    int releaseInterface(int interfaceNumber) override;
    int bulkTransfer(quint8 endpoint, unsigned char* data, int length, int& transferred,
                     unsigned timeoutMs) override;
    QString errorName(int code) const override;
    qint64 monotonicMs() override { return m_script->nowMs; }
    void sleepMs(int ms) override;

private:
    std::shared_ptr<FakeUsbScript> m_script;
    bool m_open = false;
    int m_inTransfers = 0;
};

// A factory for the transport: every backend it makes plays the same script.
kozu::usb::BackendFactory fakeBackends(std::shared_ptr<FakeUsbScript> script);

// A reply frame as a device sends it.
QByteArray replyFrame(quint16 wireType, const QByteArray& json,
                      const QByteArray& file = QByteArray(), quint16 sendType = 0);

}  // namespace kozutest
