#pragma once

// The settings dialog's own texts in the three display languages: the words
// its code puts into combo boxes, labels and message boxes. The form's texts
// come from the translation files instead.

#include <QString>
#include <QStringList>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

struct stSetUiLanguageShow {
    QString strFeeder;
    QString strPlaten;
    QString strAuto;
    QString strSkipBlankPage;
    QString strNone;
    QString strFullColor;
    QString strGrayscale;
#if KOZU_WINDOWS_BUILD
    QString strMonochrome;
#endif
    QString strColorTips;
    QString strWarn;
    QString strNoCfgFile;
    QString strText;
    QString strColor600DpiTips;
#if KOZU_WINDOWS_BUILD
    QString strMonoJpgTips;
#endif
#if KOZU_WINDOWS_BUILD
    QString strLegalTips;
#endif
    QString strScanJpgFirst;
    QString strSimplex;
    QString strDuplex;
#if KOZU_WINDOWS_BUILD
    QString strEncryptPdf;
#endif
#if KOZU_WINDOWS_BUILD
    QString strCompactPdf;
#endif
#if KOZU_WINDOWS_BUILD
    QString strSearchablePdf;
#endif
    QString strYes;
    QString strNo;
    QString strClearPicsAsk;
#if KOZU_WINDOWS_BUILD
    QString strPdfPwdRule;
#endif
    // Message when a file-name prefix could lead out of the output folder.
    QString strPicNameRule;
    // Log export: done, a folder in the archive's place, any other failure;
    // each followed by a blank and the archive's path.
    QString strLogOutDone;
    QString strLogOutFolderTaken;
    QString strLogOutFailed;
#if !KOZU_WINDOWS_BUILD
    // The invoice sizes of the single-scan family's GQ devices.
    QString strInvoice;
    QString strInvoiceR;
#endif
    // Scan-test page: a check region that leaves nothing of the picture.
    QString strTestRoiEmpty;
    // Preview page: the pre-scanned page cannot be shown.
    QString strPreviewUnreadable;
};

namespace kozu::scanner {

// The texts for a language key: "english", "russian", and Chinese for
// "chinese" and every other key.
stSetUiLanguageShow settingTextsFor(const QString& languageKey);

// The display languages as the settings dialog's language list offers them,
// each in its own language, in the list's order: Chinese, English, Russian.
QStringList languageOwnNames();

}  // namespace kozu::scanner
