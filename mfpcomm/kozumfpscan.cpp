// The single scan and the scan cancel.
#include <QDebug>
#include <QFile>
#include <QFileInfo>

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
constexpr const char* kTempFileName = "/tmp.dat";

}  // namespace

KozuMfpGetFileResult* KozuMfpClinet::ScanFile(KozuMfpScanStartParam* param, QString dir,
                                              QVector<QString>& files) {
    const KozuMfpScanFlow::LinkHold link(*this);
    qDebug() << "scan file.....";
    m_cancel = false;
    KOZU_COMM_INFO("start do scan start");
    setScanFolder(dir);
    const QString temp = dir + QLatin1String(kTempFileName);
    if (QFileInfo::exists(temp)) {
        KOZU_COMM_WARN("remove {}", temp);
        QFile::remove(temp);
    }
    if (!param) {
        KOZU_COMM_ERROR("ScanFile without a scan record");
        return KozuMfpScanFlow::libraryResult(KozuMfpErrParam,
                                              KozuMfpProtoCol::GetErrDescription(KozuMfpErrParam),
                                              "ScanFile no scan record")
            .release();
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
    const KozuMfpScanFlow::LinkHold link(*this, kozu::scantiming::kCancelWaitForScanMs);
    if (!link.held()) {
        KOZU_COMM_INFO("cancel scan ret null");
        return nullptr;
    }
    m_cancel = false;

    KozuMfpTaskParam task(QStringLiteral("{}"));
    task.TaskId = taskId;
    const std::unique_ptr<KozuMfpMessage> reply(
        Request(KozuMfpMsgScanCancel, task.GetJson(), QString()));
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
