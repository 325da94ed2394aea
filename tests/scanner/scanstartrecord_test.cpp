// The scan start record read from JSON, as the protocol client and the
// file-scan worker make theirs: defaults, type rules of the lookup, and the
// values after a text that does not parse.
#include <gtest/gtest.h>

#include "kozumfpparams.h"

namespace {

// Mismatches are printed as readable text when the values are std::string.
std::string str(const QString& text) {
    return text.toStdString();
}

// An empty object parses, so the lookups run and find nothing. Comparing the whole output also
// pins the names and the order of the keys.
TEST(ScanStartRecordFromJson, EmptyObjectGivesEveryDefault) {
    const KozuMfpScanStartParam p(QStringLiteral("{}"));
    EXPECT_EQ(str(p.ToJson()),
              R"({"ClientVersion":"","ColorMode":"auto","OriginalSource":"auto",)"
              R"("OriginalSize":"a4","Resolution":200,"ExposureMode":"text","ExposureLevel":0,)"
              R"("DuplexMode":"simplex","DuplexDir":"book","Compression":"jpeg",)"
              R"("CompressionRatio":"low","Rotation":"rot_off","FileFormat":"pdf",)"
              R"("SpecialMode":"none","PdfPassword":"","FileName":"","Impermeability":false,)"
              R"("NextScanDialog":false,"PagesPerFile":0,"OriginalMedium":""})");
}

// A failed parse does not give the defaults: texts are empty, numbers 0 and flags false, apart
// from Compression, CompressionRatio and Rotation. Compression is none here, not the jpeg of an
// empty object.
TEST(ScanStartRecordFromJson, TextThatDoesNotParseLeavesOnlyThreeValues) {
    // In the third text a complete ColorMode member stands before the faulty comma. It is still
    // lost, so nothing is taken from a text that fails later on.
    for (const char* text : {"", "{", "{\"ColorMode\":\"grayscale\",}", "not json"}) {
        SCOPED_TRACE(text);
        const KozuMfpScanStartParam p(QString::fromUtf8(text));
        EXPECT_EQ(str(p.ToJson()),
                  R"({"ClientVersion":"","ColorMode":"","OriginalSource":"","OriginalSize":"",)"
                  R"("Resolution":0,"ExposureMode":"","ExposureLevel":0,"DuplexMode":"",)"
                  R"("DuplexDir":"","Compression":"none","CompressionRatio":"low",)"
                  R"("Rotation":"rot_off","FileFormat":"","SpecialMode":"","PdfPassword":"",)"
                  R"("FileName":"","Impermeability":false,"NextScanDialog":false,)"
                  R"("PagesPerFile":0,"OriginalMedium":""})");
    }
}

TEST(ScanStartRecordFromJson, OnlyValuesOfTheKeysTypeCount) {
    struct Case {
        const char* json;
        int resolution;
        const char* colorMode;
        bool nextScanDialog;
    };
    // A value of the wrong type counts as missing and gives the default. 300.0 is no integer here,
    // and 4294967296 is 2 to the power of 32, too large for an int; cut to 32 bits it would be 0,
    // not 200. An empty ColorMode also gives the default, and key names are case-sensitive.
    const Case cases[] = {
        {R"({"Resolution":300})", 300, "auto", false},
        {R"({"Resolution":300.0})", 200, "auto", false},
        {R"({"Resolution":"300"})", 200, "auto", false},
        {R"({"Resolution":4294967296})", 200, "auto", false},
        {R"({"ColorMode":""})", 200, "auto", false},
        // A member of the wrong type is passed over; a later one counts.
        {R"({"ColorMode":5,"ColorMode":"grayscale"})", 200, "grayscale", false},
        {R"({"colormode":"grayscale"})", 200, "auto", false},
        {R"({"NextScanDialog":1})", 200, "auto", false},
        {R"({"NextScanDialog":"true"})", 200, "auto", false},
        {R"({"NextScanDialog":true})", 200, "auto", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const KozuMfpScanStartParam p(QString::fromUtf8(c.json));
        EXPECT_EQ(p.Resolution, c.resolution);
        EXPECT_EQ(str(p.ColorMode), c.colorMode);
        EXPECT_EQ(p.NextScanDialog, c.nextScanDialog);
    }
}

TEST(ScanStartRecordFromJson, GivenValuesAndUtf8TextsArrive) {
    // The unknown key is ignored and does not spoil the others.
    const KozuMfpScanStartParam p(QString::fromUtf8(
        R"({"FileName":"扫描_Скан","PagesPerFile":-3,"Impermeability":true,)"
        R"("OriginalMedium":"Hou1","Unknown":"x","SpecialMode":"blank_page_skip"})"));
    EXPECT_EQ(p.FileName, QString::fromUtf8("扫描_Скан"));
    // The reader checks the type but not the range, so a negative count arrives as given.
    EXPECT_EQ(p.PagesPerFile, -3);
    EXPECT_TRUE(p.Impermeability);
    EXPECT_EQ(p.OriginalMedium, QStringLiteral("Hou1"));
    EXPECT_EQ(p.SpecialMode, QStringLiteral("blank_page_skip"));
    EXPECT_EQ(p.FileFormat, QStringLiteral("pdf"));
}

TEST(ScanStartRecordFromJson, TopLevelThatIsNoObjectGivesTheDefaults) {
    // These texts are valid JSON, so they take the path of an empty object and not that of a
    // failed parse: Resolution is 200, not 0.
    for (const char* text : {"[1,2]", "42", "\"x\""}) {
        SCOPED_TRACE(text);
        const KozuMfpScanStartParam p(QString::fromUtf8(text));
        EXPECT_EQ(p.ColorMode, QStringLiteral("auto"));
        EXPECT_EQ(p.Compression, QStringLiteral("jpeg"));
        EXPECT_EQ(p.Resolution, 200);
    }
}

}  // namespace
