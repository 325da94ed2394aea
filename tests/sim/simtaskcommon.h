// Pieces that the scanner and the printer of the simulated device share:
// reading a control command's keys and the base keys of a reply body.
#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

namespace kozusim {

// Each reads `key` when the object has it and leaves `out` alone when not;
// false, with `error` set, when the value is of the wrong type or range.
bool readInt(const QJsonObject& object, const char* key, int min, int max, int* out,
             QString* error);
bool readText(const QJsonObject& object, const char* key, QString* out, QString* error);
// False, with `error` naming the key, when the object has a key not allowed.
bool checkKeys(const QJsonObject& object, const QSet<QString>& allowed, const QString& where,
               QString* error);

// "ErrorCode", "Description" and "ErrorDetails" of a reply.
QJsonObject errorBody(int code, const QString& description, const QString& details = QString());
inline QJsonObject okBody() {
    return errorBody(0, QString());
}

}  // namespace kozusim
