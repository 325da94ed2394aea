// The result records: reply defaults, JSON written back, the reply-read flag,
// ownership through the base class, and the error texts.
#include <QStringList>

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <climits>
#include <memory>
#include <vector>

#include "kozumfpprotocol.h"
#include "kozumfpresults.h"

namespace {

using State = KozuMfpGetDeviceStateResult;

// Goes through UTF-8, the encoding of the Chinese literals in this file, so texts compare directly
// with const char* values and can be streamed into a failure message.
std::string str(const QString& text) {
    return text.toStdString();
}

// Builds a record from a UTF-8 reply and gives the JSON it writes. The instantiations share one
// signature whatever the record type, so a case table can hold them as plain function pointers.
template <typename Record>
std::string written(const char* reply) {
    return str(Record(QString::fromUtf8(reply)).ToJson());
}

// Member names of a JSON object, in the order written.
QStringList keysOf(const QString& json) {
    rapidjson::Document doc;
    const QByteArray utf8 = json.toUtf8();
    // The length passed is that of the UTF-8 bytes; text.size() would count UTF-16 units and cut
    // JSON holding Chinese text short.
    doc.Parse(utf8.constData(), utf8.size());
    QStringList keys;
    // After a failed parse the document is null, not an object, so bad JSON gives an empty list.
    // The check has to come before MemberBegin(), which asserts on anything but an object.
    if (doc.IsObject()) {
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            keys << QString::fromUtf8(it->name.GetString());
        }
    }
    return keys;
}

// The device state record's members in declaration order: key, kind, the
// value a reply without the key gives, and the position in its JSON.
enum class Kind { Text, Number, Flag };
// Exactly one of the three member pointers is set, the one that matches kind; the other two are
// null and must not be applied to a record. T, N and F below build entries that keep this rule.
struct StateMember {
    const char* key;
    Kind kind;
    QString State::*text;
    int State::*number;
    bool State::*flag;
    // Held as text for all kinds ("0", "true", "unknown"), in the form valueOf() returns, so one
    // string comparison serves texts, numbers and flags alike.
    const char* ifMissing;
    // Counted from 1 with the three base keys included, so the record's own members run from 4 to
    // 47.
    int jsonPos;
};
StateMember T(const char* key, QString State::*m, const char* def, int pos) {
    return {key, Kind::Text, m, nullptr, nullptr, def, pos};
}
// Takes no default, unlike T and F: a number missing from the reply reads as 0 for all members of
// this kind.
StateMember N(const char* key, int State::*m, int pos) {
    return {key, Kind::Number, nullptr, m, nullptr, "0", pos};
}
StateMember F(const char* key, bool State::*m, bool def, int pos) {
    return {key, Kind::Flag, nullptr, nullptr, m, def ? "true" : "false", pos};
}

