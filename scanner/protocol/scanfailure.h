#pragma once

// The message a failed scan shows: the device's code, its text in the UI
// language, the device's own words where the language keeps them, and a
// hint by code. Pure.

#include <QString>

#include "kozumfpprotocol.h"
#include "protocol/deviceerrortexts.h"

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

namespace kozu::scanner {

// Result codes of a scan with a rule of their own.
inline constexpr int kScanCodeOk = 0;
inline constexpr int kScanCodeFileNotExist = 6;
inline constexpr int kScanCodeCanceled = 9;
inline constexpr int kScanCodeOperationFailed = 262;
inline constexpr int kScanCodeStartError = 268;
inline constexpr int kScanCodeGetFileFailed = 270;
inline constexpr int kScanCodeContinuePage = 1282;
inline constexpr int kScanCodeNoFileMade = 1283;
inline constexpr int kScanCodeFilesMissing = 1284;
inline constexpr int kScanCodeOutputFolder = 1285;
inline constexpr int kScanCodeUsbBusy = -30000001;

struct ScanFailureInput {
    int code = 0;
    QString description;  // the device's Description
    QString details;      // the device's ErrorDetails
    QString localized;    // the code's text in the UI language
    QString languageKey;  // "chinese", "english" or "russian"
    QString originalSource;
    QString specialMode;
    QString folder;             // the output folder
    int filesReceived = 0;      // files the scan stored there
    qint64 filesAnnounced = 0;  // files the device said the task had
    // What is wrong with the folder (code 1285), as the library tells it.
    KozuMfpFolderProblem folderProblem = KozuMfpFolderOk;
};

struct ScanFailureReport {
    QString description;  // as it enters the message
    QString details;
    QString tail;
    QString message;
};

// "%1 of %2 files arrived and are kept in %3" (received, announced, folder)
// and "Output folder: %1" (the folder with why, folderWithProblemText) in the
// language.
QString filesArrivedText(TextLanguage language);
QString folderUnusableText(TextLanguage language);
// Why the output folder cannot take a file, in the language; a kind that
// tells nothing more says that a file cannot be written there.
QString folderProblemText(KozuMfpFolderProblem problem, TextLanguage language);
// The folder followed by why it cannot take a file, in brackets as the
// language writes them.
QString folderWithProblemText(const QString& folder, KozuMfpFolderProblem problem,
                              TextLanguage language);

ScanFailureReport composeScanFailure(const ScanFailureInput& input,
                                     const ProtocolLanguageShow& texts);

}  // namespace kozu::scanner
