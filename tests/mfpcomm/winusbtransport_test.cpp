// The Windows USB transports (HID, WinUSB Skarn, WinUSB Tavik) against the
// simulated device, reached through a simulated USB scanner on the device
// bus; and their read, retry, pause and exit logic with shortened waits.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "devicebus/devicebus.h"
#include "eventwait.h"
#include "kozumfpclientwinusb.h"
#include "kozumfpclientwinusbpipes.h"
#include "kozumfpparams.h"
#include "kozumfpprotocol.h"
#include "kozumfpwinusbtiming.h"
#include "scantestkit.h"
#include "simusbscanner.h"
#include "win/winfileapi.h"
#include "win/winusb.h"

namespace {

using kozutest::entriesIn;
using kozutest::OutputCapture;
using kozutest::ScannerProfile;
using kozutest::scanParam;
using kozutest::ShortScanWaits;
using kozutest::SimRule;
using Result = std::unique_ptr<KozuMfpGetFileResult>;
namespace bus = kozu::platform::bus;

constexpr char kScannerGuid[] = "{20220726-1019-8888-0000-147258142857}";
constexpr char kPrinterGuid[] = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
constexpr int kTavik = 2;
constexpr int kTavikMulti = 4;
constexpr int kGq = 3;

enum class Road { Hid, Skarn, Tavik };

const char* nameOf(Road road) {
    switch (road) {
        case Road::Hid:
            return "hid";
        case Road::Skarn:
            return "skarn";
        case Road::Tavik:
            break;
    }
    return "tavik";
}

// Shortened waits of the transports and of the device file while it lives.
class ShortUsbWaits {
public:
    ShortUsbWaits(int totalReadMs, int pipeMs, int readyPipeMs, int fileReadMs) {
        kozu::winusb::setWaitsForTesting(totalReadMs, pipeMs, readyPipeMs);
        kozu::platform::win::setDeviceFileReadWaitForTesting(fileReadMs);
    }
    ~ShortUsbWaits() {
        kozu::winusb::setWaitsForTesting(0, 0, 0);
        kozu::platform::win::setDeviceFileReadWaitForTesting(0);
    }
    ShortUsbWaits(const ShortUsbWaits&) = delete;
    ShortUsbWaits& operator=(const ShortUsbWaits&) = delete;
};

// The total read time of the tests whose device goes silent (stalls, closes
// its link, is unplugged): such a read ends that long after it began. Every
// answer those tests wait for has to come within it too, from a simulated
// device that shares a busy machine with the rest of the suite, where it has
// taken over 600 ms to answer a state request. Far below the fixed times
// (26 s and more), which would keep each such case for half a minute.
constexpr int kSilentReadMs = 3000;
// The pipe and device file waits of those tests: a silent read looks at its
// total time this often.
constexpr int kSilentPipeMs = 50;

// A simulated device, a USB scanner on the bus speaking for it and a
// session over the road.
struct UsbSim {
    explicit UsbSim(Road road, int deviceType = 0, const ScannerProfile* profile = nullptr,
                    kozusim::HidReportStyle style = kozusim::HidReportStyle::HeaderApart)
        : road(road) {
        bus::DeviceBus::instance().clear();
        if (!sim.isListening() || (profile != nullptr && !sim.setScanner(*profile))) {
            return;
        }
        kozusim::UsbScannerSpec spec;
        spec.interfaceGuids = {kScannerGuid, kPrinterGuid};
        spec.kind = road == Road::Hid ? kozusim::UsbLinkKind::Hid : kozusim::UsbLinkKind::WinUsb;
        spec.address = sim.address().toStdString();
        spec.port = sim.port();
        spec.hidStyle = style;
        usb = std::make_unique<kozusim::UsbScanner>(spec);
        usb->plug();
        session = newSession(deviceType);
        session->setScanFolder(scanDir.path());
        ready = session->ConnectDevice();
    }
    ~UsbSim() {
        session.reset();
        usb.reset();
        bus::DeviceBus::instance().clear();
    }

    std::unique_ptr<KozuMfpClinet> newSession(int deviceType) const {
        if (road == Road::Hid) {
            return std::make_unique<KozuMfpClinet>(
                QString::fromStdString(usb->devicePath(kPrinterGuid)), "scan-winUsb", 16002, 0,
                deviceType, QStringList());
        }
        return std::make_unique<KozuMfpClinet>(kScannerGuid, "scan-winUsbHandle-usb", 16002, 0,
                                               deviceType, QStringList());
    }
    QString dir() const { return scanDir.path(); }