// Built once, on the first call, and handed out by reference to the tests below. The entries are
// not sorted by position: LastPcPrintId (15) stands before LastJobError (14), and PrintPages (20)
// comes near the end. Code that needs the written order has to go by jsonPos.
const std::vector<StateMember>& stateMembers() {
    static const std::vector<StateMember> members = {
        T("FeederSource", &State::FeederSource, "", 4),
        T("PlatenSource", &State::PlatenSource, "unknown", 5),
        N("DetectableMinWidth", &State::DetectableMinWidth, 6),
        N("DetectableMinHeight", &State::DetectableMinHeight, 7),
        T("CurrentMode", &State::CurrentMode, "unknown", 8),
        T("DeviceState", &State::DeviceState, "", 12),
        T("PrintState", &State::PrintState, "", 13),
        T("LastPcPrintId", &State::LastPcPrintId, "", 15),
        T("LastJobError", &State::LastJobError, "", 14),
        T("SpecialMode", &State::SpecialMode, "none", 9),
        N("ActionType", &State::ActionType, 10),
        T("ActionUser", &State::ActionUser, "", 11),
        T("CurrentPcPrintPaperSize", &State::CurrentPcPrintPaperSize, "", 16),
        N("DeviceError", &State::DeviceError, 17),
        T("DeviceErrorEx", &State::DeviceErrorEx, "", 18),
        T("ServiceErr", &State::ServiceErr, "", 19),
        N("BwTonerVolumn", &State::BwTonerVolumn, 23),
        N("CTonerVolumn", &State::CTonerVolumn, 24),
        N("MTonerVolumn", &State::MTonerVolumn, 25),
        N("YTonerVolumn", &State::YTonerVolumn, 26),
        T("TrayManualSize", &State::TrayManualSize, "", 27),
        T("Tray1PaperSize", &State::Tray1PaperSize, "", 28),
        T("Tray2PaperSize", &State::Tray2PaperSize, "", 29),
        T("Tray3PaperSize", &State::Tray3PaperSize, "", 30),
        T("Tray4PaperSize", &State::Tray4PaperSize, "", 31),
        T("Tray5PaperSize", &State::Tray5PaperSize, "", 32),
        N("TraySelect", &State::TraySelect, 33),
        N("TrayManuaPages", &State::TrayManuaPages, 34),
        N("Tray1CurPages", &State::Tray1CurPages, 35),
        N("Tray2CurPages", &State::Tray2CurPages, 36),
        N("Tray3CurPages", &State::Tray3CurPages, 37),
        N("Tray4CurPages", &State::Tray4CurPages, 38),
        N("Tray5CurPages", &State::Tray5CurPages, 39),
        F("HasUpdateTar", &State::HasUpdateTar, false, 40),
        F("IsEth0Ok", &State::IsEth0Ok, false, 41),
        F("IsFtpDirOk", &State::IsFtpDirOk, true, 42),
        F("IsLock", &State::IsLock, false, 43),
        F("EnableZFAudit", &State::EnableZFAudit, false, 44),
        F("CanDoTask", &State::CanDoTask, false, 45),
        N("PrintPages", &State::PrintPages, 20),
        N("ScanPages", &State::ScanPages, 21),
        N("CopyPages", &State::CopyPages, 22),
        N("MaxLogRows", &State::MaxLogRows, 46),
        N("CurLogRows", &State::CurLogRows, 47),
    };
    return members;
}

// Reads one member through the pointer that kind selects and turns it into text, which lets the
// tests loop over the table without knowing the members' types.
QString valueOf(const State& r, const StateMember& m) {
    switch (m.kind) {
        case Kind::Text:
            return r.*m.text;
        case Kind::Number:
            return QString::number(r.*m.number);
        case Kind::Flag:
            return r.*m.flag ? "true" : "false";
    }
    // Reached only if kind holds none of the three enumerators; the switch has no default so that
    // a compiler can warn when a new Kind is not handled.
    return QString();
}

// A value of the member's own type that differs from its default.
QString goodJsonValue(const StateMember& m) {
    switch (m.kind) {
        case Kind::Text:
            // The key is part of the value, CurrentMode giving "v-CurrentMode" in quotes, so a
            // text read into or written from the wrong member shows up as a mismatch.
            return QString("\"v-%1\"").arg(m.key);
        case Kind::Number:
            // Position 6 gives -1950, 25 gives -50, 26 gives 50 and 47 gives 2150. Zero would need
            // position 25.5, and different positions give different numbers, so swapped members
            // are noticed.
            return QString::number(m.jsonPos * 100 - 2550);  // never 0, some negative
        case Kind::Flag:
            // The opposite of the default: false for IsFtpDirOk, true for the other flags. A flag
            // that is not read at all therefore fails the comparison.
            return QString(m.ifMissing) == "true" ? "false" : "true";
    }
    return QString();
}

// The same value as valueOf() shows it after reading. For texts the surrounding quotes come off,
// which is enough because the generated values contain nothing that JSON escapes.
QString goodValue(const StateMember& m) {
    const QString json = goodJsonValue(m);
    return m.kind == Kind::Text ? json.mid(1, json.size() - 2) : json;
}

// Values of another type, and for texts the empty string, all of which read
// as the member's default.
QStringList notTakenJsonValues(const StateMember& m) {
    const QStringList common = {"null", "[]", "{}"};
    switch (m.kind) {
        case Kind::Text:
            // An empty text counts as missing, which matters where the default is not empty:
            // PlatenSource given as "" reads as "unknown".
            return common + QStringList{"\"\"", "5", "true"};
        case Kind::Number:
            // 2.0 and 3e2 are whole numbers in value, but RapidJSON parses them as doubles and not
            // as ints; 4294967295 is beyond the int range. None of them is converted or wrapped,
            // so the member reads as 0.
            return common + QStringList{"\"7\"", "2.0", "3e2", "4294967295", "true"};
        case Kind::Flag:
            // Neither quoted words nor 1 and 0 stand for a flag. For IsFtpDirOk even 0 and "false"
            // leave the default, true.
            return common + QStringList{"\"false\"", "\"true\"", "1", "0"};
    }
    return common;
}

