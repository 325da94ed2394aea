// The request exchange against the simulated device.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "filepattern.h"
#include "kozuflavour.h"
#include "kozumfpframe.h"
#include "kozuutil.h"
#include "sessiontestkit.h"

namespace {

using kozutest::kShortWaitMs;
using kozutest::SimFrame;
using kozutest::SimRule;
using kozutest::SimSession;
using Reply = std::unique_ptr<KozuMfpMessage>;

// Sends a request without a file and takes ownership of the answer. Tests tell two failures apart:
// a null Reply means that no usable frame came, while a Reply of type 0 reports that the exchange
// failed later, at the file part.
Reply ask(KozuMfpClinet& session, quint16 type, const QString& json = "{}") {
    return Reply(session.Request(KozuMfpMsgType(type), json, QString()));
}

// Hidden and system files are listed too, so that a leftover temporary file shows up. Folders are
// not listed.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(Exchange, StateRequestGetsItsReplyTypeBack) {
    SimSession t;
    ASSERT_TRUE(t.sim.isListening()) << t.sim.errorString().toStdString();
    ASSERT_TRUE(t.session.ConnectDevice());

    const Reply reply = ask(t.session, KozuMfpMsgDeviceState, R"({"a":1})");
    ASSERT_TRUE(reply);
    // The session strips the reply flag, so callers can compare the reply's type with the type
    // they sent.
    EXPECT_EQ(reply->type, KozuMfpMsgDeviceState);  // 0x8006 on the wire
    EXPECT_TRUE(reply->filePath.isEmpty());
    EXPECT_TRUE(QJsonDocument::fromJson(reply->json.toUtf8()).isObject());

    const auto frame = t.sim.waitForFrame(KozuMfpMsgDeviceState);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->value("json").toString(), QString(R"({"a":1})"));
    EXPECT_EQ(frame->value("sendType").toInt(), 0);
    // 14 bytes of framing plus the 7 bytes of {"a":1}.
    EXPECT_EQ(frame->value("totalLength").toInt(), 21);
}

TEST(Exchange, SendTypeOneInvertsBothWays) {
    // The argument is the send type of the session's requests. The reply's send type is set on its
    // own in the rule below, so each direction is inverted for its own reason.
    SimSession t(1);
    ASSERT_TRUE(t.session.ConnectDevice());
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgGetFile)
                                  .sendType(1)
                                  .jsonMerge({{"FileName", "page1.jpg"}})
                                  .file(5000, "page1.jpg")));

    const Reply reply = ask(t.session, KozuMfpMsgGetFile, R"({"名":"扫描"})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
    EXPECT_TRUE(reply->json.contains("page1.jpg")) << reply->json.toStdString();
    QString why;
    // The file part is inverted on the wire as well, so a match shows that the session turned it
    // back before storing it.
    EXPECT_TRUE(kozutest::fileMatchesPattern(t.scanDir.filePath("page1.jpg"), 5000, &why))
        << why.toStdString();

    const auto frame = t.sim.waitForFrame(KozuMfpMsgGetFile);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->value("sendType").toInt(), 1);
    // The simulator reports the JSON after undoing the inversion. The non-ASCII text shows that
    // the UTF-8 bytes are inverted and restored whole.
    EXPECT_EQ(frame->value("json").toString(), QString(R"({"名":"扫描"})"));
}

TEST(Exchange, FindsTheReplyBehindStrayBytesAndAcrossSegments) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    // A stray AA right before the real magic, then a reply written in pieces
    // with pauses between them, its file part included.
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgGetFile)
                                  .once()
                                  .stray(QByteArray::fromHex("0155aa00aa"))
                                  .jsonMerge({{"FileName", "split.pdf"}})
                                  .file(3000, "split.pdf")
                                  .split({{1, 150}, {5, 150}, {9, 150}, {30, 150}, {100, 150}})));
    // The last stray byte makes the link carry AA AA 55. A search that threw away both AA bytes
    // after the first failed match would miss the start of the frame.
    const Reply reply = ask(t.session, KozuMfpMsgGetFile);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
    EXPECT_TRUE(kozutest::fileMatchesPattern(t.scanDir.filePath("split.pdf"), 3000));

    // The link stays in step for the next exchange.
    const Reply next = ask(t.session, KozuMfpMsgDeviceState);
    // The rule applied once, so this is the simulator's standard reply. Its type would be wrong if
    // a part of the split reply were still waiting to be read.
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, KozuMfpMsgDeviceState);
}

