// The Linux USB transports: the libusb one over a scripted device, the
// printer device file over a pseudo-terminal, and the constructor's choice.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <thread>

#include "kozumfpclientskarnlinuxusb.h"
#include "kozumfpclienttcptavik.h"
#include "kozumfpclientusb.h"
#include "kozumfpclinet.h"
#include "kozumfpparams.h"
#include "kozumfpprinttiming.h"
#include "sessiontestkit.h"
#include "usbcomm.h"
#include "usbfakebackend.h"

namespace {

using kozutest::FakeUsbScript;
using Step = FakeUsbScript::Step;

// The test and the fake backend share the script, so the recorded calls can still be read after
// the link has destroyed its backend.
std::shared_ptr<FakeUsbScript> oneDevice(quint16 product = 0x0231) {
    auto script = std::make_shared<FakeUsbScript>();
    script->devices = {{kozu::usb::kSuccess, 0x206D, product}};
    return script;
}

// ---------------------------------------------------------------- libusb link

TEST(SkarnLinuxUsb, ConnectFindsOpensAndNamesTheDevice) {
    auto script = oneDevice();
    KozuMfpClientSkarnLinuxUsb link("206D&0231", kozutest::fakeBackends(script));
    // Before a connect there are no IDs to report, so the path is just the separator. Once the
    // device is found it holds the IDs in lower case, although the name given was in upper case.
    EXPECT_EQ(link.getDevicePath(), QString("&"));
    kozutest::OutputCapture out;
    ASSERT_TRUE(link.ConnectDevice());
    EXPECT_EQ(link.getDevicePath(), QString("206d&0231"));
    EXPECT_EQ(script->calls, QStringList({"open 206d:0231", "claim 0"}));
    EXPECT_TRUE(out.all().contains("find usb str vid 206d pid 0231"));

    // Every written piece is one bulk transfer to OUT 1; reads come from IN 0x81.
    EXPECT_EQ(link.WriteData("\xAA\x55", 2), 2);
    script->in = {Step{0, "reply"}};
    EXPECT_EQ(link.ReadData(4096), QByteArray("reply"));
    // One entry for the two bytes written shows that they went out in a single transfer.
    EXPECT_EQ(script->outEndpoints, std::vector<int>({0x01}));
    EXPECT_EQ(script->inEndpoints, std::vector<int>({0x81}));
    EXPECT_EQ(script->inLengths, std::vector<int>({4096}));
    EXPECT_TRUE(link.waitForReadyRead());
}

// The script offers product 0231, so the first two names match nothing. The third finds its device
// but cannot open it, and the log has to tell these outcomes apart.
TEST(SkarnLinuxUsb, ConnectFailures) {
    struct Case {
        const char* name;
        bool openSucceeds;
        const char* log;
    } cases[] = {
        {"206D&0232", true, "not find valid usb"},
        {"206D", true, "not find valid usb"},  // no PID text names no device
        {"206D&0231", false, "find usb but open fail"},
    };
    for (const auto& c : cases) {
        auto script = oneDevice();
        script->openSucceeds = c.openSucceeds;
        KozuMfpClientSkarnLinuxUsb link(c.name, kozutest::fakeBackends(script));
        kozutest::OutputCapture out;
        EXPECT_FALSE(link.ConnectDevice()) << c.name;
        EXPECT_TRUE(out.all().contains(c.log)) << c.name;
    }
}

TEST(SkarnLinuxUsb, DisconnectReleasesEverythingAndAllowsAnotherConnect) {
    auto script = oneDevice();
    // An active kernel driver makes the disconnect hand the interface back, which is the "attach
    // 0" step below.
    script->driverActive = 1;
    KozuMfpClientSkarnLinuxUsb link("206D&0231", kozutest::fakeBackends(script));
    link.setTimeOut(20, 300, 35000);
    ASSERT_TRUE(link.ConnectDevice());
    // Drops the calls made by the connect, so that the next comparison covers the disconnect
    // alone.
    script->calls.clear();

    EXPECT_TRUE(link.Disconect());
    // The order matters: the interface must be released before the kernel driver can take it
    // again, and attaching needs the handle that close gives up.
    EXPECT_EQ(script->calls, QStringList({"release 0", "attach 0", "close"}));
    EXPECT_TRUE(script->destroyed);
    EXPECT_EQ(link.usbComm(), nullptr);
    // A second disconnect succeeds without doing anything. Writes and reads on the closed link
    // then report 0 and empty data, whereas the device file transport returns -1 for a write while
    // it is not open.
    EXPECT_TRUE(link.Disconect());
    EXPECT_EQ(link.WriteData("x", 1), 0);
    EXPECT_TRUE(link.ReadData(10).isEmpty());

    // A new connect starts a new device access with the same timing.
    ASSERT_TRUE(link.ConnectDevice());
    EXPECT_EQ(script->backendsMade, 2);
    ASSERT_NE(link.usbComm(), nullptr);
    // The 35000 was set before the first connect. The link has to remember it, because the object
    // that held it was destroyed by the disconnect.
    EXPECT_EQ(link.usbComm()->totalReadTimeMs(), 35000);
    EXPECT_EQ(link.getDevicePath(), QString("206d&0231"));
}

TEST(SkarnLinuxUsb, ExitFlagReachesTheReadLoop) {
    auto script = oneDevice();
    KozuMfpClientSkarnLinuxUsb link("206D&0231", kozutest::fakeBackends(script));
    ASSERT_TRUE(link.ConnectDevice());
    link.setClientExit(true);
    EXPECT_TRUE(link.ReadData(4096).isEmpty());
    // With the flag set beforehand, one transfer is still tried; the loop then stops instead of
    // using up its total read time.
    EXPECT_EQ(script->inLengths.size(), 1u);
}

// A cancel (or the deadline) of the exchange ends a read that waits for a
// silent device between two transfers, long before its total read time.
TEST(SkarnLinuxUsb, TheExchangeBoundEndsAWaitingRead) {
    auto script = oneDevice();
    KozuMfpClientSkarnLinuxUsb link("206D&0231", kozutest::fakeBackends(script));
    ASSERT_TRUE(link.ConnectDevice());
    std::atomic<bool> cancel{false};
    // The scope ties cancel to this link's exchange. It is declared after both, so it ends before
    // either of them is destroyed.
    const kozu::exchange::ExchangeScope scope(link.exchangeBound(), &cancel);
    script->onInTransfer = [&cancel](int attempt) {
        // Setting the flag during the second transfer means a third must not start, hence the
        // count of 2 below.
        if (attempt == 2) {
            cancel = true;
        }
    };
    EXPECT_TRUE(link.ReadData(4096).isEmpty());
    EXPECT_EQ(script->inLengths.size(), 2u);
}

// ------------------------------------------------------ constructor's choice

TEST(LinuxTransportChoice, DeviceNameDecides) {
    struct Case {
        const char* usb;
        const char* ipOrUsbType;
        int deviceType;
        bool libusb;  // else the device file
        int seenType;
        bool multi;
        bool gq;
        int totalReadMs;
    } cases[] = {
        {"/dev/usb/lp0", "linuxUsb", 4, false, 4, false, false, 0},
        {"206D&0231", "linuxUsbKozu", 3, true, 3, false, true, 35000},
        {"206D&0275", "linuxUsbKozu", 4, true, 2, true, false, 26000},
        {"206D&0231", "scan-winUsbHandle-usb", 0, true, 0, false, false, 26000},
        {"206D&0231", "", 2, true, 2, false, false, 26000},
    };
    for (const auto& c : cases) {
        kozutest::OutputCapture out;
        KozuMfpClinet session(c.usb, c.ipOrUsbType, 16002, 0, c.deviceType, {});
        const std::string where = std::string(c.usb) + " " + std::to_string(c.deviceType);
        auto* libusb = dynamic_cast<KozuMfpClientSkarnLinuxUsb*>(session.transport());
        auto* file = dynamic_cast<KozuMfpClientUsb*>(session.transport());
        EXPECT_EQ(libusb != nullptr, c.libusb) << where;
        EXPECT_EQ(file != nullptr, !c.libusb) << where;
        EXPECT_EQ(session.isLibusbLink(), c.libusb) << where;
        EXPECT_EQ(session.deviceType(), c.seenType) << where;
        EXPECT_EQ(session.isMultiScan(), c.multi) << where;
        EXPECT_EQ(session.isGqDevice(), c.gq) << where;
        EXPECT_FALSE(session.isHidLink() || session.isWinUsbLink()) << where;
        if (libusb) {
            // The device access exists as soon as the session is constructed, so its timing can be
            // checked without a connect.
            ASSERT_NE(libusb->usbComm(), nullptr);
            EXPECT_EQ(libusb->usbComm()->totalReadTimeMs(), c.totalReadMs) << where;
            // Nothing is connected yet, so the libusb path is still the bare separator; the device
            // file reports its name at once.
            EXPECT_EQ(session.getWinUsbHandlePath(), QString("&")) << where;
        } else {
            EXPECT_EQ(session.getWinUsbHandlePath(), QString(c.usb)) << where;
        }
        EXPECT_EQ(out.all().contains("is gq type device"), c.gq) << where;
        EXPECT_EQ(out.all().contains("gq linux usb set timeout ret is 35000ms"), c.gq) << where;
    }
    // A network device keeps its transports.
    KozuMfpClinet net("", "127.0.0.1", 16002, 0, 4, {});
    EXPECT_NE(dynamic_cast<KozuMfpClientTcpTavik*>(net.transport()), nullptr);
    EXPECT_FALSE(net.isLibusbLink());
}

// ------------------------------------------------------- printer device file

constexpr int kDeviceWaitMs = 5000;

// A pseudo-terminal in raw mode standing in for a USB printer device, reached
// through a path that holds "/dev/usb/lp".
class PtyPrinter {
public:
    // Every failure returns with m_path empty, so a test must check path() before it uses the
    // device.
    PtyPrinter() {
        // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. O_NONBLOCK
        // lets read and write below return to their clock checks instead of blocking in the system
        // call.
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
            return;
        }
        const QString slave = QString::fromLocal8Bit(ptsname(m_master));
        // Held open so that the terminal keeps its raw settings while the
        // transport opens and closes its own descriptor.
        m_slave = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY);
        termios mode{};
        if (m_slave < 0 || tcgetattr(m_slave, &mode) != 0) {
            return;
        }
        // In the default mode the terminal would echo input, translate line ends, hold data back
        // until a line is complete and act on control characters, all of which would damage binary
        // frames.
        cfmakeraw(&mode);
        tcsetattr(m_slave, TCSANOW, &mode);
        QDir(m_dir.path()).mkpath("dev/usb");
        // The link sits in the temporary folder, but its path still contains "/dev/usb/lp", which
        // is what makes the session choose the device file transport.
        m_path = m_dir.filePath("dev/usb/lp0");
        if (!QFile::link(slave, m_path)) {
            m_path.clear();
        }
    }
    ~PtyPrinter() {
        if (m_slave >= 0) {
            ::close(m_slave);
        }
        if (m_master >= 0) {
            ::close(m_master);
        }
    }
    // A copy would close the same two descriptors a second time.
    PtyPrinter(const PtyPrinter&) = delete;
    PtyPrinter& operator=(const PtyPrinter&) = delete;

    const QString& path() const { return m_path; }
    // No link is ever made under this name, so opening it fails.
    QString missingPath() const { return m_dir.filePath("dev/usb/lp9"); }

    // What the client wrote, `count` bytes, or what came before the wait ran out.
    QByteArray read(int count) {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < count && clock.elapsed() < kDeviceWaitMs) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n =
                ::read(m_master, buffer, qMin<size_t>(sizeof buffer, count - got.size()));
            if (n > 0) {
                got.append(buffer, int(n));
            }
        }
        return got;
    }
    // Writes as fast as the client reads; gives up when it stops reading.
    bool write(const QByteArray& bytes) {
        qint64 done = 0;
        QElapsedTimer clock;
        clock.start();
        while (done < bytes.size() && clock.elapsed() < kDeviceWaitMs) {
            pollfd p{m_master, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
            // An interrupted call or a full buffer is tried again until the clock runs out; any
            // other error ends the write.
            if (n < 0 && errno != EINTR && errno != EAGAIN) {
                return false;
            }
            // A retried call returns -1, which must not move the position back.
            done += qMax<ssize_t>(n, 0);
        }
        return done == bytes.size();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_master = -1;
    int m_slave = -1;
};

QByteArray hexBytes(const char* text) {
    return QByteArray::fromHex(text);
}

TEST(PrinterDeviceFile, FramedRequestAndReply) {
    PtyPrinter device;
    ASSERT_FALSE(device.path().isEmpty());
    QTemporaryDir scanDir;
    KozuMfpClinet session(device.path(), "linuxUsb", 0, 0, 0, {});
    session.setScanFolder(scanDir.path());
    ASSERT_NE(dynamic_cast<KozuMfpClientUsb*>(session.transport()), nullptr);
    ASSERT_TRUE(session.ConnectDevice());

    QByteArray request;
    // Request blocks until the reply has arrived, so the device side needs a thread of its own.
    std::thread state([&] {
        request = device.read(21);
        device.write(kozutest::replyFrame(0x8006, R"({"State":"ready"})"));
    });
    std::unique_ptr<KozuMfpMessage> reply(session.Request(KozuMfpMsgDeviceState, R"({"a":1})", ""));
    // The join comes before the comparison because the thread fills request.
    state.join();
    // The length field 15 00 00 00 is 21: 12 bytes of header, 7 of JSON and 2 of trailer. Type 06
    // 00 is answered by 0x8006, and 07 00 is the JSON length.
    EXPECT_EQ(request, hexBytes("aa55150000000600000007007b2261223a317d55aa"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgDeviceState);
    EXPECT_EQ(reply->json, QString(R"({"State":"ready"})"));

    // A file part larger than the terminal's buffer arrives over many polls.
    QByteArray page(20000, '\0');
    for (int i = 0; i < page.size(); ++i) {
        page[i] = char(i * 7);
    }
    const QByteArray ask = R"({"FileName":"x"})";
    std::thread file([&] {
        // Header and trailer make up the 14 bytes around the JSON, so this takes exactly one
        // request, 30 bytes here, before answering.
        device.read(14 + ask.size());
        device.write(kozutest::replyFrame(0x8305, R"({"FileName":"page1.jpg"})", page));
    });
    reply.reset(session.Request(KozuMfpMsgGetFile, QString::fromUtf8(ask), ""));
    file.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, KozuMfpMsgGetFile);
    QFile stored(scanDir.filePath("page1.jpg"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), page);
    EXPECT_FALSE(QFile::exists(scanDir.filePath("tmp.dat")));
}

// Reads one request frame whole from the device side.
QByteArray readRequest(PtyPrinter& device) {
    // The fixed header comes first because it holds the total length. If the wait runs out, the
    // short piece is returned as it is and the caller's comparisons fail.
    QByteArray frame = device.read(12);
    if (frame.size() < 12) {
        return frame;
    }
    // The length is stored low byte first and counts the whole frame, so the 12 bytes already read
    // are subtracted: 21 leaves 9. Going through quint8 keeps bytes of 0x80 and above from being
    // extended as negative numbers.
    const quint32 total = quint32(quint8(frame[2])) | quint32(quint8(frame[3])) << 8 |
                          quint32(quint8(frame[4])) << 16 | quint32(quint8(frame[5])) << 24;
    return frame + device.read(int(total) - 12);
}

// Runs a print job, its status query and the end of a copy over one connection. The document makes
// the first frame longer than 65535 bytes, so the third length byte matters too.
TEST(PrinterDeviceFile, PrintAndCopy) {
    PtyPrinter device;
    ASSERT_FALSE(device.path().isEmpty());
    QTemporaryDir work;
    QByteArray document(300000, '\0');
    for (int i = 0; i < document.size(); ++i) {
        document[i] = char((i * 131) ^ (i >> 9));
    }
    QFile file(work.filePath("doc.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(document), document.size());
    file.close();
    KozuMfpPrintStartParam print;
    print.FileName = "doc.pdf";

    KozuMfpClinet session(device.path(), "linuxUsb", 0, 0, 0, {});
    ASSERT_TRUE(session.ConnectDevice());
    QByteArray start;
    QByteArray query;
    // The replies follow the order of the requests: the first names task PRT7, and the query that
    // comes next is told it is finished, which ends the polling.
    std::thread printer([&] {
        start = readRequest(device);
        device.write(kozutest::replyFrame(0x8200, R"({"ErrorCode":0,"TaskId":"PRT7"})"));
        query = readRequest(device);
        device.write(
            kozutest::replyFrame(0x8201, R"({"ErrorCode":0,"State":"FINISHED","PageCount":2})"));
    });
    // This setting is not part of the session and would outlast it, so it is set back right after
    // PrintFile, ahead of the assertions that could leave the test early.
    kozu::printtiming::setPollingForTesting(5, 10);
    const std::unique_ptr<KozuMfpPrintStartResult> printed(
        session.PrintFile(&print, file.fileName()));
    kozu::printtiming::setPollingForTesting(-1, -1);
    printer.join();
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->ErrorCode, 0);
    EXPECT_EQ(printed->TaskId, QString("PRT7"));
    const QByteArray json = print.ToJson().toUtf8();
    // The document travels in the same frame as the JSON, between it and the trailer.
    ASSERT_EQ(start.size(), 14 + json.size() + document.size());
    EXPECT_EQ(start.mid(12, json.size()), json);
    EXPECT_TRUE(start.mid(12 + json.size(), document.size()) == document);
    EXPECT_EQ(start.right(2), hexBytes("55aa"));
    // Taking off 12 bytes in front and 2 behind leaves the JSON, which must carry the TaskId from
    // the first reply.
    EXPECT_EQ(query.mid(12, query.size() - 14), QByteArray(R"({"TaskId":"PRT7","FileName":""})"));

    std::thread copier([&] {
        readRequest(device);
        device.write(kozutest::replyFrame(0x8102, R"({"ErrorCode":0})"));
    });
    const std::unique_ptr<KozuMfpBaseResult> ended(session.EndScanCopy("CPY1"));
    copier.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->IsSuccess());
}

TEST(PrinterDeviceFile, NothingToReadWithinThePoll) {
    PtyPrinter device;
    ASSERT_FALSE(device.path().isEmpty());
    KozuMfpClientUsb link(device.path());
    ASSERT_TRUE(link.ConnectDevice());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(link.waitForReadyRead());
    // The wait has to last for about the whole poll time; 100 ms are allowed for clock
    // differences. Returning false at once would fail here.
    EXPECT_GE(clock.elapsed(), KozuMfpClientUsb::kPollWaitMs - 100);
    EXPECT_TRUE(link.ReadData(100).isEmpty());

    KozuMfpClinet session(device.path(), "linuxUsb", 0, 0, 0, {});
    ASSERT_TRUE(session.ConnectDevice());
    kozutest::OutputCapture out;
    // The device takes the 21 byte request but never answers, so Request must give up with null
    // rather than hang.
    std::thread drain([&] { device.read(21); });
    EXPECT_EQ(session.Request(KozuMfpMsgDeviceState, R"({"a":1})", ""), nullptr);
    drain.join();
    EXPECT_TRUE(out.all().contains("wait not get data"));
}

TEST(PrinterDeviceFile, DisconnectThenConnectAgain) {
    PtyPrinter device;
    ASSERT_FALSE(device.path().isEmpty());
    KozuMfpClientUsb unopened(device.path());
    // Writing before any connect reports an error instead of a count of 0.
    EXPECT_EQ(unopened.WriteData("x", 1), -1);

    kozutest::OutputCapture out;
    KozuMfpClinet session(device.path(), "linuxUsb", 0, 0, 0, {});
    auto* link = dynamic_cast<KozuMfpClientUsb*>(session.transport());
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(session.ConnectDevice());
    session.Disconect();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_FALSE(link->isOpen());
    ASSERT_TRUE(session.ConnectDevice());
    EXPECT_TRUE(link->isOpen());
    // Two matching lines prove that the second connect really opened the file again instead of
    // reusing the old state.
    EXPECT_EQ(out.all().count(QString("open %1 ok").arg(device.path())), 2);
    // A write that reaches the device side shows that the new descriptor works.
    EXPECT_EQ(link->WriteData("ab", 2), 2);
    EXPECT_EQ(device.read(2), QByteArray("ab"));

    KozuMfpClientUsb missing(device.missingPath());
    EXPECT_FALSE(missing.ConnectDevice());
    EXPECT_TRUE(out.all().contains(QString("open %1 err").arg(device.missingPath())));
}

}  // namespace
