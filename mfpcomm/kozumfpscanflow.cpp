/*
 * Carries one scan operation through its stages: start() opens the task on the device, poll() asks
 * for its state until something decides it, and fetch() receives the files one at a time and
 * places them in the output folder. start() and poll() either let the caller go on to the next
 * stage or give it what to return. The operation kind selects the log texts and the branches in
 * which single and continuous scans differ. The session's link must be held through LinkHold for
 * the whole operation. The session also carries the cancel flag and the start record that later
 * continuous steps need.
 */
#include "kozumfpscanflow.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <climits>

#include "kozuflavour.h"
#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozumfpframe.h"
#include "kozumfpparams.h"
#include "kozumfpprotocol.h"
#include "kozumfpreplyfile.h"
#include "kozumfpscannaming.h"
#include "kozumfpscanstore.h"
#include "kozumfpscantiming.h"
#include "kozumfpstalereplies.h"
#include "kozumfptransportchoice.h"
#include "kozuutil.h"

namespace {

using kozu::kDeviceTypeTavik;

// State words are compared exactly, case included. A word outside this set, such as the empty one
// of an unreadable reply, goes to unknownState().
const QLatin1String kStateQueued("QUEUED");
const QLatin1String kStateStarted("STARTED");
const QLatin1String kStateScanned("SCANNED");
const QLatin1String kStateFinished("FINISHED");
const QLatin1String kStateCanceled("CANCELED");
const QLatin1String kStateError("ERROR");
const QLatin1String kNoOriginalPaper("no original paper");

// The texts in which the four operations differ.
struct OpTexts {
    const char* cancelSeen;
    const char* queryFailed;
    spdlog::level::level_enum queryFailedLevel;  // off: debug output only
    const char* statPrefix;
    const char* canceledDebug;
    const char* canceledWarn;
    const char* errorInfo;
    // Opens a Description the caller receives. unknownCancelDescription and getFileFailedPrefix
    // also end up in the returned record, while the other texts are only logged.
    const char* errorPrefix;
    const char* unknownWarn;   // reply type, reply JSON
    const char* unknownCheck;  // the query result's JSON
    const char* unknownCancelType;
    const char* unknownOperationFailed;
    const char* unknownCancelDescription;
    const char* unknownMsg;
    const char* getFileFailed;
    const char* getFileFailedPrefix;
    const char* getFileResultMsg;
    const char* fileNameDebug;
};

// The four tables are filled by position. Nearly every field is a const char*, so two swapped
// lines would still compile; a field added to OpTexts needs its line at the same place in each
// table.
constexpr OpTexts kSingleTexts{
    "do cacel scan task",
    "query scan task fail",
    spdlog::level::warn,
    "stat=",
    "scan file 已取消扫描",
    "scan file cacel",
    "state error then exit",
    "scan error state:",
    "scan fail ret ori recv msgtype is {} json is  {} ",
    "scan fail ret unkown check {}",
    "scan query get cacel msgtype",
    "scan query get errorcode is  OperationFailed",
    "usb cacel scan",
    "scan query get msg unkown",
    "scanGetfileResponse request ret null",
    "state: ",
    "",
    "scan file name is ",
};

constexpr OpTexts kContinueStartTexts{
    "ScanFile ContinueStart do cacel scan task",
    "ScanFile ContinueStart query scan task fail",
    spdlog::level::err,
    "ScanFileContinueStart stat=",
    "ScanFileContinueStart 已取消扫描",
    "ScanFileContinueStart cacel",
    "ScanFile ContinueStart state error then exit",
    "scan fail ScanFile ContinueStart state:",
    "scan ContinueStart fail ret ori recv msgtype is {} json is  {} ",
    "scan ContinueStart fail ret unkown check {}",
    "scan ContinueStart query get cacel msgtype",
    "scan ContinueStart query get errorcode is  OperationFailed",
    "usb scan continue start",
    "scan ContinueStart query get msg unkown",
    "ScanFile ContinueStart request fail",
    "ScanFile ContinueStart state: ",
    "ScanFile ContinueStart get file result msg ",
    "file name is ",
};

constexpr OpTexts kContinueTexts{
    "ScanFile Continue do cacel scan task",
    "ScanFile Continue query scan task fail",
    spdlog::level::off,
    "ScanFileContinue stat=",
    "ScanFileContinue 已取消扫描",
    "ScanFileContinue cacel",
    "ScanFile Continue state error then exit",
    "scan fail ScanFile Continue state:",
    "scan Continue fail ret ori recv msgtype is {} json is  {} ",
    "scan Continue fail ret unkown check {}",
    "scan Continue query get cacel msgtype",
    "scan Continue query get errorcode is  OperationFailed",
    "usb scan continue",
    "scan Continue query get msg unkown",
    "ScanFileContinue scanGetfileResponse request fail",
    "ScanFile Continue state: ",
    "ScanFile Continue get file result msg ",
    "ScanFile Continue file name is ",
};

constexpr OpTexts kContinueEndTexts{
    "ScanEnd do cacel scan task",
    "ScanEnd query scan task fail",
    spdlog::level::off,
    "ScanFileContinueEnd stat=",
    "ScanFileContinueEnd 已取消扫描",
    "ScanFileContinueEnd cacel",
    "state error then exit",
    "scan fail state:",
    "ScanFileContinueEnd fail ret ori recv msgtype is {} json is  {} ",
    "ScanFileContinueEnd fail ret unkown check {}",
    "ScanFileContinueEnd query get cacel msgtype",
    "ScanFileContinueEnd query get errorcode is  OperationFailed",
    "usb scan continue end",
    "ScanFileContinueEnd query get msg unkown",
    "ScanEnd scanGetfileResponse request fail",
    "ScanEnd state: ",
    "ScanEnd get file result msg ",
    "ScanEnd file name is ",
};

const OpTexts& textsOf(KozuMfpScanFlow::Op op) {
    switch (op) {
        case KozuMfpScanFlow::Op::Single:
            return kSingleTexts;
        case KozuMfpScanFlow::Op::ContinueStart:
            return kContinueStartTexts;
        case KozuMfpScanFlow::Op::Continue:
            return kContinueTexts;
        case KozuMfpScanFlow::Op::ContinueEnd:
            break;
    }
    return kContinueEndTexts;
}

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString errText(int code) {
    return KozuMfpProtoCol::GetErrDescription(KozuMfpErrCode(code));
}

}  // namespace

