// The main window's pure parts: its text set per language, its skin style
// sheets and where it goes on the screen.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "look/clientresources.h"
#include "look/skinsheets.h"
#include "maintexts.h"
#include "mainwindowgeometry.h"

namespace {

using kozu::scanner::mainSkinRules;
using kozu::scanner::mainTextsFor;
using kozu::scanner::mainWindowPosition;
using kozu::scanner::mainWindowTargetSize;

// Checks three parts of the main window that work without a window: the texts chosen by language
// key, the style sheet rules chosen by skin number and language, and the arithmetic for size and
// position. The functions are called with plain values and their results compared with fixed
// tables, so a deliberate change of a text, rule or ratio has to be made here as well. Only the
// picture test needs set-up, as it looks files up in the compiled-in resources.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// --- Text set ------------------------------------------------------------------

TEST(MainTexts, ColumnIsChosenByTheExactKey) {
    // `key` is the language as stored and `scanning` the text that tells which column was chosen.
    struct Case {
        const char* key;
        const char* scanning;
    };
    // Chinese is the fallback. The match minds case, so "English" and "RUSSIAN" get the Chinese
    // text just as an empty key does.
    const Case cases[] = {
        {"english", "scanning..please wait"}, {"russian", "Сканирование...подождите"},
        {"chinese", "正在扫描中....请等待"},  {"", "正在扫描中....请等待"},
        {"English", "正在扫描中....请等待"},  {"RUSSIAN", "正在扫描中....请等待"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mainTextsFor(u8(c.key)).strScanning, u8(c.scanning)) << c.key;
    }
}

TEST(MainTexts, TextsStandAsGivenBlanksIncluded) {
    const stMainUiLanguageShow en = mainTextsFor(QStringLiteral("english"));
    const stMainUiLanguageShow ru = mainTextsFor(QStringLiteral("russian"));
    const stMainUiLanguageShow zh = mainTextsFor(QStringLiteral("chinese"));
    // The blanks at the start or end of these texts are part of them; trimming the table would
    // fail here.
    EXPECT_EQ(en.strType, u8(" type:"));
    EXPECT_EQ(ru.strType, u8(" страницы:"));
    EXPECT_EQ(zh.strType, u8(" 类型:"));
    EXPECT_EQ(en.strScanTime, u8("scanTime: "));
    EXPECT_EQ(ru.strScanTime, u8("Время сканирования: "));
    // The Chinese column keeps two English words.
    EXPECT_EQ(zh.strScanTime, u8("scanTime: "));
    EXPECT_EQ(zh.strDown, u8("down"));
    EXPECT_EQ(en.strCancel, u8("cacel"));
    EXPECT_EQ(zh.strDeviceNotConnected, u8("设备未连接、请在端口界面连接设备"));
    EXPECT_EQ(ru.strPushScanDisconnect, u8("Отключение сервиса push-сканирования, версия сервиса"));
    // Russian texts of this project's own.
    EXPECT_FALSE(ru.strDown.isEmpty());
    // Compared with the English text too, so a Russian entry that was merely copied from it does
    // not pass.
    EXPECT_NE(ru.strDown, en.strDown);
    EXPECT_FALSE(ru.strOpenPicFail.isEmpty());
    EXPECT_NE(ru.strOpenPicFail, en.strOpenPicFail);
}

// --- Skins -----------------------------------------------------------------------

TEST(MainSkin, RuleCountsAndOrder) {
    const QString lang = QStringLiteral("chinese");
    // Red has every row but the attribute title's; the other two lack the
    // text field and progress bar rows of the red skin.
    EXPECT_EQ(mainSkinRules(1, lang).size(), 51);
    // Skin 0 is blue, 1 is red and 2 is red without its background picture.
    EXPECT_EQ(mainSkinRules(0, lang).size(), 50);
    EXPECT_EQ(mainSkinRules(2, lang).size(), 50);
    // The ends of the list are pinned because order matters in a style sheet: of two rules equally
    // specific, the later one wins.
    EXPECT_EQ(mainSkinRules(1, lang).first(),
              u8("#cw{border-image: url(:/ui/red/mainUi.png);border-top-right-radius:10px;"
                 "border-top-left-radius:10px;}"));
    EXPECT_EQ(mainSkinRules(0, lang).first(), u8("#cw{background: #F0F2F4;border-radius:10px;}"));
    EXPECT_EQ(mainSkinRules(0, lang).last(), u8("#gbPicAttr1::title{background: #FFFFFF;}"));
    // The sheet is the rules joined with nothing between them, so a rule has to bring its own
    // closing brace.
    EXPECT_EQ(kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Main, 1, lang),
              mainSkinRules(1, lang).join(QString()));
    // The numbers just outside the range, -1 and 3, give no rules at all instead of falling back
    // to some skin.
    for (int unknown : {-1, 3, 5}) {
        EXPECT_TRUE(mainSkinRules(unknown, lang).isEmpty()) << unknown;
    }
}

