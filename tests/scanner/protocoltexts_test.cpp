// The protocol client's texts: the language a key chooses, the error-code
// texts in the three languages, and the message set.
#include <gtest/gtest.h>

#include "protocol/deviceerrortexts.h"

namespace {

using kozu::scanner::deviceErrorText;
using kozu::scanner::hostOrVersionMissingText;
using kozu::scanner::protocolTexts;
using kozu::scanner::TextLanguage;
using kozu::scanner::textLanguageFor;

// Converts to UTF-8 bytes in a std::string, so that EXPECT_EQ against a plain literal compares
// contents, not pointers, and a failure prints readable text. The Russian and Chinese literals
// match only while this source is compiled as UTF-8.
std::string str(const QString& text) {
    return text.toStdString();
}

// The key must match whole and in its exact case; whatever else comes in falls back to Chinese
// without an error. So "English" with a capital and " english" with a leading blank both give
// Chinese, as does the empty key.
TEST(ProtocolTexts, OnlyTheExactEnglishAndRussianKeysLeaveChinese) {
    struct Case {
        const char* key;
        TextLanguage language;
    };
    const Case cases[] = {
        {"english", TextLanguage::English}, {"russian", TextLanguage::Russian},
        {"chinese", TextLanguage::Chinese}, {"English", TextLanguage::Chinese},
        {"RUSSIAN", TextLanguage::Chinese}, {"", TextLanguage::Chinese},
        {"german", TextLanguage::Chinese},  {" english", TextLanguage::Chinese},
    };
    for (const Case& c : cases) {
        // Names the key in a failure message, since the loop runs the same expectation for each
        // row.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(textLanguageFor(QString::fromUtf8(c.key)), c.language);
    }
}

// Compares whole texts, so a changed comma or full stop fails too. The last rows take the
// fallback, a prefix in the chosen language followed by the decimal number with its sign: -1 gives
// "error code:-1". Codes 10 and 255 lie in gaps between listed codes, which a range check in place
// of single codes would get wrong.
TEST(ProtocolTexts, ErrorCodesInTheThreeLanguages) {
    struct Case {
        int code;
        const char* english;
        const char* russian;
        const char* chinese;
    };
    const Case cases[] = {
        {0, "OK,correct", "OK,Правильно.", "OK,正确"},
        {2, "Message type error, not supported", "Ошибка типа сообщения, не поддерживается",
         "消息类型错误，不支持"},
        {6, "file does not exist", "Файл не существует Пожалуйста", "文件不存在"},
        {9, "Cancelled", "Отменить", "取消"},
        {14, "parameter error", "Ошибка параметра", "参数错误"},
        {254, "Scan parameter error", "Ошибка параметра сканирования", "扫描参数错误"},
        {262, "operation failed", "Операция не удалась", "操作失败"},
        {264, "Vkey is illegal", "VKEY неправильный", "Vkey不合法"},
        {270, "fail to get file please check the device",
         "Не удалось получить файл Проверьте оборудование.", "获取文件超时、请检查设备"},
        {1280, "Empty paper box", "Лоток пуст", "纸盒空"},
        {1282, "scan continue", "Продолжить сканирование", "继续扫描"},
        {1283, "Service generation file failed", "При обслуживании не удалось создать файл",
         "服务生成文件失败"},
        {1284, "Not all scanned files were received", "Получены не все отсканированные файлы",
         "扫描文件未全部收到"},
        {1285, "The output folder cannot be used", "Папку для сохранения невозможно использовать",
         "输出文件夹不可用"},
        {1286, "The device sent a file name that cannot be used",
         "Устройство передало имя файла, которое нельзя использовать", "设备发送的文件名无法使用"},
        // Codes without a text of their own.
        {10, "error code:10", "Код ошибки:10", "错误码:10"},
        {-1, "error code:-1", "Код ошибки:-1", "错误码:-1"},
        {255, "error code:255", "Код ошибки:255", "错误码:255"},
        {4096, "error code:4096", "Код ошибки:4096", "错误码:4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(str(deviceErrorText(c.code, TextLanguage::English)), c.english);
        EXPECT_EQ(str(deviceErrorText(c.code, TextLanguage::Russian)), c.russian);
        EXPECT_EQ(str(deviceErrorText(c.code, TextLanguage::Chinese)), c.chinese);
    }
}

// Checks that a text exists and isn't the fallback, without comparing its wording, so codes
// missing from the table above are covered as well.
TEST(ProtocolTexts, EveryListedCodeHasItsOwnTextInEachLanguage) {
    const int codes[] = {0,   1,   2,   3,   4,    5,    6,    7,    8,    9,    11,  12,  13,
                         14,  254, 256, 257, 258,  259,  260,  261,  262,  263,  264, 265, 266,
                         267, 268, 269, 270, 1280, 1281, 1282, 1283, 1284, 1285, 1286};
    // Guards against a code dropped from the list by accident: 14 codes up to 14, then 254, 15
    // from 256 to 270 and 7 from 1280 make 37. A new code needs this number raised too.
    ASSERT_EQ(std::size(codes), 37u);
    for (int code : codes) {
        for (TextLanguage language :
             {TextLanguage::English, TextLanguage::Russian, TextLanguage::Chinese}) {
            // Builds the fallback this code would get, from a number that has no text: for 6,
            // "error code:-424242" becomes "error code:6". This works only while -424242 stays
            // unlisted and the fallback contains the number.
            const QString fallback = deviceErrorText(-424242, language)
                                         .replace(QStringLiteral("-424242"), QString::number(code));
            const QString text = deviceErrorText(code, language);
            // An empty text would also differ from the fallback, so the next check alone would let
            // it pass.
            EXPECT_FALSE(text.isEmpty()) << code;
            EXPECT_NE(text, fallback) << code;
        }
    }
}

// Samples single fields in one language or another; a field not named here can change without
// failing this test.
TEST(ProtocolTexts, MessageSetKeepsItsBlanks) {
    const ProtocolLanguageShow en = protocolTexts(TextLanguage::English);
    const ProtocolLanguageShow ru = protocolTexts(TextLanguage::Russian);
    const ProtocolLanguageShow zh = protocolTexts(TextLanguage::Chinese);
    EXPECT_EQ(str(en.strRun), "run");
    EXPECT_EQ(str(ru.strDisconnect), "Не в сети");
    EXPECT_EQ(str(zh.strGetStatusFail), "获取状态失败");
    EXPECT_EQ(str(en.strConnectFail), "Device connection failed");
    EXPECT_EQ(str(en.strContinuePlaten), "scan continue: oriSoucre please select platen");
    EXPECT_EQ(str(ru.strScanTimeout),
              "Время ожидания сканирования превышено. Пожалуйста, повторите сканирование");
    EXPECT_EQ(str(zh.strCheckPrinter), "请检查打印机是否有扫描动作");
#if KOZU_WINDOWS_BUILD
    // The blank at the end, like the one that starts strBlankPages, belongs to the expected text,
    // so trimming either string fails here.
    EXPECT_EQ(str(en.strNotConnected), "Scanner not connected ");
    EXPECT_EQ(str(zh.strNotConnected), "扫描仪未连接 ");
    EXPECT_EQ(str(en.strBlankPages), " Please confirm if all original pages are blank");
    EXPECT_EQ(str(ru.strBlankPages), " Пожалуйста, убедитесь, что оригинал полностью пуст.");
#endif
}

// This text comes from a function of its own, outside the message set and the error codes, so the
// tests above don't reach it.
TEST(ProtocolTexts, MissingHostOrVersionInTheThreeLanguages) {
    EXPECT_EQ(str(hostOrVersionMissingText(TextLanguage::English)),
              "not get hostname or exe version");
    EXPECT_EQ(str(hostOrVersionMissingText(TextLanguage::Russian)),
              "Не удалось получить имя компьютера или версию программы");
    EXPECT_EQ(str(hostOrVersionMissingText(TextLanguage::Chinese)), "未获取到主机名或程序版本");
}

}  // namespace
