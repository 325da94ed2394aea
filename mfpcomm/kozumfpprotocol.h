// The library's error codes and their texts.
#pragma once

#include <QString>

#include "kozumfpcomm_export.h"

// Shared with the device's "ErrorCode"; the library sets 9, 263, 267, 268,
// 269, 270 and 1282 to 1286 itself in its scan operations, and 1287 to 1289
// in printing and copying.
enum KozuMfpErrCode : int {
    KozuMfpErrOk = 0,                 // success
    KozuMfpErrMsgFormat = 1,          // message format error
    KozuMfpErrMsgType = 2,            // message type wrong, not supported
    KozuMfpErrDeviceBusy = 3,         // device busy
    KozuMfpErrAdminPassword = 4,      // administrator password wrong
    KozuMfpErrModuleNotReady = 5,     // module interface not ready
    KozuMfpErrFileNotExist = 6,       // file does not exist
    KozuMfpErrDeleteFile = 7,         // deleting the file failed
    KozuMfpErrConnect = 8,            // device connection failed
    KozuMfpErrCancel = 9,             // cancelled
    KozuMfpErrModuleClosed = 11,      // module closed
    KozuMfpErrTaskNotFound = 12,      // task not found
    KozuMfpErrTaskNotChanged = 13,    // task not changed
    KozuMfpErrParam = 14,             // parameter error
    KozuMfpErrScanParam = 254,        // scan parameter error
    KozuMfpErrRequestParam = 256,     // request parameters not valid
    KozuMfpErrNoPermission = 257,     // no permission for this operation
    KozuMfpErrNotSupported = 258,     // operation not supported
    KozuMfpErrTaskQueueFull = 259,    // task queue full, at most 8
    KozuMfpErrNoResource = 260,       // not enough resources
    KozuMfpErrNoFolderAuth = 261,     // user has no dynamic-folder authorisation
    KozuMfpErrOperationFailed = 262,  // operation failed
    KozuMfpErrNoOriginal = 263,       // no original detected
    KozuMfpErrVkey = 264,             // Vkey not valid
    KozuMfpErrNoSuchResource = 265,   // the given resource does not exist
    KozuMfpErrPhysical = 266,         // physical error
    KozuMfpErrSystem = 267,           // system error
    KozuMfpErrScanStart = 268,        // scan start error
    KozuMfpErrUnknown = 269,          // unidentified error
    KozuMfpErrGetFile = 270,          // getting the scanned file failed
    KozuMfpErrTrayEmpty = 1280,       // tray empty
    KozuMfpErrTrayLow = 1281,         // tray low
    KozuMfpErrScanContinue = 1282,    // continue scanning
    KozuMfpErrNoFileMade = 1283,      // the service failed to produce the file
    // Codes of the library alone, which no device sends:
    KozuMfpErrPagesMissing = 1284,    // the scan ended with fewer files than the device announced
    KozuMfpErrOutputFolder = 1285,    // the output folder is missing or cannot take a file
    KozuMfpErrDeviceFileName = 1286,  // the device named a file in a way no file can be stored
    KozuMfpErrReplyUnusable = 1287,   // a print or copy reply that is not the request's answer
    KozuMfpErrPrintTimeout = 1288,    // the print job did not end within the time allowed
    KozuMfpErrPrintDocument = 1289,   // the document is no regular file with bytes to print
};

// Why the output folder could not take a scan's files (code 1285), as far
// as the system tells it; KozuMfpFolderOk when the folder is not at fault.
enum KozuMfpFolderProblem : int {
    KozuMfpFolderOk = 0,
    KozuMfpFolderMissing = 1,       // the folder does not exist
    KozuMfpFolderNotAFolder = 2,    // the path names something else
    KozuMfpFolderNoRights = 3,      // no permission to write there
    KozuMfpFolderReadOnly = 4,      // the disk is read-only
    KozuMfpFolderFull = 5,          // the disk (or the user's quota) is full
    KozuMfpFolderFileTooLarge = 6,  // the file is larger than the disk takes
    KozuMfpFolderNotWritable = 7,   // a file cannot be written there, cause unknown
};

class KOZUMFPCOMM_EXPORT KozuMfpProtoCol {
public:
    KozuMfpProtoCol() = delete;

    // The Chinese text of a code; "错误码:<code>" for a code without one.
    static QString GetErrDescription(KozuMfpErrCode code);
};
