// Tests of the simulated device itself, over a plain socket and with the
// bytes written out by hand here, independent of the simulator's code.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include "filepattern.h"
#include "hostreservation.h"
#include "scannerprofile.h"
#include "simdevice.h"
#include "simrule.h"

using kozutest::SimDevice;
using kozutest::SimFrame;
using kozutest::SimRule;

namespace {

// Upper bound for one wait on the socket. It limits each wait, not a whole exchange, so a frame
// arriving in pieces may take longer in total.
constexpr int kIoTimeoutMs = 5000;
// How long a connection must bring nothing to count as silent. Each successful silence check costs
// this full time. The split test also uses it as its scripted pause and derives its other waits
// from it.
constexpr int kQuietMs = 300;

// Low byte first, as the wire wants it: 0x8006 becomes the bytes 06 80.
QByteArray le16(quint16 v) {
    QByteArray out;
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
    return out;
}

// The low half goes first, and le16 orders the bytes within each half, so 21 becomes 15 00 00 00.
QByteArray le32(quint32 v) {
    return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16));
}

// Layout: AA 55, total length (4 bytes), type, send type 0, JSON length (2 bytes each), the JSON,
// then 55 AA. The total counts the whole frame: 12 header bytes, the JSON and 2 trailer bytes. The
// JSON length field has 16 bits, so the text must stay below 65536 bytes.
QByteArray requestFrame(quint16 type, const QByteArray& json) {
    return QByteArray("\xAA\x55", 2) + le32(quint32(14 + json.size())) + le16(type) + le16(0) +
           le16(quint16(json.size())) + json + QByteArray("\x55\xAA", 2);
}

// Inverting every bit is its own undoing, so the same call encodes and decodes. The parameter is a
// copy, which leaves the caller's bytes as they were.
QByteArray flipped(QByteArray bytes) {
    for (char& c : bytes) {
        c = char(~quint8(c));
    }
    return bytes;
}

// The quint8 casts matter: where char is signed, a byte such as 0xAA would otherwise widen to a
// negative number and set all the higher bits. The caller must make sure that four bytes exist
// from this position on.
quint32 u32At(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}

quint16 u16At(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Returns fewer than n bytes when a wait times out or the connection ends, so callers must check
// the size before indexing. It waits only while nothing is buffered, because waitForReadyRead
// reports new arrivals and not bytes already there. What follows the n bytes stays in the socket
// for the next read. A zero or negative n returns an empty array at once.
QByteArray readExactly(QTcpSocket& socket, qint64 n) {
    QByteArray out;
    while (out.size() < n) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kIoTimeoutMs)) {
            break;
        }
        out += socket.read(n - out.size());
    }
    return out;
}

void send(QTcpSocket& socket, const QByteArray& bytes) {
    // write() only fills the socket's buffer. No event loop runs in these tests to empty it, so
    // the wait below is what pushes the bytes out.
    socket.write(bytes);
    socket.waitForBytesWritten(kIoTimeoutMs);
}

// True when nothing arrives for kQuietMs.
bool staysQuiet(QTcpSocket& socket) {
    // Buffered bytes are checked first, since waitForReadyRead would not report them again. A
    // connection that ends during the wait also gives true: the result means that no bytes came,
    // not that the link is still open.
    return socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kQuietMs);
}

// One frame cut into its parts. With send type 1 the JSON and file still need flipped() before
// use. The zero defaults remain when no full header arrived, so a comparison with an expected
// reply type fails.
struct WireFrame {
    QByteArray header;
    quint32 total = 0;
    quint16 type = 0;
    quint16 sendType = 0;
    QByteArray json;  // as on the wire
    QByteArray file;  // as on the wire
    QByteArray trailer;
};

// Reads one frame whose announced lengths are true.
WireFrame readFrame(QTcpSocket& socket) {
    WireFrame f;
    f.header = readExactly(socket, 12);
    if (f.header.size() < 12) {
        return f;
    }
    f.total = u32At(f.header, 2);
    f.type = u16At(f.header, 6);
    f.sendType = u16At(f.header, 8);
    const quint16 jsonLength = u16At(f.header, 10);
    f.json = readExactly(socket, jsonLength);
    // The file part has no length field of its own; it is what the total leaves after 14 bytes of
    // framing and the JSON. A total of 21 with 7 JSON bytes leaves 0. The subtraction is done in
    // signed 64 bits, so a total that is too small gives a negative count and reads nothing
    // instead of wrapping to a huge one.
    f.file = readExactly(socket, qint64(f.total) - 14 - jsonLength);
    f.trailer = readExactly(socket, 2);
    return f;
}

