// The libusb link end to end: the real libusb under umockdev, with an
// emulated device of the maker's vendor id whose bulk transfers are answered
// from an ioctl script. Run through umockdev-wrapper.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "kozumfpclientskarnlinuxusb.h"
#include "kozumfpclinet.h"
#include "kozumfpframe.h"
#include "kozumfpparams.h"
#include "kozumfpprinttiming.h"
#include "kozumfpprotocol.h"
#include "sessiontestkit.h"
#include "umockdevbed.h"
#include "usbfakebackend.h"

namespace {

using Reply = std::unique_ptr<KozuMfpMessage>;

constexpr const char* kDeviceNode = "/dev/bus/usb/001/002";

// Device 206d:0231 with one vendor-specific interface and the bulk endpoints
// 0x01 (OUT) and 0x81 (IN).
constexpr const char* kDescriptors =
    "12010002000000406D2031020001010203010902200001010080320904000002FF000000070501020002000705"
    "8102000200";

std::string deviceDescription() {
    return std::string(
               "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n"
               "N: bus/usb/001/002=") +
           kDescriptors +
           "\n"
           "E: DEVNAME=/dev/bus/usb/001/002\n"
           "E: DEVTYPE=usb_device\n"
           "E: DRIVER=usb\n"
           "E: PRODUCT=206d/231/100\n"
           "E: TYPE=0/0/0\n"
           "E: BUSNUM=001\n"
           "E: DEVNUM=002\n"
           "E: MAJOR=189\n"
           "E: MINOR=1\n"
           "E: SUBSYSTEM=usb\n"
           "A: bConfigurationValue=1\n"
           "A: bDeviceClass=00\n"
           "A: bNumConfigurations=1\n"
           "A: bNumInterfaces= 1\n"
           "A: busnum=1\n"
           "A: devnum=2\n"
           "A: idProduct=0231\n"
           "A: idVendor=206d\n"
           "A: speed=480\n"
           "A: bMaxPacketSize0=64\n"
           "H: descriptors=" +
           kDescriptors + "\n";
}

// The ioctl script: the host's bulk OUT transfers must match byte for byte;
// each IN transfer of the given length gets the given bytes.
class UrbScript {
public:
    UrbScript() {
        // The kernel takes bulk transfers of any length in one URB.
        m_text =
            QString("@DEV %1 (usbdevfs)\nUSBDEVFS_GET_CAPABILITIES 0 14000000\n").arg(kDeviceNode);
    }
    void out(const char* hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        m_text += QString("USBDEVFS_REAPURBNDELAY 0 3 1 0 0 %1 %1 0 %2\n")
                      .arg(bytes.size())
                      .arg(QString::fromLatin1(bytes.toHex().toUpper()));
    }
    void in(int length, const QByteArray& bytes) {
        m_text += QString("USBDEVFS_REAPURBNDELAY 0 3 129 0 0 %1 %2 0 %3\n")
                      .arg(length)
                      .arg(bytes.size())
                      .arg(QString::fromLatin1(bytes.toHex().toUpper()));
    }
    // An IN transfer of `length` that ends with the error `status` (a
    // negative errno) and no data.
    void inFails(int length, int status) {
        m_text += QString("USBDEVFS_REAPURBNDELAY 0 3 129 %1 0 %2 0 0 \n").arg(status).arg(length);
    }
    bool save(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(m_text.toLatin1()) == m_text.size();
    }

private:
    QString m_text;
};

// The state request {"a":1} as the host sends it, one transfer a piece.
void stateRequest(UrbScript& script) {
    for (const char* piece :
         {"aa55", "15000000", "0600", "0000", "0700", "7b2261223a317d", "55aa"}) {
        script.out(piece);
    }
}

TEST(LibusbUnderUmockdev, RequestAndReplyPassThroughTheRealLibusb) {
    ASSERT_TRUE(kozutest::UmockdevBed::inMockEnvironment())
        << "run this program through umockdev-wrapper";
    kozutest::UmockdevBed bed;
    std::string error;
    ASSERT_TRUE(bed.addDevices(deviceDescription(), &error)) << error;
    // The process sees the emulated device in place of the real ones.
    ASSERT_TRUE(QFile::exists("/sys/bus/usb/devices/1-1/idVendor"));

    const QByteArray stateReply = kozutest::replyFrame(0x8006, R"({"State":"ready"})");
    QByteArray page(15000, '\0');
    for (int i = 0; i < page.size(); ++i) {
        page[i] = char(i * 13 + 1);
    }
    const QByteArray fileReply =
        kozutest::replyFrame(0x8305, R"({"ErrorCode":0,"FileName":"page1.jpg"})", page);
    const QByteArray tavikPart =
        kozutest::replyFrame(0x8305, R"({"FileName":"p2.jpg","FileSize":5})", "ABCDEFGH");

    UrbScript script;
    stateRequest(script);
    script.in(4096, stateReply);
    // Get file {"FileName":"x"}: the reply comes in transfers of 4096 and
    // then of at most 8192 bytes, the last one exactly the rest.
    for (const char* piece :
         {"aa55", "1e000000", "0503", "0000", "1000", "7b2246696c654e616d65223a2278227d", "55aa"}) {
        script.out(piece);
    }
    script.in(4096, fileReply.left(4096));
    script.in(8192, fileReply.mid(4096, 8192));
    script.in(fileReply.size() - 4096 - 8192, fileReply.mid(4096 + 8192));
    // One transfer read without sending.
    script.in(8192, tavikPart);
    // The state request once more, after a disconnect and a new connect.
    stateRequest(script);
    script.in(4096, stateReply);

    QTemporaryDir work;
    const QString scriptPath = work.filePath("device.ioctl");
    ASSERT_TRUE(script.save(scriptPath));
    ASSERT_TRUE(bed.loadIoctl(kDeviceNode, scriptPath.toStdString(), &error)) << error;

    QTemporaryDir scanDir;
    KozuMfpClinet session("206D&0231", "linuxUsbKozu", 0, 0, 0, {});
    session.setScanFolder(scanDir.path());
    ASSERT_TRUE(session.isLibusbLink());
    ASSERT_TRUE(session.ConnectDevice());
    EXPECT_EQ(session.getWinUsbHandlePath(), QString("206d&0231"));

    Reply reply(session.Request(KozuMfpMsgDeviceState, R"({"a":1})", ""));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgDeviceState);
    EXPECT_EQ(reply->json, QString(R"({"State":"ready"})"));