    Road road;
    kozutest::SimDevice sim;
    QTemporaryDir scanDir;
    std::unique_ptr<kozusim::UsbScanner> usb;
    std::unique_ptr<KozuMfpClinet> session;
    bool ready = false;
};

// Size of the n-th file the device sent (its "file" events).
qint64 networkFileSize(const kozutest::SimDevice& sim, int n) {
    int seen = 0;
    for (const QJsonObject& e : sim.events()) {
        if (e.value("event").toString() == "file" && seen++ == n) {
            return qint64(e.value("size").toDouble());
        }
    }
    return -1;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a network session to the same simulated device stores for the same
// scan: the files' bytes, by name.
QMap<QString, QByteArray> networkScan(kozutest::SimDevice& sim, int deviceType,
                                      const QString& format) {
    QTemporaryDir dir;
    KozuMfpClinet net("", sim.address(), sim.port(), 0, deviceType, {});
    QMap<QString, QByteArray> files;
    if (!net.ConnectDevice()) {
        return files;
    }
    KozuMfpScanStartParam param = scanParam(format, "scan_number");
    QVector<QString> paths;
    const Result result(net.ScanFile(&param, dir.path(), paths));
    for (const QString& path : paths) {
        files.insert(QFileInfo(path).fileName(), contents(path));
    }
    return files;
}

TEST(WinUsbRoads, ScanConfigAndStateGiveTheNetworkBytes) {
    const ShortScanWaits waits;
    struct Case {
        Road road;
        int deviceType;
        kozusim::HidReportStyle style;
        QJsonObject tavik;
    };
    const Case cases[] = {
        {Road::Hid, 0, kozusim::HidReportStyle::HeaderApart, {}},
        {Road::Hid, kGq, kozusim::HidReportStyle::Packed, {}},
        {Road::Skarn, 0, kozusim::HidReportStyle::HeaderApart, {}},
        {Road::Tavik, kTavik, kozusim::HidReportStyle::HeaderApart, {{"partBytes", 3000}}},
        {Road::Tavik,
         kTavikMulti,
         kozusim::HidReportStyle::HeaderApart,
         {{"multi", true}, {"partBytes", 5000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.road)) + " type " + std::to_string(c.deviceType));
        ScannerProfile profile = ScannerProfile().pages(2);
        if (!c.tavik.isEmpty()) {
            profile.tavik(c.tavik);
        }
        UsbSim t(c.road, c.deviceType, &profile, c.style);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();

        const std::unique_ptr<KozuMfpGetConfigResult> config(
            t.session->GetDeviceConfig("all", "v"));
        ASSERT_TRUE(config);
        EXPECT_TRUE(config->IsSuccess());
        EXPECT_EQ(config->DeviceName, "Norvale.RLU-QJ8.SIM0001");
        const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
            t.session->GetDeviceState("", false));
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->IsSuccess());

        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        QVector<QString> files;
        const Result result(t.session->ScanFile(&param, t.dir(), files));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, 0) << result->ToJson().toStdString();
        ASSERT_EQ(files.size(), 2);

        const QMap<QString, QByteArray> expected = networkScan(t.sim, c.deviceType, "jpeg");
        ASSERT_EQ(expected.size(), 2);
        for (const QString& path : files) {
            const QString name = QFileInfo(path).fileName();
            ASSERT_TRUE(expected.contains(name)) << name.toStdString();
            EXPECT_EQ(contents(path), expected.value(name)) << name.toStdString();
        }
        EXPECT_EQ(entriesIn(t.dir()).size(), 2) << "no leftovers";
    }
}

// Device names of 255 bytes, alike on every file, make stored names longer
// than a file system takes; over each USB road every file reaches the
// caller's folder under a shortened name, as over the network.
TEST(WinUsbRoads, NamesTooLongToStoreAreShortenedOverEachRoad) {
    const ShortScanWaits waits;
    struct Case {
        Road road;
        int deviceType;
        QJsonObject tavik;
    };
    const Case cases[] = {
        {Road::Hid, 0, {}},
        {Road::Skarn, 0, {}},
        {Road::Tavik, kTavik, {{"partBytes", 3000}}},
        {Road::Tavik, kTavikMulti, {{"multi", true}, {"partBytes", 5000}}},
    };
    const QString device = "A_" + QString(249, 'n') + ".jpg";
    const QString stem = "scan_" + QString(246, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.road)) + " type " + std::to_string(c.deviceType));
        ScannerProfile profile = ScannerProfile().pages(2).fileNames({device, device});
        if (!c.tavik.isEmpty()) {
            profile.tavik(c.tavik);
        }
        UsbSim t(c.road, c.deviceType, &profile);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        QVector<QString> files;
        const Result result(t.session->ScanFile(&param, t.dir(), files));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, 0) << result->ToJson().toStdString();
        const QStringList names{stem + ".jpg", stem.chopped(3) + "(2).jpg"};
        EXPECT_EQ(files, (QVector<QString>{t.scanDir.filePath(names.at(0)),
                                           t.scanDir.filePath(names.at(1))}));
        QStringList sorted = names;
        sorted.sort();
        EXPECT_EQ(entriesIn(t.dir()), sorted) << "nothing else, nothing private";
        EXPECT_NE(contents(t.scanDir.filePath(names.at(0))),
                  contents(t.scanDir.filePath(names.at(1))));
    }
}