TEST(Exchange, GetFileReplyReplacesAnEarlierFileOfThatName) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    // The old file is shorter than the new one and has other content, so neither keeping it nor
    // adding to it would match the pattern check below.
    QFile old(t.scanDir.filePath("scan_0001.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();

    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgGetFile)
                                  .jsonMerge({{"FileName", "scan_0001.jpg"}})
                                  .file(70000, "scan_0001.jpg")));
    const Reply reply = ask(t.session, KozuMfpMsgGetFile);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
    // The reply does not give the path of the stored file. It lies in the scan folder under the
    // FileName from the reply's JSON.
    EXPECT_TRUE(reply->filePath.isEmpty());
    EXPECT_TRUE(kozutest::fileMatchesPattern(t.scanDir.filePath("scan_0001.jpg"), 70000));
    EXPECT_EQ(filesIn(t.scanDir.path()), QStringList{"scan_0001.jpg"});  // no tmp.dat left
}

TEST(Exchange, DeviceFileNamesNeverReachOutsideTheScanFolder) {
    // The names cover a parent folder, an absolute path, both kinds of separator, a drive prefix
    // and no name at all. The empty name fails here because a file part comes with it. Without one
    // it is a normal end, as a later test shows.
    for (const char* name : {"../x", "/etc/x", "a\\b", "", "..", "c:x"}) {
        QTemporaryDir outer;
        // The scan folder sits one level down in a private folder, so that a file written to
        // "../x" would land where the test can see it.
        const QString folder = QDir(outer.path()).filePath("scans");
        ASSERT_TRUE(QDir().mkpath(folder));
        SimSession t;
        t.session.setScanFolder(folder);
        ASSERT_TRUE(t.session.ConnectDevice());
        ASSERT_TRUE(t.sim.addRule(
            SimRule(KozuMfpMsgGetFile).jsonMerge({{"FileName", QString(name)}}).file(100)));

        const Reply reply = ask(t.session, KozuMfpMsgGetFile);
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(reply->type, 0) << name;  // a failure reply, never success
        EXPECT_TRUE(filesIn(folder).isEmpty()) << name;
        // Anything beside "scans" in the outer folder would be a file that left the scan folder.
        EXPECT_EQ(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"scans"})
            << name;
    }
}

// Only a get-file reply leaves a file, and only one of the size it states:
// a user's "tmp.dat" in the folder stays as it was either way.
TEST(Exchange, AFilePartLandsOnlyAsTheFileAGetFileReplyNames) {
    // The state reply keeps its type although its file part is dropped. The two get-file replies
    // state a size one byte above and one byte below the 5000 bytes sent, and both turn into
    // failures.
    struct Case {
        const char* what;
        SimRule rule;
        quint16 replyType;  // of the reply message; 0: a failure reply
    } cases[] = {
        {"state reply with a file part", SimRule(KozuMfpMsgDeviceState).file(5000, "x.jpg"),
         KozuMfpMsgDeviceState},
        {"get file smaller than its FileSize",
         SimRule(KozuMfpMsgGetFile).file(5000, "x.jpg").jsonMerge({{"FileSize", 5001}}), 0},
        {"get file larger than its FileSize",
         SimRule(KozuMfpMsgGetFile).file(5000, "x.jpg").jsonMerge({{"FileSize", 4999}}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimSession t;
        ASSERT_TRUE(t.session.ConnectDevice());
        {
            // The inner block closes the file, so its content is on disk before the exchange
            // starts.
            QFile mine(t.scanDir.filePath("tmp.dat"));
            ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
            mine.write("mine");
        }
        ASSERT_TRUE(t.sim.addRule(c.rule));
        // 0 is the expected type of a failure and not a type to ask for, so those rows send a
        // get-file request.
        const Reply reply =
            ask(t.session, c.replyType == 0 ? quint16(KozuMfpMsgGetFile) : c.replyType);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->type, c.replyType);
        // The list must hold the user's own file and nothing else: x.jpg was not stored, and no
        // temporary file was added.
        EXPECT_EQ(filesIn(t.scanDir.path()), QStringList{"tmp.dat"});
        QFile mine(t.scanDir.filePath("tmp.dat"));
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), QByteArray("mine"));
    }
}