TEST(MainSkin, BluePicturesComeFromTheBlueFolder) {
    const QString blue =
        kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Main, 0, QStringLiteral("chinese"));
    EXPECT_TRUE(blue.contains(u8("#btnSet{border-image: url(:/ui/blue/set.png);}")));
    EXPECT_TRUE(blue.contains(u8("#btnPicPath{border-image: url(:/ui/blue/ChooseDir-48.png);}")));
    // The red skin without its background keeps the red pictures.
    const QString redPlain =
        kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Main, 2, QStringLiteral("chinese"));
    EXPECT_TRUE(redPlain.contains(u8("#btnSet{border-image: url(:/ui/red/set.png);}")));
    // "mainUi.png" is the background that skin 1 sets in its first rule, so its absence here is
    // what sets skin 2 apart.
    EXPECT_FALSE(redPlain.contains(u8("mainUi.png")));
}

TEST(MainSkin, ScanButtonIconSideByLanguage) {
    struct Case {
        int skin;
        const char* language;
        const char* position;
    };
    // In skins 0 and 2 the side depends on the language, left for Russian and centre for the
    // others tried; in skin 1 it is left for all three.
    const Case cases[] = {
        {0, "russian", "left"}, {0, "english", "center"}, {0, "chinese", "center"},
        {2, "russian", "left"}, {2, "english", "center"}, {1, "russian", "left"},
        {1, "english", "left"}, {1, "chinese", "left"},
    };
    for (const Case& c : cases) {
        const QStringList rules = mainSkinRules(c.skin, u8(c.language));
        // Anchored at the start and carried on past the brace, so that it finds only the button's
        // own background rule and not those of "#btnScan:disabled" or "#btnScanSet".
        const QStringList scan =
            rules.filter(QRegularExpression(QStringLiteral("^#btnScan\\{back")));
        // An ASSERT, not an EXPECT, since first() below must not be called on an empty list.
        ASSERT_EQ(scan.size(), 1) << c.skin << c.language;
        EXPECT_TRUE(scan.first().contains(u8("background-position: ") + u8(c.position)))
            << c.skin << c.language;
    }
}

TEST(MainSkin, BottomButtonRulesOfThisBuild) {
    for (int skin : {0, 1, 2}) {
        const QStringList rules = mainSkinRules(skin, QStringLiteral("chinese"));
        // value(0) gives an empty string when no rule matches, so a lost rule fails the font check
        // below instead of crashing.
        const QString disabledScan = rules.filter(QStringLiteral("#btnScan:disabled")).value(0);
        // Matches the name anywhere in a rule, so rules that share their selector with another
        // button are found as well.
        const QStringList bottom = rules.filter(QStringLiteral("#btnScanSet"));
        ASSERT_EQ(bottom.size(), 3) << skin;
#if KOZU_WINDOWS_BUILD
        // In the Windows build the port button shares all three rules with the scan settings
        // button; in the other build no such rule may mention it.
        for (const QString& rule : bottom) {
            EXPECT_TRUE(rule.contains(QStringLiteral("#btnPort"))) << rule.toStdString();
        }
        EXPECT_TRUE(disabledScan.contains(QStringLiteral("font-size: 12pt")));
#else
        for (const QString& rule : bottom) {
            EXPECT_FALSE(rule.contains(QStringLiteral("btnPort"))) << rule.toStdString();
            EXPECT_TRUE(rule.startsWith(QStringLiteral("#btnScanSet"))) << rule.toStdString();
        }
        EXPECT_TRUE(disabledScan.contains(QStringLiteral("font-size: 16px")));
#endif
    }
}

