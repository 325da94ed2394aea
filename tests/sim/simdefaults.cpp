/*
 * Builds the JSON bodies the simulated device replies with when nothing else supplies one. Each
 * body starts as the success triple from baseReplyBody and gains the fields of its message type,
 * so a new type needs a builder and a case in defaultReplyBody. The values are fixed, except that
 * a get-file body depends on the name and size passed in.
 */
#include "simdefaults.h"

#include "simframe.h"

namespace kozusim {

QJsonObject baseReplyBody() {
    return QJsonObject{{"ErrorCode", 0}, {"Description", ""}, {"ErrorDetails", ""}};
}

QJsonObject configReplyBody() {
    QJsonObject body = baseReplyBody();
    body.insert("DeviceName", "Norvale.RLU-QJ8.SIM0001");
    body.insert("ServerVersion", "V2.3.15");
    body.insert("OsaVersion", "V1.8.2");
    body.insert("SeialNumber", "SIM20240001");
    body.insert("MfpModelType", "RLU-QJ8");
    body.insert("SystemDt", "2024-05-06 09:30:00");
    body.insert("LocalIp", "127.0.0.1");
    body.insert("ModuleIp", "127.0.0.1");
    body.insert("ServicePhone", "400-000-0000");
    body.insert("ServiceAddr", "Service centre");
    body.insert("ServiceUrl", "http://service.invalid");
    // stateReplyBody carries TraySelect too, with the same value; change both if the two replies
    // are to agree.
    body.insert("TraySelect", 1);
    return body;
}

QJsonObject stateReplyBody() {
    QJsonObject body = baseReplyBody();
    body.insert("FeederSource", "unknown");
    body.insert("PlatenSource", "a4");
    body.insert("DetectableMinWidth", 50);
    body.insert("DetectableMinHeight", 50);
    body.insert("CurrentMode", "normal");
    body.insert("SpecialMode", "none");
    body.insert("ActionType", 0);
    body.insert("ActionUser", "");
    body.insert("DeviceState", "RUN");
    body.insert("PrintState", "idle");
    body.insert("LastJobError", "");
    body.insert("LastPcPrintId", "");
    body.insert("CurrentPcPrintPaperSize", "");
    body.insert("DeviceError", 0);
    body.insert("DeviceErrorEx", "");
    body.insert("ServiceErr", "");
    body.insert("PrintPages", 1200);
    body.insert("ScanPages", 345);
    body.insert("CopyPages", 67);
    body.insert("BwTonerVolumn", 80);
    body.insert("CTonerVolumn", 0);
    body.insert("MTonerVolumn", 0);
    body.insert("YTonerVolumn", 0);
    body.insert("TrayManualSize", "");
    body.insert("Tray1PaperSize", "iso-a4-white");
    body.insert("Tray2PaperSize", "");
    body.insert("Tray3PaperSize", "");
    body.insert("Tray4PaperSize", "");
    body.insert("Tray5PaperSize", "");
    body.insert("TraySelect", 1);
    body.insert("TrayManuaPages", 0);
    body.insert("Tray1CurPages", 250);
    body.insert("Tray2CurPages", 0);
    body.insert("Tray3CurPages", 0);
    body.insert("Tray4CurPages", 0);
    body.insert("Tray5CurPages", 0);
    body.insert("HasUpdateTar", false);
    body.insert("IsEth0Ok", true);
    body.insert("IsFtpDirOk", true);
    body.insert("IsLock", false);
    body.insert("EnableZFAudit", false);
    body.insert("CanDoTask", true);
    body.insert("MaxLogRows", 10000);
    body.insert("CurLogRows", 12);
    return body;
}

// A size of 0 still counts as a file: FileCount is 1 and the name is kept. With -1 the name is
// empty and FileCount and FileSize are 0, so the sentinel does not reach the JSON.
QJsonObject getFileReplyBody(const QString& fileName, qint64 fileSize) {
    QJsonObject body = baseReplyBody();
    const bool hasFile = fileSize >= 0;
    body.insert("FileName", hasFile ? fileName : QString());
    body.insert("FileCount", hasFile ? 1 : 0);
    body.insert("PartId", 0);
    body.insert("FileSize", double(hasFile ? fileSize : 0));
    return body;
}

QJsonObject defaultReplyBody(quint16 type, qint64 fileSize) {
    // Clearing the reply bit lets a request and its reply share a case: 0x8305 becomes 0x0305 and
    // gets the get-file body. fileSize matters for that case alone.
    switch (quint16(type & ~kReplyBit)) {
        case kTypeConfig:
            return configReplyBody();
        case kTypeState:
            return stateReplyBody();
        case kTypeGetFile:
            return getFileReplyBody(kDefaultFileName, fileSize);
        default:
            return baseReplyBody();
    }
}

// Compares the number as it stands, so 0x8004 does not match although 4 does. Get-file has a
// default body but is left out here.
bool answersByDefault(quint16 requestType) {
    return requestType == kTypeConfig || requestType == kTypeState;
}

}  // namespace kozusim
