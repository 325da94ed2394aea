/*
 * Parses rules from JSON, picks the one that answers a request and resolves it into frames ready
 * to be encoded. parseRule() reads through a Parser that keeps the first error and treats a
 * missing key as fine, so the defaults of Rule and FrameTemplate stand. RuleBook::decide() counts
 * the request, chooses a rule and calls planOf(), which calls resolveFrame() for each frame. What
 * depends on the request, such as the reply type and the default body, is settled there and not
 * while parsing.
 */
#include "simrulebook.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "simdefaults.h"
#include "simframe.h"

namespace kozusim {

namespace {

// The keys of a single frame. ruleKeys() includes them because a rule describes its reply frame at
// its own top level, next to keys such as "nth" that a "before" frame may not have.
const QSet<QString>& frameKeys() {
    static const QSet<QString> keys{"replyType", "sendType", "json",        "jsonText",
                                    "jsonMerge", "file",     "totalLength", "trailer"};
    return keys;
}

const QSet<QString>& ruleKeys() {
    static const QSet<QString> keys =
        frameKeys() + QSet<QString>{"match", "nth",   "once", "name",       "silent", "delayMs",
                                    "stray", "split", "raw",  "closeAfter", "before"};
    return keys;
}

// Reads a whole number given as a JSON number or as text ("0x8006", "42").
bool readInteger(const QJsonValue& value, qint64 min, qint64 max, qint64* out) {
    qint64 v = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is tested before the cast, since converting a double that does not fit in
        // qint64 is undefined. The comparison with floor() refuses 1.5.
        if (d != std::floor(d) || d < double(min) || d > double(max)) {
            return false;
        }
        v = qint64(d);
    } else if (value.isString()) {
        bool ok = false;
        // Base 0 follows the C prefixes: "0x8006" gives 32774, "42" gives 42, and "010" is octal
        // and gives 8.
        v = value.toString().toLongLong(&ok, 0);
        if (!ok) {
            return false;
        }
    } else {
        return false;
    }
    if (v < min || v > max) {
        return false;
    }
    *out = v;
    return true;
}

bool readHex(const QJsonValue& value, QByteArray* out) {
    // fromHex() skips characters that are not hex digits, so the text is checked beforehand.
    // Digits must come in pairs; an empty text passes and gives no bytes.
    static const QRegularExpression hex("^([0-9a-fA-F]{2})*$");
    if (!value.isString() || !hex.match(value.toString()).hasMatch()) {
        return false;
    }
    *out = QByteArray::fromHex(value.toString().toLatin1());
    return true;
}

// Typed readers for the keys of a JSON object. Each returns true and leaves *out alone when the
// key is missing, so the caller must put the default there first; false means that fail() was
// called.
class Parser {
public:
    explicit Parser(QString* error) : m_error(error) {}

    bool fail(const QString& message) {
        // The first message wins, so a general message added by an outer caller does not hide the
        // precise one from inside. The text passed in therefore has to be empty at the start. It
        // may be null if no message is wanted.
        if (m_error != nullptr && m_error->isEmpty()) {
            *m_error = message;
        }
        return false;
    }