TEST(Exchange, EmptyFileNameWithoutFilePartIsANormalEnd) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    // The rule has no file part, and that makes the difference from the empty name refused above:
    // there is nothing to store, so the reply counts as a success.
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgGetFile).jsonMerge({{"FileName", ""}})));
    const Reply reply = ask(t.session, KozuMfpMsgGetFile);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
    EXPECT_TRUE(filesIn(t.scanDir.path()).isEmpty());
}

TEST(Exchange, BrokenFramesGiveNoReply) {
    // Each row spoils one field of an otherwise normal state reply. A total length of 15 leaves a
    // single byte for the JSON, less than any JSON object needs.
    struct Case {
        const char* what;
        SimRule rule;
    } cases[] = {
        {"length below 14 + JSON", SimRule(KozuMfpMsgDeviceState).totalLength(15)},
        {"length beyond the cap", SimRule(KozuMfpMsgDeviceState).totalLength(0xF0000000u)},
        {"bad trailer", SimRule(KozuMfpMsgDeviceState).trailer(QByteArray::fromHex("5555"))},
        {"unknown send type", SimRule(KozuMfpMsgDeviceState).sendType(7)},
    };
    for (const auto& c : cases) {
        SimSession t;
        t.session.setTimeOutMs(kShortWaitMs, 0, 0);
        ASSERT_TRUE(t.session.ConnectDevice());
        ASSERT_TRUE(t.sim.addRule(c.rule));
        // A broken frame gives null, just as silence does, and not a reply of type 0.
        EXPECT_FALSE(ask(t.session, KozuMfpMsgDeviceState)) << c.what;
        EXPECT_TRUE(filesIn(t.scanDir.path()).isEmpty()) << c.what;
    }
}

TEST(Exchange, SilenceAndAStalledFilePart) {
    SimSession t;
    t.session.setTimeOutMs(kShortWaitMs, 0, 0);
    ASSERT_TRUE(t.session.ConnectDevice());

    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgDeviceState).once().silent()));
    // The session is not connected again after this timeout. The next request goes out through the
    // same session object.
    EXPECT_FALSE(ask(t.session, KozuMfpMsgDeviceState));

    // The reply stops after 4000 bytes, inside a file part of 10000, so the wait for the rest runs
    // out.
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgGetFile)
                                  .jsonMerge({{"FileName", "cut.jpg"}})
                                  .file(10000, "cut.jpg")
                                  .stopAfter(4000)));
    const Reply reply = ask(t.session, KozuMfpMsgGetFile);
    ASSERT_TRUE(reply);
    // The frame's header and JSON had already arrived, so the caller gets a failure reply and not
    // null as in the silent case.
    EXPECT_EQ(reply->type, 0);
    // The failure text is itself a JSON string, quotes included, and its wording depends on the
    // build. It is compared letter for letter, so changing the wording breaks this check.
    EXPECT_EQ(reply->json, kozu::kWindowsBuild
                               ? QString(R"("common scan net wait for data ready return flase")")
                               : QString(R"("net wait for data ready return flase")"));
    EXPECT_TRUE(filesIn(t.scanDir.path()).isEmpty());  // the partial tmp.dat is gone
}

