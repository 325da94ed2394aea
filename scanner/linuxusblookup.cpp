// The libusb scanner lookup of the Linux build, for the start-up search and
// the device list.

#include "linuxusblookup.h"

#include <memory>

#include "common/clientlog.h"
#include "kozumfpclinet.h"
#include "kozuscanconst.h"
#include "listdevice.h"
#include "searchdevice.h"

#if !KOZU_WINDOWS_BUILD

namespace kozu::scanner {

QString findLibusbScanner(const QString& vid, const QString& pids, const QStringList& options,
                          const char* firstLog) {
    CLIENT_LOG_INFO("{}", firstLog);
    if (vid.isEmpty() || pids.isEmpty()) {
        CLIENT_LOG_INFO("vid pids is empty");
        return QString();
    }
    // A name without "/dev/usb/lp" selects the library's libusb link; the
    // PID text may name several products.
    const QString name = vid + QLatin1Char('&') + pids;
    // Plain JSON frames, common device type.
    auto session = std::make_unique<KozuMfpClinet>(name, QString(), 0, 0, 0, options);
    QString entry;
    if (session->ConnectDevice()) {
        const QString path = session->getWinUsbHandlePath().toLower();
        CLIENT_LOG_INFO("find linux usb is {}", path.toStdString());
        entry = LINUX_USB_CONNECT_BY_LIBUSB + QLatin1Char(';') + LINUX_USB_CONNECT_BY_LIBUSB +
                QLatin1Char(';') + path;
        CLIENT_LOG_INFO("find linux usb is {}", path.toStdString());
    } else {
        CLIENT_LOG_INFO("not find linux scan usb device");
    }
    session->Disconect();
    return entry;
}

}  // namespace kozu::scanner

void searchDevice::findLinuxUsbByLibusb() {
    const QString entry = kozu::scanner::findLibusbScanner(strVid, strPids, lstClientOptions,
                                                           "find linux usb by libusb");
    if (!entry.isEmpty()) {
        vecDevices.append(entry);
    }
}

void listDevice::findLinuxUsbByLibusb() {
    const QString entry = kozu::scanner::findLibusbScanner(strVid, strPids, lstClientOptions,
                                                           "start find linux usb by libusb");
    if (!entry.isEmpty()) {
        vecDevices.append(entry);
    }
}

#endif
