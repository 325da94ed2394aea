// The Windows USB lookups of the start-up search and of the device list,
// over the shared lookup.

#include "common/clientlog.h"
#include "listdevice.h"
#include "searchdevice.h"

#if KOZU_WINDOWS_BUILD

#include "winusblookup.h"

void searchDevice::findWinUsbComn() {
    // The namespace prefix is needed: inside this class the bare name means the method itself. An
    // empty entry stands for "no scanner" and must not land in the device list.
    const QString entry = kozu::scanner::findWinUsbComn(lstClientOptions);
    if (!entry.isEmpty()) {
        vecDevices.append(entry);
    }
}

void searchDevice::findWinUsbHandleDeviceByGuid() {
    lstRegUsbKeys.clear();
    const kozu::scanner::WinUsbGuidLookup found = kozu::scanner::findWinUsbHandleDeviceByGuid(
        lstClientOptions, kozu::scanner::PrinterFallback::Register);
    // Holds the keys handed to the registration, whether or not their writes succeeded; it is
    // empty when the scan interface was found.
    lstRegUsbKeys = found.regPaths;
    if (!found.entry.isEmpty()) {
        vecDevices.append(found.entry);
    }
}

bool searchDevice::regWinUsb(QStringList regPaths) {
    return kozu::scanner::regWinUsb(regPaths);
}

void listDevice::findWinUsbComn() {
    const QString entry = kozu::scanner::findWinUsbComn(lstClientOptions);
    if (!entry.isEmpty()) {
        vecDevices.append(entry);
    }
}

void listDevice::findWinUsbHandleDeviceByGuid() {
    // With Skip, listing the devices writes nothing to the registry, and `regPaths` comes back
    // empty, so there is nothing to keep but the entry.
    const kozu::scanner::WinUsbGuidLookup found = kozu::scanner::findWinUsbHandleDeviceByGuid(
        lstClientOptions, kozu::scanner::PrinterFallback::Skip);
    if (!found.entry.isEmpty()) {
        vecDevices.append(found.entry);
    }
}

#endif
