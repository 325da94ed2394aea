// The settings store: initial values, setter rules, device info, scan file
// lists and the model-list copies.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "common/vonncommon.h"
#include "kozuscanconst.h"

namespace {

// Writes a single byte, so the file exists but holds no picture; the tests that use it look only
// at names and existence. The file closes when `file` goes out of scope.
bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Runs first in its own process (ctest runs each test alone): nothing has been
// set yet.
TEST(VonnCommonStore, InitialValues) {
    EXPECT_EQ(vonnCommon::getUiSkinType(), 1);
    // Of the flags checked here, this is the one that starts on.
    EXPECT_TRUE(vonnCommon::getDeviceSleepState());
    EXPECT_FALSE(vonnCommon::isNeedLogs());
    EXPECT_FALSE(vonnCommon::getDeviceIsTestMode());
    EXPECT_EQ(vonnCommon::getPcWidth(), 0);
    EXPECT_TRUE(vonnCommon::getDeviceName().isEmpty());
    // Empty only until the first setLanguageShow call: even an empty text passed to that setter
    // reads back as IS_CHINESE_SHOW.
    EXPECT_TRUE(vonnCommon::getLanguageShow().isEmpty());
    EXPECT_TRUE(vonnCommon::getCfgFilePath().isEmpty());
    EXPECT_TRUE(vonnCommon::getManualDevices().isEmpty());
    // The model lists start as copies of the built-in constants, so a test that changes one has to
    // put it back.
    EXPECT_EQ(vonnCommon::getSkarn(), DEVICE_NAME_UI_SET_MODEL_SKARN);
    EXPECT_EQ(vonnCommon::getPj6MulitiScan(), DEVICE_NAME_PJ6_MODEL_DUPLEX);
    EXPECT_EQ(vonnCommon::getTavik(), DEVICE_NAME_MERROW_MODEL_DUPLEX);
    EXPECT_EQ(vonnCommon::getGq(), DEVICE_NAME_GQ_MODEL_DUPLEX);
    EXPECT_EQ(vonnCommon::getTavikUsb(), DEVICE_NAME_MERROW_WIN_USB);
    EXPECT_EQ(vonnCommon::getTavikUsbMultiScan(), DEVICE_NAME_MERROW_USB_MULTI_SCAN);
    EXPECT_EQ(vonnCommon::getExeVersion(), strVersion);
#if KOZU_WINDOWS_BUILD
    EXPECT_TRUE(vonnCommon::getLinuxUsbIdMap().isEmpty());
    EXPECT_FALSE(vonnCommon::getIsIDScan());
#endif
}

// A flag is on just for the word "yes" in any letter case, with no trimming, and any other text in
// the table turns it off.
TEST(VonnCommonStore, YesTextSettersFollowTheRule) {
    struct Flag {
        const char* name;
        std::function<void(QString)> set;
        std::function<bool()> get;
    };
    std::vector<Flag> flags = {
        {"test mode", vonnCommon::setDeviceTestMode, vonnCommon::getDeviceIsTestMode},
        {"show all", vonnCommon::setShowAllDevices, vonnCommon::getShowAllDevices},
        {"dpi 1200", vonnCommon::setIsSuportDpi1200, vonnCommon::getIsSuportDpi1200},
        {"fake sleep", vonnCommon::setDeviceSleepState, vonnCommon::getDeviceSleepState},
#if KOZU_WINDOWS_BUILD
        {"id scan", vonnCommon::setIsIDScan, vonnCommon::getIsIDScan},
#endif
    };
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"YES", true}, {"yes", true}, {"yEs", true}, {" YES", false}, {"YES ", false},
                 {"Y", false},  {"", false},   {"NO", false}, {"true", false}};
    // The order of the cases matters: " YES" follows "yEs", so the flag is on when the first
    // refused text arrives, which shows that such a text switches it off instead of leaving it
    // alone. Each flag ends up off, including the sleep flag that starts on.
    for (const Flag& flag : flags) {
        for (const auto& c : cases) {
            flag.set(QString::fromLatin1(c.text));
            EXPECT_EQ(flag.get(), c.on) << flag.name << " '" << c.text << "'";
        }
    }
}