// Waits until no other operation uses the session's link, then marks it busy. The mutex is held
// only for the flag, not for the scan: CancelScan() must be able to lock it while a scan runs, to
// leave its request in m_cancelHandover. A second LinkHold on the same thread would wait for
// itself.
KozuMfpScanFlow::LinkHold::LinkHold(KozuMfpClinet& session) : m_session(session) {
    std::unique_lock<std::mutex> lock(session.m_linkMutex);
    session.m_linkFree.wait(lock, [&session] { return !session.m_linkBusy; });
    session.m_linkBusy = true;
    m_held = true;
}

KozuMfpScanFlow::LinkHold::~LinkHold() {
    if (!m_held) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_session.m_linkMutex);
        m_session.m_linkBusy = false;
    }
    // All waiters are woken because different conditions share m_linkFree: other LinkHolds wait
    // for the free link, CancelScan() for its answer or the end of the scan.
    m_session.m_linkFree.notify_all();
}

// The flow works on the caller's record and file list, which have to outlive it. param must not be
// null: start() and fetch() use it unchecked.
KozuMfpScanFlow::KozuMfpScanFlow(KozuMfpClinet& session, Op op, KozuMfpScanStartParam* param,
                                 QVector<QString>& files, const QString& dir)
    : m_session(session), m_op(op), m_param(param), m_files(files), m_dir(dir) {}

std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::libraryResult(int code,
                                                                     const QString& description,
                                                                     const QString& details) {
    // An empty text does not parse, so IsReplyRead() stays false and IsSuccess() is false for each
    // record built here, whatever the code.
    auto result = std::make_unique<KozuMfpGetFileResult>(QString());
    result->ErrorCode = code;
    result->Description = description;
    result->ErrorDetails = details;
    return result;
}

const KozuMfpScanStartResult& KozuMfpScanFlow::startResult() const {
    // The single scan keeps its start record in the flow. The continuous start keeps it in the
    // session, since ScanFileContinue() and ScanFileContinueEnd() run with flows of their own and
    // may need its TaskId. Valid only after start() has kept a record.
    return m_op == Op::Single ? *m_start : *m_session.m_pendingScanStart;
}

