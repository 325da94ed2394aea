#pragma once

// The main window's own texts for the user: status words, message-box titles
// and texts, prompts and the labels its code fills, in the three display
// languages. The form's texts come from the translation files instead; these
// are set in code. Texts are used exactly as they stand, blanks included.

#include <QString>

struct stMainUiLanguageShow {
    QString strScan;
    QString strScanEnd;
    QString strScanning;
    QString strPage;
    QString strDeviceState;
    QString strErrState;
    QString strPaperSize;
    QString strTonerVolumn;
    QString strDeviceDisconnected;
    QString strDisconnect;
    QString strNone;
    QString strRun;
    QString strDown;
    QString strIdle;
    QString strWarn;
    QString strSleep;
    QString strType;
    QString strBlack;
    QString strCyan;
    QString strMagenta;
    QString strYellow;
    QString strPlaten;
    QString strFeeder;
    QString strScale;
    QString strTip;
    QString strUsbUnplugged;
    QString strOpen;
    QString strFail;
    QString strMessage;
    QString strCheckConnection;
    QString strSelectFolder;
    QString strNoWritePermission;
    QString strClientVersion;
    QString strServiceVersion;
    QString strNoFind;
    QString strOriImage;
    QString strDoubleClickPdf;
    QString strTooManyPictures;
    QString strNoFiles;
    QString strSaveFailed;
    QString strPictureSavedIn;
    QString strNoScanFileOrPdfReader;
    QString strCreate;
    QString strSetParamFirst;
    QString strChooseSaveName;
    QString strConfigFile;
    QString strFileFail;
    QString strOpenConfigFail;
    QString strCreatingOcr;
    QString strScanPictureFirst;
    QString strFileNotExist;
    QString strEmptyPicturesAsk;
    QString strPushScanDisconnect;
    QString strSaveIn;
    QString strFileGenerationFailed;
    QString strFileCreatedIn;
    QString strScanTime;
    QString strOpenPicFail;
    QString strNotSaveOptions;
    QString strYes;
    QString strNo;
    QString strCancel;
    QString strOpenFailOrNotSupported;
    QString strFileNotSupported;
    QString strHasPaper;
    QString strPaperless;
    QString strIdCardFront;
    QString strIdCardBack;
    QString strDeviceNotConnected;
    // The output folder is missing and cannot be made, or takes no file;
    // the folder follows on the next line.
    QString strOutputFolderUnusable;
    // The OCR engine's data files are missing; their paths follow, one a
    // line.
    QString strOcrDataMissing;
};

namespace kozu::scanner {

// The texts for a language key: "english" and "russian", exactly as written,
// choose their column; every other key ("chinese", an empty key, "English")
// chooses Chinese.
stMainUiLanguageShow mainTextsFor(const QString& languageKey);

}  // namespace kozu::scanner
