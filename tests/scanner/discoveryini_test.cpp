// The start-up search's reading of the main ini: every group into the
// settings store and the search's own values, the incomplete configurations
// that stop a search, the temporary copies of the Windows build and their
// version rule, and how the device list shows a device info string.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <limits>

#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "listdevicecells.h"
#include "searchdeviceini.h"

namespace {

using kozu::scanner::DiscoveryIni;
using kozu::scanner::StartupIniPlaces;

// Every group the start-up search reads, with the edge cases of each:
// a skipped "QueryRequest" key among the reply texts, a [LinuxUsb] product
// id given twice and two malformed items, family lists over several keys and
// one family missing ([Gq]), and size and format keys of every kind.
const QByteArray kFullIni = R"([Log]
LogManage=Yes
[Language]
UiShow=english
UiShowUseQss=yes
UiSkinType=blue
UiLogo=no
[Show]
Version=7
CfgFileUseSysTempPath=no
ShowAllDevice=YES
Marker=program
[BroadCast]
QueryRequest=a%b
QueryReponsePre=x
QueryRequest2=y
[WakeUp]
Mac=00-11-22-33-44-55
Ip=192.168.1.20
[Devices]
deviceType=AUTOFIND
manualIpDevice="net;XXX.RLU-XXX.XXX;192.168.1.30"
[LinuxUsb]
Vid=206D
p1=0275&2%0276&3%
p2=0275&4%0277%&X%
[Skarn]
b=Norvale.M2%
a=Norvale.M1%
[Pj6MulitiScan]
k=Norvale.P1%
[Tavik]
k=Norvale.T1%
[TavikUsb]
k=VID_206D&PID_0275%
[TavikUsbMultiScan]
k=VID_206D&PID_0295%
[OriSizeNew]
deviceDuplex=M1%
device1=M2%
sizeType=A4%
sizeTypeDuplex=A5%
usbType=U1%
usbTypeDuplex=U2%
other=ignored%
[OriFileFormatNew]
FileFormatPk8=pdf%
FileFormatColor=jpeg%
deviceColor=C1%
misc=ignored%
)";

// The smallest configuration that starts a search.
const QByteArray kMinimalIni = R"([Show]
Version=7
Marker=program
[BroadCast]
QueryRequest=q
QueryReponsePre=r
[LinuxUsb]
Vid=206D
p=0275&M%
[Gq]
k=G%
)";

// Creates the parent folders first, so writing a file under the temporary "scan" folder also
// brings that folder into being. The QFile closes when the function returns, so the bytes are on
// disk before a loader opens the same path.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion in a helper leaves just this helper: the calling test is marked as failed
    // but runs on with the file missing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// The store as the process start-up leaves it before the search.
void resetStore(const QString& cfgUse) {
    // The store is reached through static calls and outlives a single test, so each value a test
    // may check has to be put back here. Otherwise the result would depend on which test ran
    // before.
    vonnCommon::setCfgUse(cfgUse);
    // Language "chinese" and skin 1 differ from what most inis below ask for (english or russian,
    // blue as 0), so a second reading of the display keys shows up as a changed value.
    vonnCommon::setLanguageShow(QStringLiteral("chinese"));
    vonnCommon::setUiQss(QStringLiteral("yes"));
    vonnCommon::setUiSkinType(1);
    vonnCommon::setLogUseSysPath(false);
    // Starts as "no", so a later true proves that [Show] was read from the test's ini.
    vonnCommon::setShowAllDevices(QStringLiteral("no"));
    // The six family lists start from the built-in constants. expectBuiltInFamilies() compares
    // with the same constants, so a list added here belongs there too.
    vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
    vonnCommon::setPj6MulitiScan(DEVICE_NAME_PJ6_MODEL_DUPLEX);
    vonnCommon::setTavik(DEVICE_NAME_MERROW_MODEL_DUPLEX);
    vonnCommon::setGq(DEVICE_NAME_GQ_MODEL_DUPLEX);
    vonnCommon::setTavikUsb(DEVICE_NAME_MERROW_WIN_USB);
    vonnCommon::setTavikUsbMultiScan(DEVICE_NAME_MERROW_USB_MULTI_SCAN);
}

