// The request records: each one becomes the JSON body of one request. Each
// member's JSON key is its name; the library passes the values through as the
// caller set them.
#pragma once

#include <QString>

#include "kozumfpcomm_export.h"

// Body of the scan start request. Filled by the caller. "PdfPassword" is the
// user's password: it never reaches a log line.
class KOZUMFPCOMM_EXPORT KozuMfpScanStartParam {
public:
    KozuMfpScanStartParam() = default;
    // Reads the record from a JSON object. A missing key, a value of another
    // type or an empty text takes the key's default ("{}" gives every
    // default); a text that does not parse leaves the members empty except
    // Compression "none", CompressionRatio "low" and Rotation "rot_off".
    explicit KozuMfpScanStartParam(const QString& json);

    QString ToJson() const;

    QString ClientVersion;
    QString ColorMode;
    QString OriginalSource;
    QString OriginalSize;
    int Resolution = 0;  // dots per inch
    QString ExposureMode;
    int ExposureLevel = 0;
    QString DuplexMode;
    QString DuplexDir;
    QString Compression;
    QString CompressionRatio;
    QString Rotation;
    QString FileFormat;
    QString PdfPassword;
    QString SpecialMode;
    int PagesPerFile = 0;
    bool NextScanDialog = false;
    QString FileName;
    bool Impermeability = false;
    QString OriginalMedium;
};

// Body of the print start request. Filled by the caller.
class KOZUMFPCOMM_EXPORT KozuMfpPrintStartParam {
public:
    QString ToJson() const;

    int Copies = 0;
    QString ColorMode;
    QString PaperSize;
    QString SpecialMode;
    QString Orientation;
    bool OffSet = false;
    bool FitToPage = false;
    QString InputTray;
    QString OutputTray;
    QString DuplexMode;
    QString DuplexDir;
    QString Collate;
    bool Gloss = false;
    QString FileName;
    QString FileFormate;
    QString HttpUrl;
    QString XlsPrintTaget;
    QString Nup;
    QString NupOrder;
};

// Body of the copy start request. Filled by the caller.
class KOZUMFPCOMM_EXPORT KozuMfpCopyStartParam {
public:
    QString ToJson() const;

    int Copies = 0;
    QString ColorMode;
    int CopyRatio = 0;
    QString OriginalSource;
    QString OriginalSize;
    int ManualSizeX = 0;
    int ManualSizeY = 0;
    QString InputTray;
    QString ExposureMode;
    QString ExposureAccent;
    int ExposureLevel = 0;
    QString FeederResolution;
    QString PlatenResolution;
    QString DuplexMode;
    QString DuplexOriginalDir;
    QString DuplexPaperDir;
    QString Collate;
    bool Offset = false;
    QString OutputTray;
    QString SpecialMode;
    QString MultiShotMode;
    QString MultiShotOrder;
    QString MultiShotBorder;
    QString EraseMode;
    bool EraseSideTop = false;
    bool EraseSideLeft = false;
    bool EraseSideBottom = false;
    bool EraseSideRight = false;
    int EraseEdge = 0;
    int EraseCenter = 0;
    int EraseSide = 0;
    QString EraseDuplexMode;
    QString EnlargementMode;
    bool EnlargementBorder = false;
    QString PhotoRepeatType;
    int CardShotX = 0;
    int CardShotY = 0;
    bool CardShotFitPage = false;
    QString MixedSizeOriginal;
    int StampOriginalOrientation = 0;
    QString StampDuplexDir;
    int StampStartNumber = 0;
    int StampDigitNumber = 0;
    QString StampPrefix;
    QString StampSuffix;
    QString Stamp1Type;
    QString Stamp1TargetPage;
    QString Stamp1Text;
    QString Stamp2Type;
    QString Stamp2TargetPage;
    QString Stamp2Text;
    QString Stamp3Type;
    QString Stamp3TargetPage;
    QString Stamp3Text;
    QString Stamp4Type;
    QString Stamp4TargetPage;
    QString Stamp4Text;
    QString Stamp5Type;
    QString Stamp5TargetPage;
    QString Stamp5Text;
    QString Stamp6Type;
    QString Stamp6TargetPage;
    QString Stamp6Text;
    QString TonerSave;
};

// The records below are built by the operations: from the text "{}", then
// their members are set. Reading never fails: text that does not parse keeps
// the start values (texts empty, flags false).

// Names the file to fetch.
class KOZUMFPCOMM_EXPORT KozuMfpGetFileParam {
public:
    explicit KozuMfpGetFileParam(const QString& json);
    QString ToJson() const;

    QString FileName;
};

// Names a running task.
class KOZUMFPCOMM_EXPORT KozuMfpTaskParam {
public:
    explicit KozuMfpTaskParam(const QString& json);
    QString GetJson() const;

    QString TaskId;
    QString FileName;
};

// Body of the device configuration request.
class KOZUMFPCOMM_EXPORT KozuMfpGetConfigParam {
public:
    explicit KozuMfpGetConfigParam(const QString& json);
    QString ToJson() const;

    QString ClientVersion;
    QString Keywords;
};

// Body of the device state request.
class KOZUMFPCOMM_EXPORT KozuMfpGetDeviceStateParam {
public:
    explicit KozuMfpGetDeviceStateParam(const QString& json);
    QString ToJson() const;

    QString Keywords;
    bool CheckMachineState = false;
};
