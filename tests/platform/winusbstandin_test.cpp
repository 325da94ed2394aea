// The WinUSB, device-file, device-list and GUID stand-ins over the device
// bus, with a scripted device link.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devicebus/devicebus.h"
#include "win/wincfgmgr.h"
#include "win/wincombase.h"
#include "win/winfileapi.h"
#include "win/winusb.h"

namespace {

using namespace kozu::platform::win;
namespace bus = kozu::platform::bus;
using Clock = std::chrono::steady_clock;

constexpr char kScannerGuid[] = "{20220726-1019-8888-0000-147258142857}";
constexpr char kPrinterGuid[] = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
constexpr char kScannerId[] = "USB\\VID_206D&PID_0231\\KZ0001";
constexpr char kScannerPath[] =
    "\\\\?\\usb#vid_206d&pid_0231#kz0001#{20220726-1019-8888-0000-147258142857}";

// Widens byte by byte, which is right only for ASCII text, as the ids, paths and GUIDs here are.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Whole milliseconds, cut off rather than rounded: 59.9 ms reads as 59. The lower bounds in the
// tests therefore sit a little under the wait they check.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// What a scripted device link saw and what it gives back.
struct Script {
    // Taken by the link's calls around the containers below. The tests fill and inspect those
    // without it, so they must do so only while no other thread is inside a link call.
    std::mutex lock;
    std::deque<std::vector<std::uint8_t>> replies;  // each read takes one
    std::vector<std::uint8_t> written;
    std::vector<std::uint8_t> resets;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> policies;
    // Asked anew on every hasPipes call, so a test can still change it after the device is
    // plugged.
    bool pipes = true;
    // Counts the links ever made, not those still open.
    int links = 0;
};

// Keeps no state of its own: everything goes to the shared Script. Several links of one device
// thus feed the same record, and a test can still read it after the link is gone.
class ScriptLink : public bus::DataLink {
public:
    explicit ScriptLink(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    bool hasPipes() const override { return m_script->pipes; }
    std::int64_t write(std::uint8_t, const std::uint8_t* data, std::size_t length) override {
        std::lock_guard<std::mutex> guard(m_script->lock);
        m_script->written.insert(m_script->written.end(), data, data + length);
        return static_cast<std::int64_t>(length);
    }
    // Hands out the next queued reply whatever the pipe, or waits the full waitMs and returns 0
    // for "nothing came". The queue is not looked at again after the wait, so a reply queued
    // meanwhile goes to the next read.
    std::int64_t read(std::uint8_t, std::uint8_t* buffer, std::size_t max, int waitMs) override {
        {
            std::lock_guard<std::mutex> guard(m_script->lock);
            if (!m_script->replies.empty()) {
                std::vector<std::uint8_t> reply = std::move(m_script->replies.front());
                m_script->replies.pop_front();
                // A reply is used up by one read even if it does not fit: of five bytes read into
                // a buffer of three, the last two are lost.
                const std::size_t n = std::min(max, reply.size());
                std::copy(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(n), buffer);
                return static_cast<std::int64_t>(n);
            }
        }
        // Sleeps after the guard's block has ended, so that a waiting read does not hold up
        // writes, resets or policy calls on the same script.
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        return 0;
    }
    bool resetPipe(std::uint8_t pipe) override {
        std::lock_guard<std::mutex> guard(m_script->lock);
        m_script->resets.push_back(pipe);
        return true;
    }
    // Only the pipe and the value are recorded; which policy was set is dropped.
    void policySet(std::uint8_t pipe, std::uint32_t, std::uint32_t value) override {
        std::lock_guard<std::mutex> guard(m_script->lock);
        m_script->policies.emplace_back(pipe, value);
    }

private:
    std::shared_ptr<Script> m_script;
};

// The device bus is one instance for the whole process, so each test starts and ends by clearing
// it.
class WinUsbStandIn : public ::testing::Test {
protected:
    void SetUp() override { bus::DeviceBus::instance().clear(); }
    // Sets the read wait back to 0 so that a test's own value does not reach the next one. The two
    // counts then fail any test that leaves a file handle or a WinUSB handle open, even if its
    // other checks passed.
    void TearDown() override {
        bus::DeviceBus::instance().clear();
        setDeviceFileReadWaitForTesting(0);
        EXPECT_EQ(openFileHandleCount(), 0u);
        EXPECT_EQ(openWinUsbHandleCount(), 0u);
    }