// Passes while a load has left the family lists alone. It relies on resetStore() having run
// earlier in the same test. The checks are non-fatal, so one run reports each list that differs.
void expectBuiltInFamilies() {
    EXPECT_EQ(vonnCommon::getSkarn(), DEVICE_NAME_UI_SET_MODEL_SKARN);
    EXPECT_EQ(vonnCommon::getPj6MulitiScan(), DEVICE_NAME_PJ6_MODEL_DUPLEX);
    EXPECT_EQ(vonnCommon::getTavik(), DEVICE_NAME_MERROW_MODEL_DUPLEX);
    EXPECT_EQ(vonnCommon::getGq(), DEVICE_NAME_GQ_MODEL_DUPLEX);
    EXPECT_EQ(vonnCommon::getTavikUsb(), DEVICE_NAME_MERROW_WIN_USB);
    EXPECT_EQ(vonnCommon::getTavikUsbMultiScan(), DEVICE_NAME_MERROW_USB_MULTI_SCAN);
}

// Gives each test its own empty program folder and temporary folder, so that no ini or copy is
// carried over from another test. QTemporaryDir removes both folders when the fixture object is
// destroyed.
class StartupIniTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test writes to an invalid
    // path. The copy switch starts as "no"; tests that want the temporary copies call resetStore()
    // again with a form of "yes" before loading.
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(tempDir.isValid());
        resetStore(QStringLiteral("no"));
    }

    // The order matters in this brace initialisation: program folder first, then the folder in
    // which "scan" is expected.
    StartupIniPlaces places() const { return {programDir.path(), tempDir.path()}; }
    QString programMain() const { return programDir.filePath(kozuScanConfig); }
    QString programScanSet() const { return programDir.filePath(scanSetDefCfg); }
    // The fixture does not create this subfolder. Its existence therefore shows that a test or the
    // load made it, which the tests without copies rely on.
    QString tempFolder() const { return tempDir.filePath(QStringLiteral("scan")); }
    QString tempMain() const { return tempFolder() + QLatin1Char('/') + kozuScanConfig; }
    QString tempScanSet() const { return tempFolder() + QLatin1Char('/') + scanSetDefCfg; }

    // Loads with a notice that counts the unreadable-copy messages.
    bool load(DiscoveryIni& ini) {
        // The callback adds to the fixture's list and captures this, so the list grows over
        // several loads in one test. The return value tells whether the configuration is complete
        // enough to search.
        return kozu::scanner::loadStartupIni(
            places(), [this](const QString& path) { notices << path; }, ini);
    }

    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QStringList notices;
};

