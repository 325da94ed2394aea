// The push-file receiver: the names it makes, which peers may push, and
// whole, split, refused, broken, early-closed, idle and overlapping
// transfers over a loopback connection. Opens sockets: run it inside a
// network namespace of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "eventwait.h"
#include "filesizelimit.h"
#include "pushScan/pushscanname.h"
#include "pushScan/pushscanrecvfile.h"
#include "pushframes.h"

namespace push = kozu::scanner::push;
using kozutest::deviceFrame;
using kozutest::fileBytes;
using kozutest::pushJson;

namespace {

// The default bound of every wait here. It is far above the 300 ms idle time that one test sets,
// so a transfer ended by the receiver's own timeout still finishes inside it.
constexpr int kWaitMs = 5000;
// In hexadecimal this is 0x0308. The refused-header test sends 0x0305 instead, to show that a
// neighbouring type is not taken for a push.
constexpr quint16 kPushType = 776;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    return kozutest::waitUntil(done, timeoutMs);
}

using kozutest::settle;

// One device connection to a receiver that stores into a folder of its own.
class PushLink {
public:
    explicit PushLink(const QString& folder) : m_folder(folder) {
        // Port 0 lets the system pick a free port, which open() reads back with serverPort(). Two
        // links alive at the same time therefore do not compete for one.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    }
    ~PushLink() {
        if (receiver) {
            receiver->quit();
            // Its thread only logs and ends, but a busy machine may start it
            // late; a thread object is never destroyed while it runs.
            if (!receiver->wait(kThreadEndBoundMs)) {
                ADD_FAILURE() << "the receiver's thread did not end";
                // Gives the object up without deleting it. The test has already failed, and a leak
                // is better than destroying a QThread that still runs, which aborts the whole
                // program.
                receiver.release();
            }
        }
    }
    static constexpr int kThreadEndBoundMs = 60000;

    // Connects and makes the receiver for the accepted socket, as the main
    // window does.
    bool open() {
        // Only begins the connection and returns at once; the wait below gives the server time to
        // accept it.
        m_device.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        if (!waitUntil([this] { return m_server.hasPendingConnections(); })) {
            return false;
        }
        receiver =
            std::make_unique<pushScanRecvFile>(m_folder + "/", m_server.nextPendingConnection());
        // The signals are connected before start(), so that no early report is missed. The lambdas
        // write into this link's lists, which the tests read after ended().
        QObject::connect(receiver.get(), &pushScanRecvFile::over,
                         [this](const QString& path) { stored << path; });
        QObject::connect(receiver.get(), &pushScanRecvFile::failed,
                         [this](const QString& why) { failures << why; });
        QObject::connect(
            receiver.get(), &pushScanRecvFile::storeFailed,
            [this](const QString& path, const QString& why) { notStored << path + " | " + why; });
        receiver->start();
        // The server may accept before the device's socket has noticed that it is connected, so
        // the device's own state is awaited too before a test writes.
        return waitUntil([this] { return m_device.state() == QAbstractSocket::ConnectedState; });
    }

    // Each piece is one write, with a pause after it so that it arrives on
    // its own.
    void send(const QByteArray& bytes, const QList<int>& pieces = {}) {
        // The sizes cut the bytes from the front and the rest goes as one last write. For a
        // 600-byte frame, {1, 1, 3, 5, 4, 20} cuts at 1, 2, 5, 10, 14 and 34 and leaves 566 bytes.
        // An empty list sends everything at once.
        int at = 0;
        for (int size : pieces) {
            sendNow(bytes.mid(at, size));
            at += size;
            settle(15);
        }
        if (at < bytes.size()) {
            sendNow(bytes.mid(at));
        }
    }
    void close() { m_device.disconnectFromHost(); }
    bool deviceDisconnected() {
        return waitUntil([this] { return m_device.state() == QAbstractSocket::UnconnectedState; });
    }
    bool ended() {
        // Returns on the first stored file or failure. An entry in notStored does not end the
        // wait, so a disk error has to raise failed() as well. Where stored is then empty, a
        // failure must have been reported.
        return waitUntil([this] { return !stored.isEmpty() || !failures.isEmpty(); });
    }

    std::unique_ptr<pushScanRecvFile> receiver;
    QStringList stored;
    QStringList failures;
    QStringList notStored;  // "path | reason" of files the disk did not take

private:
    void sendNow(const QByteArray& bytes) {
        m_device.write(bytes);
        // write() only queues the bytes. Flushing hands them to the system now, so that two pieces
        // are not joined in the socket's own buffer.
        m_device.flush();
    }

    QString m_folder;
    QTcpServer m_server;
    QTcpSocket m_device;
};

QStringList filesIn(const QString& folder) {
    // A folder that does not exist gives an empty list, just as an empty folder does.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

// The name the receiver gives "scan/page1.jpg" in this build.
bool isPage1Name(const QString& name) {
#if KOZU_WINDOWS_BUILD
    return name == QLatin1String("page1.jpg");
#else
    // The time between the two ends is the receiver's own clock, which a test cannot know, so only
    // the ends are compared. The name keeps its last eight characters: "page1.jpg" becomes
    // "age1.jpg".
    return name.startsWith('_') && name.endsWith(QLatin1String("_push_age1.jpg"));
#endif
}

class PushReceive : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
};

}  // namespace

