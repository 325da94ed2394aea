// Every style sheet of the client's windows: the skins' sheets of each window
// and the plain look. Rules are joined without separator.

#include "look/skinsheets.h"

#include <array>

#include "common/skinnumbers.h"
#include "kozuscanconst.h"

namespace kozu::scanner {
namespace {

// --- The main window: one table of rules, a column per skin -----------------

// One rule of each skin; null where the skin has no such rule.
struct SkinRow {
    // Used for kSkinRedLogo, the red skin with the maker's logo; mainSkinRules makes this pairing,
    // the field name does not show it.
    const char* red;
    // Used for kSkinBlue.
    const char* blue;
    // Used for kSkinRed. It mixes the other two columns: rows 1 to 4 repeat the blue backgrounds
    // and group boxes, while rows 13 to 16 repeat the red title pictures. A change to one column
    // therefore often has to be made in this one as well.
    const char* redPlain;
};

// clang-format off
const SkinRow kSkinRows[] = {
    // 1
    {"#cw{border-image: url(:/ui/red/mainUi.png);border-top-right-radius:10px;border-top-left-radius:10px;}",
     "#cw{background: #F0F2F4;border-radius:10px;}",
     "#cw{background: #F0F2F4;border-radius:10px;}"},
    // 2
    {"#wiBtn{background-color: rgb(255, 255, 255);border-radius:10px;}",
     "#wiBtn{background-color:rgb(255, 255,255);border-bottom-left-radius:10px;}",
     "#wiBtn{background-color:rgb(255, 255,255);border-bottom-left-radius:10px;}"},
    // 3
    {"QGroupBox{font-size:9pt;border: 1px solid rgb(255, 255, 255);border-radius:3px;margin-top:2ex;}",
     "QGroupBox{font-size:9pt;border: 1px solid rgb(255, 255, 255);border-radius: 5px;margin-top: 10px;}",
     "QGroupBox{font-size:9pt;border: 1px solid rgb(255, 255, 255);border-radius: 5px;margin-top: 10px;}"},
    // 4
    {"QGroupBox::title{color: rgb(0, 0, 0);subcontrol-position: top left;left:10px;top:0px;padding:0px;}",
     "QGroupBox::title{color: rgb(0, 0, 0);subcontrol-position: top left;top: -8px;}",
     "QGroupBox::title{color: rgb(0, 0, 0);subcontrol-position: top left;top: -8px;}"},
    // 5
    {"#gbShowPic{background-color: rgb(255, 255, 255);border-radius:8px;}",
     "#gbShowPic{background-color: rgb(255, 255, 255);border-radius:8px;}",
     "#gbShowPic{background-color: rgb(255, 255, 255);border-radius:8px;}"},
    // 6
    {"#wiTitle{background-color:rgb(241, 84, 53);border-top-right-radius:8px;border-top-left-radius:8px;}",
     "#wiTitle{background-color:rgb(255, 255, 255);border-top-right-radius:10px;border-top-left-radius:10px;}",
     "#wiTitle{background-color:rgb(241, 84, 53);font-size:12pt;border-top-right-radius:10px;border-top-left-radius:10px;}"},
    // 7
    {"#laTitleTxt{color:rgb(255,255,255);}",
     "#laTitleTxt{color:rgb(0, 0, 0);}",
     "#laTitleTxt{color:rgb(255,255,255);}"},
    // 8
    {"#tableViewImages{color:black;font-size:9pt;background:transparent; border:0px white;gridline-color:white;}",
     "#tableViewImages{color:#333333;font-size:9pt;background:#F0F2F4;border:0px white;gridline-color:white;}",
     "#tableViewImages{color:#333333;font-size:9pt;background:#F0F2F4;border:0px white;gridline-color:white;}"},
    // 9
    {"#tePageSizePlaten,#textEditPicPath,#teTrayStatus,#lineCartridgesStatus,#lineWorkStatus,#lineErrorStatus,#lineEditScanTime{color:black;background:transparent; border:1px white;}",
     "#tePageSizePlaten,#textEditPicPath,#teTrayStatus,#lineCartridgesStatus,#lineWorkStatus,#lineErrorStatus,#lineEditScanTime{color:black;background: #FFFFFF;border:1px solid #F0F2F4;}",
     "#tePageSizePlaten,#textEditPicPath,#teTrayStatus,#lineCartridgesStatus,#lineWorkStatus,#lineErrorStatus,#lineEditScanTime{color:black;background: #FFFFFF;border:1px solid #F0F2F4;}"},
    // 10
    {"#textEditPicPath{color:black;background:transparent; border:1px solid white;border-color:rgb(255, 255, 255);}",
     nullptr,
     nullptr},
    // 11
    {"#progressBarScan{color:black;background-color:rgb(255, 255, 255);border:1px white;}",
     nullptr,
     nullptr},
    // 12
    {"#progressBarScan:chunk{background-color:rgb(255, 0, 0);}",
     "#progressBarScan:chunk{background-color:rgb(29, 137, 239);}",
     "#progressBarScan:chunk{background-color:rgb(255, 0, 0);}"},
    // 13
    {"#laTitleName{border-image: url(:/ui/red/scanner.png);}",
     "#laTitleName{border-image: url(:/ui/blue/scanner.png);}",
     "#laTitleName{border-image: url(:/ui/red/scanner.png);}"},
    // 14
    {"#btnQuit{border-image: url(:/ui/red/quit.png);}",
     "#btnQuit{border-image: url(:/ui/blue/quit.png);}",
     "#btnQuit{border-image: url(:/ui/red/quit.png);}"},
    // 15
    {"#btnMax{border-image: url(:/ui/red/max.png);}",
     "#btnMax{border-image: url(:/ui/blue/max.png);}",
     "#btnMax{border-image: url(:/ui/red/max.png);}"},
    // 16
    {"#btnMin{border-image: url(:/ui/red/min.png);}",
     "#btnMin{border-image: url(:/ui/blue/min.png);}",
     "#btnMin{border-image: url(:/ui/red/min.png);}"},
    // 17
    {"#laFindTxt{border-color: rgb(255, 255, 255);}",
     "#laFindTxt{border-color: rgb(255, 255, 255);}",
     "#laFindTxt{border-color: rgb(255, 255, 255);}"},
    // 18
    {"#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}",
     "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}",
     "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}"},
    // 19
    {"#laVer{background: transparent;}",
     "#laVer{background: transparent;}",
     "#laVer{background: transparent;}"},
    // 20
    {"#btnSet{border-image: url(:/ui/red/set.png);}",
     "#btnSet{border-image: url(:/ui/blue/set.png);}",
     "#btnSet{border-image: url(:/ui/red/set.png);}"},
    // 21
    {"#btnOpenCfg{border-image: url(:/ui/red/OpenCfg.png);}",
     "#btnOpenCfg{border-image: url(:/ui/blue/OpenCfg.png);}",
     "#btnOpenCfg{border-image: url(:/ui/red/OpenCfg.png);}"},
    // 22
    {"#btnSaveCfg{border-image: url(:/ui/red/saveCfg.png);}",
     "#btnSaveCfg{border-image: url(:/ui/blue/saveCfg.png);}",
     "#btnSaveCfg{border-image: url(:/ui/red/saveCfg.png);}"},
    // 23
    {"#btnSaveFile{border-image: url(:/ui/red/saveFile.png);}",
     "#btnSaveFile{border-image: url(:/ui/blue/saveFile.png);}",
     "#btnSaveFile{border-image: url(:/ui/red/saveFile.png);}"},
    // 24
    {"#btnOfd{border-image: url(:/ui/red/ofd.png);}",
     "#btnOfd{border-image: url(:/ui/blue/ofd-blue.png);color: rgb(255, 255, 255);}",
     "#btnOfd{border-image: url(:/ui/red/ofd.png);}"},
    // 25
    {"#btnOcr{border-image: url(:/ui/red/ofd.png);}",
     "#btnOcr{border-image: url(:/ui/blue/ofd-blue.png);color: rgb(255, 255, 255);}",
     "#btnOcr{border-image: url(:/ui/red/ofd.png);}"},
    // 26
    {"#btnOpenFile{border-image: url(:/ui/red/openPic.png);}",
     "#btnOpenFile{border-image: url(:/ui/blue/openPic.png);}",
     "#btnOpenFile{border-image: url(:/ui/red/openPic.png);}"},
    // 27
    {"#btnDelFiles{border-image: url(:/ui/red/delFiles.png);}",
     "#btnDelFiles{border-image: url(:/ui/blue/delFiles.png);}",
     "#btnDelFiles{border-image: url(:/ui/red/delFiles.png);}"},
    // 28
    {"#btnSet:hover,#btnOpenCfg:hover,#btnSaveCfg:hover,#btnSaveFile:hover,#btnOpenFile:hover,#btnDelFiles:hover,#btnOfd:hover,#btnOcr:hover{background: transparent;}",
     "#btnSet:hover,#btnOpenCfg:hover,#btnSaveCfg:hover,#btnSaveFile:hover,#btnOpenFile:hover,#btnDelFiles:hover,#btnOfd:hover,#btnOcr:hover{background: transparent;}",
     "#btnSet:hover,#btnOpenCfg:hover,#btnSaveCfg:hover,#btnSaveFile:hover,#btnOpenFile:hover,#btnDelFiles:hover,#btnOfd:hover,#btnOcr:hover{background: transparent;}"},
    // 29
    {"#btnSet:hover{border-image: url(:/ui/red/setHover.png);}",
     "#btnSet:hover{border-image: url(:/ui/blue/setHover.png);}",
     "#btnSet:hover{border-image: url(:/ui/red/setHover.png);}"},
    // 30
    {"#btnOpenCfg:hover{border-image: url(:/ui/red/OpenCfgHover.png);}",
     "#btnOpenCfg:hover{border-image: url(:/ui/blue/OpenCfgHover.png);}",
     "#btnOpenCfg:hover{border-image: url(:/ui/red/OpenCfgHover.png);}"},
    // 31
    {"#btnSaveCfg:hover{border-image: url(:/ui/red/saveCfgHover.png);}",
     "#btnSaveCfg:hover{border-image: url(:/ui/blue/saveCfgHover.png);}",
     "#btnSaveCfg:hover{border-image: url(:/ui/red/saveCfgHover.png);}"},
    // 32
    {"#btnSaveFile:hover{border-image: url(:/ui/red/saveFileHover.png);}",
     "#btnSaveFile:hover{border-image: url(:/ui/blue/saveFileHover.png);}",
     "#btnSaveFile:hover{border-image: url(:/ui/red/saveFileHover.png);}"},
    // 33
    {"#btnOpenFile:hover{border-image: url(:/ui/red/openPicHover.png);}",
     "#btnOpenFile:hover{border-image: url(:/ui/blue/openPicHover.png);}",
     "#btnOpenFile:hover{border-image: url(:/ui/red/openPicHover.png);}"},
    // 34
    {"#btnDelFiles:hover{border-image: url(:/ui/red/delFilesHover.png);}",
     "#btnDelFiles:hover{border-image: url(:/ui/blue/delFilesHover.png);}",
     "#btnDelFiles:hover{border-image: url(:/ui/red/delFilesHover.png);}"},
    // 35
    {"#btnOfd:hover{border-image: url(:/ui/red/ofd-new.png);}",
     "#btnOfd:hover{border-image: url(:/ui/blue/ofd-new.png);}",
     "#btnOfd:hover{border-image: url(:/ui/red/ofd-new.png);}"},
    // 36
    {"#btnOcr:hover{border-image: url(:/ui/red/ocr-new.png);}",
     "#btnOcr:hover{border-image: url(:/ui/blue/ocr-new.png);}",
     "#btnOcr:hover{border-image: url(:/ui/red/ocr-new.png);}"},
    // 37
    {"#btnOfd,#btnOcr{font-size:11pt;color: white;text-align: center;padding:2px;}",
     "#btnOfd,#btnOcr{font-size:11pt;color: white;text-align: center;padding:2px;}",
     "#btnOfd,#btnOcr{font-size:11pt;color: white;text-align: center;padding:2px;}"},
    // 38
    {"#btnPicPath:hover{background-color: rgb(179, 200, 192);}",
     "#btnPicPath:hover{background-color: rgb(179, 200, 192);}",
     "#btnPicPath:hover{background-color: rgb(179, 200, 192);}"},
    // 39
    {"#btnPicPath{background-color: rgb(255, 255, 255);border-image: url(:/ui/red/chooseDir-32.png);}",
     "#btnPicPath{border-image: url(:/ui/blue/ChooseDir-48.png);}",
     "#btnPicPath{background-color: rgb(255, 255, 255);border-image: url(:/ui/red/chooseDir-32.png);}"},
    // 40
    {"#btnLeftFlip{border-image: url(:/ui/red/leftFLip-32.png);}",
     "#btnLeftFlip{border-image: url(:/ui/blue/leftFlip.png);}",
     "#btnLeftFlip{border-image: url(:/ui/red/leftFLip-32.png);}"},
    // 41
    {"#btnRIghtFlip{border-image: url(:/ui/red/rightFlip-32.png);}",
     "#btnRIghtFlip{border-image: url(:/ui/blue/RightFlip.png);}",
     "#btnRIghtFlip{border-image: url(:/ui/red/rightFlip-32.png);}"},
    // 42
    {"#btnLeftFlip:hover,#btnRIghtFlip:hover{background-color: rgb(179, 200, 192);}",
     "#btnLeftFlip:hover,#btnRIghtFlip:hover{background-color: rgb(179, 200, 192);}",
     "#btnLeftFlip:hover,#btnRIghtFlip:hover{background-color: rgb(179, 200, 192);}"},
    // 43
    {"#btnScan{}",
     "#btnScan{}",
     "#btnScan{}"},
    // 44
    {"#btnScan:disabled{color:rgb(0, 0, 0);background-image: url(:/ui/red/scanIcon--.png);font-size: 12pt;background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);}",
     "#btnScan:disabled{color:rgb(0, 0, 0);background-image: url(:/ui/red/scanIcon--.png);font-size: 12pt;background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);}",
     "#btnScan:disabled{color:rgb(0, 0, 0);background-image: url(:/ui/red/scanIcon--.png);font-size: 12pt;background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);}"},
    // 45: depends on the language, see scanButtonRule().
    {nullptr, nullptr, nullptr},
    // 46
    {"#btnScan:hover{color:rgb(255, 255, 255);border-color:rgb(226, 41, 17);background-color:rgb(226, 41, 17);}",
     "#btnScan:hover{color:rgb(255, 255, 255);border-color:rgb(241, 84, 53);background-color:rgb(241, 84, 53);}",
     "#btnScan:hover{color:rgb(255, 255, 255);border-color:rgb(226, 41, 17);background-color:rgb(226, 41, 17);}"},
    // 47
    {"#btnCancelScan{font-size: 16px;text-align :center;background-color:rgb(255, 255, 255);color:rgb(226, 41, 17);border: 2px solid;border-color:rgb(226, 41, 17);}",
     "#btnCancelScan{font-size: 16px;text-align :center;color:rgb(29, 137, 239);border: 2px solid;border-color:rgb(29, 137, 239);}",
     "#btnCancelScan{font-size: 16px;text-align :center;padding-center:100px;background-color:rgb(255, 255, 255);color:rgb(226, 41, 17);border: 2px solid;border-color:rgb(226, 41, 17);}"},
    // 48
    {"#btnCancelScan:disabled{color:rgb(0, 0, 0);background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);font-size: 16px;}",
     "#btnCancelScan:disabled{color:rgb(0, 0, 0);background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);font-size: 16px;}",
     "#btnCancelScan:disabled{color:rgb(0, 0, 0);background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);font-size: 16px;}"},
    // 49
    {"#btnScanSet,#btnAbout,#btnClose,#btnPort{background-color:rgb(255, 255, 255);color: rgb(226, 41, 17);border: 2px solid;border-color:rgb(226, 41, 17);}",
     "#btnScanSet,#btnPort,#btnAbout,#btnClose{background-color:rgb(255, 255, 255);color: rgb(29, 137, 239);border: 2px solid;border-color:rgb(29, 137, 239);}",
     "#btnScanSet,#btnPort,#btnAbout,#btnClose{background-color:rgb(255, 255, 255);color: rgb(226, 41, 17);border: 2px solid;border-color:rgb(226, 41, 17);}"},
    // 50
    {"#btnScanSet:hover,#btnPort:hover,#btnAbout:hover,#btnClose:hover,#btnCancelScan:hover{color:rgb(255, 255, 255);background-color:rgb(226, 41, 17);}",
     "#btnScanSet:hover,#btnPort:hover,#btnAbout:hover,#btnClose:hover,#btnCancelScan:hover{color:rgb(255, 255, 255);background-color:rgb(29, 137, 239);}",
     "#btnScanSet:hover,#btnPort:hover,#btnAbout:hover,#btnClose:hover,#btnCancelScan:hover{color:rgb(255, 255, 255);background-color:rgb(226, 41, 17);}"},
    // 51
    {"#btnScanSet:pressed,#btnPort:pressed,#btnAbout:pressed,#btnClose:pressed,#btnCancelScan:pressed{color:rgb(0, 0, 0); background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#FC714D,stop:1#DF202A);}",
     "#btnScanSet:pressed,#btnPort:pressed,#btnAbout:pressed,#btnClose:pressed,#btnCancelScan:pressed{color:rgb(0, 0, 0);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#B4D3F5,stop:1#3690EF);}",
     "#btnScanSet:pressed,#btnPort:pressed,#btnAbout:pressed,#btnClose:pressed,#btnCancelScan:pressed{color:rgb(0, 0, 0);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#FC714D,stop:1#DF202A);}"},
    // 52
    {nullptr,
     "#gbPicAttr1::title{background: #FFFFFF;}",
     "#gbPicAttr1::title{background: #FFFFFF;}"},
};
// clang-format on

// The row of the scan button's main rule.
constexpr int kScanButtonRow = 45;
// Rows whose selectors this build changes.
constexpr int kDisabledScanButtonRow = 44;
// Row numbers count from 1 and match the number comments in kSkinRows. A row inserted or removed
// further up shifts them, and then this constant and its neighbours must be changed too, or
// forThisBuild edits the wrong rule.
constexpr int kFirstBottomButtonRow = 49;
// Inclusive. Rows 49, 50 and 51 are the plain, hover and pressed rules of the bottom buttons, and
// the rows of the table that name #btnPort.
constexpr int kLastBottomButtonRow = 51;

// Declares the same as kScanButtonLeftRedPlain; the two texts differ by one space after "color:",
// which has no meaning in a style sheet.
const char* kScanButtonLeftRed =
    "#btnScan{background-origin: content;background-position: left;background-repeat: "
    "no-repeat;background-color:rgb(241, 84, 53);color:rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(241, 84, 53);}";
// Says where a background image goes but names none. In the main window's rules the picture for
// this button comes from row 44, the disabled state, and that rule sets no position of its own, so
// it relies on the position given here.
const char* kScanButtonCentreBlue =
    "#btnScan{background-origin: content;background-position: center;background-repeat: "
    "no-repeat;background-color:rgb(29, 137, 239);color: rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(29, 137, 239);}";
// Differs from the centred blue rule in background-position alone; a change of colour or size
// belongs in both.
const char* kScanButtonLeftBlue =
    "#btnScan{background-origin: content;background-position: left;background-repeat: "
    "no-repeat;background-color:rgb(29, 137, 239);color: rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(29, 137, 239);}";
// The centred form for the red skin without logo. The red skin with logo has no centred form, so
// scanButtonRule does not look at the language there.
const char* kScanButtonCentreRedPlain =
    "#btnScan{background-origin: content;background-position: center;background-repeat: "
    "no-repeat;background-color:rgb(241, 84, 53);color: rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(241, 84, 53);}";
// Must stay in step with kScanButtonCentreRedPlain, from which it differs in background-position
// alone.
const char* kScanButtonLeftRedPlain =
    "#btnScan{background-origin: content;background-position: left;background-repeat: "
    "no-repeat;background-color:rgb(241, 84, 53);color: rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(241, 84, 53);}";

// The scan button's icon sits on the left in the red skin, and in the other
// two for Russian, whose caption is long; otherwise it is centred.
QString scanButtonRule(int skin, const QString& languageKey) {
    // The whole key is compared, so a longer or differently spelt key counts as not Russian and
    // gets the centred icon.
    const bool russian = languageKey == IS_RUSSIAN_SHOW;
    switch (skin) {
        case kSkinBlue:
            return QString::fromLatin1(russian ? kScanButtonLeftBlue : kScanButtonCentreBlue);
        case kSkinRedLogo:
            return QString::fromLatin1(kScanButtonLeftRed);
        // Reached for kSkinRed: mainSkinRules, which calls this, has already turned away numbers
        // that are none of the three skins.
        default:
            return QString::fromLatin1(russian ? kScanButtonLeftRedPlain
                                               : kScanButtonCentreRedPlain);
    }
}

// This build's form of a rule. The Linux build has no connection chooser:
// its bottom-button rules leave the port button out, and its disabled scan
// button gives the font size in pixels.
QString forThisBuild(int row, QString rule) {
#if KOZU_WINDOWS_BUILD
    // The row matters to the other build alone; this keeps the compiler from warning about an
    // unread parameter. The macro brings its own semicolon.
    Q_UNUSED(row)
#else
    if (row >= kFirstBottomButtonRow && row <= kLastBottomButtonRow) {
        // The order matters. The forms with a state go first: if ",#btnPort" ran first,
        // "#btnScanSet:hover,#btnPort:hover,#btnAbout:hover" would turn into
        // "#btnScanSet:hover:hover,#btnAbout:hover". The last form is for a port button at the end
        // of the list, as in the red row 49: "#btnClose,#btnPort{" becomes "#btnClose{".
        for (const char* port :
             {"#btnPort:hover,", "#btnPort:pressed,", "#btnPort,", ",#btnPort"}) {
            // The comma goes together with the selector. A comma left behind would make an empty
            // selector, and the parser may then refuse the sheet as a whole. A form that does not
            // occur in the rule changes nothing.
            rule.remove(QString::fromLatin1(port));
        }
    } else if (row == kDisabledScanButtonRow) {
        // Matches the text to the letter, including the space after the colon. If row 44 is
        // reworded in the table, this search text has to follow, or the replacement quietly does
        // nothing.
        rule.replace(QStringLiteral("font-size: 12pt"), QStringLiteral("font-size: 16px"));
    }
#endif
    return rule;
}

// --- The settings dialog: one list of rule numbers per skin ------------------

// Every rule of the settings dialog's skins; a skin lists them by number.
QString settingRule(int number) {
    // The numbers are names, not positions: the order in which rules enter a sheet comes from the
    // arrays below. Rules may therefore be shared between skins, and changing a shared one changes
    // the dialog in each skin that lists it. Rules 2, 8, 13, 14, 16 and 21 to 24 are in the lists
    // of the three skins.
    switch (number) {
        // Shared by the blue skin and the red skin without logo; the red skin with logo has rule
        // 31 in its place.
        case 1:
            return QStringLiteral("#wi{background: #F0F2F4;border-radius: 10px;}");
        // Sets size and shape of the tabs for the three skins. The colours of the chosen tab come
        // from rule 3 or 35, whose extra :selected state makes them win wherever they stand in the
        // list.
        case 2:
            return QStringLiteral(
                "QTabBar::tab{font: 10pt;min-width: 220px;min-height: 30px;padding: "
                "2px;border-top-left-radius: 8px;border-top-right-radius: 8px;}");
        // The blue colours of the chosen tab; rule 35 is the red counterpart. White matches a page
        // drawn on white, and the text colour alone carries the skin.
        case 3:
            return QStringLiteral(
                "QTabBar::tab:selected{background-color: rgb(255,255,255);color:rgb(29, 137, "
                "239);}");
        // The red skins use rule 36, which has the same border but no rounded corners.
        case 4:
            return QStringLiteral(
                "#labelView{background-color: rgb(255,255,255);border: 2px solid "
                "#D5E3FB;border-radius: 5px;}");
        // Also listed by the red skin without logo, so that skin shows a picture from the blue
        // folder here. Replacing setUi.png changes two skins.
        case 5:
            return QStringLiteral(
                "#tabScanSet,#tabSysSet,#tabPreSet,#tabScanTest{border-image: "
                "url(:/ui/blue/setUi.png);border-top-left-radius: 8px;border-top-right-radius: "
                "8px;}");
        // Goes with rule 7: white bar, black text. The red pair is 37 and 38, with a red bar and
        // white text. Exchanging just one rule of a pair would spoil the contrast of the title.
        case 6:
            return QStringLiteral(
                "#wiTitle{background-color:rgb(255, 255, "
                "255);border-top-right-radius:10px;border-top-left-radius:10px;}");
        case 7:
            return QStringLiteral("#laTitleTxt{color:rgb(0, 0, 0);}");
        case 8:
            return QStringLiteral("#labelShowText{color:black;}");
        // Rules 9 to 12 set the title picture and the three window buttons of the blue skin; 39 to
        // 42 do the same for the red skins in the same order, with equal file names in the other
        // folder.
        case 9:
            return QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner.png);}");
        case 10:
            return QStringLiteral("#btnQuit{border-image: url(:/ui/blue/quit.png);}");
        case 11:
            return QStringLiteral("#btnMax{border-image: url(:/ui/blue/max.png);}");
        case 12:
            return QStringLiteral("#btnMin{border-image: url(:/ui/blue/min.png);}");
        // A background colour shows through the transparent parts of a button's border image, so
        // one rule serves the pictures of both colours. The extra :hover makes it apply on top of
        // rules 10 to 12 or 40 to 42 without replacing their pictures.
        case 13:
            return QStringLiteral(
                "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}");
        case 14:
            return QStringLiteral("#laFindTxt{border-color: rgb(255, 255, 255);}");
        // The general look of a group box in the blue skin. Rule 17 overrides border, radius and
        // background for the boxes it names, because an id selector outranks a type selector; a
        // box missing from that list keeps the grey border and the 2px radius from here.
        case 15:
            return QStringLiteral(
                "QGroupBox{font-size:9pt;border-radius:2px;border: 1px solid "
                "rgb(240,242,244);background: #FFFFFF;margin-top: 10px;}");
        // Works with the 10px top margin that rules 15, 43 and 54 give the box: the margin leaves
        // a strip above the frame, and the title moves up 8px into it. If one of the two values
        // changes, the other should be looked at as well.
        case 16:
            return QStringLiteral(
                "QGroupBox::title{color: rgb(0, 0, 0);subcontrol-position: top left;top:-8px;}");
        // The texts of the two builds differ in the list of boxes, not in the declarations, so a
        // new group box or a new colour has to be entered in both. The red skins use rule 44 with
        // the same lists.
        case 17:
#if KOZU_WINDOWS_BUILD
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
        // Within one rule the later declaration of a property counts, so the text is blue, not
        // black. The eight buttons listed here appear again in rules 19 and 20 and in the red
        // rules 45 to 47; a button added to the dialog needs its id in those six places.
        case 18:
            return QStringLiteral(
                "#btnScanArgsSet,#btnCancelRoi,#btnClearPreview,#btnGetRoi,#btnGetPreview,#"
                "btnCovertToPdf,#btnClearAllPics,#btnSysSet{color: rgb(0, 0, "
                "0);background-color:rgb(255, 255, 255);color: rgb(29, 137, 239);border: 2px "
                "solid;border-color:rgb(29, 137, 239);}");
        // Must come before rule 20 in a skin's list. A button held down with the mouse is hovered
        // as well, both selectors weigh the same, and the later rule wins.
        case 19:
            return QStringLiteral(
                "#btnScanArgsSet:hover,#btnCancelRoi:hover,#btnClearPreview:hover,#btnGetRoi:hover,"
                "#btnGetPreview:hover,#btnCovertToPdf:hover,#btnClearAllPics:hover,#btnSysSet:"
                "hover{color:rgb(255, 255, 255);background-color:rgb(29, 137, 239);}");
        // Comes after rule 19 in the blue list, so that the gradient replaces the flat hover
        // colour while the button is held.
        case 20:
            return QStringLiteral(
                "#btnScanArgsSet:pressed,#btnCancelRoi:pressed,#btnClearPreview:pressed,#btnGetRoi:"
                "pressed,#btnGetPreview:pressed,#btnCovertToPdf:pressed,#btnClearAllPics:pressed,#"
                "btnSysSet:pressed{color:rgb(255, 255, 255);background: "
                "qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#B4D3F5,stop:1#3690EF);}");
        // Covers the four preview buttons out of the eight in rule 18. The other four have no
        // disabled look of their own and keep the plain colours. The red skins list this rule too,
        // so their disabled preview buttons are pale blue. It stands after the hover and pressed
        // rules and so wins over them at equal weight.
        case 21:
            return QStringLiteral(
                "#btnCancelRoi:disabled,#btnClearPreview:disabled,#btnGetRoi:disabled,#"
                "btnGetPreview:disabled{color:rgb(0, 0, 0);background-color:rgb(213, 227, 251);}");
        // Rules 22 to 24 belong together. Once the box has a border from the sheet, Qt draws it
        // from the sheet instead of the native style, so the position and width of both arrow
        // buttons are given as well.
        case 22:
            return QStringLiteral("#spPicCounts{min-width:70px;max-width:190px;border:1px solid;}");
        case 23:
            return QStringLiteral(
                "#spPicCounts::down-button{subcontrol-position: bottom right;width: 25px;}");
        case 24:
            return QStringLiteral(
                "#spPicCounts::up-button{subcontrol-position: top right;width: 25px;}");
        // combobox-popup:0 makes Qt open a scrolling list instead of a menu-like popup laid over
        // the box, which is what the list rules 28 to 30 are shaped for. The red counterparts are
        // rule 48 with logo and rule 55 without.
        case 25:
            return QStringLiteral(
                "QComboBox{border:1px;border-top-left-radius:8px;border-top-right-radius:8px;"
                "padding:1px 18px 1px 3px;background: "
                "#F0F2F4;min-width:120px;combobox-popup:0;font-size:10pt;}");
        // Places the arrow area inside the padding at the right edge. A drop-down styled by a
        // sheet loses the native arrow, so the picture has to be named; rule 49 names the red one.
        case 26:
            return QStringLiteral(
                "QComboBox::drop-down{subcontrol-origin: padding;subcontrol-position: top "
                "right;width:30px;image: url(:/ui/blue/arrows32.png);}");
        case 27:
            return QStringLiteral("QComboBox::drop-down:hover{background: rgb(29, 137, 239);}");
        // Reaches the opened list of the combo boxes inside this one group. The selection
        // background is white like the list itself, so the current entry is marked by its blue
        // text alone; dropping selection-color would make it look like the rest. The minimum
        // height of 200px holds for this group, against 120px in rules 29 and 30.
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
        // Two complete selectors joined by a comma. The group name has to be repeated in the
        // second half: "#gBLanSet QComboBox,QAbstractItemView" would style lists outside these
        // groups too.
        case 30:
            return QStringLiteral(
                "#gBLanSet QComboBox QAbstractItemView,#gbSkin QComboBox "
                "QAbstractItemView{background-color: rgb(255, 255, 255);selection-color: rgb(29, "
                "137, 239);min-height:120px;selection-background-color:rgb(255, 255, 255);}");
        // Rules 31 and 32 are used by the red skin with logo alone. They give the window and its
        // pages pictures where the red skin without logo takes rules 1 and 5.
        case 31:
            return QStringLiteral(
                "#wi{border-image: url(:/ui/red/setUiMain.png);border-top-left-radius: "
                "8px;border-top-right-radius: 8px;}");
        case 32:
            return QStringLiteral(
                "#tabScanSet,#tabSysSet,#tabPreSet,#tabScanTest{border-image: "
                "url(:/ui/red/setUiTable.png);border-top-left-radius: 8px;border-top-right-radius: "
                "8px;}");
        // Rules 33 and 34 are in both red lists and have no blue counterpart: the blue list does
        // not style check boxes, which keep the look of the widget style there.
        case 33:
            return QStringLiteral(
                "QCheckBox:indicator{width: 15px;height: 15px;background-color: rgb(255, 255, "
                "255);border: 1px solid rgb(204,204,204);border-radius:2px;}");
        // The extra :checked lets this win over rule 33. The size of 15px is not repeated, since
        // it still applies from there.
        case 34:
            return QStringLiteral(
                "QCheckBox:indicator:checked{background-color: rgb(241, 84, 53);image: "
                "url(:/ui/red/check-red-1-7.png);border: 1px solid rgb(241, 84, "
                "53);border-radius:2px}");
        case 35:
            return QStringLiteral(
                "QTabBar::tab:selected{background-color: rgb(255,255,255);color:rgb(241, 84, "
                "53);}");
        case 36:
            return QStringLiteral(
                "#labelView{background-color: rgb(255, 255, 255);border: 2px solid #D5E3FB;}");
        case 37:
            return QStringLiteral(
                "#wiTitle{background-color:rgb(241, 84, "
                "53);border-top-right-radius:10px;border-top-left-radius:10px;}");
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
        // The general group box of the red skin with logo. Rule 44 then makes the named boxes
        // transparent, so that the page picture of rule 32 shows through them; boxes without an
        // entry there stay white.
        case 43:
            return QStringLiteral(
                "QGroupBox{font-size:9pt;border: 1px solid rgb(255, 255, 255);border-radius: "
                "5px;background-color: rgb(255, 255, 255);margin-top: 10px;}");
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
        // The red form of rule 18, with the same eight buttons. As there, the second colour
        // declaration decides, so the text is red.
        case 45:
            return QStringLiteral(
                "#btnScanArgsSet,#btnCancelRoi,#btnClearPreview,#btnGetRoi,#btnGetPreview,#"
                "btnCovertToPdf,#btnClearAllPics,#btnSysSet{color: rgb(0, 0, "
                "0);background-color:rgb(255, 255, 255);color: rgb(226, 41, 17);border: 2px "
                "solid;border-color:rgb(226, 41, 17);}");
        // Precedes rule 47 in both red lists for the same reason as 19 precedes 20: at equal
        // weight the pressed rule has to come later.
        case 46:
            return QStringLiteral(
                "#btnScanArgsSet:hover,#btnCancelRoi:hover,#btnClearPreview:hover,#btnGetRoi:hover,"
                "#btnGetPreview:hover,#btnCovertToPdf:hover,#btnClearAllPics:hover,#btnSysSet:"
                "hover{color:rgb(255, 255, 255);background-color:rgb(226, 41, 17);}");
        case 47:
            return QStringLiteral(
                "#btnScanArgsSet:pressed,#btnCancelRoi:pressed,#btnClearPreview:pressed,#btnGetRoi:"
                "pressed,#btnGetPreview:pressed,#btnCovertToPdf:pressed,#btnClearAllPics:pressed,#"
                "btnSysSet:pressed{color:rgb(255, 255, 255);background: "
                "qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#FC714D,stop:1#DF202A);}");
        case 48:
            return QStringLiteral(
                "QComboBox{border:1px;background-color: rgb(255, 255, "
                "255);border-top-left-radius:8px;border-top-right-radius:8px;padding:1px 18px 1px "
                "3px;min-width:120px;combobox-popup:0;font-size:10pt;}");
        case 49:
            return QStringLiteral(
                "QComboBox::drop-down{subcontrol-origin: padding;subcontrol-position: top "
                "right;width:30px;image: url(:/ui/red/arrows3.png);}");
        // Rules 50 to 53 use rgb(255, 85, 0) for combo boxes, a different red from that of the
        // buttons in rule 45 and of the title bar in rule 37. Searching for one of these values
        // does not find the others.
        case 50:
            return QStringLiteral("QComboBox::drop-down:hover{background: rgb(255, 85, 0);}");
        // The red form of rule 28, with the same white selection background, so here too the text
        // colour alone marks the current entry. Rules 52 and 53 follow 29 and 30 in the same way.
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
        case 54:
            return QStringLiteral(
                "QGroupBox{font-size:9pt;;border: 1px solid rgb(255, 255, 255);border-radius: "
                "5px;background-color: rgb(255, 255, 255);margin-top: 10px;}");
        // Rule 48 plus "width: 120px", listed by the red skin without logo. Other changes to the
        // combo box of one red skin have to be repeated in the other rule.
        case 55:
            return QStringLiteral(
                "QComboBox{border:1px;width: 120px;background-color: rgb(255, 255, "
                "255);border-top-left-radius:8px;border-top-right-radius:8px;padding:1px 18px 1px "
                "3px;min-width:120px;combobox-popup:0;font-size:10pt;}");
        // A number without a case gives an empty string. Joined into a sheet it leaves no trace,
        // so a mistyped number in an array shows up just as a missing style, without an error.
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

// Keeps the order of the numbers, which thereby becomes the order of the rules in the sheet; of
// two rules with equal weight the later one wins. N is taken from the array, so lists of 30 and 32
// numbers go through the same code.
template <std::size_t N>
QStringList rulesOf(const std::array<int, N>& numbers) {
    QStringList list;
    // reserve() takes a signed count in Qt 5, hence the cast. It saves regrowing the list and does
    // not change its content.
    list.reserve(static_cast<int>(N));
    for (const int number : numbers) {
        list << settingRule(number);
    }
    return list;
}

// --- The smaller windows -----------------------------------------------------

// The about box: the blue skin's rules; the red skin without logo replaces three of them.
struct AboutRules {
    // The default values are the blue sheet, so a freshly made AboutRules is complete, and a
    // variant assigns just what differs. This picture is not replaced by aboutRedSheet, so the red
    // box shows it as well.
    QString body =
        QStringLiteral("#wgMsg{border-image: url(:/ui/blue/aboutUi.png);border-radius: 8px;}");
    QString title = QStringLiteral(
        "#wiTitle{background-color:rgb(255, 255, 255);border-top-right-radius:8px;"
        "border-top-left-radius:8px;}");
    // Also kept by the red variant: the title text is black on the red bar there, unlike the white
    // text of the red main window.
    QString titleText = QStringLiteral("#laTitleTxt{color:rgb(0, 0, 0);}");
    QString quit = QStringLiteral("#btnQuit{border-image: url(:/ui/blue/quit.png);}");
    QString titleIcon = QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner.png);}");
    QString findText = QStringLiteral("#laFindTxt{border-color: rgb(255, 255, 255);}");
    // Has one pseudo-state more than the quit rule, so it adds the background while hovered and
    // leaves the picture of that rule in place.
    QString hover = QStringLiteral(
        "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}");