// Two pages of a continuous scan, continued and ended on the same session;
// the files' bytes by name (empty when a step did not give what it should).
QMap<QString, QByteArray> continuousScan(KozuMfpClinet& session, const QString& dir) {
    QMap<QString, QByteArray> stored;
    KozuMfpScanStartParam param = scanParam("jpeg", "scan_number", true);
    QVector<QString> files;
    const Result first(session.ScanFileContinueStart(&param, dir, files, ""));
    EXPECT_TRUE(first && first->ErrorCode == KozuMfpErrScanContinue);
    const QString taskId = session.getScanTaskID();
    const Result next(session.ScanFileContinue(&param, dir, files, taskId));
    EXPECT_TRUE(next && next->ErrorCode == KozuMfpErrScanContinue);
    EXPECT_TRUE(files.isEmpty());
    const Result end(session.ScanFileContinueEnd(&param, dir, files, taskId, "RLU-QJ8"));
    EXPECT_TRUE(end && end->ErrorCode == 0) << (end ? end->ToJson().toStdString() : "none");
    for (const QString& path : files) {
        stored.insert(QFileInfo(path).fileName(), contents(path));
    }
    return stored;
}

TEST(WinUsbRoads, ContinuousScanOverEachRoadGivesTheNetworkBytes) {
    const ShortScanWaits waits;
    struct Case {
        Road road;
        int deviceType;
        QJsonObject tavik;
    };
    const Case cases[] = {
        {Road::Hid, 0, {}},
        {Road::Skarn, 0, {}},
        // The Tavik family's continuous scan is polled like the others; each
        // file comes as a stream of parts.
        {Road::Tavik, kTavik, {{"partBytes", 3000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.road));
        ScannerProfile profile = ScannerProfile().startedPolls(1);
        if (!c.tavik.isEmpty()) {
            profile.tavik(c.tavik);
        }
        UsbSim t(c.road, c.deviceType, &profile);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
        const QMap<QString, QByteArray> overUsb = continuousScan(*t.session, t.dir());
        EXPECT_EQ(entriesIn(t.dir()), QStringList({"scan_0001.jpg", "scan_0002.jpg"}));

        QTemporaryDir netDir;
        KozuMfpClinet net("", t.sim.address(), t.sim.port(), 0, c.deviceType, {});
        ASSERT_TRUE(net.ConnectDevice());
        const QMap<QString, QByteArray> overNetwork = continuousScan(net, netDir.path());
        ASSERT_EQ(overNetwork.keys(), QStringList({"scan_0001.jpg", "scan_0002.jpg"}));
        for (const QString& name : overNetwork.keys()) {
            EXPECT_TRUE(overNetwork.value(name).startsWith("\xFF\xD8")) << name.toStdString();
            EXPECT_EQ(overUsb.value(name), overNetwork.value(name)) << name.toStdString();
        }
    }
}

// The Tavik family's stream logs the texts of its link: over WinUSB never
// those of the network road, and the other way round.
TEST(WinUsbRoads, TavikStreamLogsTheTextsOfItsLink) {
    const QStringList networkOnly = {"tavik net get first data",
                                     "tavik simple scan net get last file data",
                                     "tavik net get file type is",
                                     "tavik multi net scan msgtype is",
                                     "tavik net get first file finish then get next",
                                     "tavik net get last file data",
                                     "tavik multi scan net"};
    const QStringList winUsbOnly = {"tavik winusb simple scan do read last data",
                                    "tavik winusb read data finish total len",
                                    "tavik winusb read type is",
                                    "tavik winusb muliti scan start check is last data",
                                    "tavik win usb multi scan msgtype is",
                                    "tavik winusb get first file finish then get next",
                                    "tavik winusb get last file data",
                                    "tavik multi scan winusb"};
    struct Case {
        int deviceType;
        QJsonObject tavik;
        QStringList overUsb;
        QStringList overNetwork;
    };
    const Case cases[] = {
        {kTavik,
         {{"partBytes", 3000}},
         {"tavik winusb simple scan do read last data", "tavik winusb read data finish total len ",
          "tavik winusb read type is 33541"},
         {"tavik net get first data", "tavik simple scan net get last file data",
          "tavik net get file type is 33541 total size is "}},
        {kTavikMulti,
         {{"multi", true}, {"partBytes", 5000}},
         // The first file ends the reply to the request; the second follows
         // it in the stream, and the end frame after it.
         {"tavik winusb muliti scan start check is last data",
          "tavik win usb multi scan msgtype is 33541 next file data size 5000",
          "tavik winusb get first file finish then get next",
          "tavik winusb read data finish total len ",
          "tavik multi scan winusb read data finish total len ", "tavik win usb multi scan end",
          "tavik multi scan winusb get last file data"},
         {"tavik net get first data",
          "tavik multi net scan msgtype is 33541 next file data size 5000",
          "tavik net get first file finish then get next",
          "tavik multi scan net read data finsih total ",
          "tavik multi scan net get last file data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceType);
        const ScannerProfile profile = ScannerProfile().pages(2).tavik(c.tavik);
        UsbSim t(Road::Tavik, c.deviceType, &profile);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
        QString overUsb;
        {
            KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
            QVector<QString> files;
            const OutputCapture capture;
            const Result result(t.session->ScanFile(&param, t.dir(), files));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->ErrorCode, 0) << result->ToJson().toStdString();
            EXPECT_EQ(files.size(), 2);
            overUsb = capture.all();
        }
        QString overNetwork;
        {
            const OutputCapture capture;
            EXPECT_EQ(networkScan(t.sim, c.deviceType, "jpeg").size(), 2);
            overNetwork = capture.all();
        }
        for (const QString& text : c.overUsb) {
            EXPECT_TRUE(overUsb.contains(text)) << "usb: " << text.toStdString();
        }
        for (const QString& text : networkOnly) {
            EXPECT_FALSE(overUsb.contains(text)) << "usb: " << text.toStdString();
        }
        for (const QString& text : c.overNetwork) {
            EXPECT_TRUE(overNetwork.contains(text)) << "network: " << text.toStdString();
        }
        for (const QString& text : winUsbOnly) {
            EXPECT_FALSE(overNetwork.contains(text)) << "network: " << text.toStdString();
        }
    }
}

// Runs `body` with the process's standard output going to a file, and
// returns what was printed.
template <typename Body>
QString printedBy(Body body) {
    std::fflush(stdout);
    char name[] = "/tmp/kozu-stdout-XXXXXX";
    const int fd = ::mkstemp(name);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    body();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(fd);
    const QString printed = QString::fromUtf8(contents(QString::fromLocal8Bit(name)));
    ::unlink(name);
    return printed;
}

TEST(WinUsbPath, GuidsFullPathsAndOtherTexts) {
    bus::DeviceBus::instance().clear();
    for (const char* id : {"USB\\VID_206D&PID_0231\\FIRST", "USB\\VID_206D&PID_0231\\SECOND"}) {
        bus::SimDevice device;
        device.instanceId = id;
        device.interfaceGuids = {kScannerGuid};
        bus::DeviceBus::instance().plug(device);
    }
    const QString first =
        QString("\\\\?\\usb#vid_206d&pid_0231#first#") + QString::fromLatin1(kScannerGuid);
    const QString second =
        QString("\\\\?\\usb#vid_206d&pid_0231#second#") + QString::fromLatin1(kScannerGuid);

    QString path;
    const QString printed = printedBy([&] {
        KozuMfpClinet session(kScannerGuid, "scan-winUsbHandle-usb", 16002, 0, 0, {});
        path = session.getWinUsbHandlePath();
    });
    EXPECT_EQ(path, first);
    // The library's console log shares standard output.
    EXPECT_TRUE(printed.contains("Ignore more device interfaces: " + second + "\n"))
        << printed.toStdString();
    EXPECT_EQ(printed.count("Ignore more device interfaces"), 1);

    // A path with "vid" in any case is taken as it stands, whether or not a
    // device is there.
    for (const QString& full :
         {QString("\\\\?\\usb#vid_206d&pid_0231#x#{1}"),
          QString("\\\\?\\USB#VID_206D&PID_0231#X#{1}"), QString("\\\\?\\usb#Vid_206d#y")}) {
        KozuMfpClinet skarn(full, "scan-winUsbHandle-usb", 16002, 0, 0, {});
        EXPECT_EQ(skarn.getWinUsbHandlePath(), full);
        KozuMfpClinet tavik(full, "scan-winUsbHandle-usb", 16002, 0, kTavik, {});
        EXPECT_EQ(tavik.getWinUsbHandlePath(), full);
    }

    // Neither a path nor a GUID, a GUID nobody exposes, no device lists.
    struct Case {
        const char* text;
        bool listsFail;
        const char* printed;
    };
    const Case cases[] = {
        {"not a guid", false, "Fail to convert GUID from string"},
        {"{53f56307-b6bf-11d0-94f2-00a0c91efb8b}", false, ""},
        {kScannerGuid, true, "Fail to Get Device Interface -2147024865"},
    };
    for (const Case& c : cases) {
        bus::DeviceBus::instance().setDeviceListsFail(c.listsFail);
        std::unique_ptr<KozuMfpClinet> session;
        const QString out = printedBy([&] {
            session = std::make_unique<KozuMfpClinet>(c.text, "scan-winUsbHandle-usb", 16002, 0, 0,
                                                      QStringList());
        });
        if (*c.printed != 0) {
            EXPECT_TRUE(out.contains(c.printed)) << out.toStdString();
        }
        EXPECT_EQ(out.count("Fail to"), *c.printed != 0 ? 1 : 0) << out.toStdString();
        EXPECT_FALSE(out.contains("Ignore more")) << out.toStdString();
        EXPECT_EQ(session->getWinUsbHandlePath(), QString()) << c.text;
        EXPECT_FALSE(session->ConnectDevice()) << c.text;
    }
    bus::DeviceBus::instance().clear();
}

TEST(WinUsbOpen, HidOpensAloneWinUsbShares) {
    {
        UsbSim t(Road::Hid);
        ASSERT_TRUE(t.ready);
        const auto second = t.newSession(0);
        EXPECT_FALSE(second->ConnectDevice());
        // A reconnect of the same session does not shut itself out.
        t.session->Disconect();
        EXPECT_TRUE(t.session->ConnectDevice());
        auto* hid = dynamic_cast<KozuMfpClientWinUsb*>(t.session->transport());
        ASSERT_NE(hid, nullptr);
        EXPECT_TRUE(hid->ConnectDevice());
        EXPECT_EQ(kozu::platform::win::openFileHandleCount(), 1u);
    }
    {
        UsbSim t(Road::Skarn);
        ASSERT_TRUE(t.ready);
        const auto second = t.newSession(0);
        EXPECT_TRUE(second->ConnectDevice());
        const std::unique_ptr<KozuMfpGetDeviceStateResult> state(second->GetDeviceState("", false));
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->IsSuccess());
        EXPECT_EQ(t.usb->counters().opens.load(), 2);
    }
    EXPECT_EQ(kozu::platform::win::openFileHandleCount(), 0u);
    EXPECT_EQ(kozu::platform::win::openWinUsbHandleCount(), 0u);
}

TEST(WinUsbOpen, ConnectResetsBothPipesAndSetsTheirTimeouts) {
    for (const bool shortened : {false, true}) {
        std::unique_ptr<ShortUsbWaits> waits;
        if (shortened) {
            waits = std::make_unique<ShortUsbWaits>(0, 300, 150, 0);
        }
        for (const Road road : {Road::Skarn, Road::Tavik}) {
            SCOPED_TRACE(std::string(nameOf(road)) + (shortened ? " shortened" : ""));
            UsbSim t(road, road == Road::Tavik ? kTavik : 0);
            ASSERT_TRUE(t.ready);
            const kozusim::UsbScannerCounters& seen = t.usb->counters();
            EXPECT_EQ(seen.outPipeResets.load(), 1);
            EXPECT_EQ(seen.inPipeResets.load(), 1);
            const int connectMs = shortened ? 300 : kozu::winusb::kConnectPipeTimeoutMs;
            EXPECT_EQ(seen.inPipeTimeoutMs.load(), connectMs);
            EXPECT_EQ(seen.outPipeTimeoutMs.load(), connectMs);

            const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
                t.session->GetDeviceState("", false));
            ASSERT_TRUE(state);
            const int readyMs = shortened ? 150 : kozu::winusb::kReadyPipeTimeoutMs;
            // Only the Skarn transport shortens its IN pipe once it waited.
            EXPECT_EQ(seen.inPipeTimeoutMs.load(), road == Road::Skarn ? readyMs : connectMs);

            // A second connect closes, opens, resets and sets again.
            EXPECT_TRUE(t.session->transport()->ConnectDevice());
            EXPECT_EQ(seen.opens.load(), 2);
            EXPECT_EQ(seen.inPipeResets.load(), 2);
            EXPECT_EQ(kozu::platform::win::openWinUsbHandleCount(), 1u);
            EXPECT_TRUE(t.session->transport()->Disconect());
            EXPECT_FALSE(t.session->transport()->Disconect());
        }
    }
    KozuMfpClientWinUsbSkarn never(kScannerGuid);
    EXPECT_FALSE(never.Disconect());
}

