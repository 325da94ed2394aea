/*
 * Puts a device on the bus whose opens each make a TCP connection to the simulated network device.
 * plug registers a factory; the factory connects and wraps the socket in a BridgeLink, which
 * passes writes straight on and buffers what it receives. Reads hand out that buffer as a plain
 * stream for WinUSB, or cut into reports for HID. The counters are shared by the scanner and its
 * links.
 */
#include "simusbscanner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "devicebus/devicebus.h"

namespace kozusim {

namespace {

namespace bus = kozu::platform::bus;

// The HID device file has this single pipe for both directions; the two below belong to WinUSB.
constexpr std::uint8_t kFilePipe = 0;
constexpr std::uint8_t kOutPipe = 0x01;
constexpr std::uint8_t kInPipe = 0x81;
constexpr std::uint32_t kPipeTransferTimeout = 0x03;
// Largest piece taken from the connection at once.
constexpr std::size_t kReceiveChunk = 65536;

// A connection to the simulated device; -1 when it cannot be made.
int connectTo(const std::string& address, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Owns the socket from construction on and closes it when the link is destroyed.
class BridgeLink : public bus::DataLink {
public:
    BridgeLink(int fd, const UsbScannerSpec& spec, std::shared_ptr<UsbScannerCounters> counters)
        : m_fd(fd),
          m_kind(spec.kind),
          m_cutter(spec.hidStyle, spec.reportBytes),
          m_counters(std::move(counters)) {}
    ~BridgeLink() override { ::close(m_fd); }

    bool hasPipes() const override { return m_kind == UsbLinkKind::WinUsb; }

    std::int64_t write(std::uint8_t pipe, const std::uint8_t* data, std::size_t length) override {
        if (pipe != (m_kind == UsbLinkKind::WinUsb ? kOutPipe : kFilePipe)) {
            return -1;
        }
        std::size_t sent = 0;
        while (sent < length) {
            // MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE that
            // would end the process. send() may take only a part, hence the loop.
            const ssize_t n = ::send(m_fd, data + sent, length - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return -1;
            }
            sent += static_cast<std::size_t>(n);
        }
        // Counts complete writes only; one that fails halfway returns -1 and adds nothing.
        m_counters->bytesWritten += static_cast<long long>(length);
        return static_cast<std::int64_t>(length);
    }

    std::int64_t read(std::uint8_t pipe, std::uint8_t* buffer, std::size_t max,
                      int waitMs) override {
        // Readers take turns, since the buffers, the cutter and m_failed have no other protection.
        std::lock_guard<std::mutex> guard(m_readLock);
        if (pipe != (m_kind == UsbLinkKind::WinUsb ? kInPipe : kFilePipe)) {
            return -1;
        }
        if (m_kind == UsbLinkKind::Hid) {
            return readReport(buffer, max, waitMs);
        }
        if (m_pending.empty() && !receive(waitMs)) {
            // 0 means that nothing came in time, -1 that the connection is gone. Bytes already
            // buffered are handed out before either is reported.
            return m_failed ? -1 : 0;
        }
        return give(m_pending, buffer, max);
    }

    bool resetPipe(std::uint8_t pipe) override {
        if (pipe == kInPipe) {
            ++m_counters->inPipeResets;
        } else if (pipe == kOutPipe) {
            ++m_counters->outPipeResets;
        } else {
            return false;
        }
        return true;
    }

    void policySet(std::uint8_t pipe, std::uint32_t policyType, std::uint32_t value) override {
        if (policyType != kPipeTransferTimeout) {
            return;
        }
        if (pipe == kInPipe) {
            m_counters->inPipeTimeoutMs = static_cast<int>(value);
        } else if (pipe == kOutPipe) {
            m_counters->outPipeTimeoutMs = static_cast<int>(value);
        }
    }

private:
    // One report; a report longer than the buffer gives what fits and keeps
    // the rest as the next report.
    std::int64_t readReport(std::uint8_t* buffer, std::size_t max, int waitMs) {
        // A new report is cut only when the last one is used up. The wait applies to each piece
        // received, so a report that arrives in several pieces can take longer than waitMs.
        if (m_report.empty()) {
            while (!m_cutter.hasReport()) {
                if (!receive(waitMs)) {
                    return m_failed ? -1 : 0;
                }
                m_cutter.feed(m_pending.data(), m_pending.size());
                m_pending.clear();
            }
            m_report = m_cutter.takeReport();
        }
        return give(m_report, buffer, max);
    }

    // Moves up to max bytes from the front of the buffer to the caller. A report of 10 bytes read
    // with max 4 comes out as 4, 4 and 2.
    std::int64_t give(std::vector<std::uint8_t>& from, std::uint8_t* buffer, std::size_t max) {
        const std::size_t n = std::min(max, from.size());
        std::memcpy(buffer, from.data(), n);
        from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
        m_counters->bytesRead += static_cast<long long>(n);
        return static_cast<std::int64_t>(n);
    }

    // Waits for bytes of the connection and adds them to m_pending; false
    // when none came in time or the connection ended.
    bool receive(int waitMs) {
        if (m_failed) {
            return false;
        }
        pollfd p{m_fd, POLLIN, 0};
        // A negative wait would make poll() block for good, so it is treated as 0.
        const int ready = ::poll(&p, 1, std::max(waitMs, 0));
        if (ready <= 0) {
            return false;
        }
        std::uint8_t chunk[kReceiveChunk];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            // An interrupted call can be tried again; an orderly close (0) or another error ends
            // the link for reading.
            m_failed = n == 0 || errno != EINTR;
            return false;
        }
        m_pending.insert(m_pending.end(), chunk, chunk + n);
        return true;
    }

    const int m_fd;
    const UsbLinkKind m_kind;
    std::mutex m_readLock;
    // Never cleared once set: a new connection takes a new open.
    bool m_failed = false;
    std::vector<std::uint8_t> m_pending;
    HidReportCutter m_cutter;
    std::vector<std::uint8_t> m_report;
    std::shared_ptr<UsbScannerCounters> m_counters;
};

}  // namespace

UsbScanner::UsbScanner(UsbScannerSpec spec)
    : m_spec(std::move(spec)), m_counters(std::make_shared<UsbScannerCounters>()) {}

UsbScanner::~UsbScanner() {
    if (m_plugged) {
        unplug();
    }
}

// The factory captures a copy of the spec and a share of the counters, not this object, so links
// that are still open remain valid after the scanner is destroyed.
void UsbScanner::plug() {
    bus::SimDevice device;
    device.instanceId = m_spec.instanceId;
    device.interfaceGuids = m_spec.interfaceGuids;
    const UsbScannerSpec spec = m_spec;
    const std::shared_ptr<UsbScannerCounters> counters = m_counters;
    device.dataLink = [spec, counters]() -> std::unique_ptr<bus::DataLink> {
        const int fd = connectTo(spec.address, spec.port);
        if (fd < 0) {
            return nullptr;
        }
        // Only opens that reached the simulated device are counted.
        ++counters->opens;
        return std::make_unique<BridgeLink>(fd, spec, counters);
    };
    bus::DeviceBus::instance().plug(std::move(device));
    m_plugged = true;
}

void UsbScanner::unplug() {
    bus::DeviceBus::instance().unplug(m_spec.instanceId);
    m_plugged = false;
}

// Builds the path from the case-folded instance id with each backslash turned into "#". Case
// aside, USB\VID_206D&PID_0231\SIM0001 becomes USB#VID_206D&PID_0231#SIM0001, followed by "#" and
// the GUID as given.
std::string UsbScanner::devicePath(const std::string& interfaceGuid) const {
    std::string path = "\\\\?\\";
    for (const char c : bus::foldCase(m_spec.instanceId)) {
        path += c == '\\' ? '#' : c;
    }
    return path + "#" + interfaceGuid;
}

}  // namespace kozusim