// Sends the start request and returns null when the task is started, otherwise the failure to hand
// to the caller. Replies of another type are passed over by reading on, so the request itself goes
// out once.
std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::start() {
    const bool single = m_op == Op::Single;
    const quint16 sent = KozuMfpMsgScanStart;
    KozuMfpMessage startMessage(sent, m_param->ToJson());

    Reply reply(m_session.Request(&startMessage));
    // An empty reply with the cancel flag up is taken as an exchange the cancel cut short, not as
    // a device that failed to answer.
    if (!reply && m_session.m_cancel.load()) {
        return cancelExit();
    }
    if (!reply) {
        if (single) {
            KOZU_COMM_INFO("ScanFile scanStartResponse ret null");
            return libraryResult(KozuMfpErrScanStart, QString(), "ScanFile do ScanStart ret null");
        }
        KOZU_COMM_TRACE().noquote().nospace() << "ScanFile ContinueStart scanStartResponse is "
                                              << "nullptr";
        KOZU_COMM_WARN("ScanFile ContinueStart scanStartResponse is  ret null");
        return libraryResult(KozuMfpErrScanStart, QString(),
                             "ScanFileContinueStart do ScanStart ret null");
    }

    // Parses a reply into the record startResult() refers to. The old record is destroyed, so a
    // reference taken before a call to keep() is no longer usable after it.
    auto keep = [&](const QString& json) {
        auto read = std::make_unique<KozuMfpScanStartResult>(json);
        if (single) {
            m_start = std::move(read);
        } else {
            m_session.m_pendingScanStart = std::move(read);
        }
    };
    if (!single && m_session.m_pendingScanStart) {
        KOZU_COMM_TRACE() << "del startScanResponseContinue";
    }
    // The record is kept before the reply's type is checked, because the loop below reads its
    // ErrorCode to recognise a busy device.
    keep(reply->json);

    bool reread = false;
    // With a limit of N in kMaxStaleReplies, up to N further reads are made: stale runs from 0,
    // and a mismatched reply that finds it at N ends the attempt. The log counts that reply too,
    // hence stale + 1.
    for (int stale = 0; reply->type != KozuMfpMsgScanStart; ++stale) {
        if (single) {
            KOZU_COMM_TRACE().noquote().nospace()
                << "scanStartRequst send type is " << sent << " recv type is " << reply->type;
            KOZU_COMM_WARN("scanStartRequst send type not same recv type then loop recv data");
            KOZU_COMM_WARN("scanStartRequst send msg type is {} recv msgtype is json data is {}",
                           sent, reply->json);
        } else {
            KOZU_COMM_TRACE().noquote().nospace() << "ScanFile ContinueStart send type is " << sent
                                                  << " recv type is " << reply->type;
            KOZU_COMM_WARN(
                "ScanFile ContinueStart send type not same recv type then loop recv data");
            KOZU_COMM_WARN(
                "ScanFile ContinueStart send msg type is {} recv msgtype is {} json data is {}",
                sent, reply->type, reply->json);
        }
        // A busy reply ends the reading. After the wait nothing is sent again: the reply's type
        // still differs, so the block after the loop is skipped and the ErrorCode branch returns
        // the busy code to the caller.
        if (startResult().ErrorCode == KozuMfpErrDeviceBusy) {
            if (single) {
                KOZU_COMM_WARN("scanStartRequst device busy do wait");
            } else {
                KOZU_COMM_WARN("ScanFile ContinueStart  device busy do wait");
            }
            KozuUtil::SleepMs(kozu::scantiming::busyWaitMs());
            break;
        }
        if (stale >= kozu::stale::kMaxStaleReplies) {
            KOZU_COMM_ERROR("scan start: {} replies of another type, giving up", stale + 1);
            reply.reset();
        } else {
            reply = rereadStart(startMessage);
        }
        if (!reply) {
            if (single) {
                KOZU_COMM_TRACE().noquote().nospace() << "ScanFile scanStartResponse is "
                                                      << "nullptr";
                KOZU_COMM_WARN("only read data ret null");
                return libraryResult(KozuMfpErrScanStart, QString(),
                                     "ScanFile do ScanStart fail loop read data");
            }
            KOZU_COMM_WARN("ScanFile ContinueStart only read data ret null");
            return libraryResult(KozuMfpErrScanStart, QString(),
                                 "ScanFile ContinueStart read ret null");
        }
        reread = true;
    }
    if (reply->type == KozuMfpMsgScanStart) {
        if (single) {
            KOZU_COMM_TRACE().noquote().nospace()
                << "send type is " << sent << " recv type is " << reply->type;
            KOZU_COMM_WARN("scan do start send type and recv type is same break");
        } else {
            KOZU_COMM_WARN("ScanFile ContinueStart send type and recv type is same break");
        }
        // Until here the record holds the first, mismatched reply; the start reply read later has
        // to replace it before the task id is used.
        if (reread) {
            keep(reply->json);
        }
        if (single) {
            KOZU_COMM_WARN("strat scan ret json is {}", startResult().ToJson());
        }
    }

    const KozuMfpScanStartResult& started = startResult();
    if (started.ErrorCode != 0) {
        if (single) {
            KOZU_COMM_INFO("scan fail get status ret {}", started.ToJson());
        } else {
            KOZU_COMM_TRACE().noquote().nospace()
                << "ScanFile ContinueStart get status ret " << started.ErrorCode << " "
                << started.Description;
        }
        auto result = std::make_unique<KozuMfpGetFileResult>(reply->json);
        if (result->ErrorDetails.isEmpty()) {
            result->ErrorDetails = single ? QStringLiteral("do ScanStart ret not ok")
                                          : QStringLiteral("do ScanFileContinueStart ret not ok");
        }
        return result;
    }
    if (!started.IsReplyRead()) {
        // A start reply that is not a JSON object names no task: it must not
        // be taken as a started scan.
        KOZU_COMM_ERROR("scan start reply is not readable: {}", reply->json);
        return libraryResult(KozuMfpErrScanStart, errText(KozuMfpErrScanStart),
                             single ? QStringLiteral("ScanFile do ScanStart reply not readable")
                                    : QStringLiteral("ScanFileContinueStart reply not readable"));
    }
    return nullptr;
}