TEST(WinUsbReads, TotalReadTimesAndTheirTestSetter) {
    using kozu::winusb::Family;
    const auto totals = [] {
        return std::vector<int>{kozu::winusb::totalReadMs(Family::Hid),
                                kozu::winusb::totalReadMs(Family::Skarn),
                                kozu::winusb::totalReadMs(Family::Tavik)};
    };
    EXPECT_EQ(totals(), std::vector<int>({40000, 45000, 26000}));
    {
        const ShortUsbWaits waits(400, 40, 40, 40);
        EXPECT_EQ(totals(), std::vector<int>({400, 400, 400}));
    }
    EXPECT_EQ(totals(), std::vector<int>({40000, 45000, 26000}));
}

TEST(WinUsbReads, SilentDeviceRetriesPausesAndGivesUpAtTheTotalTime) {
    // Room for many failed reads of one pipe wait each, also when a busy
    // machine keeps the reading thread waiting for a while.
    constexpr int kTotalMs = 1000;
    const ShortUsbWaits waits(kTotalMs, 40, 40, 40);
    const struct {
        Road road;
        int deviceType;
        const char* overText;
        const char* retryText;
    } cases[] = {
        {Road::Hid, 0, "pk8 type usb device read over 1000ms",
         "pk8 type usb device read ret size 0 then sleep 20ms retry count "},
        {Road::Skarn, 0, "skarn type usb device read over 1000ms",
         "skarn type usb device read ret size 0 then sleep 20ms retry count "},
        {Road::Tavik, kTavik, "tavik usb read over 1000ms",
         "tavik usb read ret size 0 then sleep 20ms retry count "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.road));
        UsbSim t(c.road, c.deviceType);
        ASSERT_TRUE(t.ready);
        ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgDeviceState).silent()));
        const OutputCapture capture;
        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
            t.session->GetDeviceState("", false));
        EXPECT_FALSE(state);
        EXPECT_GE(clock.elapsed(), kTotalMs);
        EXPECT_LT(clock.elapsed(), 4 * kTotalMs);
        const QString printed = capture.all();
        EXPECT_TRUE(printed.contains(c.overText)) << printed.toStdString();
        // The first failed read is retried at once; the pause comes from the
        // second on.
        EXPECT_FALSE(printed.contains(QString(c.retryText) + "1\n") ||
                     printed.contains(QString(c.retryText) + "1 "))
            << printed.toStdString();
        EXPECT_TRUE(printed.contains(QString(c.retryText) + "2")) << printed.toStdString();
    }
}

