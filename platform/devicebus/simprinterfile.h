#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devicebus/devicebus.h"

// A small text file of simulated USB printers, for running a program that
// watches printers on this machine:
//
//   # comment lines start with '#'
//   [USB\VID_206D&PID_0231\KZ0001]      a printer, by its device instance id
//   queue = Office RJ8                  print queue name (none: no queue)
//   port = 1                            USB port number of the queue
//   attributes = 0x240                  queue attributes (default 0x240)
//   id = MFG:Kozu;MDL:RLO-RJ8;PXG:1;    the IEEE 1284 device ID
//   sts = 0000 00 ...                   STS block as plain hexadecimal (blanks
//                                       ignored); raised by the printers' STS
//                                       offset and added to the ID as "STS:"
//   opens = no                          the device refuses to open
//
// Values are trimmed; a value runs to the end of its line.
namespace kozu::platform::bus {

struct SimPrinterEntry {
    std::string instanceId;
    std::string queueName;
    std::uint32_t port = 1;
    std::uint32_t attributes = 0x240;
    std::string deviceId;
    std::string stsPlain;
    bool opens = true;
};

// Reads the file's text. On an error returns false and names the line.
bool parseSimulatedPrinters(const std::string& text, std::vector<SimPrinterEntry>* printers,
                            std::string* error);

// Replaces every USB printer and print queue on the bus with these, in one
// change; the STS blocks are raised by `stsOffset`.
void placeSimulatedPrinters(DeviceBus& bus, const std::vector<SimPrinterEntry>& printers,
                            std::uint8_t stsOffset);

}  // namespace kozu::platform::bus
