// vonnCommon: scan-parameter words, the PDF password pattern and the
// device-family tests.

#include "common/vonncommon.h"

#include <QStringList>

#include "common/clientlog.h"
#include "kozuscanconst.h"

namespace {

// One row serves both directions, and the two flags decide which lookup may use it. "yes" becomes
// "是", for example, but "是" is not turned back.
struct ScanWord {
    const char16_t* token;    // the device's word
    const char16_t* chinese;  // the Chinese display word
    bool chToEn;              // known to covertScanPramChToEn
    bool enToCh;              // known to covertScanPramEnToCh
};

// The PDF format rows exist only where the Windows build offers them.
constexpr bool kPdfRows = KOZU_WINDOWS_BUILD != 0;

// Both lookups take the first matching row. Tokens and Chinese words must therefore stay unique
// within each direction, or the later row is never reached.
const ScanWord kScanWords[] = {
    {u"auto", u"自动", true, true},
    {u"yes", u"是", false, true},
    {u"no", u"否", false, true},
    {u"fullcolor", u"彩色", true, true},
    {u"grayscale", u"灰度", true, true},
    {u"monochrome", u"黑白", true, true},
    {u"feeder", u"送稿器", true, true},
    {u"platen", u"玻璃台", true, true},
    {u"text", u"文本", true, true},
    {u"text_print_photo", u"文本打印照片", true, true},
    {u"print_photo", u"打印照片", true, true},
    {u"text_photo", u"文本照片", true, true},
    {u"photo", u"照片", true, true},
    {u"simplex", u"单面", true, true},
    {u"duplex", u"双面", true, true},
    {u"book", u"书本", true, true},
    {u"tablet", u"平板", true, true},
    {u"none", u"无", true, true},
    {u"low", u"低", true, true},
    {u"middle", u"中等", true, true},
    {u"high", u"高", true, true},
    {u"rot_off", u"0度", true, true},
    {u"rot_90", u"90度", true, true},
    {u"blank_page_skip", u"跳过空白页", true, true},
    {u"blank_and_back_shadow_skip", u"跳过空白和背影页", true, true},
    {u"multi_crop", u"多样本随机裁剪", true, true},
    {u"photo_crop", u"照片裁剪", true, true},
    {u"Normal1", u"正常1", true, true},
    {u"Normal2", u"正常2", true, true},
    {u"Hou1", u"厚1", true, true},
    {u"Hou2", u"厚2", true, true},
    {u"bao", u"薄", true, true},
    {u"compact_pdf", u"压缩pdf", kPdfRows, false},
    {u"encrypt_pdf", u"加密pdf", kPdfRows, false},
    {u"ocr_pdf", u"可搜索pdf", kPdfRows, false},
};

// fromUtf16 without a length reads up to the terminating zero, which the u"" literals supply.
QString text(const char16_t* utf16) {
    return QString::fromUtf16(utf16);
}

constexpr int kMaxPdfPasswordLength = 32;

const QString kMakerPrefix = QStringLiteral("Norvale.");

// Puts the maker's prefix in front of a name that lacks it, unless the name
// is of the GJ line without RLU or RHA in it.
QString normalisedDeviceName(const QString& deviceName) {
    // This test respects case and accepts the prefix anywhere in the name. "norvale.X200" does not
    // pass it and gets a second prefix.
    if (deviceName.contains(kMakerPrefix)) {
        return deviceName;
    }
    CLIENT_LOG_INFO("add pre Norvale.");
    // The upper-case copy serves the tests alone; the name keeps its spelling. "GJ300" stays as it
    // is, "gj300rlu" becomes "Norvale.gj300rlu" and "X200" becomes "Norvale.X200".
    const QString upper = deviceName.toUpper();
    bool prefix = true;
    if (upper.contains(QLatin1String("GJ"))) {
        CLIENT_LOG_INFO("gj not need add Norvale.");
        prefix = upper.contains(QLatin1String("RLU")) || upper.contains(QLatin1String("RHA"));
        if (prefix) {
            CLIENT_LOG_INFO("RHA RLU device name have gj need add pre Norvale.");
        }
    }
    if (!prefix) {
        return deviceName;
    }
    const QString prefixed = QStringLiteral("Norvale.%1").arg(deviceName);
    CLIENT_LOG_INFO("add Norvale. then device name is {}", prefixed.toStdString());
    return prefixed;
}

}  // namespace

// Compares whole words. A word without a usable row comes back unchanged, so a token that is
// already in the device's form passes through.
QString vonnCommon::covertScanPramChToEn(QString word) {
    for (const ScanWord& row : kScanWords) {
        if (row.chToEn && word == text(row.chinese)) {
            return text(row.token);
        }
    }
    return word;
}

// The reverse lookup, with the same fallback: an unknown token is returned as it came. The PDF
// format rows are closed to this direction in every build.
QString vonnCommon::covertScanPramEnToCh(QString token) {
    for (const ScanWord& row : kScanWords) {
        if (row.enToCh && token == text(row.token)) {
            return text(row.chinese);
        }
    }
    return token;
}

#if KOZU_WINDOWS_BUILD
// Accepts up to 32 ASCII letters and digits. The empty password passes, because the loop then has
// nothing to refuse.
bool vonnCommon::isMatchPdfPwd(QString password) {
    if (password.size() > kMaxPdfPasswordLength) {
        return false;
    }
    for (const QChar c : qAsConst(password)) {
        // The ranges are spelled out because QChar's own letter and digit tests also accept
        // characters of other scripts.
        const bool asciiAlnum = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!asciiAlnum) {
            return false;
        }
    }
    return true;
}
#endif

bool vonnCommon::checkIsSafeDevice(QString deviceInfo) {
    // Empty parts are kept so that the positions hold: in ";B;C" the second field is still "B".
    const QStringList parts = deviceInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // At least two semicolons are needed. "A;B" has a second field but is refused all the same.
    if (parts.size() > 2) {
        return DEIVEC_NAME_SAFE.contains(parts.at(1));
    }
    CLIENT_LOG_INFO("check is safe device fail");
    return false;
}

// Looks for the device in a list separated by percent signs. Whole entries are compared without
// regard to case, so part of a model name does not match.
bool vonnCommon::checkIsRightDevice(QString modelList, QString deviceName) {
    CLIENT_LOG_INFO("input device is {}", deviceName.toStdString());
    if (deviceName.isEmpty()) {
        CLIENT_LOG_INFO("input name empty return");
        return false;
    }
    // The prefix is added before the change to upper case. The other way round, "NORVALE." would
    // fail the case-sensitive prefix test and be prefixed again. List entries get no prefix here,
    // so they must carry it themselves.
    const QString wanted = normalisedDeviceName(deviceName).toUpper();
    // A list of one model needs its percent sign too: "Norvale.X200%" can match, "Norvale.X200"
    // cannot.
    if (!modelList.contains(QLatin1Char('%'))) {
        CLIENT_LOG_INFO("deivices not have % pattern");
        return false;
    }
    // The split may yield empty entries, as after a trailing percent sign. They cannot match,
    // because the wanted name is not empty here.
    const QStringList entries = modelList.split(QLatin1Char('%'), Qt::KeepEmptyParts);
    for (const QString& entry : entries) {
        if (entry.toUpper() == wanted) {
            CLIENT_LOG_INFO("find dst device dstDevice");
            return true;
        }
    }
    CLIENT_LOG_INFO("not find dst device");
    return false;
}