TEST(WinUsbReads, TheExitFlagEndsAWaitingReadAtOnce) {
    const ShortUsbWaits waits(30000, 100, 100, 100);
    for (const Road road : {Road::Hid, Road::Skarn, Road::Tavik}) {
        SCOPED_TRACE(nameOf(road));
        UsbSim t(road, road == Road::Tavik ? kTavik : 0);
        ASSERT_TRUE(t.ready);
        ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgDeviceState).silent()));
        std::chrono::steady_clock::time_point flagged;
        std::thread exiter([&] {
            // Once the device has the request, the session waits for an
            // answer that never comes.
            t.sim.waitForFrame(KozuMfpMsgDeviceState);
            flagged = std::chrono::steady_clock::now();
            t.session->setClientExitFlag(true);
        });
        const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
            t.session->GetDeviceState("", false));
        const auto ended = std::chrono::steady_clock::now();
        exiter.join();
        EXPECT_FALSE(state);
        EXPECT_LT(ended - flagged, std::chrono::milliseconds(2000));
    }
}

TEST(WinUsbReads, ReadSizesAndWhatARunOutReadKeeps) {
    const ShortUsbWaits waits(300, 40, 40, 40);
    // A reply smaller than the read asks: the WinUSB read returns what came
    // once the total time is over; the HID read returns the first report.
    const QByteArray request = QByteArray::fromHex(
        "aa551500000006000000070"
        "07b2261223a317d55aa");
    for (const Road road : {Road::Hid, Road::Skarn, Road::Tavik}) {
        SCOPED_TRACE(nameOf(road));
        UsbSim t(road, road == Road::Tavik ? kTavik : 0);
        ASSERT_TRUE(t.ready);
        KozuMfpClientBase* link = t.session->transport();
        ASSERT_EQ(link->WriteData(request.constData(), request.size()), request.size());
        // The whole answer is on its way before the read starts: what the
        // read gathers in its time does not hang on how soon a busy machine
        // lets the device answer.
        ASSERT_TRUE(t.sim.waitForEvent([](const QJsonObject& e) {
            return e.value("event").toString() == "reply" &&
                   e.value("requestType").toInt() == KozuMfpMsgDeviceState;
        }));
        QElapsedTimer clock;
        clock.start();
        const QByteArray got = link->ReadData(road == Road::Hid ? 0 : 100000);
        ASSERT_GE(got.size(), 14);
        const quint32 total = quint8(got[2]) | quint8(got[3]) << 8 | quint8(got[4]) << 16;
        EXPECT_EQ(got.size(), int(total));
        EXPECT_TRUE(got.endsWith("\x55\xAA"));
        if (road == Road::Hid) {
            EXPECT_LT(clock.elapsed(), 300);
        } else {
            EXPECT_GE(clock.elapsed(), 300);
        }
        EXPECT_EQ(link->WriteData(request.constData(), 0), 0);
        EXPECT_EQ(link->WriteData(request.constData(), -1), 0);
    }
}

