// The request records as JSON: key order, types, escaping, and the reading
// constructors of the records the operations build.
#include <gtest/gtest.h>

#include <climits>

#include "kozumfpparams.h"

namespace {

// Goes through UTF-8, so non-ASCII text survives and a failed comparison prints readable text.
std::string str(const QString& text) {
    return text.toStdString();
}

// A record nobody filled in still writes all its keys: texts as "", numbers as 0, flags as false.
// The adjacent raw literals join into one string without line breaks, so an added space, a dropped
// key or a changed order fails the comparison.
TEST(RequestJson, ScanStartWithStartValuesIsOneLineInWireOrder) {
    EXPECT_EQ(str(KozuMfpScanStartParam().ToJson()),
              R"({"ClientVersion":"","ColorMode":"","OriginalSource":"","OriginalSize":"",)"
              R"("Resolution":0,"ExposureMode":"","ExposureLevel":0,"DuplexMode":"",)"
              R"("DuplexDir":"","Compression":"","CompressionRatio":"","Rotation":"",)"
              R"("FileFormat":"","SpecialMode":"","PdfPassword":"","FileName":"",)"
              R"("Impermeability":false,"NextScanDialog":false,"PagesPerFile":0,)"
              R"("OriginalMedium":""})");
}

TEST(RequestJson, ScanStartCarriesEveryMemberUnderItsOwnKey) {
    // Distinct values show that positions 14 to 19, which differ from the
    // declaration order, hold the right members.
    KozuMfpScanStartParam p;
    p.ClientVersion = "pc@vonn_6.1.59";
    p.ColorMode = "color";
    p.OriginalSource = "platen";
    p.OriginalSize = "a4";
    p.Resolution = 300;
    p.ExposureMode = "text";
    // Negative on purpose: the sign has to appear in the JSON, as -5.
    p.ExposureLevel = -5;
    p.DuplexMode = "simplex";
    p.DuplexDir = "book";
    p.Compression = "jpeg";
    p.CompressionRatio = "low";
    p.Rotation = "rot_off";
    p.FileFormat = "encrypt_pdf";
    // From here to Impermeability the assignments run in another order than the keys.
    // PagesPerFile, for example, is set third of these six but written last of them, as key 19,
    // and PdfPassword is written after SpecialMode.
    p.PdfPassword = "pw";
    p.SpecialMode = "none";
    p.PagesPerFile = 2;
    // The two flags get opposite values, because a swap of NextScanDialog and Impermeability would
    // not show if both were the same.
    p.NextScanDialog = true;
    p.FileName = "scan";
    p.Impermeability = false;
    p.OriginalMedium = "paper";
    EXPECT_EQ(str(p.ToJson()),
              R"({"ClientVersion":"pc@vonn_6.1.59","ColorMode":"color","OriginalSource":"platen",)"
              R"("OriginalSize":"a4","Resolution":300,"ExposureMode":"text","ExposureLevel":-5,)"
              R"("DuplexMode":"simplex","DuplexDir":"book","Compression":"jpeg",)"
              R"("CompressionRatio":"low","Rotation":"rot_off","FileFormat":"encrypt_pdf",)"
              R"("SpecialMode":"none","PdfPassword":"pw","FileName":"scan",)"
              R"("Impermeability":false,"NextScanDialog":true,"PagesPerFile":2,)"
              R"("OriginalMedium":"paper"})");
}

// OffSet, FileFormate and XlsPrintTaget are the keys as they go on the wire, so tidying a spelling
// in the writer breaks this test. The copy record writes Offset instead, so the two records cannot
// share one key name.
TEST(RequestJson, PrintStartKeepsItsOwnSpellings) {
    KozuMfpPrintStartParam p;
    p.Copies = 2;
    p.OffSet = true;
    p.Gloss = true;
    p.FileFormate = "pdf";
    p.XlsPrintTaget = "sheet";
    p.NupOrder = "z";
    EXPECT_EQ(str(p.ToJson()),
              R"({"Copies":2,"ColorMode":"","PaperSize":"","SpecialMode":"","Orientation":"",)"
              R"("OffSet":true,"FitToPage":false,"InputTray":"","OutputTray":"","DuplexMode":"",)"
              R"("DuplexDir":"","Collate":"","Gloss":true,"FileName":"","FileFormate":"pdf",)"
              R"("HttpUrl":"","XlsPrintTaget":"sheet","Nup":"","NupOrder":"z"})");
}

// Five members are set, at positions 1, 18, 38, 43 and 63 of the 64 keys, and the others keep
// their start values. A key that is missing or moved anywhere in between changes the text and
// fails the comparison.
TEST(RequestJson, CopyStartHasItsSixtyFourKeysInOrder) {
    KozuMfpCopyStartParam p;
    p.Copies = 1;
    p.Offset = true;
    p.CardShotFitPage = true;
    p.StampDigitNumber = 4;
    p.Stamp6Text = "end";
    EXPECT_EQ(
        str(p.ToJson()),
        R"({"Copies":1,"ColorMode":"","CopyRatio":0,"OriginalSource":"","OriginalSize":"",)"
        R"("ManualSizeX":0,"ManualSizeY":0,"InputTray":"","ExposureMode":"","ExposureAccent":"",)"
        R"("ExposureLevel":0,"FeederResolution":"","PlatenResolution":"","DuplexMode":"",)"
        R"("DuplexOriginalDir":"","DuplexPaperDir":"","Collate":"","Offset":true,"OutputTray":"",)"
        R"("SpecialMode":"","MultiShotMode":"","MultiShotOrder":"","MultiShotBorder":"",)"
        R"("EraseMode":"","EraseSideTop":false,"EraseSideLeft":false,"EraseSideBottom":false,)"
        R"("EraseSideRight":false,"EraseEdge":0,"EraseCenter":0,"EraseSide":0,)"
        R"("EraseDuplexMode":"","EnlargementMode":"","EnlargementBorder":false,)"
        R"("PhotoRepeatType":"","CardShotX":0,"CardShotY":0,"CardShotFitPage":true,)"
        R"("MixedSizeOriginal":"","StampOriginalOrientation":0,"StampDuplexDir":"",)"
        R"("StampStartNumber":0,"StampDigitNumber":4,"StampPrefix":"","StampSuffix":"",)"
        R"("Stamp1Type":"","Stamp1TargetPage":"","Stamp1Text":"","Stamp2Type":"",)"
        R"("Stamp2TargetPage":"","Stamp2Text":"","Stamp3Type":"","Stamp3TargetPage":"",)"
        R"("Stamp3Text":"","Stamp4Type":"","Stamp4TargetPage":"","Stamp4Text":"",)"
        R"("Stamp5Type":"","Stamp5TargetPage":"","Stamp5Text":"","Stamp6Type":"",)"
        R"("Stamp6TargetPage":"","Stamp6Text":"end","TonerSave":""})");
}

// These records are built from JSON text, so "{}" gives an empty starting point, and the members
// are then set by hand. The members are set in a different order from the keys where that tells
// something about the writer.
TEST(RequestJson, OperationRecordsWriteTheirKeysInWireOrder) {
    KozuMfpGetConfigParam config("{}");
    config.ClientVersion = "pc@vonn_6.1.59";
    config.Keywords = "all";
    EXPECT_EQ(str(config.ToJson()), R"({"Keywords":"all","ClientVersion":"pc@vonn_6.1.59"})");

    // FileName is set first but TaskId must be written first. The print state queries and the copy
    // calls send this same record, with FileName left empty. Its writer is called GetJson, not
    // ToJson.
    KozuMfpTaskParam task("{}");
    task.FileName = "f.jpg";
    task.TaskId = "42";
    EXPECT_EQ(str(task.GetJson()), R"({"TaskId":"42","FileName":"f.jpg"})");

    KozuMfpGetDeviceStateParam state("{}");
    state.Keywords = "";
    // Reading "{}" leaves this flag true, so the false in the output can only come from this
    // assignment.
    state.CheckMachineState = false;
    EXPECT_EQ(str(state.ToJson()), R"({"Keywords":"","CheckMachineState":false})");

    KozuMfpGetFileParam file("{}");
    file.FileName = "IMG_0001.jpg";
    EXPECT_EQ(str(file.ToJson()), R"({"FileName":"IMG_0001.jpg"})");
}

TEST(RequestJson, TextsAreEscapedCutAtNulAndWrittenAsRawUtf8) {
    struct Case {
        QString text;
        const char* written;  // the JSON string, quotes included
    } cases[] = {
        {QString("a\"b\\c\td"), R"("a\"b\\c\td")"},
        {QString("\b\f\n\r"), R"("\b\f\n\r")"},
        {QString("\x01\x1f\x7f"), "\"\\u0001\\u001F\x7f\""},
        {QString("a/b"), R"("a/b")"},
        {QString::fromUtf8("扫描文件 ÄÖ 😀"), "\"扫描文件 ÄÖ 😀\""},
        {QString::fromUtf8("ab\0cd", 5), R"("ab")"},
        {QString(QChar(0)), R"("")"},
    };
    for (const Case& c : cases) {
        KozuMfpGetFileParam p("{}");
        p.FileName = c.text;
        // Compares the UTF-8 bytes of the whole record, so a text cut at NUL must still be
        // followed by its closing quote and brace.
        EXPECT_EQ(p.ToJson().toUtf8().toStdString(),
                  std::string(R"({"FileName":)") + c.written + "}")
            << str(c.text);
    }
}

TEST(RequestJson, NumbersKeepTheirSign) {
    KozuMfpScanStartParam p;
    p.ExposureLevel = -5;
    // INT_MIN has no positive counterpart in an int, so a writer that negates the value before
    // printing its digits would overflow here.
    p.Resolution = INT_MIN;
    p.PagesPerFile = INT_MAX;
    const QString json = p.ToJson();
    // The comma in each pattern marks the end of the number; without it, -5 would also match -50.
    EXPECT_TRUE(json.contains(R"("ExposureLevel":-5,)"));
    EXPECT_TRUE(json.contains(R"("Resolution":-2147483648,)"));
    EXPECT_TRUE(json.contains(R"("PagesPerFile":2147483647,)"));
}

// A value of the wrong type counts as absent: TaskId 7 reads as empty, and a CheckMachineState of
// "false" or 0 leaves the flag at its default, true. With a duplicate key, the string "t2" is
// taken although the number 7 comes first. Key names are case-sensitive.
TEST(RequestJson, ReadingConstructorsTakeOnlyStringsAndLiteralFlags) {
    struct Case {
        const char* json;
        const char* taskId;
        const char* fileName;
        // False is expected in two different situations: the text holds a literal false, or it
        // does not parse at all.
        bool checkMachineState;
    } cases[] = {
        {"{}", "", "", true},
        {R"({"TaskId":7,"FileName":"x"})", "", "x", true},
        {R"({"TaskId":"","FileName":"x"})", "", "x", true},
        {R"({"TaskId":7,"TaskId":"t2"})", "t2", "", true},
        {R"({"CheckMachineState":"false"})", "", "", true},
        {R"({"CheckMachineState":0})", "", "", true},
        {R"({"CheckMachineState":false})", "", "", false},
        {R"({"taskid":"a","checkmachinestate":false})", "", "", true},
        {"[]", "", "", true},  // parses: the getters give their defaults
        // Not JSON: the start values stay (the flag starts false).
        {"not json", "", "", false},
        {R"({"TaskId":"a",})", "", "", false},
        {R"({"TaskId":"a"} x)", "", "", false},
        {"", "", "", false},
    };
    // Each text is read by two record types, so a case also shows that a record ignores keys
    // belonging to the other.
    for (const Case& c : cases) {
        const KozuMfpTaskParam task(c.json);
        EXPECT_EQ(str(task.TaskId), c.taskId) << c.json;
        EXPECT_EQ(str(task.FileName), c.fileName) << c.json;
        EXPECT_EQ(KozuMfpGetDeviceStateParam(c.json).CheckMachineState, c.checkMachineState)
            << c.json;
    }

    // The literal's bytes must be read as UTF-8, which is why the expected text is built with
    // fromUtf8 as well.
    const KozuMfpGetConfigParam config(R"({"Keywords":"全部","ClientVersion":"v"})");
    EXPECT_EQ(config.Keywords, QString::fromUtf8("全部"));
    EXPECT_EQ(config.ClientVersion, QString("v"));
    EXPECT_EQ(KozuMfpGetFileParam(R"({"FileName":"a.pdf"})").FileName, QString("a.pdf"));
}

}  // namespace