TEST(Exchange, ReadOnlyTakesTheNextReplyWithoutSending) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    // One request now brings two replies, a state reply first and then the config reply.
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgConfig).once().before(SimFrame(0x8006))));

    // Request returns the next reply whatever its type. Matching types is left to the caller, as
    // GetDeviceConfig and GetDeviceState do by reading again.
    const Reply stale = ask(t.session, KozuMfpMsgConfig);
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->type, KozuMfpMsgDeviceState);
    const Reply right(t.session.RequestOnlyRead(nullptr));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->type, KozuMfpMsgConfig);
    // A second frame here would mean that RequestOnlyRead had sent something.
    EXPECT_EQ(t.sim.receivedFrames().size(), 1);
}

TEST(Exchange, RequestFileGoesOutBehindTheJson) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    QFile doc(t.scanDir.filePath("print.pdf"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write(kozutest::patternBytes(0, 5000));
    doc.close();

    ASSERT_TRUE(t.sim.addRule(SimRule(0x0200)));
    KozuMfpMessage request(0x0200, "{}", doc.fileName());
    // The message lives on the stack, so Request must neither delete it nor keep the pointer after
    // it returns.
    const Reply reply(t.session.Request(&request));
    ASSERT_TRUE(reply);
    const auto frame = t.sim.waitForFrame(0x0200);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->value("fileLength").toInt(), 5000);
    // Framing, then the 2 bytes of "{}", then the file: 5016 in all.
    EXPECT_EQ(frame->value("totalLength").toInt(), 14 + 2 + 5000);
    EXPECT_TRUE(frame->value("trailerOk").toBool());
}

// A peer that only counts what reaches it.
class CountingPeer {
public:
    // Port 0 lets the system choose a free port, which port() then reports.
    CountingPeer() { m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    // Returns -1 if nobody connected and 0 if somebody connected but sent nothing. A test that
    // expects 0 therefore also proves that the connection was made.
    qint64 bytesReceived() {
        if (!m_socket && m_server.waitForNewConnection(kShortWaitMs)) {
            m_socket.reset(m_server.nextPendingConnection());
        }
        if (!m_socket) {
            return -1;
        }
        // The result is ignored because running out of time is the expected outcome. The bytes are
        // counted but not taken out, so a later call still includes them.
        m_socket->waitForReadyRead(kShortWaitMs);
        return m_socket->bytesAvailable();
    }

private:
    QTcpServer m_server;
    // Qt makes the accepted socket a child of the server. As the later member it is destroyed
    // first and leaves the server's list of children, so it is not deleted twice.
    std::unique_ptr<QTcpSocket> m_socket;
};

TEST(Exchange, AnUnframeableRequestPutsNoByteOnTheLink) {
    {
        CountingPeer peer;
        // The send type is 7, and a frame can carry only 0 or 1.
        KozuMfpClinet session("", "127.0.0.1", peer.port(), 7, 0, {});
        ASSERT_TRUE(session.ConnectDevice());
        EXPECT_FALSE(ask(session, KozuMfpMsgDeviceState, R"({"a":1})"));
        EXPECT_EQ(peer.bytesReceived(), 0);
    }
    {
        CountingPeer peer;
        KozuMfpClinet session("", "127.0.0.1", peer.port(), 0, 0, {});
        ASSERT_TRUE(session.ConnectDevice());
        // 6 + 65536 + 2 = 65544 bytes, more than the 65535 that the 16-bit JSON length field can
        // state.
        const QString huge = QString(R"({"x":")") + QString(65536, 'a') + "\"}";
        EXPECT_FALSE(ask(session, KozuMfpMsgDeviceState, huge));
        EXPECT_EQ(peer.bytesReceived(), 0);
    }
    {
        // A request file that is there but cannot be opened: its length
        // could not be announced truthfully, so nothing goes out.
        CountingPeer peer;
        KozuMfpClinet session("", "127.0.0.1", peer.port(), 0, 0, {});
        ASSERT_TRUE(session.ConnectDevice());
        QTemporaryDir folder;
        // A folder takes the place of the file. It exists but cannot be opened as a file, even by
        // a user to whom permissions do not apply.
        ASSERT_TRUE(QDir(folder.path()).mkdir("print.pdf"));
        KozuMfpMessage request(KozuMfpMsgPrintStart, "{}", folder.filePath("print.pdf"));
        EXPECT_FALSE(Reply(session.Request(&request)));
        EXPECT_EQ(peer.bytesReceived(), 0);
    }
}

// A device that answers late: its reply to an earlier exchange already waits
// on the link when the next request goes out, so that request's reply is
// read at once, before the device has even acknowledged the request's
// bytes (it holds its acknowledgements back). Bytes that went out are the
// device's; the link stays, and the request reaches the device whole.
TEST(Exchange, ALateReplyReadAtOnceKeepsTheLinkOfARequestThatWentOut) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    KozuMfpClinet session("", "127.0.0.1", server.serverPort(), 0, 0, {});
    ASSERT_TRUE(session.ConnectDevice());
    ASSERT_TRUE(server.waitForNewConnection(kShortWaitMs));
    // Declared after the server and so destroyed before it, which keeps the server from deleting
    // the same socket again.
    const std::unique_ptr<QTcpSocket> device(server.nextPendingConnection());
    // Turning TCP_QUICKACK off lets the kernel delay its acknowledgements. The option is specific
    // to Linux and not permanent, so it is set just before the exchange.
    const int off = 0;
    ASSERT_EQ(
        setsockopt(int(device->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &off, sizeof off),
        0);

    const QByteArray json = R"({"ErrorCode":0})";
    // The request encoder also builds the reply: setting the reply flag in the type is enough. The
    // head leaves out the trailer, because a file would go between the two, so the test appends
    // it.
    const kozu::frame::EncodedRequest late =
        kozu::frame::encodeRequest(kozu::frame::kReplyFlag | KozuMfpMsgDeviceState, 0, json, 0);
    ASSERT_TRUE(late.ok());
    device->write(late.head.join() + QByteArray(kozu::frame::kTrailer, kozu::frame::kTrailerSize));
    // The reply must be on its way before ask() runs. Otherwise the session would wait for it, and
    // the early read would not take place.
    ASSERT_TRUE(device->waitForBytesWritten(kShortWaitMs));

    const QByteArray asked = R"({"a":1})";
    const Reply reply = ask(session, KozuMfpMsgDeviceState, asked);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgDeviceState);
    EXPECT_TRUE(session.IsConnected()) << "the link was dropped";

