// The scan of the Tavik family: after the scan start the files are asked for
// at once; in multi-file mode one request brings a stream of files.
#include <QDebug>
#include <QFile>

#include <climits>
#include <functional>
#include <memory>
#include <utility>

#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozumfpframe.h"
#include "kozumfpparams.h"
#include "kozumfpprotocol.h"
#include "kozumfpreplyfile.h"
#include "kozumfpscanflow.h"
#include "kozumfpscannaming.h"
#include "kozumfpscanstore.h"
#include "kozumfptavikstream.h"

namespace {

// Rounds of one scan (files and device-button replies). A device that never
// ends its scan must not keep the caller for ever.
constexpr int kMaxTavikRounds = 100000;
const QLatin1String kCanceledMark("Canceled");
// Reply type (0x8308 on the wire) of a scan stopped at the device's cancel button.
constexpr quint16 kButtonCancelType = 0x0308;

std::unique_ptr<KozuMfpGetFileResult> resultOf(int code, const QString& description,
                                               const QString& details) {
    auto result = std::make_unique<KozuMfpGetFileResult>(QString());
    result->ErrorCode = code;
    result->Description = description;
    result->ErrorDetails = details;
    return result;
}

constexpr const char* kStreamBroken = "tavik stream broke after a file";

// Puts the session's scan folder back when the scan ends.
class FolderRestore {
public:
    FolderRestore(KozuMfpClinet& session) : m_session(session), m_folder(session.scanFolder()) {}
    ~FolderRestore() { m_session.setScanFolder(m_folder); }
    FolderRestore(const FolderRestore&) = delete;
    FolderRestore& operator=(const FolderRestore&) = delete;

private:
    KozuMfpClinet& m_session;
    QString m_folder;
};

// Runs a step when it leaves scope.
class AtExit {
public:
    explicit AtExit(std::function<void()> step) : m_step(std::move(step)) {}
    ~AtExit() { m_step(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    std::function<void()> m_step;
};

}  // namespace

KozuMfpGetFileResult* KozuMfpClinet::ScanFileTavikModle(KozuMfpScanStartResult start,
                                                        KozuMfpScanStartParam* param,
                                                        QVector<QString>& files) {
    KOZU_COMM_INFO("tavik scan file");
    tavikEndStream();
    m_tavikBroken = false;
    m_tavikLinkEnded = false;
    setScanTaskID(start.TaskId);
    if (param->FileName.isEmpty()) {
        param->FileName = QStringLiteral("temp");
    }
    KozuMfpGetFileParam getFile(QStringLiteral("{}"));
    getFile.FileName = start.FileName;
    KozuMfpMessage request(KozuMfpMsgGetFile, getFile.ToJson());
    KOZU_COMM_INFO("scan file name is {}", start.FileName);

    const FolderRestore restore(*this);
    kozu::ScanFileStore store(m_scanFolder);
    const QString folder = m_scanFolder;
    // Declared after the store: a file of the stream that has begun to
    // arrive goes before the store clears its folder.
    const AtExit streamEnd([this] { tavikEndStream(); });
    const int firstOfScan = files.size();
    std::unique_ptr<KozuMfpGetFileResult> last;
    int stored = 0;
    qint64 announced = 0;  // files the device said the scan has, 0: not said

    // Files of this scan leave the disk and the caller's list.
    auto dropFiles = [&]() {
        for (int i = firstOfScan; i < files.size(); ++i) {
            const bool removed = QFile::remove(files.at(i));
            KOZU_COMM_INFO("del scan remp file {} {}", files.at(i), removed);
        }
        files.resize(firstOfScan);
    };
    // Every failure once files were stored: fewer than announced is a
    // failure of its own, with the received files kept and listed.
    auto failure = [&](int code, const QString& description, const QString& details) {
        tavikEndStream();
        if (stored > 0 && stored < announced) {
            KOZU_COMM_ERROR("tavik scan ended with {} of the {} files the device announced", stored,
                            announced);
            auto missing = resultOf(
                KozuMfpErrPagesMissing, KozuMfpProtoCol::GetErrDescription(KozuMfpErrPagesMissing),
                QStringLiteral("received %1 of %2 files").arg(stored).arg(announced));
            missing->FileName = files.last();
            missing->FileCount = quint64(announced);
            return missing.release();
        }
        return resultOf(code, description, details).release();
    };
    // The device ended the scan.
    auto finished = [&]() {
        if (stored == 0) {
            tavikEndStream();
            return resultOf(KozuMfpErrNoFileMade,
                            KozuMfpProtoCol::GetErrDescription(KozuMfpErrNoFileMade), QString())
                .release();
        }
        if (stored < announced) {
            return failure(KozuMfpErrGetFile, QString(), QString());
        }
        tavikEndStream();
        return last.release();
    };
    // The stream broke (the receive road opened the link anew, or no reply
    // came): the device is told the scan ends here.
    auto streamFailed = [&](const QString& description, const QString& details) {
        tavikCancelTask();
        return failure(KozuMfpErrGetFile, description, details);
    };
    // `replyUnread`: the cancel cut a request short before its reply came.
    auto cancelled = [&](bool replyUnread) {
        KOZU_COMM_WARN("tavik scan cancelled by the client");
        // Cleared first: a set flag would end the exchanges that follow.
        m_cancel = false;
        if (replyUnread || m_lastMessageType == kozu::tavik::kNextFileBegun) {
            // The stream may still come: it is dropped, never read as the
            // reply to what follows.
            tavikResetLink();
        }
        // The cancel message is the caller's CancelScan: when one waits on
        // another thread, its cancel is sent now.
        serveCancelHandover();
        dropFiles();
        tavikEndStream();
        return resultOf(KozuMfpErrCancel, QString(), QStringLiteral("tavik scan cancelled"))
            .release();
    };

    for (int counter = 1;; ++counter) {
        KOZU_COMM_TRACE() << "tavik get file";
        if (m_cancel.load()) {
            return cancelled(false);
        }
        if (counter > kMaxTavikRounds) {
            KOZU_COMM_ERROR("tavik scan: {} rounds without an end", kMaxTavikRounds);
            tavikResetLink();
            return failure(KozuMfpErrGetFile, QString(), QStringLiteral("tavik scan does not end"));
        }
        const QString receive = store.receiveFolder();
        if (receive.isEmpty()) {
            tavikResetLink();
            return failure(KozuMfpErrGetFile, QString(),
                           QStringLiteral("tavik scan cannot store its files"));
        }
        setScanFolder(receive);

        std::unique_ptr<KozuMfpMessage> reply;
        if (m_lastMessageType == kozu::tavik::kNextFileBegun) {
            KOZU_COMM_INFO("tavik multi scan start get the {} file", counter);
            reply.reset(tavikMutiGetNextFiledata(&request));
        } else {
            if (m_lastMessageType == 0) {
                KOZU_COMM_INFO("tavik do get file {}", counter);
            }
            reply.reset(Request(&request));
        }
        const bool brokenAfter = std::exchange(m_tavikBroken, false);
        const bool linkEndedAfter = std::exchange(m_tavikLinkEnded, false);
        if (m_cancel.load()) {
            return cancelled(!reply);
        }
        if (!reply) {
            KOZU_COMM_INFO("scanGetfileResponse request ret null");
            // A late reply must not be read as the next one.
            tavikResetLink();
            return streamFailed(QStringLiteral("scan fail ret null "),
                                QStringLiteral("get file over time"));
        }

        auto result = std::make_unique<KozuMfpGetFileResult>(reply->json);
        // A failure of the exchange (type 0) or a reply that does not read is
        // never a file.
        if (reply->type == 0 || !result->IsReplyRead() || result->ErrorCode != 0) {
            KOZU_COMM_INFO("tavik get file fail ret ori json is {}", reply->json);
            KOZU_COMM_INFO("get file fail result code {} msg {} err details {}", result->ErrorCode,
                           result->Description, result->ErrorDetails);
            int code = result->ErrorCode;
            QString description = result->Description;
            QString details = result->ErrorDetails;
            if (code == 0 || (reply->json.isEmpty() && description.isEmpty())) {
                KOZU_COMM_INFO("tavik get file json is empty set err unkown");
                code = KozuMfpErrGetFile;
                if (reply->type == 0) {
                    details = reply->json;
                }
            }
            auto refused = KozuMfpScanFlow::nameFailure(folder, *reply);
            if (!refused && kozu::replyfile::isStoreFailure(*reply)) {
                // The file came but the folder did not take it: the folder's
                // fault, told as on the common road. The files stored before
                // it stay listed.
                tavikCancelTask();
                tavikEndStream();
                return KozuMfpScanFlow::storeFailure(folder, reply->storeError).release();
            }
            if (refused) {
                // A name no file can be stored under: the device's fault,
                // told as such (as on the common road) also after files that
                // came whole; those stay listed.
                tavikCancelTask();
                tavikEndStream();
                KOZU_COMM_INFO("tavik get file fail ret {}", refused->ErrorCode);
                return refused.release();
            }
            if (reply->type != 0 && description.contains(kCanceledMark)) {
                KOZU_COMM_INFO("tavik scan is cancel set errcode msgtype is {}", m_lastMessageType);
                dropFiles();
                tavikEndStream();
                KOZU_COMM_INFO("tavik get file fail ret {}", KozuMfpErrCancel);
                return resultOf(KozuMfpErrCancel, QString(), details).release();
            }
            // A broken stream (type 0) was dropped by the receive road,
            // which opened the link anew.
            tavikCancelTask();
            KOZU_COMM_INFO("tavik get file fail ret {}", code);
            return failure(code, description, details);
        }

        KOZU_COMM_TRACE().noquote().nospace() << "tavik scan get file ret " << result->ToJson();
        const QString deviceName = result->FileName;
        const bool received =
            kozu::frame::isPlainBaseName(deviceName) && store.hasReceived(deviceName);
        if (received) {
            if (result->FileCount > 0) {
                // "FileCount": the files left, this one included.
                announced =
                    qMax(announced, qint64(stored) +
                                        qint64(qMin<quint64>(result->FileCount, quint64(INT_MAX))));
            }
            KOZU_COMM_INFO("tavik scan src file path is {}", receive + "/" + deviceName);
            const QString wanted =
                kozu::scannaming::tavikFinalName(param->FileName, deviceName, m_multiScan, counter);
            const kozu::ScanFileStore::Placement placed = store.place(deviceName, wanted);
            KOZU_COMM_INFO("tavik rename file ret {} file path is {}", placed.renamed,
                           placed.destination);
            if (!placed.placed) {
                // The folder took the file under no name: the scan fails
                // with the files stored before it listed, and what of the
                // stream still comes is dropped.
                if (m_lastMessageType == kozu::tavik::kNextFileBegun) {
                    tavikResetLink();
                }
                tavikCancelTask();
                tavikEndStream();
                return KozuMfpScanFlow::placeFailure(folder, placed.systemError).release();
            }
            result->FileName = placed.path;
            files.append(placed.path);
            KOZU_COMM_INFO("push {}", counter);
            ++stored;
        }
        if (brokenAfter) {
            // The file is whole, but the stream broke right after it.
            const bool lastOfSingle = !m_multiScan && received && result->FileCount == 1;
            if (received) {
                last = std::move(result);
            }
            if (linkEndedAfter && lastOfSingle) {
                // The link ended where the device would have closed the reply
                // of the last file: a single-file scan ends with that file, and
                // every file came whole. (A multi-file scan ends only with the
                // device's end frame.)
                KOZU_COMM_WARN("tavik link ended after the last file");
                KOZU_COMM_INFO("tavik scan finish....");
                break;
            }
            return streamFailed(QString(), QLatin1String(kStreamBroken));
        }
        const bool button = reply->type == kButtonCancelType && result->PartId == 0 && !received;

        if (m_multiScan) {
            KOZU_COMM_INFO("tavik multi scan check is last file.... msgtype is {}",
                           m_lastMessageType);
            KOZU_COMM_INFO("msgType is {} json is {}", reply->type, reply->json);
            if (received) {
                last = std::move(result);
            }
            if (m_lastMessageType == kozu::tavik::kStreamEnded) {
                KOZU_COMM_INFO("tavik multi scan get file finsih exit");
                break;
            }
            KOZU_COMM_INFO("tavik multi scan not finish");
            if (button) {
                KOZU_COMM_INFO("tavik scan part id is 0 and scan size is {}",
                               last ? last->FileSize : 0);
                KOZU_COMM_INFO(
                    "tavik physical button cacel scan cacel not get file data then read last "
                    "data");
                tavikDropFrame();
            } else if (!received) {
                return finished();
            }
            continue;
        }
        const bool lastFile = result->FileCount == 1;
        if (received) {
            last = std::move(result);
        } else if (!button) {
            return finished();
        }
        if (lastFile && received) {
            KOZU_COMM_INFO("tavik scan finish....");
            break;
        }
    }
    return finished();
}
