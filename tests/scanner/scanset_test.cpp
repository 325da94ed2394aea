// The scan parameter records on disk: the start-up load with its defaults,
// the yes/no flags, single-key writes, the scan-setting templates and the two
// record forms.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

#include "logcatcher.h"
#include "scanset/kozuscannerparam.h"
#include "scanset/scansetini.h"

namespace scanset = kozu::scanner::scanset;

namespace {

// A record with every member away from its default.
KozuScannerParam unusualRecord() {
    // A member added to the record needs an unusual value here, a line in expectSameStored and an
    // entry in the missing-key list. A value equal to the default would hide a member that was
    // skipped on saving or loading.
    KozuScannerParam r;
    // Files hold no such key, so this text shows whether a load or an open leaves the caller's
    // ClientVersion alone.
    r.ClientVersion = QStringLiteral("host@vonn_V6");
    r.ColorMode = QStringLiteral("grayscale");
    r.OriginalSource = QStringLiteral("feeder");
    r.OriginalSize = QStringLiteral("a5_r");
    r.Resolution = 600;
    r.ExposureMode = QStringLiteral("photo");
    r.ExposureLevel = 4;
    r.DuplexMode = QStringLiteral("duplex");
    r.DuplexDir = QStringLiteral("tablet");
    // This token has no display word, which the record form test relies on to check that such a
    // token passes through both conversions unchanged.
    r.Compression = QStringLiteral("mmr");
    r.CompressionRatio = QStringLiteral("high");
    r.Rotation = QStringLiteral("rot_90");
    r.FileFormat = QStringLiteral("encrypt_pdf");
    // The acceptance test needs a password that passes the rule for encrypt_pdf, and it searches
    // the log for the leading "Secret".
    r.PdfPassword = QStringLiteral("Secret42");
    r.SpecialMode = QStringLiteral("blank_page_skip");
    r.PagesPerFile = 3;
    r.NextScanDialog = true;
    r.FileName = QStringLiteral("Invoice");
    // The stored default of this flag is true while that of NextScanDialog is false, so the
    // unusual values are opposite as well.
    r.Impermeability = false;
    r.OriginalMedium = QStringLiteral("Hou2");
    return r;
}

// The members a file holds (ClientVersion never is stored).
void expectSameStored(const KozuScannerParam& a, const KozuScannerParam& b) {
    // EXPECT goes on after a mismatch, so one run names all the members that differ. Failures are
    // reported at these lines, which is why callers in a loop set SCOPED_TRACE to tell the case.
    EXPECT_EQ(a.ColorMode, b.ColorMode);
    EXPECT_EQ(a.OriginalSource, b.OriginalSource);
    EXPECT_EQ(a.OriginalSize, b.OriginalSize);
    EXPECT_EQ(a.Resolution, b.Resolution);
    EXPECT_EQ(a.ExposureMode, b.ExposureMode);
    EXPECT_EQ(a.ExposureLevel, b.ExposureLevel);
    EXPECT_EQ(a.DuplexMode, b.DuplexMode);
    EXPECT_EQ(a.DuplexDir, b.DuplexDir);
    EXPECT_EQ(a.Compression, b.Compression);
    EXPECT_EQ(a.CompressionRatio, b.CompressionRatio);
    EXPECT_EQ(a.Rotation, b.Rotation);
    EXPECT_EQ(a.FileFormat, b.FileFormat);
    EXPECT_EQ(a.PdfPassword, b.PdfPassword);
    EXPECT_EQ(a.SpecialMode, b.SpecialMode);
    EXPECT_EQ(a.PagesPerFile, b.PagesPerFile);
    EXPECT_EQ(a.NextScanDialog, b.NextScanDialog);
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.Impermeability, b.Impermeability);
    EXPECT_EQ(a.OriginalMedium, b.OriginalMedium);
}

