// The continuous platen scan: one device task extended page by page.
#include <QDebug>

#include <memory>

#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozumfpparams.h"
#include "kozumfpprotocol.h"
#include "kozumfpscanflow.h"

namespace {

using Result = std::unique_ptr<KozuMfpGetFileResult>;

// Shared answer of the three continuous steps to a null scan record. It is given before the
// record's fields are read, and after LinkHold is taken, so the link is freed on the way out.
Result noRecord(const char* operation) {
    KOZU_COMM_ERROR("{} without a scan record", operation);
    return KozuMfpScanFlow::libraryResult(KozuMfpErrParam,
                                          KozuMfpProtoCol::GetErrDescription(KozuMfpErrParam),
                                          QStringLiteral("%1 no scan record").arg(operation));
}

// The texts in which the continue and end steps differ.
struct StepTexts {
    // Goes into the error log and, through noTaskId(), into the ErrorDetails the caller reads.
    const char* operation;
    const char* noReplyDebug;
    const char* noReplyDetails;
};

// Sends the continue or end message of a continuous scan for `taskId` and
// builds the task JSON the state queries use. A failure result when the
// device did not answer; the reply itself is only shown.
Result sendStep(KozuMfpClinet& session, KozuMfpMsgType type, const StepTexts& texts,
                const QString& taskId, KozuMfpScanStartParam* param, QString* taskJson) {
    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = taskId;
    task.FileName = param->FileName;
    *taskJson = task.GetJson();
    // The fallback is written into the caller's record, and fetch() later derives the stored names
    // from it.
    if (param->FileName.isEmpty()) {
        param->FileName = QStringLiteral("temp");
    }
    const std::unique_ptr<KozuMfpMessage> reply(session.Request(type, *taskJson, QString()));
    if (!reply) {
        KOZU_COMM_TRACE().noquote().nospace() << texts.noReplyDebug << "nullptr";
        return KozuMfpScanFlow::libraryResult(KozuMfpErrScanStart, QString(),
                                              QString::fromUtf8(texts.noReplyDetails));
    }
    KOZU_COMM_TRACE().noquote().nospace() << "SCANNED:" << reply->json;
    return nullptr;
}

Result noTaskId(const char* operation) {
    return KozuMfpScanFlow::libraryResult(
        KozuMfpErrTaskNotFound, KozuMfpProtoCol::GetErrDescription(KozuMfpErrTaskNotFound),
        QStringLiteral("%1 no task id and no started scan").arg(operation));
}

constexpr StepTexts kContinueStep{"ScanFileContinue", "ScanFileContinue scanStartResponse is ",
                                  "ScanFileContinue do ScanStart ret null"};
constexpr StepTexts kEndStep{"ScanFileContinueEnd", "ScanFileContinueEnd do ScanEnd ret is ",
                             "ScanFileContinueEnd do ScanEnd ret null"};

}  // namespace

// The task id the continue and end steps send: the caller's, else the one of
// this session's continuous start. Without either there is no task to name.
bool KozuMfpClinet::continuationTaskId(const QString& taskId, const char* operation,
                                       QString* sent) {
    // A given id wins even when this session has its own start on record: with "7" passed and "5"
    // pending, "7" is sent.
    if (!taskId.isEmpty()) {
        *sent = taskId;
        return true;
    }
    // m_pendingScanStart is filled by the continuous start() on the same session, so a caller
    // without an id has to use that session for the later steps.
    if (!m_pendingScanStart) {
        KOZU_COMM_ERROR("{} has no task id and this session started no continuous scan", operation);
        return false;
    }
    *sent = m_pendingScanStart->TaskId;
    return true;
}

// Runs start, poll and fetch in turn. With NextScanDialog set, poll() ends it with
// KozuMfpErrScanContinue as soon as a scanned page is seen; the caller then goes on with
// ScanFileContinue() or ScanFileContinueEnd(). The returned record is the caller's to delete.
KozuMfpGetFileResult* KozuMfpClinet::ScanFileContinueStart(KozuMfpScanStartParam* param,
                                                           QString dir, QVector<QString>& files,
                                                           QString taskId) {
    // Taken before setScanFolder(), since the folder belongs to the session and a scan on another
    // thread may still be using it.
    const KozuMfpScanFlow::LinkHold link(*this);
    KOZU_COMM_TRACE() << "ScanFileContinueStart...........";
    setScanFolder(dir);
    if (!param) {
        return noRecord("ScanFileContinueStart").release();
    }

    KozuMfpScanFlow flow(*this, KozuMfpScanFlow::Op::ContinueStart, param, files, dir);
    // A cancel asked before the start, or a folder that cannot take the
    // pages, starts no task on the device.
    if (Result cancelled = flow.cancelIfAsked()) {
        return cancelled.release();
    }
    if (Result unusable = KozuMfpScanFlow::folderFailure(dir)) {
        return unusable.release();
    }
    if (Result failure = flow.start()) {
        return failure.release();
    }
    const KozuMfpScanStartResult& started = flow.startResult();
    // started.TaskId is only the fallback here: a caller's id also decides which task the polling
    // asks about.
    const QString sentId = taskId.isEmpty() ? started.TaskId : taskId;
    setScanTaskID(sentId);
    setScanFileName(started.FileName);
    KOZU_COMM_WARN("scan contiue file name is {}", started.FileName);

    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = sentId;
    task.FileName = started.FileName;
    const QString taskJson = task.GetJson();
    if (param->FileName.isEmpty()) {
        param->FileName = QStringLiteral("temp");
    }
    KozuMfpScanFlow::PollOutcome polled = flow.poll(taskJson, false);
    if (!polled.finished) {
        // The result may be null: poll() gives none when a state query got no reply.
        return polled.result.release();
    }
    return flow.fetch(param->FileName).release();
}

