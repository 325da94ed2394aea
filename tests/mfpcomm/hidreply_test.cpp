// Reading replies over the HID link, from scripted reports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <memory>

#include "kozumfpclientbase.h"
#include "kozumfpframe.h"
#include "kozumfphidreply.h"

namespace {

using kozu::hidreply::ReadContext;
using Reply = std::unique_ptr<KozuMfpMessage>;

// A link whose reads each hand out one scripted report (cut to what the
// read asks for, as a report larger than the buffer would be).
class ReportLink : public KozuMfpClientBase {
public:
    // The front is the next report to be read. What remains after a call shows how far the reader
    // went.
    std::deque<QByteArray> reports;
    // The size each read asked for, recorded even when no report is left.
    std::vector<qint64> asks;

    QString getDevicePath() override { return QString(); }
    void setClientExit(bool) override {}
    qint64 WriteData(const char*, qint64) override { return -1; }
    // An empty array stands for a link with nothing more to give. The part of a report beyond the
    // asked size is lost, not kept for the next read, so a reader that asks for too little loses
    // data here.
    QByteArray ReadData(qint64 max) override {
        asks.push_back(max);
        if (reports.empty()) {
            return QByteArray();
        }
        const QByteArray report = reports.front();
        reports.pop_front();
        return report.left(int(max > 0 ? max : 2048));
    }
    bool ConnectDevice() override { return true; }
    bool Disconect() override { return true; }
    bool waitForReadyRead() override { return true; }
    void setTimeOut(int, int, int) override {}
};

// Builds the 12 bytes ahead of the JSON; the caller appends JSON, file and trailer. The total
// still counts the trailer's 2 bytes: 26 bytes of JSON and no file give 14 + 26 = 40.
QByteArray header(quint16 type, int json, qint64 file, quint16 sendType = 0) {
    QByteArray h("\xAA\x55", 2);
    h += kozu::frame::littleEndian32(quint32(14 + json + file));
    h += kozu::frame::littleEndian16(type);
    h += kozu::frame::littleEndian16(sendType);
    h += kozu::frame::littleEndian16(quint16(json));
    return h;
}

const QByteArray kTrailer("\x55\xAA", 2);

// The product alone repeats every 256 bytes, so the shifted index is mixed in: with seed 0, byte 0
// is 0 but byte 256 is 1. A report lost, doubled or swapped therefore changes the contents.
QByteArray pattern(int size, int seed = 0) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 31 + seed) ^ (i >> 8));
    }
    return bytes;
}

// The name goes in without JSON escaping, so it must hold no quotes or backslashes.
QByteArray getFileJson(const QString& name) {
    return QStringLiteral(R"({"ErrorCode":0,"FileName":"%1","FileCount":1})").arg(name).toUtf8();
}

// Hidden and system files are listed too, so a leftover working file would show up. Subfolders are
// not listed.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A file that cannot be opened reads as empty, so callers check the folder's entries as well.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(HidReply, PlainRepliesComeFromTheFirstReport) {
    // 40 bytes: header, 26 bytes of JSON, trailer.
    const QByteArray json = R"({"ErrorCode":0,"Abc":"xy"})";
    ASSERT_EQ(json.size(), 26);
    ReportLink link;
    link.reports.push_back(header(0x8006, json.size(), 0) + json + kTrailer);
    const Reply reply(kozu::hidreply::readReply(link, {}));
    ASSERT_TRUE(reply);
    // The reply's type is the wire type without its top bit: 0x8006 gives 6, and 0x8305 further
    // down gives 0x0305.
    EXPECT_EQ(reply->type, 6);
    EXPECT_EQ(reply->json, QString::fromUtf8(json));
    // One ask in the list means the reply was complete after the first report; a further read
    // would add a second entry.
    EXPECT_EQ(link.asks, std::vector<qint64>{kozu::hidreply::kFirstReadLength});

    // Send type 1: the JSON comes inverted.
    link.reports.push_back(header(0x8004, json.size(), 0, 1) + kozu::frame::invertedCopy(json) +
                           kTrailer);
    const Reply inverted(kozu::hidreply::readReply(link, {}));
    ASSERT_TRUE(inverted);
    EXPECT_EQ(inverted->type, 4);
    EXPECT_EQ(inverted->json, QString::fromUtf8(json));
}

// Each case must give no reply at all, unlike a failed file part, which gives a reply of type 0.
// The 13-byte report is one short of the 14 that an empty frame takes; another announces 200 bytes
// of JSON but brings 15; the replaced length field says 5, less than the header alone.
TEST(HidReply, ShortOrBrokenFirstReportsAreRefused) {
    const QByteArray json = R"({"ErrorCode":0})";
    const struct {
        const char* name;
        QByteArray report;
    } cases[] = {
        {"nothing", QByteArray()},
        {"13 bytes", (header(0x8006, 1, 0) + "{").left(13)},
        {"JSON beyond the report", header(0x8006, 200, 0) + json + kTrailer},
        {"length below its JSON",
         header(0x8006, json.size(), 0).replace(2, 4, QByteArray("\x05\0\0\0", 4)) + json},
        {"no magic", QByteArray(20, 'x')},
    };
    for (const auto& c : cases) {
        ReportLink link;
        // The "nothing" case queues no report, so the link itself answers with an empty array.
        if (!c.report.isEmpty()) {
            link.reports.push_back(c.report);
        }
        EXPECT_FALSE(Reply(kozu::hidreply::readReply(link, {}))) << c.name;
    }
}

// The file part's reports, as a table: how the device cuts them.
struct FileCase {
    const char* name;
    bool gq;
    QVector<int> pieces;  // sizes of the reports after the first; the trailer rides in the last
    bool trailerAlone;    // the trailer comes in a report of its own
    bool fileInFirst;     // the first report holds file bytes after the JSON
};