    reply.reset(session.Request(KozuMfpMsgGetFile, R"({"FileName":"x"})", ""));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
    QFile stored(scanDir.filePath("page1.jpg"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), page);

    QByteArray out;
    unsigned short type = 0;
    reply.reset(session.tavikLinuxUsbOnlyRead(out, 8192, type));
    ASSERT_TRUE(reply);
    EXPECT_EQ(type, 0x8305);
    EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
    EXPECT_EQ(out, QByteArray("ABCDE"));

    session.Disconect();
    EXPECT_FALSE(session.IsConnected());
    ASSERT_TRUE(session.ConnectDevice());
    reply.reset(session.Request(KozuMfpMsgDeviceState, R"({"a":1})", ""));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json, QString(R"({"State":"ready"})"));
}

// One request as the host sends it over libusb: each header field, the
// JSON and every 1024-byte piece of the file a transfer of its own.
void request(UrbScript& script, quint16 type, const QByteArray& json,
             const QByteArray& file = QByteArray()) {
    auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i) {
            out.append(char(value >> (8 * i)));
        }
        return out.toHex();
    };
    script.out("aa55");
    script.out(le(quint32(14 + json.size() + file.size()), 4));
    script.out(le(type, 2));
    script.out("0000");
    script.out(le(quint32(json.size()), 2));
    script.out(json.toHex());
    for (int at = 0; at < file.size(); at += 1024) {
        script.out(file.mid(at, 1024).toHex());
    }
    script.out("55aa");
}

