// The main window's skin style sheets: one table of rules, a column per skin,
// joined without separator and set on the whole window.

#include "mainwindowskin.h"

#include "kozuscanconst.h"
#include "settingskin.h"

namespace kozu::scanner {
namespace {

// One rule of each skin; null where the skin has no such rule.
struct SkinRow {
    // Used for kSkinRedLogo, the skin whose first row paints a picture behind the window. Null in
    // row 52, so this skin ends up with 51 rules.
    const char* red;
    // Used for kSkinBlue. Null in rows 10 and 11, so this skin ends up with 50 rules. Its progress
    // bar still gets the chunk colour of row 12.
    const char* blue;
    // Used for kSkinRed. Its shapes mostly follow the blue column and its colours and pictures the
    // red one, so a change to either neighbour may have to be repeated here. Null in rows 10 and
    // 11, like blue.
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
// Row numbers count from 1, as the comments in the table do. Inserting or deleting a table row
// above these shifts them, and the constants must move along, or the port button is taken out of
// the wrong rules.
constexpr int kFirstBottomButtonRow = 49;
// Inclusive. Rows 49, 50 and 51 hold the plain, hover and pressed looks, and each lists the port
// button among its selectors in every skin.
constexpr int kLastBottomButtonRow = 51;

// The only form for this skin, so no language check is needed. It places a background picture but
// names none itself. The rule has no pseudo-state, which makes the disabled and hover rules of
// rows 44 and 46 more specific: they win for the properties they set, even though row 44 is joined
// earlier.
const char* kScanButtonLeftRed =
    "#btnScan{background-origin: content;background-position: left;background-repeat: "
    "no-repeat;background-color:rgb(241, 84, 53);color:rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(241, 84, 53);}";
// Differs from kScanButtonLeftBlue in background-position alone. A change of colour, border or
// font size has to be made in both, or the button's look would change with the language.
const char* kScanButtonCentreBlue =
    "#btnScan{background-origin: content;background-position: center;background-repeat: "
    "no-repeat;background-color:rgb(29, 137, 239);color: rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(29, 137, 239);}";
// The Russian form of the blue rule: the picture moves to the left edge and everything else stays
// as in the centred form.
const char* kScanButtonLeftBlue =
    "#btnScan{background-origin: content;background-position: left;background-repeat: "
    "no-repeat;background-color:rgb(29, 137, 239);color: rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(29, 137, 239);}";
// Shares its colours with the other red skin's rule, rgb(241, 84, 53) for both background and
// border, but centres the picture.
const char* kScanButtonCentreRedPlain =
    "#btnScan{background-origin: content;background-position: center;background-repeat: "
    "no-repeat;background-color:rgb(241, 84, 53);color: rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(241, 84, 53);}";
// Sets the same properties to the same values as kScanButtonLeftRed; the two texts differ only in
// a space after "color:". They are kept apart by skin, so editing one leaves the other skin as it
// was.
const char* kScanButtonLeftRedPlain =
    "#btnScan{background-origin: content;background-position: left;background-repeat: "
    "no-repeat;background-color:rgb(241, 84, 53);color: rgb(255, 255, 255);font-size: "
    "14pt;border: 2px solid;border-color:rgb(241, 84, 53);}";

// The scan button's icon sits on the left in the red skin, and in the other
// two for Russian, whose caption is long; otherwise it is centred.
QString scanButtonRule(int skin, const QString& languageKey) {
    // An exact, case-sensitive comparison: a key that differs from the constant in any character
    // counts as not Russian and gets the centred picture where the skin has one.
    const bool russian = languageKey == IS_RUSSIAN_SHOW;
    // The result stands in for row 45 of the table, whose three cells are null, so each skin must
    // produce a complete rule here.
    switch (skin) {
        case kSkinBlue:
            return QString::fromLatin1(russian ? kScanButtonLeftBlue : kScanButtonCentreBlue);
        case kSkinRedLogo:
            // The language key plays no part in this skin: the picture is on the left for Russian
            // and for all other languages.
            return QString::fromLatin1(kScanButtonLeftRed);
        // Stands for kSkinRed. mainSkinRules has already turned away numbers outside the three
        // skins, so no unknown skin gets here from it. A skin added to that check without a case
        // here would take the plain red button.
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
    // On Windows the rule goes through unchanged and the row number is not needed; the macro keeps
    // the compiler from warning about it. If KOZU_WINDOWS_BUILD is not defined at all, the
    // preprocessor takes it as 0 and the other branch is built.
    Q_UNUSED(row)
#else
    if (row >= kFirstBottomButtonRow && row <= kLastBottomButtonRow) {
        // The order matters: ",#btnPort" must come last. Run first on row 50, it would turn
        // "#btnScanSet:hover,#btnPort:hover,#btnAbout:hover" into
        // "#btnScanSet:hover:hover,#btnAbout:hover". With the state forms first, the whole
        // selector goes and the last two patterns find nothing left in rows 50 and 51.
        for (const char* port :
             {"#btnPort:hover,", "#btnPort:pressed,", "#btnPort,", ",#btnPort"}) {
            // Each pattern takes one comma along, so the selector list stays well formed. In row
            // 49 the red column ends in "#btnClose,#btnPort{", which only ",#btnPort" matches and
            // which becomes "#btnClose{". The other two columns have the port button second, where
            // "#btnPort," matches and leaves "#btnScanSet,#btnAbout,#btnClose{". A pattern that is
            // not found changes nothing.
            rule.remove(QString::fromLatin1(port));
        }
    } else if (row == kDisabledScanButtonRow) {
        // Matches the text exactly, with one space after the colon, as all three cells of row 44
        // have it. Writing the table entry differently would leave the point size in place without
        // any error. At 96 dots per inch both sizes are equal (12 * 96 / 72 = 16), but the pixel
        // size does not follow the screen's resolution.
        rule.replace(QStringLiteral("font-size: 12pt"), QStringLiteral("font-size: 16px"));
    }
#endif
    return rule;
}

}  // namespace

// Walks the table once from top to bottom and takes one column. The order is part of the result:
// among equally specific rules a later one wins. A pressed button under the mouse matches both row
// 50 and row 51, and gets the black text of row 51 because that row comes later. In the red skin,
// row 10 likewise overrides the border that row 9 gives the picture path.
QStringList mainSkinRules(int skin, const QString& languageKey) {
    // Needed because the column choice below has no case for an unknown number: without this check
    // such a skin would silently get the plain red column.
    if (skin != kSkinBlue && skin != kSkinRedLogo && skin != kSkinRed) {
        // mainSkinSheet joins this empty list to an empty string, so a caller can tell an unknown
        // skin by the result being empty in both functions.
        return {};
    }
    QStringList rules;
    // Holds the number of the current row, counted from 1 to match the row constants and the
    // numbers in the table.
    int row = 0;
    for (const SkinRow& cells : kSkinRows) {
        // Raised before anything can skip the row, so rows with a null cell and the scan button's
        // row count too. Raising it only for rules that are added would put blue's row 12 at 10
        // and shift every later match.
        ++row;
        // Tested before the cell is looked at: all cells of this row are null, so the null check
        // below would drop the scan button's main rule.
        if (row == kScanButtonRow) {
            // Added at its place between rows 44 and 46, not at the end. It skips forThisBuild,
            // which changes only rows 44 and 49 to 51 and would return it as it is.
            rules << scanButtonRule(skin, languageKey);
            continue;
        }
        // The last choice can only be kSkinRed, since the check at the top let just three numbers
        // through.
        const char* cell = skin == kSkinBlue      ? cells.blue
                           : skin == kSkinRedLogo ? cells.red
                                                  : cells.redPlain;
        // A null cell adds no entry. Without this check fromLatin1 would turn it into a null
        // string, and the list would hold blank entries, although the joined sheet would look the
        // same.
        if (cell != nullptr) {
            // The table's strings are plain ASCII, which Latin-1 decodes unchanged. A character
            // outside Latin-1 in a cell would come out garbled here.
            rules << forThisBuild(row, QString::fromLatin1(cell));
        }
    }
    return rules;
}

QString mainSkinSheet(int skin, const QString& languageKey) {
    // No separator is needed because each rule closes its own brace. A table entry without its
    // closing brace would run into the rule after it.
    return mainSkinRules(skin, languageKey).join(QString());
}

}  // namespace kozu::scanner
