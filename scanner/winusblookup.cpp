/*
 * Looks for the USB scanner through short device library sessions and, where wanted, registers the
 * program's GUID for it. The GUID lookup asks for the scan interface first; failing that, it turns
 * the printer interface's path into a registry key and hands it to regWinUsb. Entries are
 * ';'-joined texts of three fields, built by the two entry functions and taken apart again by
 * winUsbProductId and the text functions. Nothing is remembered between calls except in the
 * caller's pidNames map, which winUsbModelText may extend.
 */
#include "winusblookup.h"

#include <QDebug>

#include <memory>

#include "common/clientlog.h"
#include "kozumfpclinet.h"
#include "kozuscanconst.h"
#include "win/winregistry.h"

namespace kozu::scanner {

namespace {

using kozu::platform::win::NativeSettings;

constexpr int kInfoFields = 3;
const QString kGuidName = QStringLiteral("DeviceInterfaceGUID");
const QString kGuidsName = QStringLiteral("DeviceInterfaceGUIDs");
const QString kInterfacePrefix = QStringLiteral("mi_");
const QString kFirstInterface = QStringLiteral("00");

// `name` goes with `word`: a device path with WIN_USB_CONNECT, an interface class GUID with
// WIN_USB_HANDLE_CONNECT. The caller owns the session, which ends with the returned pointer.
std::unique_ptr<KozuMfpClinet> makeSession(const QString& name, const QString& word,
                                           const QStringList& options) {
    return std::make_unique<KozuMfpClinet>(name, word, 0, 0, 0, options);
}

// The vendor-product part of a device path: its second '#'-separated field.
QString vendorProductPart(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('#'));
    return parts.size() >= 2 ? parts.at(1) : QString();
}

// Writes the GUID under `name` unless a value of that name is there.
void writeWhenMissing(NativeSettings& settings, const QStringList& names, const QString& name,
                      const QVariant& value, const QString& instancePath) {
    // Registry value names ignore letter case on Windows, so an exact comparison would miss a
    // differently written name and overwrite its value. A value that is there stays, whatever GUID
    // it holds.
    if (names.contains(name, Qt::CaseInsensitive)) {
        CLIENT_LOG_INFO("find guid in {}", instancePath.toStdString());
        return;
    }
    CLIENT_LOG_INFO("not find guid set key {} value {}", name.toStdString(),
                    strWinUsbGuid.toStdString());
    settings.setValue(name, value);
}

// Registers the GUID in one instance key; false when a write was refused.
bool registerInstance(const QString& instancePath) {
    CLIENT_LOG_INFO("read usb reg path is {}", instancePath.toStdString());
    NativeSettings settings(instancePath);
    const QStringList names = settings.allKeys();
    // No value names means nothing to register here, which is not a refused write, so the result
    // of regWinUsb is not spoilt.
    if (names.isEmpty()) {
        qDebug().noquote() << "not find usb key " << instancePath;
        return true;
    }
    writeWhenMissing(settings, names, kGuidName, strWinUsbGuid, instancePath);
    writeWhenMissing(settings, names, kGuidsName, QStringList{strWinUsbGuid}, instancePath);
    // The status is asked after the sync, so that it covers both writes above.
    settings.sync();
    if (settings.status() != NativeSettings::Status::NoError) {
        CLIENT_LOG_ERROR("write usb reg path {} fail", instancePath.toStdString());
        return false;
    }
    return true;
}

}  // namespace

QString winUsbFixedPathEntry() {
    // The first field is the same for both ways of connecting and the second tells them apart, so
    // WIN_USB_CONNECT stands here twice.
    return QStringList{WIN_USB_CONNECT, WIN_USB_CONNECT, strUsbDevice}.join(QLatin1Char(';'));
}

QString winUsbHandleEntry(const QString& interfacePath) {
    return QStringList{WIN_USB_CONNECT, WIN_USB_HANDLE_CONNECT, interfacePath}.join(
        QLatin1Char(';'));
}

bool probeWinUsbFixedPath(const QStringList& clientOptions) {
    const auto session = makeSession(strUsbDevice, WIN_USB_CONNECT, clientOptions);
    // Only a session that connected is disconnected; after a failure it is just destroyed on
    // return.
    if (!session->ConnectDevice()) {
        return false;
    }
    session->Disconect();
    return true;
}

QString winUsbInterfacePath(const QString& guid, const QStringList& clientOptions) {
    // The temporary session lives until the end of this statement, so the path is fetched before
    // the session goes.
    return makeSession(guid, WIN_USB_HANDLE_CONNECT, clientOptions)->getWinUsbHandlePath();
}

QString scanInterfaceRegKey(const QString& printerPath) {
    const QString part = vendorProductPart(printerPath);
    if (part.isEmpty()) {
        return QString();
    }
    QStringList fields = part.split(QLatin1Char('&'));
    // A vendor and a product id at least, and nothing that would reach
    // another key.
    if (fields.size() < 2 || part.contains(QLatin1Char('\\'))) {
        return QString();
    }
    // A reference into `fields`: changing it changes the text joined below.
    QString& last = fields.last();
    // "vid_206d&pid_0231&mi_01" has three fields, and its last becomes "mi_00"; keeping the prefix
    // from the text turns "MI_01" into "MI_00". Other third fields stay as they are, and the size
    // test keeps the product id from being taken for an interface part.
    if (fields.size() > 2 && last.startsWith(kInterfacePrefix, Qt::CaseInsensitive)) {
        last = last.left(kInterfacePrefix.size()) + kFirstInterface;
    }
    return winUsbRegPath + QLatin1Char('\\') + fields.join(QLatin1Char('&'));
}