TEST(LibusbUnderUmockdev, PrintAndCopyPassThroughTheRealLibusb) {
    ASSERT_TRUE(kozutest::UmockdevBed::inMockEnvironment())
        << "run this program through umockdev-wrapper";
    kozutest::UmockdevBed bed;
    std::string error;
    ASSERT_TRUE(bed.addDevices(deviceDescription(), &error)) << error;

    QTemporaryDir work;
    QByteArray document(2500, '\0');
    for (int i = 0; i < document.size(); ++i) {
        document[i] = char(i * 29 + 7);
    }
    const QString documentPath = work.filePath("doc.pdf");
    QFile documentFile(documentPath);
    ASSERT_TRUE(documentFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(documentFile.write(document), document.size());
    documentFile.close();
    KozuMfpPrintStartParam print;
    print.Copies = 1;
    print.FileName = "doc.pdf";
    print.FileFormate = "pdf";

    UrbScript script;
    // The device gets the document in 1024-byte pieces, then the job is
    // queried until it has finished.
    request(script, 0x0200, print.ToJson().toUtf8(), document);
    script.in(4096, kozutest::replyFrame(0x8200, R"({"ErrorCode":0,"TaskId":"PRT1"})"));
    const QByteArray query = R"({"TaskId":"PRT1","FileName":""})";
    request(script, 0x0201, query);
    script.in(4096, kozutest::replyFrame(0x8201, R"({"ErrorCode":0,"State":"STARTED"})"));
    request(script, 0x0201, query);
    script.in(4096, kozutest::replyFrame(0x8201, R"({"ErrorCode":0,"State":"FINISHED"})"));
    // A copy cancel the device refuses.
    request(script, 0x0104, R"({"TaskId":"CPY1","FileName":""})");
    script.in(4096, kozutest::replyFrame(0x8104, R"({"ErrorCode":12,"Description":"gone"})"));
    const QString scriptPath = work.filePath("device.ioctl");
    ASSERT_TRUE(script.save(scriptPath));
    ASSERT_TRUE(bed.loadIoctl(kDeviceNode, scriptPath.toStdString(), &error)) << error;

    kozu::printtiming::setPollingForTesting(5, 10);
    KozuMfpClinet session("206D&0231", "linuxUsbKozu", 0, 0, 0, {});
    ASSERT_TRUE(session.isLibusbLink());
    ASSERT_TRUE(session.ConnectDevice());
    const std::unique_ptr<KozuMfpPrintStartResult> printed(session.PrintFile(&print, documentPath));
    kozu::printtiming::setPollingForTesting(-1, -1);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->ErrorCode, 0);
    EXPECT_EQ(printed->TaskId, QString("PRT1"));

    const std::unique_ptr<KozuMfpBaseResult> cancel(session.CancelCopy("CPY1"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->ErrorCode, 12);
    EXPECT_EQ(cancel->Description, QString("gone"));
}

QByteArray pageBytes(int size, int seed) {
    QByteArray page(size, '\0');
    for (int i = 0; i < size; ++i) {
        page[i] = char(i * seed + i / 251);
    }
    return page;
}

// One file of a Tavik stream, a frame per transfer: parts of `partBytes`,
// each with the file's JSON, then a frame without a file part.
void tavikFile(UrbScript& script, const QByteArray& file, const QByteArray& json, int partBytes) {
    for (int at = 0; at < file.size(); at += partBytes) {
        script.in(30720, kozutest::replyFrame(0x8305, json, file.mid(at, partBytes)));
    }
    script.in(30720, kozutest::replyFrame(0x8305, json));
}

// Whole Tavik scans over the real libusb: the scan start, then the files,
// one request each (single-file mode) or all in one stream (multi-file
// mode, device type 4). A start reply that carries a file part of its own
// has that part dropped, and the scan goes on at once.
// The scan listed exactly these pages, stored under these names in
// `folder`, and nothing else is there.
void expectStoredPages(const QVector<QString>& files, const QTemporaryDir& folder,
                       const QStringList& names, const QVector<QByteArray>& pages) {
    ASSERT_EQ(files.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(files.at(i), folder.filePath(names.at(i)));
        QFile stored(files.at(i));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), pages.at(i)) << names.at(i).toStdString();
    }
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              sorted);
}

