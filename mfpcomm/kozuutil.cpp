/*
 * Reads little-endian numbers out of byte arrays and values out of JSON, and wraps Qt for the
 * application folder, GUIDs and a waiting loop. The byte readers share one loop over a
 * bounds-checked byte access. The typed JSON getters share one member search that is given a type
 * test and a conversion, while ParseJsonValue parses its text itself and walks down a path. No
 * state is kept between calls.
 */
#include "kozuutil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>

namespace {

quint32 byteAt(const QByteArray& data, qint64 pos) {
    if (pos < 0 || pos >= data.size()) {
        return 0;
    }
    return static_cast<quint8>(data.at(static_cast<int>(pos)));
}

quint32 readLittleEndian(const QByteArray& data, int offset, int width) {
    quint32 value = 0;
    for (int i = 0; i < width; ++i) {
        // The bytes 34 12 read with width 2 give 0x34 | (0x12 << 8) = 0x1234. The position is
        // added up in 64 bits, so an offset near the int limit cannot overflow before byteAt
        // checks it.
        value |= byteAt(data, static_cast<qint64>(offset) + i) << (8 * i);
    }
    return value;
}

template <typename Accept, typename Take>
auto findMember(const rapidjson::Document& doc, const QString& key, Accept accept, Take take,
                decltype(take(std::declval<const rapidjson::Value&>())) def) {
    if (!doc.IsObject()) {
        return def;
    }
    const QByteArray name = key.toUtf8();
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const auto& memberName = it->name;
        // Length and bytes are compared rather than C strings, so a name that holds a zero byte
        // still matches exactly.
        if (memberName.GetStringLength() != static_cast<rapidjson::SizeType>(name.size()) ||
            memcmp(memberName.GetString(), name.constData(), name.size()) != 0) {
            continue;
        }
        if (accept(it->value)) {
            return take(it->value);
        }
    }
    return def;
}

QString numberText(const rapidjson::Value& v) {
    // All JSON numbers pass through a double, so 3 and 3.0 both read "3".
    return QString("%1").arg(v.GetDouble());
}

}  // namespace

quint8 KozuUtil::GetUint8(QByteArray& data, int offset) {
    return static_cast<quint8>(readLittleEndian(data, offset, 1));
}

quint16 KozuUtil::GetUint16(QByteArray& data, int offset) {
    return static_cast<quint16>(readLittleEndian(data, offset, 2));
}

quint32 KozuUtil::GetUint32(QByteArray& data, int offset) {
    return readLittleEndian(data, offset, 4);
}

int KozuUtil::GetIntValue(const rapidjson::Document& doc, const QString& key, int def) {
    return findMember(
        doc, key, [](const rapidjson::Value& v) { return v.IsInt(); },
        [](const rapidjson::Value& v) { return v.GetInt(); }, def);
}

bool KozuUtil::GetBoolValue(const rapidjson::Document& doc, const QString& key, bool def) {
    return findMember(
        doc, key, [](const rapidjson::Value& v) { return v.IsBool(); },
        [](const rapidjson::Value& v) { return v.GetBool(); }, def);
}

QString KozuUtil::GetStringValue(const rapidjson::Document& doc, const QString& key, QString def) {
    const QString found = findMember(
        doc, key, [](const rapidjson::Value& v) { return v.IsString(); },
        [](const rapidjson::Value& v) {
            return QString::fromUtf8(v.GetString(), static_cast<int>(v.GetStringLength()));
        },
        QString());
    // A member that holds an empty string also gives the default, not just a missing one.
    return found.isEmpty() ? def : found;
}

QString KozuUtil::ParseJsonValue(const QString& json, const QString& path) {
    const QByteArray utf8 = json.toUtf8();
    rapidjson::Document doc;
    doc.Parse(utf8.constData(), utf8.size());
    if (doc.HasParseError()) {
        return QString();
    }
    // Empty parts are dropped, so "/a//b/" walks the same way as "a/b".
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return QString();
    }

    // Stands in for any value on the path that is not an object: FindMember requires an object,
    // and on this one it simply finds nothing.
    const rapidjson::Value emptyObject(rapidjson::kObjectType);
    const rapidjson::Value* current = doc.IsObject() ? &doc : &emptyObject;
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray name = parts.at(i).toUtf8();
        // StringRef does not copy the text, so `name` has to live as long as `key`.
        const rapidjson::Value key(rapidjson::StringRef(name.constData(), name.size()));
        const auto member = current->FindMember(key);
        if (member == current->MemberEnd()) {
            return QString();
        }
        const rapidjson::Value& value = member->value;
        // With {"a":{"b":1}} and the path "a/b", the first round steps into the object of "a" and
        // the second returns "1".
        if (i + 1 < parts.size()) {
            current = value.IsObject() ? &value : &emptyObject;
            continue;
        }
        if (value.IsNumber()) {
            return numberText(value);
        }
        if (value.IsString()) {
            return QString::fromUtf8(value.GetString(), static_cast<int>(value.GetStringLength()));
        }
        if (value.IsBool()) {
            return value.GetBool() ? QStringLiteral("true") : QStringLiteral("false");
        }
        return QString();
    }
    return QString();
}

QString KozuUtil::GetApplicationDir() {
    return QCoreApplication::applicationDirPath();
}

QString KozuUtil::GetGuid() {
    return QUuid::createUuid().toString(QUuid::WithBraces);
}

void KozuUtil::SleepMs(int ms) {
    QEventLoop loop;
    // The timer can fire only once exec runs, so even 0 ms cannot quit the loop too early. Other
    // events of the thread are handled meanwhile, so callers must expect their own slots to run
    // during the wait.
    QTimer::singleShot(ms > 0 ? ms : 0, &loop, &QEventLoop::quit);
    loop.exec();
}