TEST(MainSkin, EveryPictureOfTheSkinsIsInTheResources) {
    // Must come first: until the resources are registered, paths that start with ":/" are not
    // found and all pictures would count as missing.
    kozu::scanner::initClientResources();
    // Captures the path without its brackets: "url(:/ui/red/set.png)" gives ":/ui/red/set.png".
    const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    // A set, so a picture that several skins or languages lack is reported once.
    QSet<QString> missing;
    for (int skin : {0, 1, 2}) {
        for (const char* language : {"chinese", "russian"}) {
            auto it = url.globalMatch(
                kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Main, skin, u8(language)));
            while (it.hasNext()) {
                const QString picture = it.next().captured(1);
                if (!QFile::exists(picture)) {
                    missing.insert(picture);
                }
            }
        }
    }
    // The disabled scan button names a picture that does not exist, so it
    // shows none.
    EXPECT_EQ(missing, QSet<QString>{QStringLiteral(":/ui/red/scanIcon--.png")});
    // Checked by name, whether or not a style sheet mentions them.
    for (const char* picture :
         {":/ui/red/scanIcon.png", ":/new/prefix/resUi/scanColor.png",
          ":/new/prefix/images/Light.png", ":/new/prefix/images/Sharpness.png",
          ":/new/prefix/images/reset.png"}) {
        EXPECT_TRUE(QFile::exists(u8(picture))) << picture;
    }
}

// --- Place on the screen ----------------------------------------------------------

TEST(MainGeometry, FitsAndCentresOnTheScreen) {
    struct Case {
        QSize screen;
        QSize windowAfterResize;  // what the layout allowed
        QSize target;
        QPoint position;
    };
    // Fractions are cut off. For 1920 by 1040 the target is 1248 by 832; x is (1920 - 1248) / 2 =
    // 336 and y is (1040 - 832) / 1.8 = 115.6, so 115. For width 1366, 65 % is 887.9, so 887. In
    // the last row the height left over is 600 - 700 = -100, so y becomes 0 while x is still
    // centred at 224.
    const Case cases[] = {
        // The usual case: 65 % by 80 %, centred, the top at a 1.8th of the
        // free height.
        {{1920, 1040}, {1248, 832}, {1248, 832}, {336, 115}},
        {{1366, 728}, {887, 582}, {887, 582}, {239, 81}},
        // A window that stays larger than the screen: its top-left corner
        // stays on the screen.
        {{800, 600}, {1100, 700}, {520, 480}, {0, 0}},
        {{1280, 600}, {832, 700}, {832, 480}, {224, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mainWindowTargetSize(c.screen), c.target) << c.screen.width();
        // The position is worked out from the size the window really got, which the layout may
        // hold above the target.
        EXPECT_EQ(mainWindowPosition(c.windowAfterResize, c.screen), c.position)
            << c.screen.width();
    }
}

TEST(MainGeometry, AWindowLargerThanTheScreenIsShrunk) {
    // The form is larger than this screen both ways; it is fitted all the
    // same instead of keeping its size at negative coordinates.
    const QSize screen(1024, 700);
    // 65 % of 1024 is 665.6, cut to 665, and 80 % of 700 is 560. That leaves 359 by 140 free, so
    // the window goes to (179, 77) and ends at 844 and 637, inside the screen both ways.
    const QSize target = mainWindowTargetSize(screen);
    EXPECT_EQ(target, QSize(665, 560));
    const QPoint position = mainWindowPosition(target, screen);
    EXPECT_GE(position.x(), 0);
    EXPECT_GE(position.y(), 0);
    EXPECT_LE(position.x() + target.width(), screen.width());
    EXPECT_LE(position.y() + target.height(), screen.height());
}

}  // namespace