// The reader has to find the end from the frame's length, since report sizes mislead: a two-byte
// report in mid-file is as long as a trailer, and a last report may be exactly full, so neither a
// tiny nor a short report marks the end.
TEST(HidReply, FilePartEndsWhereTheFrameSays) {
    const FileCase cases[] = {
        {"full reports, trailer alone", false, {4096, 4096, 1000}, true, false},
        {"two-byte read in mid-file", false, {4096, 2, 4094, 1000}, true, false},
        {"trailer inside a full read", false, {4096, 4094}, false, false},
        {"gq packed reports", true, {4096, 4096, 500}, false, true},
        {"gq last report exactly full", true, {4096, 4096}, false, true},
    };
    for (const FileCase& c : cases) {
        QTemporaryDir dir;
        ReportLink link;
        int fileSize = 0;
        for (const int piece : c.pieces) {
            fileSize += piece;
        }
        // These 100 bytes are file data that ride behind the JSON in the first report, so they add
        // to the file size but not to the later pieces.
        const int inFirst = c.fileInFirst ? 100 : 0;
        fileSize += inFirst;
        if (!c.trailerAlone) {
            fileSize -= 2;  // the trailer fills the last report's end
        }
        const QByteArray file = pattern(fileSize);
        const QByteArray json = getFileJson("page.jpg");
        const QByteArray frame = header(0x8305, json.size(), fileSize) + json + file + kTrailer;
        // Offset of the first byte not yet sent: header, JSON and any file bytes of the first
        // report. For the packed case the file is 4096 + 4096 + 500 + 100 - 2 = 8790 bytes.
        int at = 12 + json.size() + inFirst;
        link.reports.push_back(frame.left(at));
        for (const int piece : c.pieces) {
            link.reports.push_back(frame.mid(at, piece));
            at += piece;
        }
        if (c.trailerAlone) {
            link.reports.push_back(frame.mid(at));
            at += 2;
        }
        // Guards the table itself: the scripted reports must add up to the whole frame, or the
        // checks below would test a different cut.
        ASSERT_EQ(at, frame.size()) << c.name;
        link.reports.push_back(header(0x8006, 2, 0) + "{}" + kTrailer);  // the next reply

        const Reply reply(kozu::hidreply::readReply(link, {dir.path(), c.gq, false}));
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->type, 0x0305) << c.name;
        // The exact list also shows that no working file stays behind.
        EXPECT_EQ(entries(dir.path()), QStringList{"page.jpg"}) << c.name;
        EXPECT_EQ(contents(dir.filePath("page.jpg")), file) << c.name;
        // Nothing of the next reply was taken.
        EXPECT_EQ(link.reports.size(), 1u) << c.name;
    }
}

TEST(HidReply, FailedFilePartsLeaveNothingAndTheLinkClean) {
    const QByteArray json = getFileJson("page.jpg");
    const QByteArray file = pattern(9000);
    const QByteArray frame = header(0x8305, json.size(), file.size()) + json + file + kTrailer;
    const QByteArray next = header(0x8006, 2, 0) + "{}" + kTrailer;
    // With whole unset, the script ends after 4096 of the 9000 file bytes. Otherwise the remaining
    // reports carry 4096 and then 808 bytes plus the trailer, followed by a separate reply.
    auto script = [&](ReportLink& link, bool whole) {
        link.reports.push_back(frame.left(12 + json.size()));
        link.reports.push_back(frame.mid(12 + json.size(), 4096));
        if (whole) {
            link.reports.push_back(frame.mid(12 + json.size() + 4096, 4096));
            link.reports.push_back(frame.mid(12 + json.size() + 8192));
            link.reports.push_back(next);
        }
    };

    // The folder cannot take the file: the data is drained, the call fails.
    {
        QTemporaryDir dir;
        // This subfolder is never created, so no file can be opened in it.
        const QString gone = dir.filePath("missing");
        ReportLink link;
        script(link, true);
        const Reply reply(kozu::hidreply::readReply(link, {gone, false, false}));
        ASSERT_TRUE(reply);
        // Type 0 marks the failure; the reply object itself is still returned.
        EXPECT_EQ(reply->type, 0);
        // Only the next reply may remain. Were the failed file's reports left queued, the
        // following call would take file data for a header.
        ASSERT_EQ(link.reports.size(), 1u);
        const Reply following(kozu::hidreply::readReply(link, {gone, false, false}));
        ASSERT_TRUE(following);
        EXPECT_EQ(following->type, 6);
    }
    // The reports stop before the frame's end: a failure, no file.
    {
        QTemporaryDir dir;
        ReportLink link;
        script(link, false);
        const Reply reply(kozu::hidreply::readReply(link, {dir.path(), false, false}));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->type, 0);
        // The 4096 bytes that did arrive must not stay behind as a partial file.
        EXPECT_TRUE(entries(dir.path()).isEmpty());
    }
    // A name that is not a plain file name: nothing is written anywhere.
    {
        QTemporaryDir dir;
        // The scan folder lies one level down, so that "../out.jpg" would land in the temporary
        // folder, where the last check can see it.
        QDir(dir.path()).mkdir("in");
        const QByteArray badJson = getFileJson("../out.jpg");
        ReportLink link;
        link.reports.push_back(header(0x8305, badJson.size(), 10) + badJson);
        link.reports.push_back(pattern(10) + kTrailer);
        const Reply reply(kozu::hidreply::readReply(link, {dir.filePath("in"), false, false}));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->type, 0);
        EXPECT_TRUE(entries(dir.filePath("in")).isEmpty());
        EXPECT_TRUE(entries(dir.path()).isEmpty());
    }
}

}  // namespace