    QString joined() const {
        // A field added to the struct has to be added here too, or its rule does not reach the
        // sheet.
        return body + title + titleText + quit + titleIcon + findText + hover;
    }
};

// Starts from the blue defaults and exchanges the title bar, the quit picture and the title
// picture. Fields not named here stay blue, so a later change to a default value reaches this skin
// as well.
QString aboutRedSheet() {
    AboutRules rules;
    rules.title = QStringLiteral(
        "#wiTitle{background-color:rgb(241, 84, 53);border-top-right-radius:8px;"
        "border-top-left-radius:8px;}");
    rules.quit = QStringLiteral("#btnQuit{border-image: url(:/ui/red/quit.png);}");
    rules.titleIcon = QStringLiteral("#laTitleName{border-image: url(:/ui/red/scanner.png);}");
    return rules.joined();
}

// The device list: its five text buttons share their rules.
const QString kTextButtons =
    QStringLiteral("#btnClearDevice,#btnFindDevice,#btnNewIp,#btnClearLastDevice,#btnChoose");

// The five text buttons in one state ("" for the plain state).
QString textButtonsRule(const QString& state, const QString& body) {
    // A pseudo-state belongs to the one selector it follows, so the list is split and the state
    // appended to each part. With ":hover" the result starts
    // "#btnClearDevice:hover,#btnFindDevice:hover,"; adding it once at the end would leave the
    // first four buttons styled whether hovered or not.
    QStringList selectors = kTextButtons.split(QLatin1Char(','));
    for (QString& selector : selectors) {
        selector += state;
    }
    // `body` is the bare declarations; the braces are added here, and a caller that brought its
    // own would break the sheet.
    return selectors.join(QLatin1Char(',')) + QLatin1Char('{') + body + QLatin1Char('}');
}

