/*
 * Reads registry keys and values from the device bus and converts them to and from Qt variants.
 * Writes collect in a pending list that reads consult before the bus, until a sync passes them on
 * in the order they were set. Bus paths join keys with '\', while the names handed to callers join
 * them with '/'.
 */
#include "win/winregistry.h"

#include <string>
#include <vector>

#include "devicebus/devicebus.h"

namespace kozu::platform::win {

namespace {

QVariant toVariant(const bus::RegistryValue& value) {
    switch (value.kind) {
        case bus::RegistryValue::Kind::Number:
            return QVariant(static_cast<uint>(value.number));
        case bus::RegistryValue::Kind::TextList: {
            QStringList texts;
            for (const std::string& text : value.texts) {
                texts.append(QString::fromStdString(text));
            }
            return QVariant(texts);
        }
        case bus::RegistryValue::Kind::Text:
            break;
    }
    return QVariant(QString::fromStdString(value.text));
}

bus::RegistryValue fromVariant(const QVariant& value) {
    switch (static_cast<QMetaType::Type>(value.type())) {
        case QMetaType::QStringList: {
            std::vector<std::string> texts;
            for (const QString& text : value.toStringList()) {
                texts.push_back(text.toStdString());
            }
            return bus::RegistryValue::ofTextList(std::move(texts));
        }
        case QMetaType::UInt:
        case QMetaType::Int:
            return bus::RegistryValue::ofNumber(value.toUInt());
        default:
            break;
    }
    // Other types are stored by their string form, so a bool true becomes the text "true".
    return bus::RegistryValue::ofText(value.toString().toStdString());
}

void collectKeys(const std::string& keyPath, const QString& prefix, QStringList& out) {
    const bus::DeviceBus& theBus = bus::DeviceBus::instance();
    for (const std::string& name : theBus.registryValueNames(keyPath)) {
        out.append(prefix + QString::fromStdString(name));
    }
    // Subkeys are walked depth first after the key's own values. A value "Port" in the subkey
    // "Usb\1" is listed as "Usb/1/Port".
    for (const std::string& sub : theBus.registrySubkeys(keyPath)) {
        collectKeys(keyPath + '\\' + sub, prefix + QString::fromStdString(sub) + QLatin1Char('/'),
                    out);
    }
}

}  // namespace

NativeSettings::NativeSettings(const QString& keyPath) : keyPath_(keyPath) {}

NativeSettings::~NativeSettings() {
    // The status can no longer be read after this, so a caller who needs to know about refused
    // writes must call `sync` and check `status` first.
    sync();
}

QStringList NativeSettings::childGroups() const {
    QStringList names;
    for (const std::string& name :
         bus::DeviceBus::instance().registrySubkeys(keyPath_.toStdString())) {
        names.append(QString::fromStdString(name));
    }
    return names;
}

QStringList NativeSettings::allKeys() const {
    QStringList names;
    collectKeys(keyPath_.toStdString(), QString(), names);
    for (const Pending& pending : pending_) {
        // A pending value that overwrites a stored one, or was set twice, is listed once, in the
        // spelling met first.
        if (!names.contains(pending.name, Qt::CaseInsensitive)) {
            names.append(pending.name);
        }
    }
    return names;
}

QVariant NativeSettings::value(const QString& name, const QVariant& defaultValue) const {
    // Searched newest first because `setValue` appends without replacing: after setting "Port" to
    // 1 and "port" to 2, either name reads 2. The variant comes back in the type it was set with,
    // not yet converted.
    for (auto it = pending_.crbegin(); it != pending_.crend(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
            return it->value;
        }
    }
    const auto value =
        bus::DeviceBus::instance().registryValue(keyPath_.toStdString(), name.toStdString());
    if (!value) {
        return defaultValue;
    }
    return toVariant(*value);
}

void NativeSettings::setValue(const QString& name, const QVariant& value) {
    pending_.append({name, value});
}

void NativeSettings::sync() {
    bus::DeviceBus& theBus = bus::DeviceBus::instance();
    for (const Pending& pending : pending_) {
        if (!theBus.writeRegistryValue(keyPath_.toStdString(), pending.name.toStdString(),
                                       fromVariant(pending.value))) {
            status_ = Status::AccessError;
        }
    }
    // Refused values are dropped along with the written ones, so they are not retried and later
    // reads ask the bus again; only the status remembers the refusal.
    pending_.clear();
}

}  // namespace kozu::platform::win