TEST_F(StartupIniTest, ReadsEveryGroupIntoTheSearchAndTheStore) {
    writeFile(programMain(), kFullIni);
    writeFile(programScanSet(), "[kozuScanSet]\nColorMode=color\n");

    DiscoveryIni ini;
    ASSERT_TRUE(load(ini));

    EXPECT_EQ(vonnCommon::getCfgFilePath(), programMain());
    EXPECT_EQ(vonnCommon::getScanSetParFilePath(), programScanSet());

    EXPECT_EQ(ini.queryRequest, QStringLiteral("a%b"));
    // The raw text is kept in queryRequest and also split at '%', so "a%b" gives the two requests
    // "a" and "b".
    EXPECT_EQ(ini.queryRequests, (QStringList{"a", "b"}));
    EXPECT_EQ(ini.queryResponse, QStringLiteral("x"));  // QueryRequest2 is skipped
    // The search keeps the text as written, while the store turns it into a bool; upper-case "YES"
    // counts as true.
    EXPECT_EQ(ini.showAllDevice, QStringLiteral("YES"));
    EXPECT_TRUE(vonnCommon::getShowAllDevices());
    EXPECT_EQ(ini.mac, QStringLiteral("00-11-22-33-44-55"));
    EXPECT_EQ(ini.ip, QStringLiteral("192.168.1.20"));

    // The item without '&' and the one without a product id are skipped;
    // the later 0275 wins.
    EXPECT_EQ(ini.vid, QStringLiteral("206D"));
    // The list keeps repeats and the map does not. p1 gives 0275 and 0276, p2 gives 0275 again, so
    // the list is "0275%0276%0275%", while the map holds 0275 once with the name "4" from p2.
    EXPECT_EQ(ini.pids, QStringLiteral("0275%0276%0275%"));
    const QMap<QString, QString> ids{{"0275", "4"}, {"0276", "3"}};
    EXPECT_EQ(ini.usbIds, ids);

    // Values are joined in sorted key order, not file order: the ini has b=M2 before a=M1, yet M1
    // comes first.
    EXPECT_EQ(vonnCommon::getSkarn(), QStringLiteral("Norvale.M1%Norvale.M2%"));
    EXPECT_EQ(vonnCommon::getPj6MulitiScan(), QStringLiteral("Norvale.P1%"));
    EXPECT_EQ(vonnCommon::getTavik(), QStringLiteral("Norvale.T1%"));
    EXPECT_EQ(vonnCommon::getGq(), QString());  // missing group: empty, not built in
    EXPECT_EQ(vonnCommon::getTavikUsb(), QStringLiteral("VID_206D&PID_0275%"));
    EXPECT_EQ(vonnCommon::getTavikUsbMultiScan(), QStringLiteral("VID_206D&PID_0295%"));

    // Start-up already applied the program folder's display keys.
    EXPECT_EQ(vonnCommon::getLanguageShow(), QStringLiteral("chinese"));
    EXPECT_EQ(vonnCommon::getUiSkinType(), 1);

#if KOZU_WINDOWS_BUILD
    EXPECT_EQ(vonnCommon::getQueryRequest(), QStringLiteral("a%b"));
    EXPECT_EQ(ini.deviceType, QStringLiteral("AUTOFIND"));
    EXPECT_EQ(ini.manualIpDevice, QStringLiteral("net;XXX.RLU-XXX.XXX;192.168.1.30"));
    EXPECT_EQ(vonnCommon::getLinuxUsbIdMap(), ids);

    EXPECT_EQ(vonnCommon::getOriSizeNewType(), QStringLiteral("A4%"));
    EXPECT_EQ(vonnCommon::getOriSizeNewTypeDuplex(), QStringLiteral("A5%"));
    // The general list also takes in the duplex entries. Key "device1" sorts before "deviceDuplex"
    // because '1' comes before 'D', which gives "M2%M1%"; the duplex list holds just "M1%". The
    // usb lists below follow the same pattern.
    EXPECT_EQ(vonnCommon::getOriSizeNewDevices(), QStringLiteral("M2%M1%"));
    EXPECT_EQ(vonnCommon::getOriSizeNewDevicesDuplex(), QStringLiteral("M1%"));
    EXPECT_EQ(vonnCommon::getOriSizeNewUsbs(), QStringLiteral("U1%U2%"));
    EXPECT_EQ(vonnCommon::getOriSizeNewUsbsDuplex(), QStringLiteral("U2%"));
    // The colour format has its own list, so "jpeg%" from FileFormatColor is absent here, and the
    // key "misc" reaches neither list.
    EXPECT_EQ(vonnCommon::getOriFileFormatNew(), QStringLiteral("pdf%"));
    EXPECT_EQ(vonnCommon::getOriFileFormatNewColor(), QStringLiteral("jpeg%"));
    EXPECT_EQ(vonnCommon::getColorDevices(), QStringLiteral("C1%"));
#else
    // The Linux build reads neither [Devices] nor the size and format sets.
    EXPECT_TRUE(ini.deviceType.isEmpty());
    EXPECT_TRUE(ini.manualIpDevice.isEmpty());
#endif
    EXPECT_TRUE(notices.isEmpty());
}

struct IncompleteCase {
    const char* name;
    QByteArray ini;
    QStringList requests;  // the split request texts, kept on failure too
    bool familiesBuiltIn;  // false: the ini's family values
};

// Inherits SetUp() from the plain fixture, so each case begins with the built-in families and
// ShowAllDevices off.
class IncompleteIniTest : public StartupIniTest,
                          public ::testing::WithParamInterface<IncompleteCase> {};

// Pins the order of the load: request texts and [Show] are taken first, then completeness is
// checked, and the family lists come after that. A failed load therefore leaves the families as
// start-up set them, even when the ini has a [Skarn] group.
TEST_P(IncompleteIniTest, StopsTheSearchAndKeepsWhatWasRead) {
    const IncompleteCase& c = GetParam();
    writeFile(programMain(), c.ini);

    DiscoveryIni ini;
    EXPECT_FALSE(load(ini));
    // An absent QueryRequest is an empty text, which splits into one empty item. "a%" splits into
    // "a" and an empty item, because the part after the last '%' counts too.
    EXPECT_EQ(ini.queryRequests, c.requests);
    // [Show] was read before the check.
    EXPECT_TRUE(vonnCommon::getShowAllDevices());
    if (c.familiesBuiltIn) {
        expectBuiltInFamilies();
    }
}

