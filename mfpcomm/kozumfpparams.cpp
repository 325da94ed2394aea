/*
 * Turns the request records into JSON text and, for some of them, JSON text back into a record.
 * The mapping lives in constant tables that pair a JSON key with a pointer to a member; the
 * write() and read() templates walk such a table, so the public methods do little more than choose
 * one. Print and copy records are written only, the small records use one table for both
 * directions, and the scan start record has a separate table for reading because its defaults and
 * key order differ. Nothing is shared between calls except these constant tables.
 */
#include "kozumfpparams.h"

#include "kozumfpjson.h"

namespace {

using kozu::json::Field;

// Each table lists a record's members in the order of its JSON object.

using ScanF = Field<KozuMfpScanStartParam>;
using Scan = KozuMfpScanStartParam;
// Used for writing only. A new scan member needs a row here and another in kScanStartRead: without
// the first it is never sent, without the second a value in the JSON text is never taken over. The
// order is not the same in both, for example FileFormat stands before SpecialMode here and after
// it there.
const ScanF kScanStart[] = {
    ScanF::Text("ClientVersion", &Scan::ClientVersion),
    ScanF::Text("ColorMode", &Scan::ColorMode),
    ScanF::Text("OriginalSource", &Scan::OriginalSource),
    ScanF::Text("OriginalSize", &Scan::OriginalSize),
    ScanF::Number("Resolution", &Scan::Resolution),
    ScanF::Text("ExposureMode", &Scan::ExposureMode),
    ScanF::Number("ExposureLevel", &Scan::ExposureLevel),
    ScanF::Text("DuplexMode", &Scan::DuplexMode),
    ScanF::Text("DuplexDir", &Scan::DuplexDir),
    ScanF::Text("Compression", &Scan::Compression),
    ScanF::Text("CompressionRatio", &Scan::CompressionRatio),
    ScanF::Text("Rotation", &Scan::Rotation),
    ScanF::Text("FileFormat", &Scan::FileFormat),
    ScanF::Text("SpecialMode", &Scan::SpecialMode),
    ScanF::Text("PdfPassword", &Scan::PdfPassword),
    ScanF::Text("FileName", &Scan::FileName),
    ScanF::Flag("Impermeability", &Scan::Impermeability),
    ScanF::Flag("NextScanDialog", &Scan::NextScanDialog),
    ScanF::Number("PagesPerFile", &Scan::PagesPerFile),
    ScanF::Text("OriginalMedium", &Scan::OriginalMedium),
};

// How the scanning client reads a scan start record: the keys in lookup
// order, each with the default it takes when missing.
const ScanF kScanStartRead[] = {
    ScanF::Text("ClientVersion", &Scan::ClientVersion),
    ScanF::Text("ColorMode", &Scan::ColorMode, "auto"),
    ScanF::Text("OriginalSource", &Scan::OriginalSource, "auto"),
    ScanF::Text("OriginalSize", &Scan::OriginalSize, "a4"),
    ScanF::Number("Resolution", &Scan::Resolution, 200),
    ScanF::Text("ExposureMode", &Scan::ExposureMode, "text"),
    ScanF::Number("ExposureLevel", &Scan::ExposureLevel, 0),
    ScanF::Text("DuplexMode", &Scan::DuplexMode, "simplex"),
    ScanF::Text("DuplexDir", &Scan::DuplexDir, "book"),
    ScanF::Text("Compression", &Scan::Compression, "jpeg"),
    ScanF::Text("CompressionRatio", &Scan::CompressionRatio, "low"),
    ScanF::Text("Rotation", &Scan::Rotation, "rot_off"),
    ScanF::Text("SpecialMode", &Scan::SpecialMode, "none"),
    ScanF::Text("FileFormat", &Scan::FileFormat, "pdf"),
    ScanF::Text("PdfPassword", &Scan::PdfPassword),
    ScanF::Text("FileName", &Scan::FileName),
    ScanF::Flag("NextScanDialog", &Scan::NextScanDialog, false),
    ScanF::Flag("Impermeability", &Scan::Impermeability, false),
    ScanF::Text("OriginalMedium", &Scan::OriginalMedium),
    ScanF::Number("PagesPerFile", &Scan::PagesPerFile, 0),
};

using PrintF = Field<KozuMfpPrintStartParam>;
using Print = KozuMfpPrintStartParam;
// No row carries a default, since this record is never read from JSON. Keys repeat the member
// names to the letter, so "OffSet" here and "Offset" in the copy table are different keys;
// respelling one changes the request that is sent.
const PrintF kPrintStart[] = {
    PrintF::Number("Copies", &Print::Copies),
    PrintF::Text("ColorMode", &Print::ColorMode),
    PrintF::Text("PaperSize", &Print::PaperSize),
    PrintF::Text("SpecialMode", &Print::SpecialMode),
    PrintF::Text("Orientation", &Print::Orientation),
    PrintF::Flag("OffSet", &Print::OffSet),
    PrintF::Flag("FitToPage", &Print::FitToPage),
    PrintF::Text("InputTray", &Print::InputTray),
    PrintF::Text("OutputTray", &Print::OutputTray),
    PrintF::Text("DuplexMode", &Print::DuplexMode),
    PrintF::Text("DuplexDir", &Print::DuplexDir),
    PrintF::Text("Collate", &Print::Collate),
    PrintF::Flag("Gloss", &Print::Gloss),
    PrintF::Text("FileName", &Print::FileName),
    PrintF::Text("FileFormate", &Print::FileFormate),
    PrintF::Text("HttpUrl", &Print::HttpUrl),
    PrintF::Text("XlsPrintTaget", &Print::XlsPrintTaget),
    PrintF::Text("Nup", &Print::Nup),
    PrintF::Text("NupOrder", &Print::NupOrder),
};

using CopyF = Field<KozuMfpCopyStartParam>;
using Copy = KozuMfpCopyStartParam;
// Written only, like the print table. The kind of a row has to suit its member's type: the two
// resolutions are texts here, while the scan record's Resolution is a number. The stamp rows begin
// with settings common to all stamps, followed by a Type, TargetPage and Text triple for each of
// the stamps 1 to 6.
const CopyF kCopyStart[] = {
    CopyF::Number("Copies", &Copy::Copies),
    CopyF::Text("ColorMode", &Copy::ColorMode),
    CopyF::Number("CopyRatio", &Copy::CopyRatio),
    CopyF::Text("OriginalSource", &Copy::OriginalSource),
    CopyF::Text("OriginalSize", &Copy::OriginalSize),
    CopyF::Number("ManualSizeX", &Copy::ManualSizeX),
    CopyF::Number("ManualSizeY", &Copy::ManualSizeY),
    CopyF::Text("InputTray", &Copy::InputTray),
    CopyF::Text("ExposureMode", &Copy::ExposureMode),
    CopyF::Text("ExposureAccent", &Copy::ExposureAccent),
    CopyF::Number("ExposureLevel", &Copy::ExposureLevel),
    CopyF::Text("FeederResolution", &Copy::FeederResolution),
    CopyF::Text("PlatenResolution", &Copy::PlatenResolution),
    CopyF::Text("DuplexMode", &Copy::DuplexMode),
    CopyF::Text("DuplexOriginalDir", &Copy::DuplexOriginalDir),
    CopyF::Text("DuplexPaperDir", &Copy::DuplexPaperDir),
    CopyF::Text("Collate", &Copy::Collate),
    CopyF::Flag("Offset", &Copy::Offset),
    CopyF::Text("OutputTray", &Copy::OutputTray),
    CopyF::Text("SpecialMode", &Copy::SpecialMode),
    CopyF::Text("MultiShotMode", &Copy::MultiShotMode),
    CopyF::Text("MultiShotOrder", &Copy::MultiShotOrder),
    CopyF::Text("MultiShotBorder", &Copy::MultiShotBorder),
    CopyF::Text("EraseMode", &Copy::EraseMode),
    CopyF::Flag("EraseSideTop", &Copy::EraseSideTop),
    CopyF::Flag("EraseSideLeft", &Copy::EraseSideLeft),
    CopyF::Flag("EraseSideBottom", &Copy::EraseSideBottom),
    CopyF::Flag("EraseSideRight", &Copy::EraseSideRight),
    CopyF::Number("EraseEdge", &Copy::EraseEdge),
    CopyF::Number("EraseCenter", &Copy::EraseCenter),
    CopyF::Number("EraseSide", &Copy::EraseSide),
    CopyF::Text("EraseDuplexMode", &Copy::EraseDuplexMode),
    CopyF::Text("EnlargementMode", &Copy::EnlargementMode),
    CopyF::Flag("EnlargementBorder", &Copy::EnlargementBorder),
    CopyF::Text("PhotoRepeatType", &Copy::PhotoRepeatType),
    CopyF::Number("CardShotX", &Copy::CardShotX),
    CopyF::Number("CardShotY", &Copy::CardShotY),
    CopyF::Flag("CardShotFitPage", &Copy::CardShotFitPage),
    CopyF::Text("MixedSizeOriginal", &Copy::MixedSizeOriginal),
    CopyF::Number("StampOriginalOrientation", &Copy::StampOriginalOrientation),
    CopyF::Text("StampDuplexDir", &Copy::StampDuplexDir),
    CopyF::Number("StampStartNumber", &Copy::StampStartNumber),
    CopyF::Number("StampDigitNumber", &Copy::StampDigitNumber),
    CopyF::Text("StampPrefix", &Copy::StampPrefix),
    CopyF::Text("StampSuffix", &Copy::StampSuffix),
    CopyF::Text("Stamp1Type", &Copy::Stamp1Type),
    CopyF::Text("Stamp1TargetPage", &Copy::Stamp1TargetPage),
    CopyF::Text("Stamp1Text", &Copy::Stamp1Text),
    CopyF::Text("Stamp2Type", &Copy::Stamp2Type),
    CopyF::Text("Stamp2TargetPage", &Copy::Stamp2TargetPage),
    CopyF::Text("Stamp2Text", &Copy::Stamp2Text),
    CopyF::Text("Stamp3Type", &Copy::Stamp3Type),
    CopyF::Text("Stamp3TargetPage", &Copy::Stamp3TargetPage),
    CopyF::Text("Stamp3Text", &Copy::Stamp3Text),
    CopyF::Text("Stamp4Type", &Copy::Stamp4Type),
    CopyF::Text("Stamp4TargetPage", &Copy::Stamp4TargetPage),
    CopyF::Text("Stamp4Text", &Copy::Stamp4Text),
    CopyF::Text("Stamp5Type", &Copy::Stamp5Type),
    CopyF::Text("Stamp5TargetPage", &Copy::Stamp5TargetPage),
    CopyF::Text("Stamp5Text", &Copy::Stamp5Text),
    CopyF::Text("Stamp6Type", &Copy::Stamp6Type),
    CopyF::Text("Stamp6TargetPage", &Copy::Stamp6TargetPage),
    CopyF::Text("Stamp6Text", &Copy::Stamp6Text),
    CopyF::Text("TonerSave", &Copy::TonerSave),
};

using GetFileF = Field<KozuMfpGetFileParam>;
// Serves both directions, so a row added here is read by the constructor and written by ToJson()
// alike.
const GetFileF kGetFile[] = {
    GetFileF::Text("FileName", &KozuMfpGetFileParam::FileName),
};

using TaskF = Field<KozuMfpTaskParam>;
// Print state queries and the copy steering calls set TaskId alone; FileName is then still empty
// when the record is written.
const TaskF kTask[] = {
    TaskF::Text("TaskId", &KozuMfpTaskParam::TaskId),
    TaskF::Text("FileName", &KozuMfpTaskParam::FileName),
};

using ConfigF = Field<KozuMfpGetConfigParam>;
// The row order decides the JSON order, not the class declaration: Keywords comes first here
// although the class declares ClientVersion first.
const ConfigF kGetConfig[] = {
    ConfigF::Text("Keywords", &KozuMfpGetConfigParam::Keywords),
    ConfigF::Text("ClientVersion", &KozuMfpGetConfigParam::ClientVersion),
};

using StateF = Field<KozuMfpGetDeviceStateParam>;
// CheckMachineState is the one flag here with a default of true. A record built from "{}"
// therefore asks for the check, although the member itself starts as false; a caller that does not
// want it must clear the flag after construction.
const StateF kGetDeviceState[] = {
    StateF::Text("Keywords", &KozuMfpGetDeviceStateParam::Keywords),
    StateF::Flag("CheckMachineState", &KozuMfpGetDeviceStateParam::CheckMachineState, true),
};

// Record is deduced from both arguments, so a table of another record does not compile, and N
// comes from the array, so a new row needs no count to be kept in step.
template <typename Record, std::size_t N>
QString write(const Record& record, const Field<Record> (&table)[N]) {
    // A fresh writer for each call: finish() closes the one object that fields() filled.
    kozu::json::Writer writer;
    writer.fields(record, table);
    return writer.finish();
}

// On a parse error the record keeps its start values.
template <typename Record, std::size_t N>
void read(const QString& json, Record& record, const Field<Record> (&table)[N]) {
    // Local to the call, so the parsed tree is gone when read() returns.
    rapidjson::Document doc;
    if (kozu::json::parse(json, doc)) {
        kozu::json::readFields(doc, record, table);
    }
}

}  // namespace