    const kozu::frame::EncodedRequest sent =
        kozu::frame::encodeRequest(KozuMfpMsgDeviceState, 0, asked, 0);
    const QByteArray whole =
        sent.head.join() + QByteArray(kozu::frame::kTrailer, kozu::frame::kTrailerSize);
    QByteArray received;
    // The request may arrive in pieces. The loop ends when all of it is there or when nothing more
    // comes within the short wait, so a lost byte fails the comparison below and does not hang the
    // test.
    while (received.size() < whole.size() && device->waitForReadyRead(kShortWaitMs)) {
        received += device->readAll();
    }
    EXPECT_EQ(received.toHex().toStdString(), whole.toHex().toStdString());
    EXPECT_EQ(device->state(), QAbstractSocket::ConnectedState) << "the link was reset";
}

TEST(Exchange, PdfPasswordNeverReachesTracesOrLogs) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    const QString secret = "Zq9-secret-Pw";
    const QString json =
        QString(R"({"Format":"encrypt_pdf","PdfPassword":"%1","FileName":"a"})").arg(secret);
    kozutest::OutputCapture capture;
    // The secret is in the reply as well as in the request, so the traces of both directions are
    // checked.
    ASSERT_TRUE(t.sim.addRule(SimRule(0x0300).jsonMerge({{"PdfPassword", secret}})));
    const Reply reply = ask(t.session, 0x0300, json);
    ASSERT_TRUE(reply);

    const auto frame = t.sim.waitForFrame(0x0300);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->value("json").toString().contains(secret));  // it did go to the device
    const QString printed = capture.all();
    // 768 is 0x0300. Finding this line and the format name shows that the request was traced,
    // without which the absence of the secret would prove nothing.
    EXPECT_TRUE(printed.contains("send: cmdType=768"));
    EXPECT_TRUE(printed.contains("encrypt_pdf"));
    EXPECT_FALSE(printed.contains(secret)) << printed.toStdString();

    QFile log(QDir(KozuUtil::GetApplicationDir()).filePath("logs/kozuCommon.log"));
    // The log file is checked only if it can be opened. The captured output is checked in every
    // case.
    if (log.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(log.readAll().contains(secret.toUtf8()));
    }
}

