// The device's fault and warning words and the paper size names.

#include "devicestatustexts.h"

#include <QHash>

namespace kozu::scanner {

namespace {

// One condition in three languages, stored as UTF-8. Words that get appended begin with a space,
// which is what separates them in the joined text.
struct BitWords {
    int bit;
    const char* chinese;
    const char* english;
    const char* russian;
};

// Cover bits: each set one replaces the whole text, in this order.
const BitWords kCoverWords[] = {
    {0x40, "盖板被打开", "Cover plate opened", " Крышка открыта."},
    {0x01, " 前面盖板被打开", " The front cover is opened", "  Передняя крышка открыта."},
    {0x02, " 右侧盖板被打开", " The right cover plate is opened", " Правая крышка открыта."},
    {0x04, " 双面盖板被打开", " The double-sided cover is opened", " Двойная крышка открыта."},
    {0x08, " 右下盖板被打开", " The lower right cover plate is opened",
     " Правая нижняя крышка открыта."},
    {0x10, " 墨粉盖板被打开", " The toner cover is opened", " Чернильная крышка открыта."},
    {0x20, " 右下下盖板被打开", " The lower right cover plate is opened",
     " Нижняя правая крышка открыта."},
};

// Bits below the system-error bit that append their word.
const BitWords kLowWords[] = {
    {0x80, " 纸盒抽出", " Paper box extraction", " Вытаскивание коробки"},
    {0x100, " 墨粉空", " Ink powder empty", " Чернильная пустота"},
    {0x200, " 墨粉低", " Toner low", " Низкий уровень чернил"},
    {0x400, " 鼓寿命到期", " Drum Life Expiration", " Срок службы барабана истек"},
};

// This bit has a name and a row of its own because its word is followed by the caller's service
// text, which the plain table loops cannot add.
constexpr int kSystemErrorBit = 0x1000;
const BitWords kSystemError = {kSystemErrorBit,
                               " 系统错误:", " system error:", " Системная ошибка:"};

// Here bit holds the tray number and is not used as a mask. The rows are picked by index, so they
// must stay in the order of trays 1 to 4.
const BitWords kTrayEmptyWords[] = {
    {1, " 纸盒1缺纸", " Paper shortage in tray 1", " Коробка 1 Нехватка бумаги"},
    {2, " 纸盒2缺纸", " Paper shortage in tray 2", " Коробка 2 Нехватка бумаги"},
    {3, " 纸盒3缺纸", " Paper shortage in tray 3", " Коробка 3 Нехватка бумаги"},
    {4, " 纸盒4缺纸", " Paper shortage in tray 4", " Коробка 4 Нехватка бумаги"},
};

// Bits above the tray-empty bit that append their word.
const BitWords kHighWords[] = {
    {0x4000, " 卡纸", " Paper jam", " Зажимная бумага"},
    {0x8000, " 中央输出托盘满", " Central output tray full",
     " Центральный выходной лоток заполнен"},
    {0x10000, " 请装入墨粉盒", " Please load the toner cartridge",
     " Пожалуйста, положите в картридж."},
    {0x20000, " ", " ", " "},
    {0x40000, " 青色墨粉低", " Cyan Toner Low", " Синие чернила низкие"},
    {0x80000, " 品红色墨粉低", " Magenta Toner Low", " Красная чернила низкая"},
    {0x100000, " 黄色墨粉低", " Yellow Toner Low", " Желтая чернила низкая"},
    {0x200000, " 纸张少", " Paper shortage", " Бумага меньше"},
    {0x400000, " 缺纸请补充纸张", " Paper shortage, please replenish paper",
     " Пожалуйста, добавьте бумагу."},
    {0x800000, " 出纸托盘快满", " The output tray is almost full", " Бумажный лоток переполнен."},
    {0x1000000, " 设备通信未就绪", " Device communication not ready",
     " Аппаратура связи не готова"},
    {0x2000000, " 没有输出托盘", " No output tray", " Нет выходного лотка"},
    {0x4000000, " 需要维护", " need maintenance", " Требуется обслуживание"},
    {0x8000000, " 缺少纸盒", " Missing paper box", " Отсутствие коробки"},
    {0x10000000, " 打印任务异常需设备复位", " Abnormal printing task requires device reset",
     " Необычные задачи печати требуют сброса устройства"},
};

// The 0 marks a row that is not matched against error bits. Its %1 takes the whole error word as a
// decimal number.
const BitWords kUnknown = {0, "未知:%1", "unknown:%1", "Неизвестно:%1"};

// Chinese is also the fallback: its case leaves the switch for the last return, where a value
// outside the enumeration ends up too. A new language needs a field in BitWords and a case here.
QString wordOf(const BitWords& words, StatusLanguage language) {
    switch (language) {
        case StatusLanguage::English:
            return QString::fromUtf8(words.english);
        case StatusLanguage::Russian:
            return QString::fromUtf8(words.russian);
        case StatusLanguage::Chinese:
            break;
    }
    return QString::fromUtf8(words.chinese);
}

// The unknown word for a word without any known bit; a negative word or 0
// stays empty.
void appendUnknown(QString& text, int errorBits, const QString& unknownWord) {
    // Empty text means that no table row contributed. With only 0x20000000 set, the English result
    // is "unknown:536870912". The 0x20000 row contributes a single space, which is enough to keep
    // this word away. A set top bit makes the number negative, so that case stays empty.
    if (text.isEmpty() && errorBits > 0) {
        text += unknownWord.arg(errorBits);
    }
}

// These words exist in Chinese only, so deviceErrorWordsGq takes no language.
struct GqWord {
    int bit;
    const char* word;
};

// The same bit can mean something else than in the tables above: 0x400 is a paper jam here but an
// expired drum there, and kTrayEmptyBit stands for low toner. An error word must therefore go to
// the function that fits its device.
const GqWord kGqWords[] = {
    {0x02, "未按时完成的预防性维护"},
    {0x04, " 纸盒空"},
    {0x08, " 输出托盘满"},
    {0x10, " 输出托盘接近满"},
    {0x20, " 耗材缺失"},
    {0x40, " 托盘缺失"},
    {0x80, " 纸盒缺失"},
    {0x100, " 服务错误"},
    {0x200, " 通信故障"},
    {0x400, " 卡纸"},
    {0x800, " 门打开"},
    {0x1000, " 缺墨粉"},
    {kTrayEmptyBit, " 墨粉低"},
    {0x4000, " 缺纸"},
    {0x8000, " 纸量低，"},
};

}  // namespace

// Builds the text in a fixed order: cover, low words, system error, empty trays, high words. In
// English 0x4140 gives "Cover plate opened Ink powder empty Paper jam", from 0x40, 0x100 and
// 0x4000.
QString deviceErrorWords(StatusLanguage language, const TrayCurPages& pages, int errorBits,
                         const QString& serviceText, int traySelect) {
    QString text;
    for (const BitWords& cover : kCoverWords) {
        if (errorBits & cover.bit) {
            // Assigns instead of appending, so the last matching row wins: 0x41 yields the front
            // cover's words, not those of 0x40. For the same reason this loop must run first;
            // later it would wipe out the other words.
            text = wordOf(cover, language);
        }
    }
    for (const BitWords& words : kLowWords) {
        if (errorBits & words.bit) {
            text += wordOf(words, language);
        }
    }
    if (errorBits & kSystemErrorBit) {
        // The service text is added as it comes, with no separator beyond the colon in the word.
        // Without this bit it is not used.
        text += wordOf(kSystemError, language) + serviceText;
    }
    // The bit alone does not say which tray is empty; the page counts do. They are compared as
    // text, so an empty string does not count as "0". With traySelect 0x4 and "0" for trays 2 and
    // 3, tray 3 is named and tray 2 is left out. If no tray qualifies, this step adds nothing.
    if (errorBits & kTrayEmptyBit) {
        const QString zero = QStringLiteral("0");
        // Tray 1 always counts; trays 2 to 4 only when they are installed.
        const bool empty[] = {pages.tray1 == zero, pages.tray2 == zero && (traySelect & 0x2),
                              pages.tray3 == zero && (traySelect & 0x4),
                              pages.tray4 == zero && (traySelect & 0x8)};
        for (int tray = 0; tray < 4; ++tray) {
            if (empty[tray]) {
                // The index ties the flag to the row: entry 0 of both arrays belongs to tray 1.
                text += wordOf(kTrayEmptyWords[tray], language);
            }
        }
    }
    for (const BitWords& words : kHighWords) {
        if (errorBits & words.bit) {
            text += wordOf(words, language);
        }
    }
    // Has to come last, because it takes an empty text as proof that no earlier step found a word.
    appendUnknown(text, errorBits, wordOf(kUnknown, language));
    return text;
}

// Unlike deviceErrorWords, no word replaces another here: each matching row is appended in table
// order. An error word of 0 gives an empty text.
QString deviceErrorWordsGq(int errorBits) {
    QString text;
    for (const GqWord& words : kGqWords) {
        if (errorBits & words.bit) {
            text += QString::fromUtf8(words.word);
        }
    }
    appendUnknown(text, errorBits, QString::fromUtf8(kUnknown.chinese));
    return text;
}

// Works in two steps: the media name is reduced to a short key, and the key is looked up for
// display. "iso-a5-white" becomes "a5" and then "A5"; "na-letter-white" becomes "letter" and then
// "Letter" with its size on a second line. A key without a display entry is returned itself.
QString snmpPaperSizeName(const QString& mediaName) {
    // Holds names that stripping would not bring to the right key: "iso-a4-coloured" would end as
    // "a4-coloured". Both tables are static and are built on the first call only.
    static const QHash<QString, QString> kDirect = {
        {QStringLiteral("iso-a4-white"), QStringLiteral("a4")},
        {QStringLiteral("iso-a4-coloured"), QStringLiteral("a4")},
        {QStringLiteral("iso-a3-white"), QStringLiteral("a3")},
        {QStringLiteral("custom_asian-legal_8.5x13.5in-white"), QStringLiteral("legal3r")},
        {QStringLiteral("custom_mexican-legal_8.5x13.4in-white"), QStringLiteral("legal2r")},
        {QStringLiteral("custom_a3_305x457mm-white"), QStringLiteral("a3wr")},
        {QStringLiteral("iso_sra3_320x450mm-white"), QStringLiteral("sra3r")},
        {QStringLiteral("iso_sra4_225x320mm-white"), QStringLiteral("sra4")},
        {QStringLiteral("na-letter-white"), QStringLiteral("letter")},
        {QStringLiteral("invoice-white"), QStringLiteral("invoice")},
    };
    static const QHash<QString, QString> kDisplay = {
        {QStringLiteral("a3"), QStringLiteral("A3")},
        {QStringLiteral("a3r"), QStringLiteral("A3R")},
        {QStringLiteral("a4"), QStringLiteral("A4")},
        {QStringLiteral("a4r"), QStringLiteral("A4R")},
        {QStringLiteral("a5"), QStringLiteral("A5")},
        {QStringLiteral("a5r"), QStringLiteral("A5R")},
        {QStringLiteral("b4"), QStringLiteral("B4")},
        {QStringLiteral("b4r"), QStringLiteral("B4R")},
        {QStringLiteral("b5"), QStringLiteral("B5")},
        {QStringLiteral("b5r"), QStringLiteral("B5R")},
        {QStringLiteral("foolscapr"), QStringLiteral("216x330\n(8.5x13)")},
        {QStringLiteral("legal3r"), QStringLiteral("216x343\n(8.5x13.5)")},
        {QStringLiteral("ledgerr"), QStringLiteral("Ledger\n(11x17)")},
        {QStringLiteral("legalr"), QStringLiteral("Legal\n(8.5x14)")},
        {QStringLiteral("legal2r"), QStringLiteral("216x340\n(8.5x13.4)")},
        {QStringLiteral("letter"), QStringLiteral("Letter\n(8.5x11R)")},
        {QStringLiteral("letterr"), QStringLiteral("Letter-R\n(8 1/2x11R)")},
        {QStringLiteral("executiver"), QStringLiteral("Executive-R\n(7.25x10.5R)")},
        {QStringLiteral("invoice"), QString::fromUtf8("发票\n(5.5x8.5R)")},
        {QStringLiteral("invoicer"), QString::fromUtf8("发票-R\n(5.5x8.5R)")},
        {QStringLiteral("a3wr"), QStringLiteral("A3W\n(12x18)")},
        {QStringLiteral("sra3r"), QStringLiteral("SRA3\n(320x450)")},
        {QStringLiteral("sra4"), QStringLiteral("SRA4\n(225x320)")},
        {QStringLiteral("8k"), QStringLiteral("8K")},
        {QStringLiteral("16k"), QStringLiteral("16K")},
        {QStringLiteral("16kr"), QStringLiteral("16KR")},
        {QStringLiteral("auto-ab"), QString::fromUtf8("自动ab")},
        {QStringLiteral("auto-inch"), QString::fromUtf8("自动英寸")},
        {QStringLiteral("unkown"), QString()},
    };
    QString key = kDirect.value(mediaName);
    // value gives a null string for a missing name. The entries of kDirect are not null, so this
    // test means that the name was not found.
    if (key.isNull()) {
        key = mediaName;
        for (const char* part : {"iso-", "iso_", "jis-", "na-", "roc-", "-white"}) {
            // remove takes out each occurrence wherever it stands, not just at the start or end,
            // and it respects case.
            key.remove(QLatin1String(part));
        }
    }
    // An iterator is used because "unkown" is mapped to an empty string on purpose. With value
    // that entry would look like a missing one, and the raw key would be shown.
    const auto found = kDisplay.constFind(key);
    return found != kDisplay.constEnd() ? *found : key;
}

}  // namespace kozu::scanner