// Text that is not a JSON object gives an empty object, and a missing key then reads as 0 or an
// empty string. That is why several tests read ErrorCode with toInt(-1): an absent code must not
// pass for success.
QJsonObject parsed(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Each test gets its own device and one connected socket, so rules, logs and muted connections do
// not carry over. A failed ASSERT in SetUp keeps the test body from running. The socket is
// declared after the device and is therefore destroyed before it.
class SimDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.isListening()) << sim.errorString().toStdString();
        socket.connectToHost(QHostAddress(sim.address()), sim.port());
        ASSERT_TRUE(socket.waitForConnected(kIoTimeoutMs)) << socket.errorString().toStdString();
    }

    SimDevice sim;
    QTcpSocket socket;
};

TEST_F(SimDeviceTest, DefaultConfigAndStateRepliesAreWellFormed) {
    // Keys are compared by exact spelling, including forms such as BwTonerVolumn and
    // TrayManuaPages. Correcting one here would make the test look for a key the device does not
    // send.
    const QStringList stateKeys{
        "ErrorCode",      "Description",        "ErrorDetails",        "FeederSource",
        "PlatenSource",   "DetectableMinWidth", "DetectableMinHeight", "CurrentMode",
        "DeviceState",    "PrintState",         "LastPcPrintId",       "LastJobError",
        "SpecialMode",    "ActionType",         "ActionUser",          "CurrentPcPrintPaperSize",
        "DeviceError",    "DeviceErrorEx",      "ServiceErr",          "BwTonerVolumn",
        "CTonerVolumn",   "MTonerVolumn",       "YTonerVolumn",        "TrayManualSize",
        "Tray1PaperSize", "Tray2PaperSize",     "Tray3PaperSize",      "Tray4PaperSize",
        "Tray5PaperSize", "TraySelect",         "TrayManuaPages",      "Tray1CurPages",
        "Tray2CurPages",  "Tray3CurPages",      "Tray4CurPages",       "Tray5CurPages",
        "HasUpdateTar",   "IsEth0Ok",           "IsFtpDirOk",          "IsLock",
        "EnableZFAudit",  "CanDoTask",          "PrintPages",          "ScanPages",
        "CopyPages",      "MaxLogRows",         "CurLogRows"};
    const QStringList configKeys{"ErrorCode",     "Description", "ErrorDetails", "DeviceName",
                                 "ServerVersion", "OsaVersion",  "SeialNumber",  "MfpModelType",
                                 "SystemDt",      "LocalIp",     "ModuleIp",     "ServicePhone",
                                 "ServiceAddr",   "ServiceUrl",  "TraySelect"};
    // The state request is the 21-byte frame of a 7-byte JSON text.
    const QByteArray stateRequest =
        QByteArray::fromHex("aa55150000000600000007007b2261223a317d55aa");
    // Ties the helper to bytes written out by hand: 0x15 is 21, which is 14 bytes of framing plus
    // 7 of JSON. The other tests build on requestFrame, so a mistake in it shows here first.
    ASSERT_EQ(stateRequest, requestFrame(6, "{\"a\":1}"));
    const struct {
        QByteArray request;
        quint16 replyType;
        QStringList keys;
    } cases[] = {{stateRequest, 0x8006, stateKeys},
                 {requestFrame(4, R"({"Keywords":"","ClientVersion":"host@vonn_6.1"})"), 0x8004,
                  configKeys}};
    for (const auto& c : cases) {
        send(socket, c.request);
        const WireFrame reply = readFrame(socket);
        EXPECT_EQ(reply.header.left(2), QByteArray("\xAA\x55", 2));
        EXPECT_EQ(reply.type, c.replyType);
        EXPECT_EQ(reply.sendType, 0);
        // With no file part, the total is just the framing and the JSON.
        EXPECT_EQ(reply.total, quint32(14 + reply.json.size()));
        EXPECT_TRUE(reply.file.isEmpty());
        EXPECT_EQ(reply.trailer, QByteArray("\x55\xAA", 2));
        const QJsonObject body = parsed(reply.json);
        // The names in each list are distinct, so an equal count together with the check of each
        // name below means the reply has exactly these keys, with none missing and none extra.
        EXPECT_EQ(body.keys().size(), c.keys.size());
        for (const QString& key : c.keys) {
            EXPECT_TRUE(body.contains(key)) << key.toStdString();
        }
        EXPECT_EQ(body.value("ErrorCode").toInt(-1), 0);
    }
    EXPECT_TRUE(staysQuiet(socket));
    // The device's own log is checked as well as the wire. It keeps the JSON as the text that was
    // sent, and "default" says that no rule shaped the answer.
    const auto frame = sim.waitForFrame(6);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->value("json").toString(), "{\"a\":1}");
    EXPECT_EQ(frame->value("answer").toString(), "default");
    ASSERT_TRUE(sim.waitForFrame(4));
}

