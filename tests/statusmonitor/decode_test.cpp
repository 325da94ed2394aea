// Device-ID parsing and the STS decoding, run at two values of the STS offset.
#include <gtest/gtest.h>

#include "breljetmem.h"
#include "brelstatus.h"
#include "breltextdump.h"
#include "devicebus/usbprinter.h"
#include "monitortestkit.h"

namespace {

using monitortest::DebugCapture;
using monitortest::deviceIdWith;
using monitortest::Sts;

// A second offset besides the printers' own, so that nothing depends on one
// particular value.
constexpr quint8 kOtherStsOffset = 0x14;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// --- Key parsing ----------------------------------------------------------

TEST(MonitorDeviceIdKeys, TrimmedKeysAndValuesRepeatedKeysAndStrayItems) {
    // One string packs several parsing rules together: blanks and a tab around keys and values are
    // dropped, an empty item and an item without a colon are skipped, and a key the parser does
    // not know does no harm. The second argument is the kind to use when the ID has no PXG key,
    // which is why 2 comes back as brelPXG below; TLL is absent too and falls back to 10.
    const CbrelJetMem mem = parseJetMem(
        QStringLiteral(" MFG : Kozu ; MDL : first ;;no colon; EX:a:b ;ROMVER:\t3.2 ;SN: KZ1 ;"
                       "MDL: RLO-RJ8 ;Unknown:x"),
        2);
    EXPECT_TRUE(mem.valid);
    EXPECT_EQ(mem.MDL, "RLO-RJ8") << "a repeated key overrides";
    EXPECT_EQ(mem.EX, "a:b") << "the key ends at the first colon";
    EXPECT_EQ(mem.ROMVER, "3.2");
    EXPECT_EQ(mem.SN, "KZ1");
    EXPECT_EQ(mem.brelPXG, 2);
    EXPECT_EQ(mem.brelTLL, 10);
    EXPECT_FALSE(mem.brelIGNORENODRUM);
}

// MDL alone decides validity in these IDs. A key in lower case does not count, and a value that is
// empty after trimming is treated like a missing one. The last line shows that neither MFG nor a
// closing semicolon is needed.
TEST(MonitorDeviceIdKeys, MdlIsRequiredAndCaseSensitive) {
    EXPECT_FALSE(parseJetMem(QStringLiteral("MFG:Kozu;SN:1;"), 1).valid);
    EXPECT_FALSE(parseJetMem(QStringLiteral("mdl:RLO-RJ8;"), 1).valid);
    EXPECT_FALSE(parseJetMem(QStringLiteral("MDL: ;"), 1).valid);
    EXPECT_FALSE(parseJetMem(QString(), 1).valid);
    EXPECT_TRUE(parseJetMem(QStringLiteral("MDL:RLO-RJ8"), 1).valid);
}

// PXG and TLL are taken only when they are positive numbers. Otherwise PXG falls back to the kind
// passed by the caller, and TLL to 10.
TEST(MonitorDeviceIdKeys, ConsumableKindAndThresholdFallBack) {
    struct Case {
        const char* keys;
        qint32 kind;
        qint32 pxg;
        qint32 tll;
    };
    // In the row with PXG:-3 and kind 0 both sources are unusable, so the kind ends as 1. In the
    // row with PXG:7 and kind -5 the key wins, and 7 shows that a PXG above 3 is passed through
    // without clamping.
    const Case cases[] = {
        {"PXG:2;TLL:25;", 1, 2, 25},   {"PXG:0;TLL:0;", 3, 3, 10},   {"", 2, 2, 10},
        {"PXG:abc;TLL:x;", 2, 2, 10},  {"PXG:-3;TLL:-1;", 0, 1, 10}, {"PXG:7;", -5, 7, 10},
        {"PXG: 3 ;TLL: 5 ;", 1, 3, 5},
    };
    for (const Case& c : cases) {
        const CbrelJetMem mem =
            parseJetMem(QStringLiteral("MDL:M;") + QString::fromLatin1(c.keys), c.kind);
        EXPECT_EQ(mem.brelPXG, c.pxg) << c.keys << " kind " << c.kind;
        EXPECT_EQ(mem.brelTLL, c.tll) << c.keys << " kind " << c.kind;
    }
}

// A printer that answers without an STS key still counts as readable. The neutral results are
// status word 2 and paper code 2, while -1 stands for a level that is not known, as distinct from
// 0, which means empty.
TEST(MonitorDeviceIdKeys, WithoutStsTheIdIsValidAndCarriesNoLevels) {
    const CbrelJetMem mem = parseJetMem(QStringLiteral("MFG:Kozu;MDL:RLO-RJ8;"), 1);
    EXPECT_TRUE(mem.valid);
    EXPECT_EQ(calcStatusWord(mem), 2);
    EXPECT_EQ(calcPa(mem), 2);
    EXPECT_EQ(calcTonerPercent(mem), -1);
    EXPECT_EQ(calcDrumPercent(mem), -1);
}

TEST(MonitorDeviceIdKeys, FullIdAsTheLowLevelPaneShowsIt) {
    Sts sts;
    // The block is written in hex but the dump prints decimal, so job 0x12 appears as 18 and crum
    // 0x18 as 24. The levels are dumped raw: 7500 is hundredths of a percent and is not yet scaled
    // to 75.
    sts.job = 0x12;
    sts.inprint = 1;
    sts.bytes = {0, 0, 0, 0, 0x01, 0, 0x05, 0x03, 0, 0};
    sts.crum = 0x18;
    sts.drum = 7500;
    sts.allPages = 1234;
    // The block has to be raised by the same offset that parseJetMem lowers it by. No offset is
    // passed to the parser here, so this line also pins its default to kStsOffset.
    const QString id = qs("MFG:Kozu;CMD:PCL;MDL:RLO-RJ8;ROMVER:3.2.1;SN:KZ0001;PXG:1;TLL:10;STS:" +
                          kozu::platform::bus::raiseStsBlock(sts.hex(), kStsOffset) + ";");
    EXPECT_EQ(toText(parseJetMem(id, 1)),
              "CbrelJetMem(true,\"RLO-RJ8\",\"\",\"3.2.1\",\"KZ0001\",job_printed_count=18,"
              "inprintjob=1,status_bytes=0/0/0/0/1/0/5/3/0/0,AllPrintCount=1234,crum_status=24,"
              "crum_t_percent=0,crum_d_percent=7500,brelPXG=1,brelTLL=10,brelIGNORENODRUM=false)");
}

// --- STS blocks at two offsets --------------------------------------------

class StsDecoding : public ::testing::TestWithParam<quint8> {
protected:
    // Tests in this suite should parse through this helper or pass GetParam() themselves. An ID
    // built with one offset and parsed with the other fails at its first field.
    CbrelJetMem parse(const std::string& deviceId, qint32 kind = 1) {
        return parseJetMem(qs(deviceId), kind, GetParam());
    }
    // An ID whose STS value is the plain text raised by the offset.
    std::string idWithBlock(const std::string& plain) {
        return "MDL:RLO-RJ8;STS:" + kozu::platform::bus::raiseStsBlock(plain, GetParam()) + ";";
    }
};

// One row of the table below: the block and the PXG and TLL keys go in, and the four calculated
// values come out. In toner and drum, -1 means that no level is reported.
struct DecodeCase {
    const char* name;
    Sts sts;
    int pxg;
    int tll;
    qint32 pex;
    qint32 pa;
    qint32 toner;
    qint32 drum;
};

// Builds a block in which only the consumable fields matter. The job count has to be nonzero
// because a block of nothing but zeros is refused, and the row "nothing given" would then fail to
// parse.
Sts stsWith(std::uint8_t crum, std::uint16_t toner, std::uint16_t drum) {
    Sts s;
    s.job = 1;  // never an all-zero block
    s.crum = crum;
    s.toner = toner;
    s.drum = drum;
    return s;
}

// Sets a single status byte and leaves the consumable fields at zero, so whatever differs from the
// neutral word 2 comes from that byte. The index must be 0 to 9, as there is no bounds check. A
// nonzero inprint marks a running job, which changes some of the paper codes.
Sts stsByte(int index, std::uint8_t value, std::uint8_t inprint = 0) {
    Sts s;
    s.job = 1;
    s.inprint = inprint;
    s.bytes[index] = value;
    return s;
}

TEST_P(StsDecoding, StatusWordPaAndLevels) {
    // Example for crum 0x1B, kind 2, both levels 0: bit 0 gives 0x8000 and suppresses the 0x200
    // that bit 1 gives alone, and bit 3 makes the drum level count, so an empty drum adds
    // 0x40000000. With the neutral 2 this is 0x40008002. Levels are hundredths of a percent
    // rounded to nearest, except that a small nonzero level such as 30 reads as 1 and not as
    // empty. Status byte 4 is special: its bits 0 and 7 remove the neutral 2, as 0x2000000 and 0x0
    // show.
    const DecodeCase cases[] = {
        {"nothing given", stsWith(0, 0, 0), 1, 10, 0x2, 2, -1, -1},
        // The consumable cases.
        {"kind 2 toner 0 with its zero bit", stsWith(0x12, 0, 0), 2, 10, 0x202, 2, 0, -1},
        {"kind 2 toner 0 without its zero bit", stsWith(0x10, 0, 0), 2, 10, 0x2, 2, -1, -1},
        {"kind 1 no drum, low level", stsWith(0x14, 0, 500), 1, 10, 0x10000002, 2, 5, -1},
        {"kind 1 no drum, no level", stsWith(0x14, 0, 0), 1, 10, 0x10000002, 2, -1, -1},
        {"kind 2 low drum", stsWith(0x18, 0, 500), 2, 10, 0x20000002, 2, -1, 5},
        {"kind 2 no toner unit", stsWith(0x11, 0, 0), 2, 10, 0x8002, 2, -1, -1},
        {"kind 2 no drum unit", stsWith(0x1C, 3000, 500), 2, 10, 0x10000002, 2, 30, 5},
        {"kind 2 no toner, empty drum", stsWith(0x1B, 0, 0), 2, 10, 0x40008002, 2, 0, 0},
        {"kind 2 low toner", stsWith(0x10, 1000, 9000), 2, 10, 0x80002, 2, 10, 90},
        {"kind 3 no unit", stsWith(0x11, 0, 0), 3, 10, 0x10000002, 2, -1, -1},
        {"kind 3 low", stsWith(0x10, 500, 0), 3, 10, 0x20000002, 2, 5, -1},
        {"kind 3 empty", stsWith(0x12, 0, 0), 3, 10, 0x40000002, 2, 0, -1},
        {"kind 3 ignores the drum bit", stsWith(0x14, 5000, 0), 3, 10, 0x2, 2, 50, -1},
        {"levels ignored without bit 4", stsWith(0x0F, 100, 100), 2, 10, 0x2, 2, -1, -1},
        // Rounding and the threshold (kind 1 reads its toner from the drum field).
        {"9950 is 100", stsWith(0x18, 0, 9950), 1, 10, 0x2, 2, 100, -1},
        {"149 is 1", stsWith(0x18, 0, 149), 1, 10, 0x20000002, 2, 1, -1},
        {"150 is 2", stsWith(0x18, 0, 150), 1, 10, 0x20000002, 2, 2, -1},
        {"30 is 1", stsWith(0x18, 0, 30), 1, 10, 0x20000002, 2, 1, -1},
        {"above 10000", stsWith(0x18, 0, 12000), 1, 10, 0x2, 2, 120, -1},
        {"at the threshold", stsWith(0x18, 0, 1000), 1, 10, 0x20000002, 2, 10, -1},
        {"above the threshold", stsWith(0x18, 0, 1100), 1, 10, 0x2, 2, 11, -1},
        {"own threshold", stsWith(0x18, 0, 2000), 1, 25, 0x20000002, 2, 20, -1},
        {"kind 1 empty", stsWith(0x18, 0, 0), 1, 10, 0x40000002, 2, 0, -1},
        // The paper code.
        {"pa 1 idle", stsByte(7, 1), 1, 10, 0x2, 1, -1, -1},
        {"pa 1 printing", stsByte(7, 1, 1), 1, 10, 0x2, 6, -1, -1},
        {"pa 2", stsByte(7, 2, 1), 1, 10, 0x2, 4, -1, -1},
        {"pa 3", stsByte(7, 3, 1), 1, 10, 0x2, 2, -1, -1},
        {"pa 4 idle", stsByte(7, 4), 1, 10, 0x2, 0, -1, -1},
        {"pa 4 printing", stsByte(7, 4, 1), 1, 10, 0x2, 6, -1, -1},
        {"pa 5", stsByte(7, 5, 1), 1, 10, 0x2, 7, -1, -1},
        {"pa 6 idle", stsByte(7, 6), 1, 10, 0x2, 2, -1, -1},
        {"pa 255 printing", stsByte(7, 255, 3), 1, 10, 0x2, 6, -1, -1},
        // Bits from the status bytes.
        {"s1 bit 0", stsByte(1, 0x01), 1, 10, 0x1002, 2, -1, -1},
        {"s2 bit 2", stsByte(2, 0x04), 1, 10, 0x12, 2, -1, -1},
        {"s2 bit 0 alone", stsByte(2, 0x01), 1, 10, 0x10002, 2, -1, -1},
        {"s2 bits 0 and 1", stsByte(2, 0x03), 1, 10, 0x20002, 2, -1, -1},
        {"s3 bit 0", stsByte(3, 0x01), 1, 10, 0x2002, 2, -1, -1},
        {"s3 bit 2", stsByte(3, 0x04), 1, 10, 0x22, 2, -1, -1},
        {"s3 bit 7", stsByte(3, 0x80), 1, 10, 0x42, 2, -1, -1},
        {"s4 bit 0", stsByte(4, 0x01), 1, 10, 0x2000000, 2, -1, -1},
        {"s4 bit 7", stsByte(4, 0x80), 1, 10, 0x0, 2, -1, -1},
        {"s4 bits 4 and 5", stsByte(4, 0x30), 1, 10, 0x6, 2, -1, -1},
        {"s4 0x50", stsByte(4, 0x50), 1, 10, qint32(0x80000002u), 2, -1, -1},
        {"s4 0x70", stsByte(4, 0x70), 1, 10, 0x6, 2, -1, -1},
        {"s4 bit 3", stsByte(4, 0x08), 1, 10, 0x8000002, 2, -1, -1},
        {"s5 bit 0", stsByte(5, 0x01), 1, 10, 0x102, 2, -1, -1},
        {"s5 bit 1", stsByte(5, 0x02), 1, 10, 0x402, 2, -1, -1},
        {"s5 bit 2", stsByte(5, 0x04), 1, 10, 0x4002, 2, -1, -1},
        {"s5 bit 3", stsByte(5, 0x08), 1, 10, 0x4000002, 2, -1, -1},
        {"s5 bit 4", stsByte(5, 0x10), 1, 10, 0xA, 2, -1, -1},
        {"s6 bit 0", stsByte(6, 0x01), 1, 10, 0x802, 2, -1, -1},
        {"s8 bit 0", stsByte(8, 0x01), 1, 10, 0x40002, 2, -1, -1},
        {"s8 bit 1", stsByte(8, 0x02), 1, 10, 0x82, 2, -1, -1},
        {"s8 bit 7", stsByte(8, 0x80), 1, 10, 0x800002, 2, -1, -1},
        {"s0 takes no part", stsByte(0, 0xFF), 1, 10, 0x2, 2, -1, -1},
        {"s9 takes no part", stsByte(9, 0xFF), 1, 10, 0x2, 2, -1, -1},
    };
    for (const DecodeCase& c : cases) {
        // The kind argument stays 1 for the whole table, so rows of kind 2 and 3 come out right
        // only because the PXG in the ID takes precedence over it.
        const CbrelJetMem mem = parse(deviceIdWith(c.sts, GetParam(), c.pxg, c.tll), 1);
        // An assertion, not an expectation, since the calculated values of an ID that failed to
        // parse would only add misleading failures. It ends the test at the first bad row.
        ASSERT_TRUE(mem.valid) << c.name;
        EXPECT_EQ(calcStatusWord(mem), c.pex) << c.name;
        EXPECT_EQ(calcPa(mem), c.pa) << c.name;
        EXPECT_EQ(calcTonerPercent(mem), c.toner) << c.name;
        EXPECT_EQ(calcDrumPercent(mem), c.drum) << c.name;
    }
}

// Each field gets a different value, so two fields read in the wrong order, or a byte taken from
// its neighbour, cannot go unnoticed. Values such as 0xBEEF and 0xFEDC have their top bit set and
// would turn negative if they were read as signed 16-bit numbers.
TEST_P(StsDecoding, FieldsLandWhereTheyBelong) {
    Sts sts;
    sts.job = 0xBEEF;
    sts.inprint = 0x7F;
    sts.bytes = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9};
    sts.crum = 0xC3;
    sts.toner = 0x1234;
    sts.drum = 0xFEDC;
    sts.allPages = 0xABCDEF;
    CbrelJetMem mem = parse(deviceIdWith(sts, GetParam()));
    EXPECT_TRUE(mem.valid);
    EXPECT_EQ(mem.job_printed_count, 0xBEEF);
    EXPECT_EQ(mem.inprintjob, 0x7F);
    EXPECT_EQ(mem.status_bytes,
              (std::array<quint8, 10>{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9}));
    EXPECT_EQ(mem.crum_status, 0xC3);
    EXPECT_EQ(mem.crum_t_percent, 0x1234);
    EXPECT_EQ(mem.crum_d_percent, 0xFEDC);
    EXPECT_EQ(mem.AllPrintCount, 0xABCDEFu);

