// The printer and copier of the simulated device: one table of print and copy
// tasks shared by every connection, answering print start and print state
// query (0x0200, 0x0201) and copy start, end, continue and cancel (0x0100,
// 0x0102 to 0x0104). A print start's file part is never stored: its length
// and CRC-32 are kept with the task and reported in a "printJob" event, so a
// test compares them with the file it printed. Time moves with the state
// queries, as in the scanner. See README.md.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

#include "simrulebook.h"

namespace kozusim {

constexpr quint16 kTypeCopyStart = 0x0100;
constexpr quint16 kTypeCopyEnd = 0x0102;
constexpr quint16 kTypeCopyContinue = 0x0103;
constexpr quint16 kTypeCopyCancel = 0x0104;
constexpr quint16 kTypePrintStart = 0x0200;
constexpr quint16 kTypePrintQuery = 0x0201;

// Tasks kept; the oldest ended one goes first.
constexpr int kMaxPrintCopyTasks = 8;

// How the tasks started from now on behave.
struct PrinterProfile {
    int queuedPolls = 0;   // queries answered QUEUED
    int startedPolls = 1;  // then queries answered STARTED before FINISHED
    int pages = 1;         // PageCount of a finished print job

    // The print job ends in `state` at its `atQuery`-th state query, with
    // `code` as that reply's "ErrorCode".
    struct EndWith {
        bool set = false;
        QString state;
        QString description;
        QString details;
        int code = 0;
        int atQuery = 1;
    } endWith;

    // From its Nth state query on, the print job answers nothing (0: never).
    int silentAtQuery = 0;

    // A print start's document is read up to this many bytes; then its
    // connection reads nothing more until told to read on (-1: never).
    int stallUploadAt = -1;

    // Print and copy starts are answered with this error and start nothing.
    struct StartError {
        bool set = false;
        int code = 0;
        QString description;
        QString details;
    } startError;
};

// Reads a "printer" command's keys (every key but "cmd", "seq" and
// "enable"); unknown keys and wrong types are refused.
bool parsePrinterProfile(const QJsonObject& command, PrinterProfile* profile, QString* error);

// What the request's file part was, as the connection's reader counted it.
struct ReceivedFile {
    quint64 length = 0;
    quint32 crc32 = 0;
};

class PrintCopyTable {
public:
    using EventSink = std::function<void(const QJsonObject&)>;

    explicit PrintCopyTable(EventSink events = {});
    ~PrintCopyTable();
    PrintCopyTable(const PrintCopyTable&) = delete;
    PrintCopyTable& operator=(const PrintCopyTable&) = delete;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    void setProfile(const PrinterProfile& profile) { m_profile = profile; }

    static bool handles(quint16 requestType) {
        return requestType == kTypeCopyStart ||
               (requestType >= kTypeCopyEnd && requestType <= kTypeCopyCancel) ||
               requestType == kTypePrintStart || requestType == kTypePrintQuery;
    }
    // True when the request will get no answer (a print job gone silent).
    bool staysSilent(quint16 requestType, const QByteArray& json);
    // Where a print start's upload stops being read, when it does.
    std::optional<quint64> uploadStallAt() const {
        if (!m_enabled || m_profile.stallUploadAt < 0) {
            return std::nullopt;
        }
        return quint64(m_profile.stallUploadAt);
    }
    // The reply to one print or copy request (send type as the request's);
    // none when the task is silent.
    std::optional<ReplyPlan> answer(quint16 requestType, quint16 sendType, const QByteArray& json,
                                    const ReceivedFile& file, int conn);

private:
    struct Task;

    QJsonObject startPrint(const QJsonObject& request, const ReceivedFile& file, int conn);
    std::optional<QJsonObject> queryPrint(const QJsonObject& request, int conn);
    QJsonObject startCopy(int conn);
    QJsonObject steerCopy(quint16 requestType, const QJsonObject& request, int conn);

    Task* find(const QString& taskId, bool copy);
    QString newId(const char* prefix);
    void add(std::shared_ptr<Task> task);
    void emitState(Task& task, int conn);

    EventSink m_events;
    bool m_enabled = false;
    PrinterProfile m_profile;
    QVector<std::shared_ptr<Task>> m_tasks;
    int m_nextNumber = 1;
};

}  // namespace kozusim
