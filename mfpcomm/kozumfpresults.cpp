/*
 * Converts the JSON replies into result records and back. A table per record ties a JSON key to a
 * member, and the same table serves the constructor, which reads, and ToJson, which writes, so
 * both directions use the same keys. The three base keys are handled before a record's own ones in
 * both directions. The get-file record is converted by hand instead, because its 64-bit members
 * need a conversion to and from the 32-bit numbers of the JSON.
 */
#include "kozumfpresults.h"

#include "kozumfpjson.h"

namespace {

using kozu::json::Field;

// Each table lists a record's keys in the order in which ToJson writes them,
// with the default a reply that lacks the key gives.

using BaseF = Field<KozuMfpBaseResult>;
// Shared by all the records below: a key added or moved here changes the JSON of every one of
// them.
const BaseF kBase[] = {
    BaseF::Number("ErrorCode", &KozuMfpBaseResult::ErrorCode),
    BaseF::Text("Description", &KozuMfpBaseResult::Description),
    BaseF::Text("ErrorDetails", &KozuMfpBaseResult::ErrorDetails),
};

using ScanStartF = Field<KozuMfpScanStartResult>;
const ScanStartF kScanStart[] = {
    ScanStartF::Number("TaskType", &KozuMfpScanStartResult::TaskType),
    ScanStartF::Text("TaskId", &KozuMfpScanStartResult::TaskId),
    ScanStartF::Text("FileName", &KozuMfpScanStartResult::FileName),
    ScanStartF::Number("PagesPerFile", &KozuMfpScanStartResult::PagesPerFile),
};

using QueryF = Field<KozuMfpScanQueryStateResult>;
const QueryF kQueryState[] = {
    QueryF::Text("State", &KozuMfpScanQueryStateResult::State),
    QueryF::Text("TaskId", &KozuMfpScanQueryStateResult::TaskId),
    QueryF::Number("PageCount", &KozuMfpScanQueryStateResult::PageCount),
    QueryF::Text("OriginalSource", &KozuMfpScanQueryStateResult::OriginalSource),
    QueryF::Text("FileCreationStatus", &KozuMfpScanQueryStateResult::FileCreationStatus),
};

using ConfigF = Field<KozuMfpGetConfigResult>;
using Config = KozuMfpGetConfigResult;
// The strings, not the member names, are what is looked up in a reply and written out. Their
// spelling is part of the format, so a changed letter means another key in both directions.
const ConfigF kConfig[] = {
    ConfigF::Text("DeviceName", &Config::DeviceName),
    ConfigF::Text("ServerVersion", &Config::ServerVersion),
    ConfigF::Text("MfpModelType", &Config::MfpModelType),
    ConfigF::Text("SystemDt", &Config::SystemDt),
    ConfigF::Text("OsaVersion", &Config::OsaVersion),
    ConfigF::Text("SeialNumber", &Config::SeialNumber),
    ConfigF::Text("LocalIp", &Config::LocalIp),
    ConfigF::Text("ModuleIp", &Config::ModuleIp),
    ConfigF::Text("ServicePhone", &Config::ServicePhone),
    ConfigF::Text("ServiceAddr", &Config::ServiceAddr),
    ConfigF::Text("ServiceUrl", &Config::ServiceUrl),
    ConfigF::Number("TraySelect", &Config::TraySelect, 1),
};

using StateF = Field<KozuMfpGetDeviceStateResult>;
using State = KozuMfpGetDeviceStateResult;
// A few defaults are chosen so that a missing key has a meaning of its own: PlatenSource and
// CurrentMode become "unknown", SpecialMode "none", and IsFtpDirOk true, so a reply silent about
// that folder does not report it as bad.
const StateF kDeviceState[] = {
    StateF::Text("FeederSource", &State::FeederSource),
    StateF::Text("PlatenSource", &State::PlatenSource, "unknown"),
    StateF::Number("DetectableMinWidth", &State::DetectableMinWidth),
    StateF::Number("DetectableMinHeight", &State::DetectableMinHeight),
    StateF::Text("CurrentMode", &State::CurrentMode, "unknown"),
    StateF::Text("SpecialMode", &State::SpecialMode, "none"),
    StateF::Number("ActionType", &State::ActionType),
    StateF::Text("ActionUser", &State::ActionUser),
    StateF::Text("DeviceState", &State::DeviceState),
    StateF::Text("PrintState", &State::PrintState),
    StateF::Text("LastJobError", &State::LastJobError),
    StateF::Text("LastPcPrintId", &State::LastPcPrintId),
    StateF::Text("CurrentPcPrintPaperSize", &State::CurrentPcPrintPaperSize),
    StateF::Number("DeviceError", &State::DeviceError),
    StateF::Text("DeviceErrorEx", &State::DeviceErrorEx),
    StateF::Text("ServiceErr", &State::ServiceErr),
    StateF::Number("PrintPages", &State::PrintPages),
    StateF::Number("ScanPages", &State::ScanPages),
    StateF::Number("CopyPages", &State::CopyPages),
    StateF::Number("BwTonerVolumn", &State::BwTonerVolumn),
    StateF::Number("CTonerVolumn", &State::CTonerVolumn),
    StateF::Number("MTonerVolumn", &State::MTonerVolumn),
    StateF::Number("YTonerVolumn", &State::YTonerVolumn),
    StateF::Text("TrayManualSize", &State::TrayManualSize),
    StateF::Text("Tray1PaperSize", &State::Tray1PaperSize),
    StateF::Text("Tray2PaperSize", &State::Tray2PaperSize),
    StateF::Text("Tray3PaperSize", &State::Tray3PaperSize),
    StateF::Text("Tray4PaperSize", &State::Tray4PaperSize),
    StateF::Text("Tray5PaperSize", &State::Tray5PaperSize),
    StateF::Number("TraySelect", &State::TraySelect),
    StateF::Number("TrayManuaPages", &State::TrayManuaPages),
    StateF::Number("Tray1CurPages", &State::Tray1CurPages),
    StateF::Number("Tray2CurPages", &State::Tray2CurPages),
    StateF::Number("Tray3CurPages", &State::Tray3CurPages),
    StateF::Number("Tray4CurPages", &State::Tray4CurPages),
    StateF::Number("Tray5CurPages", &State::Tray5CurPages),
    StateF::Flag("HasUpdateTar", &State::HasUpdateTar),
    StateF::Flag("IsEth0Ok", &State::IsEth0Ok),
    StateF::Flag("IsFtpDirOk", &State::IsFtpDirOk, true),
    StateF::Flag("IsLock", &State::IsLock),
    StateF::Flag("EnableZFAudit", &State::EnableZFAudit),
    StateF::Flag("CanDoTask", &State::CanDoTask),
    StateF::Number("MaxLogRows", &State::MaxLogRows),
    StateF::Number("CurLogRows", &State::CurLogRows),
};

using PrintF = Field<KozuMfpPrintStartResult>;
const PrintF kPrintStart[] = {
    PrintF::Text("TaskId", &KozuMfpPrintStartResult::TaskId),
};

using CopyF = Field<KozuMfpCopyStartResult>;
const CopyF kCopyStart[] = {
    CopyF::Number("TaskType", &KozuMfpCopyStartResult::TaskType),
    CopyF::Text("TaskId", &KozuMfpCopyStartResult::TaskId),
};

// Parses the reply and reads the base keys. False, with nothing read, when
// the text does not parse.
bool readReply(const QString& json, KozuMfpBaseResult& record, rapidjson::Document& doc) {
    // Leaves before SetReplyRead, so the record keeps whatever that mark was before the call.
    if (!kozu::json::parse(json, doc)) {
        return false;
    }
    kozu::json::readFields(doc, record, kBase);
    // Text can parse without being an object: a failure reply such as "get file rename fail",
    // quotes included, is a valid JSON string. The function then still returns true, but the
    // record is marked as not read from a reply.
    record.SetReplyRead(doc.IsObject());
    return true;
}

// The table is taken as a reference to an array, which lets the compiler work out its length; a
// pointer would not match. Record must come out the same from both arguments, so passing another
// record's table does not compile.
template <typename Record, std::size_t N>
void read(const QString& json, Record& record, const Field<Record> (&table)[N]) {
    // One document serves both passes, so the text is parsed once for the base keys and the
    // record's own.
    rapidjson::Document doc;
    if (readReply(json, record, doc)) {
        kozu::json::readFields(doc, record, table);
    }
}

template <typename Record, std::size_t N>
QString write(const Record& record, const Field<Record> (&table)[N]) {
    kozu::json::Writer writer;
    // The type is named so that the record is taken as its base class, which is what the entries
    // of kBase point into.
    writer.fields<KozuMfpBaseResult>(record, kBase);
    writer.fields(record, table);
    return writer.finish();
}

// The 64-bit file members hold the getter's 32-bit value without sign
// extension and are written back as their low 32 bits taken as signed.
quint64 fromReply(int value) {
    // The step through quint32 stops the sign from spreading: -1 becomes 4294967295, where a
    // direct cast to quint64 would give 18446744073709551615.
    return static_cast<quint32>(value);
}
int toReply(quint64 value) {
    // The inverse of fromReply for values that fit 32 bits: 3000000000 is written as -1294967296,
    // and fromReply makes 3000000000 of that again.
    return static_cast<int>(static_cast<quint32>(value));
}

}  // namespace