TEST(Session, ConnectsOnceAndAgainAfterDisconnect) {
    SimSession t;
    EXPECT_FALSE(t.session.IsConnected());
    ASSERT_TRUE(t.session.ConnectDevice());
    ASSERT_TRUE(t.session.ConnectDevice());  // already connected: nothing more
    // Waiting for the event makes sure that the simulator has recorded the first connection before
    // it is closed.
    EXPECT_TRUE(t.sim.waitForEvent([](const QJsonObject& e) { return e["event"] == "open"; }));
    t.session.Disconect();
    EXPECT_FALSE(t.session.IsConnected());
    ASSERT_TRUE(t.session.ConnectDevice());
    // A reply can come only over an accepted connection, so after this exchange the second "open"
    // has happened and the events can be counted.
    const Reply reply = ask(t.session, KozuMfpMsgDeviceState);
    ASSERT_TRUE(reply);
    int opens = 0;
    for (const auto& e : t.sim.events()) {
        opens += e["event"] == "open";
    }
    // Three calls to ConnectDevice made two connections, as the second call found the link already
    // open.
    EXPECT_EQ(opens, 2);
}

TEST(Session, ConnectedOnOneThreadUsedOnAnother) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    // Qt prints a warning when a socket or its notifier is used from the wrong thread. The capture
    // picks up such lines for the checks at the end.
    kozutest::OutputCapture capture;
    quint16 poolType = 0;
    std::thread pool([&] {
        const Reply reply = ask(t.session, KozuMfpMsgDeviceState);
        // 0xFFFF stands for no reply and so stays apart from 0, the type of a failure reply.
        poolType = reply ? reply->type : 0xFFFF;
    });
    // The join comes before poolType is read and before the session is used here again, so just
    // one thread uses the session at a time.
    pool.join();
    EXPECT_EQ(poolType, KozuMfpMsgDeviceState);
    const Reply back = ask(t.session, KozuMfpMsgConfig);  // and back on this thread
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, KozuMfpMsgConfig);
    // Disconnecting inside the capture covers the teardown too, where a notifier of another thread
    // would also cause a warning.
    t.session.Disconect();
    const QString printed = capture.all();
    EXPECT_FALSE(printed.contains("another thread")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("QSocketNotifier")) << printed.toStdString();
}

TEST(Session, ConnectFailureAndUnavailableLinks) {
    // Listening and closing again yields a port that was free a moment ago and that nobody serves
    // now, so the connection is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    KozuMfpClinet network("", "127.0.0.1", port, 0, 0, {});
    EXPECT_FALSE(network.ConnectDevice());
    EXPECT_FALSE(network.IsConnected());
    network.Disconect();  // harmless on a session that never connected

    const QString usbName = kozu::kWindowsBuild ? "\\\\?\\usb#vid_206d" : "206D&0231";
    KozuMfpClinet usb(usbName, "scan-winUsbHandle-usb", 0, 0, 0, {});
    EXPECT_FALSE(usb.ConnectDevice());
    // The libusb link names its device by the ids it matched: none yet.
    EXPECT_EQ(usb.getWinUsbHandlePath(), kozu::kWindowsBuild ? usbName : QString("&"));
    // A request on a session without a link gives null, not a failure reply.
    EXPECT_FALSE(ask(usb, KozuMfpMsgDeviceState));
}

}  // namespace
