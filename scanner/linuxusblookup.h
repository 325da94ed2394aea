#pragma once

// The libusb scanner lookup of the Linux build, shared by the start-up search
// and the device list.

#include <QString>
#include <QStringList>

namespace kozu::scanner {

// Looks for the scanner that the [LinuxUsb] ids name: the VID text and the
// PID text (one or more product ids written one after the other). Opens the
// first device in libusb's list order whose ids the texts name, closes it
// again and returns its device info string,
// "linuxUsbKozu;linuxUsbKozu;<vid>&<pid>" with four lower-case hexadecimal
// digits each; empty when a text is empty or no such device can be opened.
// `firstLog` is the caller's opening log line. Blocks while the library
// searches and opens.
QString findLibusbScanner(const QString& vid, const QString& pids, const QStringList& options,
                          const char* firstLog);

}  // namespace kozu::scanner
