/*
 * Supplies the messages and option names of the settings dialog in English, Chinese or Russian.
 * settingTextsFor compares the language key with two constants and returns a freshly filled struct
 * by value, so a caller has to ask again after a change of language. The three fill functions set
 * the same fields under the same build conditions. A text added to one of them must be added to
 * the others, or that language is left with the struct's default.
 */
#include "settingtexts.h"

#include "kozuscanconst.h"

namespace kozu::scanner {
namespace {

stSetUiLanguageShow englishTexts() {
    stSetUiLanguageShow t;
    t.strFeeder = QStringLiteral("feeder");
    t.strPlaten = QStringLiteral("platen");
    t.strAuto = QStringLiteral("auto");
    t.strSkipBlankPage = QStringLiteral("skip blank page");
    t.strNone = QStringLiteral("none");
    t.strFullColor = QStringLiteral("fullcolor");
    t.strGrayscale = QStringLiteral("grayscale");
#if KOZU_WINDOWS_BUILD
    // Set in the Windows build only, which is also the build whose form lists a black-and-white
    // colour mode.
    t.strMonochrome = QStringLiteral("monochrome");
#endif
    // The page counts 100, 85 and 55 for 100, 300 and 600 dpi are typed into each language's text;
    // change them together.
    t.strColorTips = QStringLiteral("tips:color 100dpi:100 pages 300dpi:85 pages 600dpi:55 pages");
    t.strWarn = QStringLiteral("warn");
    t.strNoCfgFile = QStringLiteral("not find config file");
    t.strText = QStringLiteral("text");
    t.strColor600DpiTips = QStringLiteral("600dpi Color scanning Please select jpeg/pdf format");
#if KOZU_WINDOWS_BUILD
    t.strMonoJpgTips = QStringLiteral("Color mode black and white - please scan in PDF format");
#endif
#if KOZU_WINDOWS_BUILD
    // Names the feeder with the same word as strFeeder, as the other two languages do, so the user
    // can find the option it speaks of.
    t.strLegalTips = QStringLiteral("legal size please use the feeder to scan");
#endif
    t.strScanJpgFirst = QStringLiteral("Please scan generate jpg first");
    t.strSimplex = QStringLiteral("simplex");
    t.strDuplex = QStringLiteral("duplex");
#if KOZU_WINDOWS_BUILD
    t.strEncryptPdf = QStringLiteral("encrypt Pdf");
#endif
#if KOZU_WINDOWS_BUILD
    t.strCompactPdf = QStringLiteral("compact Pdf");
#endif
#if KOZU_WINDOWS_BUILD
    t.strSearchablePdf = QStringLiteral("searchable Pdf");
#endif
    t.strYes = QStringLiteral("yes");
    t.strNo = QStringLiteral("no");
    t.strClearPicsAsk = QStringLiteral("is need clear scan pic?");
    // After the escapes this shows a slash, a backslash and two dots, each in quotes: the three
    // things isSafePicNamePrefix is declared to refuse. If that rule changes, this text has to
    // follow in each language.
    t.strPicNameRule =
        QStringLiteral("The file name prefix cannot contain \"/\", \"\\\" or \"..\"");
    t.strLogOutDone = QStringLiteral("Logs exported to");
    // This text and strLogOutFailed end in a colon in each language, while strLogOutDone does not;
    // keep that in mind when something is appended to them.
    t.strLogOutFolderTaken =
        QStringLiteral("A folder with the archive's name is in the way; nothing was written:");
    t.strLogOutFailed = QStringLiteral("Log export failed; no archive was written:");
#if KOZU_WINDOWS_BUILD
    // The range starts at 0, so by this text the password may be left empty. The limits are
    // repeated in the other two languages.
    t.strPdfPwdRule = QStringLiteral(
        "Encrypt PDF password rules, passwords are uppercase and lowercase letters or numbers, "
        "with a length of 0-32");
#endif
#if !KOZU_WINDOWS_BUILD
    t.strInvoice = QStringLiteral("invoice");
    t.strInvoiceR = QStringLiteral("invoice_r");
#endif
    t.strTestRoiEmpty =
        QStringLiteral("The check region leaves nothing of the picture; make the margins smaller");
    t.strPreviewUnreadable = QStringLiteral("The pre-scanned page cannot be shown");
    return t;
}

// Also the fallback of settingTextsFor. Option names such as 自动, 彩色 and 双面 are the same strings as
// the form's source items, so a box filled from either reads alike.
stSetUiLanguageShow chineseTexts() {
    stSetUiLanguageShow t;
    t.strFeeder = QStringLiteral("送稿器");
    t.strPlaten = QStringLiteral("玻璃台");
    t.strAuto = QStringLiteral("自动");
    t.strSkipBlankPage = QStringLiteral("跳过空白页");
    t.strNone = QStringLiteral("无");
    t.strFullColor = QStringLiteral("彩色");
    t.strGrayscale = QStringLiteral("灰度");
#if KOZU_WINDOWS_BUILD
    t.strMonochrome = QStringLiteral("黑白");
#endif
    t.strColorTips = QStringLiteral("备注：彩色100dpi:可扫100页 300dpi:可扫85页 600dpi:可扫55页");
    t.strWarn = QStringLiteral("提示");
    t.strNoCfgFile = QStringLiteral("没有找到配置文件");
    t.strText = QStringLiteral("文本");
    t.strColor600DpiTips = QStringLiteral("600dpi彩色扫描、请使用jpeg/pdf格式");
#if KOZU_WINDOWS_BUILD
    t.strMonoJpgTips = QStringLiteral("色彩模式黑白--请使用pdf格式扫描");
#endif
#if KOZU_WINDOWS_BUILD
    t.strLegalTips = QStringLiteral("legal 尺寸 请选择送稿器扫描");
#endif
    t.strScanJpgFirst = QStringLiteral("请先扫描生成jpg");
    t.strSimplex = QStringLiteral("单面");
    t.strDuplex = QStringLiteral("双面");
#if KOZU_WINDOWS_BUILD
    // Written with a capital P, while the form's source item is 加密pdf, so a case-sensitive
    // comparison takes them for different texts. The same goes for the compact and searchable
    // names below.
    t.strEncryptPdf = QStringLiteral("加密Pdf");
#endif
#if KOZU_WINDOWS_BUILD
    t.strCompactPdf = QStringLiteral("压缩Pdf");
#endif
#if KOZU_WINDOWS_BUILD
    t.strSearchablePdf = QStringLiteral("可搜索Pdf");
#endif
    t.strYes = QStringLiteral("是");
    t.strNo = QStringLiteral("否");
    t.strClearPicsAsk = QStringLiteral("需要清空图片吗");
    t.strPicNameRule = QStringLiteral("文件名前缀不能包含“/”、“\\”或“..”");
    t.strLogOutDone = QStringLiteral("日志已导出到");
    t.strLogOutFolderTaken = QStringLiteral("所选位置已有同名文件夹，未写入任何内容：");
    t.strLogOutFailed = QStringLiteral("日志导出失败，未生成压缩包：");
#if KOZU_WINDOWS_BUILD
    t.strPdfPwdRule = QStringLiteral("加密pdf密码规则、密码是大小写字母或者数字、长度为0-32");
#endif
#if !KOZU_WINDOWS_BUILD
    t.strInvoice = QStringLiteral("发票纵向");
    t.strInvoiceR = QStringLiteral("发票横向");
#endif
    t.strTestRoiEmpty = QStringLiteral("检测区域超出图片范围，请减小边距");
    t.strPreviewUnreadable = QStringLiteral("无法显示预扫描的图片");
    return t;
}

stSetUiLanguageShow russianTexts() {
    stSetUiLanguageShow t;
    t.strFeeder = QStringLiteral("Автоподатчик");
    t.strPlaten = QStringLiteral("Планшет");
    t.strAuto = QStringLiteral("Авто");
    t.strSkipBlankPage = QStringLiteral("Пропустить пустую страницу");
    // strNo further down is the same word, so in Russian the shown text alone cannot tell "none"
    // from "no".
    t.strNone = QStringLiteral("Нет");
    t.strFullColor = QStringLiteral("Цвет");
    t.strGrayscale = QStringLiteral("Степень серого");
#if KOZU_WINDOWS_BUILD
    t.strMonochrome = QStringLiteral("Чёрно - белый");
#endif
    t.strColorTips = QStringLiteral(
        "Подсказка: Цвет 100dpi: 100 cтраниц; 300dpi: 85 cтраниц; 600dpi: 55 страниц");
    t.strWarn = QStringLiteral("Подсказка");
    t.strNoCfgFile = QStringLiteral("Не найден профиль");
    t.strText = QStringLiteral("Текст");
    t.strColor600DpiTips = QStringLiteral("600dpi Цвет сканирование,Выберите формат jpeg/pdf");
#if KOZU_WINDOWS_BUILD
    t.strMonoJpgTips = QStringLiteral("Черно - белый - используйте формат pdf для сканирования");
#endif
#if KOZU_WINDOWS_BUILD
    t.strLegalTips = QStringLiteral("legal Размер, Сканирование пожалуйста Автоподатчик");
#endif
    t.strScanJpgFirst = QStringLiteral("Сначала сканируйте JPG");
    t.strSimplex = QStringLiteral("Односторонний");
    t.strDuplex = QStringLiteral("Двусторонний");
#if KOZU_WINDOWS_BUILD
    t.strEncryptPdf = QStringLiteral("Шифрование Pdf");
#endif
#if KOZU_WINDOWS_BUILD
    t.strCompactPdf = QStringLiteral("Сжатие Pdf");
#endif
#if KOZU_WINDOWS_BUILD
    t.strSearchablePdf = QStringLiteral("Поиск Pdf");
#endif
    t.strYes = QStringLiteral("Да");
    t.strNo = QStringLiteral("Нет");
    t.strClearPicsAsk = QStringLiteral("уверены, что хотите удалить изображения?");
    // The guillemets need no escape; only the backslash is doubled, and it shows as one.
    t.strPicNameRule = QStringLiteral("Префикс имени файла не может содержать «/», «\\» или «..»");
    t.strLogOutDone = QStringLiteral("Журналы экспортированы в");
    t.strLogOutFolderTaken =
        QStringLiteral("В папке уже есть папка с именем архива; ничего не записано:");
    t.strLogOutFailed = QStringLiteral("Не удалось экспортировать журналы; архив не создан:");
#if KOZU_WINDOWS_BUILD
    t.strPdfPwdRule =
        QStringLiteral("Правила шифрования PDF, пароль - это буква или число, длина 0-32");
#endif
#if !KOZU_WINDOWS_BUILD
    t.strInvoice = QStringLiteral("Счета - фактуры");
    t.strInvoiceR = QStringLiteral("Горизонтальный счет");
#endif
    t.strTestRoiEmpty =
        QStringLiteral("Область проверки не содержит ни одной точки изображения; уменьшите поля");
    t.strPreviewUnreadable =
        QStringLiteral("Не удается показать страницу предварительного сканирования");
    return t;
}

}  // namespace

stSetUiLanguageShow settingTextsFor(const QString& languageKey) {
    // Chinese has no test of its own: a key that equals neither constant ends at the last return.
    // A new language therefore needs its own branch before it, or its users silently get Chinese.
    if (languageKey == IS_ENGLISH_SHOW) {
        return englishTexts();
    }
    if (languageKey == IS_RUSSIAN_SHOW) {
        return russianTexts();
    }
    return chineseTexts();
}

// The form fills its language box from this list, so the order here is the order of the entries:
// Chinese at index 0, English at 1, Russian at 2. retranslateUi still passes the names through
// translate(), so they keep their own script only while the context "setting" has no differing
// translation for them.
QStringList languageOwnNames() {
    return {QStringLiteral("简体中文"), QStringLiteral("English"), QStringLiteral("Русский")};
}

}  // namespace kozu::scanner
