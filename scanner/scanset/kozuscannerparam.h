#pragma once

// The client's scan parameter record. The user's choices live in two of them:
// one holding the device's tokens ("fullcolor", "feeder", "a4", "pdf"), which
// is what a scan is started with, and one holding the Chinese display words of
// those tokens ("彩色", "送稿器"). The main window owns both; the settings dialog
// and the scan task reach them through plain pointers.
//
// Member names are the keys under which each member is stored in the
// scan-settings ini and sent in the scan start request; the device library's
// KozuMfpScanStartParam has the same members.

#include <QMetaType>
#include <QString>

struct KozuScannerParam {
    QString ClientVersion;     // client tag, filled just before each scan; never stored
    QString ColorMode;         // "auto", "fullcolor", "grayscale", "monochrome"
    QString OriginalSource;    // "auto", "platen", "feeder"
    QString OriginalSize;      // "auto", "a4", "a5_r", "letter", ...
    int Resolution = 0;        // dots per inch
    QString ExposureMode;      // "text", "text_print_photo", "print_photo", "text_photo", "photo"
    int ExposureLevel = 0;     // 0 to 5
    QString DuplexMode;        // "simplex", "duplex"
    QString DuplexDir;         // "book", "tablet"
    QString Compression;       // "none", "mh", "mmr", "jpeg"
    QString CompressionRatio;  // "low", "middle", "high"
    QString Rotation;          // "rot_off"
    QString FileFormat;        // "pdf", "tiff", "jpeg", "compact_pdf", "ocr_pdf", "encrypt_pdf"
    QString PdfPassword;       // secret: never logged
    QString SpecialMode;       // "none", "blank_page_skip"
    int PagesPerFile = 0;
    bool NextScanDialog = false;  // ask for another platen page after each page
    QString FileName;             // base name of the scanned files
    bool Impermeability = false;  // bleed-through prevention
    QString OriginalMedium;       // "Normal1", "Normal2", "Hou1", "Hou2", "bao"
};

// The type every signal and slot uses to carry a record.
using pScannerParam = KozuScannerParam*;

Q_DECLARE_METATYPE(pScannerParam)