// Reads the next reply without sending the start request again. A kDeviceTypeTavik device on a
// libusb link outside Windows has a read call of its own; the other cases share RequestOnlyRead()
// and differ only in what they log.
KozuMfpScanFlow::Reply KozuMfpScanFlow::rereadStart(const KozuMfpMessage& startMessage) {
    const bool single = m_op == Op::Single;
    const bool tavik = m_session.deviceType() == kDeviceTypeTavik;
    if (!kozu::kWindowsBuild && tavik && m_session.isLibusbLink()) {
        if (single) {
            KOZU_COMM_WARN("tavik linux usb noly read");
        } else {
            KOZU_COMM_WARN("tavikLinuxUsbOnlyRead read data");
        }
        QByteArray out;
        unsigned short type = 0;
        return Reply(
            m_session.tavikLinuxUsbOnlyRead(out, KozuMfpClinet::kTavikUsbOnlyReadLimit, type));
    }
    if (tavik) {
        if (single) {
            KOZU_COMM_WARN("tavik noly read");
        } else {
            KOZU_COMM_WARN("tavik net read data");
        }
    } else if (single) {
        KOZU_COMM_WARN("usb noly read");
    } else {
        KOZU_COMM_WARN("read data");
    }
    KozuMfpMessage message = startMessage;
    return Reply(m_session.RequestOnlyRead(&message));
}

// Sleeps one polling interval in short steps so that a cancel ends the wait early. The time left
// is taken from the clock, not from a count of steps, so sleeps that run long do not add up: with
// 30 ms left and a step of 100 ms it sleeps 30.
void KozuMfpScanFlow::waitPolling() {
    const int total = kozu::scantiming::pollIntervalMs();
    QElapsedTimer clock;
    clock.start();
    while (!m_session.m_cancel.load()) {
        const qint64 left = total - clock.elapsed();
        if (left <= 0) {
            break;
        }
        KozuUtil::SleepMs(int(qMin<qint64>(left, kozu::scantiming::kCancelCheckMs)));
    }
}

// Exit for a cancel flag seen by the scan: builds the cancel record for the scan's caller, then
// sends the cancel another thread may have left in m_cancelHandover. That thread gets the device's
// answer through CancelScan(); the two results are separate.
std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::cancelExit() {
    const OpTexts& t = textsOf(m_op);
    KOZU_COMM_ERROR("{}", t.cancelSeen);
    auto result = libraryResult(KozuMfpErrCancel, QString(), "usb do cacel scan");
    // Lowered here as well as in sendCancel(): without a pending handover nothing is sent, and a
    // flag left up would stop the next operation that checks it.
    m_session.m_cancel = false;
    m_session.serveCancelHandover();
    return result;
}

std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::cancelIfAsked() {
    if (!m_session.m_cancel.load()) {
        return nullptr;
    }
    return cancelExit();
}

// Null when the folder passes the check. Run before a start or continue request so that no page is
// scanned that has nowhere to go, and again by fetch() when the store gives no receive folder.
std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::folderFailure(const QString& dir) {
    const kozu::FolderProblem problem = kozu::outputFolderProblem(dir);
    if (problem.kind == KozuMfpFolderOk) {
        return nullptr;
    }
    KOZU_COMM_ERROR("output folder unusable, no scan started: {}", problem.text);
    auto result =
        libraryResult(KozuMfpErrOutputFolder, errText(KozuMfpErrOutputFolder), problem.text);
    result->FolderProblem = problem.kind;
    return result;
}

