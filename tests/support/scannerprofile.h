// Builder for the simulated device's scanner ("scanner" command), so that a
// test says in one line how the device's scan tasks behave:
//   sim.setScanner(ScannerProfile().pages(3).startedPolls(2));
//   sim.setScanner(ScannerProfile().endWith("ERROR", "no original paper"));
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kozutest {

class ScannerProfile {
public:
    // Pages of a single scan; a continuous scan scans one page per step.
    ScannerProfile& pages(int n) { return set("pages", n); }
    // State queries answered QUEUED, then STARTED, before a step's pages
    // are scanned.
    ScannerProfile& queuedPolls(int n) { return set("queuedPolls", n); }
    ScannerProfile& startedPolls(int n) { return set("startedPolls", n); }
    ScannerProfile& jpegQuality(int q) { return set("jpegQuality", q); }
    // Pages of plain white paper.
    ScannerProfile& blankPages(bool blank = true) { return set("blankPages", blank); }
    // The names the device gives the task's files, in order.
    ScannerProfile& fileNames(const QStringList& names) {
        return set("fileNames", QJsonArray::fromStringList(names));
    }
    // The task ends in `state` at its atQuery-th state query.
    ScannerProfile& endWith(const QString& state, const QString& description = QString(),
                            const QString& details = QString(), int atQuery = 1) {
        return set("endWith", QJsonObject{{"state", state},
                                          {"description", description},
                                          {"details", details},
                                          {"atQuery", atQuery}});
    }
    // The scan start is answered with this error.
    ScannerProfile& startError(int code, const QString& description = QString(),
                               const QString& details = QString()) {
        return set("startError",
                   QJsonObject{{"code", code}, {"description", description}, {"details", details}});
    }
    // The Tavik family (see the sim's README): `keys` of the "tavik" object,
    // e.g. {{"multi", true}, {"partBytes", 1000}}.
    ScannerProfile& tavik(const QJsonObject& keys = QJsonObject()) { return set("tavik", keys); }
    // Switches the scanner off again (scan requests then follow the rules
    // alone).
    ScannerProfile& disabled() { return set("enable", false); }

    QJsonObject toCommand() const {
        QJsonObject command = m_json;
        command.insert("cmd", "scanner");
        return command;
    }

private:
    ScannerProfile& set(const char* key, const QJsonValue& value) {
        m_json.insert(QLatin1String(key), value);
        return *this;
    }

    QJsonObject m_json;
};

}  // namespace kozutest