TEST(WinUsbUnplug, MidTransferTheOperationFailsAndLeavesNoFile) {
    const ShortUsbWaits waits(kSilentReadMs, kSilentPipeMs, kSilentPipeMs, kSilentPipeMs);
    // The device sends the first bytes of its reply at once, then pauses far
    // longer than a read waits.
    constexpr int kFirstPiece = 6000;
    constexpr int kPauseMs = 10000;
    // What every road has taken of them once file bytes reached the session
    // (the HID road takes the file part in reports of up to 4096 bytes).
    constexpr long long kFirstBytes = 4096;
    for (const Road road : {Road::Hid, Road::Skarn, Road::Tavik}) {
        SCOPED_TRACE(nameOf(road));
        UsbSim t(road, road == Road::Tavik ? kTavik : 0);
        ASSERT_TRUE(t.ready);
        ASSERT_TRUE(t.sim.addRule(
            SimRule(KozuMfpMsgGetFile).file(60000, "page.jpg").split({{kFirstPiece, kPauseMs}})));
        auto pending = std::async(std::launch::async, [&] {
            return std::unique_ptr<KozuMfpMessage>(
                t.session->Request(KozuMfpMsgGetFile, "{}", QString()));
        });
        // Unplugged once the session has bytes of the file, before the rest.
        ASSERT_TRUE(kozutest::waitUntil([&] { return t.usb->counters().bytesRead >= kFirstBytes; },
                                        kozutest::SimDevice::kEventTimeoutMs));
        QElapsedTimer sinceUnplug;
        sinceUnplug.start();
        t.usb->unplug();
        const std::unique_ptr<KozuMfpMessage> reply = pending.get();
        // A failure reply or none, never the file, once the read under way
        // ran out of its total read time (which counts from the read's
        // start, before the unplug): no read waits a second time.
        EXPECT_TRUE(!reply || reply->type == 0);
        EXPECT_LT(sinceUnplug.elapsed(), 2 * kSilentReadMs);
        EXPECT_TRUE(entriesIn(t.dir()).isEmpty()) << entriesIn(t.dir()).join(' ').toStdString();
    }
}