TEST(LibusbUnderUmockdev, TavikScansSingleAndMultiFile) {
    ASSERT_TRUE(kozutest::UmockdevBed::inMockEnvironment())
        << "run this program through umockdev-wrapper";
    // The link's time limit in the cases with a start file part (the old
    // road waited for it while reading the start reply).
    constexpr int kLinkMs = 2000;
    const struct {
        bool multi;
        bool startPart;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        const bool multi = c.multi;
        SCOPED_TRACE(QStringLiteral("%1%2")
                         .arg(multi ? "multi-file" : "single-file",
                              c.startPart ? ", start reply with a file part" : "")
                         .toStdString());
        kozutest::UmockdevBed bed;
        std::string error;
        ASSERT_TRUE(bed.addDevices(deviceDescription(), &error)) << error;

        KozuMfpScanStartParam param;
        param.FileFormat = "jpeg";
        param.FileName = "scan_number";
        KozuMfpGetFileParam getFile(QStringLiteral("{}"));
        getFile.FileName = "SCAN0001";
        const QVector<QByteArray> pages{pageBytes(70000, 7), pageBytes(20000, 11),
                                        pageBytes(5, 13)};
        const QStringList deviceNames = multi
                                            ? QStringList{"0001.jpg", "0002.jpg", "0003.jpg"}
                                            : QStringList{"S_0001.jpg", "S_0002.jpg", "S_0003.jpg"};

        UrbScript script;
        request(script, 0x0300, param.ToJson().toUtf8());
        script.in(30720, kozutest::replyFrame(
                             0x8300, R"({"ErrorCode":0,"TaskId":"T1","FileName":"SCAN0001"})",
                             c.startPart ? pageBytes(9000, 17) : QByteArray()));
        for (int i = 0; i < pages.size(); ++i) {
            if (!multi || i == 0) {
                request(script, 0x0305, getFile.ToJson().toUtf8());
            }
            const QByteArray json =
                QString(R"({"ErrorCode":0,"FileName":"%1","FileCount":%2,"PartId":1})")
                    .arg(deviceNames.at(i))
                    .arg(pages.size() - i)
                    .toUtf8();
            tavikFile(script, pages.at(i), json, 16000);
            if (!multi) {
                script.in(30720, kozutest::replyFrame(0x8309, R"({"ErrorCode":0})"));
            }
        }
        if (multi) {
            script.in(30720, kozutest::replyFrame(0x8309, R"({"ErrorCode":0})"));
        }
        QTemporaryDir work;
        const QString scriptPath = work.filePath("device.ioctl");
        ASSERT_TRUE(script.save(scriptPath));
        ASSERT_TRUE(bed.loadIoctl(kDeviceNode, scriptPath.toStdString(), &error)) << error;

        QTemporaryDir scanDir;
        KozuMfpClinet session("206D&0231", "linuxUsbKozu", 0, 0, multi ? 4 : 2, {});
        ASSERT_TRUE(session.isLibusbLink());
        ASSERT_EQ(session.isMultiScan(), multi);
        session.setTimeOutMs(5, 0, kLinkMs);
        ASSERT_TRUE(session.ConnectDevice());
        QVector<QString> files;
        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<KozuMfpGetFileResult> result(
            session.ScanFile(&param, scanDir.path(), files));
        EXPECT_LT(clock.elapsed(), 2 * kLinkMs);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, 0) << result->ToJson().toStdString();
        const QStringList names =
            multi ? QStringList{"scan_1.jpg", "scan_2.jpg", "scan_3.jpg"}
                  : QStringList{"scan_0001.jpg", "scan_0002.jpg", "scan_0003.jpg"};
        expectStoredPages(files, scanDir, names, pages);
    }
}

