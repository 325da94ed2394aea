// Printing and copying against the simulated device: the device checksums
// the document it receives, and its print and copy jobs end as the test
// says (finished, cancelled, failed, silent).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <zlib.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "kozumfpframe.h"
#include "kozumfpparams.h"
#include "kozumfpprinttiming.h"
#include "kozumfpprotocol.h"
#include "scriptedpeer.h"
#include "sessiontestkit.h"

namespace {

using kozutest::kShortWaitMs;
using kozutest::PrinterProfile;
using kozutest::SimFrame;
using kozutest::SimRule;
using kozutest::SimSession;

constexpr quint16 kReplyOf = 0x8000;

// Polling of a few milliseconds, and a bound of `maxQueries` queries and
// `maxJobMs` (-1: the fixed one), while it lives.
class ShortPrintPolling {
public:
    explicit ShortPrintPolling(int maxQueries = 50, int maxJobMs = -1) {
        kozu::printtiming::setPollingForTesting(5, maxQueries, maxJobMs);
    }
    ~ShortPrintPolling() { kozu::printtiming::setPollingForTesting(-1, -1); }
    ShortPrintPolling(const ShortPrintPolling&) = delete;
    ShortPrintPolling& operator=(const ShortPrintPolling&) = delete;
};

// A connected session to a simulated device with its printer on.
struct PrintSim : SimSession {
    explicit PrintSim(const PrinterProfile& profile = PrinterProfile(), int sendType = 0,
                      int deviceType = 0)
        : SimSession(sendType, deviceType) {
        ready = sim.isListening() && sim.setPrinter(profile) && session.ConnectDevice();
    }
    bool ready = false;
};

QString crcText(quint32 crc) {
    return QString::number(crc, 16).rightJustified(8, '0');
}

// Pseudo-random bytes: every byte value turns up, the frame's magic and
// trailer among them.
class Noise {
public:
    QByteArray next(int n) {
        QByteArray out(n, '\0');
        for (char& c : out) {
            m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
            c = char(m_state >> 56);
        }
        return out;
    }

private:
    quint64 m_state = 0x2545F4914F6CDD1DULL;
};

// A document on disk and what a device must receive of it.
struct Document {
    QString path;
    qint64 size = 0;
    QString crc;
};

// Writes a one-page PDF whose page is a raw RGB picture of side x side
// pixels, row by row; returns its size and CRC-32.
Document writePdf(const QString& path, int side) {
    QFile file(path);
    Document doc{path, 0, QString()};
    if (!file.open(QIODevice::WriteOnly)) {
        return doc;
    }
    uLong crc = crc32(0, nullptr, 0);
    QVector<qint64> offsets;
    auto put = [&](const QByteArray& bytes) {
        file.write(bytes);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    };
    auto object = [&](const QByteArray& body) {
        offsets.append(file.pos());
        put(QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
    };
    const qint64 pictureBytes = qint64(side) * side * 3;
    const QByteArray content = "q 595 0 0 842 0 0 cm /Im0 Do Q";
    put(QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    object("<</Type/Catalog/Pages 2 0 R>>");
    object("<</Type/Pages/Kids[3 0 R]/Count 1>>");
    object(
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</XObject<</Im0 4 0 R>>>>"
        "/Contents 5 0 R>>");
    offsets.append(file.pos());
    put("4 0 obj\n<</Type/XObject/Subtype/Image/Width " + QByteArray::number(side) + "/Height " +
        QByteArray::number(side) + "/ColorSpace/DeviceRGB/BitsPerComponent 8/Length " +
        QByteArray::number(pictureBytes) + ">>\nstream\n");
    Noise noise;
    for (int row = 0; row < side; ++row) {
        put(noise.next(side * 3));
    }
    put("\nendstream\nendobj\n");
    object("<</Length " + QByteArray::number(content.size()) + ">>\nstream\n" + content +
           "\nendstream");
    const qint64 xref = file.pos();
    QByteArray table =
        "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : offsets) {
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    put(table + "trailer\n<</Size " + QByteArray::number(offsets.size() + 1) +
        "/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    doc.size = file.size();
    doc.crc = crcText(quint32(crc));
    return doc;
}

Document writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        return {path, 0, QString()};
    }
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.constData()), text.size());
    return {path, text.size(), crcText(quint32(crc))};
}

KozuMfpPrintStartParam printParam(const QString& format, const QString& name) {
    KozuMfpPrintStartParam param;
    param.Copies = 1;
    param.ColorMode = "color";
    param.PaperSize = "a4";
    param.Orientation = "portrait";
    param.DuplexMode = "simplex";
    param.FileName = name;
    param.FileFormate = format;
    return param;
}

std::optional<QJsonObject> printJob(const kozutest::SimDevice& sim) {
    return sim.waitForEvent(
        [](const QJsonObject& e) { return e.value("event").toString() == "printJob"; });
}

using PrintResult = std::unique_ptr<KozuMfpPrintStartResult>;

