// Reply rules of the simulated device: parsing them from their JSON form and
// choosing what to send for a request. Pure: no sockets, no clocks.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <optional>

#include "simframe.h"

namespace kozusim {

// Largest file part a rule may announce: the total length is a 32-bit field.
constexpr qint64 kMaxFileBytes = qint64(0xFFFFFFFFu) - kFrameOverhead - kMaxJsonBytes;
constexpr int kMaxPauseMs = 600000;
// A split piece is one write and is built in memory whole.
constexpr qint64 kMaxPieceBytes = 16 << 20;

struct WritePiece {
    qint64 bytes = 0;
    int pauseMs = 0;  // pause after this piece
};

// One frame as a rule describes it; unset parts take their defaults when the
// frame is resolved for a request.
struct FrameTemplate {
    std::optional<quint16> replyType;  // default: request type + 0x8000
    quint16 sendType = 0;
    std::optional<QJsonObject> json;     // replaces the default body
    std::optional<QByteArray> jsonText;  // sent as is (may be invalid JSON)
    QJsonObject jsonMerge;               // keys put into the body
    qint64 fileSize = -1;                // < 0: no file part
    std::optional<QString> fileName;     // "FileName" of the body
    qint64 stopAfter = -1;               // >= 0: send that many file bytes, then nothing
    std::optional<quint32> totalLength;  // announced instead of the real length
    std::optional<QByteArray> trailer;   // sent instead of 55 AA
};

struct Rule {
    bool anyType = false;
    quint16 match = 0;
    int nth = 0;  // 0: every request of the type; N: only the Nth one
    bool once = false;
    QString name;
    bool silent = false;
    int delayMs = 0;
    QByteArray stray;
    QVector<WritePiece> split;
    bool raw = false;
    bool closeAfter = false;
    QVector<FrameTemplate> before;
    FrameTemplate reply;
    int seen = 0;  // requests of its type seen while installed
};

// A frame ready to be encoded.
struct OutFrame {
    quint16 type = 0;
    quint16 sendType = 0;
    QByteArray json;
    qint64 fileSize = -1;
    qint64 stopAfter = -1;
    std::optional<quint32> totalLength;
    std::optional<QByteArray> trailer;
    QString filePath;       // when set, the file part is this file's bytes (fileSize of them)
    qint64 fileOffset = 0;  // ... from this offset on
};

struct ReplyPlan {
    QByteArray stray;
    QVector<OutFrame> frames;  // extra frames first, the reply last
    int delayMs = 0;
    QVector<WritePiece> split;
    bool raw = false;
    bool closeAfter = false;
    // The reply breaks off after this many bytes (-1: it goes out whole);
    // then the connection closes, is reset, or stays open and sends nothing
    // more.
    enum class Cut { Close, Reset, Stall };
    qint64 cutAt = -1;
    Cut cut = Cut::Close;
    // The Tavik task whose get-file stream this reply is (empty: none).
    QString streamOf;
};

struct Decision {
    enum class Answer { Default, Rule, Silent, None, Scanner };
    Answer answer = Answer::None;
    QString ruleName;
    std::optional<ReplyPlan> plan;
};

std::optional<Rule> parseRule(const QJsonObject& json, QString* error);
// `identity` holds keys of the device's own that replace those of the
// built-in configuration body (type 4) wherever that body is sent.
OutFrame resolveFrame(const FrameTemplate& frame, quint16 requestType,
                      const QJsonObject& identity = {});
// What a (not silent) rule sends for a request of `requestType`.
ReplyPlan planOf(const Rule& rule, quint16 requestType, const QJsonObject& identity = {});
const char* answerName(Decision::Answer answer);

class RuleBook {
public:
    // All or nothing: on an error the rules stay as they were.
    bool setRules(const QJsonArray& rules, QString* error);
    bool addRule(const QJsonObject& rule, QString* error);
    void clear() { m_rules.clear(); }
    int size() const { return m_rules.size(); }
    // The device's own configuration keys (name, model, address), kept
    // through every change of the rules.
    void setIdentity(const QJsonObject& identity) { m_identity = identity; }

    // Counts the request for every rule of its type, then asks the newest
    // rule first; the first that fires decides. Without one, types 4 and 6
    // get their default reply and every other type none.
    Decision decide(quint16 requestType);

private:
    QVector<Rule> m_rules;
    QJsonObject m_identity;
};

}  // namespace kozusim
