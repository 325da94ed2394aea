// Reading replies over the libusb link, from scripted transfers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <memory>

#include "kozumfpclientbase.h"
#include "kozumfpframe.h"
#include "kozumfplibusbreply.h"
#include "sessiontestkit.h"
#include "usbfakebackend.h"

namespace {

using kozu::libusbreply::ReadContext;
using kozutest::replyFrame;
using Reply = std::unique_ptr<KozuMfpMessage>;

// A link whose reads hand out scripted transfers; a transfer larger than the
// read asks for is handed out in pieces.
class TransferLink : public KozuMfpClientBase {
public:
    // The front is the next transfer to arrive; an empty queue stands for a device that stays
    // silent.
    std::deque<QByteArray> transfers;
    // Holds every requested length in call order, including reads that found nothing, so a test
    // can check both how many reads were made and how large they were.
    std::vector<qint64> asks;

    QString getDevicePath() override { return QString(); }
    void setClientExit(bool) override {}
    qint64 WriteData(const char*, qint64) override { return -1; }
    // Takes up to max bytes from the front transfer and leaves the rest in front for the next
    // read. One read never joins two transfers: a 3000 byte transfer answers a 4096 byte read with
    // 3000 bytes, even when more is queued behind it.
    QByteArray ReadData(qint64 max) override {
        asks.push_back(max);
        if (transfers.empty()) {
            return QByteArray();
        }
        QByteArray& next = transfers.front();
        const QByteArray piece = next.left(int(max));
        next.remove(0, piece.size());
        // A used-up transfer has to leave the queue, or the next read would return nothing and
        // look like a silent device.
        if (next.isEmpty()) {
            transfers.pop_front();
        }
        return piece;
    }
    bool ConnectDevice() override { return true; }
    bool Disconect() override { return true; }
    bool waitForReadyRead() override { return true; }
    void setTimeOut(int, int, int) override {}
};

// The i * 31 part alone repeats every 256 bytes. Mixing in i >> 8 makes the blocks of 256 differ
// at the sizes used here, so a piece that is lost, doubled or stored at the wrong offset fails the
// comparison: byte 0 is 0, byte 256 is 1.
QByteArray pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 31) ^ (i >> 8));
    }
    return bytes;
}

// Hidden and system entries are listed too, so a leftover temporary file shows up whatever its
// name. Subfolders are left out.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(LibusbReply, StateReplyInOneTransfer) {
    TransferLink link;
    link.transfers = {replyFrame(0x8006, R"({"State":1})")};
    const Reply reply(kozu::libusbreply::readReply(link, ReadContext{}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgDeviceState);
    EXPECT_EQ(reply->json, QString(R"({"State":1})"));
    EXPECT_TRUE(reply->filePath.isEmpty());
    // The frame is 25 bytes (12 of header, 11 of JSON, 2 of trailer) and fits the first read, so
    // there must be no second one: the device has nothing more to send.
    EXPECT_EQ(link.asks, std::vector<qint64>({4096}));
}

// Each case must end in null, and its log text tells which check ended it. The context sets the
// size of the first read: 30720 bytes for device type 2, 4096 for the other rows.
TEST(LibusbReply, NothingUsableComesFirst) {
    struct Case {
        const char* what;
        QByteArray first;
        int deviceType;
        bool onlyRead;
        qint64 firstAsk;
        const char* log;
    } cases[] = {
        {"silent", {}, 0, false, 4096, "linux pk8 type usb read data ret null"},
        {"silent tavik", {}, 2, false, 30720, "linux tavik type usb read first data is empty"},
        {"silent re-read", {}, 0, true, 4096, "linux type usb read first data error"},
        {"no magic", replyFrame(0x8006, "{}").mid(1), 0, false, 4096,
         "linux usb reply does not begin with AA 55"},
    };
    for (const auto& c : cases) {
        TransferLink link;
        // An empty first leaves the queue empty, so the link answers with nothing. The last row
        // has lost its AA byte and therefore starts with 55.
        if (!c.first.isEmpty()) {
            link.transfers = {c.first};
        }
        kozutest::OutputCapture out;
        ReadContext context;
        context.deviceType = c.deviceType;
        context.onlyRead = c.onlyRead;
        EXPECT_EQ(kozu::libusbreply::readReply(link, context), nullptr) << c.what;
        ASSERT_FALSE(link.asks.empty()) << c.what;
        // Just the first read is compared; whether more reads follow is left open.
        EXPECT_EQ(link.asks.front(), c.firstAsk) << c.what;
        EXPECT_TRUE(out.all().contains(c.log)) << c.what << "\n" << out.all().toStdString();
    }
}