// The device gets the document byte for byte in both send types: the JSON is
// inverted on the wire for send type 1 and read back whole by the device,
// the document's bytes travel as they are.
TEST(PrintFile, DeviceReceivesTheDocumentUnchanged) {
    const ShortPrintPolling polling;
    QTemporaryDir folder;
    // A PDF of some 6 MB, and a short text file with non-ASCII text.
    const Document pdf = writePdf(folder.filePath("report.pdf"), 1448);
    const Document text = writeText(folder.filePath("note.txt"),
                                    "Print me.\r\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2"
                                    "\xD0\xB5\xD1\x82 \xE4\xBD\xA0\xE5\xA5\xBD\n");
    ASSERT_GT(pdf.size, 6 * 1000 * 1000);
    ASSERT_GT(text.size, 0);

    for (const int sendType : {0, 1}) {
        for (const Document& doc : {pdf, text}) {
            const QString what = QString("send type %1, %2").arg(sendType).arg(doc.path);
            PrintSim t(PrinterProfile().queuedPolls(1).startedPolls(1).pages(3), sendType);
            ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
            KozuMfpPrintStartParam param = printParam(doc.path.endsWith(".pdf") ? "pdf" : "txt",
                                                      QFileInfo(doc.path).fileName());

            const PrintResult result(t.session.PrintFile(&param, doc.path));
            ASSERT_TRUE(result) << what.toStdString();
            EXPECT_EQ(result->ErrorCode, 0) << what.toStdString();
            EXPECT_TRUE(result->IsSuccess()) << what.toStdString();

            const auto job = printJob(t.sim);
            ASSERT_TRUE(job) << what.toStdString();
            EXPECT_EQ(job->value("bytes").toDouble(), double(doc.size)) << what.toStdString();
            EXPECT_EQ(job->value("crc32").toString(), doc.crc) << what.toStdString();
            EXPECT_EQ(job->value("fileName").toString(), param.FileName) << what.toStdString();
            EXPECT_EQ(result->TaskId, job->value("taskId").toString()) << what.toStdString();

            const auto start = t.sim.waitForFrame(KozuMfpMsgPrintStart);
            ASSERT_TRUE(start);
            EXPECT_EQ(start->value("sendType").toInt(), sendType);
            EXPECT_EQ(start->value("json").toString(), param.ToJson()) << what.toStdString();
            // QUEUED, STARTED, FINISHED: three queries naming the job.
            const auto queries = t.sim.receivedFrames(KozuMfpMsgPrintState);
            ASSERT_EQ(queries.size(), 3) << what.toStdString();
            EXPECT_EQ(queries.last().value("json").toString(),
                      QString(R"({"TaskId":"%1","FileName":""})").arg(result->TaskId));
        }
    }
}

// How a print job ends decides the result; the TaskId stays the job's.
TEST(PrintFile, EndOfTheJob) {
    struct Case {
        const char* what;
        PrinterProfile profile;
        int code;
        const char* description;
        const char* details;
        int queries;
    } cases[] = {
        {"finished", PrinterProfile().startedPolls(2), 0, "", "", 3},
        {"cancelled", PrinterProfile().endWith("CANCELED", "job cancelled", "at the panel", 0, 2),
         KozuMfpErrCancel, "job cancelled", "at the panel", 2},
        {"error with a code", PrinterProfile().endWith("ERROR", "paper jam", "tray 2", 1280, 1),
         1280, "paper jam", "tray 2", 1},
        {"error without a code", PrinterProfile().endWith("ERROR", "engine stopped", "", 0, 1),
         KozuMfpErrSystem, "engine stopped", "", 1},
        // A code wins over the state: a job that finished with one failed.
        {"finished with a code", PrinterProfile().endWith("FINISHED", "out of toner", "k", 266, 2),
         266, "out of toner", "k", 2},
        {"start refused", PrinterProfile().startError(5, "module not ready", "printer"), 5,
         "module not ready", "printer", 0},
    };
    QTemporaryDir folder;
    const Document doc = writeText(folder.filePath("a.txt"), "abc\n");
    for (const Case& c : cases) {
        const ShortPrintPolling polling;
        PrintSim t(c.profile);
        ASSERT_TRUE(t.ready) << c.what;
        KozuMfpPrintStartParam param = printParam("txt", "a.txt");
        const PrintResult result(t.session.PrintFile(&param, doc.path));
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->ErrorCode, c.code) << c.what;
        EXPECT_EQ(result->Description, QString::fromUtf8(c.description)) << c.what;
        EXPECT_EQ(result->ErrorDetails, QString::fromUtf8(c.details)) << c.what;
        EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgPrintState).size(), c.queries) << c.what;
        if (c.queries > 0) {
            const auto job = printJob(t.sim);
            ASSERT_TRUE(job) << c.what;
            EXPECT_EQ(result->TaskId, job->value("taskId").toString()) << c.what;
        }
    }
}

