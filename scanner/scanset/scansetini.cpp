/*
 * Moves scan settings between an ini file, a record of device tokens and a record of Chinese
 * display words. One table of keys and member pointers drives both reading and writing of the
 * settings group, so the two directions use the same keys. The file functions open an AppConfig,
 * enter the group, call the group function and leave again; the group functions work in whatever
 * group is current. Opening a template chains the steps: file to tokens, tokens to words, words
 * back to tokens. Writers let the AppConfig go out of scope before they look for the file on disk.
 */
#include "scanset/scansetini.h"

#include <QFileInfo>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "protocol/appconfig.h"

namespace kozu::scanner::scanset {
namespace {

const QString kYes = QStringLiteral("yes");
const QString kNo = QStringLiteral("no");

// Members that hold device tokens and so have display words. FileName and
// PdfPassword are the user's texts and are never converted.
constexpr QString KozuScannerParam::*kTokenMembers[] = {
    &KozuScannerParam::ColorMode,    &KozuScannerParam::OriginalSource,
    &KozuScannerParam::OriginalSize, &KozuScannerParam::ExposureMode,
    &KozuScannerParam::DuplexMode,   &KozuScannerParam::DuplexDir,
    &KozuScannerParam::Compression,  &KozuScannerParam::CompressionRatio,
    &KozuScannerParam::Rotation,     &KozuScannerParam::FileFormat,
    &KozuScannerParam::SpecialMode,  &KozuScannerParam::OriginalMedium,
};

// One key of the group and the member it holds. Exactly one of the three
// member pointers is set.
struct Field {
    // Plain ASCII; key() turns it into the QString that AppConfig takes.
    const char* key;
    // Tested first when a row is handled, then the number pointer; a row with neither set is taken
    // as a flag.
    QString KozuScannerParam::*text;
    int KozuScannerParam::*number;
    bool KozuScannerParam::*flag;
    // Without effect in text and number rows, whose missing value comes from the fallback record.
    bool missingIsYes;  // flags: what a missing key reads as
};

// Each of the three builders sets one pointer and nulls the other two, so a row made through them
// has one kind and the tests on the pointers cannot be ambiguous.
constexpr Field textField(const char* key, QString KozuScannerParam::*member) {
    return {key, member, nullptr, nullptr, false};
}
constexpr Field numberField(const char* key, int KozuScannerParam::*member) {
    return {key, nullptr, member, nullptr, false};
}
constexpr Field flagField(const char* key, bool KozuScannerParam::*member, bool missingIsYes) {
    return {key, nullptr, nullptr, member, missingIsYes};
}

// The nineteen keys in the order they are written, so that every file of
// this group, default or template, looks alike.
constexpr Field kFields[] = {
    textField("ColorMode", &KozuScannerParam::ColorMode),
    textField("OriginalSource", &KozuScannerParam::OriginalSource),
    textField("OriginalSize", &KozuScannerParam::OriginalSize),
    numberField("Resolution", &KozuScannerParam::Resolution),
    textField("DuplexMode", &KozuScannerParam::DuplexMode),
    textField("FileFormat", &KozuScannerParam::FileFormat),
    textField("ExposureMode", &KozuScannerParam::ExposureMode),
    numberField("ExposureLevel", &KozuScannerParam::ExposureLevel),
    textField("FileName", &KozuScannerParam::FileName),
    textField("Compression", &KozuScannerParam::Compression),
    textField("CompressionRatio", &KozuScannerParam::CompressionRatio),
    textField("Rotation", &KozuScannerParam::Rotation),
    textField("DuplexDir", &KozuScannerParam::DuplexDir),
    textField("SpecialMode", &KozuScannerParam::SpecialMode),
    textField("PdfPassword", &KozuScannerParam::PdfPassword),
    flagField("Impermeability", &KozuScannerParam::Impermeability, true),
    textField("OriginalMedium", &KozuScannerParam::OriginalMedium),
    numberField("PagesPerFile", &KozuScannerParam::PagesPerFile),
    flagField("NextScanDialog", &KozuScannerParam::NextScanDialog, false),
};

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The help group, in the order it is written.
struct InfoLine {
    const char* key;
    // Must end in a null, because fromUtf16 is called without a length.
    const char16_t* text;
};

// The key names repeat those of the settings, so only the group entered by the caller keeps these
// help texts apart from real values.
constexpr InfoLine kInfoLines[] = {
    {"info", u"如需修改---支持如下值"},
    {"ColorMode", u"色彩模式-->自动 彩色 灰度 黑白--auto fullcolor grayscale monochrome"},
    {"OriginalSource", u"原稿来源-->自动 送稿器 玻璃台--feeder platen"},
    {"DuplexMode", u"双面模式-->单面 双面--simplex duplex"},
    {"Resolution", u"分辨率-->100 150 200 300 400 600"},
    {"FileName", u"扫描文件名字前缀-->"},
    {"FileFormat", u"生成文件后缀-->pdf jpeg tiff"},
    {"ExposureMode", u"曝光模式-->text text_print_photo print_photo text_photo photo"},
    {"ExposureLevel", u"曝光等级-->0 1 2 3 4 5"},
    {"OriginalSize", u"原稿尺寸-->自动 auto a4 a5,a5_r,b5,b5_r,a4,a4_r,b4,a3,8k,16k,16k_"},
    {"Compression", u"压缩率-->无 mh mmr jpeg"},
    {"CompressionRatio", u"压缩等级-->低 中等 高--low middle high"},
    {"Rotation", u"角度-->0度-rot_off"},
    {"DuplexDir", u"翻页方向-->书本 平板-book tablet"},
    {"SpecialMode", u"扫描模式-->无 跳过空白页--blank_page_skip"},
    {"PdfPassword", u""},
};
// This text and the next two are written by name after the array, with PagesPerFile between the
// second and the third; that key holds an integer, which an InfoLine cannot carry.
constexpr const char16_t* kImpermeabilityInfo = u"是否渗透-->是 否";
constexpr const char16_t* kOriginalMediumInfo =
    u"原稿介质-->正常1 正常2 厚1 厚2 薄--Normal1 Hou1 bao";
constexpr const char16_t* kNextScanDialogInfo = u"是否连续平板-->是 否-yes no";

// Reads [kozuScanSet] of an existing file; see readScanSetGroup for
// `fallback`. False, with `tokens` unchanged, when the file is missing.
bool readScanSetFile(const QString& path, const KozuScannerParam& fallback,
                     KozuScannerParam& tokens) {
    AppConfig config(path);
    // A missing file ends the call here, before the group is entered and before `tokens` is
    // touched.
    if (!config.iniConfInit(true, false)) {
        return false;
    }
    config.beginGroup(key(kScanSetGroup));
    readScanSetGroup(config, fallback, tokens);
    config.endGroup();
    return true;
}

// The members that are the same in both forms of a record: the user's texts,
// the integers and the flags.
void copyPlainMembers(const KozuScannerParam& from, KozuScannerParam& to) {
    // ClientVersion is not among the copied members: fillDisplayRecord clears it itself, and
    // fillTokenRecord leaves the target's value alone.
    to.FileName = from.FileName;
    to.PdfPassword = from.PdfPassword;
    to.Resolution = from.Resolution;
    to.ExposureLevel = from.ExposureLevel;
    to.PagesPerFile = from.PagesPerFile;
    to.NextScanDialog = from.NextScanDialog;
    to.Impermeability = from.Impermeability;
}

}  // namespace

QString flagText(bool on) {
    return on ? kYes : kNo;
}

bool isYesFlag(const QString& text) {
    // An empty or unknown text therefore counts as no.
    return text == kYes;
}

KozuScannerParam defaultTokenRecord() {
    KozuScannerParam record;
    record.ColorMode = QStringLiteral("auto");
    record.OriginalSource = QStringLiteral("auto");
    record.OriginalSize = QStringLiteral("auto");
    // Has to be set, as the struct's own default is 0.
    record.Resolution = 300;
    record.ExposureMode = QStringLiteral("text");
    record.ExposureLevel = 0;
    record.DuplexMode = QStringLiteral("simplex");
    record.DuplexDir = QStringLiteral("book");
    record.Compression = QStringLiteral("none");
    record.CompressionRatio = QStringLiteral("low");
    record.Rotation = QStringLiteral("rot_off");
    record.FileFormat = QStringLiteral("pdf");
    record.SpecialMode = QStringLiteral("none");
    record.PagesPerFile = 0;
    record.NextScanDialog = false;
    record.FileName = QStringLiteral("Image");
    // Differs from the struct's own default of false and agrees with what a missing Impermeability
    // key reads as.
    record.Impermeability = true;
    record.OriginalMedium = QStringLiteral("Normal1");
    return record;
}

// The result is gathered in a copy of `tokens`, which also carries ClientVersion through, since
// that member has no row in the table.
void readScanSetGroup(AppConfig& config, const KozuScannerParam& fallback,
                      KozuScannerParam& tokens) {
    // Read everything first, so that `fallback` may be `tokens` itself.
    KozuScannerParam read = tokens;
    for (const Field& f : kFields) {
        const QString name = key(f.key);
        if (f.text) {
            read.*f.text = config.ReadConfig(name, fallback.*f.text);
        } else if (f.number) {
            read.*f.number = config.ReadConfig(name, fallback.*f.number);
        } else {
            // `fallback` plays no part for flags. A file without Impermeability yields
            // flagText(true), which is "yes" and so true, even when the fallback record holds
            // false; one without NextScanDialog yields false.
            read.*f.flag = isYesFlag(config.ReadConfig(name, flagText(f.missingIsYes)));
        }
    }
    tokens = read;
}

void writeScanSetGroup(AppConfig& config, const KozuScannerParam& tokens) {
    for (const Field& f : kFields) {
        const QString name = key(f.key);
        // Same order of tests as in readScanSetGroup, so each key is stored in the form in which
        // it is read: text, integer or yes/no word.
        if (f.text) {
            config.WriteConfig(name, tokens.*f.text);
        } else if (f.number) {
            config.WriteConfig(name, tokens.*f.number);
        } else {
            config.WriteConfig(name, flagText(tokens.*f.flag));
        }
    }
}

// Takes no record, so the help group does not depend on the settings being saved.
void writeInfosGroup(AppConfig& config) {
    for (const InfoLine& line : kInfoLines) {
        config.WriteConfig(key(line.key), QString::fromUtf16(line.text));
    }
    config.WriteConfig(QStringLiteral("Impermeability"), QString::fromUtf16(kImpermeabilityInfo));
    config.WriteConfig(QStringLiteral("OriginalMedium"), QString::fromUtf16(kOriginalMediumInfo));
    config.WriteConfig(QStringLiteral("PagesPerFile"), 0);
    config.WriteConfig(QStringLiteral("NextScanDialog"), QString::fromUtf16(kNextScanDialogInfo));
}

bool loadScanSetFile(const QString& path, KozuScannerParam& tokens) {
    // A missing text or integer becomes the start-up default, not what `tokens` held before;
    // readScanTemplate differs in just this.
    return readScanSetFile(path, defaultTokenRecord(), tokens);
}

bool writeScanSetValue(const QString& path, const QString& name, const QString& value) {
    {
        AppConfig config(path);
        // The second argument is false, so the file is not deleted first as it is in
        // saveScanTemplate; one key is to change, not the whole file. The result is not used here,
        // as the return value comes from the test at the end.
        config.iniConfInit(false, false);
        config.beginGroup(key(kScanSetGroup));
        config.WriteConfig(name, value);
        config.endGroup();
    }  // the file is written when the object ends
    // Has to stay outside the inner block: before the AppConfig ends, a new file may not be on
    // disk yet and the answer would be false.
    return QFileInfo(path).isFile();
}

bool writeScanSetFlag(const QString& path, const QString& name, bool on) {
    // Going through flagText stores a word that isYesFlag reads back as the same value.
    return writeScanSetValue(path, name, flagText(on));
}

// Sets every member of `display`, so nothing of an earlier record is left in it. A member added to
// the struct must join either the token list or copyPlainMembers, or it will not be carried
// across.
void fillDisplayRecord(const KozuScannerParam& tokens, KozuScannerParam& display) {
    for (const auto member : kTokenMembers) {
        // A ColorMode of "fullcolor" becomes "彩色" here.
        display.*member = vonnCommon::covertScanPramEnToCh(tokens.*member);
    }
    display.ClientVersion.clear();
    copyPlainMembers(tokens, display);
}

void fillTokenRecord(const KozuScannerParam& display, KozuScannerParam& tokens) {
    for (const auto member : kTokenMembers) {
        tokens.*member = vonnCommon::covertScanPramChToEn(display.*member);
    }
    copyPlainMembers(display, tokens);
}

bool saveScanTemplate(const QString& path, const KozuScannerParam& tokens) {
    {
        AppConfig config(path);
        // An existing file is deleted first: the template holds only what
        // follows.
        if (!config.iniConfInit(false, true)) {
            return false;
        }
        // The first group is left before the second is entered, because both group functions write
        // into the current one.
        config.beginGroup(key(kScanSetGroup));
        writeScanSetGroup(config, tokens);
        config.endGroup();
        config.beginGroup(key(kInfosGroup));
        writeInfosGroup(config);
        config.endGroup();
    }  // the file is written when the object ends
    return QFileInfo(path).isFile();
}

bool readScanTemplate(const QString& path, KozuScannerParam& tokens) {
    // The record is fallback and target at once. With a file that holds only Resolution=600,
    // Resolution becomes 600, the other texts and integers keep their values, Impermeability
    // becomes true and NextScanDialog false.
    return readScanSetFile(path, tokens, tokens);
}

bool openScanTemplate(const QString& path, KozuScannerParam& tokens, KozuScannerParam& display) {
    if (!readScanTemplate(path, tokens)) {
        return false;
    }
    // The order matters: `display` is made from what was just read, then `tokens` from `display`.
    // A file with ColorMode "彩色" puts that word into both records at first, and the second
    // conversion turns the one in `tokens` into "fullcolor".
    fillDisplayRecord(tokens, display);
    fillTokenRecord(display, tokens);
    return true;
}

bool settleScanPassword(KozuScannerParam& tokens, KozuScannerParam& display) {
#if KOZU_WINDOWS_BUILD
    // Compares with a device token, so `tokens` must hold tokens, not display words, when this is
    // called.
    if (tokens.FileFormat == QLatin1String("encrypt_pdf")) {
        if (!vonnCommon::isMatchPdfPwd(tokens.PdfPassword)) {
            CLIENT_LOG_INFO("pdf password valid ret");
            return false;
        }
        return true;
    }
    // Both copies go together, because either fill function would otherwise carry a leftover
    // password from one record into the other.
    tokens.PdfPassword.clear();
    display.PdfPassword.clear();
    return true;
#else
    Q_UNUSED(tokens)
    Q_UNUSED(display)
    return true;
#endif
}

}  // namespace kozu::scanner::scanset