// The framework builds a new fixture for each test, so tests that use the same file name work in
// different folders and cannot see each other's files.
class ScanSetIniTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // This builds a name inside the temporary folder and creates nothing, which lets the
    // missing-file tests use it too.
    QString path(const char* name = "kozuScanSetDefault.ini") const { return dir.filePath(name); }

    // An existing file is truncated. The bytes are on disk when the call returns, because the
    // QFile closes as it goes out of scope. A failed ASSERT leaves this helper but does not end
    // the calling test.
    void writeFile(const QString& file, const QByteArray& bytes) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A file that cannot be opened gives the same empty array as an empty file, so compare the
    // result with non-empty content.
    static QByteArray contentsOfFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Values are checked through QSettings itself rather than the scanset functions, so a mistake
    // shared by their saving and loading cannot hide. A missing key and an empty value both read
    // as an empty string.
    QString readKey(const QString& file, const QString& key) const {
        QSettings settings(file, QSettings::IniFormat);
        // Without this codec Qt 5 takes the raw bytes of an INI file as Latin-1, and the Chinese
        // help texts would not compare equal. It has to be set before the first value is read.
        settings.setIniCodec("UTF-8");
        return settings.value(key).toString();
    }

    QTemporaryDir dir;
};

// --- Start-up load ----------------------------------------------------------

TEST_F(ScanSetIniTest, FileWithoutTheGroupLoadsEveryDefault) {
    // The file must exist, since a missing one makes the load fail. The same key in a foreign
    // group shows that the group counts: a lookup by key name alone would give fullcolor instead
    // of auto.
    writeFile(path(), "[other]\nColorMode=fullcolor\n");
    // Starting from unusual values proves that the load writes the defaults into the record,
    // instead of leaving members as they were.
    KozuScannerParam tokens = unusualRecord();
    ASSERT_TRUE(scanset::loadScanSetFile(path(), tokens));

    EXPECT_EQ(tokens.ColorMode, QStringLiteral("auto"));
    EXPECT_EQ(tokens.OriginalSource, QStringLiteral("auto"));
    EXPECT_EQ(tokens.OriginalSize, QStringLiteral("auto"));
    // These defaults belong to the file. A start record read from JSON has its own: resolution 200
    // instead of 300, size a4 instead of auto and compression jpeg instead of none.
    EXPECT_EQ(tokens.Resolution, 300);
    EXPECT_EQ(tokens.ExposureMode, QStringLiteral("text"));
    EXPECT_EQ(tokens.ExposureLevel, 0);
    EXPECT_EQ(tokens.DuplexMode, QStringLiteral("simplex"));
    EXPECT_EQ(tokens.DuplexDir, QStringLiteral("book"));
    EXPECT_EQ(tokens.Compression, QStringLiteral("none"));
    EXPECT_EQ(tokens.CompressionRatio, QStringLiteral("low"));
    EXPECT_EQ(tokens.Rotation, QStringLiteral("rot_off"));
    EXPECT_EQ(tokens.FileFormat, QStringLiteral("pdf"));
    EXPECT_EQ(tokens.PdfPassword, QString());
    EXPECT_EQ(tokens.SpecialMode, QStringLiteral("none"));
    EXPECT_EQ(tokens.PagesPerFile, 0);
    EXPECT_FALSE(tokens.NextScanDialog);
    EXPECT_EQ(tokens.FileName, QStringLiteral("Image"));
    EXPECT_TRUE(tokens.Impermeability);
    EXPECT_EQ(tokens.OriginalMedium, QStringLiteral("Normal1"));
    // Not stored, not read.
    EXPECT_EQ(tokens.ClientVersion, QStringLiteral("host@vonn_V6"));
}

// Each key on its own: a file holding every other key with an unusual value
// leaves exactly that member at its default (the literal defaults are checked
// above).
struct MissingKey {
    // The INI key under kozuScanSet, which is also the spelling of the member.
    const char* key;
    // Copies this one member from the defaults into the record and leaves the others alone.
    void (*toDefault)(KozuScannerParam& record, const KozuScannerParam& defaults);
};

