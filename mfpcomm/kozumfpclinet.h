#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "kozumfpcomm_export.h"
#include "kozumfpmessage.h"
#include "kozumfpresults.h"

class KozuMfpClientBase;
class KozuMfpCopyStartParam;
class KozuMfpPrintStartParam;
class KozuMfpScanFlow;
namespace kozu::replyfile {
class ReplyFile;
}
namespace kozu::tavik {
class Source;
}
class KozuMfpScanStartParam;

// One session with one device. The constructor decides from its arguments how
// the device is reached and creates the matching transport; every operation
// runs on the caller's thread and blocks it. A session is used by one thread
// at a time; only the cancel and exit flags are set from other threads.
class KOZUMFPCOMM_EXPORT KozuMfpClinet {
public:
    KozuMfpClinet(const QString& usbDeviceName, const QString& ipOrUsbType, int port,
                  int dataSendType, int deviceType, QStringList options);
    ~KozuMfpClinet();
    KozuMfpClinet(const KozuMfpClinet&) = delete;
    // The library's version, written to its log when the log is created.
    static const char* const logVer;

    KozuMfpClinet& operator=(const KozuMfpClinet&) = delete;

    bool ConnectDevice();
    bool IsConnected();
    void Disconect();

    QString getWinUsbHandlePath();
    QString getScanTaskID();
    QString setScanTaskID(const QString& id);
    QString getScanFileName(const QString& unused);
    QString setScanFileName(const QString& name);
    void setCacelScanFlag(bool flag);
    void setClientExitFlag(bool flag);
    void setTimeOutMs(int first, int second, int third);

    // The request exchange: sends the frame and returns the reply, owned by
    // the caller, or nullptr when the exchange failed.
    KozuMfpMessage* Request(KozuMfpMessage* message);
    KozuMfpMessage* Request(KozuMfpMsgType type, const QString& json, const QString& filePath);
    // Reads one more reply without sending anything.
    KozuMfpMessage* RequestOnlyRead(KozuMfpMessage* message);

    // The device's configuration (message 4) and whole state (message 6).
    // Replies of another message type are skipped. The caller owns the
    // result; nullptr when no reply of the request's type came.
    KozuMfpGetConfigResult* GetDeviceConfig(QString keywords, QString clientVersion);
    KozuMfpGetDeviceStateResult* GetDeviceState(QString keywords, bool checkMachineState);

    // Linux build, libusb sessions: reads one transfer of at most `limit`
    // bytes without sending; the reply is owned by the caller, or nullptr.
    KozuMfpMessage* tavikLinuxUsbOnlyRead(QByteArray& out, unsigned limit, unsigned short& type);

    // A whole scan: start, state queries until the task finishes, then every
    // file, stored in `dir` under its final name and its full path appended
    // to `files`. The caller owns the result (ErrorCode 0 is success); null
    // when a state query got no reply.
    KozuMfpGetFileResult* ScanFile(KozuMfpScanStartParam* param, QString dir,
                                   QVector<QString>& files);
    // Asks the device to cancel the task. The caller owns the result; null
    // when the device did not answer. On a session whose scan runs on another
    // thread the scan sends the cancel itself at its next look at the cancel
    // flag (so two exchanges never share the link) and ends with code 9; this
    // call returns the device's answer. The cancel flag is clear afterwards.
    KozuMfpBaseResult* CancelScan(const QString& taskId);
    // The continuous platen scan, one call per step: the start returns with
    // code 1282 at the first scanned page, each continue at the next page,
    // and the end fetches the task's files. An empty task id means the one
    // this session's start received.
    KozuMfpGetFileResult* ScanFileContinueStart(KozuMfpScanStartParam* param, QString dir,
                                                QVector<QString>& files, QString taskId);
    KozuMfpGetFileResult* ScanFileContinue(KozuMfpScanStartParam* param, QString dir,
                                           QVector<QString>& files, QString taskId);
    KozuMfpGetFileResult* ScanFileContinueEnd(KozuMfpScanStartParam* param, QString dir,
                                              QVector<QString>& files, QString taskId,
                                              QString modeType);
    // The multi-file scan of the Tavik family, to which ScanFile hands a
    // started Tavik task. The caller owns the result.
    KozuMfpGetFileResult* ScanFileTavikModle(KozuMfpScanStartResult start,
                                             KozuMfpScanStartParam* param, QVector<QString>& files);
    // Continues a Tavik multi-file stream with the file that began to arrive
    // at the end of the last one (last message type 0x8308): receives it
    // into the scan folder under the reply's "FileName". The request is
    // only carried along. The reply is owned by the caller; nullptr when no
    // file had begun.
    KozuMfpMessage* tavikMutiGetNextFiledata(KozuMfpMessage* request);
    // Where a Tavik stream stands: 0, 0x8308 (a further file has begun) or
    // 0x8309 (the device ended the stream).
    quint16 lastMessageType() const { return m_lastMessageType; }

