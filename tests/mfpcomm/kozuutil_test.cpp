/*
 * Checks the KozuUtil helpers: reading integers from byte arrays, taking typed members from parsed
 * JSON, following a path through JSON text, making GUIDs and waiting. The byte and JSON tests run
 * tables of inputs and name the failing row in the message. Member tests go through the local
 * parse helper, while the path tests hand over raw text, which ParseJsonValue parses itself. The
 * tests share no state; the last one depends on real time and on timer events being delivered.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include "kozuutil.h"

namespace {

// A parse error is not checked here, so "not json" reaches the getters as a document without
// members, and they must answer with the default.
rapidjson::Document parse(const char* json) {
    rapidjson::Document doc;
    doc.Parse(json);
    return doc;
}

// A position outside the array counts as a zero byte while those inside keep their place: offset
// -1 reads 00 11 22 33, which is 0x33221100, and offset 4 reads 55 66 00 00, which is 0x6655.
TEST(KozuUtilBytes, ReadsLittleEndianAndZeroOutsideTheArray) {
    QByteArray six = QByteArray::fromHex("112233445566");
    struct Case {
        int offset;
        quint32 u32;
    } cases[] = {
        {0, 0x44332211u},  {4, 0x6655u},  // runs past the end: keeps the bytes inside
        {6, 0u},                          // at the end
        {-4, 0u},                         // wholly before the start
        {-1, 0x33221100u},                // one byte before the start
        {100, 0u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KozuUtil::GetUint32(six, c.offset), c.u32) << "offset " << c.offset;
    }
    QByteArray type = QByteArray::fromHex("0483");
    EXPECT_EQ(KozuUtil::GetUint16(type, 0), 0x8304);
    EXPECT_EQ(KozuUtil::GetUint16(type, 1), 0x0083);
    EXPECT_EQ(KozuUtil::GetUint8(type, 1), 0x83);
    EXPECT_EQ(KozuUtil::GetUint8(type, 2), 0);
    QByteArray empty;
    EXPECT_EQ(KozuUtil::GetUint32(empty, 0), 0u);
}

// The default, -1 in the table, comes back when no member fits. A value must be written as an
// integer and fit an int: 7.0 and 4294967295 both fail. The lowest int is spelled as a subtraction
// because 2147483648 is no int literal.
TEST(KozuUtilMembers, TakesTheFirstMemberOfTheWantedType) {
    struct Case {
        const char* json;
        int expected;
    } ints[] = {
        {R"({"n":"5","n":7})", 7},  // a string of that name is passed over
        {R"({"n":7.0})", -1},       // written with a fraction
        {R"({"n":3e2})", -1},       // written with an exponent
        {R"({"n":4294967295})", -1},
        {R"({"n":-2147483648})", -2147483647 - 1},
        {R"({"N":7})", -1},        // case matters
        {R"([{"n":7}])", -1},      // not an object
        {R"({"x":{"n":7}})", -1},  // top level only
        {"not json", -1},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(KozuUtil::GetIntValue(parse(c.json), "n", -1), c.expected) << c.json;
    }

    EXPECT_TRUE(KozuUtil::GetBoolValue(parse(R"({"b":"false","b":true})"), "b", false));
    // The text "true" is not converted; the default false comes back.
    EXPECT_FALSE(KozuUtil::GetBoolValue(parse(R"({"b":"true"})"), "b", false));
    EXPECT_TRUE(KozuUtil::GetBoolValue(parse(R"({"b":1})"), "b", true));

    EXPECT_EQ(KozuUtil::GetStringValue(parse(R"({"s":"扫描"})"), "s", "d"), QString("扫描"));
    // An empty text counts as absent, so a caller cannot tell the two apart.
    EXPECT_EQ(KozuUtil::GetStringValue(parse(R"({"s":""})"), "s", "d"), QString("d"));
    EXPECT_EQ(KozuUtil::GetStringValue(parse(R"({"S":"x"})"), "s", "d"), QString("d"));
    EXPECT_EQ(KozuUtil::GetStringValue(parse(R"({"s":5,"s":"x"})"), "s", "d"), QString("x"));
}

// Empty path parts are skipped, so "/a//b/" equals "a/b". Numbers keep six significant digits,
// integers too: 1234567 becomes 1.23457e+06. Objects, arrays and null give an empty text, the same
// as a missing member.
TEST(KozuUtilParseJsonValue, FollowsThePathAndFormatsByType) {
    const QString nested = R"({"a":{"b":12},"ErrorCode":262,"f":0.1,"g":1.5,"big":1234567,)"
                           R"("t":true,"s":"text","n":null,"arr":[1],"o":{}})";
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a/b", "12"},
        {"a", ""},
        {"a/b/c", ""},
        {"/a//b/", "12"},
        {"ErrorCode", "262"},
        {"f", "0.1"},
        {"g", "1.5"},
        {"big", "1.23457e+06"},
        {"t", "true"},
        {"s", "text"},
        {"n", ""},
        {"arr", ""},
        {"o", ""},
        {"missing", ""},
        {"", ""},
        {"//", ""},
        {"s/x", ""},  // a text is no object: its members are none
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KozuUtil::ParseJsonValue(nested, c.path), QString(c.expected)) << c.path;
    }
    EXPECT_EQ(KozuUtil::ParseJsonValue("not json", "a"), QString());
    EXPECT_EQ(KozuUtil::ParseJsonValue("[1,2]", "a"), QString());
}

TEST(KozuUtilMisc, GuidIsBracedLowerCase) {
    const QString guid = KozuUtil::GetGuid();
    EXPECT_TRUE(
        QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
            .match(guid)
            .hasMatch())
        << guid.toStdString();
    // A second call must give a new value, which a fixed text of the right shape would fail.
    EXPECT_NE(guid, KozuUtil::GetGuid());
    EXPECT_EQ(KozuUtil::GetApplicationDir(), QCoreApplication::applicationDirPath());
}

TEST(KozuUtilMisc, SleepKeepsTheThreadsEventsFlowing) {
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    KozuUtil::SleepMs(200);
    // The bounds are loose to allow for timer precision and a busy machine: 190 of 200 ms, and 5
    // ticks where about 20 are due.
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_GE(fired, 5);  // the timer kept firing during the wait

    // Zero and negative waits must return promptly; the one limit covers both calls.
    clock.restart();
    KozuUtil::SleepMs(0);
    KozuUtil::SleepMs(-5);
    EXPECT_LT(clock.elapsed(), 100);
}

}  // namespace