    bool checkKeys(const QJsonObject& object, const QSet<QString>& allowed, const char* what) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!allowed.contains(it.key())) {
                return fail(QStringLiteral("unknown key \"%1\" in %2").arg(it.key(), what));
            }
        }
        return true;
    }

    bool integer(const QJsonObject& object, const char* key, qint64 min, qint64 max, qint64* out) {
        if (!object.contains(key)) {
            return true;
        }
        if (!readInteger(object.value(key), min, max, out)) {
            return fail(QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                            .arg(key)
                            .arg(min)
                            .arg(max));
        }
        return true;
    }

    bool flag(const QJsonObject& object, const char* key, bool* out) {
        if (!object.contains(key)) {
            return true;
        }
        if (!object.value(key).isBool()) {
            return fail(QStringLiteral("\"%1\" must be true or false").arg(key));
        }
        *out = object.value(key).toBool();
        return true;
    }

    // The optional keeps "not given" apart from "given but empty": "trailer": "" sends a frame
    // without a trailer, while no "trailer" key sends 55 AA.
    bool hex(const QJsonObject& object, const char* key, std::optional<QByteArray>* out) {
        if (!object.contains(key)) {
            return true;
        }
        QByteArray bytes;
        if (!readHex(object.value(key), &bytes)) {
            return fail(QStringLiteral("\"%1\" must be hex text such as \"00aa\"").arg(key));
        }
        *out = bytes;
        return true;
    }

    // Reads the frame keys of a rule or of a "before" frame; `allowed` tells the two apart. On
    // failure *out may be partly filled, and the callers drop it.
    bool frame(const QJsonObject& object, const QSet<QString>& allowed, const char* what,
               FrameTemplate* out) {
        if (!checkKeys(object, allowed, what)) {
            return false;
        }
        qint64 v = 0;
        // The key is tested here as well because integer() accepts a missing one, and replyType
        // must then stay unset to be derived from the request.
        if (object.contains("replyType")) {
            if (!integer(object, "replyType", 0, 0xFFFF, &v)) {
                return false;
            }
            out->replyType = quint16(v);
        }
        // v still holds the reply type at this point; loading the default first keeps it from
        // becoming the send type when "sendType" is missing.
        v = out->sendType;
        if (!integer(object, "sendType", 0, 0xFFFF, &v)) {
            return false;
        }
        out->sendType = quint16(v);
        if (object.contains("json")) {
            if (!object.value("json").isObject()) {
                return fail("\"json\" must be an object (use \"jsonText\" for other text)");
            }
            out->json = object.value("json").toObject();
        }
        if (object.contains("jsonText")) {
            if (!object.value("jsonText").isString()) {
                return fail("\"jsonText\" must be text");
            }
            const QByteArray text = object.value("jsonText").toString().toUtf8();
            // Counted in UTF-8 bytes and not in characters, because the header carries the byte
            // count in 16 bits.
            if (text.size() > kMaxJsonBytes) {
                return fail("\"jsonText\" is longer than 65535 bytes");
            }
            out->jsonText = text;
        }
        if (object.contains("jsonMerge")) {
            if (!object.value("jsonMerge").isObject()) {
                return fail("\"jsonMerge\" must be an object");
            }
            out->jsonMerge = object.value("jsonMerge").toObject();
        }
        if (object.contains("file")) {
            const QJsonObject file = object.value("file").toObject();
            // toObject() gives an empty object for any other kind of value, so the kind itself is
            // tested too. For an unknown key the message of checkKeys() stays, as it came first.
            if (!object.value("file").isObject() ||
                !checkKeys(file, {"size", "name", "stopAfter"}, "\"file\"")) {
                return fail("\"file\" must be an object with \"size\", \"name\", \"stopAfter\"");
            }
            if (!file.contains("size")) {
                return fail("\"file\" needs \"size\"");
            }
            if (!integer(file, "size", 0, kMaxFileBytes, &out->fileSize) ||
                !integer(file, "stopAfter", 0, kMaxFileBytes, &out->stopAfter)) {
                return false;
            }
            if (file.contains("name")) {
                if (!file.value("name").isString()) {
                    return fail("\"file\".\"name\" must be text");
                }
                out->fileName = file.value("name").toString();
            }
        }
        if (object.contains("totalLength")) {
            if (!integer(object, "totalLength", 0, 0xFFFFFFFFll, &v)) {
                return false;
            }
            out->totalLength = quint32(v);
        }
        return hex(object, "trailer", &out->trailer);
    }

private:
    QString* m_error;
};

}  // namespace

