// The device's fault words in the three languages and the GQ family's words,
// and the paper size names.
#include <gtest/gtest.h>

#include "devicestatustexts.h"
#include "mainwindow.h"

using kozu::scanner::deviceErrorWords;
using kozu::scanner::deviceErrorWordsGq;
using kozu::scanner::snmpPaperSizeName;
using kozu::scanner::StatusLanguage;

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

const TrayCurPages kFullTrays{QStringLiteral("250"), QStringLiteral("250"), QStringLiteral("250"),
                              QStringLiteral("250")};
const TrayCurPages kEmptyTrays{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("0")};

struct WordCase {
    int bits;
    TrayCurPages pages;
    int traySelect;
    const char* service;
    const char* chinese;
    const char* english;
    const char* russian;
};

class CommonWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(CommonWords, InEachLanguage) {
    const WordCase& c = GetParam();
    const QString service = u8(c.service);
    EXPECT_EQ(deviceErrorWords(StatusLanguage::Chinese, c.pages, c.bits, service, c.traySelect),
              u8(c.chinese));
    EXPECT_EQ(deviceErrorWords(StatusLanguage::English, c.pages, c.bits, service, c.traySelect),
              u8(c.english));
    EXPECT_EQ(deviceErrorWords(StatusLanguage::Russian, c.pages, c.bits, service, c.traySelect),
              u8(c.russian));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommonWords,
    ::testing::Values(
        // No bit: no word, not even the unknown one.
        WordCase{0, kFullTrays, 0, "", "", "", ""},
        // The last set cover bit in its order replaces the general cover word.
        WordCase{0x40 | 0x01, kFullTrays, 0, "", " 前面盖板被打开", " The front cover is opened",
                 "  Передняя крышка открыта."},
        WordCase{0x40, kFullTrays, 0, "", "盖板被打开", "Cover plate opened", " Крышка открыта."},
        WordCase{0x20 | 0x08, kFullTrays, 0, "", " 右下下盖板被打开",
                 " The lower right cover plate is opened", " Нижняя правая крышка открыта."},
        // Other words follow the cover word directly.
        WordCase{0x01 | 0x4000, kFullTrays, 0, "", " 前面盖板被打开 卡纸",
                 " The front cover is opened Paper jam",
                 "  Передняя крышка открыта. Зажимная бумага"},
        WordCase{0x200 | 0x40000 | 0x100000, kFullTrays, 0, "", " 墨粉低 青色墨粉低 黄色墨粉低",
                 " Toner low Cyan Toner Low Yellow Toner Low",
                 " Низкий уровень чернил Синие чернила низкие Желтая чернила низкая"},
        WordCase{0x80 | 0x10000000, kFullTrays, 0, "", " 纸盒抽出 打印任务异常需设备复位",
                 " Paper box extraction Abnormal printing task requires device reset",
                 " Вытаскивание коробки Необычные задачи печати требуют сброса устройства"},
        // The system error carries the service text; an empty one leaves the word alone.
        WordCase{0x1000, kFullTrays, 0, "E-102", " 系统错误:E-102", " system error:E-102",
                 " Системная ошибка:E-102"},
        WordCase{0x1000, kFullTrays, 0, "", " 系统错误:", " system error:", " Системная ошибка:"},
        // A single blank is a word: the unknown word stays out.
        WordCase{0x20000, kFullTrays, 0, "", " ", " ", " "},
        // Only unknown bits: the unknown word with the decimal value; a negative
        // word gets none.
        WordCase{0x20000000, kFullTrays, 0, "", "未知:536870912", "unknown:536870912",
                 "Неизвестно:536870912"},
        WordCase{0x800, kFullTrays, 0, "", "未知:2048", "unknown:2048", "Неизвестно:2048"},
        WordCase{static_cast<int>(0x80000000u), kFullTrays, 0, "", "", "", ""},
        // Empty trays: tray 1 always counts, the others only when installed.
        WordCase{0x2000, kEmptyTrays, 0, "", " 纸盒1缺纸", " Paper shortage in tray 1",
                 " Коробка 1 Нехватка бумаги"},
        WordCase{0x2000, kEmptyTrays, 0x0E, "", " 纸盒1缺纸 纸盒2缺纸 纸盒3缺纸 纸盒4缺纸",
                 " Paper shortage in tray 1 Paper shortage in tray 2 Paper shortage in tray 3 "
                 "Paper shortage in tray 4",
                 " Коробка 1 Нехватка бумаги Коробка 2 Нехватка бумаги Коробка 3 Нехватка "
                 "бумаги Коробка 4 Нехватка бумаги"},
        WordCase{0x2000 | 0x4000,
                 TrayCurPages{QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("00"),
                              QStringLiteral("0")},
                 0x04 | 0x02, "", " 纸盒2缺纸 卡纸", " Paper shortage in tray 2 Paper jam",
                 " Коробка 2 Нехватка бумаги Зажимная бумага"},
        // The tray-empty bit with no empty tray has no word of its own: the
        // unknown word stands in.
        WordCase{0x2000, kFullTrays, 0x0E, "", "未知:8192", "unknown:8192", "Неизвестно:8192"}));

