// The multi-file scan of the Tavik family. Not part of this build yet: a scan
// handed to it ends as a failure, never as a success.
#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozumfpprotocol.h"

KozuMfpGetFileResult* KozuMfpClinet::ScanFileTavikModle(KozuMfpScanStartResult start,
                                                        KozuMfpScanStartParam*, QVector<QString>&) {
    KOZU_COMM_ERROR("tavik multi-file scan of task {} is not available", start.TaskId);
    auto* result = new KozuMfpGetFileResult(QString());
    result->ErrorCode = KozuMfpErrNotSupported;
    result->Description = KozuMfpProtoCol::GetErrDescription(KozuMfpErrNotSupported);
    result->ErrorDetails = QStringLiteral("tavik multi-file scan is not available");
    return result;
}