TEST(DeviceStateResult, HasFortyFourMembersBehindTheBaseKeys) {
    EXPECT_EQ(stateMembers().size(), 44u);
    QStringList expected = {"ErrorCode", "Description", "ErrorDetails"};
    // Puts the table's keys into written order by looking up the entry for one position after
    // another.
    for (int pos = 4; pos <= 47; ++pos) {
        for (const StateMember& m : stateMembers()) {
            if (m.jsonPos == pos) {
                expected << m.key;
            }
        }
    }
    // Three base keys plus 44 members. An entry with a position outside 4 to 47 is not picked up
    // by the loop and stops the test here.
    ASSERT_EQ(expected.size(), 47);
    EXPECT_EQ(keysOf(State("{}").ToJson()), expected);
    // Index 18 is position 19, as positions count from 1. This checks the table itself: the page
    // counts are declared late in it but are written right after ServiceErr.
    EXPECT_EQ(expected.mid(18, 4),
              (QStringList{"ServiceErr", "PrintPages", "ScanPages", "CopyPages"}));
}

TEST(DeviceStateResult, MissingWrongTypeAndEmptyValuesGiveEachMembersDefault) {
    const State empty("{}");
    for (const StateMember& m : stateMembers()) {
        EXPECT_EQ(valueOf(empty, m), QString(m.ifMissing)) << m.key << " missing";
        // The value is the reply's sole key, so a wrong result can come from nothing but this
        // member's reading.
        for (const QString& value : notTakenJsonValues(m)) {
            const QString reply = QString(R"({"%1":%2})").arg(m.key, value);
            EXPECT_EQ(valueOf(State(reply), m), QString(m.ifMissing)) << str(reply);
        }
        // The counterpart to the refusals above: without it, a member that ignored the reply and
        // kept its default would pass.
        const QString good = QString(R"({"%1":%2})").arg(m.key, goodJsonValue(m));
        EXPECT_EQ(valueOf(State(good), m), goodValue(m)) << str(good);
    }
}

TEST(DeviceStateResult, AFullReplyIsReadAndWrittenBackMemberForMember) {
    // The base keys have no entry in the member table, so they are given here by hand.
    QStringList parts = {R"("ErrorCode":3,"Description":"d","ErrorDetails":"e")"};
    for (const StateMember& m : stateMembers()) {
        parts << QString(R"("%1":%2)").arg(m.key, goodJsonValue(m));
    }
    const State read("{" + parts.join(',') + "}");
    EXPECT_EQ(read.ErrorCode, 3);
    EXPECT_TRUE(read.IsReplyRead());
    for (const StateMember& m : stateMembers()) {
        EXPECT_EQ(valueOf(read, m), goodValue(m)) << m.key;
    }
    // Written and read again, nothing changes.
    const State again(read.ToJson());
    for (const StateMember& m : stateMembers()) {
        EXPECT_EQ(valueOf(again, m), goodValue(m)) << m.key;
    }
    // Compares the whole text, and with it the key order and the three base keys, which the loop
    // over the members does not look at.
    EXPECT_EQ(again.ToJson(), read.ToJson());
}

TEST(DeviceStateResult, AReplyThatDoesNotParseKeepsTheStartValues) {
    // The third reply breaks off at a trailing comma, so its "a4" is not taken although it stands
    // before the error. The fourth is valid JSON, a string instead of an object.
    for (const char* reply : {"not json", "", R"({"PlatenSource":"a4",})",
                              R"("common scan net wait for data ready return flase")"}) {
        const State r(reply);
        EXPECT_EQ(r.ErrorCode, 0) << reply;
        EXPECT_FALSE(r.IsReplyRead()) << reply;
        // ErrorCode is 0 here, the same as for a good reply; what makes IsSuccess() false is the
        // read flag.
        EXPECT_FALSE(r.IsSuccess()) << reply;
        for (const StateMember& m : stateMembers()) {
            // Start values differ from the defaults for a missing key: after "not json"
            // PlatenSource is empty, while after "{}" it is "unknown".
            const char* start = m.kind == Kind::Text ? "" : m.kind == Kind::Number ? "0" : "false";
            if (QString(m.key) == "IsFtpDirOk") {
                start = "true";
            }
            // A reply that parsed as a string keeps start values too, but
            // the getters run: it reads as the defaults.
            if (reply[0] == '"') {
                // For PlatenSource this expects "unknown" where the other three replies leave it
                // empty. The empty reply can be indexed too: its first character is the
                // terminating NUL.
                start = m.ifMissing;
            }
            EXPECT_EQ(valueOf(r, m), QString(start)) << m.key << " / " << reply;
        }
    }
}

