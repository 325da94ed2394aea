/*
 * Checks the keys of JSON commands one at a time, stopping at the first fault with a message that
 * names the key, and builds the base of reply bodies.
 */
#include "simtaskcommon.h"

namespace kozusim {

bool readInt(const QJsonObject& object, const char* key, int min, int max, int* out,
             QString* error) {
    if (!object.contains(key)) {
        return true;
    }
    const QJsonValue value = object.value(key);
    // The comparison with int(d) turns down fractions: 2.5 becomes 2 and differs. Text yields -1,
    // which may lie within the range, so isDouble() is needed as well.
    const double d = value.toDouble(-1);
    if (!value.isDouble() || d != double(int(d)) || d < min || d > max) {
        *error = QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                     .arg(key)
                     .arg(min)
                     .arg(max);
        return false;
    }
    *out = int(d);
    return true;
}

bool readText(const QJsonObject& object, const char* key, QString* out, QString* error) {
    if (!object.contains(key)) {
        return true;
    }
    // An empty string passes, but null is refused like a number.
    if (!object.value(key).isString()) {
        *error = QStringLiteral("\"%1\" must be text").arg(key);
        return false;
    }
    *out = object.value(key).toString();
    return true;
}

bool checkKeys(const QJsonObject& object, const QSet<QString>& allowed, const QString& where,
               QString* error) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.contains(it.key())) {
            *error = QStringLiteral("unknown key \"%1\" in %2").arg(it.key(), where);
            return false;
        }
    }
    return true;
}

QJsonObject errorBody(int code, const QString& description, const QString& details) {
    return {{"ErrorCode", code}, {"Description", description}, {"ErrorDetails", details}};
}

}  // namespace kozusim