// Both values of replyFrame's last argument must lead to the same stored bytes and the same
// sequence of reads.
TEST(LibusbReply, GetFileStreamsItsFileIntoTheScanFolder) {
    for (quint16 sendType : {0, 1}) {
        QTemporaryDir dir;
        const QByteArray page = pattern(20000);
        const QByteArray json = R"({"ErrorCode":0,"FileName":"page1.jpg"})";
        const QByteArray frame = replyFrame(0x8305, json, page, sendType);
        TransferLink link;
        // The device's first transfer carries the header, the JSON and the
        // first file bytes; the rest follows in transfers of its own.
        link.transfers = {frame.left(3000), frame.mid(3000)};
        ReadContext context;
        context.scanFolder = dir.path();
        kozutest::OutputCapture out;
        const Reply reply(kozu::libusbreply::readReply(link, context));
        ASSERT_TRUE(reply) << sendType;
        EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
        EXPECT_EQ(reply->json, QString::fromUtf8(json));
        QFile stored(dir.filePath("page1.jpg"));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), page) << sendType;
        // The exact list also proves that no temporary file remains beside the finished one.
        EXPECT_EQ(filesIn(dir.path()), QStringList({"page1.jpg"}));
        // At most 8192 bytes a read, the last one exactly what the frame
        // still holds.
        const qint64 afterFirst = frame.size() - 3000;
        // The frame is 12 + 38 + 20000 + 2 = 20052 bytes. The 4096 byte read gets the 3000 byte
        // transfer, which leaves 17052: two reads of 8192 and a last one of 668.
        EXPECT_EQ(link.asks, std::vector<qint64>({4096, 8192, 8192, afterFirst - 2 * 8192}));
        EXPECT_TRUE(out.all().contains("skarn usb need read"));
        EXPECT_TRUE(out.all().contains("get file finish...."));
    }
}

// Replies fail in two ways: some give a message of type 0 whose JSON is a quoted error text,
// others give null. In both, the scan folder must end up empty, even when part of the file data
// had already arrived.
TEST(LibusbReply, BrokenRepliesLeaveNoFileBehind) {
    const QByteArray page = pattern(10000);
    const QByteArray good = replyFrame(0x8305, R"({"FileName":"page1.jpg"})", page);
    QByteArray badTrailer = good;
    badTrailer[badTrailer.size() - 1] = 'x';
    QByteArray huge = good;
    // Bytes 2 to 5 hold the frame length, low byte first. The rest of the frame stays intact, so
    // the length alone causes the rejection.
    huge.replace(2, 4, kozu::frame::littleEndian32(0xFFFFFFF0u));
    struct Case {
        const char* what;
        QByteArray frame;
        int cut;              // bytes of the frame the device sends
        const char* failure;  // failure reply text, or null for none
    } cases[] = {
        {"file data stops", good, 6000, "\"get file from server not finish\""},
        {"bad trailer", badTrailer, int(badTrailer.size()), nullptr},
        {"name leaves the folder", replyFrame(0x8305, R"({"FileName":"../page1.jpg"})", page), -1,
         "\"get file reply has no valid FileName\""},
        {"no name", replyFrame(0x8305, R"({"FileName":""})", page), -1,
         "\"get file reply has no valid FileName\""},
        {"length beyond the cap", huge, -1, nullptr},
    };
    for (const auto& c : cases) {
        QTemporaryDir outer;
        // The scan folder lies one level below the temporary folder, so a file written to
        // "../page1.jpg" would land in outer, where the second listing below finds it.
        const QString scanFolder = outer.filePath("scan");
        ASSERT_TRUE(QDir().mkpath(scanFolder));
        TransferLink link;
        // A negative cut sends the whole frame. The cut at 6000 leaves 36 bytes of header and JSON
        // plus 5964 of the 10000 file bytes, and then the link falls silent.
        link.transfers = {c.cut < 0 ? c.frame : c.frame.left(c.cut)};
        ReadContext context;
        context.scanFolder = scanFolder;
        const Reply reply(kozu::libusbreply::readReply(link, context));
        if (c.failure) {
            ASSERT_TRUE(reply) << c.what;
            EXPECT_EQ(reply->type, 0) << c.what;
            EXPECT_EQ(reply->json, QString(c.failure)) << c.what;
        } else {
            EXPECT_FALSE(reply) << c.what;
        }
        EXPECT_TRUE(filesIn(scanFolder).isEmpty()) << c.what;
        EXPECT_EQ(filesIn(outer.path()), QStringList()) << c.what;
        // No read may be sized from an unchecked length field, not even when it claims nearly 4
        // GB.
        for (qint64 ask : link.asks) {
            EXPECT_LE(ask, kozu::libusbreply::kFollowReadLength) << c.what;
        }
    }
}

