#include "win/winregistry.h"

#include "devicebus/devicebus.h"

namespace kozu::platform::win {

NativeSettings::NativeSettings(const QString& keyPath) : keyPath_(keyPath) {}

QStringList NativeSettings::childGroups() const {
    QStringList names;
    for (const std::string& name :
         bus::DeviceBus::instance().registrySubkeys(keyPath_.toStdString())) {
        names.append(QString::fromStdString(name));
    }
    return names;
}

QVariant NativeSettings::value(const QString& name, const QVariant& defaultValue) const {
    const auto value =
        bus::DeviceBus::instance().registryValue(keyPath_.toStdString(), name.toStdString());
    if (!value) {
        return defaultValue;
    }
    if (value->kind == bus::RegistryValue::Kind::Number) {
        return QVariant(static_cast<uint>(value->number));
    }
    return QVariant(QString::fromStdString(value->text));
}

}  // namespace kozu::platform::win
