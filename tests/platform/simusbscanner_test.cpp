// The simulated USB scanner: how it cuts replies into HID reports, and that
// it carries a request to the simulated device and its reply back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicebus/devicebus.h"
#include "simdevice.h"
#include "simhidreports.h"
#include "simusbscanner.h"
#include "win/winfileapi.h"
#include "win/winusb.h"

namespace {

using namespace kozu::platform::win;
using kozusim::HidReportCutter;
using kozusim::HidReportStyle;
using Bytes = std::vector<std::uint8_t>;

constexpr char kScannerGuid[] = "{20220726-1019-8888-0000-147258142857}";

// A frame with a JSON of `json` bytes and a file part of `file` bytes.
Bytes frame(std::uint16_t type, std::size_t json, std::size_t file) {
    const std::uint32_t total = static_cast<std::uint32_t>(14 + json + file);
    Bytes b = {0xAA,
               0x55,
               std::uint8_t(total),
               std::uint8_t(total >> 8),
               std::uint8_t(total >> 16),
               std::uint8_t(total >> 24),
               std::uint8_t(type),
               std::uint8_t(type >> 8),
               0,
               0,
               std::uint8_t(json),
               std::uint8_t(json >> 8)};
    b.insert(b.end(), json, '{');
    // The counting pattern exposes lost or swapped bytes and never places AA 55 or 55 AA side by
    // side within the file part.
    for (std::size_t i = 0; i < file; ++i) {
        b.push_back(std::uint8_t(i));
    }
    b.push_back(0x55);
    b.push_back(0xAA);
    return b;
}

// Feeds the stream in pieces of feedPiece bytes, which must not be zero or the loop would not
// advance, and drains every finished report after each piece. The sizes therefore show whether the
// cuts depend on how the bytes arrived.
std::vector<std::size_t> reportSizes(HidReportStyle style, std::size_t reportBytes,
                                     const Bytes& stream, std::size_t feedPiece) {
    HidReportCutter cutter(style, reportBytes);
    std::vector<std::size_t> sizes;
    Bytes joined;
    for (std::size_t at = 0; at < stream.size(); at += feedPiece) {
        // The last piece may be shorter: 163 bytes in pieces of 7 end with a piece of 2.
        cutter.feed(stream.data() + at, std::min(feedPiece, stream.size() - at));
        while (cutter.hasReport()) {
            const Bytes report = cutter.takeReport();
            sizes.push_back(report.size());
            joined.insert(joined.end(), report.begin(), report.end());
        }
    }
    EXPECT_EQ(joined, stream);  // nothing lost, nothing reordered
    return sizes;
}

TEST(HidReportCutter, ReportsByStyle) {
    struct Case {
        HidReportStyle style;
        std::size_t json;
        std::size_t file;
        std::vector<std::size_t> sizes;
    };
    // With 30 JSON bytes and 100 file bytes the frame has 144 bytes. HeaderApart gives 12 + 30 =
    // 42, then the file as 64 + 36, then the trailer as 2; Packed fills reports regardless of the
    // parts, 64 + 64 + 16. Without a file part both styles give one report of 44.
    const Case cases[] = {
        {HidReportStyle::HeaderApart, 30, 0, {44}},
        {HidReportStyle::HeaderApart, 30, 100, {42, 64, 36, 2}},
        {HidReportStyle::HeaderApart, 30, 128, {42, 64, 64, 2}},
        {HidReportStyle::Packed, 30, 0, {44}},
        {HidReportStyle::Packed, 30, 100, {64, 64, 16}},
        {HidReportStyle::Packed, 30, 114, {64, 64, 30}},
    };
    for (const Case& c : cases) {
        // Pieces of 1 split the stream at every possible place, while 4096 delivers both frames in
        // a single feed.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            Bytes stream = frame(0x8305, c.json, c.file);
            // The second frame must start a report of its own, 14 + 5 = 19 bytes, even when the
            // report before it had room left.
            const Bytes second = frame(0x8006, 5, 0);
            stream.insert(stream.end(), second.begin(), second.end());
            std::vector<std::size_t> expected = c.sizes;
            expected.push_back(19);
            EXPECT_EQ(reportSizes(c.style, 64, stream, piece), expected)
                << "json " << c.json << " file " << c.file << " piece " << piece;
        }
    }
}

TEST(HidReportCutter, BytesOutsideFramesGoOutAsTheyAre) {
    Bytes stream = {0x01, 0x02, 0xAA, 0x00};
    const Bytes f = frame(0x8006, 3, 0);
    stream.insert(stream.end(), f.begin(), f.end());
    // 01 02 leave first because AA might begin a frame; the 00 after it rules that out, so AA 00
    // follow as a second report. The real frame is 14 + 3 = 17 bytes.
    EXPECT_EQ(reportSizes(HidReportStyle::HeaderApart, 64, stream, 64),
              (std::vector<std::size_t>{2, 2, 17}));
}

