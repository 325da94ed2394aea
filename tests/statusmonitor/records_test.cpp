// The monitor's records: equality and their text forms as the panes show them.
#include <gtest/gtest.h>

#include <QDebug>
#include <functional>

#include "breltextdump.h"

namespace {

// Shared starting record for the text and equality tests. Apart from drumPercent, which keeps the
// default -1, each field differs from a new CbrelState, so a text that showed defaults would not
// match.
CbrelState sampleState() {
    CbrelState s;
    s.online = true;
    s.vidpid = CbrelVIDPID(QStringLiteral("206D"), QStringLiteral("0231"));
    s.modelName = QStringLiteral("RLO-RJ8");
    s.instanceId = QStringLiteral("USB\\VID_206D&PID_0231\\KZ0001");
    s.queueName = QStringLiteral("Front desk");
    s.pex = 0x2000002;
    s.pa = 2;
    s.tonerPercent = 75;
    s.drumPercent = -1;
    s.peGuZhangSource = 4;
    return s;
}

// Whole strings are compared, so field order, commas and quoting are part of the check, and adding
// or moving a field means changing these lines. Numeric fields carry their name in the text,
// strings do not.
TEST(MonitorRecordTexts, EachRecordWithDefaultsAndValues) {
    EXPECT_EQ(toText(CbrelUsbDevKnInfo()), R"(CbrelUsbDevKnInfo(CbrelVIDPID("",""),""))");

    CbrelUsbDevKnInfo info;
    info.vidpid = CbrelVIDPID(QStringLiteral("206D"), QStringLiteral("0231"));
    info.instanceId = QStringLiteral("USB\\VID_206D&PID_0231\\KZ0001");
    EXPECT_EQ(toText(info),
              R"(CbrelUsbDevKnInfo(CbrelVIDPID("206D","0231"),"USB\\VID_206D&PID_0231\\KZ0001"))");

    EXPECT_EQ(toText(CbrelJetMem()),
              "CbrelJetMem(false,\"\",\"\",\"\",\"\",job_printed_count=0,inprintjob=0,"
              "status_bytes=0/0/0/0/0/0/0/0/0/0,AllPrintCount=0,crum_status=0,crum_t_percent=0,"
              "crum_d_percent=0,brelPXG=0,brelTLL=0,brelIGNORENODRUM=false)");

    // No two strings and no two numbers here are alike, so swapped fields would show. Numbers set
    // in hexadecimal come out in decimal, such as 0x18 as 24.
    CbrelJetMem mem;
    mem.valid = true;
    mem.MDL = QStringLiteral("RLO-RJ8");
    mem.EX = QStringLiteral("x\"y");
    mem.ROMVER = QStringLiteral("3.2.1");
    mem.SN = QStringLiteral("KZ0001");
    mem.job_printed_count = 65535;
    mem.inprintjob = 255;
    mem.status_bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 200};
    mem.AllPrintCount = 0xFFFFFF;
    mem.crum_status = 0x18;
    mem.crum_t_percent = 9950;
    mem.crum_d_percent = 500;
    mem.brelPXG = 2;
    mem.brelTLL = 10;
    mem.brelIGNORENODRUM = true;
    EXPECT_EQ(
        toText(mem),
        "CbrelJetMem(true,\"RLO-RJ8\",\"x\\\"y\",\"3.2.1\",\"KZ0001\",job_printed_count=65535,"
        "inprintjob=255,status_bytes=1/2/3/4/5/6/7/8/9/200,AllPrintCount=16777215,"
        "crum_status=24,crum_t_percent=9950,crum_d_percent=500,brelPXG=2,brelTLL=10,"
        "brelIGNORENODRUM=true)");

    EXPECT_EQ(
        toText(CbrelState()),
        R"(CbrelState(false,CbrelVIDPID("",""),"","","",pex=0="0x0",pa=0,tonerPercent=-1,drumPercent=-1,peGuZhangSource=0))");
    EXPECT_EQ(
        toText(sampleState()),
        R"(CbrelState(true,CbrelVIDPID("206D","0231"),"RLO-RJ8","USB\\VID_206D&PID_0231\\KZ0001","Front desk",pex=33554434="0x2000002",pa=2,tonerPercent=75,drumPercent=-1,peGuZhangSource=4))");

    // pex is written as a signed decimal and again as its 32-bit pattern. For 0x80000002,
    // 2147483650 less 4294967296 gives -2147483646, while the hexadecimal part keeps the bits as
    // they were.
    CbrelState negative;
    negative.pex = -1;
    EXPECT_NE(toText(negative).indexOf(QStringLiteral(R"(pex=-1="0xffffffff",)")), -1);
    negative.pex = qint32(0x80000002u);
    EXPECT_NE(toText(negative).indexOf(QStringLiteral(R"(pex=-2147483646="0x80000002",)")), -1);
}

// A lone string's text ends in a blank, but inside a record no blank may follow it. The last check
// works because no string set here contains a blank; the sample's "Front desk" would fail it.
TEST(MonitorRecordTexts, StringsKeepTextOutsideAsciiAndEscapeTheRest) {
    EXPECT_EQ(toText(QStringLiteral("abc")), "\"abc\" ");
    EXPECT_EQ(toText(QString()), "\"\" ");
    CbrelState s;
    s.queueName = QStringLiteral("前台打印机");
    s.modelName = QStringLiteral("tab\there");
    const QString text = toText(s);
    EXPECT_NE(text.indexOf(QStringLiteral("\"前台打印机\"")), -1) << text.toStdString();
    EXPECT_NE(text.indexOf(QStringLiteral("\"tab\\there\"")), -1) << text.toStdString();
    EXPECT_EQ(text.indexOf(QLatin1Char(' ')), -1) << "no blank inside a record's text";
}