    // Lower-case digits, and text after the last field, read the same.
    std::string lower = sts.hex();
    // The digits are lowered before the block is raised, so the raised text differs too. The cast
    // to unsigned char is needed because std::tolower is undefined for negative char values.
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The block with its page count is 42 characters long, so XYZ starts where no field is left to
    // read it.
    mem = parse(idWithBlock(lower + "XYZ"));
    EXPECT_TRUE(mem.valid);
    EXPECT_EQ(mem.crum_d_percent, 0xFEDC);
    EXPECT_EQ(mem.AllPrintCount, 0xABCDEFu);
}

TEST_P(StsDecoding, ShortBlocksAndTheOptionalPageCount) {
    Sts sts = stsWith(0x18, 0x1234, 500);
    // The length is the sum of the field widths: 4 for the job count, 2 for inprint, 20 for the
    // ten status bytes, 2 for crum and 4 for each of the two levels. A page count adds 6 more and
    // makes it 42.
    const std::string full = sts.hex();  // 36 characters: no page count
    ASSERT_EQ(full.size(), 36u);
    DebugCapture debug;

    CbrelJetMem mem = parse(idWithBlock(full));
    EXPECT_TRUE(mem.valid);
    EXPECT_EQ(mem.AllPrintCount, 0u);
    EXPECT_EQ(mem.crum_d_percent, 500);

    // The six extra characters fill the page count's place, but the G makes them unreadable. The
    // count then stays 0, the block remains valid and nothing is logged, unlike a failure in one
    // of the required fields.
    mem = parse(idWithBlock(full + "12G456"));
    EXPECT_TRUE(mem.valid) << "a broken page count is no failure";
    EXPECT_EQ(mem.AllPrintCount, 0u);
    EXPECT_TRUE(debug.startingWith("(brel)").isEmpty());

    // With one character cut off, the drum field has only three of its four digits. That makes the
    // block invalid and leaves the drum at 0 instead of a value made from the three.
    mem = parse(idWithBlock(full.substr(0, 35)));
    EXPECT_FALSE(mem.valid);
    EXPECT_EQ(mem.crum_t_percent, 0x1234) << "fields before the failing one keep their values";
    EXPECT_EQ(mem.crum_d_percent, 0);
    EXPECT_EQ(debug.startingWith("(brel)"),
              QStringList{"(brel)crum_d_percent too short or not hex"});
}

