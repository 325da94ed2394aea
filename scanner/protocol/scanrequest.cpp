/*
 * Turns the user's scan parameters into the request for the device, within what the device family
 * can deliver. fillScanRequest works in layers over one request record: a plain copy, the format
 * change for the Skarn family, the 1200 dpi rule and last, on Windows, identity-card mode; a later
 * layer overrides an earlier one. The caller's record keeps the user's own choice, except that
 * identity-card mode rewrites its format, and needs1200DpiConversion relies on that record.
 */
#include "protocol/scanrequest.h"

#include "common/clientlog.h"
#include "kozumfpparams.h"
#include "protocol/deviceinfoparse.h"

namespace kozu::scanner {

namespace {

const QString kSourcePlaten = QStringLiteral("platen");
const QString kColorMonochrome = QStringLiteral("monochrome");

void copyFormatMembers(const KozuScannerParam& caller, KozuMfpScanStartParam& request) {
    request.ClientVersion = caller.ClientVersion;
    request.ColorMode = caller.ColorMode;
    request.Compression = caller.Compression;
    request.DuplexDir = caller.DuplexDir;
    request.DuplexMode = caller.DuplexMode;
    request.ExposureLevel = caller.ExposureLevel;
    request.ExposureMode = caller.ExposureMode;
    request.Rotation = caller.Rotation;
    request.FileName = caller.FileName;
    request.FileFormat = caller.FileFormat;
    // Only the request changes: caller.FileFormat still says bmp or png, so the user's choice can
    // be read from it afterwards.
    if (request.FileFormat == kFormatBmp) {
        CLIENT_LOG_INFO("scan parm bmp set to jpeg");
        request.FileFormat = kFormatJpeg;
    } else if (request.FileFormat == kFormatPng) {
        CLIENT_LOG_INFO("scan parm png set to jpeg");
        request.FileFormat = kFormatJpeg;
    }
}

// A Skarn-family device delivers a PDF as pictures that the client joins.
void adaptPdfForSkarn(const KozuScannerParam& caller, KozuMfpScanStartParam& request,
                      const ScanRequestFacts& facts) {
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("is skarn model scan {}", request.OriginalSize.toStdString());
#else
    CLIENT_LOG_INFO("is skarn model");
#endif
    // An encrypted PDF does not match here and keeps its format.
    if (caller.FileFormat != kFormatPdf) {
        return;
    }
    // A 600 dpi PDF is asked for as JPEG and a 300 dpi one as TIFF; either of the two flags below
    // turns that TIFF into JPEG.
    request.FileFormat = caller.Resolution == kDpi600 ? kFormatJpeg : kFormatTiff;
    CLIENT_LOG_WARN("check is tavik device");
    if (facts.tavikListed) {
        CLIENT_LOG_INFO("tavik scan all use jpeg");
        request.FileFormat = kFormatJpeg;
    }
    if (facts.loongarch) {
        request.FileFormat = kFormatJpeg;
    }
}

}  // namespace

bool deviceTypeRefusesContinue(int deviceType) {
    return deviceType == kDeviceTypeTavik || deviceType == kDeviceTypeTavikMultiScan;
}

ScanRequestNotes fillScanRequest(KozuScannerParam& caller, KozuMfpScanStartParam& request,
                                 const ScanRequestFacts& facts) {
    ScanRequestNotes notes;
    copyFormatMembers(caller, request);

    request.OriginalSize = caller.OriginalSize;
    if (facts.skarnFamily) {
        adaptPdfForSkarn(caller, request, facts);
    }

    request.OriginalSource = caller.OriginalSource;
    request.PagesPerFile = caller.PagesPerFile;
    request.PdfPassword = caller.PdfPassword;
    request.SpecialMode = caller.SpecialMode;
    request.Impermeability = caller.Impermeability;
    request.OriginalMedium = caller.OriginalMedium;
    request.NextScanDialog = caller.NextScanDialog && !deviceTypeRefusesContinue(facts.deviceType);

    if (caller.Resolution == kDpi1200) {
        request.Resolution = kDpi600;
#if KOZU_WINDOWS_BUILD
        CLIENT_LOG_WARN("1200 dpi set use 600 dpi jpeg");
        CLIENT_LOG_WARN("FileFormat {}", caller.FileFormat.toStdString());
        if (caller.FileFormat == kFormatEncryptPdf) {
            // Only the device can encrypt: the PDF stays the device's own,
            // at 600 dpi, and is never rebuilt from plain pictures.
            request.FileFormat = kFormatEncryptPdf;
            // Identity-card mode replaces the encrypted format further down, so the notice would
            // not be true there.
            notes.encryptPdfAt600 = !facts.idScan;
        } else {
            // Replaces what the steps above chose: a 1200 dpi PDF on a Skarn device goes from TIFF
            // to JPEG here.
            request.FileFormat = kFormatJpeg;
        }
#endif
    } else {
        request.Resolution = caller.Resolution;
    }

#if KOZU_WINDOWS_BUILD
    // Must stay after the resolution and format steps, whose results it overwrites: a 1200 dpi PDF
    // choice ends as a 300 dpi JPEG request from the platen.
    if (facts.idScan) {
        request.NextScanDialog = false;
        request.FileFormat = kFormatJpeg;
        request.OriginalSource = kSourcePlaten;
        request.Resolution = kIdCardDpi;
        caller.FileFormat = kFormatJpeg;
    }
#endif
    return notes;
}

bool needs1200DpiConversion(const KozuScannerParam& caller, bool idScan) {
    // Looks at the caller because the request already holds 600 for a 1200 dpi choice. idScan is
    // tested separately, since identity-card mode leaves caller.Resolution unchanged.
    return !idScan && caller.Resolution == kDpi1200 && caller.FileFormat != kFormatEncryptPdf;
}

bool isMonochromeJpegRequest(const KozuMfpScanStartParam& request) {
    // After fillScanRequest, a monochrome bmp or png choice matches as well, because its request
    // format has become jpeg.
    return request.FileFormat == kFormatJpeg && request.ColorMode == kColorMonochrome;
}

QString encryptPdf600Notice(TextLanguage language) {
    switch (language) {
        case TextLanguage::English:
            return QStringLiteral(
                "The encrypted PDF is scanned at 600 dpi: 1200 dpi is not "
                "available for encrypted PDF files.");
        case TextLanguage::Russian:
            return QStringLiteral(
                "Зашифрованный PDF сканируется с разрешением 600 dpi: "
                "1200 dpi недоступно для зашифрованных файлов PDF.");
        case TextLanguage::Chinese:
            break;
    }
    return QStringLiteral("加密 PDF 以 600 dpi 扫描：加密 PDF 文件不支持 1200 dpi。");
}

}  // namespace kozu::scanner
