#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Stand-in for the registry as Qt's settings class in native format sees it,
// over the device bus: settings opened on one key by its full path
// ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), with the reads and writes the Windows
// flavour makes of it. Key and value names compare without regard to case.
namespace kozu::platform::win {

class NativeSettings {
public:
    // As the settings class reports it: a write the system refused shows as
    // AccessError after `sync`.
    enum class Status { NoError, AccessError };

    explicit NativeSettings(const QString& keyPath);
    // Writes what is still pending, as the settings class does.
    ~NativeSettings();

    NativeSettings(const NativeSettings&) = delete;
    NativeSettings& operator=(const NativeSettings&) = delete;

    // Names of the key's direct subkeys; empty when the key does not exist.
    QStringList childGroups() const;
    // Names of the key's values, and of the values of its subkeys as
    // "subkey/name", in the settings class's manner; empty when there are
    // none.
    QStringList allKeys() const;

    // The value: a QString for a text value, a QStringList for a list
    // value, an unsigned number for a number value, `defaultValue` when the
    // key or the value is missing. A value set and not yet synced reads as
    // set.
    QVariant value(const QString& name, const QVariant& defaultValue = QVariant()) const;

    // Sets a value: a QStringList becomes a list (multi-string) value, an
    // unsigned or int number a number value, anything else a text value.
    // Held until `sync` (or the destructor) writes it.
    void setValue(const QString& name, const QVariant& value);
    // Writes the pending values; a refused write makes the status
    // AccessError (and stays so).
    void sync();
    Status status() const { return status_; }

private:
    struct Pending {
        QString name;
        QVariant value;
    };
    QString keyPath_;
    QVector<Pending> pending_;
    Status status_ = Status::NoError;
};

}  // namespace kozu::platform::win
