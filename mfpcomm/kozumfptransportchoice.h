#pragma once

#include <QString>

#include "kozuflavour.h"

namespace kozu {

// Device types the constructor is given that change what a session does.
inline constexpr int kDeviceTypeTavik = 2;
inline constexpr int kDeviceTypeGq = 3;
inline constexpr int kDeviceTypeTavikMulti = 4;  // Tavik with multi-file scanning

// Which transport a session gets, decided from the constructor's arguments
// alone.
enum class TransportKind {
    Tcp,               // generic network families
    TcpTavik,          // Tavik family over the network
    WinUsbHid,         // HID device path (Windows build)
    WinUsbTavik,       // WinUSB pipes, Tavik family (Windows build)
    WinUsbSkarn,       // WinUSB pipes, other families (Windows build)
    LinuxLibusb,       // libusb by VID&PID (Linux build)
    LinuxPrinterFile,  // USB printer device file (Linux build)
};

struct TransportChoice {
    TransportKind kind = TransportKind::Tcp;
    int deviceType = 0;  // after the rewrite of 4 to 2 where it applies
    bool multiScan = false;
    bool hidLink = false;
    bool gq = false;
    bool winUsbLink = false;
    bool libusbLink = false;
};

TransportChoice chooseTransport(Flavour flavour, const QString& usbDeviceName,
                                const QString& ipOrUsbType, int deviceType);

}  // namespace kozu