// Explains a failed write after the fact. The folder is checked anew, and storeError refines the
// answer in two cases: when the folder works again, or when it is merely reported as not writable.
// A folder that is now missing keeps its own kind and text. An error number of 0 counts as not
// writable.
std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::storeFailure(const QString& dir,
                                                                    int storeError) {
    kozu::FolderProblem problem = kozu::outputFolderProblem(dir);
    const KozuMfpFolderProblem seen =
        storeError != 0 ? kozu::folderProblemOf(storeError) : KozuMfpFolderNotWritable;
    if (problem.kind == KozuMfpFolderOk) {
        // The folder takes a small file again (the failed one is gone): the
        // failed write tells why. The folder exists, so an error about a
        // missing path concerns the exchange's own file.
        problem.text = QStringLiteral("%1 cannot take the received file").arg(dir);
        // Example: the error maps to KozuMfpFolderMissing although the folder has just passed the
        // check; the caller is told KozuMfpFolderNotWritable. Kinds other than these two are
        // passed on as seen.
        problem.kind = seen == KozuMfpFolderMissing || seen == KozuMfpFolderNotAFolder
                           ? KozuMfpFolderNotWritable
                           : seen;
    } else if (problem.kind == KozuMfpFolderNotWritable) {
        problem.kind = seen;
    }
    KOZU_COMM_ERROR("output folder failed during reception: {} (error {})", problem.text,
                    storeError);
    auto result =
        libraryResult(KozuMfpErrOutputFolder, errText(KozuMfpErrOutputFolder), problem.text);
    result->FolderProblem = problem.kind;
    return result;
}

// Picks out replies in which the file's name, not the folder, is at fault. It returns null for
// every other reply, which fetch() then tests for a store failure. A refused rename counts only if
// the folder itself passes the check.
std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::nameFailure(const QString& dir,
                                                                   const KozuMfpMessage& reply) {
    QString problem;
    if (kozu::replyfile::isFailure(reply, kozu::replyfile::kBadFileName)) {
        problem = QStringLiteral(
                      "the device's file name is empty, leads out of the folder, holds control "
                      "characters or is longer than %1 bytes")
                      .arg(kozu::frame::kMaxFileNameBytes);
    } else if (kozu::replyfile::isFailure(reply, kozu::replyfile::kRenameFailed) &&
               kozu::outputFolderProblem(dir).kind == KozuMfpFolderOk) {
        // The file arrived whole and the folder takes files: only the name
        // was refused.
        problem = QStringLiteral("%1 does not take the file name the device gave").arg(dir);
    } else {
        return nullptr;
    }
    KOZU_COMM_ERROR("device file name unusable: {}", problem);
    return libraryResult(KozuMfpErrDeviceFileName, errText(KozuMfpErrDeviceFileName), problem);
}

// Chooses between the name and the folder when a received file could not be placed. The name is
// blamed only for one of the three error numbers below and only with a working folder: EINVAL with
// a missing folder goes to storeFailure(), and so does a full disk (ENOSPC) in any folder.
std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::placeFailure(const QString& dir,
                                                                    int systemError) {
    const bool nameRefused =
        systemError == ENAMETOOLONG || systemError == EINVAL || systemError == EILSEQ;
    if (!nameRefused || kozu::outputFolderProblem(dir).kind != KozuMfpFolderOk) {
        return storeFailure(dir, systemError);
    }
    const QString problem =
        QStringLiteral("%1 does not take the file name the device gave").arg(dir);
    KOZU_COMM_ERROR("device file name unusable: {}", problem);
    return libraryResult(KozuMfpErrDeviceFileName, errText(KozuMfpErrDeviceFileName), problem);
}

// The reply is only traced, and a missing one is no failure here; poll() sees the effect in the
// states that follow.
void KozuMfpScanFlow::sendEnd(const QString& taskJson) {
    KozuMfpMessage end(KozuMfpMsgScanEnd, taskJson);
    const Reply reply(m_session.Request(&end));
    KOZU_COMM_TRACE().noquote().nospace() << "SCANNED:" << (reply ? reply->json : QString());
}

