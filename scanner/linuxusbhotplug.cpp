/*
 * Turns libusb arrival and departure events into a Qt signal. The watcher opens a libusb context
 * when it is built; a registration adds one callback to that context and starts a thread that
 * handles its events. libusb calls the static callback from within that event handling, and the
 * callback emits the signal on the watcher it got as user data. Teardown runs in a fixed order:
 * callback removed, thread stopped and waited for, context closed.
 */
#include "linuxusbhotplug.h"

#include <QDebug>

#include <sys/time.h>

UsbEventHandler::UsbEventHandler(libusb_context* context, QObject* parent)
    : QThread(parent), m_context(context) {}

void UsbEventHandler::run() {
    // A stop requested after start() but before the thread gets here ends it without a single
    // pass.
    if (m_stop) {
        return;
    }
    while (m_context) {
        timeval slice{0, kUsbEventSliceUs};
        libusb_handle_events_timeout_completed(m_context, &slice, nullptr);
        if (m_stop) {
            break;
        }
    }
}

linuxUsbHotPlug::linuxUsbHotPlug(QObject* parent) : QObject(parent) {
    const int result = libusb_init(&m_context);
    if (result != LIBUSB_SUCCESS) {
        qDebug() << "libusb_init error:" << result << libusb_error_name(result);
        // A null context makes registration return false and the destructor skip libusb_exit().
        m_context = nullptr;
    }
}

linuxUsbHotPlug::~linuxUsbHotPlug() {
    qDebug() << "del linuxUsbHotPlug";
    deregisterHotplugMonitorService();
    if (m_context) {
        libusb_exit(m_context);
        m_context = nullptr;
    }
}

bool linuxUsbHotPlug::registerHotplugMonitorService(int devClass, int vid, int pid) {
    if (!m_context) {
        return false;
    }
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        qDebug() << "hotplug capabilites are not supported on this platform";
        return false;
    }
    if (m_handle != kNoCallback) {
        // One callback per watcher: a second would double every event.
        libusb_hotplug_deregister_callback(m_context, m_handle);
        m_handle = kNoCallback;
    }
    const auto events = static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                          LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    // libusb takes the two ids before the class, unlike this method's own parameter order. `this`
    // comes back as userData in hotplugCallback().
    const int result = libusb_hotplug_register_callback(
        m_context, events, static_cast<libusb_hotplug_flag>(0), vid, pid, devClass,
        &linuxUsbHotPlug::hotplugCallback, this, &m_handle);
    if (result != LIBUSB_SUCCESS) {
        qDebug() << "libusb_hotplug_register_callback error:" << result
                 << libusb_error_name(result);
        // Stays at kNoCallback after a failure, so that a later deregistration passes libusb no
        // handle that was never registered.
        m_handle = kNoCallback;
        return false;
    }
    if (!m_eventThread) {
        m_eventThread = new UsbEventHandler(m_context, this);
    }
    // The flag may still be set from an earlier deregistration, and run() would then return at
    // once. start() does nothing while the thread is running, so registering again keeps the same
    // thread.
    m_eventThread->setStopFlag(false);
    m_eventThread->start(QThread::InheritPriority);
    return true;
}

void linuxUsbHotPlug::deregisterHotplugMonitorService() {
    if (m_handle != kNoCallback) {
        libusb_hotplug_deregister_callback(m_context, m_handle);
        m_handle = kNoCallback;
    }
    if (m_eventThread) {
        m_eventThread->setStopFlag(true);
        m_eventThread->wait();
    }
}

int LIBUSB_CALL linuxUsbHotPlug::hotplugCallback(libusb_context*, libusb_device*,
                                                 libusb_hotplug_event event, void* userData) {
    auto* watcher = static_cast<linuxUsbHotPlug*>(userData);
    // Runs on the event thread, so a receiver living in another thread gets the signal queued
    // under the default connection type. Only two events are registered, so whatever is not an
    // arrival is a departure.
    emit watcher->deviceHotplugSig(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;
}
