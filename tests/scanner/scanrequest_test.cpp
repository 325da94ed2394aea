// What a scan asks the device for, and the message a failed scan shows:
// pure rules, without a device.
#include <gtest/gtest.h>

#include "kozumfpparams.h"
#include "protocol/scanfailure.h"
#include "protocol/scanrequest.h"

namespace {

using namespace kozu::scanner;

// Builds the record as a caller hands it over. Format and resolution vary by test; the rest is
// fixed, and the tests below lean on some of these values, so changing one here can make an
// expectation fail or stop proving anything.
KozuScannerParam callerRecord(const QString& format, int dpi) {
    KozuScannerParam p;
    p.ClientVersion = QStringLiteral("host@vonn_V6");
    p.ColorMode = QStringLiteral("grayscale");
    // The identity card test expects "platen" in the request, so this has to be another source for
    // the replacement to show.
    p.OriginalSource = QStringLiteral("feeder");
    p.OriginalSize = QStringLiteral("a4");
    p.Resolution = dpi;
    p.ExposureMode = QStringLiteral("photo");
    p.ExposureLevel = 3;
    p.DuplexMode = QStringLiteral("duplex");
    p.DuplexDir = QStringLiteral("tablet");
    p.Compression = QStringLiteral("jpeg");
    // Must differ from the "low" that the copy test puts into the request; with equal values that
    // test could not tell a copied ratio from a kept one.
    p.CompressionRatio = QStringLiteral("high");
    p.Rotation = QStringLiteral("rot_off");
    p.FileFormat = format;
    p.PdfPassword = QStringLiteral("pw");
    p.SpecialMode = QStringLiteral("blank_page_skip");
    p.PagesPerFile = 2;
    // Starts as true so that a false in the request can only come from fillScanRequest, as in the
    // rows for device types 2 and 4.
    p.NextScanDialog = true;
    p.FileName = QStringLiteral("doc_number");
    p.Impermeability = true;
    p.OriginalMedium = QStringLiteral("Hou1");
    return p;
}

// Checks the copy member by member with default facts. 300 dpi TIFF is used because neither value
// is adapted then, so the request should mirror the caller. A member added to the copy needs its
// own line here, as nothing compares the records as a whole.
TEST(ScanRequestTest, CopiesEveryMemberButTheCompressionRatio) {
    KozuScannerParam caller = callerRecord(QStringLiteral("tiff"), 300);
    KozuMfpScanStartParam request(QStringLiteral("{}"));
    // Set before the call: the request's own ratio has to survive it, although the caller asks for
    // "high".
    request.CompressionRatio = QStringLiteral("low");
    fillScanRequest(caller, request, ScanRequestFacts{});
    EXPECT_EQ(request.ClientVersion, caller.ClientVersion);
    EXPECT_EQ(request.ColorMode, caller.ColorMode);
    EXPECT_EQ(request.OriginalSource, caller.OriginalSource);
    EXPECT_EQ(request.OriginalSize, caller.OriginalSize);
    EXPECT_EQ(request.Resolution, 300);
    EXPECT_EQ(request.ExposureMode, caller.ExposureMode);
    EXPECT_EQ(request.ExposureLevel, 3);
    EXPECT_EQ(request.DuplexMode, caller.DuplexMode);
    EXPECT_EQ(request.DuplexDir, caller.DuplexDir);
    EXPECT_EQ(request.Compression, caller.Compression);
    EXPECT_EQ(request.CompressionRatio, QStringLiteral("low"));
    EXPECT_EQ(request.Rotation, caller.Rotation);
    // Compared with the literal, not with caller.FileFormat: fillScanRequest takes the caller's
    // record as changeable and may rewrite its format, so comparing the two records could hide a
    // change made to both.
    EXPECT_EQ(request.FileFormat, QStringLiteral("tiff"));
    EXPECT_EQ(request.PdfPassword, caller.PdfPassword);
    EXPECT_EQ(request.SpecialMode, caller.SpecialMode);
    EXPECT_EQ(request.PagesPerFile, 2);
    EXPECT_TRUE(request.NextScanDialog);
    EXPECT_EQ(request.FileName, caller.FileName);
    EXPECT_TRUE(request.Impermeability);
    EXPECT_EQ(request.OriginalMedium, caller.OriginalMedium);
}

// One row of the table: the format, resolution and facts that go in, then the format, resolution
// and flags that must come out. Empty braces for the facts mean a default ScanRequestFacts.
struct RequestCase {
    const char* name;
    const char* format;
    int dpi;
    ScanRequestFacts facts;
    const char* requestedFormat;
    int requestedDpi;
    bool nextScanDialog;
    // Expected value of notes.encryptPdfAt600, which fillScanRequest returns beside the request it
    // fills.
    bool encryptNotice;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RequestCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanRequestTableTest : public ::testing::TestWithParam<RequestCase> {};

// The caller's record is built anew for each row, since fillScanRequest may write to it. The
// format is turned into a std::string so that a failure prints readable text and the comparison is
// by content, not by pointer.
TEST_P(ScanRequestTableTest, AsksWhatTheDeviceFamilyCanDeliver) {
    const RequestCase& c = GetParam();
    KozuScannerParam caller = callerRecord(QString::fromLatin1(c.format), c.dpi);
    KozuMfpScanStartParam request(QStringLiteral("{}"));
    const ScanRequestNotes notes = fillScanRequest(caller, request, c.facts);
    EXPECT_EQ(request.FileFormat.toStdString(), c.requestedFormat);
    EXPECT_EQ(request.Resolution, c.requestedDpi);
    EXPECT_EQ(request.NextScanDialog, c.nextScanDialog);
    EXPECT_EQ(notes.encryptPdfAt600, c.encryptNotice);
}

// Facts for the rows where PDF is not requested as such. With both flags off, PDF at 300 dpi
// becomes TIFF; either flag alone turns the same request into JPEG.
ScanRequestFacts skarn(bool tavik = false, bool loongarch = false) {
    ScanRequestFacts facts;
    facts.skarnFamily = true;
    facts.tavikListed = tavik;
    facts.loongarch = loongarch;
    return facts;
}
// Sets only the device type and leaves the other facts at their defaults. Types 2 and 4 switch
// NextScanDialog off, while type 3 keeps the caller's true.
ScanRequestFacts ofType(int type) {
    ScanRequestFacts facts;
    facts.deviceType = type;
    return facts;
}

// Each row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores. The 1200 dpi rows all ask for 600 dpi, but are not treated like a 600
// dpi request: off Windows, skarn_pdf_1200 expects TIFF where skarn_pdf_600 expects JPEG. Only the
// Windows build reports the encrypted PDF notice.
INSTANTIATE_TEST_SUITE_P(
    Requests, ScanRequestTableTest,
    ::testing::Values(
        RequestCase{"png", "png", 300, {}, "jpeg", 300, true, false},
        RequestCase{"bmp", "bmp", 300, {}, "jpeg", 300, true, false},
        RequestCase{"pdf", "pdf", 300, {}, "pdf", 300, true, false},
        RequestCase{"skarn_pdf_300", "pdf", 300, skarn(), "tiff", 300, true, false},
        RequestCase{"skarn_pdf_600", "pdf", 600, skarn(), "jpeg", 600, true, false},
        RequestCase{"skarn_pdf_tavik", "pdf", 300, skarn(true), "jpeg", 300, true, false},
        RequestCase{"skarn_pdf_loongarch", "pdf", 300, skarn(false, true), "jpeg", 300, true,
                    false},
        RequestCase{"skarn_tiff", "tiff", 300, skarn(), "tiff", 300, true, false},
        RequestCase{"tavik_type_2", "jpeg", 300, ofType(2), "jpeg", 300, false, false},
        RequestCase{"tavik_type_4", "jpeg", 300, ofType(4), "jpeg", 300, false, false},
        RequestCase{"gq_type_3", "jpeg", 300, ofType(3), "jpeg", 300, true, false},
#if KOZU_WINDOWS_BUILD
        // 1200 dpi is made after the scan from 600 dpi JPEG pages...
        RequestCase{"tiff_1200", "tiff", 1200, {}, "jpeg", 600, true, false},
        RequestCase{"skarn_pdf_1200", "pdf", 1200, skarn(), "jpeg", 600, true, false},
        // ... except an encrypted PDF, which only the device can make.
        RequestCase{"encrypt_pdf_1200", "encrypt_pdf", 1200, {}, "encrypt_pdf", 600, true, true}
#else
        RequestCase{"tiff_1200", "tiff", 1200, {}, "tiff", 600, true, false},
        RequestCase{"skarn_pdf_1200", "pdf", 1200, skarn(), "tiff", 600, true, false},
        RequestCase{"encrypt_pdf_1200", "encrypt_pdf", 1200, {}, "encrypt_pdf", 600, true, false}
#endif
        ),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

#if KOZU_WINDOWS_BUILD
// The identity card overrides what the caller asked for: PDF from the feeder at 1200 dpi goes out
// as JPEG from the platen at 300 dpi, without the next-page dialog. The caller's own format is
// rewritten too, and needs1200DpiConversion is asked about that same record afterwards, so the
// order of the calls matters.
TEST(ScanRequestTest, IdentityCardIsAPlatenJpegAt300DpiAndTheCallerKnows) {
    KozuScannerParam caller = callerRecord(QStringLiteral("pdf"), 1200);
    KozuMfpScanStartParam request(QStringLiteral("{}"));
    ScanRequestFacts facts;
    facts.idScan = true;
    fillScanRequest(caller, request, facts);
    EXPECT_EQ(request.FileFormat, QStringLiteral("jpeg"));
    EXPECT_EQ(request.OriginalSource, QStringLiteral("platen"));
    EXPECT_EQ(request.Resolution, 300);
    EXPECT_FALSE(request.NextScanDialog);
    EXPECT_EQ(caller.FileFormat, QStringLiteral("jpeg"));
    EXPECT_FALSE(needs1200DpiConversion(caller, true));
}
#endif

// Both conditions are needed: 1200 dpi and a format other than encrypt_pdf. The encrypted PDF
// stays out at 1200 dpi, and a plain PDF stays out at 600 dpi.
TEST(ScanRequestTest, The1200DpiConversionIsForPlainFormatsOnly) {
    EXPECT_TRUE(needs1200DpiConversion(callerRecord(QStringLiteral("pdf"), 1200), false));
    EXPECT_TRUE(needs1200DpiConversion(callerRecord(QStringLiteral("jpg"), 1200), false));
    EXPECT_FALSE(needs1200DpiConversion(callerRecord(QStringLiteral("encrypt_pdf"), 1200), false));
    EXPECT_FALSE(needs1200DpiConversion(callerRecord(QStringLiteral("pdf"), 600), false));
}

// Looks only for the figure and its unit, which stay in Latin letters in the Russian and Chinese
// texts as well; the rest of the wording is free to change.
TEST(ScanRequestTest, EncryptNoticeInEachLanguage) {
    EXPECT_TRUE(encryptPdf600Notice(TextLanguage::English).contains(QLatin1String("600 dpi")));
    EXPECT_TRUE(encryptPdf600Notice(TextLanguage::Russian).contains(QLatin1String("600 dpi")));
    EXPECT_TRUE(encryptPdf600Notice(TextLanguage::Chinese).contains(QLatin1String("600 dpi")));
}

// ---- The failure message -----------------------------------------------------

struct FailureCase {
    // Also the suffix of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* language;
    int code;
    const char* description;
    const char* details;
    // The text for the code in the user's language, given by the row itself, so these cases do not
    // depend on the wording of deviceErrorText.
    const char* localized;
    const char* source;
    const char* special;
    // Compared whole, spaces included. With empty details a message can end in a space, as in
    // "errcode:263 info:No original ", so trimming a row breaks it.
    const char* message;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanFailureTest : public ::testing::TestWithParam<FailureCase> {};

// The row's language is used twice, for the frame texts and as the input's languageKey, and the
// two have to agree. The folder and file counts keep their defaults here; the test at the end
// covers them.
TEST_P(ScanFailureTest, ComposesTheMessage) {
    const FailureCase& c = GetParam();
    const ProtocolLanguageShow texts =
        protocolTexts(textLanguageFor(QString::fromLatin1(c.language)));
    ScanFailureInput input;
    input.code = c.code;
    input.description = QString::fromUtf8(c.description);
    input.details = QString::fromUtf8(c.details);
    input.localized = QString::fromUtf8(c.localized);
    input.languageKey = QString::fromLatin1(c.language);
    input.originalSource = QString::fromLatin1(c.source);
    input.specialMode = QString::fromLatin1(c.special);
    EXPECT_EQ(composeScanFailure(input, texts).message.toStdString(), c.message);
}

// The code decides what is added to the frame. For 263 in English the device's description is
// dropped, while usb_busy keeps "busy now" after the localized text. Code 262 appends advice about
// the equipment, and 6 with the source "auto" advice about the printer. For code 9 on Windows,
// blank_page_skip puts a hint about blank pages before "Task canceled".
INSTANTIATE_TEST_SUITE_P(
    Messages, ScanFailureTest,
    ::testing::Values(
        // The device's own Description gives way to the language's text.
        FailureCase{"english_263", "english", 263, "device words", "", "No original", "platen",
                    "none", "errcode:263 info:No original "},
        FailureCase{"english_details", "english", 263, "device words", "more", "No original",
                    "platen", "none", "errcode:263 info:No original more"},
        // Russian never shows the details.
        FailureCase{"russian_details_dropped", "russian", 263, "d", "more", "Нет оригинала",
                    "platen", "none", "Ошибка:263 Информация:Нет оригинала "},
        // Chinese keeps the device's words unless they say the same.
        FailureCase{"chinese_same", "chinese", 263, "未检测到原稿", "", "未检测到原稿", "platen",
                    "none", "错误码:263 信息:未检测到原稿 "},
        FailureCase{"chinese_other", "chinese", 263, "dev", "", "未检测到原稿", "platen", "none",
                    "错误码:263 信息:未检测到原稿 dev "},
        FailureCase{"operation_failed", "english", 262, "d", "x", "Operation failed", "platen",
                    "none", "errcode:262 info:Operation failed x Please check the equipment first"},
        FailureCase{
            "file_not_exist_printer", "english", 6, "d", "", "File not exist", "auto", "none",
            "errcode:6 info:File not exist Please check if the printer has scanning action "},
        FailureCase{"canceled", "english", 9, "d", "", "Canceled", "platen", "none",
                    "errcode:9 info:Canceled  Task canceled"},
#if KOZU_WINDOWS_BUILD
        FailureCase{"canceled_blank_pages", "english", 9, "d", "", "Canceled", "platen",
                    "blank_page_skip",
                    "errcode:9 info:Canceled Please confirm if all original pages are blank  Task "
                    "canceled"},
#endif
        FailureCase{"usb_busy", "english", -30000001, "busy now", "", "Device busy", "platen",
                    "none", "errcode:-30000001 info:Device busy busy now "}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A scan short of its files says how many arrived and where they are; an
// unusable folder is named once, with why, in the user's language. In each
// language, the Russian one included, which drops the device's details.
TEST(ScanFailure, MissingFilesAndAnUnusableFolderAreSpelledOut) {
    struct Case {
        const char* language;
        int code;
        const char* message;
        // Rows that leave out the fourth value get this default: both the 1284 rows, which concern
        // no folder problem, and the last 1285 row, which must then fall back to the general
        // reason.
        KozuMfpFolderProblem problem = KozuMfpFolderOk;
    };
    // Spaces count here too. In the Russian 1284 row the dropped details leave two spaces in a
    // row, where the English row has "received 2 of 3 files" between them.
    const Case cases[] = {
        {"english", 1284,
         "errcode:1284 info:Not all scanned files were received received 2 of 3 files 2 of 3 "
         "files arrived and are kept in /home/u/scans"},
        {"russian", 1284,
         "Ошибка:1284 Информация:Получены не все отсканированные файлы  Получено файлов: 2 из 3, "
         "они сохранены в /home/u/scans"},
        {"chinese", 1284,
         "错误码:1284 信息:扫描文件未全部收到 received 2 of 3 files 已收到3个文件中的2个，保存在/"
         "home/u/scans"},
        {"english", 1285,
         "errcode:1285 info:The output folder cannot be used Output folder: /home/u/scans (the "
         "folder does not exist)",
         KozuMfpFolderMissing},
        {"russian", 1285,
         "Ошибка:1285 Информация:Папку для сохранения невозможно использовать Папка для "
         "сохранения: /home/u/scans (диск заполнен)",
         KozuMfpFolderFull},
        {"chinese", 1285,
         "错误码:1285 信息:输出文件夹不可用 输出文件夹：/home/u/scans（磁盘为只读）",
         KozuMfpFolderReadOnly},
        {"chinese", 1285,
         "错误码:1285 信息:输出文件夹不可用 输出文件夹：/home/u/scans（没有写入权限）",
         KozuMfpFolderNoRights},
        {"english", 1285,
         "errcode:1285 info:The output folder cannot be used Output folder: /home/u/scans (the "
         "file is larger than the disk allows)",
         KozuMfpFolderFileTooLarge},
        // A kind the library could not tell.
        {"english", 1285,
         "errcode:1285 info:The output folder cannot be used Output folder: /home/u/scans (a file "
         "cannot be written there)"},
    };
    for (const Case& c : cases) {
        // Names the row when an expectation fails, as the loop then goes on to the next one.
        // Language and code repeat among the 1285 rows; the printed message tells those apart.
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.code));
        const TextLanguage language = textLanguageFor(QString::fromLatin1(c.language));
        ScanFailureInput input;
        input.code = c.code;
        // Always the Chinese text, as if the device reported in Chinese. For a Chinese user it
        // equals the localized text and must appear once; for the others it must not appear at
        // all.
        input.description = kozu::scanner::deviceErrorText(c.code, TextLanguage::Chinese);
        // The 1285 details hold the folder's path as well, yet no expected message contains
        // "cannot take the received file": the path has to come once, from input.folder, together
        // with the reason.
        input.details = c.code == 1284
                            ? QStringLiteral("received 2 of 3 files")
                            : QStringLiteral("/home/u/scans cannot take the received file");
        input.localized = kozu::scanner::deviceErrorText(c.code, language);
        input.languageKey = QString::fromLatin1(c.language);
        input.folder = QStringLiteral("/home/u/scans");
        // Set for both codes, but only the 1284 messages may show the counts.
        input.filesReceived = 2;
        input.filesAnnounced = 3;
        input.folderProblem = c.problem;
        EXPECT_EQ(composeScanFailure(input, protocolTexts(language)).message.toStdString(),
                  c.message);
    }
}

}  // namespace