// Polling never runs for ever: a state that is no end state (letter case
// counts) ends after the bound with a failure, and so does a job that stops
// answering or answers with something that cannot be read.
TEST(PrintFile, PollingEndsWithAFailureRecord) {
    QTemporaryDir folder;
    const Document doc = writeText(folder.filePath("a.txt"), "abc\n");
    struct Case {
        const char* what;
        PrinterProfile profile;
        std::optional<SimRule> rule;
        int code;
        const char* details;  // start of ErrorDetails
        int queries;
    } cases[] = {
        {"finished in lower case", PrinterProfile().endWith("finished"), std::nullopt,
         KozuMfpErrPrintTimeout,
         "print job did not end within 7 state queries, last state finished", 7},
        {"never ends", PrinterProfile().startedPolls(1000000), std::nullopt, KozuMfpErrPrintTimeout,
         "print job did not end within 7 state queries, last state STARTED", 7},
        {"falls silent", PrinterProfile().silentAtQuery(2), std::nullopt, KozuMfpErrUnknown,
         "print state query got no reply", 2},
        {"not JSON", PrinterProfile(), SimRule(KozuMfpMsgPrintState).jsonText("STATE=FINISHED"),
         KozuMfpErrReplyUnusable, "print query reply is not readable", 1},
        {"not an object", PrinterProfile(), SimRule(KozuMfpMsgPrintState).jsonText("[1]"),
         KozuMfpErrReplyUnusable, "print query reply is not readable", 1},
        {"another type", PrinterProfile(),
         SimRule(KozuMfpMsgPrintState)
             .replyType(KozuMfpMsgScanState | kReplyOf)
             .json({{"ErrorCode", 0}, {"State", "FINISHED"}}),
         KozuMfpErrReplyUnusable, "print query reply of type 769 instead of 513", 1},
        {"task unknown to the device", PrinterProfile(),
         SimRule(KozuMfpMsgPrintState).json({{"ErrorCode", 12}, {"State", ""}}), 12, "", 1},
        // "FINISHED" is this job's answer only with a code of 0 and no
        // other task's id.
        {"finished with a code", PrinterProfile(),
         SimRule(KozuMfpMsgPrintState).json({{"ErrorCode", 12}, {"State", "FINISHED"}}), 12, "", 1},
        {"finished for another task", PrinterProfile(),
         SimRule(KozuMfpMsgPrintState)
             .json({{"ErrorCode", 0}, {"State", "FINISHED"}, {"TaskId", "PRT9999-0"}}),
         KozuMfpErrReplyUnusable, "print query reply is about task PRT9999-0, not PRT", 1},
        {"finished without a code", PrinterProfile(),
         SimRule(KozuMfpMsgPrintState).json({{"State", "FINISHED"}}), KozuMfpErrReplyUnusable,
         "print query reply carries no usable ErrorCode", 1},
        {"finished with a code in a text", PrinterProfile(),
         SimRule(KozuMfpMsgPrintState).json({{"ErrorCode", "0"}, {"State", "FINISHED"}}),
         KozuMfpErrReplyUnusable, "print query reply carries no usable ErrorCode", 1},
        {"finished with a fraction", PrinterProfile(),
         SimRule(KozuMfpMsgPrintState).jsonText(R"({"ErrorCode":0.5,"State":"FINISHED"})"),
         KozuMfpErrReplyUnusable, "print query reply carries no usable ErrorCode", 1},
        {"finished with a code out of range", PrinterProfile(),
         SimRule(KozuMfpMsgPrintState).jsonText(R"({"ErrorCode":4294967296,"State":"FINISHED"})"),
         KozuMfpErrReplyUnusable, "print query reply carries no usable ErrorCode", 1},
    };
    for (const Case& c : cases) {
        const ShortPrintPolling polling(7);
        PrintSim t(c.profile);
        ASSERT_TRUE(t.ready) << c.what;
        t.session.setTimeOutMs(kShortWaitMs, 0, 0);
        if (c.rule) {
            ASSERT_TRUE(t.sim.addRule(*c.rule)) << c.what;
        }
        KozuMfpPrintStartParam param = printParam("txt", "a.txt");
        const PrintResult result(t.session.PrintFile(&param, doc.path));
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->ErrorCode, c.code) << c.what;
        EXPECT_FALSE(result->IsSuccess()) << c.what;
        EXPECT_TRUE(result->ErrorDetails.startsWith(QString::fromUtf8(c.details)))
            << c.what << ": " << result->ErrorDetails.toStdString();
        EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgPrintState).size(), c.queries) << c.what;
        const auto job = printJob(t.sim);
        ASSERT_TRUE(job) << c.what;
        EXPECT_EQ(result->TaskId, job->value("taskId").toString()) << c.what;
    }
}

TEST(PrintFile, StartReplyThatIsNoAnswer) {
    QTemporaryDir folder;
    const Document doc = writeText(folder.filePath("a.txt"), "abc\n");
    struct Case {
        const char* what;
        std::optional<SimRule> rule;
        bool none;
        const char* details;
    } cases[] = {
        {"silent", SimRule(KozuMfpMsgPrintStart).silent(), true, ""},
        {"not JSON", SimRule(KozuMfpMsgPrintStart).jsonText("OK"), false,
         "print start reply is not readable"},
        // Passed over as a late answer of an earlier request; no answer follows.
        {"another type only",
         SimRule(KozuMfpMsgPrintStart)
             .replyType(KozuMfpMsgDeviceState | kReplyOf)
             .json({{"ErrorCode", 0}, {"TaskId", "T1"}}),
         true, ""},
        {"a failure frame of type 0",
         SimRule(KozuMfpMsgPrintStart).replyType(kReplyOf).jsonText("fail"), false,
         "print start reply of type 0 instead of 512"},
        {"no code", SimRule(KozuMfpMsgPrintStart).json({{"TaskId", "T1"}}), false,
         "print start reply carries no usable ErrorCode"},
        {"code in a text",
         SimRule(KozuMfpMsgPrintStart).json({{"ErrorCode", "0"}, {"TaskId", "T1"}}), false,
         "print start reply carries no usable ErrorCode"},
    };
    for (const Case& c : cases) {
        const ShortPrintPolling polling;
        PrintSim t;
        ASSERT_TRUE(t.ready) << c.what;
        t.session.setTimeOutMs(kShortWaitMs, 0, 0);
        ASSERT_TRUE(t.sim.addRule(*c.rule));
        KozuMfpPrintStartParam param = printParam("txt", "a.txt");
        const PrintResult result(t.session.PrintFile(&param, doc.path));
        EXPECT_EQ(!result, c.none) << c.what;
        if (result) {
            EXPECT_EQ(result->ErrorCode, KozuMfpErrReplyUnusable) << c.what;
            EXPECT_EQ(result->Description,
                      KozuMfpProtoCol::GetErrDescription(KozuMfpErrReplyUnusable));
            EXPECT_TRUE(result->TaskId.isEmpty()) << c.what;
            EXPECT_TRUE(result->ErrorDetails.startsWith(QString::fromUtf8(c.details))) << c.what;
        }
        EXPECT_TRUE(t.sim.receivedFrames(KozuMfpMsgPrintState).isEmpty()) << c.what;
    }
}

