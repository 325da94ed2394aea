#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// The libusb calls of the Linux USB access, behind one interface. One object
// is one libusb context with at most one open device; the real one wraps
// libusb, tests put a scripted device in its place.
namespace kozu::usb {

// Result codes are libusb's: 0 success, negative an error.
inline constexpr int kSuccess = 0;
inline constexpr int kErrorIo = -1;
inline constexpr int kErrorAccess = -3;
inline constexpr int kErrorNoDevice = -4;
inline constexpr int kErrorNotFound = -5;
inline constexpr int kErrorBusy = -6;
inline constexpr int kErrorTimeout = -7;
inline constexpr int kErrorPipe = -9;

// One device of the context's list: its ids, or the error that kept its
// descriptor from being read.
struct DeviceEntry {
    int descriptorError = kSuccess;
    quint16 vendorId = 0;
    quint16 productId = 0;
};

class UsbBackend {
public:
    UsbBackend() = default;
    UsbBackend(const UsbBackend&) = delete;
    UsbBackend& operator=(const UsbBackend&) = delete;
    // Closes an open device and ends the context.
    virtual ~UsbBackend() = default;

    // kSuccess when the context is ready, else the error of its creation.
    virtual int initResult() const = 0;
    // The context's devices in libusb's order; a negative result is an error.
    virtual int listDevices(std::vector<DeviceEntry>& out) = 0;

    // Opens the first device libusb reports with these ids.
    virtual bool open(quint16 vendorId, quint16 productId) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // On the open device: 1 when a kernel driver is bound to the interface,
    // 0 when none is, or an error.
    virtual int kernelDriverActive(int interfaceNumber) = 0;
    virtual int detachKernelDriver(int interfaceNumber) = 0;
    virtual int attachKernelDriver(int interfaceNumber) = 0;
    virtual int claimInterface(int interfaceNumber) = 0;
    virtual int releaseInterface(int interfaceNumber) = 0;
    // One bulk transfer. `transferred` holds the bytes moved, also when the
    // result is an error (a time-out may come after some bytes).
    virtual int bulkTransfer(quint8 endpoint, unsigned char* data, int length, int& transferred,
                             unsigned timeoutMs) = 0;
    virtual QString errorName(int code) const = 0;

    // The clock that bounds a read, and the pause between read attempts.
    virtual qint64 monotonicMs() = 0;
    virtual void sleepMs(int ms) = 0;
};

using BackendFactory = std::function<std::unique_ptr<UsbBackend>()>;

// The libusb-backed access: a new libusb context.
std::unique_ptr<UsbBackend> makeLibusbBackend();

}  // namespace kozu::usb
