// The heartbeat's bytes without sockets: the request frame byte for byte,
// its JSON record, and how the answers of the device are counted across
// arrivals.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "heartframe.h"
#include "pushframes.h"

namespace heart = kozu::scanner::heart;

namespace {

// Wraps deviceFrame so that a case names only what it bends. The trailer is taken as exactly two
// bytes, so "\x00\x00" arrives whole instead of ending at its first zero. totalOverride is 64 bits
// wide, so 0xFFFFFFF0 passes as a positive number and stays apart from the default of -1.
QByteArray frame(quint16 type, quint16 sendType, const QByteArray& json,
                 const QByteArray& file = {}, const char* trailer = "\x55\xAA",
                 qint64 totalOverride = -1) {
    return kozutest::deviceFrame(type, sendType, json, file, QByteArray(trailer, 2), totalOverride);
}

const QByteArray kAnswerJson = R"({"ErrorCode":0})";

// Feeds the arrivals in order to one reader: a frame cut between two arrivals can be completed
// only by the reader that kept its first part.
int answersIn(const QList<QByteArray>& arrivals) {
    heart::AnswerReader reader;
    int count = 0;
    for (const QByteArray& bytes : arrivals) {
        count += reader.feed(bytes).size();
    }
    return count;
}

}  // namespace

TEST(HeartbeatFrame, ExampleRequestByteForByte) {
    const QByteArray json =
        R"({"DeviceName":"PC1","Mac":"02:00:00:00:00:01","PushFilePort":"12345"})";
    // The expected bytes below hold sizes worked out for this JSON: 69 is the 0x45 of the JSON
    // length, and 12 header bytes + 69 + 2 trailer bytes make 83, the 0x53 of the total length.
    // Another JSON needs both changed.
    ASSERT_EQ(json.size(), 69);
    const QByteArray expected =
        QByteArray::fromHex("aa55530000001000000045 00") + json + QByteArray::fromHex("55aa");
    const QByteArray built = heart::requestFrame("PC1", "02:00:00:00:00:01", "12345");
    EXPECT_EQ(built.size(), 83);
    EXPECT_EQ(built.toHex(), expected.toHex());

    // Six writes and the trailer: marker, length, type, send type, JSON
    // length, JSON, trailer.
    const QList<QByteArray> pieces = heart::requestPieces("PC1", "02:00:00:00:00:01", "12345");
    // Fatal on a mismatch, because the indexes up to 6 below need all the pieces.
    ASSERT_EQ(pieces.size(), 7);
    EXPECT_EQ(pieces.at(0).toHex(), "aa55");
    EXPECT_EQ(pieces.at(1).toHex(), "53000000");
    EXPECT_EQ(pieces.at(5), json);
    EXPECT_EQ(pieces.at(6).toHex(), "55aa");
}

TEST(HeartbeatFrame, RecordWritesStringsInItsOrderAndEscapes) {
    // An empty object leaves the strings empty, yet all three keys are still written.
    KozuMfpTcpHeartSendParam param(QStringLiteral("{}"));
    EXPECT_EQ(param.ToJson(), R"({"DeviceName":"","Mac":"","PushFilePort":""})");
    param.DeviceName = QStringLiteral("电脑\"1\"");
    param.Mac = QStringLiteral("aa:bb");
    param.PushFilePort = QStringLiteral("1001");
    EXPECT_EQ(param.ToJson(),
              QStringLiteral(R"({"DeviceName":"电脑\"1\"","Mac":"aa:bb","PushFilePort":"1001"})"));

    // Reading back undoes the escapes, so the quotes around the 1 must survive the round trip.
    const KozuMfpTcpHeartSendParam read(param.ToJson());
    EXPECT_EQ(read.DeviceName, param.DeviceName);
    EXPECT_EQ(read.PushFilePort, QStringLiteral("1001"));
    // Text cut off after a key raises nothing; the field just stays empty.
    const KozuMfpTcpHeartSendParam broken(QStringLiteral("{\"Mac\":"));
    EXPECT_TRUE(broken.Mac.isEmpty());
    // A port given as a number is not the record's string.
    const KozuMfpTcpHeartSendParam number(QStringLiteral(R"({"PushFilePort":12345})"));
    EXPECT_TRUE(number.PushFilePort.isEmpty());
}

TEST(HeartbeatFrame, AnswersAreCountedAcrossArrivals) {
    const QByteArray good = frame(0x8010, 0, kAnswerJson);
    struct Case {
        const char* what;
        QList<QByteArray> arrivals;
        int answers;
    };
    // Where a good frame follows a refused one in the same arrival, the count of 1 shows that the
    // reader found its place again. A total of 14 is too small here, since the 15 JSON bytes need
    // 14 + 15 = 29. The 300 file bytes repeat the marker's first byte, and the frame after them
    // must still count.
    const QList<Case> cases{
        {"whole", {good}, 1},
        {"two in one arrival", {good + good}, 2},
        {"split in three", {good.left(3), good.mid(3, 9), good.mid(12)}, 1},
        {"one byte at a time",
         [&] {
             QList<QByteArray> bytes;
             for (char c : good) {
                 bytes << QByteArray(1, c);
             }
             return bytes;
         }(),
         1},
        {"trailer alone", {good.left(good.size() - 2), good.right(2)}, 1},
        {"stray 00 first", {QByteArray(1, '\0') + good}, 1},
        // The hunt goes byte by byte, so the frame's own marker after a stray
        // AA is found.
        {"stray AA AA first", {QByteArray("\xAA\xAA", 2) + good}, 1},
        {"wrong trailer still counts", {frame(0x8010, 0, kAnswerJson, {}, "\x00\x00")}, 1},
        {"inverted JSON", {frame(0x8010, 1, kAnswerJson)}, 1},
        {"send type 2 never counts", {frame(0x8010, 2, kAnswerJson)}, 0},
        {"send type 2, then a good one", {frame(0x8010, 2, kAnswerJson) + good}, 1},
        {"file bytes are skipped",
         {frame(0x8010, 0, kAnswerJson, QByteArray(300, '\xAA')) + good},
         2},
        {"length below 14 + JSON dropped",
         {frame(0x8010, 0, kAnswerJson, {}, "\x55\xAA", 14) + good},
         1},
        {"length beyond the cap dropped",
         {frame(0x8010, 0, kAnswerJson, {}, "\x55\xAA", 0xFFFFFFF0) + good},
         1},
        {"length of 2 MiB dropped",
         {frame(0x8010, 0, kAnswerJson, {}, "\x55\xAA", 2 << 20) + good},
         1},
        {"no frame at all", {QByteArray("hello")}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answersIn(c.arrivals), c.answers) << c.what;
    }
}

TEST(HeartbeatFrame, AnswerKeepsTypeAndJson) {
    heart::AnswerReader reader;
    const auto answers = reader.feed(frame(0x8010, 1, kAnswerJson));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().type, 0x8010);
    EXPECT_EQ(answers.first().json, kAnswerJson);
    EXPECT_TRUE(answers.first().trailerOk);
    EXPECT_FALSE(reader.inFrame());
    // Five bytes are the marker and three of the four length bytes, so the reader is left waiting
    // inside a frame.
    reader.feed(frame(0x8010, 0, kAnswerJson).left(5));
    EXPECT_TRUE(reader.inFrame());
}