KozuMfpGetFileResult* KozuMfpClinet::ScanFileContinue(KozuMfpScanStartParam* param, QString dir,
                                                      QVector<QString>& files, QString taskId) {
    const KozuMfpScanFlow::LinkHold link(*this);
    KOZU_COMM_TRACE() << "ScanFileContinue...........";
    setScanFolder(dir);
    if (!param) {
        return noRecord("ScanFileContinue").release();
    }
    QString sentId;
    if (!continuationTaskId(taskId, kContinueStep.operation, &sentId)) {
        return noTaskId(kContinueStep.operation).release();
    }
    KozuMfpScanFlow flow(*this, KozuMfpScanFlow::Op::Continue, param, files, dir);
    if (Result cancelled = flow.cancelIfAsked()) {
        return cancelled.release();
    }
    // sendCancel() is used rather than CancelScan(), which would find the link busy with this very
    // call and wait for it.
    if (Result unusable = KozuMfpScanFlow::folderFailure(dir)) {
        // No next page is scanned into it; the task is cancelled so that it
        // does not hold the device.
        const std::unique_ptr<KozuMfpBaseResult> cancel(sendCancel(sentId));
        KOZU_COMM_WARN("task {} cancelled: {}", sentId,
                       cancel ? cancel->ErrorCode : int(KozuMfpErrUnknown));
        return unusable.release();
    }
    QString taskJson;
    if (Result failure =
            sendStep(*this, KozuMfpMsgScanContinue, kContinueStep, sentId, param, &taskJson)) {
        // A cancel can cut the request short, which also looks like a missing reply, so the flag
        // is looked at before the failure is reported.
        if (Result cancelled = flow.cancelIfAsked()) {
            return cancelled.release();
        }
        return failure.release();
    }

    // The first query waits one interval. A SCANNED state with pages ends this step at once, so
    // asking too early could take the previous page's state for the new one.
    KozuMfpScanFlow::PollOutcome polled = flow.poll(taskJson, true);
    if (!polled.finished) {
        return polled.result.release();
    }
    return flow.fetch(param->FileName).release();
}

KozuMfpGetFileResult* KozuMfpClinet::ScanFileContinueEnd(KozuMfpScanStartParam* param, QString dir,
                                                         QVector<QString>& files, QString taskId,
                                                         QString modeType) {
    const KozuMfpScanFlow::LinkHold link(*this);
    KOZU_COMM_TRACE() << "ScanFileContinueEnd...........";
    setScanFolder(dir);
    KOZU_COMM_INFO("ScanFileContinueEnd modetype is {}", modeType);
    if (!param) {
        return noRecord("ScanFileContinueEnd").release();
    }
    QString sentId;
    if (!continuationTaskId(taskId, kEndStep.operation, &sentId)) {
        return noTaskId(kEndStep.operation).release();
    }
    // The folder is not checked before the end message, so an unusable one does not keep the task
    // from being ended; fetch() reports it later.
    KozuMfpScanFlow flow(*this, KozuMfpScanFlow::Op::ContinueEnd, param, files, dir);
    if (Result cancelled = flow.cancelIfAsked()) {
        return cancelled.release();
    }
    QString taskJson;
    if (Result failure = sendStep(*this, KozuMfpMsgScanEnd, kEndStep, sentId, param, &taskJson)) {
        if (Result cancelled = flow.cancelIfAsked()) {
            return cancelled.release();
        }
        return failure.release();
    }

    KozuMfpScanFlow::PollOutcome polled = flow.poll(taskJson, false, modeType);
    if (!polled.finished) {
        return polled.result.release();
    }
    // The match ignores case and position: "gq8" becomes "GQ8", which contains "GQ". poll() makes
    // the same test on modeType.
    const bool gq = modeType.toUpper().contains(QLatin1String("GQ"));
    if (gq) {
        KOZU_COMM_INFO("gq8 use");
    }
    // Outside the GQ modes the get-file request carries an empty file name. The stored names still
    // come from param->FileName, which fetch() reads from the record itself.
    return flow.fetch(gq ? param->FileName : QString()).release();
}
