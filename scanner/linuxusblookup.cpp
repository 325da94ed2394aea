// The libusb scanner lookup of the Linux build, for the start-up search and
// the device list.
//
// Until the build's USB additions are in place the lookup finds nothing: it
// checks the configured ids and reports that no scanner was found, so the
// search goes on with the network.

#include "common/clientlog.h"
#include "listdevice.h"
#include "searchdevice.h"

#if !KOZU_WINDOWS_BUILD

namespace {

void lookUpLibusbScanner(const QString& vid, const QString& pids) {
    CLIENT_LOG_INFO("find linux usb by libusb");
    if (vid.isEmpty() || pids.isEmpty()) {
        CLIENT_LOG_WARN("vid pids is empty");
        return;
    }
    CLIENT_LOG_WARN("not find linux scan usb device");
}

}  // namespace

void searchDevice::findLinuxUsbByLibusb() {
    lookUpLibusbScanner(strVid, strPids);
}

void listDevice::findLinuxUsbByLibusb() {
    lookUpLibusbScanner(strVid, strPids);
}

#endif
