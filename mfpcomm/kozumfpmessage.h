#pragma once

#include <QString>

#include "kozumfpcomm_export.h"

// Message types of the device protocol; a reply carries the request's type
// plus 0x8000 on the wire.
enum KozuMfpMsgType : quint16 {
    KozuMfpMsgConfig = 0x0004,
    KozuMfpMsgDeviceState = 0x0006,
    KozuMfpMsgCopyStart = 0x0100,
    KozuMfpMsgCopyEnd = 0x0102,
    KozuMfpMsgCopyContinue = 0x0103,
    KozuMfpMsgCopyCancel = 0x0104,
    KozuMfpMsgPrintStart = 0x0200,
    KozuMfpMsgPrintState = 0x0201,
    KozuMfpMsgScanStart = 0x0300,
    KozuMfpMsgScanState = 0x0301,
    KozuMfpMsgScanEnd = 0x0302,
    KozuMfpMsgScanContinue = 0x0303,
    KozuMfpMsgScanCancel = 0x0304,
    KozuMfpMsgGetFile = 0x0305,
};

// A request or a reply. A reply returned by an exchange carries the wire type
// minus 0x8000 (type 0 for a failure reply, whose JSON is a plain sentence)
// and never a file path.
struct KOZUMFPCOMM_EXPORT KozuMfpMessage {
    KozuMfpMessage() = default;
    KozuMfpMessage(quint16 type, QString json, QString filePath = QString())
        : type(type), json(std::move(json)), filePath(std::move(filePath)) {}

    quint16 type = 0;
    QString json;
    QString filePath;
    // A failure reply for a received file that could not be stored: the
    // system's error number of the failed create or write, 0 when unknown.
    int storeError = 0;
};