// Each case lacks one thing. In OnlyMalformedProductItems, "0277%&X%%" splits into "0277" without
// '&', "&X" without an id, and empty items, so no product id is left although the key exists. In
// NoReplyText the second key begins with "QueryRequest" and so does not count as a reply text.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncompleteIniTest,
    ::testing::Values(
        IncompleteCase{"NoBroadCastGroup",
                       "[Show]\nShowAllDevice=yes\n[LinuxUsb]\nVid=206D\np=0275&M%\n",
                       {""},
                       true},
        IncompleteCase{"NoReplyText",
                       "[Show]\nShowAllDevice=yes\n[BroadCast]\nQueryRequest=a%\nQueryRequest2=y\n"
                       "[LinuxUsb]\nVid=206D\np=0275&M%\n",
                       {"a", ""},
                       true},
        IncompleteCase{"VidWithoutProductKey",
                       "[Show]\nShowAllDevice=yes\n[BroadCast]\nQueryRequest=q\nR=r\n"
                       "[LinuxUsb]\nVid=206D\n[Skarn]\nk=S%\n",
                       {"q"},
                       true},
        IncompleteCase{"OnlyMalformedProductItems",
                       "[Show]\nShowAllDevice=yes\n[BroadCast]\nQueryRequest=q\nR=r\n"
                       "[LinuxUsb]\nVid=206D\np=0277%&X%%\n[Skarn]\nk=S%\n",
                       {"q"},
                       true},
        IncompleteCase{"NoVid",
                       "[Show]\nShowAllDevice=yes\n[BroadCast]\nQueryRequest=q\nR=r\n"
                       "[LinuxUsb]\np=0275&M%\n",
                       {"q"},
                       true}),
    [](const ::testing::TestParamInfo<IncompleteCase>& info) { return info.param.name; });

// Nothing is written to the program folder, so the load finds no main ini; it has to report
// failure and leave the family lists untouched.
TEST_F(StartupIniTest, MissingMainIniFails) {
    DiscoveryIni ini;
    EXPECT_FALSE(load(ini));
    expectBuiltInFamilies();
}

