// The settings dialog's skin style sheets: one list of rules per skin, joined
// without separator and set on the whole dialog.

#include "settingskin.h"

#include <array>

namespace kozu::scanner {
namespace {

// Every rule the skins use; a skin lists them by number.
QString rule(int number) {
    // The skin lists further down refer to these numbers, so renumbering a case changes the skins
    // without a compile error. Each text must be a complete rule with its closing brace, because
    // the sheet is joined without separator. Rules 1 to 30 make up skin 0; 31 to 55 are red
    // variants, which the red skins mix with some of the first thirty.
    switch (number) {
        case 1:
            return QStringLiteral("#wi{background: #F0F2F4;border-radius: 10px;}");
        // Holds font, size and corners but no colours, so all skins share it. The selected tab
        // takes its colours from rule 3 or 35 and keeps this geometry.
        case 2:
            return QStringLiteral(
                "QTabBar::tab{font: 10pt;min-width: 220px;min-height: 30px;padding: "
                "2px;border-top-left-radius: 8px;border-top-right-radius: 8px;}");
        case 3:
            return QStringLiteral(
                "QTabBar::tab:selected{background-color: rgb(255,255,255);color:rgb(29, 137, "
                "239);}");
        case 4:
            return QStringLiteral(
                "#labelView{background-color: rgb(255,255,255);border: 2px solid "
                "#D5E3FB;border-radius: 5px;}");
        // Skin 2 uses this blue picture too, in place of rule 32, so a change here also shows in a
        // red skin.
        case 5:
            return QStringLiteral(
                "#tabScanSet,#tabSysSet,#tabPreSet,#tabScanTest{border-image: "
                "url(:/ui/blue/setUi.png);border-top-left-radius: 8px;border-top-right-radius: "
                "8px;}");
        case 6:
            return QStringLiteral(
                "#wiTitle{background-color:rgb(255, 255, "
                "255);border-top-right-radius:10px;border-top-left-radius:10px;}");
        case 7:
            return QStringLiteral("#laTitleTxt{color:rgb(0, 0, 0);}");
        // Black in all three skins, unlike the title text, which rule 38 turns white for the red
        // ones.
        case 8:
            return QStringLiteral("#labelShowText{color:black;}");
        case 9:
            return QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner.png);}");
        case 10:
            return QStringLiteral("#btnQuit{border-image: url(:/ui/blue/quit.png);}");
        case 11:
            return QStringLiteral("#btnMax{border-image: url(:/ui/blue/max.png);}");
        case 12:
            return QStringLiteral("#btnMin{border-image: url(:/ui/blue/min.png);}");
        // Sets the background colour only. The pictures of rules 10 to 12, or 40 to 42 in the red
        // skins, stay in force while the pointer is over a button.
        case 13:
            return QStringLiteral(
                "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}");
        case 14:
            return QStringLiteral("#laFindTxt{border-color: rgb(255, 255, 255);}");
        // A type selector, so it also reaches group boxes that rule 17 does not name. For the
        // named ones the id selector is more specific: border, radius and background come from
        // rule 17, font size and top margin still from here.
        case 15:
            return QStringLiteral(
                "QGroupBox{font-size:9pt;border-radius:2px;border: 1px solid "
                "rgb(240,242,244);background: #FFFFFF;margin-top: 10px;}");
        // The title moves up by 8 px and relies on the 10 px top margin that rules 15, 43 and 54
        // each set; change them together.
        case 16:
            return QStringLiteral(
                "QGroupBox::title{color: rgb(0, 0, 0);subcontrol-position: top left;top:-8px;}");
        case 17:
#if KOZU_WINDOWS_BUILD
            // The '#' that ends one literal belongs to the name that starts the next; the compiler
            // joins them to #gbJpgToPdf. Keep such pairs intact when wrapping the lines anew, or
            // the selector breaks.
            return QStringLiteral(
                "#gbScanParSet,#gbScanParSetEx,#gBLanSet,#gbSkin,#gBPushScan,#gbLog,#gbIDScan,#"
                "gbJpgToPdf,#gbScanFileName{border: 1px solid rgb(255, 255, 255);border-radius: "
                "5px;background: #FFFFFF;}");
#else
            // No identity-card group in this build.
            return QStringLiteral(
                "#gbScanParSet,#gbScanParSetEx,#gBLanSet,#gbSkin,#gBPushScan,#gbLog,#gbJpgToPdf,#"
                "gbScanFileName{border: 1px solid rgb(255, 255, 255);border-radius: "
                "5px;background: #FFFFFF;}");
#endif
        // Of the two color entries the later one wins, so the text is blue, rgb(29, 137, 239),
        // like the border.
        case 18:
            return QStringLiteral(
                "#btnScanArgsSet,#btnCancelRoi,#btnClearPreview,#btnGetRoi,#btnGetPreview,#"
                "btnCovertToPdf,#btnClearAllPics,#btnSysSet{color: rgb(0, 0, "
                "0);background-color:rgb(255, 255, 255);color: rgb(29, 137, 239);border: 2px "
                "solid;border-color:rgb(29, 137, 239);}");
        case 19:
            return QStringLiteral(
                "#btnScanArgsSet:hover,#btnCancelRoi:hover,#btnClearPreview:hover,#btnGetRoi:hover,"
                "#btnGetPreview:hover,#btnCovertToPdf:hover,#btnClearAllPics:hover,#btnSysSet:"
                "hover{color:rgb(255, 255, 255);background-color:rgb(29, 137, 239);}");
        // Has to come after rule 19 in a skin's list: a button pressed with the mouse is hovered
        // as well, both selectors weigh the same, and then the later rule wins. The gradient runs
        // from left to right, since only x differs between its two points.
        case 20:
            return QStringLiteral(
                "#btnScanArgsSet:pressed,#btnCancelRoi:pressed,#btnClearPreview:pressed,#btnGetRoi:"
                "pressed,#btnGetPreview:pressed,#btnCovertToPdf:pressed,#btnClearAllPics:pressed,#"
                "btnSysSet:pressed{color:rgb(255, 255, 255);background: "
                "qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#B4D3F5,stop:1#3690EF);}");
        // Names four of the eight buttons of rule 18; the other four get no disabled look from
        // this sheet. The red skins use the rule unchanged, so a disabled button is pale blue
        // there too.
        case 21:
            return QStringLiteral(
                "#btnCancelRoi:disabled,#btnClearPreview:disabled,#btnGetRoi:disabled,#"
                "btnGetPreview:disabled{color:rgb(0, 0, 0);background-color:rgb(213, 227, 251);}");
        case 22:
            return QStringLiteral("#spPicCounts{min-width:70px;max-width:190px;border:1px solid;}");
        case 23:
            return QStringLiteral(
                "#spPicCounts::down-button{subcontrol-position: bottom right;width: 25px;}");
        case 24:
            return QStringLiteral(
                "#spPicCounts::up-button{subcontrol-position: top right;width: 25px;}");
        // combobox-popup:0 asks for a plain list drop-down instead of a menu-like popup; rules 28
        // to 30 then style that list.
        case 25:
            return QStringLiteral(
                "QComboBox{border:1px;border-top-left-radius:8px;border-top-right-radius:8px;"
                "padding:1px 18px 1px 3px;background: "
                "#F0F2F4;min-width:120px;combobox-popup:0;font-size:10pt;}");
        case 26:
            return QStringLiteral(
                "QComboBox::drop-down{subcontrol-origin: padding;subcontrol-position: top "
                "right;width:30px;image: url(:/ui/blue/arrows32.png);}");
        case 27:
            return QStringLiteral("QComboBox::drop-down:hover{background: rgb(29, 137, 239);}");
        // An id selector matches the whole name, so #gbScanParSet does not cover #gbScanParSetEx,
        // which needs rule 29 with its lower minimum height of 120 px. The selection background is
        // the same white as the list, so the text colour alone marks the selected entry.
        case 28:
            return QStringLiteral(
                "#gbScanParSet QComboBox QAbstractItemView{background-color: rgb(255, 255, "
                "255);selection-color: rgb(29, 137, "
                "239);min-height:200px;selection-background-color:rgb(255, 255, 255);}");
        case 29:
            return QStringLiteral(
                "#gbScanParSetEx QComboBox QAbstractItemView{background-color: rgb(255, 255, "
                "255);selection-color: rgb(29, 137, "
                "239);min-height:120px;selection-background-color:rgb(255, 255, 255);}");
        case 30:
            return QStringLiteral(
                "#gBLanSet QComboBox QAbstractItemView,#gbSkin QComboBox "
                "QAbstractItemView{background-color: rgb(255, 255, 255);selection-color: rgb(29, "
                "137, 239);min-height:120px;selection-background-color:rgb(255, 255, 255);}");
        // Used by skin 1 only, where a picture takes the place of rule 1's flat background.
        case 31:
            return QStringLiteral(
                "#wi{border-image: url(:/ui/red/setUiMain.png);border-top-left-radius: "
                "8px;border-top-right-radius: 8px;}");
        case 32:
            return QStringLiteral(
                "#tabScanSet,#tabSysSet,#tabPreSet,#tabScanTest{border-image: "
                "url(:/ui/red/setUiTable.png);border-top-left-radius: 8px;border-top-right-radius: "
                "8px;}");
        // Only the red lists take this rule and the next; skin 0 has no rule for check boxes.
        case 33:
            return QStringLiteral(
                "QCheckBox:indicator{width: 15px;height: 15px;background-color: rgb(255, 255, "
                "255);border: 1px solid rgb(204,204,204);border-radius:2px;}");
        // The checked state changes colours and adds the tick picture; the 15 px size still comes
        // from rule 33.
        case 34:
            return QStringLiteral(
                "QCheckBox:indicator:checked{background-color: rgb(241, 84, 53);image: "
                "url(:/ui/red/check-red-1-7.png);border: 1px solid rgb(241, 84, "
                "53);border-radius:2px}");
        // rgb(241, 84, 53) returns in the checked box of rule 34 and the title bar of rule 37, so
        // a new tone has to be entered in all three.
        case 35:
            return QStringLiteral(
                "QTabBar::tab:selected{background-color: rgb(255,255,255);color:rgb(241, 84, "
                "53);}");
        // Rule 4 without the rounded corners.
        case 36:
            return QStringLiteral(
                "#labelView{background-color: rgb(255, 255, 255);border: 2px solid #D5E3FB;}");
        case 37:
            return QStringLiteral(
                "#wiTitle{background-color:rgb(241, 84, "
                "53);border-top-right-radius:10px;border-top-left-radius:10px;}");
        // Goes with the red bar of rule 37; on the white bar of rule 6 this white text could not
        // be seen.
        case 38:
            return QStringLiteral("#laTitleTxt{color:rgb(255, 255, 255);}");
        case 39:
            return QStringLiteral("#laTitleName{border-image: url(:/ui/red/scanner.png);}");
        case 40:
            return QStringLiteral("#btnQuit{border-image: url(:/ui/red/quit.png);}");
        case 41:
            return QStringLiteral("#btnMax{border-image: url(:/ui/red/max.png);}");
        case 42:
            return QStringLiteral("#btnMin{border-image: url(:/ui/red/min.png);}");
        case 43:
            return QStringLiteral(
                "QGroupBox{font-size:9pt;border: 1px solid rgb(255, 255, 255);border-radius: "
                "5px;background-color: rgb(255, 255, 255);margin-top: 10px;}");
        // The transparent background wins over the white of rule 43 or 54 because an id outweighs
        // a type, so the named boxes show what lies behind them. A group box missing from this
        // selector stays white.
        case 44:
#if KOZU_WINDOWS_BUILD
            return QStringLiteral(
                "#gbScanParSet,#gbScanParSetEx,#gBLanSet,#gbSkin,#gBPushScan,#gbLog,#gbIDScan,#"
                "gbJpgToPdf,#gbScanFileName{border: 1px solid rgb(255, 255, 255);border-radius: "
                "5px;background: transparent;}");
#else
            // No identity-card group in this build.
            return QStringLiteral(
                "#gbScanParSet,#gbScanParSetEx,#gBLanSet,#gbSkin,#gBPushScan,#gbLog,#gbJpgToPdf,#"
                "gbScanFileName{border: 1px solid rgb(255, 255, 255);border-radius: "
                "5px;background: transparent;}");
#endif
        // The buttons have a red of their own, rgb(226, 41, 17), not the one of rule 35. As in
        // rule 18, the later color entry decides the text colour.
        case 45:
            return QStringLiteral(
                "#btnScanArgsSet,#btnCancelRoi,#btnClearPreview,#btnGetRoi,#btnGetPreview,#"
                "btnCovertToPdf,#btnClearAllPics,#btnSysSet{color: rgb(0, 0, "
                "0);background-color:rgb(255, 255, 255);color: rgb(226, 41, 17);border: 2px "
                "solid;border-color:rgb(226, 41, 17);}");
        case 46:
            return QStringLiteral(
                "#btnScanArgsSet:hover,#btnCancelRoi:hover,#btnClearPreview:hover,#btnGetRoi:hover,"
                "#btnGetPreview:hover,#btnCovertToPdf:hover,#btnClearAllPics:hover,#btnSysSet:"
                "hover{color:rgb(255, 255, 255);background-color:rgb(226, 41, 17);}");
        // Must follow rule 46 for the same reason that rule 20 follows rule 19.
        case 47:
            return QStringLiteral(
                "#btnScanArgsSet:pressed,#btnCancelRoi:pressed,#btnClearPreview:pressed,#btnGetRoi:"
                "pressed,#btnGetPreview:pressed,#btnCovertToPdf:pressed,#btnClearAllPics:pressed,#"
                "btnSysSet:pressed{color:rgb(255, 255, 255);background: "
                "qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#FC714D,stop:1#DF202A);}");
        // Same as rule 25 except for the background, which is white here instead of #F0F2F4.
        case 48:
            return QStringLiteral(
                "QComboBox{border:1px;background-color: rgb(255, 255, "
                "255);border-top-left-radius:8px;border-top-right-radius:8px;padding:1px 18px 1px "
                "3px;min-width:120px;combobox-popup:0;font-size:10pt;}");
        case 49:
            return QStringLiteral(
                "QComboBox::drop-down{subcontrol-origin: padding;subcontrol-position: top "
                "right;width:30px;image: url(:/ui/red/arrows3.png);}");
        // Rules 51 to 53 use this same rgb(255, 85, 0) for the selected entry's text, so the arrow
        // and the open list match.
        case 50:
            return QStringLiteral("QComboBox::drop-down:hover{background: rgb(255, 85, 0);}");
        case 51:
            return QStringLiteral(
                "#gbScanParSet QComboBox QAbstractItemView{background-color: rgb(255, 255, "
                "255);selection-color: rgb(255, 85, "
                "0);min-height:200px;selection-background-color:rgb(255, 255, 255);}");
        case 52:
            return QStringLiteral(
                "#gbScanParSetEx QComboBox QAbstractItemView{background-color: rgb(255, 255, "
                "255);selection-color: rgb(255, 85, "
                "0);min-height:120px;selection-background-color:rgb(255, 255, 255);}");
        case 53:
            return QStringLiteral(
                "#gBLanSet QComboBox QAbstractItemView,#gbSkin QComboBox "
                "QAbstractItemView{background-color: rgb(255, 255, 255);selection-color: rgb(255, "
                "85, 0);min-height:120px;selection-background-color:rgb(255, 255, 255);}");
        // Carries the same declarations and values as rule 43. Skin 2 lists it at the place where
        // skin 1 lists 43, so one skin can change without the other.
        case 54:
            return QStringLiteral(
                "QGroupBox{font-size:9pt;;border: 1px solid rgb(255, 255, 255);border-radius: "
                "5px;background-color: rgb(255, 255, 255);margin-top: 10px;}");
        // Rule 48 with "width: 120px" added, listed by skin 2 only.
        case 55:
            return QStringLiteral(
                "QComboBox{border:1px;width: 120px;background-color: rgb(255, 255, "
                "255);border-top-left-radius:8px;border-top-right-radius:8px;padding:1px 18px 1px "
                "3px;min-width:120px;combobox-popup:0;font-size:10pt;}");
        // A number outside 1 to 55 gives a null string: it adds nothing to the joined sheet but
        // still takes a place in the list of rules.
        default:
            return QString();
    }
}