// Does not go through read(), because a failed parse has to set three members here instead of
// leaving the record as it was. The two outcomes differ: "{}" gives Resolution 200, OriginalSize
// "a4" and Compression "jpeg", while broken text gives Resolution 0, an empty OriginalSize and
// Compression "none".
KozuMfpScanStartParam::KozuMfpScanStartParam(const QString& json) {
    rapidjson::Document doc;
    if (!kozu::json::parse(json, doc)) {
        Compression = QStringLiteral("none");
        CompressionRatio = QStringLiteral("low");
        Rotation = QStringLiteral("rot_off");
        // Leaves before readFields(), which would otherwise work on a document that holds no
        // parsed object and could replace the three values just set.
        return;
    }
    // Has to be the reading table: the rows of kScanStart name no defaults, so a missing key would
    // not become "auto", "a4" or 200.
    kozu::json::readFields(doc, *this, kScanStartRead);
}

// PdfPassword is among the rows written, so the returned text must be kept out of log lines as
// well.
QString KozuMfpScanStartParam::ToJson() const {
    return write(*this, kScanStart);
}

QString KozuMfpPrintStartParam::ToJson() const {
    return write(*this, kPrintStart);
}

// Members the caller left alone go to the writer with their start values, for example CopyRatio 0;
// no range is checked here.
QString KozuMfpCopyStartParam::ToJson() const {
    return write(*this, kCopyStart);
}

