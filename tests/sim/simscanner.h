// The scanner of the simulated device: a table of scan tasks shared by every
// connection (a scanning session, a second session that cancels, a status
// session), answering scan start, state query, end, continue, cancel and
// get file (0x0300 to 0x0305) and producing real page files. Time moves with
// the state queries, so a test decides how long a task runs by how many
// queries it answers in each state. See README.md.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include "simpages.h"
#include "simrulebook.h"

namespace kozusim {

constexpr quint16 kTypeScanStart = 0x0300;
constexpr quint16 kTypeScanQuery = 0x0301;
constexpr quint16 kTypeScanEnd = 0x0302;
constexpr quint16 kTypeScanContinue = 0x0303;
constexpr quint16 kTypeScanCancel = 0x0304;
constexpr quint16 kTypeScanGetFile = 0x0305;

// Tasks kept; the oldest finished one (and its files) goes first.
constexpr int kMaxTasks = 8;
constexpr int kMaxPages = 10000;
constexpr int kMaxPolls = 1000000;
constexpr int kMaxTavikPartBytes = 16 << 20;

// How the tasks started from now on behave.
struct ScannerProfile {
    int pages = 1;         // pages of a single scan (a continuous one: one per step)
    int queuedPolls = 0;   // queries answered QUEUED before a step starts
    int startedPolls = 1;  // queries answered STARTED before its pages are scanned
    int jpegQuality = kDefaultJpegQuality;
    bool blankPages = false;  // pages of plain paper (a clean self-test sheet)
    QStringList fileNames;    // names of the task's files in order, instead of the made ones

    // The task ends in `state` at its `atQuery`-th state query.
    struct EndWith {
        bool set = false;
        QString state;
        QString description;
        QString details;
        int atQuery = 1;
    } endWith;

    // The Tavik family: a single scan needs no state queries (the files are
    // asked for right after the start); a continuous one is polled page by
    // page as usual. The files come as a stream of frames (see README.md).
    struct Tavik {
        bool set = false;
        bool multi = false;          // one request brings every file
        int partBytes = 4096;        // file bytes per frame
        int buttonCancelAfter = -1;  // the cancel button is pressed after this many files
        int badTrailer = 0;          // this frame of each get-file reply ends in 55 55
        int pieceBytes = 0;          // get-file replies are written in pieces of this size
        int pauseMs = 0;             // ... with this pause after each piece
        int announceFiles = 0;       // "FileCount" of the first file, when above 0
        int canceledAfter = -1;      // a "Canceled" frame in place of the file after this many
        int startFileBytes = 0;      // the scan start's reply carries a file part this large
        bool statesFileSize = true;  // the file frames' JSON has "FileSize"

        // Where the stream breaks, and how. The frame is named by a file (from
        // 1, in the order the task sends them) and its place in that file.
        struct Break {
            enum class At { Part, End, After };
            enum class How { Close, Reset, Stall, BadTrailer };
            bool set = false;
            int file = 1;
            At at = At::Part;  // a part (by `part`), the file's end frame, the frame after it
            int part = 1;
            int byte = 0;        // bytes of the frame sent before the break
            int fileBytes = -1;  // or: header, JSON and this many file bytes
            How how = How::Close;
            int announce = -1;  // total length written in the frame's header
        } breakAt;
    } tavik;

    // The scan start is answered with this error and starts nothing.
    struct StartError {
        bool set = false;
        int code = 0;
        QString description;
        QString details;
    } startError;
};

// Reads a "scanner" command's keys (every key but "cmd", "seq" and
// "enable"); unknown keys and wrong types are refused.
bool parseScannerProfile(const QJsonObject& command, ScannerProfile* profile, QString* error);

class ScanTaskTable {
public:
    using EventSink = std::function<void(const QJsonObject&)>;

    explicit ScanTaskTable(EventSink events = {});
    ~ScanTaskTable();
    ScanTaskTable(const ScanTaskTable&) = delete;
    ScanTaskTable& operator=(const ScanTaskTable&) = delete;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    void setProfile(const ScannerProfile& profile) { m_profile = profile; }

    static bool handles(quint16 requestType) {
        return requestType >= kTypeScanStart && requestType <= kTypeScanGetFile;
    }
    // The reply to one scan request (send type as the request's).
    ReplyPlan answer(quint16 requestType, quint16 sendType, const QByteArray& json, int conn);

    // Waits until no task is producing files (for tests of the table).
    void waitForProduction();

    // A connection has written the whole get-file stream of a Tavik task
    // (`whole`), or stopped before its end (cut, or the client went away).
    void streamDone(const QString& taskId, bool whole);

private:
    struct Task;
    struct FileEntry {
        QString name;
        QString path;
    };

    QJsonObject start(const QJsonObject& request);
    QJsonObject query(const QJsonObject& request);
    QJsonObject end(const QJsonObject& request);
    QJsonObject next(const QJsonObject& request);
    QJsonObject cancel(const QJsonObject& request);
    QJsonObject getFile(const QJsonObject& request, QString* filePath);
    Task* fileTask(const QString& name);
    ReplyPlan tavikGetFile(const QJsonObject& request, quint16 sendType);
    void applyBreak(const Task& task, ReplyPlan& plan, const QVector<int>& fileOf,
                    const QVector<int>& partOf);

    Task* find(const QString& taskId);
    Task* active();
    void advance(Task& task);
    void produce(Task& task);
    void collect(Task& task);
    void endTask(Task& task, const QString& state);
    void evict();
    void emitState(Task& task, int conn);

    EventSink m_events;
    bool m_enabled = false;
    ScannerProfile m_profile;
    QTemporaryDir m_files;
    QVector<std::shared_ptr<Task>> m_tasks;
    int m_nextNumber = 1;
    int m_conn = 0;
};

}  // namespace kozusim