// Skin 0, blue.
constexpr std::array<int, 30> kBlueRules = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                            11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                            21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

// Skin 1, red with the maker's logo.
constexpr std::array<int, 32> kRedLogoRules = {31, 32, 33, 34, 2,  35, 36, 37, 38, 8,  39,
                                               40, 41, 42, 13, 14, 43, 16, 44, 45, 46, 47,
                                               21, 22, 23, 24, 48, 49, 50, 51, 52, 53};

// Skin 2, red without the logo: skin 1 with the blue window and page
// backgrounds, its own group-box rule and a fixed-width combo-box rule.
constexpr std::array<int, 32> kRedRules = {1,  5,  33, 34, 2,  35, 36, 37, 38, 8,  39,
                                           40, 41, 42, 13, 14, 54, 16, 44, 45, 46, 47,
                                           21, 22, 23, 24, 55, 49, 50, 51, 52, 53};

// N is taken from the array, so lists of different length share this code. The sizes are written
// out in the array types: a list with too few numbers is padded with zeros, and rule(0) yields an
// empty entry rather than an error.
template <std::size_t N>
QStringList rulesOf(const std::array<int, N>& numbers) {
    QStringList list;
    list.reserve(static_cast<int>(N));
    // The order of the numbers becomes the order of the style sheet, which decides between rules
    // of equal weight.
    for (const int number : numbers) {
        list << rule(number);
    }
    return list;
}

}  // namespace

// The list is built anew on each call, so a caller owns its copy and may alter it.
QStringList settingSkinRules(int skin) {
    switch (skin) {
        case kSkinBlue:
            return rulesOf(kBlueRules);
        case kSkinRedLogo:
            return rulesOf(kRedLogoRules);
        case kSkinRed:
            return rulesOf(kRedRules);
        default:
            return {};
    }
}

QString settingSkinSheet(int skin) {
    // Each rule closes its own brace, so no separator is needed. For an unknown skin the list is
    // empty and so is the sheet.
    return settingSkinRules(skin).join(QString());
}

}  // namespace kozu::scanner
