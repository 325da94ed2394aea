/*
 * Plays a scanner: it reads a profile of how to behave and runs scan tasks by it. answer() turns
 * each request into a plan, mostly one frame with a JSON body, while a get-file request for a
 * Tavik task becomes a stream of frames. Tasks follow no clock: state queries move them on through
 * advance(). produce() makes the files on a thread of its own from copied values, and collect()
 * takes the result over on the calling thread. The sender reports a stream's end through
 * streamDone(), which cancel() depends on.
 */
#include "simscanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <chrono>

#include "simframe.h"
#include "simtaskcommon.h"

namespace kozusim {

namespace {

constexpr int kErrBusy = 3;
constexpr int kErrFileNotExist = 6;
constexpr int kErrTaskNotFound = 12;
constexpr int kErrTaskNotChanged = 13;
constexpr int kErrScanParam = 254;
constexpr int kErrCanceled = 9;
constexpr quint16 kWireTavikFile = 0x8305;
constexpr quint16 kWireButtonCancel = 0x8308;
constexpr quint16 kWireStreamEnd = 0x8309;
// Write pieces of one slow reply at most (the rest goes at once).
constexpr int kMaxReplyPieces = 100000;

const char* const kStateQueued = "QUEUED";
const char* const kStateStarted = "STARTED";
const char* const kStateScanned = "SCANNED";
const char* const kStateFinished = "FINISHED";
const char* const kStateCanceled = "CANCELED";
const char* const kStateError = "ERROR";

enum class Format { Jpeg, Tiff, Pdf };

using Break = ScannerProfile::Tavik::Break;

// Fills a local and copies it at the end, so *out keeps its old value on failure. The error text
// has to be empty on entry, since the first check uses that to see whether a message is still
// needed.
bool parseBreak(const QJsonValue& value, Break* out, QString* error) {
    const QJsonObject object = value.toObject();
    if (!value.isObject() ||
        !checkKeys(object, {"file", "at", "part", "byte", "fileBytes", "how", "announce"},
                   "\"breakAt\"", error)) {
        // An unknown key has been reported by checkKeys(); the general message is for a value that
        // is no object at all.
        if (error->isEmpty()) {
            *error = "\"breakAt\" must be an object";
        }
        return false;
    }
    Break b;
    b.set = true;
    // What a command without "at" or "how" gets: a cut within a part, by closing.
    QString at = QStringLiteral("part");
    QString how = QStringLiteral("close");
    if (!readInt(object, "file", 1, kMaxPages, &b.file, error) ||
        !readInt(object, "part", 1, kMaxPolls, &b.part, error) ||
        !readInt(object, "byte", 0, kMaxTavikPartBytes, &b.byte, error) ||
        !readInt(object, "fileBytes", 0, kMaxTavikPartBytes, &b.fileBytes, error) ||
        !readInt(object, "announce", 0, 0x7FFFFFFF, &b.announce, error) ||
        !readText(object, "at", &at, error) || !readText(object, "how", &how, error)) {
        return false;
    }
    if (at == QLatin1String("part")) {
        b.at = Break::At::Part;
    } else if (at == QLatin1String("end")) {
        b.at = Break::At::End;
    } else if (at == QLatin1String("after")) {
        b.at = Break::At::After;
    } else {
        *error = "\"at\" must be \"part\", \"end\" or \"after\"";
        return false;
    }
    if (how == QLatin1String("close")) {
        b.how = Break::How::Close;
    } else if (how == QLatin1String("reset")) {
        b.how = Break::How::Reset;
    } else if (how == QLatin1String("stall")) {
        b.how = Break::How::Stall;
    } else if (how == QLatin1String("badTrailer")) {
        b.how = Break::How::BadTrailer;
    } else {
        *error = "\"how\" must be \"close\", \"reset\", \"stall\" or \"badTrailer\"";
        return false;
    }
    *out = b;
    return true;
}

}  // namespace

// Starts from a fresh profile, so a command replaces the old one entirely and whatever it leaves
// out returns to its default. *profile is written only after everything was accepted. "cmd", "seq"
// and "enable" are allowed but not read here.
bool parseScannerProfile(const QJsonObject& command, ScannerProfile* profile, QString* error) {
    static const QSet<QString> keys{"cmd",         "seq",          "enable",      "pages",
                                    "queuedPolls", "startedPolls", "jpegQuality", "fileNames",
                                    "endWith",     "startError",   "tavik",       "blankPages"};
    if (!checkKeys(command, keys, "\"scanner\"", error)) {
        return false;
    }
    ScannerProfile p;
    // 0 pages is a valid scan that ends with no files; 0 polls makes a phase pass within a single
    // query.
    if (!readInt(command, "pages", 0, kMaxPages, &p.pages, error) ||
        !readInt(command, "queuedPolls", 0, kMaxPolls, &p.queuedPolls, error) ||
        !readInt(command, "startedPolls", 0, kMaxPolls, &p.startedPolls, error) ||
        !readInt(command, "jpegQuality", 1, 100, &p.jpegQuality, error)) {
        return false;
    }
    if (command.contains("blankPages")) {
        if (!command.value("blankPages").isBool()) {
            *error = "\"blankPages\" must be true or false";
            return false;
        }
        p.blankPages = command.value("blankPages").toBool();
    }
    if (command.contains("fileNames")) {
        if (!command.value("fileNames").isArray()) {
            *error = "\"fileNames\" must be a list of texts";
            return false;
        }
        for (const QJsonValue& name : command.value("fileNames").toArray()) {
            if (!name.isString()) {
                *error = "\"fileNames\" must be a list of texts";
                return false;
            }
            // Names go by position: the first is for file 1. produce() makes up names for files
            // beyond the end of the list.
            p.fileNames << name.toString();
        }
    }
    if (command.contains("endWith")) {
        const QJsonObject end = command.value("endWith").toObject();
        if (!command.value("endWith").isObject() ||
            !checkKeys(end, {"state", "description", "details", "atQuery"}, "\"endWith\"", error)) {
            if (error->isEmpty()) {
                *error = "\"endWith\" must be an object";
            }
            return false;
        }
        p.endWith.set = true;
        if (!readText(end, "state", &p.endWith.state, error) ||
            !readText(end, "description", &p.endWith.description, error) ||
            !readText(end, "details", &p.endWith.details, error) ||
            !readInt(end, "atQuery", 1, kMaxPolls, &p.endWith.atQuery, error)) {
            return false;
        }
        // The state is the one part required, because it becomes the text that state queries
        // report for the ended task.
        if (p.endWith.state.isEmpty()) {
            *error = "\"endWith\" needs \"state\"";
            return false;
        }
    }
    if (command.contains("startError")) {
        const QJsonObject start = command.value("startError").toObject();
        if (!command.value("startError").isObject() ||
            !checkKeys(start, {"code", "description", "details"}, "\"startError\"", error)) {
            if (error->isEmpty()) {
                *error = "\"startError\" must be an object";
            }
            return false;
        }
        p.startError.set = true;
        if (!readInt(start, "code", -0x7FFFFFFF, 0x7FFFFFFF, &p.startError.code, error) ||
            !readText(start, "description", &p.startError.description, error) ||
            !readText(start, "details", &p.startError.details, error)) {
            return false;
        }
    }
    if (command.contains("tavik")) {
        const QJsonObject tavik = command.value("tavik").toObject();
        if (!command.value("tavik").isObject() ||
            !checkKeys(
                tavik,
                {"multi", "partBytes", "buttonCancelAfter", "badTrailer", "pieceBytes", "pauseMs",
                 "announceFiles", "canceledAfter", "breakAt", "startFileBytes", "statesFileSize"},
                "\"tavik\"", error)) {
            if (error->isEmpty()) {
                *error = "\"tavik\" must be an object";
            }
            return false;
        }
        p.tavik.set = true;
        // toBool() would quietly give its default for a text or a number, so the kind is tested
        // first.
        if (tavik.contains("multi") && !tavik.value("multi").isBool()) {
            *error = "\"multi\" must be true or false";
            return false;
        }
        p.tavik.multi = tavik.value("multi").toBool(false);
        if (tavik.contains("statesFileSize") && !tavik.value("statesFileSize").isBool()) {
            *error = "\"statesFileSize\" must be true or false";
            return false;
        }
        p.tavik.statesFileSize = tavik.value("statesFileSize").toBool(true);
        // A part has at least 2 bytes because tavikGetFile() may split a full last part into
        // partBytes - 1 and 1; with 1 byte the first of these would be empty. For the two "After"
        // values -1 means never and 0 means before the first file.
        if (!readInt(tavik, "partBytes", 2, kMaxTavikPartBytes, &p.tavik.partBytes, error) ||
            !readInt(tavik, "buttonCancelAfter", -1, kMaxPages, &p.tavik.buttonCancelAfter,
                     error) ||
            !readInt(tavik, "badTrailer", 0, kMaxPolls, &p.tavik.badTrailer, error) ||
            !readInt(tavik, "pieceBytes", 0, kMaxTavikPartBytes, &p.tavik.pieceBytes, error) ||
            !readInt(tavik, "pauseMs", 0, kMaxPauseMs, &p.tavik.pauseMs, error) ||
            !readInt(tavik, "announceFiles", 0, kMaxPages, &p.tavik.announceFiles, error) ||
            !readInt(tavik, "canceledAfter", -1, kMaxPages, &p.tavik.canceledAfter, error) ||
            !readInt(tavik, "startFileBytes", 0, kMaxTavikPartBytes, &p.tavik.startFileBytes,
                     error)) {
            return false;
        }
        if (tavik.contains("breakAt") &&
            !parseBreak(tavik.value("breakAt"), &p.tavik.breakAt, error)) {
            return false;
        }
    }
    *profile = p;
    return true;
}

// One scan from its start until it is evicted. It keeps its own copy of the profile, so a new
// profile affects later tasks only, and it owns its folder on disk.
struct ScanTaskTable::Task {
    // The order matters: isActive() takes everything up to Producing as running, so a new phase
    // must go on the right side of it.
    enum class Phase { Queued, Started, Scanned, Producing, Finished, Ended };