TEST(GqWords, Table) {
    const struct {
        int bits;
        const char* words;
    } cases[] = {
        {0, ""},
        {0x02 | 0x8000, "未按时完成的预防性维护 纸量低，"},
        {0x04 | 0x400 | 0x2000, " 纸盒空 卡纸 墨粉低"},
        {0x800 | 0x1000 | 0x4000, " 门打开 缺墨粉 缺纸"},
        {0x08 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200,
         " 输出托盘满 输出托盘接近满 耗材缺失 托盘缺失 纸盒缺失 服务错误 通信故障"},
        // Bits without a word of this family.
        {0x01, "未知:1"},
        {0x10000, "未知:65536"},
        {0x01 | 0x400, " 卡纸"},
        {static_cast<int>(0x80000001u), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deviceErrorWordsGq(c.bits), u8(c.words)) << std::hex << c.bits;
    }
}

// The window's functions use the tray mask its configuration left.
TEST(WindowWords, UseTheInstalledTrays) {
    MainWindow::iTraySelect = 0x02;
    const TrayCurPages pages{QStringLiteral("0"), QStringLiteral("0"), QString(), QString()};
    EXPECT_EQ(MainWindow::GetDeviceErrDesc(pages, 0x2000, QString()), u8(" 纸盒1缺纸 纸盒2缺纸"));
    EXPECT_EQ(MainWindow::GetDeviceErrDescEn(pages, 0x1000, QStringLiteral("x")),
              u8(" system error:x"));
    EXPECT_EQ(MainWindow::GetDeviceErrDescRussian(pages, 0x200, QString()),
              u8(" Низкий уровень чернил"));
    EXPECT_EQ(MainWindow::GetDeviceErrDescJ958(pages, 0x2000, QStringLiteral("x")), u8(" 墨粉低"));
    MainWindow::iTraySelect = 0;
}

TEST(PaperSizeNames, Table) {
    const struct {
        const char* media;
        const char* display;
    } cases[] = {
        {"iso-a4-white", "A4"},
        {"iso-a4-coloured", "A4"},
        {"iso-a3-white", "A3"},
        {"custom_asian-legal_8.5x13.5in-white", "216x343\n(8.5x13.5)"},
        {"custom_mexican-legal_8.5x13.4in-white", "216x340\n(8.5x13.4)"},
        {"custom_a3_305x457mm-white", "A3W\n(12x18)"},
        {"iso_sra3_320x450mm-white", "SRA3\n(320x450)"},
        {"iso_sra4_225x320mm-white", "SRA4\n(225x320)"},
        {"na-letter-white", "Letter\n(8.5x11R)"},
        {"invoice-white", "发票\n(5.5x8.5R)"},
        // Prefixes and the suffix are stripped, then looked up.
        {"iso-a5r-white", "A5R"},
        {"jis-b4-white", "B4"},
        {"na-legalr-white", "Legal\n(8.5x14)"},
        {"roc-16kr-white", "16KR"},
        {"auto-inch", "自动英寸"},
        // A size the table lacks is shown as its bare key.
        {"na-govt-letter_8x10in-white", "govt-letter_8x10in"},
        {"unkown", ""},
        // Exact names only: another case is not the A4 name.
        {"ISO-A4-WHITE", "ISO-A4-WHITE"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snmpPaperSizeName(u8(c.media)), u8(c.display)) << c.media;
    }
}

}  // namespace
