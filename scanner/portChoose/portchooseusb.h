#pragma once

// The connection chooser's lookup of the local USB scanner: the device info
// strings of the scanners attached by USB, in the order the chooser lists
// them. The lookup over the system's USB device interfaces is not built
// yet: until it is, this finds nothing.

#include <QStringList>
#include <QVector>

namespace kozu::scanner {

// `clientOptions` are the options of the device library clients that the
// lookup makes.
QVector<QString> chooserUsbLookup(const QStringList& clientOptions);

}  // namespace kozu::scanner