    // Plugs a device and returns the script behind its links. The device is moved into the bus, so
    // later changes are made through the script.
    std::shared_ptr<Script> plugScripted(const std::string& id = kScannerId,
                                         const std::string& guid = kScannerGuid) {
        auto script = std::make_shared<Script>();
        bus::SimDevice device;
        device.instanceId = id;
        device.interfaceGuids = {guid};
        // The script is captured by value, so it lives as long as this function does, even when
        // the test drops the returned pointer.
        device.dataLink = [script]() {
            ++script->links;
            return std::make_unique<ScriptLink>(script);
        };
        bus::DeviceBus::instance().plug(std::move(device));
        return script;
    }

    // Shares reading and writing, and asks for overlapped use, which WinUsb_Initialize insists on.
    static HANDLE openShared(const std::string& path = kScannerPath) {
        return CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    }
    // Share mode 0 shuts out every other open. Without the overlapped flag, ReadFile and WriteFile
    // can be called with a null OVERLAPPED and block until done.
    static HANDLE openExclusive(const std::string& path = kScannerPath) {
        return CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
};

// The upper-case digits of the first text come back in lower case, so guidToText has one spelling
// for a GUID however it was typed.
TEST(GuidText, BracedTextsInEitherCaseAndNothingElse) {
    GUID guid{};
    ASSERT_EQ(CLSIDFromString(L"{28D78FAD-5a12-11D1-AE5B-0000F803A8C2}", &guid), NOERROR);
    EXPECT_EQ(guidToText(guid), kPrinterGuid);
    ASSERT_EQ(CLSIDFromString(wide(kScannerGuid).c_str(), &guid), NOERROR);
    EXPECT_EQ(guidToText(guid), kScannerGuid);

    // Beside the empty text and the device id, each entry breaks a good GUID in one way: no
    // braces, no closing brace, a trailing character, a digit that is not hex, a wrong separator,
    // and a hyphen moved one place with the total length unchanged.
    const wchar_t* const refused[] = {
        L"",
        L"20220726-1019-8888-0000-147258142857",
        L"{20220726-1019-8888-0000-147258142857",
        L"{20220726-1019-8888-0000-147258142857}x",
        L"{20220726-1019-8888-0000-14725814285g}",
        L"{20220726+1019-8888-0000-147258142857}",
        L"{2022072-61019-8888-0000-147258142857}",
        L"USB\\VID_206D&PID_0231",
    };
    for (const wchar_t* text : refused) {
        GUID untouched{};
        EXPECT_EQ(CLSIDFromString(text, &untouched), CO_E_CLASSSTRING);
        EXPECT_EQ(untouched.Data1, 0u);
    }
}

// B2 is plugged before A1, so a sorted list would fail. C3 carries the other GUID and must not
// appear.
TEST_F(WinUsbStandIn, InterfaceListsInPlugOrderAsAMultiString) {
    plugScripted("USB\\VID_206D&PID_0231\\B2");
    plugScripted("USB\\VID_206D&PID_0232\\A1");
    plugScripted("USB\\VID_206D&PID_0233\\C3", kPrinterGuid);
    GUID guid{};
    ASSERT_EQ(CLSIDFromString(wide(kScannerGuid).c_str(), &guid), NOERROR);

    ULONG length = 0;
    ASSERT_EQ(CM_Get_Device_Interface_List_SizeW(&length, &guid, nullptr,
                                                 CM_GET_DEVICE_INTERFACE_LIST_PRESENT),
              CR_SUCCESS);
    const std::wstring first = wide(std::string("\\\\?\\usb#vid_206d&pid_0231#b2#") + kScannerGuid);
    const std::wstring second =
        wide(std::string("\\\\?\\usb#vid_206d&pid_0232#a1#") + kScannerGuid);
    // Counted in characters, not bytes: each path with its null, then one more null to end the
    // list. Both paths have 67 characters, so the length is 68 + 68 + 1 = 137.
    ASSERT_EQ(length, first.size() + 1 + second.size() + 1 + 1);
    // Filled with 'x' so that the nulls checked below must have been written by the call.
    std::vector<WCHAR> list(length, L'x');
    ASSERT_EQ(CM_Get_Device_Interface_ListW(&guid, nullptr, list.data(), length,
                                            CM_GET_DEVICE_INTERFACE_LIST_PRESENT),
              CR_SUCCESS);
    EXPECT_EQ(std::wstring(list.data()), first);
    EXPECT_EQ(std::wstring(list.data() + first.size() + 1), second);
    EXPECT_EQ(list.back(), L'\0');
    // Too small a buffer (a device came since the size was asked).
    EXPECT_EQ(CM_Get_Device_Interface_ListW(&guid, nullptr, list.data(), length - 1,
                                            CM_GET_DEVICE_INTERFACE_LIST_PRESENT),
              CR_BUFFER_SMALL);
    EXPECT_EQ(CM_Get_Device_Interface_List_SizeW(&length, &guid, nullptr, 0x8), CR_INVALID_FLAG);
}

TEST_F(WinUsbStandIn, EmptyAndFailingLists) {
    GUID guid{};
    ASSERT_EQ(CLSIDFromString(wide(kScannerGuid).c_str(), &guid), NOERROR);
    ULONG length = 0;
    ASSERT_EQ(CM_Get_Device_Interface_List_SizeW(&length, &guid, nullptr, 0), CR_SUCCESS);
    // An empty list still has its closing null, so a length of 1, not 0, means that no device is
    // present.
    EXPECT_EQ(length, 1u);
    WCHAR one = L'x';
    ASSERT_EQ(CM_Get_Device_Interface_ListW(&guid, nullptr, &one, 1, 0), CR_SUCCESS);
    EXPECT_EQ(one, L'\0');

    bus::DeviceBus::instance().setDeviceListsFail(true);
    // Cleared first, so that the error read below can only come from the failing call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CM_Get_Device_Interface_List_SizeW(&length, &guid, nullptr, 0), CR_FAILURE);
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    // ERROR_GEN_FAILURE is 31, or 0x1F, and goes into the low 16 bits under 0x8007. Success is the
    // exception and stays 0.
    EXPECT_EQ(HRESULT_FROM_WIN32(GetLastError()), static_cast<HRESULT>(0x8007001Fu));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), 0);
}

TEST_F(WinUsbStandIn, ExclusiveOpensShutOthersOutSharedOpensDoNot) {
    const auto script = plugScripted();
    const HANDLE exclusive = openExclusive();
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openShared(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(openExclusive(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(CloseHandle(exclusive));

    const HANDLE a = openShared();
    const HANDLE b = openShared();
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openExclusive(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // The exclusive open and the two shared ones make three; the refused opens made no link.
    EXPECT_EQ(script->links, 3);  // one link per open
    CloseHandle(a);
    CloseHandle(b);

    EXPECT_EQ(
        openShared("\\\\?\\usb#vid_206d&pid_0231#other#{20220726-1019-8888-0000-147258142857}"),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinUsbStandIn, DeviceFileReadsWritesAndWaits) {
    const auto script = plugScripted();
    script->replies.push_back({1, 2, 3, 4, 5});
    setDeviceFileReadWaitForTesting(60);
    const HANDLE file = openExclusive();
    ASSERT_NE(file, INVALID_HANDLE_VALUE);

    const std::uint8_t out[] = {0xAA, 0x55, 0x10};
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, out, sizeof out, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(script->written, std::vector<std::uint8_t>(out, out + 3));

    std::uint8_t in[3] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(file, in, sizeof in, &got, nullptr));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(in[2], 3);

    const auto start = Clock::now();
    // The five-byte reply went with the read above, so nothing is queued and this read runs into
    // the 60 ms wait. The count was 3 before, so the 0 below shows that a failed read resets it.
    EXPECT_FALSE(ReadFile(file, in, sizeof in, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
    EXPECT_EQ(got, 0u);
    EXPECT_GE(msSince(start), 55);
    EXPECT_LT(msSince(start), 1000);

    bus::DeviceBus::instance().unplug(kScannerId);
    EXPECT_FALSE(ReadFile(file, in, sizeof in, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_FALSE(WriteFile(file, out, sizeof out, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    // The handle outlives the device and must still be closed.
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(WinUsbStandIn, PipesPoliciesResetsAndTimeouts) {
    const auto script = plugScripted();
    const HANDLE plain = openExclusive();
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    EXPECT_FALSE(WinUsb_Initialize(plain, &usb));  // not opened overlapped
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Has to come before openShared, which an exclusive handle would refuse.
    CloseHandle(plain);

    const HANDLE file = openShared();
    ASSERT_TRUE(WinUsb_Initialize(file, &usb));
    // The top bit of a USB endpoint address gives the direction: 0x01 goes out to the device, 0x81
    // comes in from it. That is why the write to 0x81 below is refused.
    EXPECT_TRUE(WinUsb_ResetPipe(usb, 0x01));
    EXPECT_TRUE(WinUsb_ResetPipe(usb, 0x81));
    ULONG timeout = 80;
    ASSERT_TRUE(WinUsb_SetPipePolicy(usb, 0x81, PIPE_TRANSFER_TIMEOUT, sizeof timeout, &timeout));
    EXPECT_EQ(script->resets, (std::vector<std::uint8_t>{0x01, 0x81}));
    ASSERT_EQ(script->policies.size(), 1u);
    EXPECT_EQ(script->policies[0], (std::pair<std::uint8_t, std::uint32_t>{0x81, 80}));

    std::uint8_t out[] = {9, 8, 7};
    ULONG moved = 0;
    ASSERT_TRUE(WinUsb_WritePipe(usb, 0x01, out, sizeof out, &moved, nullptr));
    EXPECT_EQ(moved, 3u);
    EXPECT_FALSE(WinUsb_WritePipe(usb, 0x81, out, sizeof out, &moved, nullptr));

    script->replies.push_back({4, 5, 6, 7});
    std::uint8_t in[8] = {};
    ASSERT_TRUE(WinUsb_ReadPipe(usb, 0x81, in, sizeof in, &moved, nullptr));
    EXPECT_EQ(moved, 4u);
    auto start = Clock::now();
    EXPECT_FALSE(WinUsb_ReadPipe(usb, 0x81, in, sizeof in, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
    EXPECT_GE(msSince(start), 75);
    EXPECT_LT(msSince(start), 1000);

    // Without a time-out a read waits until the device leaves.
    timeout = 0;
    ASSERT_TRUE(WinUsb_SetPipePolicy(usb, 0x81, PIPE_TRANSFER_TIMEOUT, sizeof timeout, &timeout));
    std::thread unplugger([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        bus::DeviceBus::instance().unplug(kScannerId);
    });
    // Only the unplugging ends this read. The checks up to the join are EXPECTs, because an ASSERT
    // returning early would destroy a joinable thread and end the program.
    start = Clock::now();
    EXPECT_FALSE(WinUsb_ReadPipe(usb, 0x81, in, sizeof in, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_GE(msSince(start), 140);
    unplugger.join();
    EXPECT_FALSE(WinUsb_ResetPipe(usb, 0x81));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_TRUE(WinUsb_Free(usb));
    // A freed handle is refused the second time. Freeing it does not close the file under it,
    // which needs its own CloseHandle.
    EXPECT_FALSE(WinUsb_Free(usb));
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(WinUsbStandIn, FreeingTheInterfaceEndsAWaitingRead) {
    plugScripted();
    const HANDLE file = openShared();
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    ASSERT_TRUE(WinUsb_Initialize(file, &usb));
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        std::uint8_t in[4];
        ULONG moved = 0;
        EXPECT_FALSE(WinUsb_ReadPipe(usb, 0x81, in, sizeof in, &moved, nullptr));
        ended = true;
    });
    // Gives the reader time to get into the read. With no reply queued and no time-out set, it
    // must still be waiting afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(ended.load());
    ASSERT_TRUE(WinUsb_Free(usb));
    reader.join();
    EXPECT_TRUE(ended.load());
    CloseHandle(file);
}

// The open itself succeeds; the missing pipes only show when WinUSB is set up on the handle.
TEST_F(WinUsbStandIn, DevicesWithoutPipesRefuseWinUsb) {
    const auto script = plugScripted();
    script->pipes = false;
    const HANDLE file = openShared();
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    EXPECT_FALSE(WinUsb_Initialize(file, &usb));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    CloseHandle(file);
}

}  // namespace