// Builds the rule in a local and returns it only when every part was accepted. Values are read in
// a fixed order, and the first one refused decides the message.
std::optional<Rule> parseRule(const QJsonObject& json, QString* error) {
    Parser p(error);
    Rule rule;
    if (!json.contains("match")) {
        p.fail("a rule needs \"match\" (a message type or \"any\")");
        return std::nullopt;
    }
    // toString() gives an empty text for a number, so a numeric type goes on to the other branch,
    // as does a text such as "0x0308".
    if (json.value("match").toString() == QLatin1String("any")) {
        rule.anyType = true;
    } else {
        qint64 type = 0;
        if (!p.integer(json, "match", 0, 0xFFFF, &type)) {
            return std::nullopt;
        }
        rule.match = quint16(type);
    }
    qint64 v = 0;
    // A missing key leaves v at 0, which stands for every request; the lower bound of 1 means that
    // an explicit 0 is refused.
    if (!p.integer(json, "nth", 1, 0x7FFFFFFF, &v)) {
        return std::nullopt;
    }
    rule.nth = int(v);
    // Without the reset a rule with "nth": 3 and no "delayMs" would wait 3 ms.
    v = 0;
    if (!p.integer(json, "delayMs", 0, kMaxPauseMs, &v)) {
        return std::nullopt;
    }
    rule.delayMs = int(v);
    if (!p.flag(json, "once", &rule.once) || !p.flag(json, "silent", &rule.silent) ||
        !p.flag(json, "raw", &rule.raw) || !p.flag(json, "closeAfter", &rule.closeAfter)) {
        return std::nullopt;
    }
    // A name that is not text becomes empty and is not an error.
    rule.name = json.value("name").toString();
    std::optional<QByteArray> stray;
    if (!p.hex(json, "stray", &stray)) {
        return std::nullopt;
    }
    rule.stray = stray.value_or(QByteArray());
    if (json.contains("split")) {
        if (!json.value("split").isArray()) {
            p.fail("\"split\" must be a list of {\"bytes\":N,\"pauseMs\":M}");
            return std::nullopt;
        }
        for (const QJsonValue& item : json.value("split").toArray()) {
            const QJsonObject piece = item.toObject();
            WritePiece w;
            qint64 pause = 0;
            // "bytes" is tested for separately because integer() accepts a missing key, and a
            // piece must have at least 1 byte. A missing pause is 0.
            if (!item.isObject() || !p.checkKeys(piece, {"bytes", "pauseMs"}, "\"split\"") ||
                !piece.contains("bytes") ||
                !p.integer(piece, "bytes", 1, kMaxPieceBytes, &w.bytes) ||
                !p.integer(piece, "pauseMs", 0, kMaxPauseMs, &pause)) {
                p.fail("\"split\" must be a list of {\"bytes\":N,\"pauseMs\":M}");
                return std::nullopt;
            }
            w.pauseMs = int(pause);
            rule.split.append(w);
        }
    }
    if (json.contains("before")) {
        if (!json.value("before").isArray()) {
            p.fail("\"before\" must be a list of frames");
            return std::nullopt;
        }
        for (const QJsonValue& item : json.value("before").toArray()) {
            FrameTemplate frame;
            if (!item.isObject()) {
                p.fail("\"before\" must be a list of frames");
                return std::nullopt;
            }
            if (!p.frame(item.toObject(), frameKeys(), "a \"before\" frame", &frame)) {
                return std::nullopt;
            }
            rule.before.append(frame);
        }
    }
    // The rule's own keys are checked for unknown names here, at the end, so a bad value in
    // "split" or "before" is reported ahead of a misspelled key.
    if (!p.frame(json, ruleKeys(), "a rule", &rule.reply)) {
        return std::nullopt;
    }
    return rule;
}

// Fills in what the template left open. For the body, later steps win: the given or default
// object, then the identity keys, then jsonMerge, then FileName.
OutFrame resolveFrame(const FrameTemplate& frame, quint16 requestType,
                      const QJsonObject& identity) {
    OutFrame out;
    // A request of type 4 gets 0x8004 unless the template names a type.
    out.type = frame.replyType.value_or(quint16(requestType + kReplyBit));
    out.sendType = frame.sendType;
    out.fileSize = frame.fileSize;
    out.stopAfter = frame.stopAfter;
    out.totalLength = frame.totalLength;
    out.trailer = frame.trailer;
    // Text given as is bypasses everything below: jsonMerge, the identity and the file name have
    // no effect on it.
    if (frame.jsonText) {
        out.json = *frame.jsonText;
        return out;
    }
    QJsonObject body = frame.json.value_or(defaultReplyBody(out.type, frame.fileSize));
    // Masking the reply bit makes 0x8004 match type 4. A body given in the rule does not get the
    // identity keys.
    if (!frame.json && quint16(out.type & ~kReplyBit) == kTypeConfig) {
        for (auto it = identity.begin(); it != identity.end(); ++it) {
            body.insert(it.key(), it.value());
        }
    }
    for (auto it = frame.jsonMerge.begin(); it != frame.jsonMerge.end(); ++it) {
        body.insert(it.key(), it.value());
    }
    if (frame.fileName) {
        body.insert("FileName", *frame.fileName);
    }
    // Cut to what the 16-bit length field can state; a longer body goes out as broken JSON.
    out.json = QJsonDocument(body).toJson(QJsonDocument::Compact).left(kMaxJsonBytes);
    return out;
}