// A version is a 32-bit unsigned whole number and anything else becomes 0. 4294967295 is the
// largest that fits; one more overflows and gives 0. Such a version therefore ranks below each
// real version from 1 upwards.
TEST(IniVersionTest, OnlyWholeUnsignedNumbersCount) {
    const struct {
        const char* text;
        quint32 number;
    } cases[] = {
        {"7", 7},          {"6.1", 0}, {"-1", 0},
        {"abc", 0},        {"", 0},    {"4294967295", std::numeric_limits<quint32>::max()},
        {"4294967296", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kozu::scanner::iniVersionNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    }
}

// The first argument is the candidate source and the second the file it would replace. With one
// file missing the answer is false both ways, so a missing copy has to be handled apart from this
// rule. With both present, 9 over 8 is true and 8 over 9 is false.
TEST_F(StartupIniTest, VersionRuleNeedsBothFiles) {
    writeFile(programMain(), "[Show]\nVersion=9\n");
    EXPECT_FALSE(kozu::scanner::cfgFileNeedCover(programMain(), tempMain()));
    EXPECT_FALSE(kozu::scanner::cfgFileNeedCover(tempMain(), programMain()));
    writeFile(tempMain(), "[Show]\nVersion=8\n");
    EXPECT_TRUE(kozu::scanner::cfgFileNeedCover(programMain(), tempMain()));
    EXPECT_FALSE(kozu::scanner::cfgFileNeedCover(tempMain(), programMain()));
}

#if KOZU_WINDOWS_BUILD

// Reads a file back without going through the loader, so the check does not depend on the code
// under test. A missing file or key gives an empty string, which matches neither marker.
QString iniValue(const QString& path, const QString& key) {
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(key).toString();
}

// Works by text replacement, so the ini passed in must contain "Version=7" and "Marker=program"
// literally. If they are absent, the text comes back unchanged without an error.
QByteArray withVersion(const QByteArray& ini, const QByteArray& version, const QByteArray& marker) {
    QByteArray text = ini;
    text.replace("Version=7", "Version=" + version);
    text.replace("Marker=program", "Marker=" + marker);
    return text;
}

// Versions are kept as text so that a case can hold something that is not a number, such as "6.1".
// The last two flags are separate because the two files can be copied independently.
struct CopyCase {
    const char* name;
    const char* programVersion;
    const char* tempVersion;  // nullptr: no temporary folder yet
    bool tempScanSetPresent;
    bool mainCopied;
    bool scanSetCopied;
};

class TempCopyTest : public StartupIniTest, public ::testing::WithParamInterface<CopyCase> {};

// The marker in each file shows whose content ended up in the temporary folder: "program" means
// the copy was refreshed, "temp" that it was left alone. Whichever it is, both store paths must
// point at the copies afterwards.
TEST_P(TempCopyTest, RefreshesTheCopiesByVersionAndUsesThem) {
    const CopyCase& c = GetParam();
    // Replaces the "no" from SetUp(). The tests spell the switch "yes", "Yes" and "YES", so its
    // letter case must not matter.
    resetStore(QStringLiteral("Yes"));
    writeFile(programMain(), withVersion(kMinimalIni, c.programVersion, "program"));
    writeFile(programScanSet(), "[kozuScanSet]\nMarker=program\n");
    // With no version given, the temporary main ini is not written. As that case also has no
    // scan-settings copy, the "scan" folder does not exist before the load.
    if (c.tempVersion != nullptr) {
        writeFile(tempMain(), withVersion(kMinimalIni, c.tempVersion, "temp"));
    }
    if (c.tempScanSetPresent) {
        writeFile(tempScanSet(), "[kozuScanSet]\nMarker=temp\n");
    }

    DiscoveryIni ini;
    ASSERT_TRUE(load(ini));

    EXPECT_EQ(vonnCommon::getCfgFilePath(), tempMain());
    EXPECT_EQ(vonnCommon::getScanSetParFilePath(), tempScanSet());
    EXPECT_EQ(iniValue(tempMain(), "Show/Marker"), c.mainCopied ? "program" : "temp");
    EXPECT_EQ(iniValue(tempScanSet(), "kozuScanSet/Marker"), c.scanSetCopied ? "program" : "temp");
    EXPECT_TRUE(notices.isEmpty());
}

// The scan-settings file follows the main ini's version: 7 over 5 refreshes both, while 7 over 7
// and 5 over 7 refresh neither. A deleted scan-settings copy is made again even when the versions
// are equal. "6.1" counts as 0, which is below 3, so the copies stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, TempCopyTest,
    ::testing::Values(CopyCase{"NoTempFolder", "7", nullptr, false, true, true},
                      CopyCase{"OlderCopy", "7", "5", true, true, true},
                      CopyCase{"EqualCopy", "7", "7", true, false, false},
                      CopyCase{"NewerCopy", "5", "7", true, false, false},
                      CopyCase{"ScanSetCopyDeleted", "7", "7", false, false, true},
                      CopyCase{"ProgramVersionNotANumber", "6.1", "3", true, false, false}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

// Both main inis carry version 7, so the copy is not refreshed and its edited values survive the
// load. Using the copy also reads the display keys again, which turns "chinese" into "russian".
TEST_F(StartupIniTest, ValuesOfTheCopyWin) {
    resetStore(QStringLiteral("yes"));
    writeFile(programMain(), kMinimalIni);
    QByteArray copy = kMinimalIni;
    copy.replace("QueryRequest=q", "QueryRequest=fromCopy");
    copy += "[Language]\nUiShow=russian\nUiShowUseQss=NO\nLogUseSysTempPath=yes\n";
    writeFile(tempMain(), copy);
    // An empty file is enough: it makes the scan-settings copy exist, so the load has no missing
    // copy to make.
    writeFile(tempScanSet(), "");

    DiscoveryIni ini;
    ASSERT_TRUE(load(ini));
    EXPECT_EQ(ini.queryRequest, QStringLiteral("fromCopy"));
    EXPECT_EQ(vonnCommon::getLanguageShow(), QStringLiteral("russian"));
    EXPECT_EQ(vonnCommon::getUiQss(), QStringLiteral("NO"));
    EXPECT_TRUE(vonnCommon::getLogUseSysPath());
    EXPECT_EQ(vonnCommon::getUiSkinType(), 0);  // default "blue"
}

// Skin 1 needs type "red" with logo "kozu", and "red" with another logo gives 2. Other types give
// 0 whatever the logo, as "green" with "kozu" shows. Letter case is ignored in both keys.
TEST_F(StartupIniTest, SkinOfTheCopy) {
    const struct {
        const char* type;
        const char* logo;
        int skin;
    } cases[] = {{"red", "kozu", 1},
                 {"RED", "KOZU", 1},
                 {"red", "no", 2},
                 {"Blue", "kozu", 0},
                 {"green", "kozu", 0}};
    for (const auto& c : cases) {
        // Each round starts from a fresh store, and writeFile() truncates the previous round's
        // copy. The equal versions keep the load from overwriting the copy under test.
        resetStore(QStringLiteral("YES"));
        writeFile(programMain(), kMinimalIni);
        writeFile(tempMain(), kMinimalIni + QByteArray("[Language]\nUiSkinType=") + c.type +
                                  "\nUiLogo=" + c.logo + "\n");
        DiscoveryIni ini;
        ASSERT_TRUE(load(ini));
        EXPECT_EQ(vonnCommon::getUiSkinType(), c.skin) << c.type << " " << c.logo;
    }
}

// SetUp() left the switch at "no". The ini asks for english, but start-up has already handled the
// display keys, so the store must still say "chinese"; the "scan" folder must not be created
// either.
TEST_F(StartupIniTest, WithoutTheSwitchNothingIsCopiedOrReadAgain) {
    writeFile(programMain(), kMinimalIni + QByteArray("[Language]\nUiShow=english\n"));
    DiscoveryIni ini;
    ASSERT_TRUE(load(ini));
    EXPECT_FALSE(QFileInfo::exists(tempFolder()));
    EXPECT_EQ(vonnCommon::getCfgFilePath(), programMain());
    EXPECT_EQ(vonnCommon::getLanguageShow(), QStringLiteral("chinese"));
}

// The load must still succeed with the program folder's files. One notice is expected, naming the
// main ini copy; the scan-settings copy that could not be made adds none.
TEST_F(StartupIniTest, UnreadableCopyFallsBackToTheProgramFolder) {
    resetStore(QStringLiteral("YES"));
    writeFile(programMain(), kMinimalIni + QByteArray("[Language]\nUiSkinType=red\n"));
    writeFile(programScanSet(), "[kozuScanSet]\n");
    // A plain file where the copies' folder belongs: no copy can be made.
    writeFile(tempFolder(), "not a folder");

    DiscoveryIni ini;
    ASSERT_TRUE(load(ini));
    EXPECT_EQ(notices, QStringList{tempMain()});
    EXPECT_EQ(vonnCommon::getCfgFilePath(), programMain());
    EXPECT_EQ(vonnCommon::getScanSetParFilePath(), programScanSet());
    EXPECT_EQ(ini.queryRequests, QStringList{"q"});
    EXPECT_EQ(vonnCommon::getGq(), QStringLiteral("G%"));
    // The program folder's display keys were applied by start-up, not again.
    EXPECT_EQ(vonnCommon::getUiSkinType(), 1);
}

// The two files fall back separately: the main ini copy stays in use while the scan-settings path
// returns to the program folder. This fallback gives no notice.
TEST_F(StartupIniTest, UnreadableScanSettingsCopyFallsBackAlone) {
    resetStore(QStringLiteral("yes"));
    writeFile(programMain(), kMinimalIni);
    writeFile(programScanSet(), "[kozuScanSet]\n");
    writeFile(tempMain(), kMinimalIni);
    // A folder in place of the scan-settings copy: it is neither replaced nor
    // readable.
    ASSERT_TRUE(QDir().mkpath(tempScanSet()));

    DiscoveryIni ini;
    ASSERT_TRUE(load(ini));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(vonnCommon::getCfgFilePath(), tempMain());
    EXPECT_EQ(vonnCommon::getScanSetParFilePath(), programScanSet());
}

#else

// The switch is on, yet the result matches the one with it off: no "scan" folder, program paths in
// the store, and display keys not read again. The family lists are still read from the ini.
TEST_F(StartupIniTest, LinuxBuildAlwaysUsesTheProgramFolder) {
    resetStore(QStringLiteral("YES"));
    writeFile(programMain(), kMinimalIni + QByteArray("[Language]\nUiShow=english\n"));
    writeFile(programScanSet(), "[kozuScanSet]\n");

    DiscoveryIni ini;
    ASSERT_TRUE(load(ini));
    EXPECT_FALSE(QFileInfo::exists(tempFolder()));
    EXPECT_EQ(vonnCommon::getCfgFilePath(), programMain());
    EXPECT_EQ(vonnCommon::getScanSetParFilePath(), programScanSet());
    EXPECT_EQ(vonnCommon::getLanguageShow(), QStringLiteral("chinese"));
    EXPECT_EQ(vonnCommon::getGq(), QStringLiteral("G%"));
}

#endif

// --- How the device list shows an entry ---------------------------------

TEST(DeviceCellTest, TextsByConnectionType) {
    // Product ids mapped to model names. The lower-case "rlu-pk8" and mixed-case "Pv6" check that
    // the PK and PV exclusion ignores case: their entries show the connection type and a blank
    // instead of the name.
    const QMap<QString, QString> ids{
        {"0231", "RLU-GJ8"}, {"0275", "RHA-V6585"}, {"0276", "rlu-pk8"}, {"0278", "Pv6"}};
    using Kind = kozu::scanner::DeviceCell::Kind;
    // For a net entry the middle field is split at dots: three parts show the second ("RLU-GJ8"),
    // while one or two parts show the first ("Norvale", "Plain"). For a Windows USB entry the id
    // comes out of the path, so "pid_0231" finds "RLU-GJ8".
    const struct {
        const char* entry;
        Kind kind;
        const char* text;
    } cases[] = {
        {"net;Norvale.RLU-GJ8.A1B2;192.168.1.20", Kind::Shown, "RLU-GJ8 192.168.1.20"},
        {"net;Norvale.RLU;10.0.0.5", Kind::Shown, "Norvale 10.0.0.5"},
        {"net;Plain;10.0.0.6", Kind::Shown, "Plain 10.0.0.6"},
        {R"(scan-winUsb;scan-winUsb;\\?\usb#vid_206d&pid_0231#1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2})",
         Kind::Shown, "scan-winUsb RLU-GJ8"},
        {"linuxUsbKozu;linuxUsbKozu;206D&0275", Kind::Shown, "linuxUsbKozu RHA-V6585"},
        {"linuxUsbKozu;linuxUsbKozu;206D&0276", Kind::Shown, "linuxUsbKozu "},  // "PK"
        {"linuxUsbKozu;linuxUsbKozu;206D&0278", Kind::Shown, "linuxUsbKozu "},  // "PV"
        {"linuxUsbKozu;linuxUsbKozu;206D&9999", Kind::Shown, "linuxUsbKozu "},  // unknown id
        {"usbPrinter;x;y", Kind::UnknownType, ""},
        {"net;only-two", Kind::SplitFail, ""},
        {"linuxUsbKozu;linuxUsbKozu;206D", Kind::SplitFail, ""},
        {"scan-winUsb;scan-winUsb;nohash", Kind::SplitFail, ""},
        {"scan-winUsb;scan-winUsb;usb#vid_206d", Kind::SplitFail, ""},
    };
    for (const auto& c : cases) {
        const kozu::scanner::DeviceCell cell =
            kozu::scanner::deviceCellFor(QString::fromUtf8(c.entry), ids);
        EXPECT_EQ(cell.kind, c.kind) << c.entry;
        // The text is compared just for shown entries; for the other kinds the empty text in the
        // table is a filler and not an expectation.
        if (c.kind == Kind::Shown) {
            EXPECT_EQ(cell.text, QString::fromUtf8(c.text)) << c.entry;
        }
    }
}

// The vector is changed in place and the first appearance of each entry sets the order, so a, b,
// a, c, b, a becomes a, b, c.
TEST(DeviceCellTest, DuplicatesLeaveTheFirstInPlace) {
    QVector<QString> devices{"a", "b", "a", "c", "b", "a"};
    kozu::scanner::removeDuplicateDevices(devices);
    EXPECT_EQ(devices, (QVector<QString>{"a", "b", "c"}));
}

// The rate is the dpi divided by a number chosen by band, with inclusive upper ends such as 105,
// 130 and 205. The rate is not monotonic: 105 / 90 is about 1.17, but 106 / 125 is about 0.85.
// Values above 205 use 210, and so does the negative -1.
TEST(DeviceCellTest, DpiRateBands) {
    const struct {
        double dpi;
        double divisor;
    } cases[] = {{96, 90},   {105, 90},  {106, 125}, {120, 125}, {130, 125}, {155, 135},
                 {180, 155}, {205, 175}, {206, 210}, {300, 210}, {-1, 210}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(kozu::scanner::listDeviceDpiRate(c.dpi), c.dpi / c.divisor) << c.dpi;
    }
}

}  // namespace
