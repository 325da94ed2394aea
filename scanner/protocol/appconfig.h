#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// Ini access for one file: construct on a path, open with iniConfInit, read
// and write keys within groups, destroy to save. Texts are UTF-8. Used on one
// thread at a time; never shared.
class AppConfig {
public:
    AppConfig();
    explicit AppConfig(QString path);
    ~AppConfig();

    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    // Opens the file. With mustExist a missing file gives false (and nothing
    // is created); with removeFirst the file is deleted first, so it ends up
    // holding only what is written through this object.
    bool iniConfInit(bool mustExist, bool removeFirst);

    // Before a successful iniConfInit reads give the default and writes are
    // dropped.
    QString ReadConfig(const QString& key, const QString& defaultValue);
    // A value that is not a whole number reads as 0; a missing key as the default.
    int ReadConfig(const QString& key, const int& defaultValue);
    void WriteConfig(const QString& key, const QString& value);
    void WriteConfig(const QString& key, const int& value);

    void beginGroup(const QString& group);
    void endGroup();
    // Every key of the current group; keys of a sub-group carry its name and
    // a slash in front.
    QStringList allKeys();

    // Writes pending changes to the file now; false when the file could not
    // be written (or was never opened).
    bool save();

private:
    QString m_iniPath;
    std::unique_ptr<QSettings> m_settings;
};
