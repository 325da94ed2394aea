#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devicebus/devicebus.h"

// Simulated USB printers on the device bus: the printer-class interface, the
// IEEE 1284 device-ID request, and the registry entries through which the
// system ties a print queue to a printer's USB port.
namespace kozu::platform::bus {

// Device-interface class of USB printers.
inline constexpr char kUsbPrinterInterfaceGuid[] = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
// Control code of the device-ID request of the USB printer class.
inline constexpr std::uint32_t kGet1284IdControlCode = 0x220034;

// One subkey per print queue, with the values "Port" and "Attributes".
inline constexpr char kPrintersKey[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Printers";
// One subkey per USB printer interface; its "#\Device Parameters" subkey
// holds the value "Port Number".
inline constexpr char kUsbPrinterClassKey[] =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\"
    "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// Queue attributes of a plain local queue: print after spooling (0x200),
// local (0x40).
inline constexpr std::uint32_t kLocalQueueAttributes = 0x240;

// The bytes a printer returns for the device-ID request: the two-byte
// big-endian length of the whole reply (capped at 0xFFFF), then the ID text.
std::vector<std::uint8_t> ieee1284Reply(const std::string& deviceId);

// Answers the device-ID request with `reply`; every other request fails.
ControlHandler deviceIdResponder(std::vector<std::uint8_t> reply);

// A USB printer that answers the device-ID request with `reply`.
SimDevice usbPrinterWithReply(const std::string& instanceId, std::vector<std::uint8_t> reply);
// A USB printer that reports `deviceId`.
SimDevice usbPrinter(const std::string& instanceId, const std::string& deviceId);

// The STS block as the printers put it into their device ID: every
// character of the plain hexadecimal text raised by `offset` (modulo 256).
std::string raiseStsBlock(const std::string& plainHex, std::uint8_t offset);

// The port name of USB port n: "USB" and three digits ("USB001").
std::string usbPortName(std::uint32_t portNumber);

// The subkey of `kUsbPrinterClassKey` for a printer: "##?#", the instance id
// with every '\' replaced by '#', "#" and the braced interface GUID.
std::string usbPrinterInterfaceKey(const std::string& instanceId);

struct PrintQueue {
    std::string name;  // the queue's key name, as the system stores it
    std::string port;  // the value "Port", e.g. "USB001"
    std::uint32_t attributes = kLocalQueueAttributes;  // the value "Attributes"
};

// Places the queue's key and values under `kPrintersKey`.
void addPrintQueue(BusContents& contents, const PrintQueue& queue);
void addPrintQueue(DeviceBus& bus, const PrintQueue& queue);

// Places the printer interface's "Port Number" under `kUsbPrinterClassKey`.
void setPrinterPortNumber(BusContents& contents, const std::string& instanceId,
                          std::uint32_t portNumber);
void setPrinterPortNumber(DeviceBus& bus, const std::string& instanceId, std::uint32_t portNumber);

// The usual case in one step: a queue named `queueName` on USB port n with
// `attributes`, and the printer's interface on that port.
void attachPrintQueue(DeviceBus& bus, const std::string& instanceId, const std::string& queueName,
                      std::uint32_t portNumber, std::uint32_t attributes = kLocalQueueAttributes);

}  // namespace kozu::platform::bus