// A Tavik stream that breaks inside a file over the real libusb: the broken
// file is nowhere, the file that came whole stays listed, and fewer files
// than announced fail.
TEST(LibusbUnderUmockdev, TavikStreamCutInsideAFileListsOnlyWholeFiles) {
    ASSERT_TRUE(kozutest::UmockdevBed::inMockEnvironment())
        << "run this program through umockdev-wrapper";
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multi-file" : "single-file");
        kozutest::UmockdevBed bed;
        std::string error;
        ASSERT_TRUE(bed.addDevices(deviceDescription(), &error)) << error;

        KozuMfpScanStartParam param;
        param.FileFormat = "jpeg";
        param.FileName = "scan_number";
        KozuMfpGetFileParam getFile(QStringLiteral("{}"));
        getFile.FileName = "SCAN0001";
        const QByteArray first = pageBytes(40000, 7);
        const QByteArray second = pageBytes(40000, 11);
        auto json = [](const char* name, int count) {
            return QString(R"({"ErrorCode":0,"FileName":"%1","FileCount":%2,"PartId":1})")
                .arg(name)
                .arg(count)
                .toUtf8();
        };

        UrbScript script;
        request(script, 0x0300, param.ToJson().toUtf8());
        script.in(30720, kozutest::replyFrame(
                             0x8300, R"({"ErrorCode":0,"TaskId":"T1","FileName":"SCAN0001"})"));
        request(script, 0x0305, getFile.ToJson().toUtf8());
        tavikFile(script, first, json("S_0001.jpg", 3), 16000);
        if (!multi) {
            script.in(30720, kozutest::replyFrame(0x8309, R"({"ErrorCode":0})"));
            request(script, 0x0305, getFile.ToJson().toUtf8());
        }
        // The second file's first frame breaks off after 100 of its file
        // bytes. (The emulated device then starts its script over, so the
        // frame goes on with bytes of other frames and never ends in 55 AA.)
        const QByteArray cut =
            kozutest::replyFrame(0x8305, json("S_0002.jpg", 2), second.left(16000));
        script.in(30720, cut.left(cut.size() - 16000 - 2 + 100));
        QTemporaryDir work;
        const QString scriptPath = work.filePath("device.ioctl");
        ASSERT_TRUE(script.save(scriptPath));
        ASSERT_TRUE(bed.loadIoctl(kDeviceNode, scriptPath.toStdString(), &error)) << error;

        QTemporaryDir scanDir;
        KozuMfpClinet session("206D&0231", "linuxUsbKozu", 0, 0, multi ? 4 : 2, {});
        session.setTimeOutMs(5, 0, 300);
        ASSERT_TRUE(session.ConnectDevice());
        QVector<QString> files;
        const std::unique_ptr<KozuMfpGetFileResult> result(
            session.ScanFile(&param, scanDir.path(), files));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, KozuMfpErrPagesMissing) << result->ToJson().toStdString();
        expectStoredPages(files, scanDir, {"scan_0001.jpg"}, {first});
    }
}

