// Builder for the simulated device's printer and copier ("printer" command),
// so that a test says in one line how the device's print and copy jobs
// behave:
//   sim.setPrinter(PrinterProfile().startedPolls(3));
//   sim.setPrinter(PrinterProfile().endWith("CANCELED", "cancelled at the panel"));
#pragma once

#include <QJsonObject>
#include <QString>

namespace kozutest {

class PrinterProfile {
public:
    // State queries answered QUEUED, then STARTED, before FINISHED.
    PrinterProfile& queuedPolls(int n) { return set("queuedPolls", n); }
    PrinterProfile& startedPolls(int n) { return set("startedPolls", n); }
    // PageCount of a finished print job.
    PrinterProfile& pages(int n) { return set("pages", n); }
    // The print job ends in `state` at its atQuery-th state query, with
    // `code` as that reply's "ErrorCode".
    PrinterProfile& endWith(const QString& state, const QString& description = QString(),
                            const QString& details = QString(), int code = 0, int atQuery = 1) {
        return set("endWith", QJsonObject{{"state", state},
                                          {"description", description},
                                          {"details", details},
                                          {"code", code},
                                          {"atQuery", atQuery}});
    }
    // From its Nth state query on, the print job answers nothing.
    PrinterProfile& silentAtQuery(int n) { return set("silentAtQuery", n); }
    // A print start's document is read up to `bytes`; then its connection
    // reads nothing more until SimDevice::resumeReading().
    PrinterProfile& stallUploadAt(int bytes) { return set("stallUploadAt", bytes); }
    // Print and copy starts are answered with this error.
    PrinterProfile& startError(int code, const QString& description = QString(),
                               const QString& details = QString()) {
        return set("startError",
                   QJsonObject{{"code", code}, {"description", description}, {"details", details}});
    }
    // Switches the printer off again (print and copy requests then follow
    // the rules alone).
    PrinterProfile& disabled() { return set("enable", false); }

    QJsonObject toCommand() const {
        QJsonObject command = m_json;
        command.insert("cmd", "printer");
        return command;
    }

private:
    PrinterProfile& set(const char* key, const QJsonValue& value) {
        m_json.insert(QLatin1String(key), value);
        return *this;
    }

    QJsonObject m_json;
};

}  // namespace kozutest
