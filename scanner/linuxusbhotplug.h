#pragma once

// USB hot-plug of the Linux build: a watcher that registers a libusb hot-plug
// callback for one vendor and product id and turns each arrival and departure
// into the signal deviceHotplugSig, emitted from its own event thread.

#include <QObject>
#include <QThread>

#include <atomic>

#include <libusb.h>

// The event thread: handles the libusb events of its watcher's context, one
// pass of at most kUsbEventSliceUs at a time, until its stop flag is set.
class UsbEventHandler : public QThread {
    Q_OBJECT

public:
    // Longest pass of the event handling; a stop request is seen after it.
    static constexpr long kUsbEventSliceUs = 100000;

    UsbEventHandler(libusb_context* context, QObject* parent);

    void setStopFlag(bool stop) { m_stop = stop; }
    bool stopFlag() const { return m_stop; }

protected:
    void run() override;

private:
    libusb_context* m_context;  // the watcher's, shared, not owned
    std::atomic<bool> m_stop{false};
};

class linuxUsbHotPlug : public QObject {
    Q_OBJECT

public:
    // Makes the watcher's own libusb context; when that fails the watcher
    // has none and every registration returns false.
    explicit linuxUsbHotPlug(QObject* parent = nullptr);
    // Deregisters first when its owner has not, so that the event thread
    // never outlives the context.
    ~linuxUsbHotPlug() override;

    linuxUsbHotPlug(const linuxUsbHotPlug&) = delete;
    linuxUsbHotPlug& operator=(const linuxUsbHotPlug&) = delete;

    // Registers the callback for arrivals and departures of devices with
    // the vendor and product id and class (-1: any class) and starts the
    // event thread. Devices present already bring no event. A callback
    // registered before is removed first.
    bool registerHotplugMonitorService(int devClass, int vid, int pid);
    // Removes the callback and stops the event thread, waiting for it (one
    // pass at most). Safe to call when nothing is registered.
    void deregisterHotplugMonitorService();

    // The libusb callback: emits deviceHotplugSig on the watcher given as
    // user data; returns 0 so that it stays registered.
    static int LIBUSB_CALL hotplugCallback(libusb_context* context, libusb_device* device,
                                           libusb_hotplug_event event, void* userData);

    // State for checks.
    bool hasContext() const { return m_context != nullptr; }
    int callbackHandle() const { return m_handle; }
    const UsbEventHandler* eventThread() const { return m_eventThread; }

signals:
    void deviceHotplugSig(bool isAttached);

private:
    static constexpr int kNoCallback = -1;

    libusb_context* m_context = nullptr;
    libusb_hotplug_callback_handle m_handle = kNoCallback;
    UsbEventHandler* m_eventThread = nullptr;  // child, made by the first registration
};