bool regWinUsb(const QStringList& regPaths) {
    bool ok = true;
    for (const QString& devicePath : regPaths) {
        const QStringList instances = NativeSettings(devicePath).childGroups();
        // A device key without instances is passed over and does not make the result false; an
        // empty `regPaths` gives true as well.
        if (instances.isEmpty()) {
            qDebug().noquote() << "not find gruop " << devicePath;
            continue;
        }
        CLIENT_LOG_INFO("usb devices reg counts is {}", instances.size());
        for (const QString& instance : instances) {
            const QString instancePath =
                QStringLiteral("%1\\%2\\Device Parameters").arg(devicePath, instance);
            // registerInstance stands left of && so that it runs after an earlier failure too.
            // With `ok` first, one refused write would skip all instances after it.
            ok = registerInstance(instancePath) && ok;
        }
    }
    return ok;
}

QString findWinUsbComn(const QStringList& clientOptions) {
    CLIENT_LOG_INFO("start find winusb");
    if (!probeWinUsbFixedPath(clientOptions)) {
        CLIENT_LOG_INFO("not find win usb device");
        return QString();
    }
    CLIENT_LOG_INFO("find usb name is {}", strUsbDevice.toStdString());
    return winUsbFixedPathEntry();
}

WinUsbGuidLookup findWinUsbHandleDeviceByGuid(const QStringList& clientOptions,
                                              PrinterFallback fallback) {
    CLIENT_LOG_INFO("find winusbhandle by guid");
    WinUsbGuidLookup result;
    const QString path = winUsbInterfacePath(strWinUsbGuid, clientOptions);
    // A found interface returns before any registry work: `regPaths` stays empty, and `registered`
    // and `regOk` stay false.
    if (!path.isEmpty()) {
        CLIENT_LOG_INFO("find winusb name is {}", path.toStdString());
        result.entry = winUsbHandleEntry(path);
        CLIENT_LOG_INFO("end find winusbhandle");
        return result;
    }
    CLIENT_LOG_INFO("not find win usb device");
    if (fallback == PrinterFallback::Register) {
        const QString printerPath = winUsbInterfacePath(strWinUsbPrintGuid, clientOptions);
        CLIENT_LOG_INFO("usb printer path is {}", printerPath.toStdString());
        // An empty printer path gives an empty key, so a missing printer needs no test of its own;
        // the warning below is for a path that is there but yields no key.
        const QString key = scanInterfaceRegKey(printerPath);
        if (!key.isEmpty()) {
            CLIENT_LOG_INFO("usb printer vid pid is {}",
                            key.mid(winUsbRegPath.size() + 1).toStdString());
            // Stored before the write, so the caller gets the key even when `regOk` turns out
            // false. The entry stays empty on this way, as the interface is not looked up again
            // after the registration.
            result.regPaths.append(key);
            result.registered = true;
            result.regOk = regWinUsb(result.regPaths);
            CLIENT_LOG_INFO("reg ret is {}", result.regOk);
        } else if (!printerPath.isEmpty()) {
            CLIENT_LOG_WARN("usb printer path {} has no vid pid, not registered",
                            printerPath.toStdString());
        }
    }
    CLIENT_LOG_INFO("end find winusbhandle");
    return result;
}

QString winUsbProductId(const QString& entry) {
    const QStringList fields = entry.split(QLatin1Char(';'));
    if (fields.size() < kInfoFields) {
        return QString();
    }
    const QStringList ids = vendorProductPart(fields.at(2)).split(QLatin1Char('&'));
    // A path without '#' gives an empty vendor-product part, and splitting that gives one empty
    // field, so this test catches it together with a part that has no '&'.
    if (ids.size() < 2) {
        return QString();
    }
    const QString& pid = ids.at(1);
    // For "pid_0231" the last '_' is at 3, so the text from 4 on is "0231". Without a '_'
    // lastIndexOf gives -1 and the whole field is returned.
    return pid.mid(pid.lastIndexOf(QLatin1Char('_')) + 1);
}

QString winUsbModelText(const QString& entry, QMap<QString, QString>& pidNames) {
    const QString productId = winUsbProductId(entry);
    if (productId.isEmpty()) {
        return QString();
    }
    // operator[] adds an id the map lacks, with an empty name.
    QString model = pidNames[productId];
    // The test ignores letter case, and `model` is a copy: clearing it hides the name from the
    // shown text but leaves it in `pidNames`.
    const QString upper = model.toUpper();
    if (upper.contains(QLatin1String("PK")) || upper.contains(QLatin1String("PV"))) {
        CLIENT_LOG_WARN("find pk pv device set empty show name");
        model.clear();
    }
    return model;
}

QString winUsbShownText(const QString& entry, QMap<QString, QString>& pidNames) {
    const QStringList fields = entry.split(QLatin1Char(';'));
    // value(1) gives an empty text when the entry has no second field, where at(1) would be out of
    // range. The blank is added even when the model text is empty.
    return fields.value(1) + QLatin1Char(' ') + winUsbModelText(entry, pidNames);
}

}  // namespace kozu::scanner