TEST_P(StsDecoding, ANonDigitEndsTheDecodingAtItsField) {
    struct Case {
        std::size_t position;
        const char* message;
    };
    // Positions count characters of the plain block, and status bytes start at 6. Position 10 is
    // therefore byte (10 - 6) / 2 = 2, and 25 is the second digit of byte 9. Position 31 is the
    // last digit of the toner level and 32 the first of the drum level, so that pair checks the
    // border between two fields.
    const Case cases[] = {
        {0, "(brel)status_print_count too short or not hex"},
        {5, "(brel)inprintjob too short or not hex"},
        {10, "(brel)status_bytes[ 2 ] too short or not hex"},
        {25, "(brel)status_bytes[ 9 ] too short or not hex"},
        {26, "(brel)crum_status too short or not hex"},
        {31, "(brel)crum_t_percent too short or not hex"},
        {32, "(brel)crum_d_percent too short or not hex"},
    };
    Sts sts;
    sts.job = 0x1111;
    sts.inprint = 0x22;
    sts.bytes = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};
    sts.crum = 0x44;
    sts.toner = 0x5555;
    sts.drum = 0x6666;
    sts.allPages = 0x777777;
    for (const Case& c : cases) {
        // Made anew in each round, so that the comparison below sees one round's output. Exactly
        // one message is expected, which proves that decoding stops at the bad field and does not
        // go on to complain about later ones.
        DebugCapture debug;
        std::string plain = sts.hex();
        plain[c.position] = 'G';
        const CbrelJetMem mem = parse(idWithBlock(plain));
        EXPECT_FALSE(mem.valid) << c.position;
        EXPECT_EQ(debug.startingWith("(brel)"), QStringList{c.message}) << c.position;
    }

    // Status byte 2 fails: bytes 0 and 1 keep their values, byte 2 becomes
    // 0, and what an earlier STS key left in the later fields stays.
    std::string broken = sts.hex();
    broken[10] = 'G';
    Sts earlier = sts;
    earlier.bytes = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
    // Both STS keys are decoded in order into the same result. The second one fails, and that
    // makes the whole ID invalid even though the first was good.
    const std::string twice = deviceIdWith(earlier, GetParam()) +
                              "STS:" + kozu::platform::bus::raiseStsBlock(broken, GetParam()) + ";";
    const CbrelJetMem mem = parse(twice);
    EXPECT_FALSE(mem.valid);
    EXPECT_EQ(mem.status_bytes[0], 0x30);
    EXPECT_EQ(mem.status_bytes[1], 0x31);
    EXPECT_EQ(mem.status_bytes[2], 0);
    // Byte 3 would be 0x33 had the second block been read this far; 0xA3 is what the first block
    // left.
    EXPECT_EQ(mem.status_bytes[3], 0xA3);
    EXPECT_EQ(mem.crum_status, 0x44);
}