// Only a regular file with bytes is printed: anything else puts nothing on
// the link (a device file or an empty /proc file would go out as an empty
// document).
TEST(PrintFile, DocumentsThatCannotBePrintedSendNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.pdf"));
    const Document empty = writeText(folder.filePath("empty.pdf"), QByteArray());
    ASSERT_TRUE(QFileInfo(empty.path).isFile());
    const Document unreadable = writeText(folder.filePath("locked.pdf"), "%PDF-1.4\n");
    QFile::setPermissions(unreadable.path, QFileDevice::Permissions());
    QFile probe(unreadable.path);
    const bool lockable = !probe.open(QIODevice::ReadOnly);  // not so for root

    struct Case {
        QString path;
        int code;
    };
    QVector<Case> cases{{folder.filePath("missing.pdf"), KozuMfpErrFileNotExist},
                        {QString(), KozuMfpErrFileNotExist},
                        {folder.filePath("folder.pdf"), KozuMfpErrPrintDocument},
                        {empty.path, KozuMfpErrPrintDocument},
                        {"/dev/zero", KozuMfpErrPrintDocument},
                        {"/proc/self/status", KozuMfpErrPrintDocument}};
    if (lockable) {
        cases.append({unreadable.path, KozuMfpErrPrintDocument});
    }
    PrintSim t;
    ASSERT_TRUE(t.ready);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        KozuMfpPrintStartParam param = printParam("pdf", "x.pdf");
        const PrintResult result(t.session.PrintFile(&param, c.path));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, c.code);
        EXPECT_EQ(result->Description, KozuMfpProtoCol::GetErrDescription(KozuMfpErrCode(c.code)));
        EXPECT_TRUE(result->ErrorDetails.contains(c.path)) << result->ErrorDetails.toStdString();
        EXPECT_FALSE(result->IsSuccess());
    }
    // The next request is the first frame the device sees.
    const std::unique_ptr<KozuMfpGetDeviceStateResult> state(t.session.GetDeviceState("", true));
    ASSERT_TRUE(state);
    const auto frames = t.sim.receivedFrames();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first().value("type").toInt(), KozuMfpMsgDeviceState);
}

// A device that takes its time over every state query holds the print no
// longer than the job's time bound, whatever the number of queries.
TEST(PrintFile, ASlowDeviceIsBoundByTime) {
    constexpr int kJobMs = 600;
    const ShortPrintPolling polling(1000000, kJobMs);
    QTemporaryDir folder;
    const Document doc = writeText(folder.filePath("a.txt"), "abc\n");
    PrintSim t;
    ASSERT_TRUE(t.ready);
    ASSERT_TRUE(t.sim.addRule(
        SimRule(KozuMfpMsgPrintState).delayMs(kJobMs / 3).jsonMerge({{"State", "STARTED"}})));
    KozuMfpPrintStartParam param = printParam("txt", "a.txt");
    const PrintResult result(t.session.PrintFile(&param, doc.path));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, KozuMfpErrPrintTimeout);
    EXPECT_EQ(result->Description, KozuMfpProtoCol::GetErrDescription(KozuMfpErrPrintTimeout));
    EXPECT_EQ(result->ErrorDetails,
              QString("print job did not end within %1 ms, last state STARTED").arg(kJobMs));
    // Each query took a third of the bound: a handful, not the query bound.
    const int queries = t.sim.receivedFrames(KozuMfpMsgPrintState).size();
    EXPECT_GE(queries, 3);
    EXPECT_LE(queries, 5);
    // The session goes on working.
    const std::unique_ptr<KozuMfpGetDeviceStateResult> state(t.session.GetDeviceState("", true));
    EXPECT_TRUE(state && state->IsSuccess());
}