// The device list in the blue skin. Three calls of textButtonsRule give the buttons their plain,
// hovered and pressed looks, so a new text button needs its id in kTextButtons and nowhere else
// for these states.
QStringList deviceListBlueRules() {
    // The pressed rule follows the hover rule and wins over it at equal weight. It sets nothing
    // but the background, so the white text and the 10pt size of the hover rule stay while the
    // pointer is on the button. The disabled rule of the search button comes after both.
    return {
        QStringLiteral("#wi{background:#F0F2F4;border-radius:10px;}"),
        QStringLiteral("#wiTitle{background-color:rgb(255, 255, 255);"
                       "border-top-left-radius:10px;border-top-right-radius:10px;}"),
        QStringLiteral("#laTitleTxt{color:rgb(0, 0, 0);}"),
        QStringLiteral("#laVersion{color:rgb(0, 0, 0);}"),
        textButtonsRule(QString(),
                        QStringLiteral("background-color:rgb(255, 255, 255);color:rgb(29, 137, "
                                       "239);border:2px solid rgb(29, 137, 239);border-radius:"
                                       "5px;min-height:30px;padding:0 8px;")),
        textButtonsRule(QStringLiteral(":hover"),
                        QStringLiteral("background-color:rgb(29, 137, 239);color:rgb(255, 255, "
                                       "255);font-size:10pt;")),
        textButtonsRule(QStringLiteral(":pressed"),
                        QStringLiteral("background-color:qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                       "stop:0 #B4D3F5, stop:1 #3690EF);")),
        QStringLiteral("#tableView{border:1px solid white;border-radius:4px;background-color:"
                       "transparent;selection-background-color:rgb(29, 137, 239);}"),
        QStringLiteral("#btnFindDevice:disabled{background-color:rgb(154, 146, 143);color:rgb("
                       "255, 255, 255);border-color:rgb(154, 146, 143);}"),
        QStringLiteral("#laTitleName{border-image:url(:/ui/blue/scanner.png);}"),
        QStringLiteral("#btnQuit{border-image:url(:/ui/blue/quit.png);}"),
        QStringLiteral("#btnMax{border-image:url(:/ui/blue/max.png);}"),
        QStringLiteral("#btnMin{border-image:url(:/ui/blue/min.png);}"),
        QStringLiteral("#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, "
                       "192);}"),
    };
}

// The red skins; with the maker's logo the panel shows its picture and the
// title buttons light up on hover.
QStringList deviceListRedRules(bool withLogo) {
    // Gathered in steps and not returned as one list, because the first and the last rule depend
    // on the logo.
    QStringList rules;
    rules << (withLogo ? QStringLiteral(
                             "#wi{border-image:url(:/ui/red/new/listDeviceUi.png);border-radius:"
                             "10px;}")
                       : QStringLiteral("#wi{background:#F0F2F4;border-radius:10px;}"));
    // Common to both red skins. The selected table row is white with red text, whereas the blue
    // skin fills it with blue; selection-color is therefore needed here and absent there. The
    // hover rule sets no font size, so a hovered button keeps its size, unlike in the blue skin.
    rules << QStringLiteral(
                 "#wiTitle{background-color:rgb(241, 84, 53);border-top-left-radius:10px;"
                 "border-top-right-radius:10px;}")
          << QStringLiteral("#laTitleTxt{color:rgb(255, 255, 255);}")
          << QStringLiteral("#laVersion{color:rgb(226, 41, 17);}")
          << textButtonsRule(QString(),
                             QStringLiteral("background-color:rgb(255, 255, 255);color:rgb(226, "
                                            "41, 17);border:2px solid rgb(226, 41, 17);"
                                            "border-radius:5px;min-height:30px;padding:0 8px;"))
          << textButtonsRule(QStringLiteral(":hover"),
                             QStringLiteral("background-color:rgb(226, 41, 17);color:rgb(255, "
                                            "255, 255);"))
          << textButtonsRule(QStringLiteral(":pressed"),
                             QStringLiteral("background-color:qlineargradient(x1:0, y1:0, x2:1, "
                                            "y2:0, stop:0 #FC714D, stop:1 #DF202A);"))
          << QStringLiteral(
                 "#tableView{border:3px solid white;border-radius:4px;background-color:"
                 "transparent;selection-color:rgb(255, 0, 0);selection-background-color:rgb(255, "
                 "255, 255);}")
          << QStringLiteral(
                 "#btnFindDevice:disabled{background-color:rgb(154, 146, 143);color:rgb("
                 "255, 255, 255);border-color:rgb(154, 146, 143);}")
          << QStringLiteral("#laTitleName{border-image:url(:/ui/red/scanner.png);}")
          << QStringLiteral("#btnQuit{border-image:url(:/ui/red/quit.png);}")
          << QStringLiteral("#btnMax{border-image:url(:/ui/red/max.png);}")
          << QStringLiteral("#btnMin{border-image:url(:/ui/red/min.png);}");
    // The lighting needs no counterpart for the other case: without this rule the title buttons
    // simply keep their plain pictures when hovered.
    if (withLogo) {
        rules << QStringLiteral(
            "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}");
    }
    return rules;
}

// The searching window. Blue skin: set on the window; the panel's own sheet
// is emptied.
QString searchBlueSheet() {
    // A sheet set on a widget covers that widget and its descendants, so #widget matches the panel
    // whether the sheet sits on the window, as here, or on the panel itself, as with the red
    // sheet.
    return QStringLiteral("#widget{background:#F0F2F4;border-radius:10px;}") +
           QStringLiteral(
               "#wiTitle{background-color:#FFFFFF;border-top-left-radius:10px;"
               "border-top-right-radius:10px;}") +
           QStringLiteral("#laTitleName{border-image:url(:/ui/blue/scanner.png);}") +
           QStringLiteral("#laFindUi{border-image:url(:/ui/blue/findDevices.png);}");
}

// Red skin without the maker's logo: set on the panel.
QString searchRedSheet() {
    // The panel picture comes from the blue folder although the skin is red; the title and search
    // pictures come from the red one. The bar is pure rgb(255, 0, 0), not the rgb(241, 84, 53)
    // that the red title bars of the other windows have.
    return QStringLiteral(
               "#widget{border-image:url(:/ui/blue/findUi.png);border-radius:10px;"
               "border:2px solid rgb(213, 213, 213);}") +
           QStringLiteral(
               "#wiTitle{background-color:rgb(255, 0, 0);border-top-left-radius:10px;"
               "border-top-right-radius:10px;}") +
           QStringLiteral("#laTitleName{border-image:url(:/ui/red/scanner.png);}") +
           QStringLiteral("#laFindUi{border-image:url(:/ui/red/findDevices.png);}");
}

// The identity-card tips.
const char* const kPanelGrey = "#wi{background-color:#F0F2F4;border-radius:10px;}";
// Used by the red skin with logo. The red skin without logo takes kPanelGrey, like the blue one.
const char* const kPanelRed =
    "#wi{border-image:url(:/ui/red/new/listDeviceUi.png);border-radius:10px;}";
// The bar of the blue skin, readable together with the black title text that scanTipsBlueSheet
// sets.
const char* const kTitleWhite =
    "#wiTitle{background-color:#FFFFFF;border-top-left-radius:10px;border-top-right-radius:10px;}";
// The bar of both red skins, which pair it with white title text.
const char* const kTitleRed =
    "#wiTitle{background-color:rgb(241, 84, 53);border-top-left-radius:10px;"
    "border-top-right-radius:10px;}";
// Added to the blue and the red sheets alike, after the hover and pressed rules, so that grey wins
// if states coincide. It has no border width or style, because the plain #btnExit rule of each
// sheet already gives a 2px solid border.
const char* const kButtonDisabled =
    "#btnExit:disabled{color:rgb(0, 0, 0);font-size:10pt;background-color:rgb(154, 146, 143);"
    "border-color:rgb(154, 146, 143);}";

// Built from the shared constants and the blue parts. fromLatin1 suffices, since the constants
// hold nothing but ASCII.
QString scanTipsBlueSheet() {
    return QString::fromLatin1(kPanelGrey) + QString::fromLatin1(kTitleWhite) +
           QStringLiteral(
               "#laTitleTxt{color:black;}"
               "#label{color:black;font-size:15pt;}"
               "#btnExit{background-color:white;color:rgb(29, 137, 239);"
               "border:2px solid rgb(29, 137, 239);}"
               "#btnExit:hover{color:white;font-size:10pt;"
               "background-color:rgb(29, 137, 239);}"
               "#btnExit:pressed{color:white;background:qlineargradient(x1:0,y1:0,"
               "x2:1,y2:0,stop:0 #B4D3F5,stop:1 #3690EF);}") +
           QString::fromLatin1(kButtonDisabled) +
           QStringLiteral("#laTitleName{border-image:url(:/ui/blue/scanner.png);}");
}

// Expects one of the two red skins, which skinSheet checks before the call. The tests here ask for
// the logo skin alone, so another number would be drawn as the red skin without logo.
QString scanTipsRedSheet(int skin) {
    QString sheet = QString::fromLatin1(skin == kSkinRedLogo ? kPanelRed : kPanelGrey) +
                    QString::fromLatin1(kTitleRed);
    // With logo the message is 20pt and the title 12pt; without it the message is 15pt and the
    // title size is left to the window's font.
    sheet += skin == kSkinRedLogo ? QStringLiteral(
                                        "#laTitleTxt{color:white;font-size:12pt;}"
                                        "#label{color:black;font-size:20pt;}")
                                  : QStringLiteral(
                                        "#laTitleTxt{color:white;}"
                                        "#label{color:black;font-size:15pt;}");
    // Shared by both red skins. The pressed text is black, while the blue sheet keeps it white.
    sheet += QStringLiteral(
        "#btnExit{background-color:white;color:rgb(226, 41, 17);"
        "border:2px solid rgb(226, 41, 17);}"
        "#btnExit:hover{color:white;font-size:10pt;background-color:rgb(226, 41, 17);}"
        "#btnExit:pressed{color:black;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
        "stop:0 #FC714D,stop:1 #DF202A);}");
    sheet += QString::fromLatin1(kButtonDisabled);
    // The red skin without logo gets no rule for the title picture, so the sheet leaves that label
    // as the form made it.
    if (skin == kSkinRedLogo) {
        sheet += QStringLiteral("#laTitleName{border-image:url(:/ui/red/scanner.png);}");
    }
    return sheet;
}

// The push-scan result window.
#if KOZU_WINDOWS_BUILD
const char* const kPushResultBlueBackground = ":/ui/blue/listUi.png";
#else
// Goes into the blue sheet at %1. The red sheet names listUi.png directly and so has the same
// background in both builds.
const char* const kPushResultBlueBackground = ":/ui/blue/listDeviceUi.png";
#endif

// The picture is the one part that depends on the build, so it is filled in by arg() and the rest
// of the sheet is written once.
QString pushResultBlueSheet() {
    // arg() replaces the lowest-numbered place marker it finds. A percent sign followed by a digit
    // must not be added elsewhere in this text, or it could be replaced too.
    return QStringLiteral(
               "#formShowPushScanRet,#tePushFilePaths{border-radius:8px;}"
               "#formShowPushScanRet{border-image:url(%1);}"
               "#btnExit{background-color:white;color:rgb(29,137,239);"
               "border:2px solid rgb(29,137,239);}"
               "#btnExit:hover{color:white;background-color:rgb(29,137,239);}"
               "#btnExit:pressed{color:white;background-color:qlineargradient("
               "x1:0,y1:0,x2:1,y2:0,stop:0 #B4D3F5,stop:1 #3690EF);}"
               "#wiTitle{background-color:rgb(255,255,255);"
               "border-top-left-radius:8px;border-top-right-radius:8px;}"
               "#laTitleName{border-image:url(:/ui/blue/scanner-16.png);}"
               "#btnQuit{border-image:url(:/ui/blue/quit-16.png);}"
               "#btnMax{border-image:url(:/ui/blue/max-16.png);}"
               "#btnMin{border-image:url(:/ui/blue/min-16.png);}"
               "#btnQuit:hover,#btnMax:hover,#btnMin:hover{"
               "background-color:rgb(179,200,192);}"
               "#laFindTxt{border-color:white;}")
        .arg(QLatin1String(kPushResultBlueBackground));
}

// Not a mere recolouring of the blue sheet: it adds white title text, which the red bar needs, and
// has no hover rule for the three title buttons.
QString pushResultRedSheet() {
    return QStringLiteral(
        "#formShowPushScanRet,#tePushFilePaths{border-radius:8px;}"
        "#formShowPushScanRet{border-image:url(:/ui/blue/listUi.png);}"
        "#btnExit{background-color:white;color:rgb(226,41,17);"
        "border:2px solid rgb(226,41,17);}"
        "#btnExit:hover{color:white;background-color:rgb(226,41,17);}"
        "#btnExit:pressed{color:black;background-color:qlineargradient("
        "x1:0,y1:0,x2:1,y2:0,stop:0 #FC714D,stop:1 #DF202A);}"
        "#laTitleTxt{color:white;}"
        "#wiTitle{background-color:rgb(241,84,53);"
        "border-top-left-radius:8px;border-top-right-radius:8px;}"
        "#laTitleName{border-image:url(:/ui/red/scanner-16.png);}"
        "#btnQuit{border-image:url(:/ui/red/quit-16.png);}"
        "#btnMax{border-image:url(:/ui/red/max-16.png);}"
        "#btnMin{border-image:url(:/ui/red/min-16.png);}"
        "#laFindTxt{border-color:white;}");
}

// --- The plain look ----------------------------------------------------------

// The main window's plain group boxes and scan button.
const QString kPlainGroupSheet = QStringLiteral(
    "QGroupBox{border: 1px solid;border-color: rgb(142, 169, 219);border-radius: 5px;margin-top: "
    "10px;}"
    "QGroupBox:title{font-size: 10px;color: rgb(142, 169, 219);subcontrol-position: top "
    "center;top: -10px;}");
// The selectors name the type, not an id, so the rules reach each push button at or below the
// widget that gets the sheet. Hover, checked and pressed share one look; as that rule comes last,
// its white background and 8px radius win over an equally weighted disabled rule when both match.
const QString kPlainScanButtonSheet = QStringLiteral(
    "QPushButton{background-color: rgb(142,169,219);border: 1px solid;border-color: rgb(142, "
    "169, 219);border-radius: 3px;}"
    "QPushButton:disabled{border: 1px solid #f2f3f5;border-radius: 5px;color: "
    "#86909c;background-color:rgb(255,255,255);}"
    "QPushButton:hover,QPushButton:checked,QPushButton:pressed{background-color:rgb(255,255,"
    "255);border-radius: 8px;}");

// The settings dialog's plain pages and buttons.
QStringList settingsPlainRules() {
    // Type selectors throughout, so a whole page takes this look, labels included, which get a
    // frame as well. The note inside the push-button rule is a comment within the style sheet
    // itself; it is part of the string and the parser skips it. As in the scan button's plain
    // sheet, the disabled rule stands before the one for hover, checked and pressed.
    return {
        QStringLiteral(
            "QGroupBox{border: 1px solid;border-color: rgb(142, 169, 219);border-radius: "
            "5px;margin-top: 10px;}"),
        QStringLiteral("QGroupBox:title{font-size: 7pt;color: rgb(142, 169, "
                       "219);subcontrol-position: top center;top: -10px;}"),
        QStringLiteral("QLabel{border: 1px solid ;border-color: rgb(142, 169, 219);border-radius: "
                       "5px;color:black;}"),
        QStringLiteral("QLineEdit{selection-background-color:rgb(142, 169, 219);border: 1px "
                       "solid;border-radius: 3px;}"),
        QStringLiteral("QLineEdit:hover{border-color:rgb(142, 169, 219);}"),
        QStringLiteral("QLineEdit:focus{border-color:rgb(142, 169, 219);}"),
        QStringLiteral("QPushButton{color: #000000;/*文字颜色*/background-color:rgb(142,169,219);"
                       "border: 1px solid;border-color: rgb(142, 169, 219);border-radius: 3px;}"),
        QStringLiteral("QPushButton:disabled{border: 1px solid #f2f3f5;border-radius: 5px;color: "
                       "#86909c;background-color: #f2f3f5;}"),
        QStringLiteral(
            "QPushButton:hover,QPushButton:checked,QPushButton:pressed{background-color: "
            "rgb(255,255,255);border-radius: 8px;}"),
    };
}

// Russian button texts are longer: the preview buttons may grow in height.
const QString kRussianButtonRule =
    QStringLiteral("QPushButton{max-height: 80px;min-height: 40px;}");

// The device list's plain table.
const QString kPlainTableSheet = QStringLiteral(
    "QTableView{background-color:rgb(255, 255, 255);border:2px solid rgb(142, 169, "
    "219);border-radius:2px;selection-background-color:rgb(142, 169, 219);}"
    "QGroupBox{border-color:rgb(142, 169, 219);}");

// The searching window's plain panel.
const QString kPlainPanelSheet = QStringLiteral("background-color: rgb(255, 255, 255);");

// The about box's plain window.
const QString kPlainAboutSheet = QStringLiteral("background-color:white;");

}  // namespace

// Walks the table once and gives the rules of one skin in table order, which is their order in the
// sheet. The red skin with logo gets 51 rules (row 52 is null), the other two get 50 (rows 10 and
// 11 are null). A position in the result is therefore not a row number.
QStringList mainSkinRules(int skin, const QString& languageKey) {
    // Checked up front, because the choice of column below takes anything that is neither blue nor
    // the logo skin for the third skin.
    if (skin != kSkinBlue && skin != kSkinRedLogo && skin != kSkinRed) {
        return {};
    }
    QStringList rules;
    int row = 0;
    for (const SkinRow& cells : kSkinRows) {
        // Raised before the first use, so rows count from 1, and before the `continue`, so the
        // scan button's row is counted as well.
        ++row;
        // Has to come before the null test: the cells of row 45 are null in each column, and the
        // button's main rule would be dropped without a word.
        if (row == kScanButtonRow) {
            rules << scanButtonRule(skin, languageKey);
            continue;
        }
        const char* cell = skin == kSkinBlue      ? cells.blue
                           : skin == kSkinRedLogo ? cells.red
                                                  : cells.redPlain;
        // Null means that the skin has no such rule, which is different from an empty rule such as
        // row 43: that one is passed on as it is.
        if (cell != nullptr) {
            // The row goes along because the changes for a build depend on the position in the
            // table, not on the text of the rule.
            rules << forThisBuild(row, QString::fromLatin1(cell));
        }
    }
    return rules;
}

// Gives 30 rules for blue and 32 for either red skin. An unknown number gives an empty list, as in
// mainSkinRules, and so an empty sheet.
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

// The one entry to the skins' sheets. `languageKey` matters for the main window alone, where it
// places the scan button's icon; the other windows ignore it. An empty result means that the skin
// has no sheet for that window, and setting it removes the widget's own sheet.
QString skinSheet(SkinnedWindow window, int skin, const QString& languageKey) {
    switch (window) {
        case SkinnedWindow::Main:
            // Joined with an empty separator, which works because a rule ends with its own closing
            // brace.
            return mainSkinRules(skin, languageKey).join(QString());
        case SkinnedWindow::Settings:
            return settingSkinRules(skin).join(QString());
        case SkinnedWindow::About:
            // The red skin with logo gives an empty string here, as it does for the search and
            // push-scan windows below, the same as an unknown number would.
            return skin == kSkinBlue  ? AboutRules().joined()
                   : skin == kSkinRed ? aboutRedSheet()
                                      : QString();
        // The exception among the windows: there is no check for an unknown skin. A number that is
        // neither blue nor the logo skin gets the red sheet without logo, not an empty one.
        case SkinnedWindow::DeviceList:
            return skin == kSkinBlue ? deviceListBlueRules().join(QString())
                                     : deviceListRedRules(skin == kSkinRedLogo).join(QString());
        case SkinnedWindow::Search:
            return skin == kSkinBlue  ? searchBlueSheet()
                   : skin == kSkinRed ? searchRedSheet()
                                      : QString();
        // Both red skins share one builder, which needs the number to tell them apart; unknown
        // numbers are stopped here.
        case SkinnedWindow::ScanTips:
            return skin == kSkinBlue                          ? scanTipsBlueSheet()
                   : skin == kSkinRedLogo || skin == kSkinRed ? scanTipsRedSheet(skin)
                                                              : QString();
        case SkinnedWindow::PushScanResult:
            return skin == kSkinBlue  ? pushResultBlueSheet()
                   : skin == kSkinRed ? pushResultRedSheet()
                                      : QString();
    }
    // Reached for a value outside the enumeration. The switch has no default, so that compilers
    // can warn when a new window has no case.
    return QString();
}

// The sheets of the plain look, which depend neither on a skin nor on a language key: the caller
// decides when the Russian button rule is wanted and asks for it by name.
QString plainSheet(PlainSheet part) {
    switch (part) {
        case PlainSheet::MainGroupBox:
            return kPlainGroupSheet;
        case PlainSheet::MainScanButton:
            return kPlainScanButtonSheet;
        case PlainSheet::SettingsPage:
            // The page is the one plain part kept as a list of rules; it is joined here like the
            // skins' lists.
            return settingsPlainRules().join(QString());
        case PlainSheet::SettingsRussianButton:
            return kRussianButtonRule;
        case PlainSheet::DeviceListTable:
            return kPlainTableSheet;
        case PlainSheet::SearchPanel:
            // Has a declaration but no selector. Qt applies such a sheet to the widget it is set
            // on and to the widgets inside it, so children turn white too unless they have a sheet
            // of their own.
            return kPlainPanelSheet;
        case PlainSheet::AboutWindow:
            // Also without a selector, so it spreads to the child widgets in the same way as the
            // search panel's sheet.
            return kPlainAboutSheet;
    }
    return QString();
}

}  // namespace kozu::scanner