TEST_F(SimDeviceTest, StrayBytesAndBrokenHeadersBeforeARequestAreSkipped) {
    // A lone AA, an AA 55 whose length is below 14 + JSON length, then the frame.
    const QByteArray junk =
        QByteArray::fromHex("11aa00") + QByteArray::fromHex("aa550500000006000000") + le16(7);
    // The junk is 15 bytes: 11 AA 00, then a 12-byte header that announces 5 bytes in total
    // although 7 of JSON alone would need 21. All of it goes out in one write with the valid
    // request, so the device has to find the real start inside a single run of bytes.
    send(socket, junk + requestFrame(6, "{\"a\":1}"));
    const WireFrame reply = readFrame(socket);
    EXPECT_EQ(reply.type, 0x8006);
    EXPECT_EQ(reply.trailer, QByteArray("\x55\xAA", 2));
    ASSERT_TRUE(sim.waitForFrame(6));
    // The broken header counts as stray in full, so the frame after it reports all 15 bytes.
    EXPECT_EQ(sim.receivedFrames(6).first().value("strayBytes").toInt(), junk.size());
    EXPECT_TRUE(sim.waitForEvent(
        [](const QJsonObject& e) { return e.value("event").toString() == "brokenFrame"; }));
}

TEST_F(SimDeviceTest, SplitReplyArrivesInPieces) {
    // Asks for 5 bytes, a pause, 20 bytes, a second pause, then the rest. The first cut falls
    // inside the length field and the second after the 12-byte header.
    ASSERT_TRUE(sim.addRule(SimRule(6).split({{5, kQuietMs}, {20, kQuietMs}})));
    send(socket, requestFrame(6, "{}"));
    QVector<int> arrivals;
    QByteArray all;
    // Ends once nothing has come for 900 ms. That is three times the scripted pause, so a pause
    // between two pieces cannot end the loop early.
    while (socket.waitForReadyRead(3 * kQuietMs)) {
        // Whatever arrived together is one arrival.
        QThread::msleep(kQuietMs / 6);
        const QByteArray piece = socket.readAll();
        arrivals.append(piece.size());
        all += piece;
    }
    // The remainder may itself arrive in several parts, so only a minimum is fixed. The check also
    // guards the two index reads below.
    ASSERT_GE(arrivals.size(), 3);
    EXPECT_EQ(arrivals[0], 5);
    EXPECT_EQ(arrivals[1], 20);
    // The joined pieces must form one whole frame: the length announced at offset 2 equals the
    // number of bytes collected.
    EXPECT_EQ(u32At(all, 2), quint32(all.size()));
    EXPECT_EQ(all.right(2), QByteArray("\x55\xAA", 2));
}

TEST_F(SimDeviceTest, SendTypeOneInvertsJsonAndFileBytes) {
    ASSERT_TRUE(sim.addRule(SimRule(0x0305).sendType(1).file(1000, "a.jpg")));
    send(socket, requestFrame(0x0305, R"({"FileName":"task"})"));
    const WireFrame reply = readFrame(socket);
    EXPECT_EQ(reply.type, 0x8305);
    EXPECT_EQ(reply.sendType, 1);
    EXPECT_EQ(reply.json.at(0), char(0x84));  // the inverted opening brace
    const QJsonObject body = parsed(flipped(reply.json));
    EXPECT_EQ(body.value("FileName").toString(), "a.jpg");
    // In a reply, send type 1 inverts the file bytes along with the JSON, while header and trailer
    // stay plain. Requests differ, see requestWithFile.
    EXPECT_EQ(flipped(reply.file), kozutest::patternBytes(0, 1000));
    EXPECT_EQ(reply.trailer, QByteArray("\x55\xAA", 2));
}

TEST_F(SimDeviceTest, FilePartStreamsWholeOrStopsEarly) {
    const qint64 big = 3 * (1 << 20) + 123;  // crosses the sim's 1 MiB pieces
    // once() uses this rule up with the first request, so the second 0x0305 request meets the rule
    // added later in the test.
    ASSERT_TRUE(sim.addRule(SimRule(0x0305).file(big, "big.jpg").once()));
    send(socket, requestFrame(0x0305, "{}"));
    const WireFrame whole = readFrame(socket);
    EXPECT_EQ(qint64(whole.total), 14 + whole.json.size() + big);
    ASSERT_EQ(whole.file.size(), big);
    EXPECT_EQ(whole.file, kozutest::patternBytes(0, big));
    EXPECT_EQ(whole.trailer, QByteArray("\x55\xAA", 2));

    ASSERT_TRUE(sim.addRule(SimRule(0x0305).file(10000, "cut.jpg").stopAfter(4000)));
    send(socket, requestFrame(0x0305, "{}"));
    // Read by hand because readFrame trusts the announced length: it would wait for 10000 file
    // bytes when only 4000 come.
    const QByteArray header = readExactly(socket, 12);
    ASSERT_EQ(header.size(), 12);
    // The header still promises the full file. Only by counting what arrives can a client tell
    // that the reply was cut.
    EXPECT_EQ(u32At(header, 2), quint32(14 + u16At(header, 10) + 10000));
    const QByteArray rest = readExactly(socket, u16At(header, 10) + 4000);
    EXPECT_EQ(rest.right(4000), kozutest::patternBytes(0, 4000));
    EXPECT_TRUE(staysQuiet(socket));
    // The connection stays silent afterwards, even for a state request.
    send(socket, requestFrame(6, "{}"));
    const auto state = sim.waitForFrame(6);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->value("answer").toString(), "muted");
    EXPECT_TRUE(staysQuiet(socket));
}