// A peer that accepts a connection and then never reads from it.
class DeafPeer {
public:
    DeafPeer() { m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// An upload the peer stopped taking fails, and closing the session then
// does not wait for the peer once more.
TEST(PrintFile, DisconnectAfterAStalledUploadDoesNotWaitForThePeer) {
    QTemporaryDir folder;
    // More than the peer's and this side's socket buffers together hold.
    const Document doc = writePdf(folder.filePath("big.pdf"), 3000);
    ASSERT_GT(doc.size, 24 * 1000 * 1000);
    DeafPeer peer;
    KozuMfpClinet session("", "127.0.0.1", peer.port(), 0, 0, {});
    ASSERT_TRUE(session.ConnectDevice());
    session.setTimeOutMs(kShortWaitMs, 0, 0);
    KozuMfpPrintStartParam param = printParam("pdf", "big.pdf");
    EXPECT_FALSE(PrintResult(session.PrintFile(&param, doc.path)));

    // A wait far beyond the bound below: closing must not spend it on the peer.
    constexpr int kLongWaitMs = 120000;
    constexpr qint64 kPromptMs = 20000;
    session.setTimeOutMs(kLongWaitMs, 0, 0);
    QElapsedTimer clock;
    clock.start();
    session.Disconect();
    EXPECT_LT(clock.elapsed(), kPromptMs);
}

bool isEvent(const QJsonObject& e, const char* name, int conn) {
    return e.value("event").toString() == QLatin1String(name) && e.value("conn").toInt() == conn;
}

// A device that stops taking a print upload for longer than the link's write
// bound fails the print. The session's next request then goes out on a new
// link, whole, and the document the device had begun to take gets no byte of
// it, also when the device reads on (on both network links). A document that
// this side's queues took whole is not sent on behind the caller's back
// either: the print was told as failed, so the device never gets all of it.
TEST(PrintFile, AnUploadTheDeviceStopsTakingLeavesTheNextRequestANewLink) {
    struct Case {
        const char* name;
        int side;  // of the document's picture
    };
    // More than the peer's and this side's socket buffers and the session's
    // queue hold together, so a write fails; and one that those queues take
    // whole, so every write succeeds.
    const Case cases[] = {{"write cut short", 3000}, {"queued whole", 800}};
    constexpr int kStallAt = 64 * 1000;
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const Document doc = writePdf(folder.filePath("big.pdf"), c.side);
        QFile file(doc.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const int deviceType : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + (deviceType == 0 ? ", plain link" : ", Tavik link"));
            PrintSim t(PrinterProfile().stallUploadAt(kStallAt), 0, deviceType);
            ASSERT_TRUE(t.ready);
            // The write bound: how long a write waits for the device to take bytes.
            t.session.setTimeOutMs(kShortWaitMs, 0, 0);
            KozuMfpPrintStartParam param = printParam("pdf", "big.pdf");
            EXPECT_FALSE(PrintResult(t.session.PrintFile(&param, doc.path)));
            const auto stalled = t.sim.waitForEvent([](const QJsonObject& e) {
                return e.value("event").toString() == "uploadStalled";
            });
            ASSERT_TRUE(stalled);
            const int printLink = stalled->value("conn").toInt();

            const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
                t.session.GetDeviceState("", true));
            EXPECT_TRUE(state && state->IsSuccess());
            const QVector<QJsonObject> asked = t.sim.receivedFrames(KozuMfpMsgDeviceState);
            EXPECT_EQ(asked.size(), 1);
            for (const QJsonObject& frame : asked) {
                EXPECT_NE(frame.value("conn").toInt(), printLink);
                EXPECT_TRUE(frame.value("trailerOk").toBool());
                EXPECT_EQ(frame.value("answer").toString(), "default");
            }

            // The device reads on: what it gets of the document is the
            // document's own beginning.
            ASSERT_TRUE(t.sim.resumeReading());
            t.session.Disconect();
            const auto unfinished = t.sim.waitForEvent([printLink](const QJsonObject& e) {
                return isEvent(e, "unfinishedFrame", printLink);
            });
            ASSERT_TRUE(unfinished);
            EXPECT_EQ(unfinished->value("type").toInt(), KozuMfpMsgPrintStart);
            const qint64 received = qint64(unfinished->value("fileReceived").toDouble());
            EXPECT_GE(received, kStallAt);
            EXPECT_LT(received, doc.size);
            const uLong prefixCrc =
                crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                      uInt(qMin<qint64>(received, bytes.size())));
            EXPECT_EQ(unfinished->value("fileCrc32").toString(), crcText(quint32(prefixCrc)));
            for (const QJsonObject& e : t.sim.events()) {
                EXPECT_NE(e.value("event").toString(), "printJob");
            }
        }
    }
}

// A printer played by a script: it answers the print start (before it reads
// the document, or after), reads the document at its own pace, and answers
// every state query of the job FINISHED. What it got of the document is
// kept for the test.
struct PacedPrinter {
    struct Pace {
        bool answerFirst;  // answers once it has read the header and JSON
        int startAfterMs;  // then starts reading the document this much later
        qint64 chunk;      // and reads it in pieces of this many bytes
        int pauseMs;       // with this pause after each
    };
    static constexpr const char* kStarted = R"({"ErrorCode":0,"TaskId":"PRT0001"})";
    static constexpr const char* kFinished =
        R"({"ErrorCode":0,"State":"FINISHED","TaskId":"PRT0001"})";

    explicit PacedPrinter(const Pace& pace, int receiveBuffer = 0)
        : peer([this, pace](kozutest::PeerLink& link) { play(link, pace); }, receiveBuffer) {}

    void play(kozutest::PeerLink& link, const Pace& pace) {
        const auto head = link.readHead();
        if (!head || head->type != KozuMfpMsgPrintStart) {
            return;
        }
        if (pace.answerFirst && !link.sendFrame(kReplyOf | KozuMfpMsgPrintStart, kStarted)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pace.startAfterMs));
        quint32 crc = 0;
        received = link.readPaced(head->fileLength(), pace.chunk, pace.pauseMs, &crc);
        receivedCrc = crcText(crc);
        QByteArray trailer;
        trailerOk = link.readExactly(kozu::frame::kTrailerSize, &trailer) &&
                    trailer == QByteArray(kozu::frame::kTrailer, kozu::frame::kTrailerSize);
        if (!pace.answerFirst && !link.sendFrame(kReplyOf | KozuMfpMsgPrintStart, kStarted)) {
            return;
        }
        while (const auto query = link.readHead()) {
            if (!link.readExactly(kozu::frame::kTrailerSize) ||
                !link.sendFrame(kReplyOf | query->type, kFinished)) {
                return;
            }
        }
    }

    qint64 received = -1;
    QString receivedCrc;
    bool trailerOk = false;
    kozutest::ScriptedPeer peer;
};

