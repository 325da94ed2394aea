#pragma once

// The protocol client's texts for the user: its state words and messages, and
// the texts of the device's error codes, in Chinese, English and Russian.
// Pure lookups; the protocol client picks the language once, at construction.

#include <QString>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

// State words and messages that the protocol client sends to the main window.
struct ProtocolLanguageShow {
    QString strRun;
    QString strDisconnect;
    QString strGetStatusFail;
    QString strConnectFail;
    QString strNone;
    QString strFeederJam;
    QString strContinuePlaten;
    QString strScanTimeout;
    QString strCheckDevice;
    QString strTaskCanceled;
    QString strErrCode;
    QString strInfo;
    QString strCheckPlaten;
    QString strCheckFeeder;
    QString strCheckPrinter;
#if KOZU_WINDOWS_BUILD
    QString strNotConnected;  // ends with a blank
    QString strBlankPages;    // starts with a blank
#endif
};

namespace kozu::scanner {

enum class TextLanguage { Chinese, English, Russian };

// "english" and "russian", exactly as written, choose their language; every
// other key, "chinese" and the empty key included, chooses Chinese.
TextLanguage textLanguageFor(const QString& languageKey);

// The whole message set in one language.
ProtocolLanguageShow protocolTexts(TextLanguage language);

// The text of a device or library error code; a code without a text of its
// own gives "error code:<code>" in the language.
QString deviceErrorText(int code, TextLanguage language);

// Shown when the client tag cannot be built (no host name or no version).
QString hostOrVersionMissingText(TextLanguage language);

}  // namespace kozu::scanner
