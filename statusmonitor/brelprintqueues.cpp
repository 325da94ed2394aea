/*
 * Finds the print queue that serves a listed USB printer by joining two registry trees on the USB
 * port number. The queue subkeys give a port name and attributes; the USB print interface subkeys
 * give an instance id and, under their device parameters, a port number. A queue that passes the
 * port and attribute tests is tried against the interfaces until one names a listed printer on the
 * same port. The registry is read anew on each call, and nothing is kept between calls.
 */
#include <QVariant>

#include "breltext.h"
#include "brelusbprinters.h"
#include "win/winregistry.h"

using kozu::platform::win::NativeSettings;

namespace {

const QString kPrintersKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Printers");
const QString kUsbPrintGuid = QStringLiteral("{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
const QString kUsbPrintClassKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\") +
    kUsbPrintGuid;
const QString kInterfacePrefix = QStringLiteral("##?#");
const QString kDeviceParameters = QStringLiteral("\\#\\Device Parameters");
const QString kUsbPortPrefix = QStringLiteral("USB");

// What an interface subkey carries around the instance id: "##?#" before it,
// "#" and the braced GUID after it.
constexpr int kInterfacePrefixLength = 4;
// One "#" plus the 38 characters of the braced GUID; it must change along with kUsbPrintGuid if
// the GUID text ever changes length.
constexpr int kInterfaceSuffixLength = 39;

// Queue attributes.
constexpr uint kAttributeDoCompleteFirst = 0x200;
constexpr uint kAttributeWorkOffline = 0x400;
constexpr uint kAttributeEnableBidi = 0x800;

// The USB port number of a queue, 0 when it is not on a USB port.
uint usbPortNumber(const QString& port) {
    if (!port.startsWith(kUsbPortPrefix, Qt::CaseSensitive)) {
        return 0;
    }
    bool ok = false;
    // "USB001" gives 1. "USB" alone, or a tail that is not a plain number, fails the conversion
    // and counts as no USB port.
    const uint number = port.mid(kUsbPortPrefix.size()).toUInt(&ok, 10);
    return ok ? number : 0;
}

// A queue passes only with the complete-first bit set and both other bits clear: 0x240 passes,
// while 0xA40 fails because it holds 0x800.
bool usableAttributes(uint attributes) {
    return (attributes & kAttributeWorkOffline) == 0 && (attributes & kAttributeEnableBidi) == 0 &&
           (attributes & kAttributeDoCompleteFirst) != 0;
}

// The instance id an interface subkey names; empty when it names none.
QString interfaceInstanceId(const QString& subkey) {
    if (!subkey.startsWith(kInterfacePrefix, Qt::CaseSensitive) ||
        !subkey.endsWith(kUsbPrintGuid, Qt::CaseSensitive)) {
        return QString();
    }
    // "##?#" followed directly by the GUID has 42 characters and gives -1, so the length test must
    // come before mid(), which takes a negative length as "up to the end".
    const int length = subkey.size() - kInterfacePrefixLength - kInterfaceSuffixLength;
    if (length <= 0) {
        return QString();
    }
    QString id = subkey.mid(kInterfacePrefixLength, length);
    // Interface subkeys write "#" where the instance id has a backslash:
    // "USB#VID_2961&PID_0001#A1" becomes "USB\VID_2961&PID_0001\A1".
    id.replace(QLatin1Char('#'), QLatin1Char('\\'));
    return id;
}

}  // namespace

QMap<QString, QString> mapPrinterQueues(const QStringList& instanceIds) {
    QMap<QString, QString> result;
    const QStringList queues = NativeSettings(kPrintersKey).childGroups();
    const QStringList interfaces = NativeSettings(kUsbPrintClassKey).childGroups();
    for (const QString& queue : queues) {
        const NativeSettings queueKey(kPrintersKey + QLatin1Char('\\') + queue);
        const uint port = usbPortNumber(queueKey.value(QStringLiteral("Port")).toString());
        if (port == 0) {
            continue;
        }
        if (!usableAttributes(queueKey.value(QStringLiteral("Attributes")).toUInt())) {
            continue;
        }
        for (const QString& subkey : interfaces) {
            // The result is the caller's own spelling of the id, so the map's keys can be looked
            // up with the ids passed in, even where the registry differs in letter case.
            const QString key = findInList(instanceIds, interfaceInstanceId(subkey));
            if (key.isEmpty()) {
                continue;
            }
            const NativeSettings parameters(kUsbPrintClassKey + QLatin1Char('\\') + subkey +
                                            kDeviceParameters);
            if (parameters.value(QStringLiteral("Port Number")).toUInt() != port) {
                continue;
            }
            // When two usable queues lead to the same printer, the later one in the queue list
            // replaces the earlier. The break ties a queue to one printer at most.
            result.insert(key, leftOfSeparator(queue, ','));
            break;
        }
    }
    return result;
}