// A device that reads the document at its own pace gets all of it, on the
// link it began on, and its answer is the print's: the rest of the request
// goes on going out as long as the device takes bytes, also after it has
// answered (a device may answer once it has read the print record), and the
// wait for its answer counts from the last byte it took.
TEST(PrintFile, ADeviceThatReadsTheDocumentAtItsOwnPaceGetsItWhole) {
    const ShortPrintPolling polling;
    struct Case {
        const char* what;
        PacedPrinter::Pace pace;
        int side;           // of the document's picture
        int linkWaitMs;     // the session's link wait
        int receiveBuffer;  // of the device's side (0: the system's own)
    } cases[] = {
        // clang-format off
        {"answers before the document, reads it at 2 MB/s",
         {true, 0, 64 * 1024, 32}, 1400, 1000, 0},
        // A document the system's queues take whole at once.
        {"answers before the document, starts reading 1.5 s later",
         {true, 1500, 1024 * 1024, 0}, 600, 5000, 0},
        {"reads at 640 kB/s, answers after the document",
         {false, 0, 64 * 1024, 100}, 1000, 1000, 128 * 1024},
        // clang-format on
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Document doc = writePdf(folder.filePath(QString("doc%1.pdf").arg(c.side)), c.side);
        ASSERT_GT(doc.size, 1000 * 1000);
        PacedPrinter printer(c.pace, c.receiveBuffer);
        ASSERT_TRUE(printer.peer.listening());
        {
            KozuMfpClinet session("", "127.0.0.1", printer.peer.port(), 0, 0, {});
            ASSERT_TRUE(session.ConnectDevice());
            session.setTimeOutMs(c.linkWaitMs, 0, 0);
            KozuMfpPrintStartParam param = printParam("pdf", "doc.pdf");
            const PrintResult result(session.PrintFile(&param, doc.path));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->ErrorCode, 0) << result->ErrorDetails.toStdString();
            EXPECT_EQ(result->TaskId, QString("PRT0001"));
        }
        ASSERT_TRUE(printer.peer.finished());
        EXPECT_EQ(printer.received, doc.size);
        EXPECT_EQ(printer.receivedCrc, doc.crc);
        EXPECT_TRUE(printer.trailerOk);
    }
}

// An answer that came after its request's wait had ended stays on the link:
// the print passes over it and returns its own answer, and the device gets
// the document whole.
TEST(PrintFile, ALateAnswerLeftOnTheLinkIsNotThePrintsAnswer) {
    const ShortPrintPolling polling;
    QTemporaryDir folder;
    const Document doc = writeText(folder.filePath("a.txt"), "late answers\n");
    PrintSim t;
    ASSERT_TRUE(t.ready);
    t.session.setTimeOutMs(kShortWaitMs, 0, 0);
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgDeviceState).once().delayMs(2 * kShortWaitMs)));
    EXPECT_FALSE(std::unique_ptr<KozuMfpGetDeviceStateResult>(t.session.GetDeviceState("", true)));
    ASSERT_TRUE(t.sim.waitForEvent([](const QJsonObject& e) {
        return e.value("event").toString() == "reply" &&
               e.value("requestType").toInt() == KozuMfpMsgDeviceState;
    }));

    KozuMfpPrintStartParam param = printParam("txt", "a.txt");
    const PrintResult result(t.session.PrintFile(&param, doc.path));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, 0) << result->ErrorDetails.toStdString();
    const auto job = printJob(t.sim);
    ASSERT_TRUE(job);
    EXPECT_EQ(result->TaskId, job->value("taskId").toString());
    EXPECT_EQ(qint64(job->value("bytes").toDouble()), doc.size);
    EXPECT_EQ(job->value("crc32").toString(), doc.crc);
}

// ------------------------------------------------------------------ copying

using BaseResult = std::unique_ptr<KozuMfpBaseResult>;
using CopyResult = std::unique_ptr<KozuMfpCopyStartResult>;

KozuMfpCopyStartParam copyParam() {
    KozuMfpCopyStartParam param;
    param.Copies = 2;
    param.ColorMode = "color";
    param.CopyRatio = 100;
    param.OriginalSource = "platen";
    param.OriginalSize = "a4";
    return param;
}

bool copyState(const kozutest::SimDevice& sim, const QString& state) {
    return bool(sim.waitForEvent([&state](const QJsonObject& e) {
        return e.value("event").toString() == "task" && e.value("kind").toString() == "copy" &&
               e.value("state").toString() == state;
    }));
}

TEST(Copy, StartContinueEndAndCancel) {
    PrintSim t;
    ASSERT_TRUE(t.ready);
    KozuMfpCopyStartParam param = copyParam();
    const CopyResult started(t.session.StartCopy(&param));
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->IsSuccess());
    EXPECT_EQ(started->TaskType, 2);
    EXPECT_FALSE(started->TaskId.isEmpty());
    const auto startFrame = t.sim.waitForFrame(KozuMfpMsgCopyStart);
    ASSERT_TRUE(startFrame);
    EXPECT_EQ(startFrame->value("json").toString(), param.ToJson());

    BaseResult more(t.session.ContinueCopy(started->TaskId));
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->IsSuccess());
    const auto continueFrame = t.sim.waitForFrame(KozuMfpMsgCopyContinue);
    ASSERT_TRUE(continueFrame);
    EXPECT_EQ(continueFrame->value("json").toString(),
              QString(R"({"TaskId":"%1","FileName":""})").arg(started->TaskId));
    BaseResult end(t.session.EndScanCopy(started->TaskId));
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->IsSuccess());
    EXPECT_TRUE(copyState(t.sim, "FINISHED"));

    // The ended job cannot be cancelled; an unknown one is not found.
    BaseResult late(t.session.CancelCopy(started->TaskId));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->ErrorCode, KozuMfpErrTaskNotChanged);
    EXPECT_EQ(late->Description, QString("task not changed"));
    EXPECT_EQ(late->ErrorDetails, QString("the copy task is FINISHED"));
    BaseResult unknown(t.session.EndScanCopy("NO-SUCH-TASK"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->ErrorCode, KozuMfpErrTaskNotFound);

    // A second job, cancelled while it scans.
    const CopyResult second(t.session.StartCopy(&param));
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->IsSuccess());
    BaseResult cancel(t.session.CancelCopy(second->TaskId));
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->IsSuccess());
    EXPECT_TRUE(copyState(t.sim, "CANCELED"));
}