KozuMfpBaseResult::~KozuMfpBaseResult() = default;

// Writes the base keys alone; the records with keys of their own go through write() or their own
// writer.
QString KozuMfpBaseResult::ToJson() const {
    kozu::json::Writer writer;
    writer.fields(*this, kBase);
    return writer.finish();
}

// The base and the members are already initialised when the body runs. A text that does not parse
// therefore leaves those initial values, while one that parses but lacks a key gets the table's
// default.
KozuMfpScanStartResult::KozuMfpScanStartResult(const QString& json) {
    read(json, *this, kScanStart);
}

QString KozuMfpScanStartResult::ToJson() const {
    return write(*this, kScanStart);
}

KozuMfpScanQueryStateResult::KozuMfpScanQueryStateResult(const QString& json) {
    read(json, *this, kQueryState);
}

QString KozuMfpScanQueryStateResult::ToJson() const {
    return write(*this, kQueryState);
}

// Follows the same steps as read(), with the base keys first, but cannot use a table because the
// numbers pass through fromReply.
KozuMfpGetFileResult::KozuMfpGetFileResult(const QString& json) {
    rapidjson::Document doc;
    if (!readReply(json, *this, doc)) {
        return;
    }
    FileName = KozuUtil::GetStringValue(doc, QStringLiteral("FileName"), QString());
    FileCount = fromReply(KozuUtil::GetIntValue(doc, QStringLiteral("FileCount"), 0));
    PartId = fromReply(KozuUtil::GetIntValue(doc, QStringLiteral("PartId"), 0));
}

