/*
 * Remembers up to three chosen network devices in the ini and offers those that a search missed
 * but that answer a ping. Choosing a device goes through writeChosenDevice(), which reads the
 * slots, lets recordedLastDevices() work out the new list and writes it back if it changed. After
 * a search, reachableLastDevices() filters the slots against the found devices, pings the rest and
 * turns each that answers into a device info string. The waiting variant runs that check on a pool
 * thread and shares only a small result block with it.
 */
#include "lastdevices.h"

#include <QThreadPool>

#include <atomic>
#include <memory>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "protocol/appconfig.h"

namespace kozu::scanner {

namespace {

// The position in this array is the slot number for both reading and writing, so changing the
// order would reorder the stored devices.
const char* const kSlotKeys[kLastDeviceSlots] = {"device1", "device2", "device3"};
const char kDevicesGroup[] = "Devices";
// Maker part of the name offered for a remembered device.
const char kRememberedMaker[] = "Norvale";
// Fills the third dotted part of the name, so that the model is the second part, where
// lastDeviceAlreadyFound() looks for it.
const char kRememberedSuffix[] = "xxx";

// Returns one element per key, so a slot keeps its index even when those before it are empty. The
// ini must already be open.
QStringList readSlots(AppConfig& ini) {
    QStringList stored;
    ini.beginGroup(QLatin1String(kDevicesGroup));
    for (const char* key : kSlotKeys) {
        stored.append(ini.ReadConfig(QLatin1String(key), QString()));
    }
    ini.endGroup();
    return stored;
}

void writeSlots(AppConfig& ini, const QStringList& stored) {
    ini.beginGroup(QLatin1String(kDevicesGroup));
    for (int i = 0; i < kLastDeviceSlots; ++i) {
        // value() gives an empty string past the end, so a short list blanks the remaining slots.
        ini.WriteConfig(QLatin1String(kSlotKeys[i]), stored.value(i));
    }
    ini.endGroup();
}

}  // namespace

QString chosenDeviceEntry(const QString& model, const QString& address) {
    // Neither part may contain '&': the readers split on it and take field 0 as the model and
    // field 1 as the address.
    return model + QLatin1Char('&') + address;
}

QStringList recordedLastDevices(const QStringList& stored, const QString& entry) {
    QStringList result = stored;
    // Padding makes the three indexed accesses below valid even for an empty list.
    while (result.size() < kLastDeviceSlots) {
        result.append(QString());
    }
    // A known device keeps its slot and is not moved to the front.
    if (result.mid(0, kLastDeviceSlots).contains(entry)) {
        return result;
    }
    if (result[0].isEmpty()) {
        result[0] = entry;
    } else if (result[1].isEmpty()) {
        result[1] = entry;
    } else {
        // Copying runs from back to front so that no value is overwritten before it has moved.
        // Starting empty, choosing A, B, C and D gives A; A,B; C,A,B; then D,C,A, with B dropped.
        result[2] = result[1];
        result[1] = result[0];
        result[0] = entry;
    }
    return result;
}

bool lastDeviceAlreadyFound(const QString& entry, const QVector<QString>& found) {
    const QStringList fields = entry.split(QLatin1Char('&'));
    const QString model = fields.value(0);
    const QString address = fields.value(1);
    for (const QString& element : found) {
        const QStringList parts = element.split(QLatin1Char(';'));
        // Elements have the form connection;name;address. USB devices and shorter strings cannot
        // match a remembered address.
        if (parts.size() < 3 || parts.at(0).toUpper() != QLatin1String("NET")) {
            continue;
        }
        if (parts.at(2) != address) {
            continue;
        }
#if KOZU_WINDOWS_BUILD
        return true;
#else
        if (parts.at(1).section(QLatin1Char('.'), 1, 1) == model) {
            return true;
        }
#endif
    }
    return false;
}

QString lastDeviceInfo(const QString& entry) {
    const QStringList fields = entry.split(QLatin1Char('&'));
    // The entry RLU-PJ6&host becomes net;Norvale.RLU-PJ6.xxx;host. One arg() call with all values
    // keeps a percent sign inside a value from being taken for a placeholder.
    return QStringLiteral("%1;%2.%3.%4;%5")
        .arg(NET_CONNECT, QLatin1String(kRememberedMaker), fields.value(0),
             QLatin1String(kRememberedSuffix), fields.value(1));
}

void writeChosenDevice(const QString& iniPath, const QString& mac, const QString& ip,
                       const QString& entry) {
    AppConfig ini(iniPath);
    if (!ini.iniConfInit(true, false)) {
        CLIENT_LOG_ERROR("open ini fail, last device not written {}", iniPath.toStdString());
        return;
    }
    ini.beginGroup(QStringLiteral("WakeUp"));
    ini.WriteConfig(QStringLiteral("Mac"), mac);
    ini.WriteConfig(QStringLiteral("Ip"), ip);
    ini.endGroup();
    const QStringList stored = readSlots(ini);
    const QStringList updated = recordedLastDevices(stored, entry);
    // Choosing a device that is already recorded leaves [Devices] untouched, while [WakeUp] has
    // been written above in either case.
    if (updated != stored) {
        writeSlots(ini, updated);
    }
    CLIENT_LOG_INFO("last devices are {}", updated.join(QLatin1Char(' ')).toStdString());
}

QVector<QString> reachableLastDevices(const QString& iniPath, const QVector<QString>& found,
                                      const std::function<bool(const QString&)>& ping) {
    QVector<QString> reachable;
    AppConfig ini(iniPath);
    if (!ini.iniConfInit(true, false)) {
        CLIENT_LOG_ERROR("open ini fail, no last device checked {}", iniPath.toStdString());
        return reachable;
    }
    for (const QString& entry : readSlots(ini)) {
        if (entry.isEmpty()) {
            continue;
        }
        const QStringList fields = entry.split(QLatin1Char('&'));
        // Without a '&' there is no address to ping, and fields.at(1) below would be out of range.
        if (fields.size() < 2) {
            CLIENT_LOG_INFO("last device {} ignored", entry.toStdString());
            continue;
        }
        // Tested before the ping, so that a device the search already found costs no waiting time.
        if (lastDeviceAlreadyFound(entry, found)) {
            CLIENT_LOG_INFO("last device {} already found", entry.toStdString());
            continue;
        }
        // The pings run one after another, so their waiting times add up over the slots.
        if (ping(fields.at(1))) {
            const QString info = lastDeviceInfo(entry);
            CLIENT_LOG_INFO("last device {} answers", info.toStdString());
            reachable.append(info);
        } else {
            CLIENT_LOG_INFO("last device {} does not answer", entry.toStdString());
        }
    }
    return reachable;
}

QVector<QString> reachableLastDevicesWaiting(const QString& iniPath,
                                             const QVector<QString>& found) {
    // Shared with the task, so that nothing it touches can end before it.
    struct Check {
        std::atomic<bool> done{false};
        QVector<QString> reachable;
    };
    const auto check = std::make_shared<Check>();
    QThreadPool::globalInstance()->start([check, iniPath, found] {
        check->reachable = reachableLastDevices(
            iniPath, found, [](const QString& address) { return vonnCommon::isPingOk(address); });
        // Set last: the atomic store makes the finished list visible to the waiting thread, which
        // reads it only after seeing done. Setting it earlier would let both threads use the list
        // at once.
        check->done = true;
    });
    while (!check->done) {
        CLIENT_LOG_INFO("sleep wait ping finish ............");
        // Events go on during this sleep, so the caller's own slots may run before this function
        // returns.
        vonnCommon::kozuSleepMs(kLastDevicesPollMs);
    }
    return check->reachable;
}

bool clearLastDevices(const QString& iniPath) {
    AppConfig ini(iniPath);
    if (!ini.iniConfInit(true, false)) {
        return false;
    }
    // The keys stay in the ini with empty values, which reachableLastDevices() skips. [WakeUp] is
    // not changed.
    writeSlots(ini, QStringList{QString(), QString(), QString()});
    return true;
}

}  // namespace kozu::scanner
