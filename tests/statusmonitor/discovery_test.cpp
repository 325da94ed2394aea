// Discovery through the stand-in layer: the present printers by instance id,
// the print queues in the registry, the device-ID read, one whole collection.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "breljetmem.h"
#include "breltextdump.h"
#include "brelusbprinters.h"
#include "devicebus/simprinterfile.h"
#include "devicebus/usbprinter.h"
#include "monitortestkit.h"
#include "win/winfileapi.h"
#include "win/winsetupapi.h"

namespace {

namespace bus = kozu::platform::bus;
using monitortest::CleanBus;
using monitortest::DebugCapture;
using monitortest::deviceIdWith;
using monitortest::kOtherPrinterId;
using monitortest::kPrinterId;
using monitortest::Sts;

// The messages below are compared as whole strings with the captured debug output, so a change of
// wording in the program has to be repeated here. The source must be read as UTF-8, or the Chinese
// text will not match.
const QString kNoDeviceList = QStringLiteral("(brel)获取系统设备列表失败");
const QString kNoInstanceId = QStringLiteral("(brel)获取设备识别字符串失败");
const QString kCannotOpen = QStringLiteral("(brel)打印机未开机或未连接");
// Logged when the device opened but the request for its ID failed, in contrast to the line above,
// which stands for a device that could not be opened at all.
const QString kRequestFailed = QStringLiteral("(brel)打印机关机或断开连接");
const QString kJunk = QStringLiteral("(brel)junk>=1024");

class MonitorDiscovery : public ::testing::Test {
protected:
    // Runs after each test body and before the members are destroyed, so a handle leaked by the
    // code under test is reported against the test that leaked it, including tests that take an
    // error path.
    void TearDown() override {
        // Every call closes what it opened.
        EXPECT_EQ(kozu::platform::win::openDeviceInfoSetCount(), 0u);
        EXPECT_EQ(kozu::platform::win::openFileHandleCount(), 0u);
    }

    // The bus is one object for the whole process. Devices, registry keys and failure settings
    // made by a test are therefore seen by every later call until they are cleared.
    bus::DeviceBus& theBus() { return bus::DeviceBus::instance(); }
    // The default ID has a model but no STS block. Such a printer comes out online with status
    // word 2 and no levels, provided that it also has a queue.
    void plug(const std::string& id, const std::string& deviceId = "MDL:RLO-RJ8;") {
        theBus().plug(bus::usbPrinter(id, deviceId));
    }
    // Takes the reply byte for byte, with the two length bytes at its front, so that a test can
    // send wrong lengths and sizes. The function above takes only the ID's text.
    void plugReply(const std::string& id, std::vector<std::uint8_t> reply) {
        theBus().plug(bus::usbPrinterWithReply(id, std::move(reply)));
    }