// The comparison is on exact text, so key order, spacing and number format all count. The three
// TraySelect values show the levels apart: 1 when the key is missing, 1 again when it is 2.0 and
// so not an int, and 0 when the reply did not parse and the start value stayed.
TEST(ResultJson, EveryRecordWritesItsKeysInOrderWithTheReplyDefaults) {
    struct Case {
        std::string (*write)(const char*);
        const char* reply;
        const char* json;
    } cases[] = {
        {written<KozuMfpScanStartResult>, "{}",
         R"({"ErrorCode":0,"Description":"","ErrorDetails":"","TaskType":0,"TaskId":"",)"
         R"("FileName":"","PagesPerFile":0})"},
        {written<KozuMfpScanStartResult>,
         R"({"PagesPerFile":2,"FileName":"f","TaskId":"t","TaskType":1,"ErrorCode":268})",
         R"({"ErrorCode":268,"Description":"","ErrorDetails":"","TaskType":1,"TaskId":"t",)"
         R"("FileName":"f","PagesPerFile":2})"},
        {written<KozuMfpScanQueryStateResult>,
         R"({"State":"SCANNED","PageCount":"3","OriginalSource":"adf","Description":"x"})",
         R"({"ErrorCode":0,"Description":"x","ErrorDetails":"","State":"SCANNED","TaskId":"",)"
         R"("PageCount":0,"OriginalSource":"adf","FileCreationStatus":""})"},
        {written<KozuMfpGetConfigResult>, "{}",
         R"({"ErrorCode":0,"Description":"","ErrorDetails":"","DeviceName":"",)"
         R"("ServerVersion":"","MfpModelType":"","SystemDt":"","OsaVersion":"",)"
         R"("SeialNumber":"","LocalIp":"","ModuleIp":"","ServicePhone":"","ServiceAddr":"",)"
         R"("ServiceUrl":"","TraySelect":1})"},
        {written<KozuMfpGetConfigResult>, "not json",
         R"({"ErrorCode":0,"Description":"","ErrorDetails":"","DeviceName":"",)"
         R"("ServerVersion":"","MfpModelType":"","SystemDt":"","OsaVersion":"",)"
         R"("SeialNumber":"","LocalIp":"","ModuleIp":"","ServicePhone":"","ServiceAddr":"",)"
         R"("ServiceUrl":"","TraySelect":0})"},
        {written<KozuMfpGetConfigResult>,
         R"({"DeviceName":"Norvale.RLU.1","ServerVersion":"V2","OsaVersion":"V1",)"
         R"("SeialNumber":"S1","MfpModelType":"RLU","SystemDt":"2024","LocalIp":"10.0.0.2",)"
         R"("ModuleIp":"10.0.0.3","ServicePhone":"400","ServiceAddr":"北京","ServiceUrl":"u",)"
         R"("TraySelect":2.0})",
         R"({"ErrorCode":0,"Description":"","ErrorDetails":"","DeviceName":"Norvale.RLU.1",)"
         R"("ServerVersion":"V2","MfpModelType":"RLU","SystemDt":"2024","OsaVersion":"V1",)"
         R"("SeialNumber":"S1","LocalIp":"10.0.0.2","ModuleIp":"10.0.0.3","ServicePhone":"400",)"
         R"("ServiceAddr":"北京","ServiceUrl":"u","TraySelect":1})"},
        {written<KozuMfpPrintStartResult>, R"({"TaskId":9})",
         R"({"ErrorCode":0,"Description":"","ErrorDetails":"","TaskId":""})"},
        {written<KozuMfpCopyStartResult>, R"({"TaskId":"c1","TaskType":4,"ErrorCode":-1})",
         R"({"ErrorCode":-1,"Description":"","ErrorDetails":"","TaskType":4,"TaskId":"c1"})"},
        // FileSize is never read; the 64-bit members go out as their low 32
        // bits taken as signed.
        {written<KozuMfpGetFileResult>, R"({"FileCount":3,"PartId":1,"FileSize":999})",
         R"({"ErrorCode":0,"Description":"","ErrorDetails":"","FileName":"","FileCount":3,)"
         R"("FileSize":0,"PartId":1})"},
        {written<KozuMfpGetFileResult>, R"({"FileCount":-1,"PartId":4294967295,"FileName":""})",
         R"({"ErrorCode":0,"Description":"","ErrorDetails":"","FileName":"","FileCount":-1,)"
         R"("FileSize":0,"PartId":0})"},
        // Texts go out escaped and cut at a NUL, as the request records write them.
        {written<KozuMfpPrintStartResult>, R"({"TaskId":"a\u0000b","Description":"\"\t/"})",
         R"({"ErrorCode":0,"Description":"\"\t/","ErrorDetails":"","TaskId":"a"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.write(c.reply), c.json) << c.reply;
    }
}