bool isEvent(const QJsonObject& e, const char* name) {
    return e.value("event").toString() == QLatin1String(name);
}

// A print upload that a USB write cuts short (the device went away while it
// had stopped taking the document) drops its link: once the device is back,
// the session's next request opens it anew and goes out whole on the new
// link, and the cut document gets no byte of it.
TEST(WinUsbUnplug, AnUploadCutShortLeavesTheNextRequestANewOpen) {
    const ShortUsbWaits waits(kSilentReadMs, kSilentPipeMs, kSilentPipeMs, kSilentPipeMs);
    QTemporaryDir folder;
    // More than the link's socket buffers hold: the upload is still under
    // way when the device stops taking it.
    QByteArray document(24 * 1024 * 1024, '\0');
    for (int i = 0; i < document.size(); ++i) {
        document[i] = char((i * 131) ^ (i >> 11));
    }
    const QString path = folder.filePath("big.pdf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(document), document.size());
    }
    KozuMfpPrintStartParam param;
    param.FileName = "big.pdf";
    param.FileFormate = "pdf";
    for (const Road road : {Road::Hid, Road::Skarn, Road::Tavik}) {
        SCOPED_TRACE(nameOf(road));
        UsbSim t(road, road == Road::Tavik ? kTavik : 0);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
        ASSERT_TRUE(t.sim.setPrinter(kozutest::PrinterProfile().stallUploadAt(64 * 1024)));
        auto printing = std::async(std::launch::async, [&] {
            return std::unique_ptr<KozuMfpPrintStartResult>(t.session->PrintFile(&param, path));
        });
        const auto stalled =
            t.sim.waitForEvent([](const QJsonObject& e) { return isEvent(e, "uploadStalled"); });
        ASSERT_TRUE(stalled);
        const int printLink = stalled->value("conn").toInt();
        t.usb->unplug();
        ASSERT_TRUE(t.sim.resumeReading());
        EXPECT_FALSE(printing.get());

        // The session let go of the cut link: the device reads what it still
        // holds of the document (megabytes, which a busy machine takes its
        // time over) and sees it end inside the frame.
        const auto unfinished = t.sim.waitForEvent([printLink](const QJsonObject& e) {
            return isEvent(e, "unfinishedFrame") && e.value("conn").toInt() == printLink;
        });
        ASSERT_TRUE(unfinished);
        const qint64 received = qint64(unfinished->value("fileReceived").toDouble());
        EXPECT_LT(received, document.size());
        const uLong crc =
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(document.constData()),
                  uInt(qBound<qint64>(0, received, document.size())));
        EXPECT_EQ(unfinished->value("fileCrc32").toString(),
                  QString::number(quint32(crc), 16).rightJustified(8, '0'));

        t.usb->plug();
        const int opens = t.usb->counters().opens;
        const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
            t.session->GetDeviceState("", false));
        EXPECT_TRUE(state && state->IsSuccess());
        EXPECT_EQ(t.usb->counters().opens, opens + 1);
        const QVector<QJsonObject> asked = t.sim.receivedFrames(KozuMfpMsgDeviceState);
        EXPECT_EQ(asked.size(), 1);
        for (const QJsonObject& frame : asked) {
            EXPECT_NE(frame.value("conn").toInt(), printLink);
            EXPECT_TRUE(frame.value("trailerOk").toBool());
        }
    }
}

// The Tavik stream over WinUSB ends a file only where the device ends it: a
// stream closed inside a file, stalled where the next file should begin, or
// with a bad trailer there, fails with the files that came whole listed,
// and the link is opened anew for the cancel and what follows.
TEST(WinUsbRoads, TavikStreamThatBreaksListsOnlyWholeFiles) {
    const ShortUsbWaits waits(kSilentReadMs, kSilentPipeMs, kSilentPipeMs, kSilentPipeMs);
    struct Case {
        const char* what;
        QJsonObject breakAt;
        int kept;
    };
    const Case cases[] = {
        {"closed inside the last file",
         {{"file", 2}, {"at", "part"}, {"part", 2}, {"how", "close"}},
         1},
        {"stalled at a file boundary", {{"file", 1}, {"at", "after"}, {"how", "stall"}}, 1},
        {"bad trailer at a file boundary",
         {{"file", 1}, {"at", "after"}, {"how", "badTrailer"}},
         1},
    };
    for (const Case& c : cases) {
        for (const bool multi : {false, true}) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2").arg(c.what, multi ? "multi" : "single").toStdString());
            const ScannerProfile profile = ScannerProfile().pages(2).tavik(
                {{"multi", multi}, {"partBytes", 3000}, {"breakAt", c.breakAt}});
            UsbSim t(Road::Tavik, multi ? kTavikMulti : kTavik, &profile);
            ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
            KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
            QVector<QString> files;
            const Result result(t.session->ScanFile(&param, t.dir(), files));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->ErrorCode, KozuMfpErrPagesMissing) << result->ToJson().toStdString();
            ASSERT_EQ(files.size(), c.kept);
            QStringList listed;
            for (const QString& path : files) {
                listed << QFileInfo(path).fileName();
            }
            EXPECT_EQ(entriesIn(t.dir()), listed);
            EXPECT_EQ(QFileInfo(files.first()).size(), networkFileSize(t.sim, 0));
            EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanCancel).size(), 1);
            const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
                t.session->GetDeviceState("", false));
            EXPECT_TRUE(state && state->IsSuccess());
            // The cancel and the state request went out on a link opened
            // after the stream's, never on what is left of the stream.
            const QVector<QJsonObject> asked = t.sim.receivedFrames(KozuMfpMsgGetFile);
            ASSERT_FALSE(asked.isEmpty());
            const int streamLink = asked.last().value("conn").toInt();
            EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgDeviceState).size(), 1);
            for (const KozuMfpMsgType type : {KozuMfpMsgScanCancel, KozuMfpMsgDeviceState}) {
                for (const QJsonObject& frame : t.sim.receivedFrames(type)) {
                    EXPECT_GT(frame.value("conn").toInt(), streamLink) << type;
                }
            }
        }
    }
}