TEST(PushScanName, NamesStayInsideTheFolder) {
    // A fixed moment makes the names predictable. Its 1 second and 2 milliseconds check the
    // padding: "01" and "002".
    const QDateTime when(QDate(2024, 5, 6), QTime(9, 30, 1, 2));
    const QString time = QStringLiteral("2024-05-06_09-30-01-002");
    struct Case {
        const char* nameText;
        QString plain;
        QString stamped;
    };
    // Each row gives the pushed name, the plain path and the stamped path. What follows a second
    // dot is lost: "a.b.jpg" gives "a.b", and "x.jpg/../../y" gives "x.jpg". A name with nothing
    // left takes the time. In the stamped form a .jpg name keeps at most eight characters, so
    // "a_b_c_.jpg" ends as "b_c_.jpg", while other types keep the extension alone.
    const QList<Case> cases{
        {"scan/page1.jpg", "F/page1.jpg", "F/_" + time + "_push_age1.jpg"},
        {"a.b.jpg", "F/a.b", "F/_" + time + "_push_.b"},
        {"../../etc/x.jpg", "F/" + time, "F/_" + time + "_push_"},
        {"..\\..\\win\\x.pdf", "F/" + time, "F/_" + time + "_push_"},
        {"up\\win\\x.pdf", "F/x.pdf", "F/_" + time + "_push_.pdf"},
        {"dir/.jpg", "F/" + time + ".jpg", "F/_" + time + "_push_.jpg"},
        {"x.jpg/../../y", "F/x.jpg", "F/_" + time + "_push_x.jpg"},
        {"a:b*c?.jpg", "F/a_b_c_.jpg", "F/_" + time + "_push_b_c_.jpg"},
        // Control and formatting characters are dropped: an override (U+202E)
        // or an isolate (U+2066) cannot make "gpj.exe" read as "exe.jpg".
        {"tab\there\".tif", "F/tabhere_.tif", "F/_" + time + "_push_.tif"},
        {"photo\u202Egpj.exe", "F/photogpj.exe", "F/_" + time + "_push_.exe"},
        {"a\u2066\u202Eb\u200F.jpg", "F/ab.jpg", "F/_" + time + "_push_ab.jpg"},
        {"x.j\u202Dpg\u2029", "F/x.jpg", "F/_" + time + "_push_x.jpg"},
        {"\u202E\u0085.jpg", "F/" + time + ".jpg", "F/_" + time + "_push_.jpg"},
        {"noextension", "F/noextension", "F/_" + time + "_push_"},
        {"", "F/" + time, "F/_" + time + "_push_"},
        {"a/b/", "F/" + time, "F/_" + time + "_push_"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.nameText);
        EXPECT_EQ(push::pushFilePath("F/", text, when, false), c.plain) << c.nameText;
        EXPECT_EQ(push::pushFilePath("F/", text, when, true), c.stamped) << c.nameText;
    }
}