// The caller must have dealt with `silent`, `nth` and `once`, which are not looked at here.
// Break-off and stream fields keep their defaults, so the reply goes out whole.
ReplyPlan planOf(const Rule& rule, quint16 requestType, const QJsonObject& identity) {
    ReplyPlan plan;
    plan.stray = rule.stray;
    for (const FrameTemplate& extra : rule.before) {
        plan.frames.append(resolveFrame(extra, requestType, identity));
    }
    plan.frames.append(resolveFrame(rule.reply, requestType, identity));
    plan.delayMs = rule.delayMs;
    plan.split = rule.split;
    plan.raw = rule.raw;
    plan.closeAfter = rule.closeAfter;
    return plan;
}

const char* answerName(Decision::Answer answer) {
    switch (answer) {
        case Decision::Answer::Default:
            return "default";
        case Decision::Answer::Rule:
            return "rule";
        case Decision::Answer::Silent:
            return "silent";
        case Decision::Answer::Scanner:
            return "scanner";
        case Decision::Answer::None:
            break;
    }
    return "none";
}

bool RuleBook::setRules(const QJsonArray& rules, QString* error) {
    // Parsed into a local list first, so an error in the third rule leaves the installed ones
    // untouched. Success replaces them all, and their counts start again at 0.
    QVector<Rule> parsed;
    for (const QJsonValue& item : rules) {
        if (!item.isObject()) {
            if (error != nullptr) {
                *error = "\"rules\" must be a list of objects";
            }
            return false;
        }
        std::optional<Rule> rule = parseRule(item.toObject(), error);
        if (!rule) {
            return false;
        }
        parsed.append(*rule);
    }
    m_rules = parsed;
    return true;
}

bool RuleBook::addRule(const QJsonObject& json, QString* error) {
    std::optional<Rule> rule = parseRule(json, error);
    if (!rule) {
        return false;
    }
    // The end of the list is the newest place, so this rule is asked before those already there.
    m_rules.append(*rule);
    return true;
}

Decision RuleBook::decide(quint16 requestType) {
    // Counting comes before choosing and covers every matching rule, so an older rule keeps its
    // count while a newer one answers. With an "nth": 2 rule below a "once" rule, the first
    // request goes to the newer rule and the second finds seen == 2 and goes to the older one.
    for (Rule& rule : m_rules) {
        if (rule.anyType || rule.match == requestType) {
            ++rule.seen;
        }
    }
    Decision decision;
    for (int i = m_rules.size() - 1; i >= 0; --i) {
        const Rule& rule = m_rules.at(i);
        if (!(rule.anyType || rule.match == requestType) ||
            (rule.nth != 0 && rule.seen != rule.nth)) {
            continue;
        }
        decision.ruleName = rule.name;
        if (rule.silent) {
            decision.answer = Decision::Answer::Silent;
        } else {
            decision.answer = Decision::Answer::Rule;
            decision.plan = planOf(rule, requestType, m_identity);
        }
        // Removal comes last: `rule` refers into m_rules, and the name and plan have been copied
        // by now.
        if (rule.once) {
            m_rules.remove(i);
        }
        return decision;
    }
    if (answersByDefault(requestType)) {
        decision.answer = Decision::Answer::Default;
        ReplyPlan plan;
        // An empty template resolves to the default type and body, with the identity put in where
        // the body is the configuration.
        plan.frames.append(resolveFrame(FrameTemplate{}, requestType, m_identity));
        decision.plan = plan;
    }
    // Reached with answer None and no plan when neither a rule nor a default applies.
    return decision;
}

}  // namespace kozusim
