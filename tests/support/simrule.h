// Builders for the reply rules of the simulated device, so that a test says
// what it wants in one line:
//   sim.addRule(SimRule(6).nth(2).once().silent());
//   sim.addRule(SimRule(0x0305).file(4096, "scan.jpg").split({{12, 50}}));
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <initializer_list>
#include <utility>

namespace kozutest {

// Setters shared by a rule's reply frame and the extra frames sent before it.
template <typename Self>
class SimFrameFields {
public:
    // Wire type of the frame (default: the request's type + 0x8000).
    Self& replyType(quint16 type) { return set("replyType", type); }
    // 1 inverts every JSON and file byte.
    Self& sendType(quint16 type) { return set("sendType", type); }
    // Replaces the default body.
    Self& json(const QJsonObject& body) { return set("json", body); }
    // Sent exactly as given; need not be JSON.
    Self& jsonText(const QString& text) { return set("jsonText", text); }
    // Keys put into the (default or given) body.
    Self& jsonMerge(const QJsonObject& keys) { return set("jsonMerge", keys); }
    // A file part of `size` pattern bytes; `name` becomes "FileName".
    Self& file(qint64 size) { return setFile("size", double(size)); }
    Self& file(qint64 size, const QString& name) {
        setFile("size", double(size));
        return setFile("name", name);
    }
    // Sends only this many file bytes, then nothing more on that connection.
    Self& stopAfter(qint64 bytes) { return setFile("stopAfter", double(bytes)); }
    // Announced total length, whatever follows.
    Self& totalLength(quint32 length) { return set("totalLength", double(length)); }
    // Sent instead of 55 AA.
    Self& trailer(const QByteArray& bytes) {
        return set("trailer", QString::fromLatin1(bytes.toHex()));
    }

    QJsonObject toJson() const { return m_json; }

protected:
    Self& set(const char* key, const QJsonValue& value) {
        m_json.insert(QLatin1String(key), value);
        return static_cast<Self&>(*this);
    }
    Self& setFile(const char* key, const QJsonValue& value) {
        QJsonObject file = m_json.value("file").toObject();
        file.insert(QLatin1String(key), value);
        return set("file", file);
    }

    QJsonObject m_json;
};

// An extra frame, sent before a rule's reply.
class SimFrame : public SimFrameFields<SimFrame> {
public:
    explicit SimFrame(quint16 wireType) { set("replyType", wireType); }
};

// One reply rule for requests of one message type.
class SimRule : public SimFrameFields<SimRule> {
public:
    explicit SimRule(quint16 requestType) { set("match", requestType); }
    static SimRule anyType() { return SimRule(AnyType{}); }

    // Fires only for the Nth request of its type after it was installed.
    SimRule& nth(int n) { return set("nth", n); }
    // Removed after it fires.
    SimRule& once() { return set("once", true); }
    // Echoed as "rule" in the frame event.
    SimRule& name(const QString& text) { return set("name", text); }
    // No reply at all.
    SimRule& silent() { return set("silent", true); }
    // Pause before the first byte.
    SimRule& delayMs(int ms) { return set("delayMs", ms); }
    // Bytes sent before the first frame.
    SimRule& stray(const QByteArray& bytes) {
        return set("stray", QString::fromLatin1(bytes.toHex()));
    }
    // The first writes: {bytes, pause in ms after them}; the rest follows in one go.
    SimRule& split(std::initializer_list<std::pair<qint64, int>> pieces) {
        QJsonArray list;
        for (const auto& piece : pieces) {
            list.append(QJsonObject{{"bytes", double(piece.first)}, {"pauseMs", piece.second}});
        }
        return set("split", list);
    }
    // A peer that drips: `pieces` writes of `bytes` each, `pauseMs` after
    // each; the rest follows in one go.
    SimRule& drip(int pieces, qint64 bytes, int pauseMs) {
        QJsonArray list;
        for (int i = 0; i < pieces; ++i) {
            list.append(QJsonObject{{"bytes", double(bytes)}, {"pauseMs", pauseMs}});
        }
        return set("split", list);
    }
    // Benchmark mode: no split, bigger send queue.
    SimRule& raw() { return set("raw", true); }
    // Closes the connection after the reply.
    SimRule& closeAfter() { return set("closeAfter", true); }
    // An extra frame sent before the reply (call again for more).
    SimRule& before(const SimFrame& frame) {
        QJsonArray list = m_json.value("before").toArray();
        list.append(frame.toJson());
        return set("before", list);
    }

private:
    struct AnyType {};
    explicit SimRule(AnyType) { set("match", QStringLiteral("any")); }
};

}  // namespace kozutest
