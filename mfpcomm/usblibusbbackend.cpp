// The USB access over libusb 1.0: one context, at most one open device.
#include <libusb-1.0/libusb.h>

#include <QElapsedTimer>

#include "kozuutil.h"
#include "usbbackend.h"

namespace kozu::usb {

// The header repeats these codes so that its users need no libusb include. Results are handed on
// unconverted, so the build must stop if a value differs.
static_assert(kSuccess == LIBUSB_SUCCESS);
static_assert(kErrorIo == LIBUSB_ERROR_IO);
static_assert(kErrorAccess == LIBUSB_ERROR_ACCESS);
static_assert(kErrorNoDevice == LIBUSB_ERROR_NO_DEVICE);
static_assert(kErrorNotFound == LIBUSB_ERROR_NOT_FOUND);
static_assert(kErrorBusy == LIBUSB_ERROR_BUSY);
static_assert(kErrorTimeout == LIBUSB_ERROR_TIMEOUT);
static_assert(kErrorPipe == LIBUSB_ERROR_PIPE);

namespace {

// Holds the context and the device handle, each null while there is none. Calls that need one of
// them check it first and answer with false or an error code, so a null pointer does not reach
// libusb.
class LibusbBackend final : public UsbBackend {
public:
    LibusbBackend() {
        m_initResult = libusb_init(&m_context);
        if (m_initResult != LIBUSB_SUCCESS) {
            // The object survives a failed start: with a null context, listing gives an error and
            // opening gives false. The clock is started in either case.
            m_context = nullptr;
        }
        m_clock.start();
    }
    ~LibusbBackend() override {
        // The handle has to be closed before its context ends.
        close();
        if (m_context) {
            libusb_exit(m_context);
        }
    }

    int initResult() const override { return m_initResult; }

    int listDevices(std::vector<DeviceEntry>& out) override {
        out.clear();
        if (!m_context) {
            return LIBUSB_ERROR_OTHER;
        }
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(m_context, &list);
        if (count < 0) {
            // On an error libusb allocates no list, so there is nothing to free.
            return static_cast<int>(count);
        }
        out.reserve(static_cast<size_t>(count));
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor descriptor{};
            DeviceEntry entry;
            entry.descriptorError = libusb_get_device_descriptor(list[i], &descriptor);
            entry.vendorId = descriptor.idVendor;
            entry.productId = descriptor.idProduct;
            // A device with an unreadable descriptor is added too, so that the caller can report
            // its error.
            out.push_back(entry);
        }
        // The 1 also drops the reference held on each device. The entries hold copied numbers, so
        // they stay valid afterwards.
        libusb_free_device_list(list, 1);
        // The number of devices is the size of `out`; the result tells only success or failure.
        return LIBUSB_SUCCESS;
    }

    bool open(quint16 vendorId, quint16 productId) override {
        // Drops the previous handle, which would otherwise be overwritten and leak. A failed open
        // therefore leaves no device open.
        close();
        if (!m_context) {
            return false;
        }
        m_handle = libusb_open_device_with_vid_pid(m_context, vendorId, productId);
        return m_handle != nullptr;
    }
    bool isOpen() const override { return m_handle != nullptr; }
    void close() override {
        if (m_handle) {
            libusb_close(m_handle);
            m_handle = nullptr;
        }
    }

    // This and the other driver and interface calls answer without a handle as libusb does for a
    // device that is gone.
    int kernelDriverActive(int interfaceNumber) override {
        return m_handle ? libusb_kernel_driver_active(m_handle, interfaceNumber)
                        : LIBUSB_ERROR_NO_DEVICE;
    }
    int detachKernelDriver(int interfaceNumber) override {
        return m_handle ? libusb_detach_kernel_driver(m_handle, interfaceNumber)
                        : LIBUSB_ERROR_NO_DEVICE;
    }
    int attachKernelDriver(int interfaceNumber) override {
        return m_handle ? libusb_attach_kernel_driver(m_handle, interfaceNumber)
                        : LIBUSB_ERROR_NO_DEVICE;
    }
    int claimInterface(int interfaceNumber) override {
        return m_handle ? libusb_claim_interface(m_handle, interfaceNumber)
                        : LIBUSB_ERROR_NO_DEVICE;
    }
    int releaseInterface(int interfaceNumber) override {
        return m_handle ? libusb_release_interface(m_handle, interfaceNumber)
                        : LIBUSB_ERROR_NO_DEVICE;
    }
    int bulkTransfer(quint8 endpoint, unsigned char* data, int length, int& transferred,
                     unsigned timeoutMs) override {
        // Gives the caller a defined count when the call returns early. libusb fills it in on a
        // time-out too, so it is worth reading after an error.
        transferred = 0;
        if (!m_handle) {
            return LIBUSB_ERROR_NO_DEVICE;
        }
        return libusb_bulk_transfer(m_handle, endpoint, data, length, &transferred, timeoutMs);
    }
    QString errorName(int code) const override {
        return QString::fromLatin1(libusb_error_name(code));
    }

    qint64 monotonicMs() override { return m_clock.elapsed(); }
    // Runs the calling thread's event loop, so a handler may call this same object, even close it,
    // before the pause ends.
    void sleepMs(int ms) override { KozuUtil::SleepMs(ms); }

private:
    libusb_context* m_context = nullptr;
    libusb_device_handle* m_handle = nullptr;
    int m_initResult = LIBUSB_ERROR_OTHER;
    QElapsedTimer m_clock;
};

}  // namespace

std::unique_ptr<UsbBackend> makeLibusbBackend() {
    return std::make_unique<LibusbBackend>();
}

}  // namespace kozu::usb