// Whatever reply the steering calls get is read only when it answers them
// with a usable code: a reply that does not parse, answers another request,
// or carries no code that reads as a whole number is a failure, never 0.
TEST(Copy, SteeringReplies) {
    const QString longText = QString(3000, QChar(0x4E2D)) + "\"\\";
    const QString unusable = KozuMfpProtoCol::GetErrDescription(KozuMfpErrReplyUnusable);
    struct Case {
        const char* what;
        std::function<SimRule(quint16)> rule;
        int code;
        bool read;
        QString description;
        QString details;
    } cases[] = {
        {"code as a number",
         [&](quint16 type) {
             return SimRule(type).json(
                 {{"ErrorCode", 12}, {"Description", longText}, {"ErrorDetails", "gone"}});
         },
         12, true, longText, "gone"},
        {"code as text",
         [&](quint16 type) {
             return SimRule(type).json(
                 {{"ErrorCode", "12"}, {"Description", "d"}, {"ErrorDetails", longText}});
         },
         12, true, "d", longText},
        {"code 0 as text",
         [](quint16 type) {
             return SimRule(type).json({{"ErrorCode", "0"}});
         },
         0, true, "", ""},
        {"code that is no number",
         [](quint16 type) {
             return SimRule(type).json({{"ErrorCode", "busy"}});
         },
         KozuMfpErrReplyUnusable, false, unusable, "carries no usable ErrorCode"},
        {"no code", [](quint16 type) { return SimRule(type).jsonText("{}"); },
         KozuMfpErrReplyUnusable, false, unusable, "carries no usable ErrorCode"},
        {"code out of range",
         [](quint16 type) { return SimRule(type).jsonText(R"({"ErrorCode":99999999999})"); },
         KozuMfpErrReplyUnusable, false, unusable, "carries no usable ErrorCode"},
        {"code with a fraction",
         [](quint16 type) { return SimRule(type).jsonText(R"({"ErrorCode":12.5})"); },
         KozuMfpErrReplyUnusable, false, unusable, "carries no usable ErrorCode"},
        {"code in a text out of range",
         [](quint16 type) {
             return SimRule(type).json({{"ErrorCode", "99999999999"}});
         },
         KozuMfpErrReplyUnusable, false, unusable, "carries no usable ErrorCode"},
        {"not JSON", [](quint16 type) { return SimRule(type).jsonText("ErrorCode=0"); },
         KozuMfpErrReplyUnusable, false, unusable, "is not readable"},
        // A late answer of an earlier request comes first: it is passed over.
        {"own answer behind a late one of another type",
         [](quint16 type) {
             return SimRule(type)
                 .before(SimFrame(KozuMfpMsgScanCancel | kReplyOf).json({{"ErrorCode", 0}}))
                 .json({{"ErrorCode", 12}, {"Description", "d"}, {"ErrorDetails", "e"}});
         },
         12, true, "d", "e"},
        {"failure frame of type 0 carrying a plain sentence",
         [](quint16 type) { return SimRule(type).replyType(kReplyOf).jsonText("fail"); },
         KozuMfpErrReplyUnusable, false, unusable, "of type 0"},
    };
    struct Call {
        quint16 type;
        KozuMfpBaseResult* (KozuMfpClinet::*call)(const QString&);
    } calls[] = {{KozuMfpMsgCopyEnd, &KozuMfpClinet::EndScanCopy},
                 {KozuMfpMsgCopyContinue, &KozuMfpClinet::ContinueCopy},
                 {KozuMfpMsgCopyCancel, &KozuMfpClinet::CancelCopy}};
    PrintSim t;
    ASSERT_TRUE(t.ready);
    for (const Call& call : calls) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", type " + std::to_string(call.type);
            ASSERT_TRUE(t.sim.setRules({c.rule(call.type)}));
            const BaseResult result((t.session.*call.call)("CPY0001"));
            ASSERT_TRUE(result) << what;
            EXPECT_EQ(result->ErrorCode, c.code) << what;
            EXPECT_EQ(result->IsReplyRead(), c.read) << what;
            EXPECT_EQ(result->Description, c.description) << what;
            EXPECT_EQ(result->IsSuccess(), c.code == 0) << what;
            if (c.read) {
                EXPECT_EQ(result->ErrorDetails, c.details) << what;
            } else {
                EXPECT_TRUE(result->ErrorDetails.contains(c.details))
                    << what << ": " << result->ErrorDetails.toStdString();
            }
        }
        // No reply at all, or only one of another type: none.
        t.session.setTimeOutMs(kShortWaitMs, 0, 0);
        for (const SimRule& rule :
             {SimRule(call.type).silent(), SimRule(call.type)
                                               .replyType(KozuMfpMsgScanCancel | kReplyOf)
                                               .json({{"ErrorCode", 0}})}) {
            ASSERT_TRUE(t.sim.setRules({rule}));
            EXPECT_FALSE(BaseResult((t.session.*call.call)("CPY0001")));
        }
        t.session.setTimeOutMs(3000, 0, 0);
    }
}