TEST(PushScanName, OnlyTheDeviceMayPush) {
    struct Case {
        const char* peer;
        const char* device;
        bool allowed;
    };
    const QList<Case> cases{
        {"127.0.0.5", "127.0.0.5", true},
        {"::ffff:127.0.0.5", "127.0.0.5", true},
        {"127.0.0.5", "::ffff:127.0.0.5", true},
        {"127.0.0.6", "127.0.0.5", false},
        {"::ffff:127.0.0.6", "127.0.0.5", false},
        {"::1", "127.0.0.1", false},
        {"::1", "::1", true},
        {"127.0.0.5", "", false},
        {"127.0.0.5", "not an address", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(push::isPushPeerAllowed(QHostAddress(QString::fromLatin1(c.peer)),
                                          QString::fromLatin1(c.device)),
                  c.allowed)
            << c.peer << " / " << c.device;
    }
}

TEST_F(PushReceive, WholeAndSplitFramesStoreExactlyTheFileBytes) {
    // The data is sized so that the frame is exactly 600 bytes: 12 of header, the JSON, the data
    // and 2 of trailer. The piece sizes below count on this layout.
    const QByteArray data = fileBytes(600 - 14 - pushJson("scan/page1.jpg").size());
    const QByteArray whole = deviceFrame(kPushType, 0, pushJson("scan/page1.jpg"), data);
    ASSERT_EQ(whole.size(), 600);
    const int headerAndJson = 12 + pushJson("scan/page1.jpg").size();
    struct Case {
        const char* what;
        QList<int> pieces;
    };
    // Each row puts a write boundary at another place, because TCP keeps no message borders and
    // the receiver must join the parts itself. The rows with whole.size() - 2 hold back the
    // trailer, as 598 + 2 or as 598 + 1 + 1 bytes.
    const QList<Case> cases{
        {"whole", {}},
        {"header and JSON first, data later", {headerAndJson}},
        {"marker alone, header in pieces", {1, 1, 3, 5, 4, 20}},
        {"trailer alone", {whole.size() - 2}},
        {"trailer split over two", {whole.size() - 2, 1}},
        {"data in small pieces", {headerAndJson, 100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        // A new folder for each case: with an earlier page1.jpg still there, the name could differ
        // and the count of one file would not hold.
        QTemporaryDir caseDir;
        PushLink link(caseDir.path());
        ASSERT_TRUE(link.open()) << c.what;
        link.send(whole, c.pieces);
        ASSERT_TRUE(link.ended()) << c.what;
        ASSERT_EQ(link.stored.size(), 1) << c.what << link.failures.join(',').toStdString();
        const QString path = link.stored.first();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(caseDir.path()).absolutePath()) << c.what;
        EXPECT_TRUE(isPage1Name(QFileInfo(path).fileName())) << path.toStdString();
        // Equal bytes show that neither header, JSON nor trailer got into the file, at whichever
        // place the frame was cut.
        EXPECT_EQ(contentOf(path), data) << c.what;
        EXPECT_EQ(filesIn(caseDir.path()).size(), 1) << c.what;
    }
}

TEST_F(PushReceive, ASecondFileOfTheSameNameDoesNotOverwrite) {
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        // The link lives for one round, so the first receiver is gone before the second connects,
        // and only the folder is shared.
        PushLink link(folder());
        ASSERT_TRUE(link.open());
        link.send(deviceFrame(kPushType, 0, pushJson("same.jpg"), fileBytes(50, i)));
        ASSERT_TRUE(link.ended());
        ASSERT_EQ(link.stored.size(), 1) << link.failures.join(',').toStdString();
        paths << link.stored.first();
    }
    ASSERT_NE(paths.at(0), paths.at(1));
    EXPECT_EQ(contentOf(paths.at(0)), fileBytes(50, 0));
    EXPECT_EQ(contentOf(paths.at(1)), fileBytes(50, 1));
#if KOZU_WINDOWS_BUILD
    EXPECT_EQ(QFileInfo(paths.at(1)).fileName(), QStringLiteral("same(2).jpg"));
#endif
}

TEST_F(PushReceive, RefusedHeadersWriteNothingAndEndTheConnection) {
    const QByteArray json = pushJson("x.jpg");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The last argument replaces the length in the header. 14 leaves no room for the JSON, and the
    // cap plus one is the first value too large. 0xFFFFFFFF is one byte short of 4 GiB and would
    // read as -1 in a signed 32-bit number, which slips under a plain upper limit.
    const QList<Case> cases{
        {"length below 14 + JSON", deviceFrame(kPushType, 0, json, fileBytes(20), "\x55\xAA", 14)},
        {"length above the cap",
         deviceFrame(kPushType, 0, json, fileBytes(20), "\x55\xAA", push::kMaxPushFrameLength + 1)},
        {"length of 4 GiB", deviceFrame(kPushType, 0, json, fileBytes(20), "\x55\xAA", 0xFFFFFFFF)},
        {"another message type", deviceFrame(0x0305, 0, json, fileBytes(20))},
    };
    for (const Case& c : cases) {
        QTemporaryDir caseDir;
        PushLink link(caseDir.path());
        ASSERT_TRUE(link.open()) << c.what;
        link.send(c.bytes);
        ASSERT_TRUE(link.ended()) << c.what;
        EXPECT_TRUE(link.stored.isEmpty()) << c.what;
        // Exactly one report: the disconnect that follows the refusal must not count as a second
        // failure.
        EXPECT_EQ(link.failures.size(), 1) << c.what;
        EXPECT_TRUE(link.deviceDisconnected()) << c.what;
        EXPECT_TRUE(filesIn(caseDir.path()).isEmpty()) << c.what;
    }
}

TEST_F(PushReceive, AFolderThatCannotTakeTheFileEndsTheConnection) {
    const QString missing = folder() + "/not-there";
    PushLink link(missing);
    ASSERT_TRUE(link.open());
    link.send(deviceFrame(kPushType, 0, pushJson("lost.jpg"), fileBytes(200)));
    ASSERT_TRUE(link.ended());
    EXPECT_TRUE(link.stored.isEmpty());
    EXPECT_EQ(link.failures.size(), 1);
    // The user is told which file could not be stored, and why.
    ASSERT_EQ(link.notStored.size(), 1);
    EXPECT_TRUE(link.notStored.first().startsWith(missing + "/"));
    // This is the system's own text for the error, so the reason must be taken before another call
    // can replace it.
    EXPECT_TRUE(link.notStored.first().contains("No such file or directory"))
        << link.notStored.first().toStdString();
    EXPECT_TRUE(link.deviceDisconnected());
    // The receiver must not create the missing folder on its own.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(filesIn(folder()).isEmpty());
}

// A disk that fills up while the file is written: the partial file goes, the
// reason is reported.
TEST_F(PushReceive, AFullDiskIsReportedAndLeavesNoPartialFile) {
    PushLink link(folder());
    ASSERT_TRUE(link.open());
    {
        // The limit object lives only as long as the transfer. ended() is awaited inside the
        // block, since the rest of the 100000 bytes might otherwise be written after it is gone.
        const kozutest::FileSizeLimit full(4096);
        link.send(deviceFrame(kPushType, 0, pushJson("big.jpg"), fileBytes(100000)));
        ASSERT_TRUE(link.ended());
    }
    EXPECT_TRUE(link.stored.isEmpty());
    ASSERT_EQ(link.notStored.size(), 1);
    // The system's text for passing a file size limit; a disk that is really full gives another
    // one.
    EXPECT_TRUE(link.notStored.first().contains("File too large"))
        << link.notStored.first().toStdString();
    EXPECT_TRUE(filesIn(folder()).isEmpty());
}

TEST_F(PushReceive, AChunkWithoutTheMarkerIsDroppedAndTheNextFrameCounts) {
    PushLink link(folder());
    ASSERT_TRUE(link.open());
    link.send(QByteArray("garbage that is no frame"));
    // Lets the receiver take the garbage as a chunk of its own. Sent straight after it, the frame
    // could arrive joined to it, and its marker would not stand at the start.
    settle(100);
    EXPECT_TRUE(link.stored.isEmpty());
    // Garbage is no failure: the connection stays open and waits for a frame.
    EXPECT_TRUE(link.failures.isEmpty());
    EXPECT_TRUE(filesIn(folder()).isEmpty());
    link.send(deviceFrame(kPushType, 0, pushJson("later.pdf"), fileBytes(30)));
    ASSERT_TRUE(link.ended());
    ASSERT_EQ(link.stored.size(), 1);
    EXPECT_EQ(contentOf(link.stored.first()), fileBytes(30));
}

TEST_F(PushReceive, AnEarlyCloseOrAnIdlePeerLeavesNoPartialFile) {
    // The first 2000 bytes hold the header, the JSON and part of the 5000 data bytes, so both
    // halves of the test stop in the middle of the file.
    const QByteArray whole = deviceFrame(kPushType, 0, pushJson("cut.jpg"), fileBytes(5000));
    {
        PushLink link(folder());
        ASSERT_TRUE(link.open());
        link.send(whole.left(2000));
        // The partial file has to be seen first. Otherwise the empty folder at the end could also
        // mean that nothing was ever written.
        ASSERT_TRUE(waitUntil([&] { return !filesIn(folder()).isEmpty(); }));
        link.close();
        ASSERT_TRUE(link.ended());
        EXPECT_TRUE(link.stored.isEmpty());
        EXPECT_TRUE(filesIn(folder()).isEmpty());
    }
    {
        PushLink link(folder());
        ASSERT_TRUE(link.open());
        // Set before anything is sent. The device stays connected here, so the end can only come
        // from the receiver.
        link.receiver->setIdleTimeoutMs(300);
        link.send(whole.left(2000));
        ASSERT_TRUE(link.ended());
        EXPECT_TRUE(link.stored.isEmpty());
        EXPECT_EQ(link.failures.size(), 1);
        EXPECT_TRUE(filesIn(folder()).isEmpty());
        EXPECT_TRUE(link.deviceDisconnected());
    }
}

TEST_F(PushReceive, OverlappingConnectionsKeepTheirFilesApart) {
    PushLink first(folder());
    PushLink second(folder());
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());
    const QByteArray a = deviceFrame(kPushType, 0, pushJson("a.jpg"), fileBytes(3000, 1));
    const QByteArray b = deviceFrame(kPushType, 0, pushJson("b.jpg"), fileBytes(2000, 2));
    // The writes alternate: 1000 bytes of a, 1500 of b, then the rest of each. Both files are
    // unfinished at the same time, and any state shared between receivers would mix their bytes.
    first.send(a.left(1000));
    settle(20);
    second.send(b.left(1500));
    settle(20);
    first.send(a.mid(1000));
    second.send(b.mid(1500));
    ASSERT_TRUE(first.ended());
    ASSERT_TRUE(second.ended());
    ASSERT_EQ(first.stored.size(), 1);
    ASSERT_EQ(second.stored.size(), 1);
    EXPECT_EQ(contentOf(first.stored.first()), fileBytes(3000, 1));
    EXPECT_EQ(contentOf(second.stored.first()), fileBytes(2000, 2));
}

TEST_F(PushReceive, AnEmptyFileCompletesAtOnce) {
    PushLink link(folder());
    ASSERT_TRUE(link.open());
    // Without data, the frame ends right after the JSON and the trailer. Completion must not wait
    // for a first data byte.
    link.send(deviceFrame(kPushType, 0, pushJson("empty.txt")));
    ASSERT_TRUE(link.ended());
    ASSERT_EQ(link.stored.size(), 1);
    EXPECT_EQ(QFileInfo(link.stored.first()).size(), 0);
}
