// The settings dialog on the offscreen platform: its form per build flavour,
// its skins, the frameless move and resize, the screen scaling, the system
// page's confirm button and the texts per language.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>

#include "common/vonncommon.h"
#include "look/framelessframe.h"
#include "look/skinsheets.h"
#include "look/widgetscale.h"
#include "setting.h"
#include "settingscale.h"
#include "settingtestkit.h"

namespace {

using kozutest::settingkit::child;
using kozutest::settingkit::itemsOf;
using kozutest::settingkit::kWideWorkArea;

// The literals are decoded as UTF-8 explicitly, so the Chinese and Cyrillic texts compare
// correctly whatever the locale of the machine. The result is a QStringList, the type itemsOf's
// result is compared with, so a mismatch in count, order or spelling fails in one QCOMPARE.
QStringList words(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

// The store as start-up leaves it for these checks.
void setStore(const QString& language, int skin, const QString& useQss = QStringLiteral("yes")) {
    // These values are held by vonnCommon and not by a dialog, so they have to be set before a
    // setting is constructed; a dialog already built keeps the size and skin it was given. The
    // work area is made so wide and high that it never bounds the dialog, which leaves the
    // screen's resolution as the only influence on its size.
    vonnCommon::setLanguageShow(language);
    vonnCommon::setUiSkinType(skin);
    vonnCommon::setUiQss(useQss);
    vonnCommon::setPcWidth(kWideWorkArea);
    vonnCommon::setPcHeight(kWideWorkArea);
}

// Sends a mouse event as a real pointer would: the cursor is put where the
// event happens first.
void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
    // The global point is worked out at the time of the call. Once a drag has moved the window,
    // the same local point therefore stands for another place on the screen, which the move checks
    // have to allow for.
    const QPoint global = w->mapToGlobal(local);
    QCursor::setPos(global);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the dialog has handled the event when this returns and
    // the callers can check its geometry on the next line without running the event loop.
    QApplication::sendEvent(w, &event);
}

void press(QWidget* w, QPoint local) {
    // The two button arguments follow Qt's convention: the first is the button that caused the
    // event, the second the set held after it. A press names the left button in both, a move has
    // no causing button, and a release names the left button but no longer holds it.
    mouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
}
void drag(QWidget* w, QPoint local) {
    mouse(w, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
}
void hover(QWidget* w, QPoint local) {
    // A move with no button held. The resize checks use it after a press as well, since a resize
    // goes on following the pointer until the release, even though the move events report no held
    // button.
    mouse(w, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}
void release(QWidget* w, QPoint local) {
    mouse(w, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}
void doubleClick(QWidget* w, QPoint local) {
    // Qt sends a double-click as press, release, double-click, release, in that order. The full
    // sequence matters here because the first press in the title bar also arms a move, which the
    // release has to end before the double-click arrives.
    press(w, local);
    release(w, local);
    mouse(w, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
    release(w, local);
}

// A point inside the title bar, in dialog coordinates, away from its edges.
QPoint inTitle(setting* dialog, int x) {
    // The title bar is at least 40 pixels high, so its vertical middle lies below the ten-pixel
    // band along the top edge. That leaves x alone to decide the zone: 4 gives the left edge, the
    // width minus 4 the right edge, and half the width the inner zone.
    const QRect title = child(dialog, "wiTitle")->geometry();
    return QPoint(x, title.y() + title.height() / 2);
}

}  // namespace

// QtTest runs the private slots as separate checks, in the order they are declared. A slot ending
// in _data is not a check itself but supplies the rows for the slot of the same name. Each check
// builds its own dialog, apart from the one on the process-wide instance, so state passes from one
// to the next only through the store.
class SettingTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each check and before each data row. It undoes what an earlier one
    // left in the store, such as the small work area of dialogScalesToTheScreen, so the checks do
    // not depend on their order. A check that needs another language or skin calls setStore again
    // before it constructs its dialog.
    void init() { setStore(QStringLiteral("chinese"), 0); }

    // --- The form ---------------------------------------------------------------

    void formTreePerFlavour() {
        setting dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("setting"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置"));
        QVERIFY(!dialog.windowIcon().isNull());

        auto* tabs = child<QTabWidget>(&dialog, "tabWi");
        // The lookup gives null when the form has no such child, so this guards the calls through
        // tabs below. The checks for widgets that depend on the build rely on the same result.
        QVERIFY(tabs);
        QCOMPARE(tabs->font().pointSize(), 9);
        QCOMPARE(tabs->count(), 4);
        const char* pages[] = {"tabScanSet", "tabSysSet", "tabPreSet", "tabScanTest"};
        const QStringList titles = words({"扫描参数设置", "系统设置", "预览", "测试"});
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), QString::fromLatin1(pages[i]));
            QCOMPARE(tabs->tabText(i), titles.at(i));
        }
        QCOMPARE(tabs->currentIndex(), 0);

        // The frame, the title bar and the parents the skins and later pages
        // reach by name.
        QCOMPARE(child(&dialog, "wi")->parentWidget(), &dialog);
        QCOMPARE(child(&dialog, "wiTitle")->parentWidget(), child(&dialog, "wi"));
        QVERIFY(child(&dialog, "wiTitle")->minimumHeight() >= 40);
        QCOMPARE(child(&dialog, "laTitleName")->size(), QSize(30, 29));
        for (const char* name : {"btnMin", "btnMax", "btnQuit"}) {
            // Both bounds are compared because equal minimum and maximum sizes are what fix a
            // widget's size inside a layout. Checking only the current size would also pass for a
            // button that grows with the title bar.
            QCOMPARE(child(&dialog, name)->minimumSize(), QSize(25, 25));
            QCOMPARE(child(&dialog, name)->maximumSize(), QSize(25, 25));
        }
        QCOMPARE(child<QLabel>(&dialog, "laTitleTxt")->text(), QStringLiteral(" 参数设置"));
        QCOMPARE(child(&dialog, "splitter_16")->parentWidget(), child(&dialog, "gbScanParSet"));
        QCOMPARE(child(&dialog, "comColorMode")->parentWidget(), child(&dialog, "splitter_16"));
        QCOMPARE(child(&dialog, "label_9")->parentWidget(), child(&dialog, "splitter_16"));
        QCOMPARE(child(&dialog, "splitter_8")->parentWidget(), child(&dialog, "gbScanParSetEx"));
        QCOMPARE(child(&dialog, "chTestMode")->parentWidget(), child(&dialog, "groupBox_7"));
        QCOMPARE(child(&dialog, "spUpTest")->parentWidget(), child(&dialog, "groupBox_8"));
        for (const char* name :
             {"gbScanFileName", "gBLanSet", "gbSkin", "gBPushScan", "gbLog", "gbJpgToPdf"}) {
            QCOMPARE(child(&dialog, name)->parentWidget(), child(&dialog, "tabSysSet"));
        }

        // Flavour: the password row and the identity-card group exist only in
        // the Windows build.
        const bool windows = KOZU_WINDOWS_BUILD != 0;
        QCOMPARE(child(&dialog, "lePassWord") != nullptr, windows);
        QCOMPARE(child(&dialog, "laPdfPassWord") != nullptr, windows);
        QCOMPARE(child(&dialog, "splitter_4") != nullptr, windows);
        QCOMPARE(child(&dialog, "gbIDScan") != nullptr, windows);
        QCOMPARE(child(&dialog, "cbIDScan") != nullptr, windows);
        // findChildren searches the whole subtree, so a splitter nested inside another one counts
        // too. Adding or removing a row in this group changes the expected number.
        QCOMPARE(child(&dialog, "gbScanParSetEx")->findChildren<QSplitter*>().size(),
                 windows ? 8 : 7);
#if KOZU_WINDOWS_BUILD
        // These checks are compiled out of the other builds, where the lookup would give null and
        // the calls on the password field would dereference it.
        auto* password = child<QLineEdit>(&dialog, "lePassWord");
        QCOMPARE(password->maxLength(), 32);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(child(&dialog, "gbIDScan")->parentWidget(), child(&dialog, "tabSysSet"));
        QVERIFY(!child<QCheckBox>(&dialog, "cbIDScan")->isChecked());
#endif
    }

    void formFieldsAndStates() {
        setting dialog;
        QCOMPARE(child<QLineEdit>(&dialog, "leSysSetFileName")->text(), QStringLiteral("Image"));
        auto* date = child<QLineEdit>(&dialog, "lineEditDate");
        QCOMPARE(date->text(), QStringLiteral("YYMMDD"));
        QVERIFY(date->isReadOnly());
        for (const char* name : {"checkBoxDate", "checkBoxTime", "checkBoxPicNum", "chLogManage"}) {
            // QVERIFY2 prints the name on failure; without it a failed check in a loop would not
            // tell which widget was wrong.
            QVERIFY2(child<QCheckBox>(&dialog, name)->isChecked(), name);
        }
        for (const char* name : {"chPushScan", "chTestMode"}) {
            QVERIFY2(!child<QCheckBox>(&dialog, name)->isChecked(), name);
        }
        struct Spin {
            const char* name;
            int min, max, value;
        };
        // Each row holds the name, minimum, maximum and start value. The last two mirror each
        // other around zero: spPMD runs from 0 to 99 and starts at 30, spMMD runs from -99 to 0
        // and starts at -30.
        const Spin spins[] = {{"spPicCounts", 0, 99, 0},  {"spUpTest", 0, 99, 10},
                              {"spDownTest", 0, 99, 10},  {"spLeftTest", 0, 99, 10},
                              {"spRightTest", 0, 99, 10}, {"spPMD", 0, 99, 30},
                              {"spMMD", -99, 0, -30}};
        for (const Spin& s : spins) {
            auto* spin = child<QSpinBox>(&dialog, s.name);
            QVERIFY2(spin, s.name);
            // The range is compared before the value because a spin box clamps its value into its
            // range. If spMMD had the range 0 to 99, its -30 would turn into 0, and the failed
            // minimum names the cause rather than the effect.
            QCOMPARE(spin->minimum(), s.min);
            QCOMPARE(spin->maximum(), s.max);
            QCOMPARE(spin->value(), s.value);
        }
        struct Size {
            const char* name;
            int points;
        };
        // The combo boxes take their size from the skin sheets; these keep the
        // form's.
        const Size sizes[] = {{"laTitleTxt", 10},  {"label_9", 10},      {"label_23", 10},
                              {"chLogManage", 10}, {"chPushScan", 10},   {"btnScanArgsSet", 12},
                              {"btnSysSet", 12},   {"label", 8},         {"lineEditDate", 8},
                              {"spMMD", 8},        {"btnGetTestPic", 7}, {"labelmMDeviation_2", 7},
                              {"tabScanSet", 9}};
        for (const Size& s : sizes) {
            QVERIFY2(child(&dialog, s.name)->font().pointSize() == s.points, s.name);
        }
        QCOMPARE(child<QLabel>(&dialog, "label_7")->toolTip(),
                 QStringLiteral("<html><head/><body><p>jpg照片才有流水号</p></body></html>"));

        // Never offered: hidden by the construction.
        for (const char* name : {"comImpermeability", "labImper", "btnGetTestPicRoiNot"}) {
            // The dialog is never shown in this check, so isVisible would be false for every
            // child. isHidden is true only for a widget that was hidden explicitly or is a window
            // not yet shown, which makes it the usable question here.
            QVERIFY2(child(&dialog, name)->isHidden(), name);
        }
    }

    void comboContentsPerFlavour() {
        setting dialog;
        struct Combo {
            const char* name;
            QStringList items;
        };
        // One row per combo box with its items in form order. Three rows depend on the build: the
        // colour modes, the file formats and the binding directions. A new item has to be entered
        // in each branch whose form offers it.
        const Combo combos[] = {
#if KOZU_WINDOWS_BUILD
            {"comColorMode", words({"自动", "彩色", "灰度", "黑白"})},
            {"comFileFormat",
             words({"pdf", "jpeg", "tiff", "pdfa", "加密pdf", "压缩pdf", "可搜索pdf", "xps"})},
            {"comDuplexDir", words({"书本", "便笺"})},
#else
            {"comColorMode", words({"自动", "彩色", "灰度"})},
            {"comFileFormat", words({"pdf", "jpeg", "tiff", "png"})},
            {"comDuplexDir", words({"书本", "平板"})},
#endif
            {"comOriginalSource", words({"自动", "玻璃台", "送稿器"})},
            {"comResolution", words({"100", "150", "200", "300", "400", "600"})},
            {"comOriginalSize", words({"自动"})},
            {"comDuplexMode", words({"单面", "双面"})},
            {"comExposureMode", words({"文本", "文本打印照片", "打印照片", "文本照片", "照片"})},
            {"comExposureLevel", words({"0", "1", "2", "3", "4", "5"})},
            {"comCompression", words({"无", "mh", "mmr", "jpeg"})},
            {"comCompressionRatio", words({"低", "中等", "高"})},
            {"comSpecialMode", words({"无", "跳过空白页"})},
            {"comPlatenScan", words({"是", "否"})},
            {"comOriginalMedium", words({"正常1", "正常2", "厚1", "厚2", "薄"})},
            {"comImpermeability", words({"是", "否"})},
            // Each language in its own language.
            {"cbLanguage", words({"简体中文", "English", "Русский"})},
            {"comSkin", words({"蓝色", "红色"})},
            {"comColorTest", words({"红", "蓝", "绿", "黑"})},
        };
        // The table's length and the number of combo boxes in the dialog are tied to the same
        // figure, three rows that differ by build plus fifteen shared ones. A combo box added to
        // the form without a row here therefore fails instead of going unchecked.
        QCOMPARE(int(std::size(combos)), 18);
        QCOMPARE(dialog.findChildren<QComboBox*>().size(), 18);
        for (const Combo& c : combos) {
            auto* combo = child<QComboBox>(&dialog, c.name);
            QVERIFY2(combo, c.name);
            QCOMPARE(itemsOf(combo), c.items);
            QCOMPARE(combo->currentIndex(), 0);
        }
        // The same items after the dialog's own reset of the combo boxes.
        dialog.initLanguageShow();
        for (const Combo& c : combos) {
            // The store still holds Chinese from init, so the reset has to bring back the same
            // texts. A refill that appended to the old items, or dropped some, would show up here.
            QCOMPARE(itemsOf(child<QComboBox>(&dialog, c.name)), c.items);
        }
    }

    // Re-running the form's texts puts every combo box back to the form's
    // items; a combo box with a current item reports -1 first, then 0.
    void retranslateResetsCombos() {
        setting dialog;
        auto* colour = child<QComboBox>(&dialog, "comColorMode");
        // The box is left with two foreign items and a current index of 1. The current item
        // matters: clearing an empty box would report nothing, and the -1 expected below would
        // never come.
        colour->clear();
        colour->addItems(words({"彩色", "灰度"}));
        colour->setCurrentIndex(1);
        // The text variant the dialog's combo-box slots are connected to by name.
        QSignalSpy byText(colour, SIGNAL(currentIndexChanged(QString)));
        // Both spies are created only after the box has been prepared; otherwise the signals of
        // the clear, the refill and the index change above would be counted as well.
        QSignalSpy byIndex(colour, qOverload<int>(&QComboBox::currentIndexChanged));

        dialog.initLanguageShow();

        QCOMPARE(itemsOf(colour).first(), QStringLiteral("自动"));
        QCOMPARE(colour->currentIndex(), 0);
        // The reset goes from index 1 to -1 when the items are cleared and from -1 to 0 when the
        // first new item arrives, hence exactly two reports. The text variant carries an empty
        // string for -1, so a slot connected to it has to cope with an empty text in the middle of
        // a language change.
        QCOMPARE(byIndex.size(), 2);
        QCOMPARE(byIndex.at(0).at(0).toInt(), -1);
        QCOMPARE(byIndex.at(1).at(0).toInt(), 0);
        QCOMPARE(byText.at(0).at(0).toString(), QString());
        QCOMPARE(byText.at(1).at(0).toString(), QStringLiteral("自动"));
    }

    // --- Construction, skins, the one instance ------------------------------------

    void frameAndSkins() {
        for (int skin : {0, 1, 2}) {
            setStore(QStringLiteral("chinese"), skin);
            setting dialog;
            // Masking out the window type bits leaves only the hints. Comparing for equality then
            // shows that the frameless hint is the only one set, where a test of the single bit
            // would let extra hints pass.
            QCOMPARE(dialog.windowFlags() & ~Qt::WindowType_Mask,
                     Qt::WindowFlags(Qt::FramelessWindowHint));
            QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
            // Without mouse tracking Qt sends move events only while a button is held, and the
            // edge cursors could not follow a plain hover. The title bar needs it for itself
            // because it lies over the dialog and receives the moves first.
            QVERIFY(dialog.hasMouseTracking());
            QVERIFY(child(&dialog, "wiTitle")->hasMouseTracking());
            QCOMPARE(dialog.styleSheet(),
                     kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Settings, skin));
            // A widget's own style sheet takes precedence over one inherited from its parent. The
            // form's sheet on this child has to be cleared, or it would cover the rules that the
            // skin sets on the dialog.
            QVERIFY(child(&dialog, "wi")->styleSheet().isEmpty());
            QCOMPARE(dialog.skinNumber(), skin);
        }
        // Skin 2 is the red skin on the blue window and page backgrounds.
        const QString red = kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Settings, 2);
        QVERIFY(red.startsWith(QStringLiteral("#wi{background: #F0F2F4;border-radius: 10px;}")));
        QVERIFY(red.contains(QStringLiteral("url(:/ui/blue/setUi.png)")));
        QVERIFY(red.contains(QStringLiteral("url(:/ui/red/check-red-1-7.png)")));
        QVERIFY(red.contains(QStringLiteral("width: 120px")));
        QCOMPARE(kozu::scanner::settingSkinRules(0).size(), 30);
        QCOMPARE(kozu::scanner::settingSkinRules(1).size(), 32);
        QCOMPARE(kozu::scanner::settingSkinRules(2).size(), 32);
        const bool idGroupNamed =
            kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Settings, 0)
                .contains(QStringLiteral("#gbIDScan"));
        QCOMPARE(idGroupNamed, KOZU_WINDOWS_BUILD != 0);

        // Any other skin keeps the form's own sheets.
        setStore(QStringLiteral("chinese"), 7);
        // Skin 7 is not among the skins with a sheet. The dialog's sheet stays empty and the child
        // wi keeps the red sheet from the form, the opposite of what the loop above expects for 0,
        // 1 and 2.
        setting plain;
        QVERIFY(plain.styleSheet().isEmpty());
        QVERIFY(child(&plain, "wi")->styleSheet().contains(QStringLiteral(":/ui/red/")));
    }

    void picturesOfEverySkinAreInTheResources() {
        setting dialog;  // registers the resources
        for (int skin : {0, 1, 2}) {
            const QString sheet =
                kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Settings, skin);
            // Captures the resource path between the brackets: from url(:/ui/blue/setUi.png) it
            // takes :/ui/blue/setUi.png. Only paths beginning with :/ match, so other kinds of
            // reference are not looked at.
            const QRegularExpression url(QStringLiteral("url\\((:/[^)]+)\\)"));
            auto it = url.globalMatch(sheet);
            int pictures = 0;
            while (it.hasNext()) {
                const QString path = it.next().captured(1);
                // A QImage is null both when the resource is missing and when its data cannot be
                // decoded, so this one check covers a forgotten resource entry as well as a broken
                // picture.
                QVERIFY2(!QImage(path).isNull(), qPrintable(path));
                ++pictures;
            }
            // Guards against an empty pass: if the pattern stopped matching the way the sheets are
            // written, the loop would run zero times and nothing would be checked at all.
            QVERIFY(pictures >= 6);
        }
        QVERIFY(!QImage(QStringLiteral(":/new/prefix/resUi/set3.png")).isNull());
    }

    void oneInstancePerProcess() {
        setting* first = setting::getInstanceEx();
        QVERIFY(first);
        QCOMPARE(setting::getInstanceEx(), first);
        // Without a Qt parent no other object deletes the shared dialog along with itself, so the
        // pointer handed out before stays valid when some window is closed and destroyed.
        QVERIFY(first->parent() == nullptr);
    }

    // --- Frameless move and resize ------------------------------------------------------

    void cursorZoneTable() {
        setting dialog;
        dialog.resize(400, 500);
        struct Case {
            QPoint p;
            int zone;
        };
        // A zone is a row digit followed by a column digit, each from 1 to 3. With a width of 400,
        // x up to 9 is column 1, 10 to 390 is column 2 and 391 onwards is column 3; with a height
        // of 500 the rows change at the matching places. The point (391, 5) is thus row 1, column
        // 3, zone 13, while (390, 5) is still 12.
        const Case cases[] = {
            {{5, 5}, 11},     {{9, 9}, 11},     {{10, 10}, 22},   {{200, 5}, 12},   {{391, 5}, 13},
            {{390, 5}, 12},   {{5, 250}, 21},   {{399, 250}, 23}, {{5, 491}, 31},   {{5, 490}, 21},
            {{200, 499}, 32}, {{391, 491}, 33}, {{390, 490}, 22}, {{200, 250}, 22},
        };
        for (const Case& c : cases) {
            // The column is worked out first and passed in; CalCursorPos then adds the row. The
            // table checks the two together, since a zone comes only from their combination.
            const int zone = dialog.CalCursorPos(c.p, dialog.CalCursorCol(c.p));
            QVERIFY2(
                zone == c.zone,
                qPrintable(QStringLiteral("(%1,%2) gave %3").arg(c.p.x()).arg(c.p.y()).arg(zone)));
        }
        // Opposite corners and opposite edges share a shape, for example 11 and 33. The zones 14
        // and 0 lie outside the nine-zone grid and have to fall back to the arrow, as the inner
        // zone 22 does.
        const struct {
            int zone;
            Qt::CursorShape shape;
        } shapes[] = {
            {11, Qt::SizeFDiagCursor}, {33, Qt::SizeFDiagCursor}, {13, Qt::SizeBDiagCursor},
            {31, Qt::SizeBDiagCursor}, {12, Qt::SizeVerCursor},   {32, Qt::SizeVerCursor},
            {21, Qt::SizeHorCursor},   {23, Qt::SizeHorCursor},   {22, Qt::ArrowCursor},
            {14, Qt::ArrowCursor},     {0, Qt::ArrowCursor}};
        for (const auto& s : shapes) {
            dialog.setCursorShape(s.zone);
            QCOMPARE(dialog.cursor().shape(), s.shape);
        }
    }

    void titleDragMovesByThePointersDisplacement() {
        setting dialog;
        dialog.move(100, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The start is read back after the window has been exposed rather than taken as (100,
        // 100), so the comparisons below hold even if the platform places the window elsewhere.
        const QPoint start = dialog.pos();
        const QPoint grip = inTitle(&dialog, dialog.width() / 2);

        press(&dialog, grip);
        QVERIFY(dialog.frame().isMoving());
        QVERIFY(!dialog.frame().isResizing());
        drag(&dialog, grip + QPoint(30, 40));
        QCOMPARE(dialog.pos(), start + QPoint(30, 40));
        // Positions are now relative to the moved window.
        drag(&dialog, grip + QPoint(-5, 7));
        // The pointer was pressed at the start plus the grip. After the first drag the window
        // stands 30 and 40 further on, so a local offset of (-5, 7) puts the pointer at 30 - 5 =
        // 25 and 40 + 7 = 47 from the press, and the window ends up with just that displacement.
        QCOMPARE(dialog.pos(), start + QPoint(25, 47));
        release(&dialog, grip);
        QVERIFY(!dialog.frame().isMoving());
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);

        // The title strip at the right edge (zone 23) arms both; moving wins.
        const QPoint rightEdge = inTitle(&dialog, dialog.width() - 4);
        const QPoint before = dialog.pos();
        const QSize size = dialog.size();
        press(&dialog, rightEdge);
        QCOMPARE(dialog.frame().pressZone(), 23);
        QVERIFY(dialog.frame().isMoving());
        QVERIFY(dialog.frame().isResizing());
        drag(&dialog, rightEdge + QPoint(12, 0));
        QCOMPARE(dialog.pos(), before + QPoint(12, 0));
        // The unchanged size is what shows that moving wins: a resize in zone 23 would have
        // widened the window by 12 and left its position alone.
        QCOMPARE(dialog.size(), size);
        release(&dialog, rightEdge);
    }

    void cornerDragResizesWithinTheMinimum() {
        setting dialog;
        dialog.move(50, 50);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect start = dialog.geometry();
        // Three pixels inside the far corner is well within the edge bands, which begin nine
        // pixels from the far edges, and far below the title bar. The press therefore arms the
        // resize alone.
        const QPoint corner(dialog.width() - 3, dialog.height() - 3);

        press(&dialog, corner);
        QCOMPARE(dialog.frame().pressZone(), 33);
        QVERIFY(dialog.frame().isResizing());
        QVERIFY(!dialog.frame().isMoving());
        QCOMPARE(dialog.frame().pressGeometry(), start);

        // The displacement counts from the press, not step by step.
        QCursor::setPos(dialog.mapToGlobal(corner) + QPoint(-40, 25));
        hover(&dialog, dialog.mapFromGlobal(QCursor::pos()));
        QCOMPARE(dialog.geometry(), start.adjusted(0, 0, -40, 25));
        const QRect accepted = dialog.geometry();

        // 199 pixels wide would be too narrow: nothing changes.
        const int tooFar = start.width() - 199;
        QCursor::setPos(start.topLeft() + corner + QPoint(-tooFar, 0));
        hover(&dialog, dialog.mapFromGlobal(QCursor::pos()));
        QCOMPARE(dialog.geometry(), accepted);
        // Back to an allowed size: it follows again, from the press geometry.
        QCursor::setPos(start.topLeft() + corner + QPoint(-10, -10));
        hover(&dialog, dialog.mapFromGlobal(QCursor::pos()));
        QCOMPARE(dialog.geometry(), start.adjusted(0, 0, -10, -10));

        release(&dialog, dialog.mapFromGlobal(QCursor::pos()));
        QVERIFY(!dialog.frame().isResizing());
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
    }

    void edgeDragMovesOnlyItsEdges() {
        struct Case {
            QPoint grip;  // relative to the dialog's size: -1 means "from the far edge"
            QPoint delta;
            QMargins change;  // left, top, right, bottom moved by
        };
        setting dialog;
        dialog.move(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QSize s = dialog.size();
        // The grips are points in the dialog, computed from the size read after it was shown. Each
        // row drags by (10, 20) and lists how far the left, top, right and bottom edges should
        // follow. In zone 13 the top moves down by 20 and the right edge out by 10, so the window
        // gets 10 wider and 20 lower in height; in zone 12 the sideways 10 is ignored.
        const Case cases[] = {
            {{5, 5}, {10, 20}, {10, 20, 0, 0}},                          // 11
            {{s.width() / 2, 3}, {10, 20}, {0, 20, 0, 0}},               // 12
            {{s.width() - 3, 3}, {10, 20}, {0, 20, 10, 0}},              // 13
            {{3, s.height() / 2}, {10, 20}, {10, 0, 0, 0}},              // 21
            {{3, s.height() - 3}, {10, 20}, {10, 0, 0, 20}},             // 31
            {{s.width() / 2, s.height() - 3}, {10, 20}, {0, 0, 0, 20}},  // 32
            {{s.width() - 3, s.height() / 2}, {10, 20}, {0, 0, 10, 0}},  // 23
        };
        for (const Case& c : cases) {
            // Each case starts again from the same place and size, so the change made by one grip
            // does not add to the next.
            dialog.setGeometry(QRect(QPoint(300, 200), s));
            const QRect start = dialog.geometry();
            press(&dialog, c.grip);
            // The target is computed before the resize, while the local grip still maps to the
            // press position. When the left or top edge moves, the dialog's origin moves with it,
            // which is why the release below maps the cursor back anew.
            QCursor::setPos(dialog.mapToGlobal(c.grip) + c.delta);
            hover(&dialog, dialog.mapFromGlobal(QCursor::pos()));
            release(&dialog, dialog.mapFromGlobal(QCursor::pos()));
            QRect expected = start;
            // Each of these setters moves one edge and leaves the opposite one where it is,
            // changing the size instead of shifting the rectangle. That is the behaviour expected
            // from an edge drag, so the expected rectangle can be built edge by edge.
            expected.setLeft(start.left() + c.change.left());
            expected.setTop(start.top() + c.change.top());
            expected.setRight(start.right() + c.change.right());
            expected.setBottom(start.bottom() + c.change.bottom());
            QCOMPARE(dialog.geometry(), expected);
        }
    }

    // The frame on a bare window (the dialog's layout keeps the dialog itself
    // larger): 200 x 300 is the smallest size a drag gives.
    void frameMinimumIs200By300() {
        QWidget window;
        window.setGeometry(100, 100, 400, 500);
        kozu::scanner::FramelessFrame frame(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint corner(397, 497);
        // A plain QWidget has no handlers that call the frame, so the events are passed to it
        // directly. A press also needs the title area, here the top 40 rows; the corner at y = 497
        // is outside it, so no move is armed.
        const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            const QPoint global = window.mapToGlobal(local);
            QCursor::setPos(global);
            QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons,
                              Qt::NoModifier);
            if (type == QEvent::MouseButtonPress) {
                frame.press(event, QRect(0, 0, 400, 40));
            } else {
                frame.move(event);
            }
        };
        send(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(frame.pressZone(), 33);
        send(QEvent::MouseMove, corner - QPoint(200, 200), Qt::NoButton, Qt::LeftButton);
        // Measured from the press geometry, 400 - 200 = 200 and 500 - 200 = 300, so both limits
        // are met exactly and the step is accepted.
        QCOMPARE(window.geometry(), QRect(100, 100, 200, 300));
        send(QEvent::MouseMove, corner - QPoint(201, 150), Qt::NoButton, Qt::LeftButton);
        // The width would be 199 and the height 350. One side below its limit is enough to refuse
        // the whole step, so the height does not grow either. The next step repeats this the other
        // way round, with a width of 250 and a height of 299.
        QCOMPARE(window.geometry(), QRect(100, 100, 200, 300));
        send(QEvent::MouseMove, corner - QPoint(150, 201), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window.geometry(), QRect(100, 100, 200, 300));
        send(QEvent::MouseMove, corner - QPoint(150, 150), Qt::NoButton, Qt::LeftButton);
        // Allowed again with 400 - 150 = 250 and 500 - 150 = 350. The refused steps left no trace,
        // because the displacement still counts from the press and not from the last accepted
        // size.
        QCOMPARE(window.geometry(), QRect(100, 100, 250, 350));
        frame.release();
        QVERIFY(!frame.isResizing());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }

    void innerPressNeitherMovesNorResizes() {
        setting dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect start = dialog.geometry();
        const QPoint middle(dialog.width() / 2, dialog.height() / 2);
        press(&dialog, middle);
        QCOMPARE(dialog.frame().pressZone(), 22);
        QVERIFY(!dialog.frame().isResizing());
        QVERIFY(!dialog.frame().isMoving());
        drag(&dialog, middle + QPoint(40, 40));
        // The middle of the dialog is zone 22 and below the title bar, so the press arms nothing,
        // and a drag with the button held has to leave both position and size alone.
        QCOMPARE(dialog.geometry(), start);
        release(&dialog, middle);
    }

    void titleDoubleClickTogglesMaximised() {
        setting dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint title = inTitle(&dialog, dialog.width() / 2);
        doubleClick(&dialog, title);
        QCOMPARE(dialog.windowState(), Qt::WindowMaximized);

        // While maximised the cursor does not follow the edges.
        dialog.setCursor(Qt::ArrowCursor);
        hover(&dialog, QPoint(2, dialog.height() / 2));
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);

        // The title point is computed again because maximising has changed the width, and the
        // earlier x need no longer be the middle of the bar.
        doubleClick(&dialog, inTitle(&dialog, dialog.width() / 2));
        QCOMPARE(dialog.windowState(), Qt::WindowNoState);

        // In the left edge band (zone 21) or in the top band (zone 12) a
        // double-click does nothing.
        doubleClick(&dialog, inTitle(&dialog, 4));
        QCOMPARE(dialog.windowState(), Qt::WindowNoState);
        doubleClick(&dialog, QPoint(dialog.width() / 2, 4));
        QCOMPARE(dialog.windowState(), Qt::WindowNoState);
    }

    void windowButtonsAndClosing() {
        setting dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(child<QPushButton>(&dialog, "btnMax"), Qt::LeftButton);
        QCOMPARE(dialog.windowState(), Qt::WindowMaximized);
        QTest::mouseClick(child<QPushButton>(&dialog, "btnMax"), Qt::LeftButton);
        QCOMPARE(dialog.windowState(), Qt::WindowNoState);
        QTest::mouseClick(child<QPushButton>(&dialog, "btnQuit"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());  // closing only hides it
        dialog.show();
        // The dialog is a local variable here, so closing must not delete it. Showing the same
        // object once more proves that it survived the close button and can be reused.
        QVERIFY(dialog.isVisible());
    }

    // --- Screen scaling ---------------------------------------------------------

    void dpiRateTable() {
        // The table pins the steps of the divisor: 90 up to 105 dpi, 100 from 106 to 130, 115 from
        // 131 to 155, 135 from 156 to 180 and 155 above that. The rate therefore drops at each
        // step, for example from 105 / 90 = 1.17 to 1.06 one dpi later. Zero, negative and
        // undefined values give 1.0, while a small positive value such as 0.5 is still divided by
        // 90.
        const struct {
            double dpi;
            double rate;
            // A screen that reports no usable resolution leaves the dialog at its
            // own size: never a 0 x 0 or negative dialog.
        } cases[] = {{96, 96.0 / 90},    {0, 1.0},           {105, 105.0 / 90},  {106, 1.06},
                     {120, 1.2},         {130, 1.3},         {131, 131.0 / 115}, {155, 155.0 / 115},
                     {156, 156.0 / 135}, {180, 180.0 / 135}, {181, 181.0 / 155}, {192, 192.0 / 155},
                     {-10, 1.0},         {0.5, 0.5 / 90},    {qQNaN(), 1.0}};
        for (const auto& c : cases) {
            // qFuzzyCompare works relative to its operands and is of little use close to zero.
            // Adding 1 to both sides keeps the comparison sound for the smallest rate in the
            // table, 0.5 / 90.
            QVERIFY2(qFuzzyCompare(1.0 + kozu::scanner::settingDpiRate(c.dpi), 1.0 + c.rate),
                     qPrintable(QString::number(c.dpi)));
        }
    }

    void scaleToWorkAreaTable() {
        using kozu::scanner::settingScaleFor;
        // Fits: size times the rate, truncated.
        auto s = settingScaleFor(1920, 1040, 600, 700, 1.2);
        // 600 x 1.2 = 720 and 700 x 1.2 = 840, both inside 1920 x 1040, so no fit is made and
        // fitSteps stays 0.
        QCOMPARE(QSize(s.width, s.height), QSize(720, 840));
        QCOMPARE(s.fx, 1.2);
        QCOMPARE(s.fitSteps, 0);
        // Too high: 60 % x 75 % of the work area.
        s = settingScaleFor(1366, 728, 600, 700, 1.2);
        // The scaled height of 840 exceeds 728, so both sides are taken from the work area: 1366 x
        // 0.6 = 819.6, cut to 819, and 728 x 0.75 = 546.
        QCOMPARE(QSize(s.width, s.height), QSize(819, 546));
        // The factors come from the untruncated size: 819.6 / 600 = 1.366, where the cut width
        // would give 1.365. The height factor is 546 / 700 = 0.78, so after a fit the two
        // directions are scaled differently.
        QVERIFY(qFuzzyCompare(s.fx, 1.366));
        QVERIFY(qFuzzyCompare(s.fy, 0.78));
        QCOMPARE(s.fitSteps, 1);
        // Too narrow only.
        s = settingScaleFor(700, 2000, 600, 700, 1.2);
        // Only the width of 720 is over the limit of 700, yet both sides are replaced: 700 x 0.6 =
        // 420 and 2000 x 0.75 = 1500. The height thus grows from 840 to 1500.
        QCOMPARE(QSize(s.width, s.height), QSize(420, 1500));
        QCOMPARE(s.fitSteps, 1);
        // Too high and too narrow: one fit, which is narrower than the work area.
        s = settingScaleFor(1000, 500, 1000, 700, 1.2);
        QCOMPARE(QSize(s.width, s.height), QSize(600, 375));
        QCOMPARE(s.fitSteps, 1);
        // Truncation: 96 dpi on the form's size.
        s = settingScaleFor(4000, 4000, 610, 673, 96.0 / 90);
        // 610 x 96 / 90 = 650.67 and 673 x 96 / 90 = 717.87. Both are cut, not rounded, which
        // would have given 651 and 718.
        QCOMPARE(QSize(s.width, s.height), QSize(650, 717));
    }

    void dialogScalesToTheScreen() {
        setting dialog;
        const double dpi = QGuiApplication::screens().first()->logicalDotsPerInch();
        const double rate = kozu::scanner::settingDpiRate(dpi);
        // 610 x 673 is the form's own size. The rate is derived from the first screen at run time,
        // so the check does not assume a certain dpi, and the int conversion cuts the fraction
        // just as the scaling does.
        QCOMPARE(dialog.width(), int(610 * rate));
        QCOMPARE(dialog.height(), int(673 * rate));

        // A small work area bounds the dialog.
        vonnCommon::setPcWidth(1000);
        vonnCommon::setPcHeight(600);
        setting bounded;
        // Read by the constructor, so only this second dialog is affected: 1000 x 0.6 = 600 and
        // 600 x 0.75 = 450.
        QCOMPARE(bounded.size(), QSize(600, 450));
    }

    void childScalingIsDepthFirstAndTruncates() {
        QWidget root;
        auto* a = new QWidget(&root);
        a->setGeometry(10, 21, 100, 51);
        auto* b = new QWidget(a);
        b->setGeometry(3, 3, 9, 9);
        auto* plain = new QObject(&root);  // not a widget: skipped
        // The plain object gets a child of its own, so the walk meets a branch without geometry
        // and has to pass over it without treating anything in it as a widget.
        new QObject(plain);
        kozu::scanner::scaleChildWidgets(root, 1.5, 0.5);
        // Across, 10 x 1.5 = 15 and 100 x 1.5 = 150; down, 21 x 0.5 = 10.5 becomes 10 and 51 x 0.5
        // = 25.5 becomes 25.
        QCOMPARE(a->geometry(), QRect(15, 10, 150, 25));
        // The inner widget is scaled once by the same factors and not again through its parent,
        // since its geometry is relative to that parent: 3 becomes 4 and 1, and 9 becomes 13 and
        // 4, each with the fraction cut.
        QCOMPARE(b->geometry(), QRect(4, 1, 13, 4));
    }

    // --- System page confirm ------------------------------------------------------

    void systemConfirmSendsRecordsAndNaming() {
        setting dialog;
        KozuScannerParam tokens;
        KozuScannerParam display;
        // A value that differs from the form's and from the cleared field, so the check below
        // proves that confirming writes the empty prefix over it instead of skipping an empty
        // field.
        tokens.FileName = QStringLiteral("old");
        dialog.getScanParEn(&tokens);
        dialog.getScanParCh(&display);
        dialog.show();
        // Clearing the prefix is itself announced; the confirm button's
        // signals are counted from here.
        child<QLineEdit>(&dialog, "leSysSetFileName")->clear();
        QSignalSpy settings(&dialog, &setting::sendScanSetting);
        QSignalSpy naming(&dialog, &setting::sendPicName);

        // Of the three naming boxes, all ticked by the form, only this one is cleared. The flags
        // expected below then differ, and a mix-up between time and one of the others would be
        // noticed.
        child<QCheckBox>(&dialog, "checkBoxTime")->setChecked(false);
        QTest::mouseClick(child<QPushButton>(&dialog, "btnSysSet"), Qt::LeftButton);

        QCOMPARE(tokens.FileName, QString());
        QCOMPARE(display.FileName, QString());
        QCOMPARE(settings.size(), 1);
        // The signal carries the addresses of the records given to the dialog, not copies. The
        // receiver therefore sees the file name just written, and the records have to outlive
        // whoever keeps the pointers.
        QCOMPARE(settings.at(0).at(0).value<pScannerParam>(), &tokens);
        QCOMPARE(settings.at(0).at(1).value<pScannerParam>(), &display);
        QCOMPARE(naming.size(), 1);
        const auto flags = naming.at(0).at(1).value<PicNameInfos>();
        QVERIFY(flags.bDate);
        QVERIFY(!flags.bTime);
        QVERIFY(flags.bPicNum);
        QVERIFY(!dialog.isVisible());
    }

    void ownRecordsUntilTheMainWindowsArrive() {
        setting dialog;
        QVERIFY(dialog.scanParamEn() != nullptr);
        QVERIFY(dialog.scanParamCh() != nullptr);
        // The two records have to be separate objects from the start; if they were one, writing a
        // display text would overwrite the token for the same setting.
        QVERIFY(dialog.scanParamEn() != dialog.scanParamCh());
        QVERIFY(dialog.scanParamEn()->ColorMode.isEmpty());
        QCOMPARE(dialog.scanParamEn()->Resolution, 0);
        KozuScannerParam tokens;
        dialog.getScanParEn(&tokens);
        // Despite its name the call takes a pointer in: from here on the dialog works on the
        // caller's record in place of its own.
        QCOMPARE(dialog.scanParamEn(), &tokens);
    }

    // --- Texts per language ---------------------------------------------------------

    void textsPerLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("warn");
        QTest::addColumn<QString>("feeder");
        QTest::addColumn<QString>("groupTitle");  // translated form text
        QTest::addColumn<QString>("pageTitle");
        QTest::addColumn<bool>("pushScanShown");
        // The text cells are string literals that QtTest stores as QString, decoded as UTF-8,
        // which matches the column type that the fetch asks for.
        QTest::newRow("chinese") << "chinese"
                                 << "提示"
                                 << "送稿器"
                                 << "常用设置"
                                 << "系统设置" << true;
        QTest::newRow("english") << "english"
                                 << "warn"
                                 << "feeder"
                                 << "Common settings"
                                 << "System settings" << false;
        QTest::newRow("russian") << "russian"
                                 << "Подсказка"
                                 << "Автоподатчик"
                                 << "Основные настройки"
                                 << "Системные настройки" << false;
        // A key that is none of the three languages gets the Chinese texts and layout, so its
        // expectations repeat the first row. The dialog still records the unknown key itself as
        // its language.
        QTest::newRow("other key") << "xxx"
                                   << "提示"
                                   << "送稿器"
                                   << "常用设置"
                                   << "系统设置" << true;
    }

    void textsPerLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, warn);
        QFETCH(QString, feeder);
        QFETCH(QString, groupTitle);
        QFETCH(QString, pageTitle);
        QFETCH(bool, pushScanShown);
        setStore(language, 0);
        setting dialog;
        // Whatever the store says, a new dialog starts with Chinese as its copy and with its texts
        // not ready. Both change only through initLanguageShow, so that call has to come before
        // anything reads languageTexts.
        QCOMPARE(dialog.languageCopy(), QStringLiteral("chinese"));
        QVERIFY(!dialog.isTextsReady());

        dialog.initLanguageShow();

        QVERIFY(dialog.isTextsReady());
        QCOMPARE(dialog.languageCopy(), language);
        QCOMPARE(dialog.languageTexts().strWarn, warn);
        QCOMPARE(dialog.languageTexts().strFeeder, feeder);
        QCOMPARE(child<QGroupBox>(&dialog, "gbScanParSet")->title(), groupTitle);
        QCOMPARE(child<QTabWidget>(&dialog, "tabWi")->tabText(1), pageTitle);
        // The crop region's buttons are offered in every language.
        QVERIFY(!child(&dialog, "btnGetRoi")->isHidden());
        QVERIFY(!child(&dialog, "btnCancelRoi")->isHidden());
        // Asked through isHidden because the dialog is not shown here. The push scan group is
        // offered only with the Chinese texts, which includes the fallback for an unknown key.
        QCOMPARE(!child(&dialog, "gBPushScan")->isHidden(), pushScanShown);
        // The form's own numbers and prefix stay as they are in every language.
        QCOMPARE(child<QComboBox>(&dialog, "comResolution")->itemText(0), QStringLiteral("100"));
        QCOMPARE(child<QLineEdit>(&dialog, "leSysSetFileName")->text(), QStringLiteral("Image"));

        // The language combo box offers the three languages, each named in
        // its own language, whatever the display language.
        auto* languages = child<QComboBox>(&dialog, "cbLanguage");
        QCOMPARE(itemsOf(languages), words({"简体中文", "English", "Русский"}));
        if (language == QLatin1String("english")) {
            QCOMPARE(languages->currentIndex(), 1);
        } else if (language == QLatin1String("russian")) {
            QCOMPARE(languages->currentIndex(), 2);
            QCOMPARE(languages->currentText(), QStringLiteral("Русский"));
        } else {
            QCOMPARE(languages->currentIndex(), 0);
        }

        // The translator is gone after the call: later texts are not translated.
        QCOMPARE(QCoreApplication::translate("setting", "常用设置"), QStringLiteral("常用设置"));
    }

    void textSetsAreExact() {
        const auto english = kozu::scanner::settingTextsFor(QStringLiteral("english"));
        const auto russian = kozu::scanner::settingTextsFor(QStringLiteral("russian"));
        const auto chinese = kozu::scanner::settingTextsFor(QStringLiteral("chinese"));
        QCOMPARE(english.strColorTips,
                 QStringLiteral("tips:color 100dpi:100 pages 300dpi:85 pages 600dpi:55 pages"));
        QCOMPARE(chinese.strColorTips,
                 QStringLiteral("备注：彩色100dpi:可扫100页 300dpi:可扫85页 600dpi:可扫55页"));
        // The Russian tips mix a Latin "c" into the first two "cтраниц".
        const QString tips = russian.strColorTips;
        // The two search texts look alike but differ in their first letter, Latin here and
        // Cyrillic in the next line. Copy them rather than retyping them, or the counts of 2 and 1
        // will no longer match.
        QCOMPARE(tips.count(QStringLiteral("cтраниц")), 2);
        QCOMPARE(tips.count(QStringLiteral("страниц")), 1);
        // Two different meanings share one Russian word, so a displayed text alone does not tell
        // which of the two was chosen.
        QCOMPARE(russian.strNone, QStringLiteral("Нет"));
        QCOMPARE(russian.strNo, QStringLiteral("Нет"));
        QCOMPARE(chinese.strYes, QStringLiteral("是"));
        QCOMPARE(english.strScanJpgFirst, QStringLiteral("Please scan generate jpg first"));
        QCOMPARE(english.strNoCfgFile, QStringLiteral("not find config file"));
#if KOZU_WINDOWS_BUILD
        QCOMPARE(english.strPdfPwdRule,
                 QStringLiteral("Encrypt PDF password rules, passwords are uppercase and "
                                "lowercase letters or numbers, with a length of 0-32"));
        QCOMPARE(russian.strMonochrome, QStringLiteral("Чёрно - белый"));
#endif
    }

    void russianButtonsAndPlainSheets_data() {
        QTest::addColumn<QString>("useQss");
        QTest::addColumn<bool>("plain");
        // Only "No" and "no" ask for the plain sheets. An empty value counts like "yes", so a
        // store without this setting keeps the skinned look.
        QTest::newRow("No") << "No" << true;
        QTest::newRow("no") << "no" << true;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("empty") << "" << false;
    }

    void russianButtonsAndPlainSheets() {
        QFETCH(QString, useQss);
        QFETCH(bool, plain);
        setStore(QStringLiteral("russian"), 0, useQss);
        setting dialog;
        dialog.initLanguageShow();
        const QString heightRule =
            QStringLiteral("QPushButton{max-height: 80px;min-height: 40px;}");
        const QString groupRule = QStringLiteral(
            "QGroupBox{border: 1px solid;border-color: rgb(142, 169, 219);border-radius: "
            "5px;margin-top: 10px;}");
        for (const char* name : {"btnGetPreview", "btnClearPreview"}) {
            const QString sheet = child(&dialog, name)->styleSheet();
            // The order inside the sheet is fixed: the group rule, if there is one, stands at the
            // front and the height rule at the very end. Both are compared as exact text, so even
            // a changed space in either would fail.
            QVERIFY2(sheet.endsWith(heightRule), name);
            QCOMPARE(sheet.startsWith(groupRule), plain);
        }
        for (const char* name : {"tabScanSet", "tabSysSet", "tabPreSet", "btnScanArgsSet",
                                 "btnSysSet", "btnGetRoi", "btnCancelRoi"}) {
            QCOMPARE(child(&dialog, name)->styleSheet().startsWith(groupRule), plain);
            // The taller buttons are meant for the two preview buttons alone; these seven widgets
            // may get the group rule but never the height rule.
            QVERIFY(!child(&dialog, name)->styleSheet().contains(heightRule));
        }
    }

    // Every entry of every scan field fits the field's text box beside the
    // skin's drop-down button, in the longest language and after a family's
    // refill; the rows still line up; the PDF row's buttons keep air around
    // their texts.
    void russianTextsFitTheirFields_data() {
        QTest::addColumn<int>("skin");
        QTest::newRow("blue") << 0;
        QTest::newRow("red") << 1;
    }
    void russianTextsFitTheirFields() {
        QFETCH(int, skin);
        setStore(QStringLiteral("russian"), skin);
        setting dialog;
        dialog.initLanguageShow();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* duplex = child<QComboBox>(&dialog, "comDuplexMode");
        duplex->clear();
        // Longer than the form's own texts, this stands for a refill made while the dialog is
        // already visible. The fields have to widen for it after the first layout, not just at
        // construction.
        duplex->addItem(QStringLiteral("Односторонний — очень длинная строка"));
        // The layout reacts to the new item through posted events. Without handling them here, the
        // widths measured below would be those from before the refill.
        QApplication::processEvents();

        for (const char* name : {"gbScanParSet", "gbScanParSetEx"}) {
            auto* group = child<QGroupBox>(&dialog, name);
            QSet<int> starts;
            for (QComboBox* field : group->findChildren<QComboBox*>()) {
                // A hidden field takes no part in the layout, so its position and width mean
                // nothing and would spoil the comparison of the left edges.
                if (field->isHidden()) {
                    continue;
                }
                // The fields sit in different splitters, so their own x values are not comparable.
                // Mapped to the group they are, and the set keeps one entry for each distinct left
                // edge.
                starts << field->mapTo(group, QPoint()).x();
                QStyleOptionComboBox option;
                // The option is filled from the widget's general state and completed by hand with
                // the rectangle and the sub-controls, which the style needs to work out the parts
                // of a combo box.
                option.initFrom(field);
                option.rect = field->rect();
                option.subControls = QStyle::SC_All;
                // The edit field is the part left for text once the style has set aside the
                // drop-down button and its padding. The widget's full width would be too generous
                // a limit.
                const int box = field->style()
                                    ->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, field)
                                    .width();
                for (int i = 0; i < field->count(); ++i) {
                    // Every entry is measured, not just the current one, because any of them may
                    // be chosen later and would then be cut off.
                    const int text = field->fontMetrics().horizontalAdvance(field->itemText(i));
                    QVERIFY2(text <= box,
                             qPrintable(QStringLiteral("%1 \"%2\": %3 > %4")
                                            .arg(field->objectName(), field->itemText(i))
                                            .arg(text)
                                            .arg(box)));
                }
            }
            // One entry means that all visible fields of the group share the same left edge. It
            // also fails for a group without any visible field, where the loops above would have
            // checked nothing.
            QCOMPARE(starts.size(), 1);
        }
        for (const char* name : {"btnCovertToPdf", "btnClearAllPics"}) {
            auto* button = child<QPushButton>(&dialog, name);
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            // Sixteen pixels beyond the text leave eight on each side of a centred caption.
            QVERIFY2(button->width() >= text + 16, name);
        }
    }

    void skinComboFollowsTheStore() {
        // The combo box offers two skins while the store knows three numbers. Skin 2 is a variant
        // of the red one, so both 1 and 2 select index 1.
        const struct {
            int skin;
            int index;
        } cases[] = {{0, 0}, {1, 1}, {2, 1}};
        for (const auto& c : cases) {
            setStore(QStringLiteral("chinese"), c.skin);
            setting dialog;
            auto* skins = child<QComboBox>(&dialog, "comSkin");
            // The form's reset reports to the skin slot while the texts are not
            // ready; choosing the current skin afterwards reports nothing.
            QList<QPair<int, bool>> reported;
            connect(skins, qOverload<int>(&QComboBox::currentIndexChanged), &dialog,
                    [&](int index) {
                        reported.append({index, dialog.isTextsReady()});
                    });
            QSignalSpy languageChanges(child<QComboBox>(&dialog, "cbLanguage"),
                                       qOverload<int>(&QComboBox::currentIndexChanged));
            dialog.initLanguageShow();
            QCOMPARE(skins->currentIndex(), c.index);
            for (const auto& r : qAsConst(reported)) {
                QVERIFY(!r.second);
                // Only the clearing (-1) and the refill (0) may be reported. For skins 1 and 2 the
                // box still ends at index 1, so that last step has to happen without a signal, or
                // the skin slot would take it for a choice by the user.
                QVERIFY(r.first <= 0);
            }
            // The language box is refilled too, but silently, unlike comColorMode in
            // retranslateResetsCombos.
            QVERIFY(languageChanges.isEmpty());
        }
    }
};

// Supplies the main function with a QApplication, which the widgets need. The moc output is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(SettingTest)
#include "setting_test.moc"
