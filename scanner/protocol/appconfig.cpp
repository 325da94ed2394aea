/*
 * Wraps one QSettings object that exists only after iniConfInit has succeeded. Every access tests
 * that pointer first, which is why a failed open leads to defaults and dropped writes and not to a
 * crash.
 */
#include "protocol/appconfig.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <utility>

AppConfig::AppConfig() = default;

AppConfig::AppConfig(QString path) : m_iniPath(std::move(path)) {}

// Destroying the settings object writes pending changes to the file.
AppConfig::~AppConfig() = default;

bool AppConfig::iniConfInit(bool mustExist, bool removeFirst) {
    // Checked by hand because QSettings accepts a missing file without an error and would create
    // it on the first write.
    if (mustExist && !QFileInfo::exists(m_iniPath)) {
        qDebug() << "not find " << m_iniPath;
        return false;
    }
    if (removeFirst) {
        qDebug() << "del" << m_iniPath;
        // Must come before QSettings is constructed, or the old contents could still be loaded.
        QFile::remove(m_iniPath);
    }
    m_settings = std::make_unique<QSettings>(m_iniPath, QSettings::IniFormat);
    // The codec has to be in place before any key is read or written.
    m_settings->setIniCodec("UTF-8");
    return true;
}

QString AppConfig::ReadConfig(const QString& key, const QString& defaultValue) {
    if (!m_settings) {
        return defaultValue;
    }
    return m_settings->value(key, defaultValue).toString();
}

int AppConfig::ReadConfig(const QString& key, const int& defaultValue) {
    if (!m_settings) {
        return defaultValue;
    }
    return m_settings->value(key, defaultValue).toInt();
}

void AppConfig::WriteConfig(const QString& key, const QString& value) {
    if (m_settings) {
        m_settings->setValue(key, value);
    }
}

void AppConfig::WriteConfig(const QString& key, const int& value) {
    if (m_settings) {
        m_settings->setValue(key, QString::number(value));
    }
}

void AppConfig::beginGroup(const QString& group) {
    if (m_settings) {
        m_settings->beginGroup(group);
    }
}

void AppConfig::endGroup() {
    if (m_settings) {
        m_settings->endGroup();
    }
}

QStringList AppConfig::allKeys() {
    return m_settings ? m_settings->allKeys() : QStringList();
}

bool AppConfig::save() {
    if (!m_settings) {
        return false;
    }
    // sync() returns nothing, so the result of the write is taken from status() afterwards.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