    // Prints a document: sends it with its print record, then follows the
    // print job until the device reports it finished (ErrorCode 0, the job's
    // TaskId), cancelled (9), failed (the device's code, else 267), or the
    // job outlasts its time (1288). Replies of another request's type ahead
    // of the start's answer (late answers of earlier exchanges) are passed
    // over. A reply that is not the answer (one that does not read, answers
    // another task, a failure reply of type 0, a state query answer of
    // another type, or one without a usable "ErrorCode") gives 1287, never
    // success. Only a regular file with bytes is sent: a missing one gives
    // 6, any other (a folder, a device, an empty or unreadable file) 1289.
    // The caller owns the result; null when the start got no reply.
    //
    // Print and copy do not read the scan cancel flag: their exchanges run
    // to their end whatever it says, and a flag they find set is cleared
    // when they end, so that it holds up no later request of the session.
    KozuMfpPrintStartResult* PrintFile(KozuMfpPrintStartParam* param, const QString& file);
    // Starts a copy job; the caller carries its TaskId to the three calls
    // below. As for printing, late replies of another request's type are
    // passed over, and a reply that is not the answer gives 1287, never
    // success (so also for the three calls below). The caller owns the
    // result; null when the device did not answer.
    KozuMfpCopyStartResult* StartCopy(KozuMfpCopyStartParam* param);
    KozuMfpBaseResult* EndScanCopy(const QString& taskId);
    KozuMfpBaseResult* ContinueCopy(const QString& taskId);
    KozuMfpBaseResult* CancelCopy(const QString& taskId);

    // Folder into which received files are written; the scan operations set
    // it from their folder argument.
    void setScanFolder(const QString& folder) { m_scanFolder = folder; }
    QString scanFolder() const { return m_scanFolder; }

    // What the constructor decided (read by the operations).
    int deviceType() const { return m_deviceType; }
    int sendType() const { return m_sendType; }
    bool isMultiScan() const { return m_multiScan; }
    bool isHidLink() const { return m_hidLink; }
    bool isGqDevice() const { return m_gq; }
    bool isWinUsbLink() const { return m_winUsbLink; }
    bool isLibusbLink() const { return m_libusbLink; }
    bool isCancelRequested() const { return m_cancel.load(); }
    KozuMfpClientBase* transport() const { return m_transport.get(); }

private:
    // The library's own steps: not exported.
    friend class KozuMfpScanFlow;
    // AfterRequest: the reply to a request; OnlyRead: a reply read without
    // sending; StreamNext: the next file of a Tavik multi-file stream, which
    // follows the one before without a request.
    enum class ReadMode { AfterRequest, OnlyRead, StreamNext };
    // Size of a read without sending on a Tavik libusb session.
    static constexpr unsigned kTavikUsbOnlyReadLimit = 8192;
    // Late replies of cut-short scan requests passed over before the cancel's own.
    static constexpr int kLateRepliesBeforeCancelReply = 2;

    // Held by the print and copy operations while they run (see PrintFile).
    class PrintCopyHold;

    // What ends an exchange besides its deadline: the cancel flag, except
    // while a print or copy operation runs.
    const std::atomic<bool>* exchangeStop() const {
        return m_cancelEndsExchanges.load() ? &m_cancel : nullptr;
    }

    KOZUMFPCOMM_HIDDEN static void creatLog(bool useTempFolder);
    KOZUMFPCOMM_HIDDEN static void createLogOnce(const QStringList& options);

    // How a request went out: whole, not at all (the link is untouched), or
    // cut short after its writing began.
    enum class RequestWrite { Whole, NotSent, Cut };
    KOZUMFPCOMM_HIDDEN RequestWrite writeRequest(const KozuMfpMessage& message);
    // Closes the link without waiting on the device, with what of a Tavik
    // stream belonged to it; the next request opens a new one. For a
    // request that could not be written whole (the rest of its frame must
    // never run into the next request's bytes at the device) and for a reply
    // left unread or read only in part (its rest must never reach the next
    // request). ConnectDevice() opens it anew; while it cannot, it stays
    // dropped and each request tries.
    KOZUMFPCOMM_HIDDEN void dropLink();
    KOZUMFPCOMM_HIDDEN KozuMfpMessage* receiveReply(ReadMode mode);
    KOZUMFPCOMM_HIDDEN KozuMfpMessage* readFrame(ReadMode mode);
    KOZUMFPCOMM_HIDDEN KozuMfpBaseResult* steerCopy(KozuMfpMsgType type, const QString& taskId,
                                                    const char* operation);
    KOZUMFPCOMM_HIDDEN bool continuationTaskId(const QString& taskId, const char* operation,
                                               QString* sent);
    // Sends the cancel message for the task and reads the device's answer;
    // the link must be this thread's.
    KOZUMFPCOMM_HIDDEN KozuMfpBaseResult* sendCancel(const QString& taskId);
    // Called by a scan operation that stops on the cancel flag: when a
    // CancelScan of another thread waits, sends its cancel and hands it the
    // answer. True when it sent one (`answered`: the device answered it).
    KOZUMFPCOMM_HIDDEN bool serveCancelHandover(bool* answered = nullptr);