// The sim's connections: one for each time the USB device was opened.
int linksOpened(const kozutest::SimDevice& sim) {
    int opened = 0;
    for (const QJsonObject& e : sim.events()) {
        opened += e.value("event").toString() == "open" ? 1 : 0;
    }
    return opened;
}

// Over WinUSB too: the last file came whole and then the link gave nothing
// where the device would close the file or the reply. A single-file scan
// ends with that file; a multi-file scan, which only the device's end frame
// ends, fails with every file listed.
TEST(WinUsbRoads, TavikWholeLastFileEndsASingleFileScan) {
    const ShortUsbWaits waits(kSilentReadMs, kSilentPipeMs, kSilentPipeMs, kSilentPipeMs);
    const QJsonObject breaks[] = {
        {{"file", 2}, {"at", "end"}, {"how", "close"}},
        {{"file", 2}, {"at", "after"}, {"how", "stall"}},
    };
    for (const QJsonObject& breakAt : breaks) {
        for (const bool multi : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2, %3")
                             .arg(breakAt.value("how").toString(), breakAt.value("at").toString(),
                                  multi ? "multi" : "single")
                             .toStdString());
            const ScannerProfile profile = ScannerProfile().pages(2).tavik(
                {{"multi", multi}, {"partBytes", 3000}, {"breakAt", breakAt}});
            UsbSim t(Road::Tavik, multi ? kTavikMulti : kTavik, &profile);
            ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
            KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
            QVector<QString> files;
            const Result result(t.session->ScanFile(&param, t.dir(), files));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->ErrorCode, multi ? KozuMfpErrGetFile : 0)
                << result->ToJson().toStdString();
            ASSERT_EQ(files.size(), 2);
            QStringList listed;
            for (int i = 0; i < files.size(); ++i) {
                EXPECT_EQ(QFileInfo(files.at(i)).size(), networkFileSize(t.sim, i));
                listed << QFileInfo(files.at(i)).fileName();
            }
            EXPECT_EQ(entriesIn(t.dir()), listed);
            EXPECT_EQ(t.sim.receivedFrames(KozuMfpMsgScanCancel).size(), multi ? 1 : 0);
            const std::unique_ptr<KozuMfpGetDeviceStateResult> state(
                t.session->GetDeviceState("", false));
            EXPECT_TRUE(state && state->IsSuccess());
        }
    }
}

// A scan start reply with a file part over WinUSB: the part is read off by
// its length and dropped, and the scan goes on at once on the same link.
TEST(WinUsbRoads, TavikStartReplyWithAFilePartIsReadOffAndTheScanGoesOn) {
    // The link's time limit; the old road waited for it twice.
    constexpr int kTotalMs = 2000;
    const ShortUsbWaits waits(kTotalMs, 50, 50, 50);
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multi" : "single");
        const ScannerProfile profile = ScannerProfile().pages(2).tavik(
            {{"multi", multi}, {"partBytes", 3000}, {"startFileBytes", 20000}});
        UsbSim t(Road::Tavik, multi ? kTavikMulti : kTavik, &profile);
        ASSERT_TRUE(t.ready) << t.sim.errorString().toStdString();
        KozuMfpScanStartParam param = scanParam("jpeg", "scan_number");
        QVector<QString> files;
        QElapsedTimer clock;
        clock.start();
        const Result result(t.session->ScanFile(&param, t.dir(), files));
        EXPECT_LT(clock.elapsed(), 2 * kTotalMs);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->ErrorCode, 0) << result->ToJson().toStdString();
        ASSERT_EQ(files.size(), 2);
        QStringList listed;
        for (int i = 0; i < files.size(); ++i) {
            EXPECT_EQ(QFileInfo(files.at(i)).size(), networkFileSize(t.sim, i));
            listed << QFileInfo(files.at(i)).fileName();
        }
        EXPECT_EQ(entriesIn(t.dir()), listed);
        EXPECT_EQ(linksOpened(t.sim), 1);
        EXPECT_TRUE(t.sim.receivedFrames(KozuMfpMsgScanCancel).isEmpty());
    }
}

}  // namespace
