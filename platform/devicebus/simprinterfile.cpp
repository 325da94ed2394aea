/*
 * Turns the text of a printer list into entries and puts those entries on the bus. Parsing goes
 * line by line: a bracketed line starts an entry, and the key lines after it fill the latest one.
 * Placing then clears the old printers and queues and builds a device, and where named a queue,
 * from each entry inside one bus edit. The two steps share no state, so entries can also be built
 * by hand.
 */
#include "devicebus/simprinterfile.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "devicebus/usbprinter.h"

namespace kozu::platform::bus {

namespace {

// Includes '\r' because getline splits at '\n' only, so a file with CRLF line ends leaves one on
// each line.
constexpr char kWhiteSpace[] = " \t\r\n";

std::string trim(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(kWhiteSpace);
    if (begin == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(kWhiteSpace);
    return text.substr(begin, end - begin + 1);
}

// Base 0 lets the prefix choose the notation: 0x240 is 576, and 010 is octal 8. Signs are refused
// up front because strtoul accepts "-1" and wraps it to a large value. `*number` changes only on
// success.
bool readNumber(const std::string& text, std::uint32_t* number) {
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return false;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (end == nullptr || *end != '\0' || value > 0xFFFFFFFFul) {
        return false;
    }
    *number = static_cast<std::uint32_t>(value);
    return true;
}

std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t') {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

bool parseSimulatedPrinters(const std::string& text, std::vector<SimPrinterEntry>* printers,
                            std::string* error) {
    // Entries gather here and reach `*printers` only at the end, so a failed parse leaves the
    // caller's list as it was.
    std::vector<SimPrinterEntry> found;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = "line " + std::to_string(number) + ": " + why;
        }
        return false;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so error messages match the line
        // numbers of an editor.
        ++number;
        const std::string item = trim(line);
        if (item.empty() || item[0] == '#') {
            continue;
        }
        if (item.front() == '[') {
            // The size test refuses "[]", which would give an empty instance id.
            if (item.back() != ']' || item.size() < 3) {
                return fail("a printer is written as [device instance id]");
            }
            SimPrinterEntry entry;
            entry.instanceId = item.substr(1, item.size() - 2);
            found.push_back(entry);
            continue;
        }
        // Splits at the first '=', so a value may itself contain more of them.
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) {
            return fail("expected key = value");
        }
        if (found.empty()) {
            return fail("a value before the first [device instance id]");
        }
        SimPrinterEntry& entry = found.back();
        const std::string key = trim(item.substr(0, equals));
        const std::string value = trim(item.substr(equals + 1));
        if (key == "queue") {
            entry.queueName = value;
        } else if (key == "port") {
            if (!readNumber(value, &entry.port)) {
                return fail("port is a number");
            }
        } else if (key == "attributes") {
            if (!readNumber(value, &entry.attributes)) {
                return fail("attributes is a number");
            }
        } else if (key == "id") {
            entry.deviceId = value;
        } else if (key == "sts") {
            entry.stsPlain = withoutBlanks(value);
        } else if (key == "opens") {
            // Only the exact text "no" closes the device; any other value, "No" included, leaves
            // it open.
            entry.opens = value != "no";
        } else {
            return fail("unknown key '" + key + "'");
        }
    }
    if (printers != nullptr) {
        *printers = std::move(found);
    }
    return true;
}

void placeSimulatedPrinters(DeviceBus& bus, const std::vector<SimPrinterEntry>& printers,
                            std::uint8_t stsOffset) {
    // The change runs inside the bus edit, so it uses the BusContents overloads of the helpers;
    // the DeviceBus ones would call the bus again.
    bus.edit([&](BusContents& contents) {
        contents.devices.erase(std::remove_if(contents.devices.begin(), contents.devices.end(),
                                              [](const SimDevice& device) {
                                                  return device.exposes(kUsbPrinterInterfaceGuid);
                                              }),
                               contents.devices.end());
        contents.registry.removeKey(kPrintersKey);
        contents.registry.removeKey(kUsbPrinterClassKey);
        for (const SimPrinterEntry& entry : printers) {
            std::string deviceId = entry.deviceId;
            if (!entry.stsPlain.empty()) {
                // Separates the STS field from an ID without a closing ';': "MDL:X" becomes
                // "MDL:X;STS:...;".
                if (!deviceId.empty() && deviceId.back() != ';') {
                    deviceId += ';';
                }
                deviceId += "STS:" + raiseStsBlock(entry.stsPlain, stsOffset) + ";";
            }
            SimDevice device = usbPrinter(entry.instanceId, deviceId);
            device.opens = entry.opens;
            contents.plug(std::move(device));
            // Without a queue name neither the queue nor the port number is written, and `port`
            // has no effect.
            if (!entry.queueName.empty()) {
                addPrintQueue(contents, PrintQueue{entry.queueName, usbPortName(entry.port),
                                                   entry.attributes});
                setPrinterPortNumber(contents, entry.instanceId, entry.port);
            }
        }
    });
}

}  // namespace kozu::platform::bus