    // The Tavik family's reading (both links).
    KOZUMFPCOMM_HIDDEN std::unique_ptr<kozu::tavik::Source> tavikSource();
    KOZUMFPCOMM_HIDDEN KozuMfpMessage* readTavikReply(ReadMode mode);
    // Reads the parts of a file that follow its first one, until the
    // device's frame without a file part. A link that gives nothing more
    // where the next part or that frame should begin ends a file whose
    // stated "FileSize" (above 0) has come whole; any other file fails.
    KOZUMFPCOMM_HIDDEN KozuMfpMessage* tavikReceiveFile(
        kozu::tavik::Source& source, std::unique_ptr<kozu::replyfile::ReplyFile> file,
        qint64 written, quint16 wireType, QByteArray json, ReadMode mode);
    // Reads what follows a file: false when the stream broke there
    // (m_tavikLinkEnded: the link gave nothing where the next frame should
    // begin).
    KOZUMFPCOMM_HIDDEN bool tavikReadFollowing(kozu::tavik::Source& source, ReadMode mode);
    // A read of the stream failed: the link is opened anew and the failure
    // reply returned.
    KOZUMFPCOMM_HIDDEN KozuMfpMessage* tavikReadFailed(const char* text, int storeError = 0);
    KOZUMFPCOMM_HIDDEN void tavikDropFrame();
    KOZUMFPCOMM_HIDDEN void tavikEndStream();
    // Drops whatever of a stream is still on its way, by opening the link
    // anew, so that the next exchange starts on a frame.
    KOZUMFPCOMM_HIDDEN void tavikResetLink();
    // Asks the device to cancel the scan task (the cancel of a CancelScan
    // that waits on another thread, if one does).
    KOZUMFPCOMM_HIDDEN void tavikCancelTask();

    std::unique_ptr<KozuMfpClientBase> m_transport;
    QString m_applicationDir;
    QString m_scanFolder;
    QString m_scanTaskId;
    bool m_hidLink = false;
    bool m_gq = false;
    bool m_winUsbLink = false;
    bool m_libusbLink = false;
    qint32 m_sendType = 0;
    qint32 m_deviceType = 0;
    bool m_multiScan = false;
    QString m_scanFileName;
    quint16 m_lastMessageType = 0;
    // The start result kept between the calls of a continuous scan.
    std::unique_ptr<KozuMfpScanStartResult> m_pendingScanStart;
    // Bytes of a libusb transfer read past the frame taken from it; the next
    // Tavik read begins with them.
    QByteArray m_carriedOver;
    // The file of a Tavik stream that has begun to arrive (its first part is
    // on disk) and the JSON of its first frame.
    std::unique_ptr<kozu::replyfile::ReplyFile> m_tavikNext;
    qint64 m_tavikNextWritten = 0;
    QByteArray m_tavikNextJson;
    // The stream broke right after the file last received (the link was
    // opened anew): the file is whole, the scan is not.
    bool m_tavikBroken = false;
    // ... and it broke because the link gave nothing more where the next
    // frame should begin (closed, reset or stalled), not on a bad frame,
    // after a file that came with every byte of its stated "FileSize".
    bool m_tavikLinkEnded = false;
    // The link was dropped (dropLink) and not opened since.
    bool m_linkDropped = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_cancelEndsExchanges{true};
    // The task id and file name are read from other threads while a scan
    // writes them.
    std::mutex m_scanNameMutex;
    // Set while a scan operation or a cancel uses the link, so that a
    // cancel from another thread never talks over a scan on the same link.
    std::mutex m_linkMutex;
    std::condition_variable m_linkFree;
    bool m_linkBusy = false;
    // A CancelScan waiting for the scan of this session to send its cancel
    // (guarded by m_linkMutex, signalled through m_linkFree).
    struct CancelHandover {
        bool asked = false;  // a CancelScan waits
        bool taken = false;  // the scan is sending it
        bool done = false;   // the answer (or none) is in `result`
        QString taskId;
        std::unique_ptr<KozuMfpBaseResult> result;
    };
    CancelHandover m_cancelHandover;
};
