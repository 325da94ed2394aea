#include "protocol/scanfailure.h"

#include "common/clientlog.h"

namespace kozu::scanner {

namespace {

const QString kSourcePlaten = QStringLiteral("platen");
const QString kSourceFeeder = QStringLiteral("feeder");
const QString kBlankPageSkip = QStringLiteral("blank_page_skip");
const QString kRussian = QStringLiteral("russian");
const QString kEnglish = QStringLiteral("english");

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
    switch (language) {
        case TextLanguage::English:
            return QStringLiteral("%1 of %2 files arrived and are kept in %3");
        case TextLanguage::Russian:
            return QStringLiteral("Получено файлов: %1 из %2, они сохранены в %3");
        case TextLanguage::Chinese:
            break;
    }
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

ScanFailureReport composeScanFailure(const ScanFailureInput& input,
                                     const ProtocolLanguageShow& texts) {
    ScanFailureReport report;
    report.details = input.details;
    QString localized = input.localized;
    if (input.code == kScanCodeUsbBusy) {
        CLIENT_LOG_ERROR("usb device busy do");
        localized += QLatin1Char(' ') + input.description;
    }

    if (input.languageKey == kRussian) {
        CLIENT_LOG_INFO("russian not show ErrorDetails");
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
        case kScanCodeFilesMissing:
            // The files that did arrive are kept; the user learns how many.
            report.tail = QLatin1Char(' ') + filesArrivedText(textLanguageFor(input.languageKey))
                                                 .arg(input.filesReceived)
                                                 .arg(input.filesAnnounced)
                                                 .arg(input.folder);
            break;
        case kScanCodeOutputFolder:
            report.tail = QLatin1Char(' ') +
                          folderUnusableText(textLanguageFor(input.languageKey)).arg(input.folder);
            break;
        default:
            break;
    }

    if (report.details.isEmpty() && input.code == kScanCodeCanceled) {
        report.tail = QLatin1Char(' ') + texts.strTaskCanceled;
        CLIENT_LOG_INFO("{}", report.tail.toStdString());
    }
    report.message = texts.strErrCode + QLatin1Char(':') + QString::number(input.code) +
                     QLatin1Char(' ') + texts.strInfo + QLatin1Char(':') + report.description +
                     QLatin1Char(' ') + report.details + report.tail;
    return report;
}

}  // namespace kozu::scanner
