// The text helpers: separator cut, case-blind list lookup, hexadecimal fields.
#include <gtest/gtest.h>

#include "breltext.h"

namespace {

// The cut is at the first separator and the rest is trimmed on both sides; without a separator the
// whole trimmed text comes back.
TEST(MonitorTextHelpers, LeftOfSeparator) {
    EXPECT_EQ(leftOfSeparator(QStringLiteral(" Office RJ8 ,LocalOnly,x"), ','), "Office RJ8");
    EXPECT_EQ(leftOfSeparator(QStringLiteral("  Office RJ8  "), ','), "Office RJ8");
    EXPECT_EQ(leftOfSeparator(QStringLiteral(" ,rest"), ','), "");
    EXPECT_EQ(leftOfSeparator(QString(), ','), "");
    EXPECT_EQ(leftOfSeparator(QStringLiteral("aXbxc"), 'x'), "aXb") << "case-sensitive";
}

// The result has the list's spelling, not that of the text searched for, and is empty when nothing
// matches.
TEST(MonitorTextHelpers, FindInListIgnoresCaseAndReturnsTheListsEntry) {
    const QStringList list = {QStringLiteral("USB\\VID_206D&PID_0231\\Ab"),
                              QStringLiteral("usb\\vid_206d&pid_0231\\ab"),
                              QStringLiteral("other")};
    EXPECT_EQ(findInList(list, QStringLiteral("USB\\VID_206D&PID_0231\\AB")), list.at(0))
        << "the earlier of two case variants";
    EXPECT_EQ(findInList(list, QStringLiteral("OTHER")), "other");
    EXPECT_EQ(findInList(list, QStringLiteral("missing")), "");
    EXPECT_EQ(findInList(QStringList(), QStringLiteral("x")), "");
}

struct HexCase {
    const char* text;
    int digits;
    bool ok;
    qint32 value;
    int cursorMoved;  // bytes the cursor advanced
};

TEST(MonitorTextHelpers, ReadHexTable) {
    // Reading ends after the wanted digits or just past the first bad character, so G0 moves the
    // cursor by 1 and 0G by 2. A failure gives 0 rather than the digits read so far, and a count
    // of zero or less succeeds without reading.
    const HexCase cases[] = {
        {"0A", 2, true, 10, 2},
        {"0a", 2, true, 10, 2},
        {"0G", 2, false, 0, 2},
        {"G0", 2, false, 0, 1},
        {"ffff", 4, true, 0xFFFF, 4},
        {"123456789", 6, true, 0x123456, 6},
        {"FFFFFF", 6, true, 0xFFFFFF, 6},
        {"12", 4, false, 0, 3},  // stops at the terminating zero, just past it
        {"", 2, false, 0, 1},
        {"9", 0, true, 0, 0},
        {"9", -1, true, 0, 0},
        {" 1", 2, false, 0, 1},
    };
    for (const HexCase& c : cases) {
        const char* cursor = c.text;
        // Starts as the opposite of the expected result, so a readHex that left ok untouched would
        // fail.
        bool ok = !c.ok;
        const qint32 value = readHex(cursor, ok, c.digits);
        EXPECT_EQ(ok, c.ok) << c.text << "/" << c.digits;
        EXPECT_EQ(value, c.value) << c.text << "/" << c.digits;
        EXPECT_EQ(cursor - c.text, c.cursorMoved) << c.text << "/" << c.digits;
    }
}

// The three readers share one cursor and take 2, 4 and 6 digits, which uses up the 12 characters
// and leaves it on the terminating zero.
TEST(MonitorTextHelpers, FixedWidthReadersAndNullCursor) {
    const char* text = "0102030405AB";
    const char* cursor = text;
    bool ok = false;
    EXPECT_EQ(readHex2(cursor, ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(readHex4(cursor, ok), 0x0203);
    EXPECT_EQ(readHex6(cursor, ok), 0x0405AB);
    EXPECT_TRUE(ok);
    EXPECT_EQ(*cursor, '\0');

    const char* none = nullptr;
    // Set to true so that the null cursor has to turn it false.
    ok = true;
    EXPECT_EQ(readHex(none, ok, 2), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
