#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Stand-in for reading the registry through Qt's settings class in native
// format, over the device bus: a reader opened on one key by its full path
// ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), offering the two reads the Windows
// flavour makes of it. Key and value names compare without regard to case.
namespace kozu::platform::win {

class NativeSettings {
public:
    explicit NativeSettings(const QString& keyPath);

    // Names of the key's direct subkeys; empty when the key does not exist.
    QStringList childGroups() const;

    // The value: a QString for a text value, an unsigned number for a
    // number value, `defaultValue` when the key or the value is missing.
    QVariant value(const QString& name, const QVariant& defaultValue = QVariant()) const;

private:
    QString keyPath_;
};

}  // namespace kozu::platform::win