// A state request: type 6, JSON {"a":1}.
const Bytes kStateRequest = {0xAA, 0x55, 0x15, 0,   0,   0,   0x06, 0,   0,    0,   0x07,
                             0,    '{',  '"',  'a', '"', ':', '1',  '}', 0x55, 0xAA};

// The device bus is one instance shared by the whole process, so it is emptied on both sides of
// each test to keep devices from leaking into the next.
class SimUsbScannerBridge : public ::testing::Test {
protected:
    void SetUp() override { kozu::platform::bus::DeviceBus::instance().clear(); }
    void TearDown() override { kozu::platform::bus::DeviceBus::instance().clear(); }
};

TEST_F(SimUsbScannerBridge, WinUsbPipesCarryTheExchange) {
    kozutest::SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << sim.errorString().toStdString();
    kozusim::UsbScannerSpec spec;
    spec.interfaceGuids = {kScannerGuid};
    spec.address = sim.address().toStdString();
    spec.port = sim.port();
    kozusim::UsbScanner scanner(spec);
    scanner.plug();

    const std::string path = scanner.devicePath(kScannerGuid);
    const std::wstring widePath(path.begin(), path.end());
    // WinUSB needs a handle opened with FILE_FLAG_OVERLAPPED, even though the transfers below pass
    // no OVERLAPPED and block.
    const HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    ASSERT_TRUE(WinUsb_Initialize(file, &usb));
    ULONG timeout = 2000;
    // The top bit of a pipe address marks the direction: 0x81 is read from and 0x01 is written to.
    ASSERT_TRUE(WinUsb_SetPipePolicy(usb, 0x81, PIPE_TRANSFER_TIMEOUT, sizeof timeout, &timeout));
    EXPECT_EQ(scanner.counters().inPipeTimeoutMs.load(), 2000);

    Bytes request = kStateRequest;
    ULONG moved = 0;
    ASSERT_TRUE(
        WinUsb_WritePipe(usb, 0x01, request.data(), ULONG(request.size()), &moved, nullptr));
    // Seeing the frame at the device first separates a lost request from a lost reply.
    ASSERT_TRUE(sim.waitForFrame(6).has_value());
    std::uint8_t head[12] = {};
    ULONG got = 0;
    // A read may return less than asked for, so the header is gathered until all 12 bytes are in.
    while (got < sizeof head) {
        ASSERT_TRUE(
            WinUsb_ReadPipe(usb, 0x81, head + got, ULONG(sizeof head - got), &moved, nullptr));
        got += moved;
    }
    // The reply type is the request type with the high bit set, 0x8006, stored low byte first.
    EXPECT_EQ(head[6], 0x06);
    EXPECT_EQ(head[7], 0x80);
    // The WinUSB handle is released before the file handle it was built on.
    WinUsb_Free(usb);
    CloseHandle(file);
    EXPECT_EQ(scanner.counters().opens.load(), 1);
}

TEST_F(SimUsbScannerBridge, HidReadsReturnWholeReports) {
    kozutest::SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << sim.errorString().toStdString();
    kozusim::UsbScannerSpec spec;
    spec.interfaceGuids = {kScannerGuid};
    spec.kind = kozusim::UsbLinkKind::Hid;
    spec.address = sim.address().toStdString();
    spec.port = sim.port();
    kozusim::UsbScanner scanner(spec);
    scanner.plug();

    const std::string path = scanner.devicePath(kScannerGuid);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    // The refusal must leave the file handle usable, since the write and read below go through it.
    EXPECT_FALSE(WinUsb_Initialize(file, &usb));  // a HID device has no pipes
    DWORD moved = 0;
    ASSERT_TRUE(
        WriteFile(file, kStateRequest.data(), DWORD(kStateRequest.size()), &moved, nullptr));
    std::vector<std::uint8_t> report(2048);
    ASSERT_TRUE(ReadFile(file, report.data(), DWORD(report.size()), &moved, nullptr));
    // A frame without JSON or file has 14 bytes, so from here the length field and the trailer are
    // sure to lie within what was read.
    ASSERT_GE(moved, 14u);
    const std::uint32_t total = report[2] | report[3] << 8 | report[4] << 16 | report[5] << 24;
    EXPECT_EQ(moved, total);  // the whole reply in one report
    EXPECT_EQ(report[moved - 2], 0x55);
    EXPECT_EQ(report[moved - 1], 0xAA);
    CloseHandle(file);
}

}  // namespace
