/*
 * Builds simulated USB printers and the registry values that tie them to print queues. A device is
 * made by framing its ID text as a reply and wrapping that reply in a control handler. The
 * registry side writes a queue's port name under the printers key and the device's port number
 * under the interface class key; the two must come from the same number for queue and device to
 * match.
 */
#include "devicebus/usbprinter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kozu::platform::bus {

namespace {

constexpr std::size_t kLengthFieldSize = 2;
constexpr std::size_t kMaxReplyLength = 0xFFFF;
// Starts with a backslash because it is appended directly to the interface key name.
constexpr char kDeviceParametersSubkey[] = "\\#\\Device Parameters";

}  // namespace

// The length goes first, high byte before low, and counts its own two bytes: the 9 characters of
// "MFG:Kozu;" give 11, sent as 00 0B. It is capped at what two bytes can hold.
std::vector<std::uint8_t> ieee1284Reply(const std::string& deviceId) {
    const std::size_t length = std::min(deviceId.size() + kLengthFieldSize, kMaxReplyLength);
    std::vector<std::uint8_t> reply;
    reply.reserve(deviceId.size() + kLengthFieldSize);
    reply.push_back(static_cast<std::uint8_t>(length >> 8));
    reply.push_back(static_cast<std::uint8_t>(length & 0xFF));
    reply.insert(reply.end(), deviceId.begin(), deviceId.end());
    return reply;
}

// The handler owns the reply and copies it out per request, so it can answer repeatedly. Other
// control codes get the default answer, which is a failure.
ControlHandler deviceIdResponder(std::vector<std::uint8_t> reply) {
    return [reply = std::move(reply)](std::uint32_t code, const std::vector<std::uint8_t>&) {
        ControlReply answer;
        if (code == kGet1284IdControlCode) {
            answer.ok = true;
            answer.data = reply;
        }
        return answer;
    };
}

// Takes the reply bytes unchecked, so a test can supply a length field that disagrees with the
// text. No data link is set, so reads and writes fail.
SimDevice usbPrinterWithReply(const std::string& instanceId, std::vector<std::uint8_t> reply) {
    SimDevice device;
    device.instanceId = instanceId;
    device.interfaceGuids = {kUsbPrinterInterfaceGuid};
    device.control = deviceIdResponder(std::move(reply));
    return device;
}

SimDevice usbPrinter(const std::string& instanceId, const std::string& deviceId) {
    return usbPrinterWithReply(instanceId, ieee1284Reply(deviceId));
}

// Adds the offset to each character code, not to the hex value, wrapping at 256: with offset 0x10,
// '0' (0x30) becomes '@' (0x40).
std::string raiseStsBlock(const std::string& plainHex, std::uint8_t offset) {
    std::string raised = plainHex;
    for (char& c : raised) {
        c = static_cast<char>(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) + offset));
    }
    return raised;
}

// Pads to at least three digits: 1 gives "USB001", 1000 gives "USB1000". The longest 32-bit number
// needs 14 bytes with the terminator.
std::string usbPortName(std::uint32_t portNumber) {
    char name[16];
    std::snprintf(name, sizeof name, "USB%03u", static_cast<unsigned>(portNumber));
    return name;
}

std::string usbPrinterInterfaceKey(const std::string& instanceId) {
    std::string path = instanceId;
    // A backslash would split the name into several registry keys; "USB\VID_206D&PID_0231\KZ0001"
    // becomes "USB#VID_206D&PID_0231#KZ0001".
    std::replace(path.begin(), path.end(), '\\', '#');
    return std::string("##?#") + path + "#" + kUsbPrinterInterfaceGuid;
}

void addPrintQueue(BusContents& contents, const PrintQueue& queue) {
    const std::string key = std::string(kPrintersKey) + "\\" + queue.name;
    contents.registry.setValue(key, "Port", RegistryValue::ofText(queue.port));
    contents.registry.setValue(key, "Attributes", RegistryValue::ofNumber(queue.attributes));
}

void addPrintQueue(DeviceBus& bus, const PrintQueue& queue) {
    bus.edit([&](BusContents& contents) { addPrintQueue(contents, queue); });
}

void setPrinterPortNumber(BusContents& contents, const std::string& instanceId,
                          std::uint32_t portNumber) {
    const std::string key = std::string(kUsbPrinterClassKey) + "\\" +
                            usbPrinterInterfaceKey(instanceId) + kDeviceParametersSubkey;
    contents.registry.setValue(key, "Port Number", RegistryValue::ofNumber(portNumber));
}

void setPrinterPortNumber(DeviceBus& bus, const std::string& instanceId, std::uint32_t portNumber) {
    bus.edit(
        [&](BusContents& contents) { setPrinterPortNumber(contents, instanceId, portNumber); });
}

void attachPrintQueue(DeviceBus& bus, const std::string& instanceId, const std::string& queueName,
                      std::uint32_t portNumber, std::uint32_t attributes) {
    // One edit, so no reader sees the queue without its device's port number. Whether the device
    // is plugged is not checked.
    bus.edit([&](BusContents& contents) {
        addPrintQueue(contents, PrintQueue{queueName, usbPortName(portNumber), attributes});
        setPrinterPortNumber(contents, instanceId, portNumber);
    });
}

}  // namespace kozu::platform::bus