// What a connection brings until it ends, closed or reset.
QByteArray readToEnd(QTcpSocket& socket) {
    // Takes what is already buffered before waiting. The last readAll outside the loop is needed
    // because the final bytes can arrive together with the end of the connection, when the state
    // or the wait has already stopped the loop. Five seconds without data also end it, even on an
    // open connection.
    QByteArray out = socket.readAll();
    while (socket.state() == QAbstractSocket::ConnectedState &&
           socket.waitForReadyRead(kIoTimeoutMs)) {
        out += socket.readAll();
    }
    return out + socket.readAll();
}

// A stream the device ends with a reset: every byte it sent before the reset
// reaches the client, also one that reads nothing until the device has sent
// them all (a reset drops what the device's system still holds unsent).
TEST_F(SimDeviceTest, AResetStreamDeliversEveryByteBeforeTheReset) {
    // Sixteen pages of some 28 KB, one stream: more than the client's system
    // takes while it reads nothing.
    constexpr int kPages = 16;
    // The break is set at the end of the sixteenth and last file, so nearly the whole stream has
    // to get through before the reset.
    ASSERT_TRUE(sim.setScanner(kozutest::ScannerProfile().pages(kPages).tavik(
        {{"multi", true},
         {"partBytes", 65536},
         {"breakAt", QJsonObject{{"file", kPages}, {"at", "end"}, {"how", "reset"}}}})));
    send(socket, requestFrame(0x0300, R"({"FileFormat":"jpeg","Resolution":100,)"
                                      R"("OriginalSize":"a5","ColorMode":"fullcolor"})"));
    const WireFrame started = readFrame(socket);
    ASSERT_EQ(started.type, 0x8300);
    // The start reply names the scan's files, and the get-file request has to repeat that name to
    // receive them.
    const QString base = parsed(started.json).value("FileName").toString();
    send(
        socket,
        requestFrame(
            0x0305, QJsonDocument(QJsonObject{{"FileName", base}}).toJson(QJsonDocument::Compact)));
    // Nothing is read from the socket until the device reports its reply finished and cut by a
    // reset. Reading earlier would drain the stream and remove the condition under test.
    const auto reply = sim.waitForEvent([](const QJsonObject& e) {
        return e.value("event").toString() == "reply" && e.value("cut").toString() == "reset";
    });
    ASSERT_TRUE(reply);
    const QByteArray got = readToEnd(socket);
    EXPECT_GT(got.size(), 400000);
    // The device's own count of bytes sent is the reference, so a single byte lost to the reset
    // fails here. The check above, with its fixed minimum, makes sure the stream was large enough
    // to matter.
    EXPECT_EQ(got.size(), qint64(reply->value("bytes").toDouble()));
    // Had readToEnd stopped on its timeout, the socket would hold a timeout error instead.
    EXPECT_EQ(socket.error(), QAbstractSocket::RemoteHostClosedError);
}

TEST_F(SimDeviceTest, ScriptedFaultsAppearOnTheWire) {
    // The pieces are read below in the order they go out: two stray bytes, a complete 0x8004
    // frame, then the reply itself with a body that is not JSON, a false total and a wrong
    // trailer.
    ASSERT_TRUE(sim.addRule(SimRule(6)
                                .stray(QByteArray::fromHex("0102"))
                                .before(SimFrame(0x8004).json({{"X", 1}}))
                                .jsonText("not json")
                                .totalLength(0xFFFFFFFF)
                                .trailer(QByteArray::fromHex("0000"))));
    send(socket, requestFrame(6, "{}"));
    EXPECT_EQ(readExactly(socket, 2), QByteArray::fromHex("0102"));
    const WireFrame extra = readFrame(socket);
    EXPECT_EQ(extra.type, 0x8004);
    EXPECT_EQ(parsed(extra.json), QJsonObject({{"X", 1}}));
    EXPECT_EQ(extra.trailer, QByteArray("\x55\xAA", 2));
    // The announced total of 0xFFFFFFFF cannot guide the reading, so the size is worked out from
    // the rule: 12 header bytes, 8 for "not json" and 2 for the trailer.
    const QByteArray reply = readExactly(socket, 12 + 8 + 2);
    EXPECT_EQ(u32At(reply, 2), 0xFFFFFFFFu);
    EXPECT_EQ(u16At(reply, 6), 0x8006);
    EXPECT_EQ(reply.mid(12, 8), QByteArray("not json"));
    EXPECT_EQ(reply.right(2), QByteArray::fromHex("0000"));
    EXPECT_TRUE(staysQuiet(socket));
}

