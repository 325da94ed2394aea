#pragma once

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>

#include "kozumfpcomm_export.h"

// Stateless helpers shared by the library and the scanning client.
class KOZUMFPCOMM_EXPORT KozuUtil {
public:
    KozuUtil() = delete;

    // Little-endian readers. Every byte position outside the array reads as
    // 0, byte by byte, so a value that runs past the end keeps its bytes
    // that are inside. Nothing fails.
    static quint8 GetUint8(QByteArray& data, int offset);
    static quint16 GetUint16(QByteArray& data, int offset);
    static quint32 GetUint32(QByteArray& data, int offset);

    // Look up a top-level member by exact name; the first member of that
    // name whose value has the wanted type wins, otherwise the default.
    static int GetIntValue(const rapidjson::Document& doc, const QString& key, int def);
    static bool GetBoolValue(const rapidjson::Document& doc, const QString& key, bool def);
    static QString GetStringValue(const rapidjson::Document& doc, const QString& key, QString def);

    // Value at a '/'-separated member path as text; empty when absent,
    // unparsable, null, an array or an object.
    static QString ParseJsonValue(const QString& json, const QString& path);

    static QString GetApplicationDir();
    static QString GetGuid();

    // Waits while the calling thread keeps processing its events.
    static void SleepMs(int ms);
};
