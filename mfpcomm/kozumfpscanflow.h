// The steps that the single scan and the three continuous-scan operations
// share: the scan start with its re-reads, the state polling, and fetching
// and naming the files. Each operation runs one flow on its own thread.
#pragma once

#include <QString>
#include <QVector>

#include <memory>

#include "kozumfpmessage.h"
#include "kozumfpresults.h"

class KozuMfpClinet;
class KozuMfpScanStartParam;

class KozuMfpScanFlow {
public:
    enum class Op { Single, ContinueStart, Continue, ContinueEnd };

    KozuMfpScanFlow(KozuMfpClinet& session, Op op, KozuMfpScanStartParam* param,
                    QVector<QString>& files, const QString& dir);

    // Sends the scan start (0x300) and reads replies until one of that type
    // comes. Returns the failure result to hand back, or null when the start
    // succeeded: its result is then in startResult() (the pending start
    // result for a continuous start).
    std::unique_ptr<KozuMfpGetFileResult> start();
    const KozuMfpScanStartResult& startResult() const;

    // Polls the task's state until it finishes (then `finished` is set) or
    // the operation ends with `result` (null: a query got no reply).
    struct PollOutcome {
        bool finished = false;
        std::unique_ptr<KozuMfpGetFileResult> result;
    };
    PollOutcome poll(const QString& taskJson, bool waitFirst, const QString& modeType = QString());

    // Fetches the task's files with get-file requests naming `fileName`.
    std::unique_ptr<KozuMfpGetFileResult> fetch(const QString& fileName);

    // Waits out one polling period; returns early when the cancel flag is set.
    void waitPolling();

    // The cancel exit when the cancel flag is set (code 9; a CancelScan that
    // waits on another thread gets its cancel sent), else null.
    std::unique_ptr<KozuMfpGetFileResult> cancelIfAsked();

    // Code 1285 naming the folder and what is wrong with it when `dir`
    // cannot take the scan's files, else null. Checked before a scan starts.
    // The result's FolderProblem tells the kind.
    static std::unique_ptr<KozuMfpGetFileResult> folderFailure(const QString& dir);
    // Code 1285 for a received file the folder did not take: what is wrong
    // with the folder where that shows, else that it refused the file, with
    // the kind from `storeError` (the failed write's system error number, 0
    // when unknown).
    static std::unique_ptr<KozuMfpGetFileResult> storeFailure(const QString& dir, int storeError);
    // Code 1286 when `reply` is the exchange's failure for a file whose name,
    // as the device gave it, cannot be stored: a name that is no plain base
    // name, or one that `dir` refuses although it takes files. Else null.
    static std::unique_ptr<KozuMfpGetFileResult> nameFailure(const QString& dir,
                                                             const KozuMfpMessage& reply);
    // For a received file that `dir` took under neither its final name nor
    // the device's (kozu::ScanFileStore::place): code 1286 when `dir` takes
    // files but refused the name (`systemError`, the failed move's error
    // number, says so), else code 1285 as storeFailure() tells it.
    static std::unique_ptr<KozuMfpGetFileResult> placeFailure(const QString& dir, int systemError);

    // Holds the session's link for one scan operation: scan operations on
    // the same session wait for each other (CancelScan hands its cancel over
    // instead, see KozuMfpClinet::CancelScan).
    class LinkHold {
    public:
        explicit LinkHold(KozuMfpClinet& session);
        ~LinkHold();
        LinkHold(const LinkHold&) = delete;
        LinkHold& operator=(const LinkHold&) = delete;
        bool held() const { return m_held; }

    private:
        KozuMfpClinet& m_session;
        bool m_held = false;
    };

    // A result built by the library itself.
    static std::unique_ptr<KozuMfpGetFileResult> libraryResult(int code, const QString& description,
                                                               const QString& details);

private:
    using Reply = std::unique_ptr<KozuMfpMessage>;

    Reply rereadStart(const KozuMfpMessage& startMessage);
    std::unique_ptr<KozuMfpGetFileResult> cancelExit();
    std::unique_ptr<KozuMfpGetFileResult> unknownState(const Reply& reply,
                                                       const KozuMfpScanQueryStateResult& q);
    void sendEnd(const QString& taskJson);

    KozuMfpClinet& m_session;
    const Op m_op;
    KozuMfpScanStartParam* const m_param;
    QVector<QString>& m_files;
    const QString m_dir;
    std::unique_ptr<KozuMfpScanStartResult> m_start;  // single scan only
    QString m_lastState;
};