TEST_F(SimDeviceTest, NthOnceAndSilentRulesPickTheirRequest) {
    // The rule counts matching requests from 1, so it drops the pass with i == 1 and leaves the
    // first and third to the default answer.
    ASSERT_TRUE(sim.addRule(SimRule(6).nth(2).once().silent().name("drop second")));
    for (int i = 0; i < 3; ++i) {
        send(socket, requestFrame(6, "{}"));
        if (i == 1) {
            EXPECT_TRUE(staysQuiet(socket));
        } else {
            EXPECT_EQ(readFrame(socket).type, 0x8006);
        }
    }
    // A request that got no answer is still logged, with the name of the rule that silenced it.
    // This tells a dropped request from one that never arrived.
    const QVector<QJsonObject> frames = sim.receivedFrames(6);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[1].value("answer").toString(), "silent");
    EXPECT_EQ(frames[1].value("rule").toString(), "drop second");
    EXPECT_EQ(frames[2].value("answer").toString(), "default");
    // Unknown types get no answer by default.
    send(socket, requestFrame(0x0300, "{}"));
    // The same type gets an 0x8300 reply in the reset test, after setScanner. No scanner is set
    // here.
    EXPECT_TRUE(staysQuiet(socket));
}

// A request frame with a file part; send type 1 inverts the JSON only.
QByteArray requestWithFile(quint16 type, quint16 sendType, const QByteArray& json,
                           const QByteArray& file) {
    // Only the JSON has its own length field; the receiver derives the file's size from the total.
    // A 9-byte document with "{}" gives 14 + 2 + 9 = 25. The document goes out plain under either
    // send type, so a checksum over it does not depend on the send type.
    return QByteArray("\xAA\x55", 2) + le32(quint32(14 + json.size() + file.size())) + le16(type) +
           le16(sendType) + le16(quint16(json.size())) + (sendType == 1 ? flipped(json) : json) +
           file + QByteArray("\x55\xAA", 2);
}

TEST_F(SimDeviceTest, PrinterChecksumsTheDocumentAndRunsItsJobs) {
    ASSERT_TRUE(sim.setPrinter(kozutest::PrinterProfile().queuedPolls(1).pages(2)));
    // CRC-32 of "123456789" is cbf43926.
    send(socket, requestWithFile(0x0200, 1, R"({"FileName":"a.txt","Copies":1})", "123456789"));
    const WireFrame started = readFrame(socket);
    EXPECT_EQ(started.type, 0x8200);
    EXPECT_EQ(started.sendType, 1);
    // The reply came with send type 1 like the request, so its JSON must be inverted back before
    // parsing.
    const QJsonObject start = parsed(flipped(started.json));
    EXPECT_EQ(start.value("ErrorCode").toInt(-1), 0);
    const QString id = start.value("TaskId").toString();
    ASSERT_FALSE(id.isEmpty());
    const auto job = sim.waitForEvent(
        [](const QJsonObject& e) { return e.value("event").toString() == "printJob"; });
    ASSERT_TRUE(job);
    EXPECT_EQ(job->value("taskId").toString(), id);
    EXPECT_EQ(job->value("bytes").toInt(), 9);
    EXPECT_EQ(job->value("crc32").toString(), "cbf43926");
    EXPECT_EQ(job->value("fileName").toString(), "a.txt");

    const QByteArray query = QString(R"({"TaskId":"%1","FileName":""})").arg(id).toUtf8();
    // Each query moves the job on: queuedPolls(1) gives one QUEUED, then comes one STARTED, and
    // FINISHED repeats from there. The page count stays 0 until the job has finished.
    for (const char* state : {"QUEUED", "STARTED", "FINISHED", "FINISHED"}) {
        send(socket, requestFrame(0x0201, query));
        const WireFrame reply = readFrame(socket);
        EXPECT_EQ(reply.type, 0x8201);
        const QJsonObject body = parsed(reply.json);
        EXPECT_EQ(body.value("State").toString(), state);
        EXPECT_EQ(body.value("PageCount").toInt(), QByteArray(state) == "FINISHED" ? 2 : 0);
    }
    send(socket, requestFrame(0x0201, R"({"TaskId":"nope"})"));
    // An unknown task id is answered with code 12 rather than with silence.
    EXPECT_EQ(parsed(readFrame(socket).json).value("ErrorCode").toInt(), 12);
    // A print start without a document prints nothing.
    send(socket, requestFrame(0x0200, "{}"));
    EXPECT_EQ(parsed(readFrame(socket).json).value("ErrorCode").toInt(), 14);

    // A job that fails with a code, and one that falls silent.
    ASSERT_TRUE(sim.setPrinter(
        kozutest::PrinterProfile().endWith("ERROR", "jam", "tray 2", 1280, 1).silentAtQuery(2)));
    send(socket, requestWithFile(0x0200, 0, "{}", "x"));
    const QString failing = parsed(readFrame(socket).json).value("TaskId").toString();
    const QByteArray failingQuery = QString(R"({"TaskId":"%1"})").arg(failing).toUtf8();
    // The first query on this job brings the scripted error with all its fields. The second is the
    // one that silentAtQuery(2) leaves unanswered.
    send(socket, requestFrame(0x0201, failingQuery));
    const QJsonObject error = parsed(readFrame(socket).json);
    EXPECT_EQ(error.value("State").toString(), "ERROR");
    EXPECT_EQ(error.value("ErrorCode").toInt(), 1280);
    EXPECT_EQ(error.value("Description").toString(), "jam");
    EXPECT_EQ(error.value("ErrorDetails").toString(), "tray 2");
    send(socket, requestFrame(0x0201, failingQuery));
    EXPECT_TRUE(staysQuiet(socket));
    // The seventh 0x0201 request of this test: four in the state loop, one for the unknown id and
    // two for the failing job. Adding or removing a query above changes this number.
    const auto silent = sim.waitForFrame(0x0201, 7);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->value("answer").toString(), "silent");
}

