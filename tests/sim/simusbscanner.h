// A simulated USB scanner on the in-process device bus. It answers like the
// simulated network device because it is that device: every open of the
// USB device opens a connection to a running kozu_sim_device and carries the
// bytes both ways, through WinUSB bulk pipes (0x01 out, 0x81 in) or through
// the HID device file, whose reads return one report at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simhidreports.h"

namespace kozusim {

enum class UsbLinkKind { WinUsb, Hid };

struct UsbScannerSpec {
    std::string instanceId = "USB\\VID_206D&PID_0231\\SIM0001";
    // Interface classes the device exposes (braced GUID texts).
    std::vector<std::string> interfaceGuids;
    UsbLinkKind kind = UsbLinkKind::WinUsb;
    // The simulated device the USB device speaks for.
    std::string address;
    std::uint16_t port = 0;
    // HID: how replies are cut into reports, and the largest report.
    HidReportStyle hidStyle = HidReportStyle::HeaderApart;
    std::size_t reportBytes = 4096;
};

// What the programs did with the device, for tests to look at.
struct UsbScannerCounters {
    std::atomic<int> opens{0};
    std::atomic<int> inPipeResets{0};
    std::atomic<int> outPipeResets{0};
    // Last PIPE_TRANSFER_TIMEOUT set on each pipe; -1 while never set.
    std::atomic<int> inPipeTimeoutMs{-1};
    std::atomic<int> outPipeTimeoutMs{-1};
    std::atomic<long long> bytesWritten{0};
    std::atomic<long long> bytesRead{0};
};

class UsbScanner {
public:
    explicit UsbScanner(UsbScannerSpec spec);
    // Unplugs the device if it is still on the bus.
    ~UsbScanner();
    UsbScanner(const UsbScanner&) = delete;
    UsbScanner& operator=(const UsbScanner&) = delete;

    // Places the device on the machine's bus, or takes it away (open
    // handles then fail; their connections to the simulated device end when
    // the handles are closed).
    void plug();
    void unplug();

    const UsbScannerSpec& spec() const { return m_spec; }
    const UsbScannerCounters& counters() const { return *m_counters; }
    // The device path a program opens for the interface class, in the form
    // the device lists give it.
    std::string devicePath(const std::string& interfaceGuid) const;

private:
    UsbScannerSpec m_spec;
    std::shared_ptr<UsbScannerCounters> m_counters;
    bool m_plugged = false;
};

}  // namespace kozusim