    // Being a member, it is built before a test's body and destroyed after TearDown. Tests such as
    // NoPrintersNoStates rely on starting with nothing plugged in.
    CleanBus clean;
};

// Looks up a row by product number alone, which is enough because all rows share one vendor. It
// returns a pointer into the table, and tests compare that pointer with knownModel by identity, so
// knownModels() must keep handing out the same stored rows. An unknown product gives null, which
// the callers here do not expect.
const CbrelKnownModel* rowFor(const char* pid) {
    for (const CbrelKnownModel& row : knownModels()) {
        if (row.vidpid.pid == QLatin1String(pid)) {
            return &row;
        }
    }
    return nullptr;
}

// --- The known-model table --------------------------------------------------

TEST(MonitorKnownModels, TableShape) {
    const auto& rows = knownModels();
    // Asserted first because first() and last() further down must not be called on an empty list.
    ASSERT_EQ(rows.size(), 51);
    int kinds[4] = {0, 0, 0, 0};
    for (const CbrelKnownModel& row : rows) {
        EXPECT_EQ(row.vidpid.vid, "206D");
        // The kind is used as an index into a four-element array on the next line, so a value
        // outside 1 to 3 has to end the test here. Element 0 stays unused.
        ASSERT_TRUE(row.kind >= 1 && row.kind <= 3);
        ++kinds[row.kind];
    }
    // The three counts add up to the 51 rows, so adding a model means changing the total and one
    // of these.
    EXPECT_EQ(kinds[1], 21);
    EXPECT_EQ(kinds[2], 29);
    EXPECT_EQ(kinds[3], 1);
    EXPECT_EQ(rows.first().model, "RLO-RJ8");
    EXPECT_EQ(rows.last().vidpid.pid, "0290");
    // Two products may share one model name, so a name does not identify a row; the product number
    // does.
    EXPECT_EQ(rowFor("0267")->model, rowFor("0282")->model);
    EXPECT_EQ(rowFor("0236")->kind, 3);
}

// --- Present printers ------------------------------------------------------

TEST_F(MonitorDiscovery, InstanceIdsMatchTheKnownModelsInAnyCase) {
    // The first three devices should be found and the rest left out, each for a reason of its own:
    // unknown product, other vendor, not under USB, a dash where the ampersand belongs, and
    // finally the right ids without a printer interface. The third shows that text after the
    // product number, here the interface part, does not prevent a match.
    plug("USB\\VID_206D&PID_0231\\KZ1");
    plug("usb\\vid_206d&pid_0244\\kz2");
    plug("USB\\VID_206D&PID_0236&MI_00\\7&1A2B&0&0000");  // composite device
    plug("USB\\VID_206D&PID_9999\\UNKNOWN");
    plug("USB\\VID_2961&PID_0231\\OTHERVENDOR");
    plug("HID\\VID_206D&PID_0231\\NOTUSB");
    plug("USB\\VID_206D-PID_0231\\BADLAYOUT");
    bus::SimDevice scanner;  // same ids, no printer interface
    scanner.instanceId = "USB\\VID_206D&PID_0231\\SCANNER";
    scanner.interfaceGuids = {"{11111111-2222-3333-4444-555555555555}"};
    theBus().plug(scanner);

    const auto found = enumUsbPrinters(knownModelFilters());
    // The result is a map, so its keys come sorted by character code and not in plug order. Upper
    // case sorts before lower case, which puts the 0244 printer last.
    ASSERT_EQ(found.keys(), (QStringList{"USB\\VID_206D&PID_0231\\KZ1",
                                         "USB\\VID_206D&PID_0236&MI_00\\7&1A2B&0&0000",
                                         "usb\\vid_206d&pid_0244\\kz2"}));
    const CbrelUsbDevKnInfo lower = found.value("usb\\vid_206d&pid_0244\\kz2");
    EXPECT_EQ(lower.vidpid, CbrelVIDPID("206D", "0244")) << "ids are taken upper-cased";
    EXPECT_EQ(lower.instanceId, "usb\\vid_206d&pid_0244\\kz2") << "the key keeps its case";
    EXPECT_EQ(lower.knownModel, rowFor("0244"));
    EXPECT_EQ(found.value("USB\\VID_206D&PID_0236&MI_00\\7&1A2B&0&0000").knownModel,
              rowFor("0236"));
}

// Filters are tried in list order, and one with an empty product accepts any product of its
// vendor. Since the bare vendor entry stands before the known models, it also claims 0231 and the
// match carries no table row. Vendor 3664 is in neither part of the list, so two of the three
// devices remain.
TEST_F(MonitorDiscovery, AnEmptyProductMatchesAllAndTheFirstEntryWins) {
    plug("USB\\VID_206D&PID_0231\\KZ1");
    plug("USB\\VID_206D&PID_9999\\KZ9");
    plug("USB\\VID_3664&PID_0001\\T1");
    QList<CbrelUsbFilter> filters = {CbrelUsbFilter("206D", QString())};
    filters.append(knownModelFilters());
    const auto found = enumUsbPrinters(filters);
    ASSERT_EQ(found.size(), 2);
    for (const CbrelUsbDevKnInfo& info : found) {
        EXPECT_EQ(info.knownModel, nullptr) << "the bare vendor entry came first";
    }
    // Ids read from a device are upper-cased before the comparison, but filters are not. A filter
    // written in lower case therefore matches nothing.
    EXPECT_TRUE(enumUsbPrinters({CbrelUsbFilter("206d", QString())}).isEmpty())
        << "entries are compared exactly, in upper case";
    EXPECT_EQ(enumUsbPrinters({CbrelUsbFilter("3664", QString())}).keys(),
              QStringList{"USB\\VID_3664&PID_0001\\T1"});
}

TEST_F(MonitorDiscovery, AnInstanceIdTooLongForItsBufferEndsTheWalk) {
    const std::string prefix = "USB\\VID_206D&PID_0231\\";
    // The buffer has room for 260 characters including the terminating zero. An id of 259
    // characters just fits, and one of 260 is the shortest that does not.
    const std::string fits = prefix + std::string(259 - prefix.size(), 'A');
    const std::string tooLong = prefix + std::string(260 - prefix.size(), 'B');
    plug(fits);
    plug(tooLong);
    plug(kOtherPrinterId);  // after the long one: never reached
    DebugCapture debug;
    const auto found = enumUsbPrinters(knownModelFilters());
    // The walk stops at the failure but keeps what it had gathered, so the caller gets a partial
    // list and one log line, not an empty result.
    EXPECT_EQ(found.keys(), QStringList{QString::fromStdString(fits)});
    EXPECT_EQ(debug.startingWith("(brel)"), QStringList{kNoInstanceId});
}

// The failure looks like an empty bus to the caller, and only the log tells them apart. The
// message is expected twice, once for the direct call and once for the enumeration inside
// collectStates().
TEST_F(MonitorDiscovery, NoDeviceListMeansNoPrinters) {
    plug(kPrinterId);
    theBus().setDeviceListsFail(true);
    DebugCapture debug;
    EXPECT_TRUE(enumUsbPrinters(knownModelFilters()).isEmpty());
    EXPECT_TRUE(collectStates().isEmpty());
    EXPECT_EQ(debug.startingWith("(brel)"), (QStringList{kNoDeviceList, kNoDeviceList}));
}

// --- Print queues -----------------------------------------------------------

TEST_F(MonitorDiscovery, OnlyUsablePrintQueuesOnAUsbPortCount) {
    struct Case {
        const char* port;  // null: no "Port" value
        std::optional<std::uint32_t> attributes;
        bool mapped;
    };
    // USB001 and USB1 both match port number 1, so the digits are compared as a number, while the
    // letters must be upper case. In the attributes, 0x200 must be set and neither 0x400 nor 0x800
    // may be: 0x640 and 0xA40 fail although they contain 0x200. Bit 0x40 makes no difference, as
    // 0x200 alone is accepted. A queue without a port or without attributes is not used.
    const Case cases[] = {
        {"USB001", 0x240, true},  {"USB1", 0x240, true},           {"USB001", 0x200, true},
        {"USB001", 0x640, false}, {"USB001", 0xA40, false},        {"USB001", 0x040, false},
        {"USB000", 0x240, false}, {"usb001", 0x240, false},        {"USBxyz", 0x240, false},
        {"USB", 0x240, false},    {"LPT1:", 0x240, false},         {"USB002", 0x240, false},
        {nullptr, 0x240, false},  {"USB001", std::nullopt, false},
    };
    const QStringList ids = {QString::fromLatin1(kPrinterId)};
    for (const Case& c : cases) {
        // Without this, the queue key of the previous row would survive, and a row that leaves out
        // a value would still find the old one.
        theBus().clear();
        plug(kPrinterId);
        // A queue is tied to a device through this number: the device's registry entry says 1, so
        // only a queue on USB port 1 can belong to it. That is why USB002 fails in the table.
        bus::setPrinterPortNumber(theBus(), kPrinterId, 1);
        const std::string queueKey = std::string(bus::kPrintersKey) + "\\Queue";
        // The queue is written value by value so that a row can leave out either one. The key is
        // created first, so the queue exists even when its port is missing.
        theBus().edit([&](bus::BusContents& contents) {
            contents.registry.createKey(queueKey);
            if (c.port != nullptr) {
                contents.registry.setValue(queueKey, "Port", bus::RegistryValue::ofText(c.port));
            }
            if (c.attributes) {
                contents.registry.setValue(queueKey, "Attributes",
                                           bus::RegistryValue::ofNumber(*c.attributes));
            }
        });
        const auto queues = mapPrinterQueues(ids);
        EXPECT_EQ(queues.contains(ids.first()), c.mapped)
            << (c.port ? c.port : "(none)") << " " << c.attributes.value_or(0);
    }
}

TEST_F(MonitorDiscovery, QueueNamesAndTheRegistryWalk) {
    const std::string lowerId = "usb\\vid_206d&pid_0231\\kz0001";
    plug(kPrinterId);
    plug(kOtherPrinterId);
    plug("USB\\VID_206D&PID_0231\\NOQUEUE");
    // The interface key of the first printer is stored in lower case, as the
    // system usually does; the list's own entry becomes the key.
    bus::setPrinterPortNumber(theBus(), lowerId, 1);
    bus::setPrinterPortNumber(theBus(), kOtherPrinterId, 2);
    // The name ends at the first comma and is then trimmed, so this queue is reported as Office
    // RJ8.
    bus::addPrintQueue(theBus(), {" Office RJ8 ,LocalOnly", "USB001"});
    bus::addPrintQueue(theBus(), {"  Second floor  ", "USB002"});
    // The third printer is plugged in but has no port number in the registry. It must be missing
    // from the result and not appear with an empty name.
    const QStringList ids = {QString::fromLatin1(kPrinterId), QString::fromLatin1(kOtherPrinterId),
                             QStringLiteral("USB\\VID_206D&PID_0231\\NOQUEUE")};
    auto queues = mapPrinterQueues(ids);
    QMap<QString, QString> expected;
    expected.insert(kPrinterId, "Office RJ8");
    expected.insert(kOtherPrinterId, "Second floor");
    EXPECT_EQ(queues, expected);

    // Two queues on one port: the later one in the walk wins.
    bus::addPrintQueue(theBus(), {"Zulu queue", "USB002"});
    queues = mapPrinterQueues(ids);
    EXPECT_EQ(queues.value(kOtherPrinterId), "Zulu queue");

    // Printers not asked for are not listed.
    EXPECT_EQ(mapPrinterQueues({QString::fromLatin1(kOtherPrinterId)}).keys(),
              QStringList{kOtherPrinterId});
    EXPECT_TRUE(mapPrinterQueues({}).isEmpty());
}

TEST_F(MonitorDiscovery, InterfaceKeysMustHaveTheirExactForm) {
    plug(kPrinterId);
    bus::addPrintQueue(theBus(), {"Queue", "USB001"});
    // Each of the three keys breaks one part of the form: the interface GUID in upper case, the
    // prefix with backslashes in place of number signs, and a key with nothing between prefix and
    // GUID.
    const std::string upperGuid =
        "##?#USB#VID_206D&PID_0231#KZ0001#{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}";
    const std::string noPrefix =
        "\\\\?\\USB#VID_206D&PID_0231#KZ0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    const std::string tooShort = "##?##{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    // The null entry is there for the too short key. If that key were accepted, it would yield an
    // empty instance id, which would match this entry and show up in the result.
    const QStringList ids = {QString::fromLatin1(kPrinterId), QString()};
    for (const std::string& subkey : {upperGuid, noPrefix, tooShort}) {
        theBus().edit([&](bus::BusContents& contents) {
            // Removes the previous round's key as well, so that each round has a single malformed
            // entry to look at.
            contents.registry.removeKey(bus::kUsbPrinterClassKey);
            contents.registry.setValue(
                std::string(bus::kUsbPrinterClassKey) + "\\" + subkey + "\\#\\Device Parameters",
                "Port Number", bus::RegistryValue::ofNumber(1));
        });
        EXPECT_TRUE(mapPrinterQueues(ids).isEmpty()) << subkey;
    }
    // The counter-check: with a well-formed key the same queue and printer do map, so the empty
    // results above were due to the form of the keys and not to an incomplete setup.
    bus::setPrinterPortNumber(theBus(), kPrinterId, 1);
    EXPECT_EQ(mapPrinterQueues(ids).value(kPrinterId), "Queue");
}

// --- Device-ID read ---------------------------------------------------------

std::vector<std::uint8_t> replyOfSize(std::size_t size) {
    // Builds a reply whose first two bytes hold its total size, high byte first and counting
    // themselves: 1023 becomes 0x03 0xFF followed by 1021 letters. Replies of 0 or 1 byte have no
    // room for the field and are left without it.
    std::vector<std::uint8_t> reply(size, 'x');
    if (size >= 2) {
        reply[0] = static_cast<std::uint8_t>(size >> 8);
        reply[1] = static_cast<std::uint8_t>(size & 0xFF);
    }
    return reply;
}

TEST_F(MonitorDiscovery, DeviceIdRepliesByLength) {
    struct Case {
        std::size_t size;
        int textLength;  // -1: empty text
        bool junk;
    };
    // The text is the reply less its two length bytes, so 3 gives 1 character and 1023 gives 1021.
    // A reply of 1024 bytes or more is refused with a log line, because a full buffer cannot be
    // told from a truncated ID. Shorter replies without any text are empty but not logged.
    const Case cases[] = {
        {0, -1, false},    {1, -1, false},    {2, -1, false},      {3, 1, false},
        {255, 253, false}, {256, 254, false}, {1023, 1021, false}, {1024, -1, true},
        {4000, -1, true},  // the driver fills the buffer; still refused
    };
    for (const Case& c : cases) {
        // Plugging the same id again replaces the device, so each round reads only its own reply.
        plugReply(kPrinterId, replyOfSize(c.size));
        DebugCapture debug;
        const QString text = read1284Id(kPrinterId);
        if (c.textLength < 0) {
            EXPECT_TRUE(text.isEmpty()) << c.size;
        } else {
            EXPECT_EQ(text, QString(c.textLength, QLatin1Char('x'))) << c.size;
        }
        EXPECT_EQ(debug.startingWith("(brel)"), c.junk ? QStringList{kJunk} : QStringList())
            << c.size;
    }
}

TEST_F(MonitorDiscovery, DeviceIdTextIsTheBytesAfterTheLengthUpToNul) {
    const std::string id = "MFG:Kozu;MDL:RLO-RJ8;SN:打印机;";
    plug(kPrinterId, id);
    // The serial number holds Chinese characters, so this passes only if the bytes are decoded as
    // UTF-8 and not one character per byte.
    EXPECT_EQ(read1284Id(kPrinterId), QString::fromStdString(id));
    EXPECT_EQ(read1284Id(QString::fromLatin1(kPrinterId).toLower()), QString::fromStdString(id))
        << "device paths name the device in any case";

    std::vector<std::uint8_t> reply = bus::ieee1284Reply("MDL:A;");
    // The zero and the text behind it lie outside the length field, which covers MDL:A; alone.
    // They are received all the same, and the zero is what ends the text.
    reply.push_back(0);
    for (char c : std::string("junk")) {
        reply.push_back(static_cast<std::uint8_t>(c));
    }
    plugReply(kPrinterId, reply);
    EXPECT_EQ(read1284Id(kPrinterId), "MDL:A;");

    // The length field is the device's claim; the bytes received count.
    for (const std::uint8_t high : {0x00, 0xFF}) {
        std::vector<std::uint8_t> lying = bus::ieee1284Reply("MDL:B;");
        lying[0] = high;
        lying[1] = 0x01;
        plugReply(kPrinterId, lying);
        EXPECT_EQ(read1284Id(kPrinterId), "MDL:B;");
    }
}

// All three failures return the same empty text, so a caller cannot tell them apart. The log can
// in part: an absent device and one that refuses to open share a message, and a failed request has
// its own.
TEST_F(MonitorDiscovery, DevicesThatCannotBeReadGiveEmptyText) {
    DebugCapture debug;
    EXPECT_TRUE(read1284Id(kPrinterId).isEmpty()) << "not present";

    bus::SimDevice off = bus::usbPrinter(kPrinterId, "MDL:RLO-RJ8;");
    off.opens = false;
    theBus().plug(off);
    EXPECT_TRUE(read1284Id(kPrinterId).isEmpty()) << "refuses to open";

    // Replaces the device that would not open with one that does, so that the read gets as far as
    // the request. The handler is set afterwards because it belongs to a device already on the
    // bus; a default reply means failure.
    theBus().plug(bus::usbPrinter(kPrinterId, "MDL:RLO-RJ8;"));
    theBus().setControlHandler(kPrinterId, [](std::uint32_t, const std::vector<std::uint8_t>&) {
        return bus::ControlReply{};
    });
    EXPECT_TRUE(read1284Id(kPrinterId).isEmpty()) << "request fails";

    EXPECT_EQ(debug.startingWith("(brel)"),
              (QStringList{kCannotOpen, kCannotOpen, kRequestFailed}));
}

// --- One collection ---------------------------------------------------------

TEST_F(MonitorDiscovery, NoPrintersNoStates) {
    EXPECT_TRUE(collectStates().isEmpty());
}

// Covers the ways a printer can end up in one collection. A known printer stays in the result even
// when nothing could be read from it; only the unknown model is left out.
TEST_F(MonitorDiscovery, CollectionDecodesOnlinePrintersAndKeepsTheRestOffline) {
    Sts sts;
    sts.job = 3;
    sts.inprint = 1;
    // With a job running, paper code 1 in byte 7 becomes pa 6. Byte 4 bit 0 gives 0x2000000 and
    // drops the neutral 2, byte 6 bit 0 gives 0x800, and the drum at 5 percent is below the
    // default threshold of 10 and gives 0x20000000. Together that is 0x22000800, the pex expected
    // below.
    sts.bytes = {0, 0, 0, 0, 0x01, 0, 0x05, 0x01, 0, 0};
    sts.crum = 0x1A;
    sts.toner = 9000;
    sts.drum = 500;
    // Kind 2 from its row: the ID has no PXG.
    plug(kOtherPrinterId,
         "MFG:Kozu;MDL:RLO-GJ8;STS:" + bus::raiseStsBlock(sts.hex(), kStsOffset) + ";");
    bus::attachPrintQueue(theBus(), kOtherPrinterId, "Office GJ8", 2);

    // Present, but no queue: never opened.
    auto requests = std::make_shared<std::atomic<int>>(0);
    bus::SimDevice lonely = bus::usbPrinter("USB\\VID_206D&PID_0231\\NOQUEUE", "MDL:RLO-RJ8;");
    // The bus keeps the handler and outlives this function's locals, so the counter is shared by
    // pointer and not captured by reference.
    lonely.control = [requests](std::uint32_t, const std::vector<std::uint8_t>&) {
        ++*requests;
        return bus::ControlReply{true, bus::ieee1284Reply("MDL:RLO-RJ8;")};
    };
    theBus().plug(lonely);

    // A queue, but a reply that fills the buffer.
    plugReply(kPrinterId, replyOfSize(1024));
    bus::attachPrintQueue(theBus(), kPrinterId, "Front desk", 1);

    // A queue, but an ID without MDL.
    const std::string noModel = "USB\\VID_206D&PID_0236\\NOMDL";
    plug(noModel, "MFG:Kozu;SN:1;");
    bus::attachPrintQueue(theBus(), noModel, "Plotter", 3);

    // Not a known model.
    plug("USB\\VID_206D&PID_9999\\UNKNOWN");

    const QMap<QString, CbrelState> states = collectStates();
    // Proves that a printer without a queue is skipped before any request is sent, and not merely
    // reported as offline after a failed read.
    EXPECT_EQ(*requests, 0);
    // Entries follow the sorted instance ids. Offline printers still show ids, model name and
    // queue name: RLO-PJ2-Y can only come from the table, as that device sent no MDL. Their pex
    // and pa are 0, unlike the 2 of an online printer that has nothing to report.
    EXPECT_EQ(mapToText(states),
              "{\n"
              "  \"USB\\\\VID_206D&PID_0231\\\\KZ0001\"  : "
              "CbrelState(false,CbrelVIDPID(\"206D\",\"0231\"),\"RLO-RJ8\","
              "\"USB\\\\VID_206D&PID_0231\\\\KZ0001\",\"Front desk\",pex=0=\"0x0\",pa=0,"
              "tonerPercent=-1,drumPercent=-1,peGuZhangSource=0)  \n"
              "  \"USB\\\\VID_206D&PID_0231\\\\NOQUEUE\"  : "
              "CbrelState(false,CbrelVIDPID(\"206D\",\"0231\"),\"RLO-RJ8\","
              "\"USB\\\\VID_206D&PID_0231\\\\NOQUEUE\",\"\",pex=0=\"0x0\",pa=0,"
              "tonerPercent=-1,drumPercent=-1,peGuZhangSource=0)  \n"
              "  \"USB\\\\VID_206D&PID_0236\\\\NOMDL\"  : "
              "CbrelState(false,CbrelVIDPID(\"206D\",\"0236\"),\"RLO-PJ2-Y\","
              "\"USB\\\\VID_206D&PID_0236\\\\NOMDL\",\"Plotter\",pex=0=\"0x0\",pa=0,"
              "tonerPercent=-1,drumPercent=-1,peGuZhangSource=0)  \n"
              "  \"USB\\\\VID_206D&PID_0244\\\\KZ0002\"  : "
              "CbrelState(true,CbrelVIDPID(\"206D\",\"0244\"),\"RLO-GJ8\","
              "\"USB\\\\VID_206D&PID_0244\\\\KZ0002\",\"Office GJ8\",pex=570427392=\"0x22000800\","
              "pa=6,tonerPercent=90,drumPercent=5,peGuZhangSource=4)  \n"
              "}\n");
}

// Follows a lower-case id through the whole chain: enumeration, queue lookup, opening the device
// and the final map. The key stays as the system gave it, while the vendor and product are
// upper-cased.
TEST_F(MonitorDiscovery, LowerCaseInstanceIdsAreKeptAsGiven) {
    const std::string lowerId = "usb\\vid_206d&pid_0231\\kz0001";
    plug(lowerId, "MDL:RLO-RJ8;");
    bus::attachPrintQueue(theBus(), lowerId, "Queue", 1);
    const auto states = collectStates();
    ASSERT_EQ(states.keys(), QStringList{QString::fromStdString(lowerId)});
    EXPECT_TRUE(states.first().online);
    EXPECT_EQ(states.first().vidpid, CbrelVIDPID("206D", "0231"));
    EXPECT_EQ(states.first().pex, 2);
}

// --- The program's file of simulated printers -------------------------------

TEST_F(MonitorDiscovery, SimulatedPrinterFilePlacesPrintersAndQueues) {
    // The sts line may be grouped with blanks; without them it is the 36-character form with no
    // page count. Its last group, 1D4C, is 7500. As PXG:1 takes the toner level from the drum
    // field, this gives the 75 percent checked below. The block is written plain and raised when
    // the printers are placed, hence the offset passed there.
    const std::string text =
        "# two printers\n"
        "[USB\\VID_206D&PID_0231\\KZ0001]\n"
        "queue = Front desk, LocalOnly\n"
        "port = 1\n"
        "id = MFG:Kozu;MDL:RLO-RJ8;PXG:1\n"
        "sts = 0001 00 00000000 01 000000 0000 18 0000 1D4C\n"
        "\n"
        "[USB\\VID_206D&PID_0244\\KZ0002]\n"
        "id = MDL:RLO-GJ8;\n";
    std::vector<bus::SimPrinterEntry> printers;
    std::string error;
    ASSERT_TRUE(bus::parseSimulatedPrinters(text, &printers, &error)) << error;
    ASSERT_EQ(printers.size(), 2u);
    bus::placeSimulatedPrinters(theBus(), printers, kStsOffset);
    auto states = collectStates();
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(states.value(kPrinterId).online);
    EXPECT_EQ(states.value(kPrinterId).queueName, "Front desk");
    EXPECT_EQ(states.value(kPrinterId).tonerPercent, 75);
    // This printer has no queue line, so it is present but offline. It comes online in the second
    // half, where the new text gives it a queue.
    EXPECT_FALSE(states.value(kOtherPrinterId).online);

    // Placing again replaces what was there.
    ASSERT_TRUE(
        bus::parseSimulatedPrinters("[USB\\VID_206D&PID_0244\\KZ0002]\nqueue=Q\nport=4\n"
                                    "id=MDL:RLO-GJ8;\n",
                                    &printers, &error));
    bus::placeSimulatedPrinters(theBus(), printers, kStsOffset);
    states = collectStates();
    // The first printer is gone, which shows two things: parsing replaces the contents of the list
    // instead of adding to it, and placing removes devices that are no longer listed.
    EXPECT_EQ(states.keys(), QStringList{kOtherPrinterId});
    EXPECT_TRUE(states.first().online);

    EXPECT_FALSE(bus::parseSimulatedPrinters("queue = x\n", &printers, &error));
    EXPECT_EQ(error, "line 1: a value before the first [device instance id]");
    EXPECT_FALSE(bus::parseSimulatedPrinters("[A]\nport = one\n", &printers, &error));
    EXPECT_EQ(error, "line 2: port is a number");
}

TEST(MonitorSimulatedPrinterFile, BadLinesAreNamedAndLeaveTheListAlone) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[]\n", "line 1: a printer is written as [device instance id]"},
        {"[USB\\VID_206D\n", "line 1: a printer is written as [device instance id]"},
        {"# c\n[A]\nqueue\n", "line 3: expected key = value"},
        {"[A]\nport = -1\n", "line 2: port is a number"},
        {"[A]\nport = 4294967296\n", "line 2: port is a number"},
        {"[A]\nport = 0x\n", "line 2: port is a number"},
        {"[A]\nattributes = 0x24O\n", "line 2: attributes is a number"},
        {"[A]\ncolour = red\n", "line 2: unknown key 'colour'"},
    };
    for (const Case& c : cases) {
        // The list starts with one entry so that a change can be seen. On failure the parser must
        // leave the caller's list as it was, which means that results may be handed over only
        // after the whole text has been accepted.
        std::vector<bus::SimPrinterEntry> printers(1);
        printers[0].instanceId = "KEPT";
        std::string error;
        EXPECT_FALSE(bus::parseSimulatedPrinters(c.text, &printers, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        ASSERT_EQ(printers.size(), 1u) << c.text;
        EXPECT_EQ(printers[0].instanceId, "KEPT") << c.text;
    }
}

}  // namespace