// Surplus bytes after the trailer are logged and dropped; the reply itself still counts as good.
TEST(LibusbReply, TransferThatRunsPastItsFrame) {
    TransferLink link;
    link.transfers = {replyFrame(0x8006, R"({"State":1})") + "extra"};
    kozutest::OutputCapture out;
    const Reply reply(kozu::libusbreply::readReply(link, ReadContext{}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json, QString(R"({"State":1})"));
    EXPECT_TRUE(out.all().contains("linux usb transfer ran 5 bytes past its frame"));
}

// With gq set, the file length comes from FileSize in the JSON. The real frame is 12 + 37 + 9000 +
// 2 = 9051 bytes, so none of the three length values tried here matches it, yet each must give the
// full page.
TEST(LibusbReply, GqGetFileIsSizedByItsJson) {
    QTemporaryDir dir;
    const QByteArray page = pattern(9000);
    ReadContext context;
    context.scanFolder = dir.path();
    context.gq = true;
    // The length field of a GQ reply does not describe the frame, whatever
    // it holds.
    for (quint32 lengthField : {9000u, 5u, 0xFFFFFFFFu}) {
        QByteArray frame = replyFrame(0x8305, R"({"FileName":"gq.jpg","FileSize":9000})", page);
        frame.replace(2, 4, kozu::frame::littleEndian32(lengthField));
        TransferLink link;
        link.transfers = {frame};
        kozutest::OutputCapture out;
        const Reply reply(kozu::libusbreply::readReply(link, context));
        ASSERT_TRUE(reply) << lengthField;
        EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
        QFile stored(dir.filePath("gq.jpg"));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), page) << lengthField;
        EXPECT_TRUE(out.all().contains("gq get file info is"));
        EXPECT_TRUE(out.all().contains("get data from usb create file finish"));
    }

    // Without FileSize a GQ reply has no usable length, so it ends in a failure message of type 0
    // instead of falling back on the length field.
    TransferLink unsized;
    unsized.transfers = {replyFrame(0x8305, R"({"FileName":"gq.jpg"})", page)};
    const Reply failed(kozu::libusbreply::readReply(unsized, context));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->type, 0);
    EXPECT_EQ(failed->json, QString("\"gq get file reply has no valid FileSize\""));
}

// FileSize limits the file bytes: 4 of the 10 give "0123". A size beyond the transfer takes
// everything after the JSON, so the 55 AA trailer is part of the result. An empty FileName gives
// no file bytes even though FileSize is 4.
TEST(LibusbOnlyRead, OneTransferDecoded) {
    const QByteArray bytes("0123456789");
    struct Case {
        const char* what;
        QByteArray transfer;
        bool framed;
        quint16 wireType;
        QByteArray json;
        QByteArray file;
    } cases[] = {
        {"not a frame", "hello", false, 0, {}, {}},
        {"file part", replyFrame(0x8305, R"({"FileName":"a.jpg","FileSize":4})", bytes), true,
         0x8305, R"({"FileName":"a.jpg","FileSize":4})", "0123"},
        {"size beyond the transfer",
         replyFrame(0x8305, R"({"FileName":"a.jpg","FileSize":99999})", bytes), true, 0x8305,
         R"({"FileName":"a.jpg","FileSize":99999})", bytes + QByteArray("\x55\xAA")},
        {"no name",
         replyFrame(0x8305, R"({"FileName":"","FileSize":4})", bytes),
         true,
         0x8305,
         R"({"FileName":"","FileSize":4})",
         {}},
        {"end frame", replyFrame(0x8309, R"({"End":1})"), true, 0x8309, R"({"End":1})", {}},
        {"inverted", replyFrame(0x8305, R"({"FileName":"a","FileSize":3})", bytes, 1), true, 0x8305,
         R"({"FileName":"a","FileSize":3})", "012"},
    };
    for (const auto& c : cases) {
        // Decoding works on the bytes alone and needs no link. The result keeps the type as sent,
        // such as 0x8305, and not a message type.
        const auto frame = kozu::libusbreply::decodeOnlyRead(c.transfer);
        EXPECT_EQ(frame.framed, c.framed) << c.what;
        EXPECT_EQ(frame.wireType, c.wireType) << c.what;
        EXPECT_EQ(frame.json, c.json) << c.what;
        EXPECT_EQ(frame.fileBytes, c.file) << c.what;
    }
}

}  // namespace