// An empty language falls back to IS_CHINESE_SHOW, while an unknown one such as "klingon" is kept
// as given, without a check against a list.
TEST(VonnCommonStore, LanguageAndLogFlag) {
    vonnCommon::setLanguageShow(QString());
    EXPECT_EQ(vonnCommon::getLanguageShow(), IS_CHINESE_SHOW);
    vonnCommon::setLanguageShow(QStringLiteral("klingon"));
    EXPECT_EQ(vonnCommon::getLanguageShow(), QStringLiteral("klingon"));

    // The log flag latches: once switched on, a later false does not switch it off.
    vonnCommon::setLogs(true);
    vonnCommon::setLogs(false);
    EXPECT_TRUE(vonnCommon::isNeedLogs());
}

TEST(VonnCommonStore, DeviceInfoDerivesTheName) {
    // An accepted info text has exactly three fields split by semicolons. The name is the middle
    // field without what follows its second dot, so "Norvale.RLU-PJ6.0a1b" gives
    // "Norvale.RLU-PJ6", and "RLU-QJ8" stays whole. An empty middle field is still accepted and
    // gives an empty name. Rows with two or four fields are refused, so their name is a null
    // pointer that is not read.
    const struct {
        const char* info;
        bool stored;
        const char* name;
    } cases[] = {
        {"net;Norvale.RLU-PJ6.0a1b;192.168.1.20", true, "Norvale.RLU-PJ6"},
        {"net;Norvale.RLU-PJ6;192.168.1.21", true, "Norvale.RLU-PJ6"},
        {"scan-winUsb;RLU-QJ8;\\\\?\\usb#vid", true, "RLU-QJ8"},
        {"net;Norvale.RHA-V958I.x", false, nullptr},
        {"net;Norvale.RHA-V958I.x;1.2.3.4;extra", false, nullptr},
        {"net;;10.0.0.9", true, ""},
    };
    for (const auto& c : cases) {
        // Puts a known value in before each case, so that a refused text can be told from a stored
        // one: info and name must then both still be those of "Norvale.Before".
        vonnCommon::setDeviceInfo(QStringLiteral("net;Norvale.Before.1;10.0.0.1"));
        vonnCommon::setDeviceInfo(QString::fromLatin1(c.info));
        if (c.stored) {
            EXPECT_EQ(vonnCommon::getDeviceInfo(), QString::fromLatin1(c.info));
            EXPECT_EQ(vonnCommon::getDeviceName(), QString::fromLatin1(c.name)) << c.info;
        } else {
            EXPECT_EQ(vonnCommon::getDeviceInfo(), QStringLiteral("net;Norvale.Before.1;10.0.0.1"));
            EXPECT_EQ(vonnCommon::getDeviceName(), QStringLiteral("Norvale.Before")) << c.info;
        }
    }
}

TEST(VonnCommonStore, ScanFilesCollectAndClear) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpg = dir.filePath("p1.jpg");
    const QString jpeg = dir.filePath("p2.jpeg");
    const QString upper = dir.filePath("p3.JPG");
    const QString pdf = dir.filePath("p4.pdf");
    // The files must really exist, as the end of the test checks which of them clearing removes
    // from disk.
    for (const QString& file : {jpg, jpeg, upper, pdf}) {
        ASSERT_TRUE(touch(file));
    }
    // The store outlives a single test, so paths left by an earlier one in the same process would
    // spoil the exact comparisons below.
    vonnCommon::clearScanFilePath();
    vonnCommon::saveScanFilePath({jpg, upper});
    vonnCommon::saveScanFilePath({pdf, jpeg});
    // Successive saves append in call order, without sorting: the PDF stays ahead of p2.jpeg.
    EXPECT_EQ(vonnCommon::getScanFilePaths(), (QVector<QString>{jpg, upper, pdf, jpeg}));
    // The JPEG list takes the endings .jpg and .jpeg in lower case only, so p3.JPG appears in the
    // full list but not here.
    EXPECT_EQ(vonnCommon::getScanJpgFiles(), (QVector<QString>{jpg, jpeg}));

    vonnCommon::clearScanFilePath();
    EXPECT_TRUE(vonnCommon::getScanFilePaths().isEmpty());
    EXPECT_TRUE(vonnCommon::getScanJpgFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(jpg));
    EXPECT_FALSE(QFile::exists(jpeg));
    EXPECT_TRUE(QFile::exists(upper));  // only the JPEG list is deleted
    EXPECT_TRUE(QFile::exists(pdf));
}

