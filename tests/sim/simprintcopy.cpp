/*
 * Runs simulated print and copy jobs and wraps the answer to each request in one reply frame.
 * parsePrinterProfile turns a command into a profile, and a start copies the current profile into
 * its task, so a later profile changes new tasks only. answer decodes the JSON, passes it to a
 * start, query or steer step and frames the body that comes back. There is no timer: a print job
 * advances by its own state queries, a copy job by continue, end and cancel requests. emitState
 * tells the event sink about changes. staysSilent has to be asked before answer, because answer
 * counts the query.
 */
#include "simprintcopy.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include "simframe.h"
#include "simtaskcommon.h"

namespace kozusim {

namespace {

constexpr int kErrBusy = 3;
constexpr int kErrTaskNotFound = 12;
constexpr int kErrTaskNotChanged = 13;
constexpr int kErrParam = 14;
// queryPrint adds two counts of this size; at the limit the sum is 2000000, which fits an int.
constexpr int kMaxPolls = 1000000;
constexpr int kMaxPages = 100000;

const char* const kStateQueued = "QUEUED";
const char* const kStateStarted = "STARTED";
const char* const kStateFinished = "FINISHED";
const char* const kStateCanceled = "CANCELED";
// A copy job between its start and its end: the device scans originals.
const char* const kStateScanning = "SCANNING";

// Lower-case hex padded to eight digits, so 0xAB12 gives "0000ab12" and texts of equal checksums
// compare equal.
QString crcText(quint32 crc) {
    return QString::number(crc, 16).rightJustified(8, '0');
}

// An explicit null or an array under the key is refused like any other non-object. *out is already
// filled when checkKeys refuses an unknown key, so callers must not use it after false.
bool readObject(const QJsonObject& command, const char* key, const QSet<QString>& keys,
                QJsonObject* out, QString* error) {
    const QJsonValue value = command.value(key);
    if (!value.isObject()) {
        *error = QStringLiteral("\"%1\" must be an object").arg(key);
        return false;
    }
    *out = value.toObject();
    return checkKeys(*out, keys, QStringLiteral("\"%1\"").arg(key), error);
}

}  // namespace

// Works on a local profile that is copied out only at the end; after a failure *profile is as it
// was.
bool parsePrinterProfile(const QJsonObject& command, PrinterProfile* profile, QString* error) {
    static const QSet<QString> keys{"cmd",        "seq",          "enable",        "queuedPolls",
                                    "pages",      "endWith",      "silentAtQuery", "startedPolls",
                                    "startError", "stallUploadAt"};
    if (!checkKeys(command, keys, "\"printer\"", error)) {
        return false;
    }
    // Starts from the struct's defaults, not from *profile, so nothing carries over from an
    // earlier command.
    PrinterProfile p;
    // The lower bound 0 for stallUploadAt means a command cannot pass the -1 that stands for no
    // stall; only leaving the key out gives that.
    if (!readInt(command, "queuedPolls", 0, kMaxPolls, &p.queuedPolls, error) ||
        !readInt(command, "startedPolls", 0, kMaxPolls, &p.startedPolls, error) ||
        !readInt(command, "pages", 0, kMaxPages, &p.pages, error) ||
        !readInt(command, "silentAtQuery", 0, kMaxPolls, &p.silentAtQuery, error) ||
        !readInt(command, "stallUploadAt", 0, 0x7FFFFFFF, &p.stallUploadAt, error)) {
        return false;
    }
    if (command.contains("endWith")) {
        QJsonObject end;
        if (!readObject(command, "endWith", {"state", "description", "details", "code", "atQuery"},
                        &end, error)) {
            return false;
        }
        p.endWith.set = true;
        // atQuery starts at 1 because queryPrint counts a query before comparing, so the first one
        // is number 1.
        if (!readText(end, "state", &p.endWith.state, error) ||
            !readText(end, "description", &p.endWith.description, error) ||
            !readText(end, "details", &p.endWith.details, error) ||
            !readInt(end, "code", -0x7FFFFFFF, 0x7FFFFFFF, &p.endWith.code, error) ||
            !readInt(end, "atQuery", 1, kMaxPolls, &p.endWith.atQuery, error)) {
            return false;
        }
        if (p.endWith.state.isEmpty()) {
            *error = "\"endWith\" needs \"state\"";
            return false;
        }
    }
    if (command.contains("startError")) {
        QJsonObject start;
        if (!readObject(command, "startError", {"code", "description", "details"}, &start, error)) {
            return false;
        }
        p.startError.set = true;
        if (!readInt(start, "code", -0x7FFFFFFF, 0x7FFFFFFF, &p.startError.code, error) ||
            !readText(start, "description", &p.startError.description, error) ||
            !readText(start, "details", &p.startError.details, error)) {
            return false;
        }
    }
    *profile = p;
    return true;
}

// One print or copy job. It holds its own copy of the profile, and ended is final: once set, the
// state no longer changes and add may drop the task.
struct PrintCopyTable::Task {
    bool copy = false;
    QString id;
    PrinterProfile profile;
    QString state;
    int queries = 0;
    int pageCount = 0;
    int originals = 0;  // copy: originals scanned so far
    bool ended = false;
    QString description;
    QString details;
    int code = 0;
    // The state, page count and originals last sent as an event; emitState compares against it.
    QString reported;
};

PrintCopyTable::PrintCopyTable(EventSink events) : m_events(std::move(events)) {}

PrintCopyTable::~PrintCopyTable() = default;

bool PrintCopyTable::staysSilent(quint16 requestType, const QByteArray& json) {
    if (requestType != kTypePrintQuery) {
        return false;
    }
    const Task* task =
        find(QJsonDocument::fromJson(json).object().value("TaskId").toString(), false);
    // Looks one query ahead without counting it: with silentAtQuery 3 and two queries counted, 2 +
    // 1 reaches 3 and the coming query is silent.
    return task != nullptr && task->profile.silentAtQuery > 0 &&
           task->queries + 1 >= task->profile.silentAtQuery;
}

std::optional<ReplyPlan> PrintCopyTable::answer(quint16 requestType, quint16 sendType,
                                                const QByteArray& json, const ReceivedFile& file,
                                                int conn) {
    // Malformed JSON gives an empty object, so a query or copy step then looks up an empty TaskId
    // and gets "task not found".
    const QJsonObject request = QJsonDocument::fromJson(json).object();
    QJsonObject body;
    switch (requestType) {
        case kTypePrintStart:
            body = startPrint(request, file, conn);
            break;
        case kTypePrintQuery: {
            const std::optional<QJsonObject> state = queryPrint(request, conn);
            if (!state) {
                return std::nullopt;
            }
            body = *state;
            break;
        }
        case kTypeCopyStart:
            body = startCopy(conn);
            break;
        // Takes every remaining type, and steerCopy treats an unfamiliar one as cancel, so callers
        // must first filter with handles().
        default:
            body = steerCopy(requestType, request, conn);
            break;
    }
    OutFrame frame;
    frame.type = quint16(requestType + kReplyBit);
    frame.sendType = sendType;
    frame.json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    ReplyPlan plan;
    plan.frames.append(frame);
    return plan;
}

// The kind must match as well as the id: a print query naming a copy task finds nothing.
PrintCopyTable::Task* PrintCopyTable::find(const QString& taskId, bool copy) {
    for (const auto& task : m_tasks) {
        if (task->copy == copy && task->id == taskId) {
            return task.get();
        }
    }
    return nullptr;
}

// Print and copy tasks share one counter, giving ids such as PRT0001-00ab12cd and then CPY0002
// with another suffix. The random part keeps an id from an earlier run from matching, although the
// counter starts at 1 again.
QString PrintCopyTable::newId(const char* prefix) {
    return QStringLiteral("%1%2-%3")
        .arg(QLatin1String(prefix))
        .arg(m_nextNumber++, 4, 10, QLatin1Char('0'))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

void PrintCopyTable::add(std::shared_ptr<Task> task) {
    m_tasks.append(std::move(task));
    while (m_tasks.size() > kMaxPrintCopyTasks) {
        int oldest = -1;
        // Tasks are appended in start order, so the first ended one found is the earliest started
        // of those, not the first to end.
        for (int i = 0; i < m_tasks.size() && oldest < 0; ++i) {
            if (m_tasks.at(i)->ended) {
                oldest = i;
            }
        }
        // Running tasks are never dropped, so the table may grow past the limit; a later add trims
        // it once some have ended.
        if (oldest < 0) {
            return;
        }
        m_tasks.remove(oldest);
    }
}

QJsonObject PrintCopyTable::startPrint(const QJsonObject& request, const ReceivedFile& file,
                                       int conn) {
    if (m_profile.startError.set) {
        return errorBody(m_profile.startError.code, m_profile.startError.description,
                         m_profile.startError.details);
    }
    if (file.length == 0) {
        return errorBody(kErrParam, "parameter error", "print start without a document");
    }
    auto task = std::make_shared<Task>();
    task->id = newId("PRT");
    task->profile = m_profile;
    // Matches what the first query will find: without queued polls the job is started at once.
    task->state = task->profile.queuedPolls > 0 ? kStateQueued : kStateStarted;
    if (m_events) {
        // Sent before the task's first state event, so a listener learns the file's details first.
        // The length goes as a double, exact up to 2^53.
        m_events({{"event", "printJob"},
                  {"conn", conn},
                  {"taskId", task->id},
                  {"bytes", double(file.length)},
                  {"crc32", crcText(file.crc32)},
                  {"fileName", request.value("FileName").toString()},
                  {"fileFormat", request.value("FileFormate").toString()},
                  {"copies", request.value("Copies").toInt()}});
    }
    Task& added = *task;
    add(task);
    emitState(added, conn);

    QJsonObject body = okBody();
    body.insert("TaskId", added.id);
    return body;
}

// Each query moves the job one step. With queuedPolls 2 and startedPolls 3, queries 1 and 2 answer
// QUEUED, 3 to 5 STARTED, and 6 FINISHED; later queries repeat the final state.
std::optional<QJsonObject> PrintCopyTable::queryPrint(const QJsonObject& request, int conn) {
    Task* task = find(request.value("TaskId").toString(), false);
    if (task == nullptr) {
        QJsonObject body = errorBody(kErrTaskNotFound, "task not found");
        body.insert("State", "");
        body.insert("TaskId", request.value("TaskId").toString());
        body.insert("PageCount", 0);
        return body;
    }
    ++task->queries;
    const PrinterProfile& p = task->profile;
    // Returns before the state is touched, so a silent job stays frozen and sends no more events,
    // though its queries still count.
    if (p.silentAtQuery > 0 && task->queries >= p.silentAtQuery) {
        return std::nullopt;
    }
    if (!task->ended) {
        // Tested before the poll counts, so it can cut them short: atQuery 2 ends the job even
        // with queuedPolls 5. The page count then stays 0.
        if (p.endWith.set && task->queries >= p.endWith.atQuery) {
            task->ended = true;
            task->state = p.endWith.state;
            task->description = p.endWith.description;
            task->details = p.endWith.details;
            task->code = p.endWith.code;
        } else if (task->queries <= p.queuedPolls) {
            task->state = kStateQueued;
        } else if (task->queries <= p.queuedPolls + p.startedPolls) {
            task->state = kStateStarted;
        } else {
            task->ended = true;
            task->state = kStateFinished;
            task->pageCount = p.pages;
        }
    }
    emitState(*task, conn);
    // Also builds the normal reply: code is 0 and both texts are empty unless endWith was applied.
    QJsonObject body = errorBody(task->code, task->description, task->details);
    body.insert("State", task->state);
    body.insert("TaskId", task->id);
    body.insert("PageCount", task->pageCount);
    return body;
}

QJsonObject PrintCopyTable::startCopy(int conn) {
    if (m_profile.startError.set) {
        return errorBody(m_profile.startError.code, m_profile.startError.description,
                         m_profile.startError.details);
    }
    // One copy may run at a time, whichever connection started it; print jobs do not block it.
    for (const auto& task : m_tasks) {
        if (task->copy && !task->ended) {
            return errorBody(kErrBusy, "device busy", "another copy task is running");
        }
    }
    auto task = std::make_shared<Task>();
    task->copy = true;
    task->id = newId("CPY");
    task->profile = m_profile;
    task->state = kStateScanning;
    // The start itself counts as the first original, so two continues bring the count to 3.
    task->originals = 1;
    Task& added = *task;
    add(task);
    emitState(added, conn);

    QJsonObject body = okBody();
    body.insert("TaskType", 2);
    body.insert("TaskId", added.id);
    return body;
}

QJsonObject PrintCopyTable::steerCopy(quint16 requestType, const QJsonObject& request, int conn) {
    Task* task = find(request.value("TaskId").toString(), true);
    if (task == nullptr) {
        return errorBody(kErrTaskNotFound, "task not found");
    }
    // Unlike a finished print job, which can still be queried, an ended copy refuses every further
    // step and keeps its state.
    if (task->ended) {
        return errorBody(kErrTaskNotChanged, "task not changed",
                         QStringLiteral("the copy task is %1").arg(task->state));
    }
    if (requestType == kTypeCopyContinue) {
        ++task->originals;
    } else {
        task->ended = true;
        task->state = requestType == kTypeCopyEnd ? kStateFinished : kStateCanceled;
    }
    emitState(*task, conn);
    return okBody();
}

void PrintCopyTable::emitState(Task& task, int conn) {
    // The query count is left out of this key, so repeated polls in one state send a single event.
    // With queuedPolls 2, the start reports QUEUED, queries 1 and 2 report nothing, and query 3
    // reports the next state.
    const QString now =
        QStringLiteral("%1/%2/%3").arg(task.state).arg(task.pageCount).arg(task.originals);
    if (now == task.reported || !m_events) {
        return;
    }
    task.reported = now;
    QJsonObject event{{"event", "task"},     {"kind", task.copy ? "copy" : "print"},
                      {"conn", conn},        {"taskId", task.id},
                      {"state", task.state}, {"queries", task.queries}};
    if (task.copy) {
        event.insert("originals", task.originals);
    } else {
        event.insert("pageCount", task.pageCount);
    }
    m_events(event);
}

}  // namespace kozusim