// Blocks of zeros are refused before any field is looked at. Even the single 0, too short for the
// first field, produces no message, whereas a short block with other digits does.
TEST_P(StsDecoding, EmptyAndAllZeroBlocksFailSilently) {
    DebugCapture debug;
    EXPECT_FALSE(parse("MDL:RLO-RJ8;STS:;").valid);
    EXPECT_FALSE(parse(idWithBlock(std::string(42, '0'))).valid);
    EXPECT_FALSE(parse(idWithBlock(std::string(36, '0'))).valid);
    EXPECT_FALSE(parse(idWithBlock("0")).valid);
    EXPECT_TRUE(debug.startingWith("(brel)").isEmpty());
}

// Plain hex digits are lowered like any others and stop being digits. At offset 0x14, for
// instance, the leading 0 (0x30) becomes 0x1C, so the first field already fails.
TEST_P(StsDecoding, ABlockThatWasNotRaisedDoesNotDecode) {
    DebugCapture debug;
    Sts sts = stsWith(0x18, 0, 500);
    const CbrelJetMem mem = parse("MDL:RLO-RJ8;STS:" + sts.hex() + ";");
    EXPECT_FALSE(mem.valid);
    EXPECT_EQ(debug.startingWith("(brel)"),
              QStringList{"(brel)status_print_count too short or not hex"});
}