TEST(ResultJson, FileCountsAreStoredWithoutSignExtension) {
    const KozuMfpGetFileResult r(R"({"FileCount":-1,"PartId":2147483647,"FileSize":5})");
    // The -1 passes through 32 unsigned bits before it is widened, giving 2^32 - 1; widening it
    // directly would give 2^64 - 1. Written back, its low 32 bits read as -1 again.
    EXPECT_EQ(r.FileCount, 4294967295ull);
    EXPECT_EQ(r.PartId, 2147483647ull);
    EXPECT_EQ(r.FileSize, 0ull);
}

// Shows that a code is taken only from a JSON int under the exact key: "262", 262.0 and the
// lower-case errorcode all leave 0, and 4294967295 gives 0 instead of wrapping to -1. With the key
// given twice, first as a text and then as -7, the result is -7.
TEST(ResultJson, TheBaseKeysFollowTheGetterRules) {
    struct Case {
        const char* reply;
        int errorCode;
        const char* description;
    } cases[] = {
        {R"({"ErrorCode":262,"Description":"操作失败"})", 262, "操作失败"},
        {R"({"ErrorCode":"262"})", 0, ""},
        {R"({"ErrorCode":262.0})", 0, ""},
        {R"({"ErrorCode":"x","ErrorCode":-7})", -7, ""},
        {R"({"errorcode":5,"Description":""})", 0, ""},
        {R"({"ErrorCode":4294967295})", 0, ""},
    };
    for (const Case& c : cases) {
        const KozuMfpGetConfigResult r(c.reply);
        EXPECT_EQ(r.ErrorCode, c.errorCode) << c.reply;
        EXPECT_EQ(str(r.Description), c.description) << c.reply;
    }
}

TEST(ResultSuccess, OnlyAReadReplyWithoutErrorCountsAsSuccess) {
    struct Case {
        const char* reply;
        bool read;
        // True only when read is true and the code is 0. An empty object qualifies, because a
        // missing ErrorCode reads as 0, while [] and 0 are valid JSON but not objects and so do
        // not count as read.
        bool success;
    } cases[] = {
        {R"({"ErrorCode":0})", true, true},
        {"{}", true, true},
        {R"({"ErrorCode":3})", true, false},
        {"not json", false, false},
        {"", false, false},
        // A failure reply of the exchange is a plain sentence in quotes.
        {R"("get file from server not finish")", false, false},
        {"[]", false, false},
        {"0", false, false},
    };
    for (const Case& c : cases) {
        const KozuMfpGetConfigResult config(c.reply);
        EXPECT_EQ(config.IsReplyRead(), c.read) << c.reply;
        EXPECT_EQ(config.IsSuccess(), c.success) << c.reply;
        EXPECT_EQ(KozuMfpScanStartResult(c.reply).IsSuccess(), c.success) << c.reply;
        if (!c.read) {
            EXPECT_EQ(config.ErrorCode, 0) << c.reply;  // the start value stays
        }
    }

    // A plain base result is filled by its operation, which says whether it
    // read a reply.
    KozuMfpBaseResult base;
    // A fresh base result has no error code set, yet is not a success until its read flag is set.
    EXPECT_FALSE(base.IsSuccess());
    base.SetReplyRead(true);
    EXPECT_TRUE(base.IsSuccess());
    // Success is worked out from the current flag and code at the call, so a code set after
    // SetReplyRead() still turns it off.
    base.ErrorCode = 9;
    EXPECT_FALSE(base.IsSuccess());
    EXPECT_EQ(str(base.ToJson()), R"({"ErrorCode":9,"Description":"","ErrorDetails":""})");

    const KozuMfpGetConfigResult copy = KozuMfpGetConfigResult(R"({"ErrorCode":0})");
    EXPECT_TRUE(copy.IsSuccess());
}