TEST(Copy, StartReplies) {
    PrintSim t(PrinterProfile().startError(3, "device busy"));
    ASSERT_TRUE(t.ready);
    KozuMfpCopyStartParam param = copyParam();
    CopyResult busy(t.session.StartCopy(&param));
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->ErrorCode, KozuMfpErrDeviceBusy);
    EXPECT_EQ(busy->Description, QString("device busy"));

    ASSERT_TRUE(
        t.sim.addRule(SimRule(KozuMfpMsgCopyStart).json({{"ErrorCode", 0}, {"TaskType", 2}})));
    const CopyResult noId(t.session.StartCopy(&param));
    ASSERT_TRUE(noId);
    EXPECT_TRUE(noId->IsSuccess());
    EXPECT_TRUE(noId->TaskId.isEmpty());

    // A late answer of an earlier request ahead of its own is passed over.
    ASSERT_TRUE(t.sim.setRules({SimRule(KozuMfpMsgCopyStart)
                                    .before(SimFrame(KozuMfpMsgDeviceState | kReplyOf)
                                                .json({{"ErrorCode", 5}, {"TaskId", "STATE"}}))
                                    .json({{"ErrorCode", 0}, {"TaskId", "CPY2"}})}));
    const CopyResult behindLate(t.session.StartCopy(&param));
    ASSERT_TRUE(behindLate);
    EXPECT_TRUE(behindLate->IsSuccess());
    EXPECT_EQ(behindLate->TaskId, QString("CPY2"));

    // A reply that does not parse, or has no code that reads as a number.
    for (const SimRule& rule :
         {SimRule(KozuMfpMsgCopyStart).jsonText("{\"ErrorCode\":0,"),
          SimRule(KozuMfpMsgCopyStart).json({{"TaskType", 2}, {"TaskId", "CPY1"}}),
          SimRule(KozuMfpMsgCopyStart).json({{"ErrorCode", "0"}, {"TaskId", "CPY1"}}),
          SimRule(KozuMfpMsgCopyStart).jsonText(R"({"ErrorCode":1e3,"TaskId":"CPY1"})")}) {
        SCOPED_TRACE(rule.toJson().value("jsonText").toString().toStdString());
        ASSERT_TRUE(t.sim.setRules({rule}));
        const CopyResult broken(t.session.StartCopy(&param));
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->ErrorCode, KozuMfpErrReplyUnusable);
        EXPECT_EQ(broken->Description, KozuMfpProtoCol::GetErrDescription(KozuMfpErrReplyUnusable));
        EXPECT_FALSE(broken->IsSuccess());
    }
}

// The scan cancel flag is not the print's or the copy's: set before or
// while they run, it neither stops them nor makes them return none, and it
// does not outlive them to hold up the session's next request.
TEST(PrintCopy, TheScanCancelFlagNeitherStopsNorOutlivesThem) {
    const ShortPrintPolling polling;
    QTemporaryDir folder;
    const Document doc = writeText(folder.filePath("a.txt"), "abc\n");
    PrintSim t;
    ASSERT_TRUE(t.ready);
    auto sessionWorks = [&t]() {
        EXPECT_FALSE(t.session.isCancelRequested());
        const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
            t.session.GetDeviceState("", true));
        EXPECT_TRUE(state && state->IsSuccess());
    };

    // Set before.
    KozuMfpPrintStartParam param = printParam("txt", "a.txt");
    t.session.setCacelScanFlag(true);
    const PrintResult printed(t.session.PrintFile(&param, doc.path));
    ASSERT_TRUE(printed);
    EXPECT_TRUE(printed->IsSuccess()) << printed->ToJson().toStdString();
    const auto job = printJob(t.sim);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->value("crc32").toString(), doc.crc);
    sessionWorks();

    KozuMfpCopyStartParam copy = copyParam();
    t.session.setCacelScanFlag(true);
    const CopyResult started(t.session.StartCopy(&copy));
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->IsSuccess());
    sessionWorks();
    t.session.setCacelScanFlag(true);
    const BaseResult cancelled(t.session.CancelCopy(started->TaskId));
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->IsSuccess());
    sessionWorks();

    // Set while a print waits for the device's answer to a state query.
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgPrintState)
                                  .nth(1)
                                  .once()
                                  .delayMs(kShortWaitMs / 2)
                                  .jsonMerge({{"State", "STARTED"}})));
    const int queriesBefore = t.sim.receivedFrames(KozuMfpMsgPrintState).size();
    auto running = std::async(std::launch::async, [&t, &param, &doc]() {
        return PrintResult(t.session.PrintFile(&param, doc.path));
    });
    ASSERT_TRUE(t.sim.waitForFrame(KozuMfpMsgPrintState, queriesBefore + 1));
    t.session.setCacelScanFlag(true);
    const PrintResult during = running.get();
    ASSERT_TRUE(during);
    EXPECT_TRUE(during->IsSuccess()) << during->ToJson().toStdString();
    EXPECT_GE(t.sim.receivedFrames(KozuMfpMsgPrintState).size(), queriesBefore + 2);
    sessionWorks();
}

// The Tavik family's network link carries print and copy as well.
TEST(PrintCopyTavik, PrintAndCopyOverTheTavikLink) {
    const ShortPrintPolling polling;
    QTemporaryDir folder;
    const Document doc = writePdf(folder.filePath("t.pdf"), 300);
    PrintSim t(PrinterProfile(), 1, 2);
    ASSERT_TRUE(t.ready);
    KozuMfpPrintStartParam param = printParam("pdf", "t.pdf");
    const PrintResult printed(t.session.PrintFile(&param, doc.path));
    ASSERT_TRUE(printed);
    EXPECT_TRUE(printed->IsSuccess());
    const auto job = printJob(t.sim);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->value("crc32").toString(), doc.crc);

    KozuMfpCopyStartParam copy = copyParam();
    const CopyResult started(t.session.StartCopy(&copy));
    ASSERT_TRUE(started);
    ASSERT_TRUE(started->IsSuccess());
    const BaseResult cancel(t.session.CancelCopy(started->TaskId));
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->IsSuccess());
}

}  // namespace