// A device that stops taking an upload: what follows the stall point is
// neither read nor answered until the device reads on, and a link closed
// inside the document is told with what of it came.
TEST_F(SimDeviceTest, PrintUploadStallsWhereAskedAndAnUnfinishedOneIsTold) {
    ASSERT_TRUE(sim.setPrinter(kozutest::PrinterProfile().stallUploadAt(4)));
    // Waits for a named event, looking only from position from in the device's log. Without it,
    // the wait for the second stall would be met at once by the first stall's entry.
    auto event = [this](const char* name, int from = 0) {
        return sim.waitForEvent(
            [name](const QJsonObject& e) { return e.value("event").toString() == name; },
            SimDevice::kEventTimeoutMs, from);
    };
    // CRC-32 of "123456789" is cbf43926.
    send(socket,
         requestWithFile(0x0200, 0, "{}", "123456789") + requestFrame(0x0006, R"({"a":1})"));
    const auto stalled = event("uploadStalled");
    ASSERT_TRUE(stalled);
    EXPECT_EQ(stalled->value("type").toInt(), 0x0200);
    EXPECT_EQ(stalled->value("fileBytes").toInt(), 4);
    EXPECT_TRUE(staysQuiet(socket));
    // A frame enters the log of received frames only when it is complete. The upload is held after
    // 4 of its 9 bytes, and the state request waits behind it.
    EXPECT_TRUE(sim.receivedFrames().isEmpty());

    ASSERT_TRUE(sim.resumeReading());
    // Reading on brings both answers in the order of the requests, and the checksum below shows
    // that the stall lost no document byte.
    EXPECT_EQ(readFrame(socket).type, 0x8200);
    EXPECT_EQ(readFrame(socket).type, 0x8006);
    const auto job = event("printJob");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->value("crc32").toString(), "cbf43926");

    // The next upload stalls too; the client gives up inside the document
    // (20 bytes announced, 9 sent). Its close is seen once the device reads
    // on.
    QByteArray cut = requestWithFile(0x0200, 0, "{}", QByteArray(20, 'x'));
    // Removes the trailer and all 20 document bytes, leaving a header and JSON that still announce
    // 20. The 9 bytes added on sending are then all that comes of the document.
    cut.chop(2 + 20);
    const int afterFirst = int(sim.events().size());
    send(socket, cut + "123456789");
    ASSERT_TRUE(event("uploadStalled", afterFirst));
    socket.abort();
    // The device does not notice the closed link while it is not reading, so no close event may
    // appear yet.
    EXPECT_FALSE(sim.waitForEvent(
        [](const QJsonObject& e) { return e.value("event").toString() == "close"; }, kQuietMs));
    ASSERT_TRUE(sim.resumeReading());
    const auto unfinished = event("unfinishedFrame");
    ASSERT_TRUE(unfinished);
    EXPECT_EQ(unfinished->value("type").toInt(), 0x0200);
    EXPECT_EQ(unfinished->value("fileLength").toInt(), 20);
    EXPECT_EQ(unfinished->value("fileReceived").toInt(), 9);
    // The checksum covers all 9 bytes that came, both the 4 taken before the stall and the 5 read
    // after it.
    EXPECT_EQ(unfinished->value("fileCrc32").toString(), "cbf43926");
    EXPECT_TRUE(event("close"));
    // Only the first upload counts as received. The broken one is told solely through its
    // unfinishedFrame event.
    EXPECT_EQ(sim.receivedFrames(0x0200).size(), 1);
}