TEST(MonitorRecordTexts, DebugStreamWritesTheSameText) {
    QString written;
    QDebug(&written) << CbrelVIDPID(QStringLiteral("206D"), QStringLiteral("0231"));
    EXPECT_EQ(written, R"(CbrelVIDPID("206D","0231"))");
}

// A string's text brings its own trailing blank, which is why two blanks stand before the colon
// and three after a string value, but only two after a record. B is inserted before A to show that
// lines follow key order.
TEST(MonitorMapTexts, EmptyMapsAndLineLayout) {
    EXPECT_EQ(mapToText(QMap<QString, CbrelState>()), "{\n}\n");
    EXPECT_EQ(mapToText(QMap<QString, QString>()), "{\n}\n");
    EXPECT_EQ(mapToText(QMap<QString, CbrelUsbDevKnInfo>()), "{\n}\n");

    QMap<QString, QString> queues;
    queues.insert(QStringLiteral("USB\\VID_206D&PID_0231\\B"), QStringLiteral("Queue B"));
    queues.insert(QStringLiteral("USB\\VID_206D&PID_0231\\A"), QStringLiteral("Queue A"));
    EXPECT_EQ(mapToText(queues),
              "{\n"
              "  \"USB\\\\VID_206D&PID_0231\\\\A\"  : \"Queue A\"   \n"
              "  \"USB\\\\VID_206D&PID_0231\\\\B\"  : \"Queue B\"   \n"
              "}\n");

    QMap<QString, CbrelState> states;
    states.insert(QStringLiteral("k"), CbrelState());
    EXPECT_EQ(mapToText(states), "{\n  \"k\"  : " + toText(CbrelState()) + "  \n}\n");
}

// The order is by code unit: A is 0x41, B 0x42, a 0x61, b 0x62 and the umlaut 0xE4. Capitals
// therefore come first and the umlaut last, unlike in a locale-aware sort.
TEST(MonitorMapTexts, KeysInUtf16OrderWhateverTheInsertion) {
    QMap<QString, QString> map;
    for (const char* key : {"b", "a", "B", "\xc3\xa4" /* a with umlaut */, "A"}) {
        map.insert(QString::fromUtf8(key), QStringLiteral("v"));
    }
    const QString text = mapToText(map);
    QStringList keys;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith(QStringLiteral("  \""))) {
            // The key starts at index 3, after two blanks and a quote, and runs to the next quote.
            // For A that quote is at 4, so the length is 1. A key containing a quote would be cut
            // short.
            keys.append(line.mid(3, line.indexOf('"', 3) - 3));
        }
    }
    EXPECT_EQ(keys, (QStringList{"A", "B", "a", "b", QString::fromUtf8("\xc3\xa4")}));
}

// Each entry alters one field, and a change of case alone, such as 206D to 206d, has to count. A
// field added to CbrelState needs its own entry, or nothing here checks that equality looks at it.
TEST(MonitorRecordEquality, EveryFieldCountsAndTextsCompareExactly) {
    const CbrelState base = sampleState();
    EXPECT_EQ(base, sampleState());
    const std::vector<std::function<void(CbrelState&)>> changes = {
        [](CbrelState& s) { s.online = false; },
        [](CbrelState& s) { s.vidpid.vid = QStringLiteral("206d"); },
        [](CbrelState& s) { s.vidpid.pid = QStringLiteral("0232"); },
        [](CbrelState& s) { s.modelName = QStringLiteral("rlo-rj8"); },
        [](CbrelState& s) { s.instanceId = QStringLiteral("usb\\vid_206d&pid_0231\\kz0001"); },
        [](CbrelState& s) { s.queueName = QStringLiteral("Front Desk"); },
        [](CbrelState& s) { s.pex += 1; },
        [](CbrelState& s) { s.pa += 1; },
        [](CbrelState& s) { s.tonerPercent += 1; },
        [](CbrelState& s) { s.drumPercent += 1; },
        [](CbrelState& s) { s.peGuZhangSource += 2; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh copy each time keeps the changes from adding up, so a failure points at one
        // field.
        CbrelState changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "change " << i;
    }
}

TEST(MonitorRecordEquality, StateMapsCompareSizeKeysAndValues) {
    CbrelStateMap a;
    CbrelStateMap b;
    EXPECT_TRUE(statesEqual(a, b));
    a.insert(QStringLiteral("x"), sampleState());
    EXPECT_FALSE(statesEqual(a, b));
    b.insert(QStringLiteral("X"), sampleState());
    EXPECT_FALSE(statesEqual(a, b)) << "keys differ in case";
    b.clear();
    b.insert(QStringLiteral("x"), sampleState());
    EXPECT_TRUE(statesEqual(a, b));
    // The key exists, so operator[] reaches the stored record and pa goes from 2 to 7 in place.
    // Size and keys still agree; only the value differs.
    b[QStringLiteral("x")].pa = 7;
    EXPECT_FALSE(statesEqual(a, b));
}

}  // namespace