// Asks for the task's state until something decides it. There are three outcomes: finished is set
// and the files can be fetched; a result is there to hand to the caller; or neither, when a query
// got no reply, in which case the scan methods return a null pointer.
KozuMfpScanFlow::PollOutcome KozuMfpScanFlow::poll(const QString& taskJson, bool waitFirst,
                                                   const QString& modeType) {
    const OpTexts& t = textsOf(m_op);
    const bool gq = modeType.toUpper().contains(QLatin1String("GQ"));
    KozuMfpMessage query(KozuMfpMsgScanState, taskJson);
    PollOutcome outcome;
    if (waitFirst) {
        waitPolling();
    }
    for (;;) {
        if (m_session.m_cancel.load()) {
            outcome.result = cancelExit();
            return outcome;
        }
        Reply reply(m_session.Request(&query));
        if (!reply && m_session.m_cancel.load()) {
            outcome.result = cancelExit();  // the query was cut short by the cancel
            return outcome;
        }
        if (!reply) {
            KOZU_COMM_TRACE().noquote() << u(t.queryFailed);
            if (t.queryFailedLevel != spdlog::level::off) {
                KOZU_COMM_LOG(t.queryFailedLevel, "{}", t.queryFailed);
            }
            return outcome;
        }
        const KozuMfpScanQueryStateResult q(reply->json);
        m_lastState = q.State;
        if (m_op == Op::Single) {
            KOZU_COMM_TRACE().noquote().nospace() << "scan query recv:" << reply->json;
        }
        KOZU_COMM_TRACE().noquote().nospace()
            << u(t.statPrefix) << q.State << " src=" << q.OriginalSource << " cnt=" << q.PageCount
            << " " << q.FileCreationStatus;

        bool waitNext = true;
        if (q.State == kStateFinished) {
            outcome.finished = true;
            return outcome;
        } else if (q.State == kStateCanceled) {
            KOZU_COMM_TRACE().noquote() << u(t.canceledDebug);
            KOZU_COMM_WARN("{}", t.canceledWarn);
            outcome.result = libraryResult(KozuMfpErrCancel, errText(KozuMfpErrCancel), QString());
            return outcome;
        } else if (q.State == kStateStarted) {
            KOZU_COMM_TRACE() << "已启动";
        } else if (q.State == kStateScanned) {
            // SCANNED with a page count of 0 decides nothing: the loop waits and asks again.
            if (q.PageCount > 0) {
                // Without NextScanDialog the end message goes out at once, in every operation; the
                // loop then goes on until the device reports a deciding state.
                if (!m_param->NextScanDialog) {
                    sendEnd(taskJson);
                } else if (m_op == Op::Single) {
                    KOZU_COMM_TRACE() << "SCANNED: continue";
                } else if (m_op == Op::ContinueEnd) {
                    if (gq) {
                        // The GQ modes send no end message from here, and the next query follows
                        // without a pause.
                        waitNext = false;
                    } else {
                        sendEnd(taskJson);
                    }
                } else {
                    if (m_op == Op::Continue) {
                        KOZU_COMM_TRACE() << "scan continue";
                    }
                    // Not a breakdown but the expected end of a paging step: the code tells the
                    // caller that a page is scanned and that a continue or end step is due.
                    outcome.result = libraryResult(KozuMfpErrScanContinue,
                                                   errText(KozuMfpErrScanContinue), QString());
                    return outcome;
                }
            }
        } else if (q.State == kStateQueued) {
            KOZU_COMM_TRACE() << "wait.....";
        } else if (q.State == kStateError) {
            KOZU_COMM_INFO("{}", t.errorInfo);
            int code = KozuMfpErrSystem;
            if (m_op == Op::Single) {
                KOZU_COMM_ERROR("err msg Description: {} ErrorDetails: {}", q.Description,
                                q.ErrorDetails);
                if (q.Description == kNoOriginalPaper) {
                    code = KozuMfpErrNoOriginal;
                }
            }
            outcome.result =
                libraryResult(code,
                              u(t.errorPrefix) + q.State + " msg" + q.Description + " " +
                                  q.ErrorDetails + " " + QString::number(q.PageCount),
                              QString());
            return outcome;
        } else {
            outcome.result = unknownState(reply, q);
            return outcome;
        }
        reply.reset();
        if (waitNext) {
            waitPolling();
        }
    }
}

// Ends the polling on a state word poll() does not know. The reply's type decides: a cancel reply
// gives KozuMfpErrCancel, whatever its ErrorCode, and any other gives KozuMfpErrUnknown with the
// reply's texts packed into Description.
std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::unknownState(
    const Reply& reply, const KozuMfpScanQueryStateResult& q) {
    const OpTexts& t = textsOf(m_op);
    // fmt::runtime is needed because the format comes from a table, so its placeholders are not
    // checked at build time: unknownWarn must fit two arguments, unknownCheck one.
    KOZU_COMM_WARN(fmt::runtime(t.unknownWarn), reply->type, reply->json);
    const QString unknown =
        QStringLiteral("msg unkown scan task Description:%1 ErrorDetails:%2 State:%3")
            .arg(q.Description, q.ErrorDetails, q.State);
    KOZU_COMM_INFO("{}", unknown);
    KOZU_COMM_INFO(fmt::runtime(t.unknownCheck), q.ToJson());
    if (reply->type == KozuMfpMsgScanCancel) {
        KOZU_COMM_WARN("{}", t.unknownCancelType);
        if (q.ErrorCode == KozuMfpErrOperationFailed) {
            KOZU_COMM_WARN("{}", t.unknownOperationFailed);
        }
        return libraryResult(KozuMfpErrCancel, u(t.unknownCancelDescription), QString());
    }
    KOZU_COMM_WARN("{}", t.unknownMsg);
    return libraryResult(KozuMfpErrUnknown,
                         "state " + q.State + " " + q.Description + " " + q.ErrorDetails + " " +
                             unknown + " " + QString::number(q.PageCount),
                         QString());
}

