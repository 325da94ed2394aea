// Printing a document and steering copy jobs.
#include <QDebug>
#include <QFile>

#include <memory>

#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozumfpjson.h"
#include "kozumfpparams.h"
#include "kozumfpprinttiming.h"
#include "kozumfpprotocol.h"
#include "kozumfpscanflow.h"
#include "kozuutil.h"

namespace {

using Reply = std::unique_ptr<KozuMfpMessage>;

const QLatin1String kStateFinished("FINISHED");
const QLatin1String kStateCanceled("CANCELED");
const QLatin1String kStateError("ERROR");

QString errText(int code) {
    return KozuMfpProtoCol::GetErrDescription(KozuMfpErrCode(code));
}

// Fills a record with a failure the library found itself.
void setFailure(KozuMfpBaseResult& result, int code, const QString& details) {
    result.ErrorCode = code;
    result.Description = errText(code);
    result.ErrorDetails = details;
}

// Why a reply cannot be taken as the answer to a request of type `sent`, or
// an empty text when it can: a failure reply of the exchange (type 0), a
// reply to another request, or a text that is not a JSON object never
// counts as an answer, and in particular never as success.
QString unusable(const KozuMfpMessage& reply, quint16 sent) {
    if (reply.type != sent) {
        return QStringLiteral("reply of type %1 instead of %2: %3")
            .arg(reply.type)
            .arg(sent)
            .arg(reply.json);
    }
    if (!kozu::json::isObject(reply.json)) {
        return QStringLiteral("reply is not readable: %1").arg(reply.json);
    }
    return QString();
}

}  // namespace

KozuMfpPrintStartResult* KozuMfpClinet::PrintFile(KozuMfpPrintStartParam* param,
                                                  const QString& file) {
    KOZU_COMM_INFO("print file {}", file);
    if (!param) {
        KOZU_COMM_ERROR("PrintFile without a print record");
        auto* result = new KozuMfpPrintStartResult(QString());
        setFailure(*result, KozuMfpErrParam, QStringLiteral("PrintFile no print record"));
        return result;
    }
    {
        // Nothing goes to the device for a document that cannot be read: a
        // print start without it, or with a length that its bytes do not
        // follow, would leave a job on the device that never prints.
        QFile document(file);
        if (file.isEmpty() || !document.open(QIODevice::ReadOnly)) {
            KOZU_COMM_ERROR("print file {} cannot be opened: {}", file, document.errorString());
            auto* result = new KozuMfpPrintStartResult(QString());
            setFailure(*result, KozuMfpErrFileNotExist,
                       QStringLiteral("print file cannot be opened: %1").arg(file));
            return result;
        }
    }

    const KozuMfpScanFlow::LinkHold link(*this);
    const Reply reply(Request(KozuMfpMsgPrintStart, param->ToJson(), file));
    if (!reply) {
        KOZU_COMM_WARN("print start ret null");
        return nullptr;
    }
    KOZU_COMM_INFO("print start ret msgType is {} json is {}", reply->type, reply->json);
    const QString startUnusable = unusable(*reply, KozuMfpMsgPrintStart);
    if (!startUnusable.isEmpty()) {
        KOZU_COMM_ERROR("print start: {}", startUnusable);
        auto* result = new KozuMfpPrintStartResult(QString());
        setFailure(*result, KozuMfpErrUnknown, QStringLiteral("print start ") + startUnusable);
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
    const int limit = kozu::printtiming::maxStateQueries();
    for (int queries = 1;; ++queries) {
        const Reply state(Request(&query));
        if (!state) {
            KOZU_COMM_WARN("print query ret null");
            setFailure(*result, KozuMfpErrUnknown,
                       QStringLiteral("print state query got no reply"));
            return result.release();
        }
        const QString queryUnusable = unusable(*state, KozuMfpMsgPrintState);
        if (!queryUnusable.isEmpty()) {
            KOZU_COMM_ERROR("print query: {}", queryUnusable);
            setFailure(*result, KozuMfpErrUnknown, QStringLiteral("print query ") + queryUnusable);
            return result.release();
        }
        const KozuMfpScanQueryStateResult q(state->json);
        KOZU_COMM_TRACE().noquote().nospace() << "stat=" << q.State << " has print:" << q.PageCount;
        if (q.State == kStateFinished) {
            return result.release();
        }
        if (q.State == kStateCanceled) {
            // A cancelled job did not print: it must not read as done.
            KOZU_COMM_WARN("print job {} canceled", result->TaskId);
            result->ErrorCode = KozuMfpErrCancel;
            result->Description = q.Description;
            result->ErrorDetails = q.ErrorDetails;
            return result.release();
        }
        if (q.State == kStateError || q.ErrorCode != 0) {
            KOZU_COMM_WARN("print job {} error {}", result->TaskId, q.ToJson());
            result->ErrorCode = q.ErrorCode != 0 ? q.ErrorCode : int(KozuMfpErrSystem);
            result->Description = q.Description;
            result->ErrorDetails = q.ErrorDetails;
            return result.release();
        }
        if (queries >= limit) {
            KOZU_COMM_ERROR("print job {} still {} after {} state queries", result->TaskId, q.State,
                            queries);
            setFailure(*result, KozuMfpErrUnknown,
                       QStringLiteral("print job did not end within %1 state queries, last "
                                      "state %2")
                           .arg(queries)
                           .arg(q.State));
            return result.release();
        }
        KozuUtil::SleepMs(kozu::printtiming::pollIntervalMs());
    }
}

KozuMfpCopyStartResult* KozuMfpClinet::StartCopy(KozuMfpCopyStartParam* param) {
    if (!param) {
        KOZU_COMM_ERROR("StartCopy without a copy record");
        auto* result = new KozuMfpCopyStartResult(QString());
        setFailure(*result, KozuMfpErrParam, QStringLiteral("StartCopy no copy record"));
        return result;
    }
    const KozuMfpScanFlow::LinkHold link(*this);
    const Reply reply(Request(KozuMfpMsgCopyStart, param->ToJson(), QString()));
    if (!reply) {
        KOZU_COMM_WARN("copy start ret null");
        return nullptr;
    }
    KOZU_COMM_INFO("copy start ret msgType is {} json is {}", reply->type, reply->json);
    const QString why = unusable(*reply, KozuMfpMsgCopyStart);
    if (!why.isEmpty()) {
        KOZU_COMM_ERROR("copy start: {}", why);
        auto* result = new KozuMfpCopyStartResult(QString());
        setFailure(*result, KozuMfpErrUnknown, QStringLiteral("copy start ") + why);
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
    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = taskId;
    const KozuMfpScanFlow::LinkHold link(*this);
    const Reply reply(Request(type, task.GetJson(), QString()));
    if (!reply) {
        KOZU_COMM_WARN("{} ret null", operation);
        return nullptr;
    }
    KOZU_COMM_INFO("{} ret msgType is {} json is {}", operation, reply->type, reply->json);

    auto* result = new KozuMfpBaseResult();
    const QString why = unusable(*reply, type);
    if (!why.isEmpty()) {
        KOZU_COMM_ERROR("{}: {}", operation, why);
        setFailure(*result, KozuMfpErrUnknown, QString::fromLatin1(operation) + ' ' + why);
        return result;
    }
    result->ErrorCode = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("ErrorCode")).toInt();
    result->Description = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("Description"));
    result->ErrorDetails = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("ErrorDetails"));
    result->SetReplyRead(true);
    return result;
}