// The member name is used twice, as text for the key and as code for the copy, so the two cannot
// drift apart. KOZU_MISSING(Resolution) gives "Resolution" and a function doing r.Resolution =
// d.Resolution. The lambda captures nothing because it must convert to a plain function pointer.
#define KOZU_MISSING(member)                                                                  \
    {                                                                                         \
#member, [](KozuScannerParam & r, const KozuScannerParam& d) { r.member = d.member; } \
    }

TEST_F(ScanSetIniTest, EachMissingKeyTakesItsOwnDefault) {
    const KozuScannerParam unusual = unusualRecord();
    // The expected defaults come from defaultTokenRecord, so this test also ties that function to
    // what the load falls back to.
    const KozuScannerParam defaults = scanset::defaultTokenRecord();
    const MissingKey cases[] = {
        KOZU_MISSING(ColorMode),        KOZU_MISSING(OriginalSource), KOZU_MISSING(OriginalSize),
        KOZU_MISSING(Resolution),       KOZU_MISSING(ExposureMode),   KOZU_MISSING(ExposureLevel),
        KOZU_MISSING(DuplexMode),       KOZU_MISSING(DuplexDir),      KOZU_MISSING(Compression),
        KOZU_MISSING(CompressionRatio), KOZU_MISSING(Rotation),       KOZU_MISSING(FileFormat),
        KOZU_MISSING(PdfPassword),      KOZU_MISSING(SpecialMode),    KOZU_MISSING(PagesPerFile),
        KOZU_MISSING(NextScanDialog),   KOZU_MISSING(FileName),       KOZU_MISSING(Impermeability),
        KOZU_MISSING(OriginalMedium),
    };
    // The count matches the members compared in expectSameStored, so an entry dropped from the
    // list does not go unnoticed.
    ASSERT_EQ(std::size(cases), 19u);
    for (const MissingKey& c : cases) {
        SCOPED_TRACE(c.key);
        const QString file = path("one-missing.ini");
        // The file name is reused on each pass. Saving replaces the whole file, which brings back
        // the key removed on the pass before.
        ASSERT_TRUE(scanset::saveScanTemplate(file, unusual));
        {
            // The inner block matters: QSettings writes its pending changes when it is destroyed,
            // so the key is gone from the file before the load below reads it.
            QSettings settings(file, QSettings::IniFormat);
            settings.remove(QStringLiteral("kozuScanSet/%1").arg(QLatin1String(c.key)));
        }
        KozuScannerParam loaded;
        ASSERT_TRUE(scanset::loadScanSetFile(file, loaded));
        // Comparing the whole record also catches a missing key that disturbs a neighbour. With
        // Resolution removed, 300 is expected there and the other members keep their unusual
        // values.
        KozuScannerParam expected = unusual;
        c.toDefault(expected, defaults);
        expectSameStored(loaded, expected);
    }
}

#undef KOZU_MISSING

TEST_F(ScanSetIniTest, MissingFileFailsAndCreatesNothing) {
    KozuScannerParam tokens = unusualRecord();
    // A failed load leaves the record as it was and does not fall back to the defaults, unlike a
    // file that merely lacks the group.
    EXPECT_FALSE(scanset::loadScanSetFile(path(), tokens));
    EXPECT_FALSE(QFile::exists(path()));
    expectSameStored(tokens, unusualRecord());
}