    // What the background job hands back. `files` counts only when `ok` is true; otherwise `error`
    // says why.
    struct Produced {
        bool ok = false;
        QString error;
        QVector<FileEntry> files;
    };

    ~Task() {
        // The job must be told to stop and waited for before the folder goes, or it could write
        // into a folder that is being removed. valid() is tested because waiting on a future
        // without a result is undefined.
        stop->store(true);
        if (production.valid()) {
            production.wait();
        }
        if (!folder.isEmpty()) {
            QDir(folder).removeRecursively();
        }
    }

    bool isActive() const { return phase <= Phase::Producing; }

    QString state() const {
        switch (phase) {
            case Phase::Queued:
                return kStateQueued;
            case Phase::Started:
                return kStateStarted;
            case Phase::Scanned:
            // Making files has no state text of its own: the client still reads SCANNED and learns
            // the difference from "FileCreationStatus".
            case Phase::Producing:
                return kStateScanned;
            case Phase::Finished:
                return kStateFinished;
            case Phase::Ended:
                break;
        }
        // An ended task reports CANCELED, ERROR or whatever text the profile's "endWith" gave.
        return endedState;
    }

    int number = 0;
    QString id;
    QString fileBase;
    QString folder;
    ScannerProfile profile;
    Format format = Format::Jpeg;
    QString extension;
    PageSpec spec;
    int pagesPerFile = 0;
    bool continuous = false;
    QString source;
    QString compression;

