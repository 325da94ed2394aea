/*
 * Builds the text shown for a failed scan from the device's answer, the UI language and facts
 * about the output folder. composeScanFailure first settles description and details by language,
 * then lets the result code add a hint, replace the details or set a tail, and finally joins the
 * parts into one message. filesArrivedText and folderUnusableText return patterns whose numbered
 * markers composeScanFailure fills in. Apart from logging, the result depends only on the
 * arguments.
 */
#include "protocol/scanfailure.h"

#include <iterator>

#include "common/clientlog.h"

namespace kozu::scanner {

namespace {

const QString kSourcePlaten = QStringLiteral("platen");
const QString kSourceFeeder = QStringLiteral("feeder");
const QString kBlankPageSkip = QStringLiteral("blank_page_skip");
const QString kRussian = QStringLiteral("russian");
const QString kEnglish = QStringLiteral("english");

// A source other than the two tokens, an empty one included, gets the general printer hint.
QString sourceHint(const QString& source, const ProtocolLanguageShow& texts) {
    if (source == kSourcePlaten) {
        return texts.strCheckPlaten;
    }
    if (source == kSourceFeeder) {
        return texts.strCheckFeeder;
    }
    return texts.strCheckPrinter;
}

}  // namespace

QString filesArrivedText(TextLanguage language) {
    // There is no default label, so a compiler can warn when a language is added without a text.
    // Chinese leaves the switch, and its text also serves a value outside the enum.
    switch (language) {
        case TextLanguage::English:
            return QStringLiteral("%1 of %2 files arrived and are kept in %3");
        case TextLanguage::Russian:
            return QStringLiteral("Получено файлов: %1 из %2, они сохранены в %3");
        case TextLanguage::Chinese:
            break;
    }
    // The total comes first in Chinese, so %2 stands before %1. arg() goes by number, not
    // position, and the caller keeps the order received, announced, folder.
    return QStringLiteral("已收到%2个文件中的%1个，保存在%3");
}

QString folderUnusableText(TextLanguage language) {
    switch (language) {
        case TextLanguage::English:
            return QStringLiteral("Output folder: %1");
        case TextLanguage::Russian:
            return QStringLiteral("Папка для сохранения: %1");
        case TextLanguage::Chinese:
            break;
    }
    return QStringLiteral("输出文件夹：%1");
}

QString folderProblemText(KozuMfpFolderProblem problem, TextLanguage language) {
    struct Texts {
        KozuMfpFolderProblem problem;
        const char16_t* english;
        const char16_t* russian;
        const char16_t* chinese;
    };
    static const Texts kTexts[] = {
        {KozuMfpFolderMissing, u"the folder does not exist", u"папка не существует",
         u"文件夹不存在"},
        {KozuMfpFolderNotAFolder, u"the path is not a folder", u"путь не является папкой",
         u"该路径不是文件夹"},
        {KozuMfpFolderNoRights, u"no permission to write there", u"нет прав на запись",
         u"没有写入权限"},
        {KozuMfpFolderReadOnly, u"the disk is read-only", u"диск доступен только для чтения",
         u"磁盘为只读"},
        {KozuMfpFolderFull, u"the disk is full", u"диск заполнен", u"磁盘已满"},
        {KozuMfpFolderFileTooLarge, u"the file is larger than the disk allows",
         u"файл больше, чем допускает диск", u"文件超出磁盘允许的大小"},
        {KozuMfpFolderNotWritable, u"a file cannot be written there", u"в неё нельзя записать файл",
         u"无法写入文件"},
    };
    // Start from the last row so that a problem without a row, such as KozuMfpFolderOk, still gets
    // a text. KozuMfpFolderNotWritable must stay last; add new rows above it.
    const Texts* chosen = &kTexts[std::size(kTexts) - 1];
    for (const Texts& texts : kTexts) {
        if (texts.problem == problem) {
            chosen = &texts;
            break;
        }
    }
    switch (language) {
        case TextLanguage::English:
            return QString::fromUtf16(chosen->english);
        case TextLanguage::Russian:
            return QString::fromUtf16(chosen->russian);
        case TextLanguage::Chinese:
            break;
    }
    return QString::fromUtf16(chosen->chinese);
}

QString folderWithProblemText(const QString& folder, KozuMfpFolderProblem problem,
                              TextLanguage language) {
    const QString pattern =
        language == TextLanguage::Chinese ? QStringLiteral("%1（%2）") : QStringLiteral("%1 (%2)");
    // The two-argument arg() fills both markers in one pass, so a folder whose name contains %2 is
    // not altered by the second text.
    return pattern.arg(folder, folderProblemText(problem, language));
}

ScanFailureReport composeScanFailure(const ScanFailureInput& input,
                                     const ProtocolLanguageShow& texts) {
    ScanFailureReport report;
    report.details = input.details;
    QString localized = input.localized;
    if (input.code == kScanCodeUsbBusy) {
        CLIENT_LOG_ERROR("usb device busy do");
        // The English and Russian branches below show only localized, so the device's words must
        // be joined to it here to reach the user.
        localized += QLatin1Char(' ') + input.description;
    }

    if (input.languageKey == kRussian) {
        CLIENT_LOG_INFO("russian not show ErrorDetails");
        // Clearing the details also matters further down: a canceled scan in Russian then meets
        // the empty-details test and gets the canceled tail.
        report.details.clear();
        report.description = localized;
    } else if (input.languageKey == kEnglish) {
        CLIENT_LOG_INFO("english show ErrorDetails");
        report.description = localized;
    } else if (localized == input.description) {
        report.description = localized;
    } else {
#if KOZU_WINDOWS_BUILD
        CLIENT_LOG_WARN("ori not equal covert msg use all");
#endif
        report.description = localized + QLatin1Char(' ') + input.description;
    }
    CLIENT_LOG_INFO("scan ret Description {} ", report.description.toStdString());
    CLIENT_LOG_INFO("scan ret ErrorDetails {}", report.details.toStdString());

    switch (input.code) {
        case kScanCodeOperationFailed:
            report.tail = QLatin1Char(' ') + texts.strCheckDevice;
            CLIENT_LOG_WARN("err info OperationFailed");
            break;
        case kScanCodeFileNotExist: {
            const QString hint = sourceHint(input.originalSource, texts);
            // The hint joins the description, so it stands before the device's details in the
            // message; a tail would stand after them.
            report.description += QLatin1Char(' ') + hint;
            CLIENT_LOG_INFO("scan file not add err msg is {}", hint.toStdString());
            break;
        }
        case kScanCodeCanceled:
            CLIENT_LOG_WARN("scan ret cacel");
#if KOZU_WINDOWS_BUILD
            if (input.specialMode == kBlankPageSkip) {
                CLIENT_LOG_WARN("is scan skip blank page");
                report.description += texts.strBlankPages;
            }
#endif
            break;
        // Each arg() replaces the lowest marker left, so 3 received of 5 announced reads "3 of 5
        // files" in English. The folder goes in last, because a path containing %1 would otherwise
        // be changed by a later arg().
        case kScanCodeFilesMissing:
            // The files that did arrive are kept; the user learns how many.
            report.tail = QLatin1Char(' ') + filesArrivedText(textLanguageFor(input.languageKey))
                                                 .arg(input.filesReceived)
                                                 .arg(input.filesAnnounced)
                                                 .arg(input.folder);
            break;
        case kScanCodeOutputFolder: {
            // One text in the user's language naming the folder once and why;
            // the library's own details name the folder in English.
            const TextLanguage language = textLanguageFor(input.languageKey);
            // Set after the language step, so this text shows in Russian too, where the device's
            // details were cleared.
            report.details = folderUnusableText(language).arg(
                folderWithProblemText(input.folder, input.folderProblem, language));
            break;
        }
        default:
            break;
    }

    if (report.details.isEmpty() && input.code == kScanCodeCanceled) {
        report.tail = QLatin1Char(' ') + texts.strTaskCanceled;
        CLIENT_LOG_INFO("{}", report.tail.toStdString());
    }
    // The tail brings its own leading space, so an unset tail adds nothing to the message.
    report.message = texts.strErrCode + QLatin1Char(':') + QString::number(input.code) +
                     QLatin1Char(' ') + texts.strInfo + QLatin1Char(':') + report.description +
                     QLatin1Char(' ') + report.details + report.tail;
    return report;
}

}  // namespace kozu::scanner
