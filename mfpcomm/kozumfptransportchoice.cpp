/*
 * Turns the constructor's arguments into a transport kind and its link flags, without opening a
 * device. An empty USB device name selects the network whatever the flavour; otherwise the flavour
 * decides which USB branches are tried. Each branch returns its own result, and those that fold
 * device type 4 do so before they compare the type.
 */
#include "kozumfptransportchoice.h"

namespace kozu {

namespace {

// Device type 4 is the Tavik family with multi-file scanning.
void foldMultiScan(TransportChoice& choice) {
    if (choice.deviceType == kDeviceTypeTavikMulti) {
        choice.deviceType = kDeviceTypeTavik;
        choice.multiScan = true;
    }
}

}  // namespace

TransportChoice chooseTransport(Flavour flavour, const QString& usbDeviceName,
                                const QString& ipOrUsbType, int deviceType) {
    TransportChoice choice;
    choice.deviceType = deviceType;

    if (usbDeviceName.isEmpty()) {
        // Has to run before the comparison: type 4 becomes 2 here, so it yields TcpTavik with
        // multiScan set.
        foldMultiScan(choice);
        choice.kind =
            choice.deviceType == kDeviceTypeTavik ? TransportKind::TcpTavik : TransportKind::Tcp;
        return choice;
    }

    if (flavour == Flavour::Linux) {
        // Only the device name decides on Linux.
        if (usbDeviceName.contains(QLatin1String("/dev/usb/lp"))) {
            // Returns before the fold, so device type 4 stays 4 and no link flag is set.
            choice.kind = TransportKind::LinuxPrinterFile;
            return choice;
        }
        foldMultiScan(choice);
        choice.kind = TransportKind::LinuxLibusb;
        choice.gq = choice.deviceType == kDeviceTypeGq;
        choice.libusbLink = true;
        return choice;
    }

    if (!ipOrUsbType.contains(QLatin1String("winUsbHandle"))) {
        // HID keeps device type 4 as it is.
        choice.kind = TransportKind::WinUsbHid;
        choice.gq = deviceType == kDeviceTypeGq;
        choice.hidLink = true;
        return choice;
    }

    foldMultiScan(choice);
    choice.kind = choice.deviceType == kDeviceTypeTavik ? TransportKind::WinUsbTavik
                                                        : TransportKind::WinUsbSkarn;
    choice.winUsbLink = true;
    return choice;
}

}  // namespace kozu