TEST_F(SimDeviceTest, CopierStartsAndSteersItsJobs) {
    ASSERT_TRUE(sim.setPrinter(kozutest::PrinterProfile()));
    send(socket, requestFrame(0x0100, R"({"Copies":1})"));
    const QJsonObject start = parsed(readFrame(socket).json);
    EXPECT_EQ(start.value("ErrorCode").toInt(-1), 0);
    EXPECT_EQ(start.value("TaskType").toInt(), 2);
    const QByteArray task =
        QString(R"({"TaskId":"%1","FileName":""})").arg(start.value("TaskId").toString()).toUtf8();
    send(socket, requestFrame(0x0100, R"({"Copies":1})"));
    EXPECT_EQ(parsed(readFrame(socket).json).value("ErrorCode").toInt(), 3);  // busy

    struct Step {
        // After 0x0102 the job is over, so the same 0x0103 that succeeded twice before now gets
        // code 13. The order of the steps is therefore part of the test. An id the device never
        // issued gets 12 instead, as checked below.
        quint16 type;
        int code;
    } steps[] = {{0x0103, 0}, {0x0103, 0}, {0x0102, 0}, {0x0104, 13}, {0x0103, 13}};
    for (const Step& step : steps) {
        send(socket, requestFrame(step.type, task));
        const WireFrame reply = readFrame(socket);
        EXPECT_EQ(reply.type, step.type + 0x8000);
        EXPECT_EQ(parsed(reply.json).value("ErrorCode").toInt(-1), step.code) << step.type;
    }
    send(socket, requestFrame(0x0104, R"({"TaskId":"nope"})"));
    EXPECT_EQ(parsed(readFrame(socket).json).value("ErrorCode").toInt(), 12);
    const auto ended = sim.waitForEvent([](const QJsonObject& e) {
        return e.value("kind").toString() == "copy" && e.value("state").toString() == "FINISHED";
    });
    ASSERT_TRUE(ended);
    // One original from the start and one for each of the two accepted 0x0103 requests make 3.
    EXPECT_EQ(ended->value("originals").toInt(), 3);
    // 0x0101 is no request of this device.
    send(socket, requestFrame(0x0101, task));
    EXPECT_TRUE(staysQuiet(socket));
}

TEST_F(SimDeviceTest, ABrokenRuleIsRefusedAndNamed) {
    // Starts from a valid rule and adds one unknown key, so that key is the only possible reason
    // for the refusal.
    QJsonObject typo = SimRule(6).toJson();
    typo.insert("sendTyp", 1);
    EXPECT_FALSE(sim.command({{"cmd", "addRule"}, {"rule", typo}}));
    EXPECT_TRUE(sim.errorString().contains("sendTyp"));
}

// A sim that answers discovery as maker.model.suffix reports that model as
// its configuration's name and model type and its own address, with or
// without a rule for the reply; any other name keeps the built-in identity.
TEST(SimDeviceIdentity, DiscoveryNameIsTheConfigurationsIdentity) {
    // The middle part of the name must not be empty for the identity to change: "Acme." and
    // "NORVALE..a1b2c3" both lack a model and keep the built-in names and the address 127.0.0.1.
    const struct {
        const char* discoveryName;
        const char* deviceName;
        const char* model;
        bool ownAddress;
    } cases[] = {{"NORVALE.RLU-PV8.a1b2c3", "RLU-PV8", "RLU-PV8", true},
                 {"Acme.", "Norvale.RLU-QJ8.SIM0001", "RLU-QJ8", false},
                 {"NORVALE..a1b2c3", "Norvale.RLU-QJ8.SIM0001", "RLU-QJ8", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.discoveryName);
        SimDevice sim(SimDevice::kDevicePort, {},
                      {QStringLiteral("--discovery-name"), QString::fromUtf8(c.discoveryName)});
        ASSERT_TRUE(sim.isListening()) << sim.errorString().toStdString();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(sim.address()), sim.port());
        ASSERT_TRUE(socket.waitForConnected(kIoTimeoutMs));
        // The reply without a rule is tested first, because the rule stays in place once it is
        // added. The rule only delays the answer and must leave its content alone.
        for (bool byRule : {false, true}) {
            if (byRule) {
                ASSERT_TRUE(sim.addRule(SimRule(4).delayMs(10)));
            }
            send(socket, requestFrame(4, "{}"));
            const QJsonObject body = parsed(readFrame(socket).json);
            EXPECT_EQ(body.value("DeviceName").toString(), c.deviceName);
            EXPECT_EQ(body.value("MfpModelType").toString(), c.model);
            const QString address = c.ownAddress ? sim.address() : QStringLiteral("127.0.0.1");
            EXPECT_EQ(body.value("LocalIp").toString(), address);
            EXPECT_EQ(body.value("ModuleIp").toString(), address);
            EXPECT_EQ(body.value("ServerVersion").toString(), "V2.3.15");
        }
    }
}

