#pragma once

// What a scan asks the device for: the scan request record filled from the
// user's scan parameter record and adapted to what the device family can
// deliver. Pure: no device, no file, no settings store; the caller hands in
// the facts about the device and the system.

#include <QString>

#include "protocol/deviceerrortexts.h"
#include "scanset/kozuscannerparam.h"

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class KozuMfpScanStartParam;

namespace kozu::scanner {

// Resolutions with a rule of their own, in dots per inch.
inline constexpr int kDpi1200 = 1200;
inline constexpr int kDpi600 = 600;
inline constexpr int kIdCardDpi = 300;

// Format tokens the request step and the result step compare with.
inline const QString kFormatJpeg = QStringLiteral("jpeg");
inline const QString kFormatJpg = QStringLiteral("jpg");
inline const QString kFormatPdf = QStringLiteral("pdf");
inline const QString kFormatTiff = QStringLiteral("tiff");
inline const QString kFormatTif = QStringLiteral("tif");
inline const QString kFormatBmp = QStringLiteral("bmp");
inline const QString kFormatPng = QStringLiteral("png");
inline const QString kFormatEncryptPdf = QStringLiteral("encrypt_pdf");

// The device and system facts the request depends on.
struct ScanRequestFacts {
    int deviceType = 0;
    bool skarnFamily = false;
    bool tavikListed = false;
    bool loongarch = false;
    bool idScan = false;  // identity-card mode (Windows build)
};

// What the request step decided besides the record.
struct ScanRequestNotes {
    // A 1200 dpi encrypted PDF is asked for at 600 dpi and stays encrypted:
    // the user is told that the 1200 dpi output is not made.
    bool encryptPdfAt600 = false;
};

// Refills `request` from `caller`: every member but CompressionRatio, which
// keeps the value the record was built with. In identity-card mode the
// caller's FileFormat becomes "jpeg" as well.
ScanRequestNotes fillScanRequest(KozuScannerParam& caller, KozuMfpScanStartParam& request,
                                 const ScanRequestFacts& facts);

// Whether the device family cannot scan continuously (Tavik types).
bool deviceTypeRefusesContinue(int deviceType);

// Whether the caller's 1200 dpi is made by the 1200 dpi conversion after the
// scan (Windows build): not for an identity card, and not for an encrypted
// PDF, which only the device can make.
bool needs1200DpiConversion(const KozuScannerParam& caller, bool idScan);

// A monochrome JPEG request that the Linux build sends as a PDF request and
// turns back into JPEG pages afterwards.
bool isMonochromeJpegRequest(const KozuMfpScanStartParam& request);

// Told once per scan when an encrypted PDF is made at 600 dpi instead of
// 1200 dpi.
QString encryptPdf600Notice(TextLanguage language);

}  // namespace kozu::scanner