namespace {

// Puts the session's scan folder back when the fetch ends.
class ScanFolderRestore {
public:
    ScanFolderRestore(KozuMfpClinet& session, const QString& folder)
        : m_session(session), m_folder(folder) {}
    // Runs on every return from fetch(), so no exit leaves the session pointing at the receive
    // folder.
    ~ScanFolderRestore() { m_session.setScanFolder(m_folder); }
    ScanFolderRestore(const ScanFolderRestore&) = delete;
    ScanFolderRestore& operator=(const ScanFolderRestore&) = delete;

private:
    KozuMfpClinet& m_session;
    QString m_folder;
};

}  // namespace

// Each round requests one file into the store's receive folder, checks the reply, gives the file
// its final name and adds its path to the caller's list. The record returned on success is that of
// the last file, with FileName set to the stored path. After a failure the list still names the
// files stored before it.
std::unique_ptr<KozuMfpGetFileResult> KozuMfpScanFlow::fetch(const QString& fileName) {
    const OpTexts& t = textsOf(m_op);
    const bool single = m_op == Op::Single;
    KOZU_COMM_WARN("query state ret finish do get file data");

    KozuMfpGetFileParam getFile(QStringLiteral("{}"));
    getFile.FileName = fileName;
    KozuMfpMessage request(KozuMfpMsgGetFile, getFile.ToJson());

    kozu::ScanFileStore store(m_dir);
    // Declared after the store and so destroyed before it: the session is off the receive folder
    // by the time the store goes away.
    const ScanFolderRestore restore(m_session, m_dir);
    const auto rule = single ? kozu::scannaming::Rule::Single : kozu::scannaming::Rule::Continuous;
    auto fetchFailed = [&]() {
        if (single) {
            KOZU_COMM_WARN("{}", t.getFileFailed);
        } else {
            KOZU_COMM_TRACE().noquote() << u(t.getFileFailed);
        }
        return libraryResult(
            KozuMfpErrGetFile, QString(),
            u(t.getFileFailedPrefix) + m_lastState + " scan finish do get file fail");
    };

    std::unique_ptr<KozuMfpGetFileResult> last;
    int stored = 0;        // files stored by this call
    qint64 announced = 0;  // files the device said the task has, 0: not said
    // Every way out once files were stored: fewer than announced is a
    // failure of its own, with the received files kept and listed.
    auto endWith = [&](std::unique_ptr<KozuMfpGetFileResult> result) {
        // Example: 3 files announced and 2 stored when a request fails gives
        // KozuMfpErrPagesMissing with "received 2 of 3 files" and FileCount 3. With none stored,
        // or none announced, the given result passes through.
        if (stored > 0 && stored < announced) {
            KOZU_COMM_ERROR("scan ended with {} of the {} files the device announced", stored,
                            announced);
            auto missing =
                libraryResult(KozuMfpErrPagesMissing, errText(KozuMfpErrPagesMissing),
                              QStringLiteral("received %1 of %2 files").arg(stored).arg(announced));
            missing->FileName = m_files.isEmpty() ? QString() : m_files.last();
            missing->FileCount = quint64(announced);
            return missing;
        }
        return result;
    };
    for (;;) {
        // A cancel bypasses endWith(), so it is reported as a cancel and not as missing pages.
        if (auto cancelled = cancelIfAsked()) {
            return cancelled;  // the files stored so far stay listed
        }
        const QString receive = store.receiveFolder();
        if (receive.isEmpty()) {
            if (auto unusable = folderFailure(m_dir)) {
                return unusable;
            }
            return endWith(fetchFailed());
        }
        m_session.setScanFolder(receive);
        const Reply reply(m_session.Request(&request));
        if (!reply && m_session.m_cancel.load()) {
            return cancelExit();
        }
        if (reply && reply->type != KozuMfpMsgGetFile) {
            // A failure of the exchange (a file cut short, a name refused) or
            // a reply to something else: no file came.
            KOZU_COMM_ERROR("get file got a reply of type {} instead: {}", reply->type,
                            reply->json);
        }
        if (auto refused = reply ? nameFailure(m_dir, *reply) : nullptr) {
            // The device's name for the file is unusable: its fault, not the
            // folder's. The files stored before it stay listed.
            return refused;
        }
        if (reply && kozu::replyfile::isStoreFailure(*reply)) {
            // The file came but could not be stored: the folder's fault, not
            // the device's. The files stored before it stay listed.
            return storeFailure(m_dir, reply->storeError);
        }
        if (!reply || reply->type != KozuMfpMsgGetFile) {
            return endWith(fetchFailed());
        }

        auto r = std::make_unique<KozuMfpGetFileResult>(reply->json);
        // The total is the files already stored plus those left: FileCount 3 at the first file
        // gives 0 + 3, FileCount 2 at the second gives 1 + 2, again 3. The maximum is kept so that
        // a lower later count cannot hide a missing file, and the cut at INT_MAX keeps the
        // conversion to a signed type in range.
        if (r->IsReplyRead() && r->ErrorCode == 0 && r->FileCount > 0) {
            // "FileCount": the files left, this one included.
            announced = qMax(
                announced, qint64(stored) + qint64(qMin<quint64>(r->FileCount, quint64(INT_MAX))));
        }
        const QString deviceName = r->FileName;
        // An unparsed reply has ErrorCode 0 and would pass as a good one without the second test.
        const bool errorReply = r->ErrorCode != 0 || !r->IsReplyRead();
        // An empty name is an end mark only in the end step; for the other operations the tests on
        // the next line deal with it.
        const bool endMark = !errorReply && m_op == Op::ContinueEnd && deviceName.isEmpty();
        // The reply alone is not enough: the name must be a bare file name, tested before the
        // store looks for it, and the file must really have arrived in the receive folder.
        const bool received = !errorReply && !endMark && kozu::frame::isPlainBaseName(deviceName) &&
                              store.hasReceived(deviceName);
        if (endMark) {
            KOZU_COMM_WARN("not get file name break");
            return endWith(std::move(last));
        }
        if (!received) {
            if (errorReply && single) {
                KOZU_COMM_WARN("get file err msg {}", reply->json);
            } else if (errorReply) {
                KOZU_COMM_TRACE().noquote().nospace() << u(t.getFileResultMsg) << r->Description;
            } else {
                KOZU_COMM_WARN("get file reply brought no file: {}", reply->json);
            }
            // A reply without a file after earlier ones can simply be the end of the task, so the
            // last good record goes through endWith() below; no file at all is a failure.
            if (stored == 0) {
                if (single) {
                    KOZU_COMM_WARN("not get file");
                }
                const QString text = errText(KozuMfpErrNoFileMade);
                const QString description = single && kozu::kWindowsBuild
                                                ? QStringLiteral("%1 %2").arg(r->Description, text)
                                                : text;
                return libraryResult(KozuMfpErrNoFileMade, description, QString());
            }
            if (single) {
                KOZU_COMM_WARN("get file size is {}", m_files.size());
            }
            return endWith(std::move(last));
        }

        if (single) {
            KOZU_COMM_TRACE().noquote().nospace()
                << u(t.fileNameDebug) << deviceName << " then del server file";
            KOZU_COMM_INFO("get one file finish and name is {}", deviceName);
        } else {
            KOZU_COMM_TRACE().noquote().nospace() << u(t.fileNameDebug) << deviceName;
        }
        const QString wanted =
            kozu::scannaming::finalName(m_param->FileName, deviceName, m_param->FileFormat, rule);
        if (single) {
            KOZU_COMM_INFO("need create file name is {}", m_dir + "/" + wanted);
        }
        const kozu::ScanFileStore::Placement placed = store.place(deviceName, wanted);
        if (single) {
            KOZU_COMM_WARN("scanned file rename {} ret {}", placed.destination, placed.renamed);
        }
        if (!placed.placed) {
            // The folder took the file under no name: a failure, never a
            // success with a page missing. The files stored before it stay
            // listed.
            return placeFailure(m_dir, placed.systemError);
        }
        KOZU_COMM_TRACE().noquote().nospace() << "scanned file:" << placed.path;

        r->FileName = placed.path;
        m_files.append(placed.path);
        ++stored;
        // Both end tests are read before r is moved into last, which leaves r null. A FileCount of
        // 0 is no end: the loop asks again until a reply brings no file.
        const bool lastFile = r->FileCount == 1;
        // FileSize is never read from the reply, so this end test stays open.
        const bool sizeEnd = r->FileSize == 1;
        last = std::move(r);
        if (lastFile) {
            KOZU_COMM_TRACE() << "finish....";
            return endWith(std::move(last));
        }
        if (sizeEnd) {
            return endWith(std::move(last));
        }
    }
}