KozuMfpGetFileParam::KozuMfpGetFileParam(const QString& json) {
    read(json, *this, kGetFile);
}

QString KozuMfpGetFileParam::ToJson() const {
    return write(*this, kGetFile);
}

// Callers pass "{}" and then set TaskId, which gives an empty record to start from.
KozuMfpTaskParam::KozuMfpTaskParam(const QString& json) {
    read(json, *this, kTask);
}

// The text is a snapshot: PrintFile() takes it once, after setting TaskId, and sends the same
// query for the whole job.
QString KozuMfpTaskParam::GetJson() const {
    return write(*this, kTask);
}

KozuMfpGetConfigParam::KozuMfpGetConfigParam(const QString& json) {
    read(json, *this, kGetConfig);
}

QString KozuMfpGetConfigParam::ToJson() const {
    return write(*this, kGetConfig);
}

// Broken text and "{}" give different records here: the first leaves CheckMachineState false, the
// second sets it to true through the table's default.
KozuMfpGetDeviceStateParam::KozuMfpGetDeviceStateParam(const QString& json) {
    read(json, *this, kGetDeviceState);
}

// Writes the flag as it stands now; the table's default of true plays a part in reading, so a flag
// cleared by the caller is not turned back on.
QString KozuMfpGetDeviceStateParam::ToJson() const {
    return write(*this, kGetDeviceState);
}