// The last file of a Tavik scan over the real libusb comes whole (every
// byte of its "FileSize"), and then the link gives nothing but failed
// transfers where the file's end frame should come (the device went away,
// or sends nothing). A single-file scan ends with that file and succeeds; a
// multi-file scan, which only the device's end frame ends, fails with every
// file listed.
TEST(LibusbUnderUmockdev, TavikWholeLastFileThenTheLinkEnds) {
    ASSERT_TRUE(kozutest::UmockdevBed::inMockEnvironment())
        << "run this program through umockdev-wrapper";
    // Failed transfers after the last part: more than the reads within the
    // link's time limit use up (a failed transfer is followed by a pause).
    constexpr int kFailedTransfers = 400;
    constexpr int kLinkMs = 300;
    const struct {
        const char* what;
        int status;  // of the failed transfers
    } ends[] = {{"device gone", -19}, {"nothing in time", -110}};
    for (const auto& end : ends) {
        for (const bool multi : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(end.what, multi ? "multi-file" : "single-file")
                             .toStdString());
            kozutest::UmockdevBed bed;
            std::string error;
            ASSERT_TRUE(bed.addDevices(deviceDescription(), &error)) << error;

            KozuMfpScanStartParam param;
            param.FileFormat = "jpeg";
            param.FileName = "scan_number";
            KozuMfpGetFileParam getFile(QStringLiteral("{}"));
            getFile.FileName = "SCAN0001";
            const QVector<QByteArray> pages{pageBytes(40000, 7), pageBytes(20000, 11)};
            UrbScript script;
            request(script, 0x0300, param.ToJson().toUtf8());
            script.in(30720, kozutest::replyFrame(
                                 0x8300, R"({"ErrorCode":0,"TaskId":"T1","FileName":"SCAN0001"})"));
            for (int i = 0; i < pages.size(); ++i) {
                if (!multi || i == 0) {
                    request(script, 0x0305, getFile.ToJson().toUtf8());
                }
                const QByteArray json =
                    QString(R"({"ErrorCode":0,"FileName":"S_%1.jpg","FileCount":%2,"PartId":1,)"
                            R"("FileSize":%3})")
                        .arg(i + 1, 4, 10, QLatin1Char('0'))
                        .arg(pages.size() - i)
                        .arg(pages.at(i).size())
                        .toUtf8();
                if (i + 1 < pages.size()) {
                    tavikFile(script, pages.at(i), json, 16000);
                    if (!multi) {
                        script.in(30720, kozutest::replyFrame(0x8309, R"({"ErrorCode":0})"));
                    }
                    continue;
                }
                // The last file's parts, without its end frame.
                for (int at = 0; at < pages.at(i).size(); at += 16000) {
                    script.in(30720,
                              kozutest::replyFrame(0x8305, json, pages.at(i).mid(at, 16000)));
                }
            }
            for (int n = 0; n < kFailedTransfers; ++n) {
                script.inFails(30720, end.status);
            }
            QTemporaryDir work;
            const QString scriptPath = work.filePath("device.ioctl");
            ASSERT_TRUE(script.save(scriptPath));
            ASSERT_TRUE(bed.loadIoctl(kDeviceNode, scriptPath.toStdString(), &error)) << error;

            QTemporaryDir scanDir;
            KozuMfpClinet session("206D&0231", "linuxUsbKozu", 0, 0, multi ? 4 : 2, {});
            session.setTimeOutMs(5, 0, kLinkMs);
            ASSERT_TRUE(session.ConnectDevice());
            QVector<QString> files;
            const std::unique_ptr<KozuMfpGetFileResult> result(
                session.ScanFile(&param, scanDir.path(), files));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->ErrorCode, multi ? KozuMfpErrGetFile : 0)
                << result->ToJson().toStdString();
            const QStringList names{"scan_0001.jpg", "scan_0002.jpg"};
            expectStoredPages(files, scanDir, names, pages);
        }
    }
}

TEST(LibusbUnderUmockdev, OtherIdsFindNoDevice) {
    ASSERT_TRUE(kozutest::UmockdevBed::inMockEnvironment())
        << "run this program through umockdev-wrapper";
    kozutest::UmockdevBed bed;
    std::string error;
    ASSERT_TRUE(bed.addDevices(deviceDescription(), &error)) << error;
    kozutest::OutputCapture capture;
    KozuMfpClinet session("206D&0275", "linuxUsbKozu", 0, 0, 0, {});
    EXPECT_FALSE(session.ConnectDevice());
    EXPECT_TRUE(capture.all().contains("find usb vid 206d pid 0231"));
    EXPECT_TRUE(capture.all().contains("not find valid usb"));
}

}  // namespace
