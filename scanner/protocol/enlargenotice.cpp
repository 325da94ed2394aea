/*
 * Builds the notice for an enlargement that did not happen. Each public function chooses a pair of
 * texts, one for a missing tool and one for a failed run. noticeOf takes one of the two by whether
 * a tool path was given, and pick takes the language. The texts are UTF-8 constants, converted at
 * each call.
 */
#include "protocol/enlargenotice.h"

namespace kozu::scanner {
namespace {

// One text in each language; %1 is the missing tool where there is one.
struct Texts {
    const char* chinese;
    const char* english;
    const char* russian;
};

QString pick(const Texts& texts, TextLanguage language) {
    // With no default label a compiler can warn when a language is added without a case. Chinese
    // shares the last return with a value outside the enum.
    switch (language) {
        case TextLanguage::English:
            return QString::fromUtf8(texts.english);
        case TextLanguage::Russian:
            return QString::fromUtf8(texts.russian);
        case TextLanguage::Chinese:
            break;
    }
    return QString::fromUtf8(texts.chinese);
}

// %1 must stand in all three languages: arg() puts the tool's path there, and a text without it
// would lose the path.
constexpr Texts kDpi1200ToolMissing{
    "缺少图像工具 %1：页面保留为 600 dpi，没有生成 1200 dpi 文件。",
    "The image tool %1 is missing: the pages are kept at 600 dpi, no 1200 dpi files were made.",
    "Отсутствует программа обработки изображений %1: страницы сохранены с разрешением 600 dpi, "
    "файлы 1200 dpi не созданы."};
// Texts for a failed run hold no %1, since noticeOf returns them without calling arg(); a
// placeholder would reach the user as it stands.
constexpr Texts kDpi1200Failed{
    "无法将页面放大到 1200 dpi：页面保留为 600 dpi。",
    "The pages could not be enlarged to 1200 dpi: they are kept at 600 dpi.",
    "Не удалось увеличить страницы до 1200 dpi: они сохранены с разрешением 600 dpi."};
// The same, where the pages were asked for as TIFF or PDF: the device sent
// JPEG pages for the enlargement, and those stay.
constexpr Texts kDpi1200ToolMissingJpeg{
    "缺少图像工具 %1：没有生成 1200 dpi 文件，页面保留为设备发送的 600 dpi JPEG 文件。",
    "The image tool %1 is missing: no 1200 dpi files were made, and the pages are kept as the "
    "device's 600 dpi JPEG files.",
    "Отсутствует программа обработки изображений %1: файлы 1200 dpi не созданы, страницы "
    "сохранены как файлы JPEG устройства с разрешением 600 dpi."};
constexpr Texts kDpi1200FailedJpeg{
    "无法将页面放大到 1200 dpi：页面保留为设备发送的 600 dpi JPEG 文件。",
    "The pages could not be enlarged to 1200 dpi: they are kept as the device's 600 dpi JPEG "
    "files.",
    "Не удалось увеличить страницы до 1200 dpi: они сохранены как файлы JPEG устройства с "
    "разрешением 600 dpi."};
constexpr Texts kIdCardToolMissing{
    "缺少图像工具 %1：身份证图片没有放大，保持扫描时的尺寸。",
    "The image tool %1 is missing: the identity card picture is not enlarged and keeps its "
    "scanned size.",
    "Отсутствует программа обработки изображений %1: изображение ID-карты не увеличено и "
    "сохраняет размер сканирования."};
constexpr Texts kIdCardFailed{
    "无法放大身份证图片：图片保持扫描时的尺寸。",
    "The identity card picture could not be enlarged: it keeps its scanned size.",
    "Не удалось увеличить изображение ID-карты: оно сохраняет размер сканирования."};

QString noticeOf(const Texts& missing, const Texts& failed, TextLanguage language,
                 const QString& missingTool) {
    return missingTool.isEmpty() ? pick(failed, language)
                                 : pick(missing, language).arg(missingTool);
}

}  // namespace

QString dpi1200NotMadeNotice(TextLanguage language, const QString& missingTool, KeptPages kept) {
    // Only DeviceJpeg needs the other pair. AsAsked, the default, takes the texts that name no
    // file format for the kept pages.
    if (kept == KeptPages::DeviceJpeg) {
        return noticeOf(kDpi1200ToolMissingJpeg, kDpi1200FailedJpeg, language, missingTool);
    }
    return noticeOf(kDpi1200ToolMissing, kDpi1200Failed, language, missingTool);
}

QString idCardNotEnlargedNotice(TextLanguage language, const QString& missingTool) {
    return noticeOf(kIdCardToolMissing, kIdCardFailed, language, missingTool);
}

}  // namespace kozu::scanner
