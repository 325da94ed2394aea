// Printing a document and steering copy jobs.
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozumfpjson.h"
#include "kozumfpparams.h"
#include "kozumfpprinttiming.h"
#include "kozumfpprotocol.h"
#include "kozumfpscanflow.h"
#include "kozumfpstalereplies.h"
#include "kozuutil.h"

namespace {

using Reply = std::unique_ptr<KozuMfpMessage>;

const QLatin1String kStateFinished("FINISHED");
const QLatin1String kStateCanceled("CANCELED");
const QLatin1String kStateError("ERROR");
constexpr const char* kErrorCodeKey = "ErrorCode";

QString errText(int code) {
    return KozuMfpProtoCol::GetErrDescription(KozuMfpErrCode(code));
}

// Fills a record with a failure the library found itself.
void setFailure(KozuMfpBaseResult& result, int code, const QString& details) {
    result.ErrorCode = code;
    result.Description = errText(code);
    result.ErrorDetails = details;
}

// How a reply's "ErrorCode" may be written: the start, query and copy start
// records read a JSON integer; the steering calls also read a text as a
// decimal integer ("12" gives 12).
enum class CodeForm { Number, NumberOrText };

// The "ErrorCode" a reply carries when it carries a usable one: a JSON
// integer within the int range (the first such member, as the records read
// it), or for NumberOrText the first member of that name, a JSON integer or
// a text that reads as a decimal integer. A missing code, a fraction, a
// number out of range or a text that is no number gives none.
std::optional<int> usableErrorCode(const rapidjson::Document& doc, CodeForm form) {
    for (auto member = doc.MemberBegin(); member != doc.MemberEnd(); ++member) {
        if (!(member->name == kErrorCodeKey)) {
            continue;
        }
        const rapidjson::Value& value = member->value;
        if (value.IsInt()) {
            return value.GetInt();
        }
        if (form == CodeForm::NumberOrText) {
            if (value.IsString()) {
                bool ok = false;
                const int code =
                    QString::fromUtf8(value.GetString(), int(value.GetStringLength())).toInt(&ok);
                if (ok) {
                    return code;
                }
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A reply read as the answer to a request of type `sent`. `problem` says why
// it cannot be taken as that answer, empty when it can: a failure reply of
// the exchange (type 0), a reply to another request, a text that is not a
// JSON object or one without a usable "ErrorCode" is never an answer, and in
// particular never success.
struct Answer {
    QString problem;
    int code = 0;
};

Answer readAnswer(const KozuMfpMessage& reply, quint16 sent, CodeForm form) {
    Answer answer;
    if (reply.type != sent) {
        answer.problem = QStringLiteral("reply of type %1 instead of %2: %3")
                             .arg(reply.type)
                             .arg(sent)
                             .arg(reply.json);
        return answer;
    }
    rapidjson::Document doc;
    if (!kozu::json::parse(reply.json, doc) || !doc.IsObject()) {
        answer.problem = QStringLiteral("reply is not readable: %1").arg(reply.json);
        return answer;
    }
    const std::optional<int> code = usableErrorCode(doc, form);
    if (!code) {
        answer.problem = QStringLiteral("reply carries no usable ErrorCode: %1").arg(reply.json);
        return answer;
    }
    answer.code = *code;
    return answer;
}

// The answer to a request of type `sent`: an answer of an earlier exchange
// that came after its wait ended is still on the link, ahead of this one's,
// and is read past, as are any further ones of another request's type. A
// reply of type 0 (a failure of this exchange, the device's or the link's)
// is taken: readAnswer() tells it as no answer.
Reply answerPastStaleReplies(KozuMfpClinet& session, Reply reply, quint16 sent,
                             const char* operation) {
    KozuMfpMessage reread(sent, QString());
    return kozu::stale::firstAnswer(
        std::move(reply), [sent](const KozuMfpMessage& r) { return r.type == sent || r.type == 0; },
        operation, [&session, &reread] { return session.RequestOnlyRead(&reread); },
        [operation](const KozuMfpMessage& stale) {
            KOZU_COMM_WARN("{} passes over a late reply of type {}: {}", operation, stale.type,
                           stale.json);
        });
}

// Why `file` cannot be printed: only a regular file (or a link to one) with
// bytes that can be read is sent. A special file (/dev/zero) or an empty one
// (what /proc shows) would go out as an empty document.
struct DocumentProblem {
    int code = 0;  // 0: none
    QString details;
};

DocumentProblem documentProblem(const QString& file) {
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists()) {
        return {KozuMfpErrFileNotExist, QStringLiteral("print file does not exist: %1").arg(file)};
    }
    if (!info.isFile()) {
        return {KozuMfpErrPrintDocument,
                QStringLiteral("print file is not a regular file: %1").arg(file)};
    }
    if (info.size() <= 0) {
        return {KozuMfpErrPrintDocument, QStringLiteral("print file is empty: %1").arg(file)};
    }
    QFile document(file);
    if (!document.open(QIODevice::ReadOnly)) {
        return {KozuMfpErrPrintDocument, QStringLiteral("print file cannot be opened: %1: %2")
                                             .arg(file, document.errorString())};
    }
    return {};
}

}  // namespace

// Print and copy do not read the scan cancel flag (they end through the
// device's answers): while one runs, its exchanges do not end on the flag,
// and a flag found set when it ends was meant for no scan of this session
// (the session runs one operation at a time), so it is cleared and holds up
// no later request.
class KozuMfpClinet::PrintCopyHold {
public:
    explicit PrintCopyHold(KozuMfpClinet& session) : m_link(session), m_session(session) {
        m_session.m_cancelEndsExchanges = false;
    }
    ~PrintCopyHold() {
        m_session.m_cancelEndsExchanges = true;
        if (m_session.m_cancel.exchange(false)) {
            KOZU_COMM_WARN("scan cancel flag cleared: no scan runs during a print or copy");
        }
    }
    PrintCopyHold(const PrintCopyHold&) = delete;
    PrintCopyHold& operator=(const PrintCopyHold&) = delete;

private:
    const KozuMfpScanFlow::LinkHold m_link;
    KozuMfpClinet& m_session;
};

KozuMfpPrintStartResult* KozuMfpClinet::PrintFile(KozuMfpPrintStartParam* param,
                                                  const QString& file) {
    KOZU_COMM_INFO("print file {}", file);
    const PrintCopyHold hold(*this);
    if (!param) {
        KOZU_COMM_ERROR("PrintFile without a print record");
        auto* result = new KozuMfpPrintStartResult(QString());
        setFailure(*result, KozuMfpErrParam, QStringLiteral("PrintFile no print record"));
        return result;
    }
    // Nothing goes to the device for a document that cannot be printed: a
    // print start without its bytes would leave a job that prints nothing.
    const DocumentProblem document = documentProblem(file);
    if (document.code != 0) {
        KOZU_COMM_ERROR("{}", document.details);
        auto* result = new KozuMfpPrintStartResult(QString());
        setFailure(*result, document.code, document.details);
        return result;
    }

    const Reply reply =
        answerPastStaleReplies(*this, Reply(Request(KozuMfpMsgPrintStart, param->ToJson(), file)),
                               KozuMfpMsgPrintStart, "print start");
    if (!reply) {
        KOZU_COMM_WARN("print start ret null");
        return nullptr;
    }
    KOZU_COMM_INFO("print start ret msgType is {} json is {}", reply->type, reply->json);
    const Answer start = readAnswer(*reply, KozuMfpMsgPrintStart, CodeForm::Number);
    if (!start.problem.isEmpty()) {
        KOZU_COMM_ERROR("print start: {}", start.problem);
        auto* result = new KozuMfpPrintStartResult(QString());
        setFailure(*result, KozuMfpErrReplyUnusable,
                   QStringLiteral("print start ") + start.problem);
        return result;
    }
    auto result = std::make_unique<KozuMfpPrintStartResult>(reply->json);
    if (result->ErrorCode != 0) {
        KOZU_COMM_WARN("print start fail {}", result->ToJson());
        return result.release();
    }

    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = result->TaskId;
    KozuMfpMessage query(KozuMfpMsgPrintState, task.GetJson());
    const int maxQueries = kozu::printtiming::maxStateQueries();
    const int maxJobMs = kozu::printtiming::maxJobMs();
    QElapsedTimer job;
    job.start();
    for (int queries = 1;; ++queries) {
        const Reply state(Request(&query));
        if (!state) {
            KOZU_COMM_WARN("print query ret null");
            setFailure(*result, KozuMfpErrUnknown,
                       QStringLiteral("print state query got no reply"));
            return result.release();
        }
        Answer answer = readAnswer(*state, KozuMfpMsgPrintState, CodeForm::Number);
        const KozuMfpScanQueryStateResult q(state->json);
        if (answer.problem.isEmpty() && !q.TaskId.isEmpty() && q.TaskId != result->TaskId) {
            // However it ends, another task's state is not this job's.
            answer.problem = QStringLiteral("reply is about task %1, not %2: %3")
                                 .arg(q.TaskId, result->TaskId, state->json);
        }
        if (!answer.problem.isEmpty()) {
            KOZU_COMM_ERROR("print query: {}", answer.problem);
            setFailure(*result, KozuMfpErrReplyUnusable,
                       QStringLiteral("print query ") + answer.problem);
            return result.release();
        }
        KOZU_COMM_TRACE().noquote().nospace() << "stat=" << q.State << " has print:" << q.PageCount;
        if (q.State == kStateCanceled) {
            // A cancelled job did not print: it must not read as done.
            KOZU_COMM_WARN("print job {} canceled", result->TaskId);
            result->ErrorCode = KozuMfpErrCancel;
            result->Description = q.Description;
            result->ErrorDetails = q.ErrorDetails;
            return result.release();
        }
        // A code wins over any state, "FINISHED" included.
        if (q.State == kStateError || q.ErrorCode != 0) {
            KOZU_COMM_WARN("print job {} error {}", result->TaskId, q.ToJson());
            result->ErrorCode = q.ErrorCode != 0 ? q.ErrorCode : int(KozuMfpErrSystem);
            result->Description = q.Description;
            result->ErrorDetails = q.ErrorDetails;
            return result.release();
        }
        if (q.State == kStateFinished) {
            return result.release();
        }
        const qint64 elapsed = job.elapsed();
        if (queries >= maxQueries || elapsed >= maxJobMs) {
            KOZU_COMM_ERROR("print job {} still {} after {} state queries in {} ms", result->TaskId,
                            q.State, queries, elapsed);
            const QString bound = queries >= maxQueries
                                      ? QStringLiteral("%1 state queries").arg(queries)
                                      : QStringLiteral("%1 ms").arg(maxJobMs);
            setFailure(*result, KozuMfpErrPrintTimeout,
                       QStringLiteral("print job did not end within %1, last state %2")
                           .arg(bound, q.State));
            return result.release();
        }
        KozuUtil::SleepMs(kozu::printtiming::pollIntervalMs());
    }
}

KozuMfpCopyStartResult* KozuMfpClinet::StartCopy(KozuMfpCopyStartParam* param) {
    const PrintCopyHold hold(*this);
    if (!param) {
        KOZU_COMM_ERROR("StartCopy without a copy record");
        auto* result = new KozuMfpCopyStartResult(QString());
        setFailure(*result, KozuMfpErrParam, QStringLiteral("StartCopy no copy record"));
        return result;
    }
    const Reply reply = answerPastStaleReplies(
        *this, Reply(Request(KozuMfpMsgCopyStart, param->ToJson(), QString())), KozuMfpMsgCopyStart,
        "copy start");
    if (!reply) {
        KOZU_COMM_WARN("copy start ret null");
        return nullptr;
    }
    KOZU_COMM_INFO("copy start ret msgType is {} json is {}", reply->type, reply->json);
    const Answer answer = readAnswer(*reply, KozuMfpMsgCopyStart, CodeForm::Number);
    if (!answer.problem.isEmpty()) {
        KOZU_COMM_ERROR("copy start: {}", answer.problem);
        auto* result = new KozuMfpCopyStartResult(QString());
        setFailure(*result, KozuMfpErrReplyUnusable,
                   QStringLiteral("copy start ") + answer.problem);
        return result;
    }
    return new KozuMfpCopyStartResult(reply->json);
}

KozuMfpBaseResult* KozuMfpClinet::EndScanCopy(const QString& taskId) {
    return steerCopy(KozuMfpMsgCopyEnd, taskId, "copy end");
}

KozuMfpBaseResult* KozuMfpClinet::ContinueCopy(const QString& taskId) {
    return steerCopy(KozuMfpMsgCopyContinue, taskId, "copy continue");
}

KozuMfpBaseResult* KozuMfpClinet::CancelCopy(const QString& taskId) {
    return steerCopy(KozuMfpMsgCopyCancel, taskId, "copy cancel");
}

KozuMfpBaseResult* KozuMfpClinet::steerCopy(KozuMfpMsgType type, const QString& taskId,
                                            const char* operation) {
    KOZU_COMM_INFO("{} taskid {}", operation, taskId);
    const PrintCopyHold hold(*this);
    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = taskId;
    const Reply reply = answerPastStaleReplies(
        *this, Reply(Request(type, task.GetJson(), QString())), type, operation);
    if (!reply) {
        KOZU_COMM_WARN("{} ret null", operation);
        return nullptr;
    }
    KOZU_COMM_INFO("{} ret msgType is {} json is {}", operation, reply->type, reply->json);

    auto* result = new KozuMfpBaseResult();
    const Answer answer = readAnswer(*reply, type, CodeForm::NumberOrText);
    if (!answer.problem.isEmpty()) {
        KOZU_COMM_ERROR("{}: {}", operation, answer.problem);
        setFailure(*result, KozuMfpErrReplyUnusable,
                   QString::fromLatin1(operation) + ' ' + answer.problem);
        return result;
    }
    result->ErrorCode = answer.code;
    result->Description = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("Description"));
    result->ErrorDetails = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("ErrorDetails"));
    result->SetReplyRead(true);
    return result;
}
