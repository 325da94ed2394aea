// Ini access: opening rules, round trips of UTF-8 texts and numbers, groups,
// and the switches start-up reads.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/switchtext.h"
#include "protocol/appconfig.h"

namespace {

// Each test gets a fresh temporary folder, so no ini file carries over from one test to another.
// Tests that save do so in an inner block: the writing AppConfig is destroyed at its closing
// brace, and only then is the file checked, as raw bytes or through a second AppConfig.
class AppConfigTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without a
    // usable folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char* name = "kozuScanConfig.ini") const { return dir.filePath(name); }

    // A file that cannot be opened gives the same empty result as an empty one, so callers must
    // look for expected content.
    QByteArray fileBytes(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Replaces any earlier content. The assertion leaves only this helper, not the calling test,
    // which goes on after a failed open.
    void writeFile(const QString& file, const QByteArray& bytes) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(AppConfigTest, MustExistOnMissingFileFailsAndCreatesNothing) {
    {
        AppConfig config(path());
        EXPECT_FALSE(config.iniConfInit(true, false));
        // Unopened: reads give the default, writes are dropped.
        EXPECT_EQ(config.ReadConfig("UiShow", QStringLiteral("chinese")),
                  QStringLiteral("chinese"));
        EXPECT_EQ(config.ReadConfig("Count", 7), 7);
        config.WriteConfig("UiShow", QStringLiteral("english"));
        EXPECT_TRUE(config.allKeys().isEmpty());
    }
    // Checked once the object is gone, so a write held back until destruction would be caught too.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(AppConfigTest, MissingFileIsCreatedOnFirstSave) {
    {
        AppConfig config(path());
        ASSERT_TRUE(config.iniConfInit(false, false));
        config.beginGroup("Devices");
        config.WriteConfig("Count", 42);
        config.endGroup();
        // Written after the group is closed; reading it back below with no group open shows that
        // it did not land under Devices.
        config.WriteConfig("Top", QStringLiteral("t"));
    }
    const QByteArray bytes = fileBytes(path());
    EXPECT_TRUE(bytes.contains("[Devices]\nCount=42\n")) << bytes.toStdString();

    AppConfig again(path());
    ASSERT_TRUE(again.iniConfInit(true, false));
    EXPECT_EQ(again.ReadConfig("Top", QString()), QStringLiteral("t"));
    again.beginGroup("Devices");
    // The type of the default picks the form of the result: the same stored entry comes back as
    // the text "42" here and as the number 42 below.
    EXPECT_EQ(again.ReadConfig("Count", QStringLiteral("none")), QStringLiteral("42"));
    EXPECT_EQ(again.ReadConfig("Count", 0), 42);
    EXPECT_EQ(again.ReadConfig("Missing", -3), -3);
    again.endGroup();
}

TEST_F(AppConfigTest, RemoveFirstKeepsOnlyWhatIsWrittenNow) {
    // Two groups are prepared, so the final check covers the whole file and not just the group
    // written again.
    writeFile(path("template.ini"), "[kozuScanSet]\nOld=1\nGone=2\n[infos]\ninfo=x\n");
    {
        AppConfig config(path("template.ini"));
        ASSERT_TRUE(config.iniConfInit(false, true));
        config.beginGroup("kozuScanSet");
        config.WriteConfig("New", QStringLiteral("n"));
        config.endGroup();
    }
    AppConfig check(path("template.ini"));
    ASSERT_TRUE(check.iniConfInit(true, false));
    // With no group open, keys carry their group's name. The exact comparison rules out Old, Gone
    // and infos/info.
    EXPECT_EQ(check.allKeys(), QStringList{"kozuScanSet/New"});
}

TEST_F(AppConfigTest, ChineseAndCyrillicTextsRoundTrip) {
    const QString chinese = QStringLiteral("扫描客户端正在运行");
    const QString cyrillic = QStringLiteral("Сканер не найден");
    {
        AppConfig config(path());
        ASSERT_TRUE(config.iniConfInit(false, false));
        config.beginGroup("Texts");
        config.WriteConfig("zh", chinese);
        config.WriteConfig("ru", cyrillic);
        config.endGroup();
    }
    // Stored as UTF-8 text, readable by people and other tools.
    const QByteArray bytes = fileBytes(path());
    // Looks for the raw bytes, because a round trip alone would also pass with escaped text such
    // as \x626b for 扫.
    EXPECT_TRUE(bytes.contains(chinese.toUtf8())) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(cyrillic.toUtf8())) << bytes.toStdString();

    AppConfig again(path());
    ASSERT_TRUE(again.iniConfInit(true, false));
    again.beginGroup("Texts");
    EXPECT_EQ(again.ReadConfig("zh", QString()), chinese);
    EXPECT_EQ(again.ReadConfig("ru", QString()), cyrillic);
}

TEST_F(AppConfigTest, HandWrittenUtf8FileReadsBack) {
    // The doubled backslash puts a single one in the file, and the key sub\a is listed as sub/a
    // below.
    writeFile(path(), QStringLiteral("[Language]\nUiShow=russian\nNote=Русский 中文\n"
                                     "[Devices]\nsub\\a=1\nb=notanumber\n")
                          .toUtf8());
    AppConfig config(path());
    ASSERT_TRUE(config.iniConfInit(true, false));
    config.beginGroup("Language");
    EXPECT_EQ(config.ReadConfig("Note", QString()), QStringLiteral("Русский 中文"));
    config.endGroup();
    config.beginGroup("Devices");
    // The default 5 stands in only for a missing key; a present but unreadable number gives 0.
    EXPECT_EQ(config.ReadConfig("b", 5), 0);  // not a whole number
    QStringList keys = config.allKeys();
    // Sorted so that the comparison does not depend on the order in which keys are listed.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"b", "sub/a"}));
    config.endGroup();
}

// The switches as start-up reads them from the main file: missing groups give
// the defaults; LogManage alone is case-sensitive.
TEST_F(AppConfigTest, StartUpSwitchRules) {
    // Each row holds the file's text and the two expected switches. In the third row, "yes" leaves
    // LogManage off while "YES" turns temporary logs on; in the fourth, the quotes keep the
    // leading space, so " YES" does not count as yes.
    const struct {
        const char* file;
        bool logOn;
        bool tempLogs;
    } cases[] = {
        {"", true, false},  // missing groups: LogManage "Yes", LogUseSysTempPath "no"
        {"[Log]\nLogManage=Yes\n[Language]\nLogUseSysTempPath=yes\n", true, true},
        {"[Log]\nLogManage=yes\n[Language]\nLogUseSysTempPath=YES\n", false, true},
        {"[Log]\nLogManage=YES\n[Language]\nLogUseSysTempPath=\" YES\"\n", false, false},
        {"[Log]\nLogManage=\" Yes\"\n", false, false},
        {"[Log]\nLogManage=No\n", false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A file of its own per case: the settings class caches what it read
        // from a path.
        const QString file = dir.filePath(QStringLiteral("case%1.ini").arg(++n));
        // Needed even for the empty row: the file must exist, or the must-exist opening below
        // would fail.
        writeFile(file, c.file);
        AppConfig config(file);
        ASSERT_TRUE(config.iniConfInit(true, false));
        config.beginGroup("Log");
        const QString logManage = config.ReadConfig("LogManage", QStringLiteral("Yes"));
        config.endGroup();
        config.beginGroup("Language");
        const QString tempPath = config.ReadConfig("LogUseSysTempPath", QStringLiteral("no"));
        config.endGroup();
        // The row's text is added to a failure message to show which case broke.
        EXPECT_EQ(kozu::scanner::isLogManageOn(logManage), c.logOn) << c.file;
        EXPECT_EQ(kozu::scanner::isYesText(tempPath), c.tempLogs) << c.file;
    }
}

}  // namespace
