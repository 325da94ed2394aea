// The single scan and the scan cancel.
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <memory>

#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozumfpjson.h"
#include "kozumfpparams.h"
#include "kozumfpprotocol.h"
#include "kozumfpscanflow.h"
#include "kozumfpscantiming.h"
#include "kozumfptransportchoice.h"
#include "kozuutil.h"

namespace {

using kozu::kDeviceTypeTavik;

}  // namespace

KozuMfpGetFileResult* KozuMfpClinet::ScanFile(KozuMfpScanStartParam* param, QString dir,
                                              QVector<QString>& files) {
    const KozuMfpScanFlow::LinkHold link(*this);
    KOZU_COMM_TRACE() << "scan file.....";
    m_cancel = false;
    KOZU_COMM_INFO("start do scan start");
    setScanFolder(dir);
    // The files are received in a private folder, so a "tmp.dat" of the
    // user's in `dir` is left alone.
    if (!param) {
        KOZU_COMM_ERROR("ScanFile without a scan record");
        return KozuMfpScanFlow::libraryResult(KozuMfpErrParam,
                                              KozuMfpProtoCol::GetErrDescription(KozuMfpErrParam),
                                              "ScanFile no scan record")
            .release();
    }

    if (auto unusable = KozuMfpScanFlow::folderFailure(dir)) {
        return unusable.release();
    }
    KozuMfpScanFlow flow(*this, KozuMfpScanFlow::Op::Single, param, files, dir);
    if (auto failure = flow.start()) {
        return failure.release();
    }
    const KozuMfpScanStartResult& started = flow.startResult();
    setScanTaskID(started.TaskId);
    if (m_deviceType == kDeviceTypeTavik) {
        return ScanFileTavikModle(started, param, files);
    }

    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = started.TaskId;
    task.FileName = started.FileName;
    KOZU_COMM_INFO("start do scan query get file");
    if (param->FileName.isEmpty()) {
        param->FileName = QStringLiteral("temp");
    }
    KozuMfpScanFlow::PollOutcome polled = flow.poll(task.GetJson(), false);
    if (!polled.finished) {
        return polled.result.release();
    }
    return flow.fetch(started.FileName).release();
}

KozuMfpBaseResult* KozuMfpClinet::CancelScan(const QString& taskId) {
    KOZU_COMM_INFO("cacel scan taskid {}", taskId);
    {
        std::unique_lock<std::mutex> lock(m_linkMutex);
        if (m_linkBusy) {
            // A scan of this session runs on another thread and owns the
            // link: it sends the cancel at its next look at the flag.
            KOZU_COMM_WARN("cacel scan hands the cancel to the scan running on this session");
            m_cancelHandover = CancelHandover();
            m_cancelHandover.asked = true;
            m_cancelHandover.taskId = taskId;
            m_cancel = true;
            auto answered = [this] {
                return m_cancelHandover.done || (!m_linkBusy && !m_cancelHandover.taken);
            };
            if (!m_linkFree.wait_for(
                    lock, std::chrono::milliseconds(kozu::scantiming::kCancelWaitForScanMs),
                    answered) &&
                m_cancelHandover.taken) {
                // The scan is sending it; its exchange has a deadline.
                m_linkFree.wait(lock, answered);
            }
            std::unique_ptr<KozuMfpBaseResult> handed = std::move(m_cancelHandover.result);
            const bool done = m_cancelHandover.done;
            m_cancelHandover = CancelHandover();
            if (done) {
                m_cancel = false;
                if (!handed) {
                    KOZU_COMM_INFO("cancel scan ret null");
                }
                return handed.release();
            }
            if (m_linkBusy) {
                // The scan never looked at the flag in time: withdraw.
                m_cancel = false;
                KOZU_COMM_INFO("cancel scan ret null");
                return nullptr;
            }
            // The scan ended on its own before it saw the flag: send here.
        }
        m_linkBusy = true;
    }
    KozuMfpBaseResult* result = sendCancel(taskId);
    {
        const std::lock_guard<std::mutex> lock(m_linkMutex);
        m_linkBusy = false;
    }
    m_linkFree.notify_all();
    return result;
}

namespace {
// Replies of the scan requests other than the cancel itself.
bool isLateScanReply(unsigned short type) {
    constexpr unsigned short kLastScanType = KozuMfpMsgScanStart + 5;
    return type >= KozuMfpMsgScanStart && type <= kLastScanType && type != KozuMfpMsgScanCancel;
}
}  // namespace

KozuMfpBaseResult* KozuMfpClinet::sendCancel(const QString& taskId) {
    m_cancel = false;

    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = taskId;
    std::unique_ptr<KozuMfpMessage> reply(Request(KozuMfpMsgScanCancel, task.GetJson(), QString()));
    // A read the cancel cut short may leave its reply on the link, ahead of
    // the cancel's own: pass over such late replies of the scan's requests.
    for (int skipped = 0;
         reply && isLateScanReply(reply->type) && skipped < kLateRepliesBeforeCancelReply;
         ++skipped) {
        KOZU_COMM_WARN("cancel scan passes over a late reply of type {}", reply->type);
        reply.reset(RequestOnlyRead(nullptr));
    }
    if (!reply) {
        KOZU_COMM_INFO("cancel scan ret null");
        return nullptr;
    }
    KOZU_COMM_WARN("cacel scan ret msgType is {} json is {}", reply->type, reply->json);

    auto* result = new KozuMfpBaseResult();
    result->ErrorCode = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("ErrorCode")).toInt();
    if (reply->type == KozuMfpMsgScanCancel) {
        result->Description = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("Description"));
        result->ErrorDetails =
            KozuUtil::ParseJsonValue(reply->json, QStringLiteral("ErrorDetails"));
    } else {
        KOZU_COMM_WARN("cacel scan get data msgtype check");
        result->Description = QStringLiteral("scan cacel");
        result->ErrorDetails = QStringLiteral("query ret scan cacel");
    }
    const bool readable = kozu::json::isObject(reply->json);
    result->SetReplyRead(readable);
    if ((reply->type != KozuMfpMsgScanCancel || !readable) && result->ErrorCode == 0) {
        // Only a readable cancel reply confirms the cancel.
        KOZU_COMM_WARN("cancel scan reply does not confirm the cancel");
        result->ErrorCode = KozuMfpErrUnknown;
    }
    return result;
}

bool KozuMfpClinet::serveCancelHandover(bool* answered) {
    QString taskId;
    {
        const std::lock_guard<std::mutex> lock(m_linkMutex);
        if (!m_cancelHandover.asked || m_cancelHandover.taken) {
            return false;
        }
        m_cancelHandover.taken = true;
        taskId = m_cancelHandover.taskId;
    }
    KOZU_COMM_WARN("scan sends the cancel asked on this session for task {}", taskId);
    std::unique_ptr<KozuMfpBaseResult> result(sendCancel(taskId));
    if (answered) {
        *answered = result != nullptr;
    }
    {
        const std::lock_guard<std::mutex> lock(m_linkMutex);
        m_cancelHandover.result = std::move(result);
        m_cancelHandover.done = true;
    }
    m_linkFree.notify_all();
    return true;
}