#if KOZU_WINDOWS_BUILD
// The joined picture takes the place of the JPEG list only when that list holds both sides and the
// joined file exists. The three steps cover one side only, two sides with a missing file, and two
// sides with a file that is there.
TEST(VonnCommonStore, IdScanReplacesTheTwoSides) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString front = dir.filePath("front.jpg");
    const QString back = dir.filePath("back.jpg");
    const QString joined = dir.filePath("joined.jpg");
    ASSERT_TRUE(touch(front) && touch(back) && touch(joined));

    vonnCommon::clearScanFilePath();
    ASSERT_TRUE(touch(front));
    vonnCommon::saveScanFilePath({front});
    vonnCommon::saveIDScanFilePath(joined);
    // With one side saved the call changes nothing, and the front stays listed for the back to
    // join it.
    EXPECT_EQ(vonnCommon::getScanJpgFiles(), QVector<QString>{front});

    vonnCommon::saveScanFilePath({back});
    // Both sides are listed now, but the joined file does not exist: the list is emptied and the
    // missing path is not added.
    vonnCommon::saveIDScanFilePath(dir.filePath("missing.jpg"));
    EXPECT_TRUE(vonnCommon::getScanJpgFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(front) && QFile::exists(back));  // the sides stay on disk

    vonnCommon::saveScanFilePath({front, back});
    vonnCommon::saveIDScanFilePath(joined);
    EXPECT_EQ(vonnCommon::getScanJpgFiles(), QVector<QString>{joined});
    // The full list holds front, back, front, back: 1 + 1 + 2 saves. It keeps repeats, is not
    // shortened when the JPEG list is replaced, and does not receive the joined path.
    EXPECT_EQ(vonnCommon::getScanFilePaths().size(), 4);
}

TEST(VonnCommonStore, LinuxUsbIdMapIsReplacedWhole) {
    vonnCommon::setLinuxUsbIdMap({{"206d", "0295"}, {"206e", "0001"}});
    vonnCommon::setLinuxUsbIdMap({{"206d", "0275"}});
    // A merge would have kept "206e" from the first call; the second map must be all that is left.
    EXPECT_EQ(vonnCommon::getLinuxUsbIdMap(), (QMap<QString, QString>{{"206d", "0275"}}));
}
#endif

// Saving does not compare with earlier entries, so two equal texts count as two devices.
TEST(VonnCommonStore, ManualDevicesKeepDuplicatesUntilCleared) {
    vonnCommon::clearManualDevices();
    vonnCommon::saveManualDevice(QStringLiteral("net;Norvale.RLU-PJ6.1;10.0.0.2"));
    vonnCommon::saveManualDevice(QStringLiteral("net;Norvale.RLU-PJ6.1;10.0.0.2"));
    EXPECT_EQ(vonnCommon::getManualDevices().size(), 2);
    vonnCommon::clearManualDevices();
    EXPECT_TRUE(vonnCommon::getManualDevices().isEmpty());
}

TEST(VonnCommonStore, ModelListCopyIsTheStoresOwn) {
    vonnCommon::setSkarn(QStringLiteral("Norvale.FROM-INI%"));
    EXPECT_EQ(vonnCommon::getSkarn(), QStringLiteral("Norvale.FROM-INI%"));
    // The built-in constant must still begin with its own models after the setter has run, which
    // shows that the store changed its copy and not the constant.
    EXPECT_TRUE(DEVICE_NAME_UI_SET_MODEL_SKARN.startsWith(QStringLiteral("Norvale.RLU-QJ8%")));
    // Restores the default for later tests in the same process, since InitialValues compares
    // against this constant.
    vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
}

}  // namespace