// Runs the whole suite once per offset. The suffix is the decimal value, so 0x14 gives offset20.
// Test names must be unique, so the two offsets have to stay different.
INSTANTIATE_TEST_SUITE_P(Offsets, StsDecoding, ::testing::Values(kStsOffset, kOtherStsOffset),
                         [](const ::testing::TestParamInfo<quint8>& info) {
                             return "offset" + std::to_string(info.param);
                         });

// The fields are set by hand, without parsing, since the calculation reads only the structure. The
// mask keeps bits 28 to 30: no drum, low and empty. With the flag set the result is 0, so the low
// bit does not step in for the suppressed one, although 500 is 5 percent and the threshold is 10.
TEST(MonitorStatusWord, IgnoreNoDrumSuppressesBit28Only) {
    CbrelJetMem mem;
    mem.crum_status = 0x14;
    mem.crum_d_percent = 500;
    mem.brelTLL = 10;
    for (const qint32 pxg : {1, 2}) {
        mem.brelPXG = pxg;
        mem.brelIGNORENODRUM = false;
        EXPECT_EQ(calcStatusWord(mem) & 0x70000000, 0x10000000) << pxg;
        mem.brelIGNORENODRUM = true;
        EXPECT_EQ(calcStatusWord(mem) & 0x70000000, 0) << pxg;
    }
}

}  // namespace