QString KozuMfpGetFileResult::ToJson() const {
    kozu::json::Writer writer;
    // The base keys lead here too, as in write(), so the order of the output stays alike across
    // the records.
    writer.fields<KozuMfpBaseResult>(*this, kBase);
    writer.text("FileName", FileName);
    writer.number("FileCount", toReply(FileCount));
    writer.number("FileSize", toReply(FileSize));
    writer.number("PartId", toReply(PartId));
    return writer.finish();
}

// TraySelect is 1 after a parsed reply without that key; the device state's table sets no such
// default for its own TraySelect.
KozuMfpGetConfigResult::KozuMfpGetConfigResult(const QString& json) {
    read(json, *this, kConfig);
}

QString KozuMfpGetConfigResult::ToJson() const {
    return write(*this, kConfig);
}

KozuMfpGetDeviceStateResult::KozuMfpGetDeviceStateResult(const QString& json) {
    read(json, *this, kDeviceState);
}

QString KozuMfpGetDeviceStateResult::ToJson() const {
    return write(*this, kDeviceState);
}

// TaskId is the one key read beyond the base ones, so success or failure of the start has to be
// told from the base part.
KozuMfpPrintStartResult::KozuMfpPrintStartResult(const QString& json) {
    read(json, *this, kPrintStart);
}

QString KozuMfpPrintStartResult::ToJson() const {
    return write(*this, kPrintStart);
}

KozuMfpCopyStartResult::KozuMfpCopyStartResult(const QString& json) {
    read(json, *this, kCopyStart);
}

// The keys come out as ErrorCode, Description, ErrorDetails, TaskType, TaskId: kBase first, then
// kCopyStart in table order.
QString KozuMfpCopyStartResult::ToJson() const {
    return write(*this, kCopyStart);
}