    Phase phase = Phase::Queued;
    // Queries already spent in the present phase, set back to 0 on entering Started; `queries`
    // counts all of them and is what "atQuery" is compared with.
    int phasePolls = 0;
    int queries = 0;
    int pageCount = 0;
    // An end request came before the pages were scanned; advance() then starts the files as soon
    // as they are.
    bool endRequested = false;
    QString endedState;
    QString description;
    QString details;

    // Shared, because the job keeps its own reference to the flag and reads it from the other
    // thread.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    std::future<Produced> production;
    QVector<FileEntry> files;
    // Files handed out so far, and so also the index of the next one in `files`.
    int fetched = 0;
    // The last state and page count sent as an event, by which emitState() drops repeats.
    QString reported;
    // A Tavik get-file stream is being written, or one stopped before its
    // end: the task still takes a cancel.
    bool streaming = false;
    bool streamCut = false;
};

ScanTaskTable::ScanTaskTable(EventSink events) : m_events(std::move(events)) {}

ScanTaskTable::~ScanTaskTable() = default;

ReplyPlan ScanTaskTable::answer(quint16 requestType, quint16 sendType, const QByteArray& json,
                                int conn) {
    // Kept for the events that the methods below emit while they handle this request.
    m_conn = conn;
    // Unreadable JSON gives an empty object, so its fields read as empty text, 0 or false and each
    // method handles them as missing.
    const QJsonObject request = QJsonDocument::fromJson(json).object();
    if (requestType == kTypeScanGetFile) {
        Task* task = fileTask(request.value("FileName").toString());
        // The task's own profile decides, not the current one: a task started as Tavik is still
        // sent as a stream after the profile has changed.
        if (task != nullptr && task->profile.tavik.set) {
            return tavikGetFile(request, sendType);
        }
    }
    QJsonObject body;
    QString filePath;
    switch (requestType) {
        case kTypeScanStart:
            body = start(request);
            break;
        case kTypeScanQuery:
            body = query(request);
            break;
        case kTypeScanEnd:
            body = end(request);
            break;
        case kTypeScanContinue:
            body = next(request);
            break;
        case kTypeScanCancel:
            body = cancel(request);
            break;
        // Everything not named above is handled as a get-file request, so the caller must pass
        // scan request types only.
        default:
            body = getFile(request, &filePath);
            break;
    }
    OutFrame frame;
    frame.type = quint16(requestType + kReplyBit);
    frame.sendType = sendType;
    frame.json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Only getFile() sets the path. The frame carries the path and size, not the contents; they
    // are read while the reply is being sent.
    if (!filePath.isEmpty()) {
        frame.filePath = filePath;
        frame.fileSize = QFileInfo(filePath).size();
    }
    // No path is set here, so ReplyStream fills this file part with the byte pattern. The test is
    // on the type, so a refused start gets the part as well.
    if (requestType == kTypeScanStart && m_profile.tavik.set &&
        m_profile.tavik.startFileBytes > 0) {
        // A device whose scan start reply brings a file part of its own.
        frame.fileSize = m_profile.tavik.startFileBytes;
    }
    ReplyPlan plan;
    plan.frames.append(frame);
    return plan;
}

// Gives null for an unknown id, which includes a task evicted since.
ScanTaskTable::Task* ScanTaskTable::find(const QString& taskId) {
    for (const auto& task : m_tasks) {
        if (task->id == taskId) {
            return task.get();
        }
    }
    return nullptr;
}

// start() refuses a new task while one is active, so there is at most one to find.
ScanTaskTable::Task* ScanTaskTable::active() {
    for (const auto& task : m_tasks) {
        if (task->isActive()) {
            return task.get();
        }
    }
    return nullptr;
}

// Checks in the order a client sees them: the profile's forced error, the format, the page
// settings, then whether the device is busy. A bad parameter is therefore reported even while
// another scan runs, and no refused start uses up a task number.
QJsonObject ScanTaskTable::start(const QJsonObject& request) {
    if (m_profile.startError.set) {
        return errorBody(m_profile.startError.code, m_profile.startError.description,
                         m_profile.startError.details);
    }
    auto task = std::make_shared<Task>();
    const QString format = request.value("FileFormat").toString();
    if (format == QLatin1String("jpeg") || format == QLatin1String("jpg")) {
        task->format = Format::Jpeg;
        task->extension = "jpg";
    } else if (format == QLatin1String("tiff") || format == QLatin1String("tif")) {
        task->format = Format::Tiff;
        task->extension = "tif";
    } else if (format == QLatin1String("pdf")) {
        task->format = Format::Pdf;
        task->extension = "pdf";
    } else {
        return errorBody(kErrScanParam, "scan parameter error",
                         QStringLiteral("FileFormat %1 is not supported").arg(format));
    }
    QString error;
    if (!pageSpecFor(request.value("OriginalSize").toString(), request.value("Resolution").toInt(),
                     request.value("ColorMode").toString(), &task->spec, &error)) {
        return errorBody(kErrScanParam, "scan parameter error", error);
    }
    if (active() != nullptr) {
        return errorBody(kErrBusy, "device busy", "another scan task is running");
    }
    task->number = m_nextNumber++;
    // Task 7 gets the id "SIM0007-" with eight random hex digits after it, and the file base
    // "SCAN0007".
    task->id = QStringLiteral("SIM%1-%2")
                   .arg(task->number, 4, 10, QLatin1Char('0'))
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    task->fileBase = QStringLiteral("SCAN%1").arg(task->number, 4, 10, QLatin1Char('0'));
    task->folder = m_files.filePath(task->id);
    task->profile = m_profile;
    task->spec.blank = m_profile.blankPages;
    // A missing or negative count becomes 0, which produce() reads as all pages in one file.
    task->pagesPerFile = qMax(0, request.value("PagesPerFile").toInt());
    task->continuous = request.value("NextScanDialog").toBool();
    task->source = request.value("OriginalSource").toString();
    task->compression = request.value("Compression").toString();
    m_tasks.append(task);
    // Called while the new task is still Queued and so active: it cannot be the one removed, even
    // if it finishes a few lines below.
    evict();
    if (task->profile.tavik.set && !task->continuous) {
        // No state queries follow a single scan: the pages are scanned and
        // the files made right away. A continuous scan is asked about page by
        // page like any other; only its files come as a stream.
        task->phase = Task::Phase::Started;
        task->pageCount = task->profile.pages;
        // produce() divides by the pages per file, which for TIFF and PDF can be the page count
        // itself, so a scan of 0 pages must not get there.
        if (task->pageCount > 0) {
            produce(*task);
        } else {
            task->phase = Task::Phase::Finished;
        }
    }
    emitState(*task, m_conn);

    QJsonObject body = okBody();
    body.insert("TaskType", 1);
    body.insert("TaskId", task->id);
    // The client asks for the files by this name; fileTask() compares it with fileBase.
    body.insert("FileName", task->fileBase);
    body.insert("PagesPerFile", task->pagesPerFile);
    return body;
}

// Moves a task by one state query. With 2 queued polls and 1 started poll the queries answer
// QUEUED, QUEUED, STARTED, SCANNED. From Scanned a query leads nowhere: the task waits for end(),
// or for next() if it is continuous.
void ScanTaskTable::advance(Task& task) {
    ++task.queries;
    const ScannerProfile::EndWith& endWith = task.profile.endWith;
    // Checked before the phases, so the ending applies whichever active phase the task is in. A
    // task that finished earlier keeps its result.
    if (task.isActive() && endWith.set && task.queries >= endWith.atQuery) {
        task.description = endWith.description;
        task.details = endWith.details;
        endTask(task, endWith.state);
        return;
    }
    switch (task.phase) {
        case Task::Phase::Queued:
            if (task.phasePolls < task.profile.queuedPolls) {
                ++task.phasePolls;
                return;
            }
            task.phase = Task::Phase::Started;
            task.phasePolls = 0;
            // Goes on in the same query: with no queued and no started polls the first query
            // already answers SCANNED.
            [[fallthrough]];
        case Task::Phase::Started: {
            if (task.phasePolls < task.profile.startedPolls) {
                ++task.phasePolls;
                return;
            }
            // A continuous scan adds one page per round, and next() starts another round; any
            // other scan gets all its pages at once.
            const int scanned = task.continuous ? 1 : task.profile.pages;
            if (task.pageCount + scanned == 0) {
                task.phase = Task::Phase::Finished;  // nothing to make files of
                return;
            }
            task.pageCount += scanned;
            task.phase = Task::Phase::Scanned;
            // The end request was answered earlier, while there was nothing to make files of yet,
            // and is carried out now.
            if (task.endRequested) {
                produce(task);
            }
            return;
        }
        case Task::Phase::Producing:
            collect(task);
            return;
        default:
            return;
    }
}

QJsonObject ScanTaskTable::query(const QJsonObject& request) {
    const QString id = request.value("TaskId").toString();
    Task* task = find(id);
    if (task == nullptr) {
        QJsonObject body = errorBody(kErrTaskNotFound, "task not found");
        body.insert("State", "");
        body.insert("TaskId", id);
        body.insert("PageCount", 0);
        return body;
    }
    // The task moves first and is described afterwards, so the reply shows the state that this
    // very query brought about.
    advance(*task);
    emitState(*task, m_conn);
    // The code stays 0 for an ended task too: the request itself succeeded, and the ending is told
    // by "State", the description and the details.
    QJsonObject body =
        errorBody(0, task->phase == Task::Phase::Ended ? task->description : QString(),
                  task->phase == Task::Phase::Ended ? task->details : QString());
    body.insert("State", task->state());
    body.insert("TaskId", task->id);
    body.insert("PageCount", task->pageCount);
    body.insert("OriginalSource", task->source);
    body.insert("FileCreationStatus", task->phase == Task::Phase::Producing  ? "creating"
                                      : task->phase == Task::Phase::Finished ? "done"
                                                                             : "none");
    return body;
}

QJsonObject ScanTaskTable::end(const QJsonObject& request) {
    const QString id = request.value("TaskId").toString();
    // An empty id means the running task, as in next() and cancel().
    Task* task = id.isEmpty() ? active() : find(id);
    if (task == nullptr) {
        return errorBody(kErrTaskNotFound, "task not found");
    }
    // Files are made at once if the pages are there, else the wish is noted for advance(). For a
    // task already making files, finished or ended the request changes nothing and is still
    // answered as done.
    if (task->phase == Task::Phase::Scanned) {
        produce(*task);
    } else if (task->phase == Task::Phase::Queued || task->phase == Task::Phase::Started) {
        task->endRequested = true;
    }
    emitState(*task, m_conn);
    return okBody();
}

QJsonObject ScanTaskTable::next(const QJsonObject& request) {
    const QString id = request.value("TaskId").toString();
    Task* task = id.isEmpty() ? active() : find(id);
    if (task == nullptr) {
        return errorBody(kErrTaskNotFound, "task not found");
    }
    // Another page can be asked for only between pages of a continuous scan; before SCANNED, or
    // once the files are being made, the state is returned in the details.
    if (task->phase != Task::Phase::Scanned || !task->continuous) {
        return errorBody(kErrTaskNotChanged, "task not changed",
                         QStringLiteral("task is %1").arg(task->state()));
    }
    // Goes back to Started and not to Queued, so the queued polls are not repeated. pageCount
    // stays, so the next round takes it from 1 to 2.
    task->phase = Task::Phase::Started;
    task->phasePolls = 0;
    emitState(*task, m_conn);
    return okBody();
}

QJsonObject ScanTaskTable::cancel(const QJsonObject& request) {
    // A Tavik task still has files to send after it finished scanning.
    auto sending = [](const Task& task) {
        return task.profile.tavik.set && task.phase == Task::Phase::Finished &&
               (task.fetched < task.files.size() || task.streaming || task.streamCut);
    };
    const QString id = request.value("TaskId").toString();
    Task* task = id.isEmpty() ? active() : find(id);
    // Without an id and without an active task, the search runs from the newest task back to one
    // that is still sending.
    for (int i = m_tasks.size() - 1; id.isEmpty() && task == nullptr && i >= 0; --i) {
        if (sending(*m_tasks.at(i))) {
            task = m_tasks.at(i).get();
        }
    }
    if (task == nullptr) {
        return errorBody(kErrTaskNotFound, "task not found");
    }
    if (!task->isActive() && !sending(*task)) {
        return errorBody(kErrTaskNotChanged, "task not changed",
                         QStringLiteral("task is %1").arg(task->state()));
    }
    // Stops a running job and waits for it, and empties the file list, so later get-file requests
    // for this task find nothing to send.
    endTask(*task, kStateCanceled);
    emitState(*task, m_conn);
    return okBody();
}

// Finds the task a get-file request is about. A name equal to a file base finds its task in any
// phase, even an ended one; the fallback takes finished tasks only. Null means that neither search
// found one.
ScanTaskTable::Task* ScanTaskTable::fileTask(const QString& name) {
    Task* task = nullptr;
    for (const auto& candidate : m_tasks) {
        if (!name.isEmpty() && candidate->fileBase == name) {
            task = candidate.get();
        }
    }
    if (task == nullptr) {
        // Any other name (a continuous scan asks with the caller's name or
        // none): the newest finished task.
        for (int i = m_tasks.size() - 1; i >= 0 && task == nullptr; --i) {
            if (m_tasks.at(i)->phase == Task::Phase::Finished) {
                task = m_tasks.at(i).get();
            }
        }
    }
    return task;
}

QJsonObject ScanTaskTable::getFile(const QJsonObject& request, QString* filePath) {
    Task* task = fileTask(request.value("FileName").toString());
    QJsonObject body;
    auto fileBody = [](QJsonObject base, const QString& fileName, int count, qint64 size) {
        base.insert("FileName", fileName);
        base.insert("FileCount", count);
        base.insert("PartId", 0);
        base.insert("FileSize", double(size));
        return base;
    };
    // Also the answer while files are still being made: unlike tavikGetFile(), this does not wait
    // for them.
    if (task == nullptr || task->phase != Task::Phase::Finished || task->files.isEmpty()) {
        return fileBody(errorBody(kErrFileNotExist, "file not exist"), QString(), 0, 0);
    }
    // Code 0 with an empty name and a count of 0 tells the client that it has everything, as
    // opposed to the error above.
    if (task->fetched >= task->files.size()) {
        return fileBody(okBody(), QString(), 0, 0);  // every file was sent
    }
    const FileEntry& entry = task->files.at(task->fetched);
    // Taken before the increment, so this file is included: three files are announced as 3, 2 and
    // 1.
    const int remaining = task->files.size() - task->fetched;
    // Counted when the file is handed out, not when it arrives, so a broken transfer is not
    // offered again.
    ++task->fetched;
    *filePath = entry.path;
    return fileBody(okBody(), entry.name, remaining, QFileInfo(entry.path).size());
}

// Plans the whole answer to one get-file request. With `multi` it holds all remaining files,
// otherwise the next one, each as numbered parts followed by an end frame. The cancel cases are
// decided here too, from how many files have been handed out.
ReplyPlan ScanTaskTable::tavikGetFile(const QJsonObject& request, quint16 sendType) {
    // Dereferenced without a test because answer() calls this only after the same search found a
    // task.
    Task& task = *fileTask(request.value("FileName").toString());
    const ScannerProfile::Tavik& tavik = task.profile.tavik;
    if (task.phase == Task::Phase::Producing) {
        // A single Tavik scan gets no state queries that could collect the files, so the request
        // blocks here until they are made. collect() may end the task with an error, which is why
        // the phase is looked at again below.
        task.production.wait();
        collect(task);
        emitState(task, m_conn);
    }
    ReplyPlan plan;
    // For each frame: the file it belongs to (from 1; 0: none) and its place
    // in it (a part from 1, 0 the file's end frame, -1 another frame).
    QVector<int> fileOf;
    QVector<int> partOf;
    auto add = [&](quint16 type, const QJsonObject& body, const QString& path = QString(),
                   qint64 offset = 0, qint64 size = -1, int file = 0, int part = -1) {
        OutFrame frame;
        frame.type = type;
        frame.sendType = sendType;
        frame.json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        frame.filePath = path;
        frame.fileOffset = offset;
        frame.fileSize = size;
        // Frames are counted from 1 within this reply, so a badTrailer of 0 matches none.
        if (tavik.badTrailer == plan.frames.size() + 1) {
            frame.trailer = QByteArray("\x55\x55", 2);
        }
        plan.frames.append(frame);
        fileOf.append(file);
        partOf.append(part);
    };
    auto fileBody = [&tavik](QJsonObject base, const QString& name, int count, int part,
                             qint64 size) {
        base.insert("FileName", name);
        base.insert("FileCount", count);
        base.insert("PartId", part);
        // Left out of every body when the profile says so; the client then learns the size from
        // the parts alone.
        if (tavik.statesFileSize) {
            base.insert("FileSize", double(size));
        }
        return base;
    };
    const QJsonObject endBody = okBody();
    const QJsonObject buttonBody = fileBody(okBody(), QString(), 0, 0, 0);
    const QJsonObject canceledBody =
        fileBody(errorBody(kErrCanceled, "Canceled", "scan canceled"), QString(), 0, 0, 0);

    if (task.phase == Task::Phase::Ended) {
        if (task.endedState == QLatin1String(kStateCanceled)) {
            add(kWireTavikFile, canceledBody);
        } else {
            add(kWireTavikFile,
                fileBody(errorBody(kErrFileNotExist, "file not exist", task.details), QString(), 0,
                         0, 0));
        }
        return plan;
    }
    if (task.phase != Task::Phase::Finished || task.files.isEmpty()) {
        add(kWireTavikFile,
            fileBody(errorBody(kErrFileNotExist, "file not exist"), QString(), 0, 0, 0));
        return plan;
    }
    // With a buttonCancelAfter of 0 this holds before the first file, with 2 once two files were
    // handed out, also when they went out in separate requests.
    auto buttonPressed = [&]() {
        return tavik.buttonCancelAfter >= 0 && task.fetched >= tavik.buttonCancelAfter;
    };
    auto canceledHere = [&]() {
        return tavik.canceledAfter >= 0 && task.fetched >= tavik.canceledAfter;
    };
    auto cancelTask = [&]() {
        endTask(task, kStateCanceled);
        emitState(task, m_conn);
    };
    // These checks serve cancels that fall between two requests; the same ones inside the loop
    // serve those between two files of one stream. The button comes first if both are due.
    if (buttonPressed()) {
        add(kWireButtonCancel, buttonBody);
        if (tavik.multi) {
            add(kWireStreamEnd, endBody);
        }
        cancelTask();
        return plan;
    }
    if (canceledHere()) {
        add(kWireTavikFile, canceledBody);
        cancelTask();
        return plan;
    }
    if (task.fetched >= task.files.size()) {
        add(kWireTavikFile, fileBody(okBody(), QString(), 0, 0, 0));
        return plan;
    }
    // Each pass plans one file. The loop ends after the first file without `multi`, after the last
    // file, or at a cancel, and each exit but the "canceled here" and button ones adds the stream
    // end frame.
    for (;;) {
        const FileEntry& entry = task.files.at(task.fetched);
        // "FileCount": the files left, this one included (or as many as the
        // device claims).
        const int remaining = qMax(
            1, (tavik.announceFiles > 0 ? tavik.announceFiles : task.files.size()) - task.fetched);
        ++task.fetched;
        // Counted from 1 over the whole task and not per request; this is the number that the
        // "file" of a break is compared with.
        const int number = task.fetched;
        const qint64 size = QFileInfo(entry.path).size();
        // The event carries the checksum of the real contents, so what the client received can be
        // compared with it. The file is read in 64 KiB pieces, and not at all when nobody takes
        // events.
        if (m_events) {
            QFile content(entry.path);
            quint32 crc = 0;
            if (content.open(QIODevice::ReadOnly)) {
                while (!content.atEnd()) {
                    const QByteArray piece = content.read(1 << 16);
                    crc = crc32Update(crc, piece.constData(), piece.size());
                }
            }
            m_events({{"event", "file"},
                      {"conn", m_conn},
                      {"taskId", task.id},
                      {"name", entry.name},
                      {"size", double(size)},
                      {"crc32", QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'))}});
        }
        // Parts of partBytes; the last one is always shorter than the one
        // before it.
        QVector<qint64> parts;
        // 2500 bytes in parts of 1000 give 1000, 1000 and 500. An empty file gives no parts, just
        // the end frame.
        for (qint64 at = 0; at < size; at += tavik.partBytes) {
            parts << qMin<qint64>(tavik.partBytes, size - at);
        }
        // Applies when the size is a multiple of partBytes: 2000 bytes in parts of 1000 become
        // 1000, 999 and 1. A file of exactly one full part stays as it is.
        if (parts.size() > 1 && parts.last() == tavik.partBytes) {
            parts.last() = tavik.partBytes - 1;
            parts << 1;
        }
        qint64 offset = 0;
        for (int i = 0; i < parts.size(); ++i) {
            add(kWireTavikFile, fileBody(okBody(), entry.name, remaining, i + 1, size), entry.path,
                offset, parts.at(i), number, i + 1);
            offset += parts.at(i);
        }
        // The end frame: the file's name again with part 0 and no file bytes.
        add(kWireTavikFile, fileBody(okBody(), entry.name, remaining, 0, size), QString(), 0, -1,
            number, 0);
        if (!tavik.multi) {
            add(kWireStreamEnd, endBody);
            break;
        }
        // Tested before the cancels, so one that falls due after the last file does not show in
        // this stream: with canceledAfter 2 and two files the stream ends normally and the next
        // request is answered as canceled.
        if (task.fetched >= task.files.size()) {
            add(kWireStreamEnd, endBody);
            break;
        }
        if (buttonPressed()) {
            add(kWireButtonCancel, buttonBody);
            // Clears task.files, so `entry` must not be used any more. The frames already planned
            // hold paths of their own, and the files stay on disk as long as the task exists.
            cancelTask();
            break;
        }
        if (canceledHere()) {
            add(kWireTavikFile, canceledBody);
            cancelTask();
            break;
        }
    }
    // Has to wait until all frames are planned, since the break is found by their place and its
    // offset is a sum of their sizes.
    applyBreak(task, plan, fileOf, partOf);
    if (tavik.pieceBytes > 0) {
        qint64 total = 0;
        for (const OutFrame& frame : plan.frames) {
            total += kFrameOverhead + frame.json.size() + qMax<qint64>(frame.fileSize, 0);
        }
        // Covers the reply with equal pieces: 2500 bytes in pieces of 1000 give three, the last
        // one only partly filled. At the piece limit the list just ends.
        for (qint64 at = 0; at < total && plan.split.size() < kMaxReplyPieces;
             at += tavik.pieceBytes) {
            plan.split.append({tavik.pieceBytes, tavik.pauseMs});
        }
    }
    plan.streamOf = task.id;
    // Stays set until streamDone() is called with the id in streamOf; the plans returned early
    // above carry no id and do not set it.
    task.streaming = true;
    return plan;
}

// Applies the profile's break to one frame of a finished plan. fileOf and partOf must have one
// entry for each frame, in the same order. A break whose file or part is not in this reply leaves
// the plan as it was.
void ScanTaskTable::applyBreak(const Task& task, ReplyPlan& plan, const QVector<int>& fileOf,
                               const QVector<int>& partOf) {
    using Break = ScannerProfile::Tavik::Break;
    const Break& b = task.profile.tavik.breakAt;
    if (!b.set) {
        return;
    }
    int hit = -1;
    for (int i = 0; i < plan.frames.size() && hit < 0; ++i) {
        if (fileOf.at(i) != b.file) {
            continue;
        }
        if ((b.at == Break::At::Part && partOf.at(i) == b.part) ||
            (b.at != Break::At::Part && partOf.at(i) == 0)) {
            // "end" and "after" both look for the file's end frame, marked 0; "after" then takes
            // the frame behind it, such as the stream end or the next file's first part.
            hit = b.at == Break::At::After ? i + 1 : i;
        }
    }
    if (hit < 0 || hit >= plan.frames.size()) {
        return;
    }
    OutFrame frame = plan.frames.at(hit);
    // Changes just the length written in the header; the offsets below go by the real sizes.
    if (b.announce >= 0) {
        frame.totalLength = quint32(b.announce);
    }
    if (b.how == Break::How::BadTrailer) {
        frame.trailer = QByteArray("\x55\x55", 2);
    }
    plan.frames.replace(hit, frame);
    // A bad trailer spoils the frame but lets the stream run on, so no cut is set.
    if (b.how == Break::How::BadTrailer) {
        return;
    }
    qint64 offset = plan.stray.size();
    // Adds up the frames before the hit. The fixed overhead fits because the trailers set here,
    // right or wrong, have two bytes like the normal one.
    for (int i = 0; i < hit; ++i) {
        const OutFrame& before = plan.frames.at(i);
        offset += kFrameOverhead + before.json.size() + qMax<qint64>(before.fileSize, 0);
    }
    // "fileBytes" counts from the start of the frame's file part and is capped at its size;
    // without it "byte" counts from the start of the frame, so 0 cuts right before its header.
    offset += b.fileBytes >= 0 ? kHeaderBytes + frame.json.size() +
                                     qMin<qint64>(b.fileBytes, qMax<qint64>(frame.fileSize, 0))
                               : b.byte;
    plan.cutAt = offset;
    plan.cut = b.how == Break::How::Reset   ? ReplyPlan::Cut::Reset
               : b.how == Break::How::Stall ? ReplyPlan::Cut::Stall
                                            : ReplyPlan::Cut::Close;
}

void ScanTaskTable::streamDone(const QString& taskId, bool whole) {
    if (Task* task = find(taskId)) {
        task->streaming = false;
        // Once set, streamCut stays set: a later stream that arrives whole does not undo it. An id
        // no longer in the table is ignored.
        task->streamCut = task->streamCut || !whole;
    }
}

// Starts the job that writes the task's files. pageCount must be at least 1. Everything the job
// needs is copied into locals here, because the task may change on the calling thread while it
// runs; the lambda must not use `task`.
void ScanTaskTable::produce(Task& task) {
    task.phase = Task::Phase::Producing;
    const QString folder = task.folder;
    const PageSpec spec = task.spec;
    const Format format = task.format;
    const QString extension = task.extension;
    const QString base = task.fileBase;
    const QStringList names = task.profile.fileNames;
    const int quality = task.profile.jpegQuality;
    const int pages = task.pageCount;
    // A JPEG holds one page. For the other formats 0 pages per file means all of them in one.
    const int perFile = task.format == Format::Jpeg ? 1
                        : task.pagesPerFile > 0     ? task.pagesPerFile
                                                    : pages;
    const QString compression = task.compression;
    const std::shared_ptr<std::atomic<bool>> stop = task.stop;
    task.production = std::async(std::launch::async, [=]() {
        Task::Produced out;
        if (!QDir().mkpath(folder)) {
            out.error = QStringLiteral("cannot create %1").arg(folder);
            return out;
        }
        // Rounds up: 7 pages at 3 per file make 3 files, starting at pages 1, 4 and 7 with 3, 3
        // and 1 pages.
        const int fileCount = (pages + perFile - 1) / perFile;
        for (int f = 0; f < fileCount; ++f) {
            const int first = f * perFile + 1;
            const int count = qMin(perFile, pages - f * perFile);
            FileEntry entry;
            entry.name = names.value(f, QStringLiteral("%1_%2.%3")
                                            .arg(base)
                                            .arg(f + 1, 4, 10, QLatin1Char('0'))
                                            .arg(extension));
            // The path goes by number and not by the name told to the client, so equal or odd
            // names in the profile cannot clash on disk.
            entry.path = QStringLiteral("%1/%2.%3")
                             .arg(folder)
                             .arg(f + 1, 4, 10, QLatin1Char('0'))
                             .arg(extension);
            bool ok = false;
            switch (format) {
                case Format::Jpeg:
                    ok = writeJpeg(entry.path, spec, first, quality, *stop, &out.error);
                    break;
                case Format::Tiff:
                    ok = writeTiff(entry.path, spec, first, count, compression, *stop, &out.error);
                    break;
                case Format::Pdf:
                    ok = writePdf(entry.path, spec, first, count, quality, *stop, &out.error);
                    break;
            }
            // One failed file fails the whole job; collect() then ignores the files made before
            // it.
            if (!ok) {
                return out;
            }
            out.files.append(entry);
        }
        out.ok = true;
        return out;
    });
}

void ScanTaskTable::collect(Task& task) {
    // Looks without waiting, so a query gets its answer at once and reports "creating" until the
    // job is done.
    if (task.production.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    // get() empties the future, which is why the other places test valid() before they wait.
    Task::Produced produced = task.production.get();
    if (!produced.ok) {
        task.description = "file production failed";
        task.details = produced.error;
        endTask(task, kStateError);
        return;
    }
    task.files = produced.files;
    task.phase = Task::Phase::Finished;
}

// The one way into Ended, for a cancel, a planned ending or failed production. The stop flag is
// raised before the wait so that the wait is short; the caller is blocked until the job has
// returned. The files on disk remain until the task is destroyed.
void ScanTaskTable::endTask(Task& task, const QString& state) {
    task.stop->store(true);
    if (task.production.valid()) {
        task.production.wait();
        task.production = {};
    }
    task.files.clear();
    task.phase = Task::Phase::Ended;
    task.endedState = state;
}

// Waits but does not collect: a task stays in Producing until a query or a Tavik get-file request
// takes the result.
void ScanTaskTable::waitForProduction() {
    for (const auto& task : m_tasks) {
        if (task->production.valid()) {
            task->production.wait();
        }
    }
}

void ScanTaskTable::evict() {
    while (m_tasks.size() > kMaxTasks) {
        int oldest = -1;
        for (int i = 0; i < m_tasks.size() && oldest < 0; ++i) {
            // Tasks are kept in the order they started, so the first inactive one is the oldest.
            // An active task is not removed, even if the table stays over its limit.
            if (!m_tasks.at(i)->isActive()) {
                oldest = i;
            }
        }
        if (oldest < 0) {
            return;
        }
        // Once the last reference is gone, the task's destructor deletes its folder, so its files
        // can no longer be fetched.
        m_tasks.remove(oldest);
    }
}

void ScanTaskTable::emitState(Task& task, int conn) {
    // For example "SCANNED/1". The page count is part of it, so a change of either gives an event,
    // while repeated queries with the same answer give none.
    const QString now = QStringLiteral("%1/%2").arg(task.state()).arg(task.pageCount);
    if (now == task.reported || !m_events) {
        return;
    }
    task.reported = now;
    m_events({{"event", "task"},
              {"conn", conn},
              {"taskId", task.id},
              {"state", task.state()},
              {"pageCount", task.pageCount},
              {"queries", task.queries}});
}

}  // namespace kozusim
