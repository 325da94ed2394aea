// The Windows USB scanner lookup over the device bus: the fixed-path probe,
// the lookup of the program's interface by GUID, the fall-back to the USB
// printer interface with the registration of the GUID, and the model text of
// a USB entry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "devicebus/devicebus.h"
#include "kozuscanconst.h"
#include "winusblookup.h"

namespace {

namespace bus = kozu::platform::bus;
using namespace kozu::scanner;

const std::string kPrinterGuid = strWinUsbPrintGuid.toStdString();
const std::string kScannerGuid = strWinUsbGuid.toStdString();
const std::string kDeviceKey = winUsbRegPath.toStdString() + "\\vid_206d&pid_0231";

void plug(const std::string& instanceId, const std::string& guid) {
    bus::SimDevice device;
    device.instanceId = instanceId;
    device.interfaceGuids = {guid};
    bus::DeviceBus::instance().plug(device);
}

std::string params(const std::string& instance) {
    return kDeviceKey + "\\" + instance + "\\Device Parameters";
}

void setText(const std::string& key, const std::string& name, const std::string& text) {
    bus::DeviceBus::instance().setRegistryValue(key, name, bus::RegistryValue::ofText(text));
}

// Every registry write a program makes, as "key|name".
struct WriteLog {
    std::vector<std::string> writes;
    std::string refuseKey;  // writes to this key are refused
    WriteLog() {
        bus::DeviceBus::instance().setRegistryWriteRefusal(
            [this](const std::string& key, const std::string& name) {
                writes.push_back(key + "|" + name);
                return key == refuseKey;
            });
    }
};

class WinUsbLookupTest : public ::testing::Test {
protected:
    void SetUp() override { bus::DeviceBus::instance().clear(); }
    void TearDown() override { bus::DeviceBus::instance().clear(); }
};

TEST(WinUsbRegKey, DeviceKeyFromPrinterInterfacePath) {
    const QString root = winUsbRegPath + "\\";
    const struct {
        const char* path;
        QString key;  // empty: nothing to register
    } cases[] = {
        // A device without an interface part: its key as it stands.
        {R"(\\?\usb#vid_206d&pid_0231#5&1a2b&0&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2})",
         root + "vid_206d&pid_0231"},
        // A composite device: its first interface.
        {R"(\\?\usb#vid_206d&pid_0231&mi_01#6&2b3c&0&0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2})",
         root + "vid_206d&pid_0231&mi_00"},
        {R"(\\?\USB#VID_206D&PID_0231&MI_02#X#{G})", root + "VID_206D&PID_0231&MI_00"},
        {R"(\\?\usb#vid_206d&pid_0231)", root + "vid_206d&pid_0231"},
        // No '#', no vendor-product part, one id only, or a key separator.
        {R"(\\?\usb)", QString()},
        {"", QString()},
        {R"(\\?\usb##x#{G})", QString()},
        {R"(\\?\usb#vid_206d#x#{G})", QString()},
        {R"(\\?\usb#vid_206d&pid_0231\..\x#y#{G})", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanInterfaceRegKey(QString::fromUtf8(c.path)), c.key) << c.path;
    }
}

TEST(WinUsbModelText, ProductIdTableAndHiddenModels) {
    QMap<QString, QString> names{
        {"0231", "RLU-QJ8"}, {"0275", "RLU-PK8"}, {"0276", "rha-pv65"}, {"0278", "RHA-V6565H"}};
    const struct {
        QString entry;
        QString id;
        QString shown;
    } cases[] = {
        {winUsbFixedPathEntry(), "0231", "scan-winUsb RLU-QJ8"},
        {winUsbHandleEntry(R"(\\?\usb#vid_206d&pid_0278&mi_00#1#{g})"), "0278",
         "scan-winUsbHandle-usb RHA-V6565H"},
        // "PK" and "PV", in any case, are not shown.
        {winUsbHandleEntry(R"(\\?\usb#vid_206d&pid_0275#1#{g})"), "0275", "scan-winUsbHandle-usb "},
        {winUsbHandleEntry(R"(\\?\usb#vid_206d&pid_0276#1#{g})"), "0276", "scan-winUsbHandle-usb "},
        // An id the table lacks has no model text and is added empty.
        {winUsbHandleEntry(R"(\\?\usb#vid_206d&pid_0299#1#{g})"), "0299", "scan-winUsbHandle-usb "},
        // Paths without the parts.
        {winUsbHandleEntry(R"(\\?\usb)"), "", "scan-winUsbHandle-usb "},
        {winUsbHandleEntry(R"(\\?\usb#vid_206d#1)"), "", "scan-winUsbHandle-usb "},
        {"scan-winUsb;scan-winUsb", "", "scan-winUsb "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(winUsbProductId(c.entry), c.id) << c.entry.toStdString();
        EXPECT_EQ(winUsbShownText(c.entry, names), c.shown) << c.entry.toStdString();
    }
    EXPECT_TRUE(names.contains("0299"));
    EXPECT_EQ(names.value("0299"), QString());
    EXPECT_EQ(names.size(), 5);
}

TEST_F(WinUsbLookupTest, FixedPathThenScanInterfaceBothListedInOrder) {
    // No device: nothing either way, and the printer fall-back registers
    // nothing.
    EXPECT_EQ(findWinUsbComn({"no"}), QString());
    WinUsbGuidLookup none = findWinUsbHandleDeviceByGuid({"no"}, PrinterFallback::Register);
    EXPECT_EQ(none.entry, QString());
    EXPECT_FALSE(none.registered);

    // The fixed path is the printer interface of instance 1.
    plug("USB\\VID_206D&PID_0231\\1", kPrinterGuid);
    plug("USB\\VID_206D&PID_0231\\SIM0001", kScannerGuid);
    QStringList found;
    found << findWinUsbComn({"no"});
    const WinUsbGuidLookup byGuid = findWinUsbHandleDeviceByGuid({"no"}, PrinterFallback::Register);
    found << byGuid.entry;
    EXPECT_EQ(
        found,
        QStringList(
            {R"(scan-winUsb;scan-winUsb;\\?\usb#vid_206d&pid_0231#1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2})",
             R"(scan-winUsb;scan-winUsbHandle-usb;\\?\usb#vid_206d&pid_0231#sim0001#{20220726-1019-8888-0000-147258142857})"}));
    EXPECT_FALSE(byGuid.registered);
    EXPECT_TRUE(byGuid.regPaths.isEmpty());

    // A device that cannot be opened (held elsewhere) is not there.
    bus::DeviceBus::instance().edit([](bus::BusContents& contents) {
        contents.find("USB\\VID_206D&PID_0231\\1")->opens = false;
    });
    EXPECT_EQ(findWinUsbComn({"no"}), QString());
}

TEST_F(WinUsbLookupTest, PrinterOnlyRegistersMissingValuesOnce) {
    plug("USB\\VID_206D&PID_0231\\5&1a2b&0&1", kPrinterGuid);
    // both: both values, one naming another GUID; none: neither; guids: only
    // the list; folded: the list under another letter case; empty: no value.
    setText(params("both"), "DeviceInterfaceGUID", "{other}");
    setText(params("both"), "DeviceInterfaceGUIDs", "{other}");
    setText(params("none"), "SymbolicName", "x");
    setText(params("guids"), "DeviceInterfaceGUIDs", "{other}");
    setText(params("folded"), "deviceinterfaceguid", "{folded}");
    setText(params("folded"), "DEVICEINTERFACEGUIDS", "{folded}");
    bus::DeviceBus::instance().edit(
        [](bus::BusContents& contents) { contents.registry.createKey(params("empty")); });

    WriteLog log;
    const WinUsbGuidLookup first = findWinUsbHandleDeviceByGuid({"no"}, PrinterFallback::Register);
    EXPECT_EQ(first.entry, QString());
    EXPECT_EQ(first.regPaths, QStringList({QString::fromStdString(kDeviceKey)}));
    EXPECT_TRUE(first.registered);
    EXPECT_TRUE(first.regOk);
    EXPECT_EQ(log.writes, std::vector<std::string>({params("guids") + "|DeviceInterfaceGUID",
                                                    params("none") + "|DeviceInterfaceGUID",
                                                    params("none") + "|DeviceInterfaceGUIDs"}));

    const bus::DeviceBus& theBus = bus::DeviceBus::instance();
    const auto guid = theBus.registryValue(params("none"), "DeviceInterfaceGUID");
    const auto guids = theBus.registryValue(params("none"), "DeviceInterfaceGUIDs");
    ASSERT_TRUE(guid && guids);
    EXPECT_EQ(guid->kind, bus::RegistryValue::Kind::Text);
    EXPECT_EQ(guid->text, kScannerGuid);
    EXPECT_EQ(guids->kind, bus::RegistryValue::Kind::TextList);
    EXPECT_EQ(guids->texts, std::vector<std::string>({kScannerGuid}));
    EXPECT_EQ(theBus.registryValue(params("both"), "DeviceInterfaceGUID")->text, "{other}");
    EXPECT_EQ(theBus.registryValue(params("guids"), "DeviceInterfaceGUIDs")->text, "{other}");
    EXPECT_EQ(theBus.registryValue(params("folded"), "DeviceInterfaceGUIDs")->text, "{folded}");
    EXPECT_TRUE(theBus.registryValueNames(params("empty")).empty());

    // The next search, while the system still offers no scan interface,
    // finds the values and writes nothing.
    log.writes.clear();
    const WinUsbGuidLookup second = findWinUsbHandleDeviceByGuid({"no"}, PrinterFallback::Register);
    EXPECT_TRUE(second.regOk);
    EXPECT_TRUE(log.writes.empty());
}

TEST_F(WinUsbLookupTest, RefusedWriteIsAFailureAndTheRestIsWritten) {
    plug("USB\\VID_206D&PID_0231&MI_01\\6&2b3c&0&0001", kPrinterGuid);
    const std::string key = winUsbRegPath.toStdString() + "\\vid_206d&pid_0231&mi_00";
    setText(key + "\\a\\Device Parameters", "SymbolicName", "x");
    setText(key + "\\b\\Device Parameters", "SymbolicName", "y");
    WriteLog log;
    log.refuseKey = key + "\\a\\Device Parameters";

    const WinUsbGuidLookup found = findWinUsbHandleDeviceByGuid({"no"}, PrinterFallback::Register);
    EXPECT_EQ(found.regPaths, QStringList({QString::fromStdString(key)}));
    EXPECT_FALSE(found.regOk);
    EXPECT_EQ(log.writes.size(), 4u);
    const bus::DeviceBus& theBus = bus::DeviceBus::instance();
    EXPECT_FALSE(theBus.registryValue(key + "\\a\\Device Parameters", "DeviceInterfaceGUID"));
    EXPECT_TRUE(theBus.registryValue(key + "\\b\\Device Parameters", "DeviceInterfaceGUIDs"));

    // A device key without instances writes nothing and is no failure.
    EXPECT_TRUE(regWinUsb({winUsbRegPath + "\\vid_206d&pid_9999"}));
}

TEST_F(WinUsbLookupTest, WithoutFallbackThePrinterIsLeftAlone) {
    plug("USB\\VID_206D&PID_0231\\5&1a2b&0&1", kPrinterGuid);
    setText(params("none"), "SymbolicName", "x");
    WriteLog log;
    const WinUsbGuidLookup found = findWinUsbHandleDeviceByGuid({"no"}, PrinterFallback::Skip);
    EXPECT_EQ(found.entry, QString());
    EXPECT_FALSE(found.registered);
    EXPECT_TRUE(found.regPaths.isEmpty());
    EXPECT_TRUE(log.writes.empty());
}

}  // namespace