TEST(ResultOwnership, RecordsAreDeletedAndWrittenThroughTheBaseClass) {
    // One reply serves all the record types, since a record passes over keys that are not its own.
    // The long texts take heap memory, which is lost if a derived record's destructor does not
    // run.
    const QString reply = QString(R"({"ErrorCode":1,"Description":"%1","PlatenSource":"%1",)"
                                  R"("DeviceName":"%1","TaskId":"%1","FileName":"%1"})")
                              .arg(QString(200, 'x'));
    // Deleting through this pointer type needs a virtual destructor in the base class; without one
    // the delete is undefined behaviour.
    std::vector<std::unique_ptr<KozuMfpBaseResult>> records;
    records.emplace_back(new KozuMfpScanStartResult(reply));
    records.emplace_back(new KozuMfpScanQueryStateResult(reply));
    records.emplace_back(new KozuMfpGetFileResult(reply));
    records.emplace_back(new KozuMfpGetConfigResult(reply));
    records.emplace_back(new KozuMfpGetDeviceStateResult(reply));
    records.emplace_back(new KozuMfpPrintStartResult(reply));
    records.emplace_back(new KozuMfpCopyStartResult(reply));
    // Matched to records by index, so the order must be the same as that of the emplace_back calls
    // above, and a record added there needs its key here as well.
    const char* ownKey[] = {"TaskType",   "FileCreationStatus", "PartId",
                            "TraySelect", "CurLogRows",         "TaskId",
                            "TaskType"};
    for (size_t i = 0; i < records.size(); ++i) {
        // Called through the base class: if ToJson() were not virtual, just the three base keys
        // would come out and the check for the record's own key would fail.
        const QStringList keys = keysOf(records[i]->ToJson());
        EXPECT_EQ(keys.mid(0, 3), (QStringList{"ErrorCode", "Description", "ErrorDetails"}));
        EXPECT_TRUE(keys.contains(ownKey[i])) << ownKey[i];
    }
    records.clear();  // the leak checker of the sanitizer build watches this
}

TEST(ErrDescription, GivesTheTableTextOrTheCodeItself) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "OK,正确"},
        {1, "消息格式错误"},
        {2, "消息类型错误，不支持"},
        {3, "设备忙"},
        {4, "管理员密码错误"},
        {5, "模块接口未就绪"},
        {6, "文件不存在"},
        {7, "删除文件失败"},
        {8, "设备连接失败"},
        {9, "取消"},
        {11, "模块关闭"},
        {12, "任务没有找到"},
        {13, "任务没有更改"},
        {14, "参数错误"},
        {254, "扫描参数错误"},
        {256, "消息请求参数不合法"},
        {257, "没有权限执行此操作"},
        {258, "此操作不支持"},
        {259, "超过了最大的任务队列，最大8个"},
        {260, "资源不够"},
        {261, "用户没有动态目录授权"},
        {262, "操作失败"},
        {263, "没有检测到原稿"},
        {264, "Vkey不合法"},
        {265, "指定资源不存在"},
        {266, "物理错误"},
        {267, "系统错误"},
        {268, "扫描开启错误"},
        {269, "错误未知"},
        {270, "扫描获取文件失败"},
        {1280, "纸盒空"},
        {1281, "纸盒数量少"},
        {1283, "服务生成文件失败"},
        {1284, "扫描文件未全部收到"},
        {1285, "输出文件夹不可用"},
        {1286, "设备发送的文件名无法使用"},
        {1287, "设备回复无法识别"},
        {1288, "打印任务超时"},
        {1289, "打印文件不可用"},
        // No text of their own.
        {10, "错误码:10"},
        {255, "错误码:255"},
        {1282, "错误码:1282"},
        {1290, "错误码:1290"},
        {-1, "错误码:-1"},
        {INT_MIN, "错误码:-2147483648"},
    };
    for (const Case& c : cases) {
        // The cast lets numbers without a table text reach the function, as an unknown code from a
        // device would. Those come back as the prefix and the decimal number, sign included, so
        // INT_MIN is printed in full.
        EXPECT_EQ(KozuMfpProtoCol::GetErrDescription(KozuMfpErrCode(c.code)),
                  QString::fromUtf8(c.text))
            << c.code;
    }
    // Ties the named constant to the table: it has to give the same text as the number 9 above.
    EXPECT_EQ(KozuMfpProtoCol::GetErrDescription(KozuMfpErrCancel), QString::fromUtf8("取消"));
}

}  // namespace
