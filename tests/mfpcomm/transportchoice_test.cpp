/*
 * Runs kozu::chooseTransport over one table and compares the returned choice with each row field
 * by field. A row holds the flavour, the USB text, the second text and the device type, followed
 * by the expected kind, device type and flags. An empty USB text stands for a network address in
 * the second text; otherwise the USB text and the word beside it lead to a USB transport.
 */
#include <gtest/gtest.h>

#include "kozumfptransportchoice.h"

namespace {

using kozu::Flavour;
using kozu::TransportKind;

TEST(TransportChoice, FollowsTheArgumentsInBothFlavours) {
    struct Case {
        Flavour flavour;
        const char* usb;
        // The handle word is matched with its case: "scan-winUsbHandle-usb" leads to a WinUSB
        // kind, "scan-WINUSBHANDLE" to WinUsbHid.
        const char* ipOrUsbType;
        int deviceType;
        TransportKind kind;
        // Can differ from the argument: type 4 comes back as 2 with multi set on the Tavik and
        // libusb kinds, but stays 4 without multi on WinUsbHid and LinuxPrinterFile.
        int effectiveType;
        bool multi, hid, gq, winUsb, libusb;
    } cases[] = {
        // network, either flavour
        {Flavour::Windows, "", "192.168.1.5", 0, TransportKind::Tcp, 0, false, false, false, false,
         false},
        {Flavour::Windows, "", "192.168.1.5", 3, TransportKind::Tcp, 3, false, false, false, false,
         false},
        {Flavour::Windows, "", "192.168.1.5", 2, TransportKind::TcpTavik, 2, false, false, false,
         false, false},
        {Flavour::Windows, "", "192.168.1.5", 4, TransportKind::TcpTavik, 2, true, false, false,
         false, false},
        {Flavour::Linux, "", "10.0.0.2", 4, TransportKind::TcpTavik, 2, true, false, false, false,
         false},
        {Flavour::Linux, "", "10.0.0.2", 9, TransportKind::Tcp, 9, false, false, false, false,
         false},
        // Windows USB: HID unless the word names the WinUSB handle
        {Flavour::Windows, "\\\\?\\hid#x", "scan-winUsb", 2, TransportKind::WinUsbHid, 2, false,
         true, false, false, false},
        {Flavour::Windows, "\\\\?\\hid#x", "scan-winUsb", 4, TransportKind::WinUsbHid, 4, false,
         true, false, false, false},
        {Flavour::Windows, "\\\\?\\hid#x", "scan-winUsb", 3, TransportKind::WinUsbHid, 3, false,
         true, true, false, false},
        {Flavour::Windows, "{guid}", "scan-winUsbHandle-usb", 4, TransportKind::WinUsbTavik, 2,
         true, false, false, true, false},
        {Flavour::Windows, "{guid}", "scan-winUsbHandle-usb", 3, TransportKind::WinUsbSkarn, 3,
         false, false, false, true, false},
        {Flavour::Windows, "{guid}", "scan-WINUSBHANDLE", 0, TransportKind::WinUsbHid, 0, false,
         true, false, false, false},
        // Linux USB: only the device name decides
        {Flavour::Linux, "206D&0231", "scan-winUsb", 4, TransportKind::LinuxLibusb, 2, true, false,
         false, false, true},
        {Flavour::Linux, "206D&0231", "linuxUsb", 3, TransportKind::LinuxLibusb, 3, false, false,
         true, false, true},
        {Flavour::Linux, "/dev/usb/lp0", "linuxUsbKozu", 4, TransportKind::LinuxPrinterFile, 4,
         false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const auto got = kozu::chooseTransport(c.flavour, c.usb, c.ipOrUsbType, c.deviceType);
        // Identifies the row in a failure message. The flavour is left out, which works as long as
        // no two rows share the same three values.
        const std::string where =
            std::string(c.usb) + " / " + c.ipOrUsbType + " / " + std::to_string(c.deviceType);
        EXPECT_EQ(got.kind, c.kind) << where;
        EXPECT_EQ(got.deviceType, c.effectiveType) << where;
        EXPECT_EQ(got.multiScan, c.multi) << where;
        EXPECT_EQ(got.hidLink, c.hid) << where;
        EXPECT_EQ(got.gq, c.gq) << where;
        EXPECT_EQ(got.winUsbLink, c.winUsb) << where;
        EXPECT_EQ(got.libusbLink, c.libusb) << where;
    }
}

}  // namespace
