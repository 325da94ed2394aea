// Reading and writing of the library's records as JSON (internal).
//
// Every record is described once, as a table of fields in the order in which
// its JSON object is written; the same table tells how a reply is read into it.
#pragma once

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>

#include "kozuutil.h"

namespace kozu::json {

// One member of a record: its key and exactly one of the three member
// pointers, with the default the reading constructor takes when the key is
// missing, holds another type or (for a text) the empty string.
template <typename Record>
struct Field {
    const char* key;
    QString Record::*text = nullptr;
    int Record::*number = nullptr;
    bool Record::*flag = nullptr;
    const char* textDefault = "";
    int numberDefault = 0;
    bool flagDefault = false;

    static constexpr Field Text(const char* key, QString Record::*member, const char* def = "") {
        return {key, member, nullptr, nullptr, def, 0, false};
    }
    static constexpr Field Number(const char* key, int Record::*member, int def = 0) {
        return {key, nullptr, member, nullptr, "", def, false};
    }
    static constexpr Field Flag(const char* key, bool Record::*member, bool def = false) {
        return {key, nullptr, nullptr, member, "", 0, def};
    }
};

// A compact writer over a string buffer: UTF-8 in and out, no whitespace,
// RapidJSON's standard escaping.
class Writer {
public:
    Writer() : m_writer(m_buffer) { m_writer.StartObject(); }

    // The text goes out up to its first NUL character.
    void text(const char* key, const QString& value) {
        m_writer.Key(key);
        const QByteArray utf8 = value.toUtf8();
        m_writer.String(utf8.constData());
    }
    void number(const char* key, int value) {
        m_writer.Key(key);
        m_writer.Int(value);
    }
    void flag(const char* key, bool value) {
        m_writer.Key(key);
        m_writer.Bool(value);
    }

    template <typename Record, std::size_t N>
    void fields(const Record& record, const Field<Record> (&table)[N]) {
        for (const Field<Record>& field : table) {
            if (field.text) {
                text(field.key, record.*field.text);
            } else if (field.number) {
                number(field.key, record.*field.number);
            } else {
                flag(field.key, record.*field.flag);
            }
        }
    }

    QString finish() {
        m_writer.EndObject();
        return QString::fromUtf8(m_buffer.GetString(), static_cast<int>(m_buffer.GetSize()));
    }

private:
    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};

// Parses the text as one strict JSON document; false on a parse error.
inline bool parse(const QString& jsonText, rapidjson::Document& doc) {
    const QByteArray utf8 = jsonText.toUtf8();
    doc.Parse(utf8.constData(), static_cast<size_t>(utf8.size()));
    return !doc.HasParseError();
}

// True when the text parses as one strict JSON document whose root is an
// object: a reply that can be read at all.
inline bool isObject(const QString& jsonText) {
    rapidjson::Document doc;
    return parse(jsonText, doc) && doc.IsObject();
}

template <typename Record, std::size_t N>
void readFields(const rapidjson::Document& doc, Record& record, const Field<Record> (&table)[N]) {
    for (const Field<Record>& field : table) {
        const QString key = QString::fromLatin1(field.key);
        if (field.text) {
            record.*field.text =
                KozuUtil::GetStringValue(doc, key, QString::fromUtf8(field.textDefault));
        } else if (field.number) {
            record.*field.number = KozuUtil::GetIntValue(doc, key, field.numberDefault);
        } else {
            record.*field.flag = KozuUtil::GetBoolValue(doc, key, field.flagDefault);
        }
    }
}

}  // namespace kozu::json