// A device that went away leaves its host to nobody while its fixture lives:
// nothing answers there, and no other fixture may start a device there.
TEST(SimDeviceAddress, AStoppedDevicesHostStaysHeldUntilItsFixtureIsGone) {
    // Held by pointer so that the fixture can be destroyed in the middle of the test, while the
    // competing reservation lives on.
    auto sim = std::make_unique<SimDevice>();
    ASSERT_TRUE(sim->isListening()) << sim->errorString().toStdString();
    const QString address = sim->address();
    // The last part of the dotted address is the host number that reservations are made by.
    const int host = address.section('.', 3).toInt();
    kozutest::HostReservation other;
    EXPECT_FALSE(other.take(host));

    sim->stop();
    QTcpSocket socket;
    socket.connectToHost(address, SimDevice::kDevicePort);
    EXPECT_FALSE(socket.waitForConnected(1000));
    // Stopping the process is not enough to free the host; the fixture itself holds it until
    // reset() below.
    EXPECT_FALSE(other.take(host));

    sim.reset();
    EXPECT_TRUE(other.take(host));
    EXPECT_EQ(other.address(), address);
}

TEST(SimDeviceAddress, TwoSimsOnOnePortGetDifferentLoopbackAddresses) {
    SimDevice first;
    SimDevice second(SimDevice::kDevicePort, {SimRule(6).silent()});
    ASSERT_TRUE(first.isListening()) << first.errorString().toStdString();
    ASSERT_TRUE(second.isListening()) << second.errorString().toStdString();
    EXPECT_EQ(first.port(), SimDevice::kDevicePort);
    EXPECT_EQ(second.port(), SimDevice::kDevicePort);
    EXPECT_NE(first.address(), second.address());
    for (const SimDevice* sim : {&first, &second}) {
        EXPECT_TRUE(QHostAddress(sim->address()).isInSubnet(QHostAddress("127.0.0.0"), 8));
        EXPECT_NE(sim->address(), "127.0.0.1");
    }
    // The initial rules were in place before it listened.
    EXPECT_TRUE(second.waitForEvent([](const QJsonObject& e) {
        return e.value("event").toString() == "ack" && e.value("ok").toBool() &&
               e.value("rules").toInt() == 1;
    }));
}

// A device stopped as the scripts stop it (SIGTERM) ends as at the end of
// its input: its temporary folders go with it.
TEST(SimDeviceProcess, ATerminatedDeviceLeavesNoTemporaryFolder) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QProcess device;
    // The child's temporary folders are directed into a folder of this test's own, so whatever is
    // left there can only come from this device.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    device.setProcessEnvironment(environment);
    device.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString events = temp.filePath(QStringLiteral("events"));
    device.start(QStringLiteral(KOZU_SIM_DEVICE_PATH),
                 {QStringLiteral("--listen"), QStringLiteral("auto:0"),
                  QStringLiteral("--no-stdin"), QStringLiteral("--events"), events});
    ASSERT_TRUE(device.waitForStarted(SimDevice::kStartTimeoutMs));
    // The events file may not exist yet when first polled; that counts as not listening rather
    // than as an error.
    const auto listening = [&events] {
        QFile file(events);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"listening\"");
    };
    QElapsedTimer clock;
    clock.start();
    while (!listening() && clock.elapsed() < SimDevice::kStartTimeoutMs) {
        QThread::msleep(SimDevice::kPollIntervalMs);
    }
    ASSERT_TRUE(listening());
    // Lists folders only, so the events file in the same place is not counted.
    const auto folders = [&temp] {
        return QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    };
    // Without this check, a device that never made a folder would pass the final one.
    ASSERT_FALSE(folders().isEmpty()) << "the device made no temporary folder";

    device.terminate();
    ASSERT_TRUE(device.waitForFinished(SimDevice::kStopTimeoutMs));
    // A process killed by an unhandled SIGTERM would be reported as a crash exit. A normal exit
    // with code 0 means that the device caught the signal and ended in its own way.
    EXPECT_EQ(device.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(device.exitCode(), 0);
    EXPECT_TRUE(folders().isEmpty()) << folders().join(' ').toStdString();
}

}  // namespace
