// The result records: what the operations hand back, read from the device's
// reply. The library allocates them; the caller owns them and deletes them
// through a KozuMfpBaseResult pointer.
//
// Reading never fails and never sets an error: a missing key, a value of
// another type or an empty text takes the key's default, and a text that does
// not parse keeps every start value (so ErrorCode stays 0). Such a record is
// told apart by IsReplyRead(): only a reply that parsed as a JSON object
// counts, and IsSuccess() asks for that as well as ErrorCode 0.
#pragma once

#include <QString>

#include "kozumfpcomm_export.h"
#include "kozumfpprotocol.h"

class KOZUMFPCOMM_EXPORT KozuMfpBaseResult {
public:
    KozuMfpBaseResult() = default;
    KozuMfpBaseResult(const KozuMfpBaseResult&) = default;
    KozuMfpBaseResult& operator=(const KozuMfpBaseResult&) = default;
    virtual ~KozuMfpBaseResult();

    virtual QString ToJson() const;

    // True when the record was filled from a reply that parsed as a JSON
    // object. An operation that fills a plain base result from a reply sets
    // it itself.
    bool IsReplyRead() const { return m_replyRead; }
    void SetReplyRead(bool read) { m_replyRead = read; }
    // The device answered with a readable reply and reported no error.
    bool IsSuccess() const { return m_replyRead && ErrorCode == 0; }

    int ErrorCode = 0;  // 0 means success
    QString Description;
    QString ErrorDetails;

private:
    bool m_replyRead = false;
};

// Reply to the scan start; kept inside the library.
class KOZUMFPCOMM_EXPORT KozuMfpScanStartResult : public KozuMfpBaseResult {
public:
    explicit KozuMfpScanStartResult(const QString& json);
    QString ToJson() const override;

    int TaskType = 0;
    QString TaskId;
    QString FileName;
    int PagesPerFile = 0;
};

// Reply to a scan or print state query. State is the task's state word
// ("QUEUED", "STARTED", "SCANNED", "FINISHED", "CANCELED", "ERROR").
class KOZUMFPCOMM_EXPORT KozuMfpScanQueryStateResult : public KozuMfpBaseResult {
public:
    explicit KozuMfpScanQueryStateResult(const QString& json);
    QString ToJson() const override;

    QString State;
    QString TaskId;
    int PageCount = 0;
    QString OriginalSource;
    QString FileCreationStatus;
};

// Reply to a get-file request; the outcome of a whole scan.
class KOZUMFPCOMM_EXPORT KozuMfpGetFileResult : public KozuMfpBaseResult {
public:
    explicit KozuMfpGetFileResult(const QString& json);
    QString ToJson() const override;

    QString FileName;
    quint64 FileSize = 0;  // never read from the reply
    quint64 FileCount = 0;
    quint64 PartId = 0;
    // Set by the library with code 1285: what is wrong with the output
    // folder. Not a key of the reply.
    KozuMfpFolderProblem FolderProblem = KozuMfpFolderOk;
};

// Reply to the device configuration request.
class KOZUMFPCOMM_EXPORT KozuMfpGetConfigResult : public KozuMfpBaseResult {
public:
    explicit KozuMfpGetConfigResult(const QString& json);
    QString ToJson() const override;

    QString DeviceName;
    QString ServerVersion;
    QString OsaVersion;
    QString SeialNumber;
    QString MfpModelType;
    QString SystemDt;
    QString LocalIp;
    QString ModuleIp;
    QString ServicePhone;
    QString ServiceAddr;
    QString ServiceUrl;
    int TraySelect = 0;
};

// Reply to the device state request.
class KOZUMFPCOMM_EXPORT KozuMfpGetDeviceStateResult : public KozuMfpBaseResult {
public:
    explicit KozuMfpGetDeviceStateResult(const QString& json);
    QString ToJson() const override;

    QString FeederSource;
    QString PlatenSource;
    int DetectableMinWidth = 0;
    int DetectableMinHeight = 0;
    QString CurrentMode;
    QString DeviceState;
    QString PrintState;
    QString LastPcPrintId;
    QString LastJobError;
    QString SpecialMode;
    int ActionType = 0;
    QString ActionUser;
    QString CurrentPcPrintPaperSize;
    int DeviceError = 0;
    QString DeviceErrorEx;
    QString ServiceErr;
    int BwTonerVolumn = 0;
    int CTonerVolumn = 0;
    int MTonerVolumn = 0;
    int YTonerVolumn = 0;
    QString TrayManualSize;
    QString Tray1PaperSize;
    QString Tray2PaperSize;
    QString Tray3PaperSize;
    QString Tray4PaperSize;
    QString Tray5PaperSize;
    int TraySelect = 0;
    int TrayManuaPages = 0;
    int Tray1CurPages = 0;
    int Tray2CurPages = 0;
    int Tray3CurPages = 0;
    int Tray4CurPages = 0;
    int Tray5CurPages = 0;
    bool HasUpdateTar = false;
    bool IsEth0Ok = false;
    bool IsFtpDirOk = true;
    bool IsLock = false;
    bool EnableZFAudit = false;
    bool CanDoTask = false;
    int PrintPages = 0;
    int ScanPages = 0;
    int CopyPages = 0;
    int MaxLogRows = 0;
    int CurLogRows = 0;
};

// Reply to the print start.
class KOZUMFPCOMM_EXPORT KozuMfpPrintStartResult : public KozuMfpBaseResult {
public:
    explicit KozuMfpPrintStartResult(const QString& json);
    QString ToJson() const override;

    QString TaskId;
};

// Reply to the copy start.
class KOZUMFPCOMM_EXPORT KozuMfpCopyStartResult : public KozuMfpBaseResult {
public:
    explicit KozuMfpCopyStartResult(const QString& json);
    QString ToJson() const override;

    int TaskType = 0;
    QString TaskId;
};