TEST_F(ScanSetIniTest, FlagsAreTrueOnlyForExactYes) {
    struct Case {
        const char* text;
        bool on;
    };
    // The comparison is case-sensitive and takes the whole text. An empty value is not a missing
    // key: Impermeability= reads as false, although the flag is true when its key is absent.
    const Case cases[] = {{"yes", true}, {"Yes", false},  {"YES", false}, {"no", false},
                          {"", false},   {"true", false}, {"1", false},   {"yes.", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A file of its own per case: the settings class caches what it read.
        const QString file = dir.filePath(QStringLiteral("flags%1.ini").arg(n++));
        // Both flags get the same word because their defaults are opposite. For "yes"
        // NextScanDialog must leave its default, and for the other words Impermeability must.
        writeFile(file, QByteArray("[kozuScanSet]\nImpermeability=") + c.text +
                            "\nNextScanDialog=" + c.text + "\n");
        KozuScannerParam tokens;
        ASSERT_TRUE(scanset::loadScanSetFile(file, tokens));
        EXPECT_EQ(tokens.Impermeability, c.on);
        EXPECT_EQ(tokens.NextScanDialog, c.on);
    }
}

TEST_F(ScanSetIniTest, NonNumericIntegersReadAsZero) {
    // The default stands in for a missing key, not for an unreadable number, so Resolution=high
    // gives 0 and not 300. Leading digits do not count either: 3x gives 0, not 3.
    writeFile(path(), "[kozuScanSet]\nResolution=high\nExposureLevel=3x\nPagesPerFile=\n");
    KozuScannerParam tokens;
    ASSERT_TRUE(scanset::loadScanSetFile(path(), tokens));
    EXPECT_EQ(tokens.Resolution, 0);
    EXPECT_EQ(tokens.ExposureLevel, 0);
    EXPECT_EQ(tokens.PagesPerFile, 0);
}

TEST_F(ScanSetIniTest, SingleKeysAreWrittenIntoTheGroup) {
    // FileName is not written below, so it shows that a single-key write keeps the rest of the
    // group.
    writeFile(path(), "[kozuScanSet]\nColorMode=auto\nFileName=Scan\n");
    EXPECT_TRUE(scanset::writeScanSetValue(path(), QStringLiteral("ColorMode"),
                                           QStringLiteral("fullcolor")));
    // Flags are stored as the words yes and no, since the load takes nothing but an exact yes as
    // true.
    EXPECT_TRUE(scanset::writeScanSetFlag(path(), QStringLiteral("Impermeability"), false));
    EXPECT_TRUE(scanset::writeScanSetFlag(path(), QStringLiteral("NextScanDialog"), true));
    EXPECT_EQ(readKey(path(), QStringLiteral("kozuScanSet/ColorMode")),
              QStringLiteral("fullcolor"));
    EXPECT_EQ(readKey(path(), QStringLiteral("kozuScanSet/Impermeability")), QStringLiteral("no"));
    EXPECT_EQ(readKey(path(), QStringLiteral("kozuScanSet/NextScanDialog")), QStringLiteral("yes"));
    EXPECT_EQ(readKey(path(), QStringLiteral("kozuScanSet/FileName")), QStringLiteral("Scan"));

    // A missing file is created.
    const QString fresh = path("fresh.ini");
    EXPECT_TRUE(
        scanset::writeScanSetValue(fresh, QStringLiteral("Resolution"), QStringLiteral("600")));
    EXPECT_EQ(readKey(fresh, QStringLiteral("kozuScanSet/Resolution")), QStringLiteral("600"));
}

// --- Templates ------------------------------------------------------------------

TEST_F(ScanSetIniTest, TemplateRoundTripKeepsEveryStoredMember) {
    const KozuScannerParam saved = unusualRecord();
    ASSERT_TRUE(scanset::saveScanTemplate(path("template.ini"), saved));

    KozuScannerParam tokens;
    KozuScannerParam display;
    ASSERT_TRUE(scanset::openScanTemplate(path("template.ini"), tokens, display));
    expectSameStored(tokens, saved);
    EXPECT_TRUE(tokens.ClientVersion.isEmpty());

    // Members with a word for their token are shown translated, while the paper size and the file
    // format stay as tokens in the display record.
    EXPECT_EQ(display.ColorMode, QStringLiteral("灰度"));
    EXPECT_EQ(display.OriginalSource, QStringLiteral("送稿器"));
    EXPECT_EQ(display.OriginalSize, QStringLiteral("a5_r"));
    EXPECT_EQ(display.FileFormat, QStringLiteral("encrypt_pdf"));
    EXPECT_EQ(display.PdfPassword, QStringLiteral("Secret42"));
    EXPECT_EQ(display.Resolution, 600);
    EXPECT_TRUE(display.NextScanDialog);

    // The help group is written, the flags as words, the integers as numbers.
    EXPECT_EQ(readKey(path("template.ini"), QStringLiteral("infos/info")),
              QStringLiteral("如需修改---支持如下值"));
    // The saved record has 3 pages per file, so the 0 here shows that the help group carries its
    // own text and not the saved value.
    EXPECT_EQ(readKey(path("template.ini"), QStringLiteral("infos/PagesPerFile")),
              QStringLiteral("0"));
    EXPECT_EQ(readKey(path("template.ini"), QStringLiteral("infos/NextScanDialog")),
              QStringLiteral("是否连续平板-->是 否-yes no"));
    EXPECT_EQ(readKey(path("template.ini"), QStringLiteral("kozuScanSet/NextScanDialog")),
              QStringLiteral("yes"));
    EXPECT_EQ(readKey(path("template.ini"), QStringLiteral("kozuScanSet/Resolution")),
              QStringLiteral("600"));
    EXPECT_TRUE(
        readKey(path("template.ini"), QStringLiteral("kozuScanSet/ClientVersion")).isEmpty());
}

TEST_F(ScanSetIniTest, SavingReplacesAnExistingTemplateCompletely) {
    // One leftover sits in the template's own group and one in a foreign group. Writing the new
    // keys over the old file would leave both behind.
    writeFile(path("template.ini"), "[kozuScanSet]\nStale=1\n[extra]\nKey=2\n");
    ASSERT_TRUE(scanset::saveScanTemplate(path("template.ini"), unusualRecord()));
    EXPECT_TRUE(readKey(path("template.ini"), QStringLiteral("kozuScanSet/Stale")).isEmpty());
    EXPECT_TRUE(readKey(path("template.ini"), QStringLiteral("extra/Key")).isEmpty());
}

TEST_F(ScanSetIniTest, SavingWhereNoFileCanBeMadeFails) {
    // A plain file stands where the parent folder would be, so creation fails whatever rights the
    // user running the test has.
    writeFile(path("plain-file"), "not a folder");
    EXPECT_FALSE(
        scanset::saveScanTemplate(path("plain-file") + QStringLiteral("/t.ini"), unusualRecord()));
}

TEST_F(ScanSetIniTest, SingleKeyWhereNoFileCanBeMadeFails) {
    writeFile(path("plain-file"), "not a folder");
    const QString unreachable = path("plain-file") + QStringLiteral("/scan.ini");
    EXPECT_FALSE(scanset::writeScanSetValue(unreachable, QStringLiteral("ColorMode"),
                                            QStringLiteral("fullcolor")));
    EXPECT_FALSE(scanset::writeScanSetFlag(unreachable, QStringLiteral("NextScanDialog"), true));
    // The failed writes must not touch the file that stands in the way.
    EXPECT_EQ(contentsOfFile(path("plain-file")), QByteArray("not a folder"));
}

TEST_F(ScanSetIniTest, TemplateChangesOnlyTheMembersItHolds) {
    writeFile(path("template.ini"), "[kozuScanSet]\nColorMode=grayscale\n");
    KozuScannerParam tokens = unusualRecord();
    tokens.ColorMode = QStringLiteral("fullcolor");
    tokens.Impermeability = true;
    KozuScannerParam display;
    ASSERT_TRUE(scanset::openScanTemplate(path("template.ini"), tokens, display));

    // For texts and numbers an absent key keeps the current value: Resolution stays 600 here,
    // where loadScanSetFile would set it to 300.
    KozuScannerParam expected = unusualRecord();
    expected.ColorMode = QStringLiteral("grayscale");
    // A missing flag falls back to its own word, not to the current value.
    expected.Impermeability = true;
    // The flag was true before the call and the template does not mention it, yet it ends as
    // false.
    expected.NextScanDialog = false;
    expectSameStored(tokens, expected);
    EXPECT_EQ(tokens.ClientVersion, QStringLiteral("host@vonn_V6"));
    EXPECT_EQ(display.ColorMode, QStringLiteral("灰度"));
}

TEST_F(ScanSetIniTest, TemplateWithDisplayWordsLoadsAsTokens) {
    writeFile(
        path("template.ini"),
        QStringLiteral("[kozuScanSet]\nColorMode=灰度\nOriginalSource=玻璃台\nDuplexMode=双面\n"
                       "OriginalMedium=厚1\nSpecialMode=跳过空白页\n")
            .toUtf8());
    // The defaults differ from the five tokens expected below, so those can only have come from
    // translating the file's words.
    KozuScannerParam tokens = scanset::defaultTokenRecord();
    KozuScannerParam display;
    ASSERT_TRUE(scanset::openScanTemplate(path("template.ini"), tokens, display));
    EXPECT_EQ(tokens.ColorMode, QStringLiteral("grayscale"));
    EXPECT_EQ(tokens.OriginalSource, QStringLiteral("platen"));
    EXPECT_EQ(tokens.DuplexMode, QStringLiteral("duplex"));
    EXPECT_EQ(tokens.OriginalMedium, QStringLiteral("Hou1"));
    EXPECT_EQ(tokens.SpecialMode, QStringLiteral("blank_page_skip"));
    EXPECT_EQ(display.ColorMode, QStringLiteral("灰度"));
    EXPECT_EQ(display.OriginalSource, QStringLiteral("玻璃台"));
}

// The user's own texts are not tokens: a prefix or a password that reads
// like one comes back exactly as it was written.
TEST_F(ScanSetIniTest, PrefixAndPasswordSurviveOpeningUnchanged) {
    // These words are tokens or flag words of other members, so a conversion applied to the whole
    // record without regard to the member would change them.
    const char* texts[] = {"yes", "no", "auto", "none", "text", "book", "low"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        KozuScannerParam saved = scanset::defaultTokenRecord();
        saved.FileFormat = QStringLiteral("encrypt_pdf");
        saved.FileName = QString::fromLatin1(text);
        saved.PdfPassword = QString::fromLatin1(text);
        ASSERT_TRUE(scanset::saveScanTemplate(path("template.ini"), saved));

        KozuScannerParam tokens;
        KozuScannerParam display;
        ASSERT_TRUE(scanset::openScanTemplate(path("template.ini"), tokens, display));
        EXPECT_EQ(tokens.FileName, saved.FileName);
        EXPECT_EQ(tokens.PdfPassword, saved.PdfPassword);
        EXPECT_EQ(display.FileName, saved.FileName);
        EXPECT_EQ(display.PdfPassword, saved.PdfPassword);
    }
}

TEST_F(ScanSetIniTest, OpeningAMissingTemplateChangesNothing) {
    KozuScannerParam tokens = unusualRecord();
    KozuScannerParam display;
    // The display record gets a value too, because a failed open must leave both records alone.
    display.ColorMode = QStringLiteral("彩色");
    EXPECT_FALSE(scanset::openScanTemplate(path("absent.ini"), tokens, display));
    expectSameStored(tokens, unusualRecord());
    EXPECT_EQ(display.ColorMode, QStringLiteral("彩色"));
    EXPECT_FALSE(QFile::exists(path("absent.ini")));
}

// --- The two record forms ---------------------------------------------------------

TEST(ScanSetRecords, DisplayRecordConvertsTokensAndCopiesTheRest) {
    KozuScannerParam tokens = unusualRecord();
    tokens.OriginalSize = QStringLiteral("a4");
    tokens.FileFormat = QStringLiteral("pdf");
    KozuScannerParam display;
    // The display record's ClientVersion is cleared, whereas fillTokenRecord further down leaves
    // the one in its target.
    display.ClientVersion = QStringLiteral("stale");
    scanset::fillDisplayRecord(tokens, display);

    EXPECT_EQ(display.ColorMode, QStringLiteral("灰度"));
    EXPECT_EQ(display.DuplexDir, QStringLiteral("平板"));
    EXPECT_EQ(display.Compression, QStringLiteral("mmr"));  // no word for it
    EXPECT_EQ(display.CompressionRatio, QStringLiteral("高"));
    EXPECT_EQ(display.Rotation, QStringLiteral("90度"));
    EXPECT_EQ(display.OriginalMedium, QStringLiteral("厚2"));
    EXPECT_EQ(display.OriginalSize, QStringLiteral("a4"));
    EXPECT_EQ(display.FileFormat, QStringLiteral("pdf"));
    EXPECT_TRUE(display.ClientVersion.isEmpty());
    EXPECT_EQ(display.Resolution, 600);
    EXPECT_EQ(display.ExposureLevel, 4);
    EXPECT_EQ(display.PagesPerFile, 3);
    EXPECT_TRUE(display.NextScanDialog);
    EXPECT_FALSE(display.Impermeability);

    // Converting back must restore the tokens, including mmr, which went through without a word.
    KozuScannerParam back;
    back.ClientVersion = QStringLiteral("kept");
    scanset::fillTokenRecord(display, back);
    KozuScannerParam expected = tokens;
    expectSameStored(back, expected);
    EXPECT_EQ(back.ClientVersion, QStringLiteral("kept"));
}

// --- Acceptance of a record pair and the password -----------------------------------

TEST(ScanSetAcceptance, PasswordRuleAndThatThePasswordIsNeverLogged) {
    // The catcher is created before the first call that handles the password and read after the
    // last one, so saving and opening a template are covered too.
    kozutest::LogCatcher log;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    KozuScannerParam tokens = unusualRecord();  // encrypt_pdf, "Secret42"
    KozuScannerParam display;
    scanset::fillDisplayRecord(tokens, display);
    EXPECT_TRUE(scanset::settleScanPassword(tokens, display));
    EXPECT_EQ(tokens.PdfPassword, QStringLiteral("Secret42"));

    KozuScannerParam badTokens = tokens;
    // Compared with the accepted password this one adds "-" and "!". It still begins with
    // "Secret", so the log search at the end covers the refused password as well.
    badTokens.PdfPassword = QStringLiteral("Secret-42!");
    KozuScannerParam badDisplay = display;
    badDisplay.PdfPassword = badTokens.PdfPassword;
#if KOZU_WINDOWS_BUILD
    EXPECT_FALSE(scanset::settleScanPassword(badTokens, badDisplay));
#else
    // No encrypted PDF in this build: every pair is taken as it is.
    EXPECT_TRUE(scanset::settleScanPassword(badTokens, badDisplay));
#endif
    // A refused password stays in the record unchanged.
    EXPECT_EQ(badTokens.PdfPassword, QStringLiteral("Secret-42!"));

    KozuScannerParam pdfTokens = tokens;
    // A plain PDF needs no password. Where the rule applies the pair is accepted and the password
    // emptied in both records; in the other build it stays. Working on copies keeps the password
    // in tokens for the save below.
    pdfTokens.FileFormat = QStringLiteral("pdf");
    KozuScannerParam pdfDisplay = display;
    EXPECT_TRUE(scanset::settleScanPassword(pdfTokens, pdfDisplay));
#if KOZU_WINDOWS_BUILD
    EXPECT_TRUE(pdfTokens.PdfPassword.isEmpty());
    EXPECT_TRUE(pdfDisplay.PdfPassword.isEmpty());
#else
    EXPECT_EQ(pdfTokens.PdfPassword, QStringLiteral("Secret42"));
#endif

    ASSERT_TRUE(scanset::saveScanTemplate(dir.filePath("t.ini"), tokens));
    KozuScannerParam opened;
    ASSERT_TRUE(scanset::openScanTemplate(dir.filePath("t.ini"), opened, display));

    const std::string logged = log.text();
    EXPECT_EQ(logged.find("Secret"), std::string::npos) << logged;
}

}  // namespace
