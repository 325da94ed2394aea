// Scan-parameter words, the PDF password pattern and the device-family tests.
#include <gtest/gtest.h>

#include "common/vonncommon.h"
#include "kozuscanconst.h"

namespace {

// Each row is checked in both directions, so a row belongs here only when token and Chinese word
// map one to one: "rot_90" gives "90度" and "90度" gives "rot_90" again. A word that translates one
// way goes into the next test.
TEST(ScanWords, TranslateBothWays) {
    const struct {
        const char* token;
        const char* chinese;
    } rows[] = {{"auto", "自动"},
                {"fullcolor", "彩色"},
                {"platen", "玻璃台"},
                {"duplex", "双面"},
                {"rot_90", "90度"},
                {"Normal1", "正常1"},
                {"multi_crop", "多样本随机裁剪"},
                {"blank_and_back_shadow_skip", "跳过空白和背影页"},
                {"bao", "薄"}};
    for (const auto& row : rows) {
        const QString token = QString::fromUtf8(row.token);
        const QString chinese = QString::fromUtf8(row.chinese);
        EXPECT_EQ(vonnCommon::covertScanPramEnToCh(token), chinese) << row.token;
        EXPECT_EQ(vonnCommon::covertScanPramChToEn(chinese), token) << row.token;
    }
}

// A word without a translation comes back unchanged instead of empty, so a caller cannot tell from
// the result that the lookup missed. "yes" becomes "是", but "是" stays "是" on the way back, so such
// a pair does not survive a round trip.
TEST(ScanWords, OneWayRowsAndUnknownWords) {
    const auto toCh = [](const char* w) {
        return vonnCommon::covertScanPramEnToCh(QString::fromUtf8(w));
    };
    const auto toEn = [](const char* w) {
        return vonnCommon::covertScanPramChToEn(QString::fromUtf8(w));
    };
    EXPECT_EQ(toCh("yes"), QStringLiteral("是"));
    EXPECT_EQ(toCh("no"), QStringLiteral("否"));
    EXPECT_EQ(toEn("是"), QStringLiteral("是"));
    EXPECT_EQ(toEn("否"), QStringLiteral("否"));
    EXPECT_EQ(toCh("Auto"), QStringLiteral("Auto"));  // case matters
    EXPECT_EQ(toCh("sepia"), QStringLiteral("sepia"));
    EXPECT_EQ(toCh("encrypt_pdf"), QStringLiteral("encrypt_pdf"));
#if KOZU_WINDOWS_BUILD
    // These three rows depend on the build: here the Chinese word gives the token, while the token
    // itself has no Chinese word even in this build, as the "encrypt_pdf" check above shows.
    EXPECT_EQ(toEn("加密pdf"), QStringLiteral("encrypt_pdf"));
    EXPECT_EQ(toEn("可搜索pdf"), QStringLiteral("ocr_pdf"));
    EXPECT_EQ(toEn("压缩pdf"), QStringLiteral("compact_pdf"));
#else
    EXPECT_EQ(toEn("加密pdf"), QStringLiteral("加密pdf"));
    EXPECT_EQ(toEn("可搜索pdf"), QStringLiteral("可搜索pdf"));
#endif
}

#if KOZU_WINDOWS_BUILD
// The empty password passes, and so do up to 32 ASCII letters and digits. The row "abc\n" guards
// the end anchor: in a regular expression a plain $ also matches before a final line break, which
// would let that password through.
TEST(PdfPassword, Pattern) {
    const struct {
        QString password;
        bool ok;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("abcXYZ0189"), true},
        {QString(32, QLatin1Char('a')), true},
        {QString(33, QLatin1Char('a')), false},
        {QStringLiteral("pass word"), false},
        {QStringLiteral("pass-word"), false},
        {QStringLiteral("pässword"), false},
        {QStringLiteral("密码"), false},
        {QStringLiteral("abc\n"), false},
        {QStringLiteral("１２３"), false},  // full-width digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vonnCommon::isMatchPdfPwd(c.password), c.ok) << c.password.toStdString();
    }
}
#endif

// Entries in the list end with '%', and a name counts as found only as a complete entry:
// "Norvale.RLU-PJ" fails because a '6' follows it in the list. Whether a bare name gets the prefix
// first depends on its family, so the mixed list holds bare and prefixed entries side by side.
TEST(DeviceFamily, CheckIsRightDevice) {
    const QString prefixed = QStringLiteral("Norvale.RLU-PJ6%Norvale.RHA-V758I%Norvale.P9575qhk%");
    const QString mixed = QStringLiteral("RLO-GQ8%RLU-GQ8%Norvale.RHA-J958QH%ABC-GJ1%");
    const struct {
        QString list;
        const char* name;
        bool found;
    } cases[] = {
        {prefixed, "", false},
        {QStringLiteral("Norvale.RLU-PJ6"), "Norvale.RLU-PJ6", false},  // no '%' in the list
        {prefixed, "Norvale.RLU-PJ6", true},
        {prefixed, "RLU-PJ6", true},  // prefix added
        {prefixed, "norvale.rha-v758i",
         false},                               // the prefix test is case-sensitive: prefixed twice
        {prefixed, "Norvale.p9575QHK", true},  // letter case ignored
        {prefixed, "Norvale.RLU-PJ", false},   // whole entries only
        {mixed, "RLU-GQ8", false},             // prefixed, so the bare entry does not match
        {mixed, "ABC-GJ1", true},              // GJ without RLU/RHA stays bare
        {mixed, "Norvale.RHA-J958QH", true},
        {QStringLiteral("Norvale.RLU-GJ8Z%"), "RLU-GJ8Z", true},  // GJ with RLU: prefixed
        {DEVICE_NAME_UI_SET_MODEL_SKARN, "Norvale.RLU-GJ8Z(Halcy)", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vonnCommon::checkIsRightDevice(c.list, QString::fromLatin1(c.name)), c.found)
            << c.list.toStdString() << " / " << c.name;
    }
}

// The model is the second field between semicolons. At least three fields are needed, so a known
// model with nothing after it fails, while a fourth field changes nothing.
TEST(DeviceFamily, CheckIsSafeDevice) {
    const struct {
        const char* info;
        bool safe;
    } cases[] = {
        {"net;Norvale.RLU-HJ85;10.0.0.3", true},
        {"net;Norvale.RLU-HU85;10.0.0.3;x", true},
        {"net;Norvale.RLU-PJ6;10.0.0.3", false},
        {"net;;10.0.0.3", true},  // every text holds the empty text
        {"net;Norvale.RLU-HJ85", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vonnCommon::checkIsSafeDevice(QString::fromLatin1(c.info)), c.safe) << c.info;
    }
}

}  // namespace
