// The scan task against the simulated device: successful scans in every
// format with the conversions each asks for, the outcome of every way a
// scan can end, the continuous platen chain, and what a scan writes to the
// log.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <functional>
#include <sstream>

#include "filepattern.h"
#include "filesizelimit.h"
#include "kozumfpresults.h"
#include "kozuscanconst.h"
#include "protocol/scanrequest.h"
#include "scantasktestkit.h"

namespace {

using kozutest::ScannerProfile;
using kozutest::SimDevice;
using kozutest::SimRule;
using namespace scantest;

const QString kNobodyAddress = QStringLiteral("127.0.3.9");
const QString kSkarnName = QStringLiteral("Norvale.RLU-QJ8");
const QString kCommonName = QStringLiteral("Norvale.RLU-ZZ1");
const QString kReportedSuffix = QStringLiteral(".SIM0001");
constexpr int kPollPauseMs = 50;
// A device that answers its configuration this late.
constexpr int kLateConfigMs = 300;
constexpr int kPdfinfoWaitMs = 30000;
// A file may grow this far: the folder check's probe fits, a page does not.
constexpr rlim_t kPageLimitBytes = 1024;

int pdfPages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(kPdfinfoWaitMs) || info.exitCode() != 0) {
        return -1;
    }
    for (const QString& line : QString::fromLatin1(info.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

// Waits for the condition without running this thread's event loop, so
// that queued reports stay queued meanwhile.
bool waitWithoutEvents(const std::function<bool()>& done, int timeoutMs = kEventWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs)) {
            return false;
        }
        QThread::msleep(2);
    }
    return true;
}

class ScanTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(out()));
        resetStore(dir.filePath(QStringLiteral("kozuScanConfig.ini")), "no");
        vonnCommon::setSkarn(DEVICE_NAME_UI_SET_MODEL_SKARN);
        vonnCommon::setShowAllDevices(QStringLiteral("NO"));
#if KOZU_WINDOWS_BUILD
        vonnCommon::setIsIDScan(QStringLiteral("no"));
#endif
        ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
        ASSERT_TRUE(sim.setScanner(ScannerProfile().pages(3)));
    }

    QString out() const {
        return dir.filePath(QStringLiteral("out"));
    }
    QString netInfo(const QString& name = kCommonName) const {
        return QStringLiteral("net;") + name + QStringLiteral(".A1;") + sim.address();
    }
    // The device answers its configuration with `name`: the first status
    // report's set-up then keeps the family that the device info names.
    bool reportName(const QString& name) {
        return sim.addRule(SimRule(kConfigType)
                               .jsonMerge({{"DeviceName", name + kReportedSuffix},
                                           {"MfpModelType", name.section(QLatin1Char('.'), 1, 1)},
                                           {"LocalIp", sim.address()}}));
    }
    // A client for the network device, with quick polling. The device
    // reports the same name, so that what the status side learns from it
    // never changes the family a scan is asked for.
    std::unique_ptr<protocolClient> makeClient(const QString& name = kCommonName) {
        EXPECT_TRUE(reportName(name)) << str(sim.errorString());
        return pollingClient(name);
    }
    // A client for the network device, with quick polling, whatever name
    // the device reports.
    std::unique_ptr<protocolClient> pollingClient(const QString& name) {
        auto client = std::make_unique<protocolClient>(netInfo(name));
        client->setStatusPollTiming({kPollPauseMs, kPollPauseMs, kPollPauseMs});
        vonnCommon::setDeviceInfo(netInfo(name));
        return client;
    }
    QJsonObject lastStart() const {
        const auto starts = sim.receivedFrames(kScanStartType);
        return starts.isEmpty() ? QJsonObject() : jsonOf(starts.last());
    }

    QTemporaryDir dir;
    SimDevice sim;
    ShortScanWaits shortWaits;
};

// ---- Successful scans ---------------------------------------------------------

struct FormatCase {
    const char* name;
    const char* deviceName;
    const char* format;
    int dpi;
    const char* color;
    const char* requested;  // FileFormat sent to the device
    QStringList result;     // names of the result files
    int pdfPageCount;       // pages of the one PDF in the result, or 0
};
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanFormatTest : public ScanTaskTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ScanFormatTest, DeliversTheChosenFormatAndLeavesNoMaterialBehind) {
    const FormatCase& c = GetParam();
    auto client = makeClient(QString::fromLatin1(c.deviceName));
    Reports reports(*client);
    KozuScannerParam param = scanRecord(QString::fromLatin1(c.format), c.dpi);
    param.ColorMode = QString::fromLatin1(c.color);
    bool ended = false;
    const QVector<QString> result = runScan(*client, param, out(), netInfo(), &ended);
    ASSERT_TRUE(ended);

    EXPECT_EQ(str(lastStart().value("FileFormat").toString()), c.requested);
    EXPECT_EQ(joined(namesOf(result)), joined(c.result));
    // What the list names is what the folder holds: no source is left over.
    QStringList sorted = c.result;
    sorted.sort();
    EXPECT_EQ(joined(namesIn(out())), joined(sorted));
    for (const QString& file : result) {
        EXPECT_TRUE(QFileInfo(file).isFile()) << str(file);
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(out()).absoluteFilePath());
    }
    if (c.pdfPageCount > 0) {
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(pdfPages(result.first()), c.pdfPageCount);
    }
    EXPECT_TRUE(reports.boxes.isEmpty()) << str(reports.boxes.join('|'));
    EXPECT_TRUE(reports.states.contains(client->languageTexts().strRun));
    EXPECT_EQ(reports.scanTimes.size(), 1);
    EXPECT_EQ(reports.pollingRestarts, 1);
}

const QStringList kThreeJpeg{"page_0001.jpg", "page_0002.jpg", "page_0003.jpg"};

INSTANTIATE_TEST_SUITE_P(
    Formats, ScanFormatTest,
    ::testing::Values(
        FormatCase{"jpeg", "Norvale.RLU-ZZ1", "jpeg", 100, "fullcolor", "jpeg", kThreeJpeg, 0},
        FormatCase{"jpg", "Norvale.RLU-ZZ1", "jpg", 100, "grayscale", "jpg", kThreeJpeg, 0},
        FormatCase{"tiff", "Norvale.RLU-ZZ1", "tiff", 100, "fullcolor", "tiff", {"page.tif"}, 0},
        FormatCase{"pdf", "Norvale.RLU-ZZ1", "pdf", 100, "fullcolor", "pdf", {"page.pdf"}, 3},
        FormatCase{"png",
                   "Norvale.RLU-ZZ1",
                   "png",
                   100,
                   "fullcolor",
                   "jpeg",
                   {"page_0001.png", "page_0002.png", "page_0003.png"},
                   0},
        FormatCase{"bmp",
                   "Norvale.RLU-ZZ1",
                   "bmp",
                   100,
                   "fullcolor",
                   "jpeg",
                   {"page_0001.bmp", "page_0002.bmp", "page_0003.bmp"},
                   0},
#if !KOZU_WINDOWS_BUILD
        // Monochrome JPEG pages come as a PDF and are turned back into pages.
        FormatCase{"monochrome jpeg",
                   "Norvale.RLU-ZZ1",
                   "jpeg",
                   100,
                   "monochrome",
                   "pdf",
                   {"page_1.jpg", "page_2.jpg", "page_3.jpg"},
                   0},
#endif
        // The Skarn family delivers a PDF as pictures that the client joins.
        FormatCase{
            "skarn pdf 300", "Norvale.RLU-QJ8", "pdf", 300, "fullcolor", "tiff", {"page.pdf"}, 3},
        FormatCase{"skarn pdf 600",
                   "Norvale.RLU-QJ8",
                   "pdf",
                   600,
                   "grayscale",
                   "jpeg",
                   {"page_0001.pdf"},
                   3},
        FormatCase{"skarn jpeg", "Norvale.RLU-QJ8", "jpeg", 100, "fullcolor", "jpeg", kThreeJpeg,
                   0},
        FormatCase{
            "skarn tiff", "Norvale.RLU-QJ8", "tiff", 100, "fullcolor", "tiff", {"page.tif"}, 0}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

}  // namespace

namespace {

// The slot the main window's sendStartScan reaches runs the same task on
// the pool and hands the files back by signal.
TEST_F(ScanTaskTest, StartScanSlotRunsTheTaskOnThePoolAndSendsTheFiles) {
    auto client = makeClient();
    QVector<bool> waits;
    QVector<QVector<QString>> delivered;
    QObject::connect(client.get(), &protocolClient::sendScanWaitUi,
                     [&waits](bool show) { waits.append(show); });
    QObject::connect(client.get(), &protocolClient::sendOutPutFilePath,
                     [&delivered](QVector<QString> files) { delivered.append(files); });
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    client->getStartScanTask(&param, true, out(), netInfo());
    // A second start while the first runs is refused.
    client->getStartScanTask(&param, true, out(), netInfo());
    ASSERT_TRUE(spinUntil([&delivered] { return !delivered.isEmpty(); }, kScanWaitMs));
    spinFor(100);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first().size(), 3);
    EXPECT_EQ(waits, (QVector<bool>{true, false}));
    EXPECT_EQ(framesOf(sim, kScanStartType), 1);
}

// Found as a Skarn device, the device names a common model in its
// configuration; the status side learns that name from its first report
// while a scan task runs, after the task has made its request. The task
// converts what it asked for: the TIFF it asked for instead of a PDF is
// joined into the PDF the user chose.
TEST_F(ScanTaskTest, ANameLearntDuringTheTaskChangesNotHowItsFilesAreConverted) {
    ASSERT_TRUE(reportName(kCommonName)) << str(sim.errorString());
    auto client = pollingClient(kSkarnName);
    std::atomic<bool> pausing{false};
    QObject::connect(
        client.get(), &protocolClient::doStopScanQueryThread, client.get(),
        [&pausing] { pausing = true; }, Qt::DirectConnection);
    // The first state request is out: its report, and the set-up that it
    // runs, wait in this thread's queue until this thread spins again.
    ASSERT_TRUE(sim.waitForFrame(kStateType, 1, kEventWaitMs).has_value());
    KozuScannerParam param = scanRecord(QStringLiteral("pdf"), 300);
    auto task = startScan(*client, param, out(), netInfo(kSkarnName));
    // The task pauses polling once its request is made; the queued report
    // reaches the client only then, while the task waits for the pause.
    ASSERT_TRUE(waitWithoutEvents([&pausing] { return pausing.load(); }));
    ASSERT_TRUE(task->wait(kScanWaitMs));
    spinFor(50);

    EXPECT_EQ(framesOf(sim, kConfigType), 1);
    EXPECT_EQ(str(vonnCommon::getDeviceName()), str(kCommonName));
    EXPECT_EQ(str(lastStart().value("FileFormat").toString()), "tiff");
    const QVector<QString> result = task->result();
    EXPECT_EQ(joined(namesOf(result)), "page.pdf");
    EXPECT_EQ(joined(namesIn(out())), "page.pdf");
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(pdfPages(result.first()), 3);
}

// Polling restarts as a network scan ends, and its first report runs the
// status side's set-up on this thread, which asks the device for its
// configuration; the device answers late. The task is held at the restart
// until that question is out, then goes on to its conversions: the
// set-up's session is its own, and the task leaves it alone.
TEST_F(ScanTaskTest, TheStatusSideNeverUsesTheSessionOfAnEndingScan) {
    ASSERT_TRUE(sim.addRule(SimRule(kConfigType)
                                .delayMs(kLateConfigMs)
                                .jsonMerge({{"DeviceName", kCommonName + kReportedSuffix},
                                            {"MfpModelType", QStringLiteral("RLU-ZZ1")},
                                            {"LocalIp", sim.address()}})))
        << str(sim.errorString());
    auto client = pollingClient(kCommonName);
    std::atomic<bool> pausing{false};
    QObject::connect(
        client.get(), &protocolClient::doStopScanQueryThread, client.get(),
        [&pausing] { pausing = true; }, Qt::DirectConnection);
    std::atomic<int> restartsHoldingASession{0};
    protocolClient* const watched = client.get();
    QObject::connect(
        watched, &protocolClient::doStartGetScanStatus, watched,
        [this, watched, &restartsHoldingASession] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                return;
            }
            if (watched->hasSession()) {
                ++restartsHoldingASession;
            }
            waitWithoutEvents([this] { return framesOf(sim, kConfigType) > 0; });
        },
        Qt::DirectConnection);
    // The report that polling made at the start waits in this thread's
    // queue; the task's pause drops it, so the set-up is still to come.
    ASSERT_TRUE(sim.waitForFrame(kStateType, 1, kEventWaitMs).has_value());
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    auto task = startScan(*client, param, out(), netInfo());
    ASSERT_TRUE(waitWithoutEvents([&pausing] { return pausing.load(); }));
    ASSERT_TRUE(task->wait(kScanWaitMs));
    // The set-up ends by dropping its session.
    ASSERT_TRUE(spinUntil([&client] { return !client->hasSession(); }));

    EXPECT_EQ(restartsHoldingASession, 0);
    EXPECT_EQ(task->result().size(), 3);
    const auto configs = sim.receivedFrames(kConfigType);
    const auto starts = sim.receivedFrames(kScanStartType);
    ASSERT_EQ(configs.size(), 1);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_NE(configs.first().value("conn"), starts.first().value("conn"));
}

}  // namespace

namespace {

// ---- How a scan ends ------------------------------------------------------------

// A client whose status polling never runs but whose end handling restarts
// it as for a network device, so that each restart shows as one signal.
class ScanOutcomeTest : public ScanTaskTest {
protected:
    void SetUp() override {
        ScanTaskTest::SetUp();
        vonnCommon::setDeviceTestMode(QStringLiteral("yes"));
    }
    std::unique_ptr<protocolClient> quietClient(const QString& info) {
        auto client = std::make_unique<protocolClient>(info);
        client->setTestMode(false);
        vonnCommon::setDeviceInfo(info);
        return client;
    }
};

struct OutcomeCase {
    const char* name;
    // Sets the device up; may change the record.
    std::function<void(SimDevice&, KozuScannerParam&)> arrange;
    // Runs while the task runs (after the first state query), or null.
    std::function<void(SimDevice&)> during;
    int code;              // the code in the box, or 0 for none
    const char* boxHolds;  // the box's message holds this ("" for any)
    bool atEnd;            // ... as its end
    bool stateWithText;    // sendScanErrorCode carries the message
    bool disconnectState;  // its state word is strDisconnect
    int restarts;
    int scanTimes;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanOutcomeTableTest : public ScanOutcomeTest,
                             public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ScanOutcomeTableTest, ReportsAndRestartsPollingAsTheOutcomeAsks) {
    const OutcomeCase& c = GetParam();
    auto client = quietClient(netInfo());
    Reports reports(*client);
    const ProtocolLanguageShow& texts = client->languageTexts();
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    c.arrange(sim, param);

    auto task = startScan(*client, param, out(), netInfo());
    if (c.during) {
        ASSERT_TRUE(sim.waitForFrame(kStateQueryType, 1, kEventWaitMs).has_value());
        c.during(sim);
    }
    ASSERT_TRUE(task->wait(kScanWaitMs));
    spinFor(50);

    EXPECT_TRUE(task->result().isEmpty());
    if (c.code != 0) {
        ASSERT_EQ(reports.boxes.size(), 1) << str(reports.boxes.join('|'));
        const QString box = reports.boxes.first();
#if KOZU_WINDOWS_BUILD
        EXPECT_EQ(reports.boxCodes.first(), c.code);
#endif
        const QString wanted = QString::fromUtf8(c.boxHolds);
        EXPECT_TRUE(c.atEnd ? box.endsWith(wanted) : box.contains(wanted)) << str(box);
        if (c.code > 0) {
            EXPECT_TRUE(box.startsWith(texts.strErrCode + QLatin1Char(':') +
                                       QString::number(c.code) + QLatin1Char(' ')))
                << str(box);
        }
    } else {
        EXPECT_TRUE(reports.boxes.isEmpty()) << str(reports.boxes.join('|'));
    }
    if (c.stateWithText) {
        ASSERT_EQ(reports.states.size(), 1);
        EXPECT_EQ(reports.states.first(), c.disconnectState ? texts.strDisconnect : texts.strRun);
        EXPECT_FALSE(reports.stateTexts.first().isEmpty());
        if (!reports.boxes.isEmpty() && c.code > 0) {
            EXPECT_EQ(reports.stateTexts.first(), reports.boxes.first());
        }
    }
    EXPECT_EQ(reports.pollingRestarts, c.restarts);
    EXPECT_EQ(reports.scanTimes.size(), c.scanTimes);
}

SimRule noFileRule() {
    // Every get-file request is refused: the device made no file.
    return SimRule(kGetFileType).jsonMerge(QJsonObject{{"ErrorCode", 6}, {"FileName", ""}});
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ScanOutcomeTableTest,
    ::testing::Values(
        OutcomeCase{"no_result",
                    [](SimDevice& s, KozuScannerParam&) {
                        s.setScanner(ScannerProfile().startedPolls(100000));
                    },
                    [](SimDevice& s) { s.closeConnections(); }, -1, "Scan timeout, please rescan",
                    true, false, false, 1, 0},
        // The device goes away while it scans: its loss is the one report,
        // with no box of its own, and polling stays paused.
        OutcomeCase{"device_gone",
                    [](SimDevice& s, KozuScannerParam&) {
                        s.setScanner(ScannerProfile().startedPolls(100000));
                    },
                    [](SimDevice& s) { s.stop(); }, 0, "", true, true, true, 0, 0},
        // ... or while it sends a page, which stalls half-way.
        OutcomeCase{"device_gone_during_a_page",
                    [](SimDevice& s, KozuScannerParam&) {
                        s.addRule(SimRule(kGetFileType).file(100000, "page.jpg").stopAfter(4096));
                    },
                    [](SimDevice& s) {
                        s.waitForFrame(kGetFileType, 1, kEventWaitMs);
                        s.stop();
                    },
                    0, "", true, true, true, 0, 0},
        OutcomeCase{"start_error_268",
                    [](SimDevice& s, KozuScannerParam&) {
                        s.setScanner(ScannerProfile().startError(268, "start refused"));
                    },
                    nullptr, 0, "", true, true, true, 0, 0},
        OutcomeCase{"canceled_9",
                    [](SimDevice& s, KozuScannerParam&) {
                        s.setScanner(ScannerProfile().endWith("CANCELED"));
                    },
                    nullptr, 9, " Task canceled", true, true, false, 1, 1},
        OutcomeCase{"operation_failed_262",
                    [](SimDevice& s, KozuScannerParam&) {
                        s.setScanner(ScannerProfile().startError(262, "failed", "at start"));
                    },
                    nullptr, 262, "at start Please check the equipment first", true, true, false, 1,
                    1},
        OutcomeCase{"file_not_exist_6_platen",
                    [](SimDevice& s, KozuScannerParam&) {
                        s.setScanner(ScannerProfile().startError(6, "no file"));
                    },
                    nullptr, 6,
                    "Glass table scanning: Please check if the glass table has scanning action ",
                    false, true, false, 1, 1},
        OutcomeCase{"file_not_exist_6_feeder",
                    [](SimDevice& s, KozuScannerParam& p) {
                        p.OriginalSource = QStringLiteral("feeder");
                        s.setScanner(ScannerProfile().startError(6, "no file"));
                    },
                    nullptr, 6,
                    "Document feeder scanning: Please check if the document feeder is feeding "
                    "paper ",
                    false, true, false, 1, 1},
        OutcomeCase{"no_file_made_1283",
                    [](SimDevice& s, KozuScannerParam&) { s.addRule(noFileRule()); }, nullptr, 1283,
                    "", true, true, false, 1, 1},
        OutcomeCase{"continue_from_the_feeder",
                    [](SimDevice&, KozuScannerParam& p) {
                        p.NextScanDialog = true;
                        p.OriginalSource = QStringLiteral("auto");
                    },
                    nullptr, -1, "scan continue: oriSoucre please select platen", true, false,
                    false, 1, 0}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(ScanOutcomeTest, ConnectFailureTellsTheStateAndLeavesPollingPaused) {
    const QString info = QStringLiteral("net;Norvale.RLU-ZZ1.A1;") + kNobodyAddress;
    auto client = quietClient(info);
    Reports reports(*client);
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    EXPECT_TRUE(runScan(*client, param, out(), info).isEmpty());
    ASSERT_EQ(reports.states.size(), 1);
    EXPECT_EQ(reports.states.first(), client->languageTexts().strDisconnect);
    EXPECT_EQ(reports.stateTexts.first(), client->languageTexts().strConnectFail);
    EXPECT_TRUE(reports.boxes.isEmpty());
    EXPECT_EQ(reports.pollingRestarts, 0);
    EXPECT_FALSE(client->hasSession());
}

// A folder that stops taking the pages (the size limit stands in for a full
// disk) is told in the user's language, naming the folder once and why.
TEST_F(ScanOutcomeTest, AFolderThatRefusesAPageSaysWhereAndWhy) {
    vonnCommon::setLanguageShow(QStringLiteral("chinese"));
    auto client = quietClient(netInfo());
    Reports reports(*client);
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    {
        const kozutest::FileSizeLimit full(kPageLimitBytes);
        EXPECT_TRUE(runScan(*client, param, out(), netInfo()).isEmpty());
    }
    ASSERT_EQ(reports.boxes.size(), 1);
    const QString box = reports.boxes.first();
    EXPECT_EQ(str(box), str(QStringLiteral("错误码:1285 信息:输出文件夹不可用 输出文件夹：") +
                            out() + QStringLiteral("（文件超出磁盘允许的大小）")));
    EXPECT_EQ(box.count(out()), 1);
}

TEST_F(ScanOutcomeTest, NoDeviceChosenAsksTheDeviceNothing) {
    auto client = quietClient(netInfo());
    Reports reports(*client);
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    EXPECT_TRUE(runScan(*client, param, out(), QString()).isEmpty());
#if KOZU_WINDOWS_BUILD
    EXPECT_EQ(reports.boxes, QStringList{client->languageTexts().strNotConnected});
#else
    EXPECT_EQ(reports.boxes, QStringList{client->languageTexts().strConnectFail});
#endif
    EXPECT_EQ(eventsNamed(sim, "open"), 0);
    EXPECT_EQ(reports.pollingRestarts, 0);
}

// A file the device could not make ends the task on the device: the cancel
// names the task that was started.
TEST_F(ScanOutcomeTest, NoFileMadeCancelsTheStartedTask) {
    auto client = quietClient(netInfo());
    ASSERT_TRUE(sim.addRule(noFileRule()));
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    EXPECT_TRUE(runScan(*client, param, out(), netInfo()).isEmpty());
    const auto starts = sim.receivedFrames(kScanStartType);
    const auto cancels = sim.receivedFrames(kScanCancelType);
    ASSERT_EQ(starts.size(), 1);
    ASSERT_EQ(cancels.size(), 1);
    const auto taskEvent = sim.waitForEvent(
        [](const QJsonObject& e) { return e.value("event").toString() == QLatin1String("task"); });
    ASSERT_TRUE(taskEvent.has_value());
    EXPECT_EQ(str(jsonOf(cancels.first()).value("TaskId").toString()),
              str(taskEvent->value("taskId").toString()));
}

#if KOZU_WINDOWS_BUILD
TEST_F(ScanOutcomeTest, CancelledBlankPageSkipSaysThePagesMayBeBlank) {
    auto client = quietClient(netInfo());
    Reports reports(*client);
    ASSERT_TRUE(sim.setScanner(ScannerProfile().endWith("CANCELED")));
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    param.SpecialMode = QStringLiteral("blank_page_skip");
    EXPECT_TRUE(runScan(*client, param, out(), netInfo()).isEmpty());
    ASSERT_EQ(reports.boxes.size(), 1);
    const QString box = reports.boxes.first();
    EXPECT_TRUE(box.contains(client->languageTexts().strBlankPages)) << str(box);
    EXPECT_TRUE(box.endsWith(QLatin1Char(' ') + client->languageTexts().strTaskCanceled));
}
#endif

}  // namespace

namespace {

// ---- The continuous platen chain ------------------------------------------------

constexpr quint16 kScanContinueType = 0x0303;

class ScanChainTest : public ScanOutcomeTest {
protected:
    KozuScannerParam chainRecord() {
        KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
        param.NextScanDialog = true;
        return param;
    }
};

TEST_F(ScanChainTest, PagesOfAChainEndWithTheFilesOfTheFirstPagesName) {
    auto client = quietClient(netInfo());
    Reports reports(*client);
    KozuScannerParam param = chainRecord();

    // First page: the chain starts, the dialog is asked for, polling stays
    // paused and no file comes yet.
    EXPECT_TRUE(runScan(*client, param, out(), netInfo()).isEmpty());
    EXPECT_EQ(reports.continueDialogs, 1);
    EXPECT_EQ(reports.pollingRestarts, 0);
    const QString taskId =
        jsonOf(sim.receivedFrames(kScanStartType).first()).value("TaskId").toString();

    // Second page, whatever the caller's record holds by then.
    client->getScanContinueUiResult(false);
    param.FileName = QStringLiteral("changed_number");
    EXPECT_TRUE(runScan(*client, param, out(), netInfo()).isEmpty());
    EXPECT_EQ(reports.continueDialogs, 2);
    EXPECT_EQ(reports.pollingRestarts, 0);

    // The end brings the files.
    client->getScanContinueUiResult(true);
    const QVector<QString> files = runScan(*client, param, out(), netInfo());
    EXPECT_EQ(files.size(), 2);
    for (const QString& file : files) {
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String("page_"))) << str(file);
        EXPECT_TRUE(QFileInfo(file).isFile());
    }
    EXPECT_EQ(reports.continueDialogs, 2);
    EXPECT_EQ(reports.pollingRestarts, 1);
    EXPECT_TRUE(reports.boxes.isEmpty()) << str(reports.boxes.join('|'));

    EXPECT_EQ(framesOf(sim, kScanStartType), 1);
    const auto continues = sim.receivedFrames(kScanContinueType);
    ASSERT_EQ(continues.size(), 1);
    Q_UNUSED(taskId)
    const auto started = sim.waitForEvent(
        [](const QJsonObject& e) { return e.value("event").toString() == QLatin1String("task"); });
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(str(jsonOf(continues.first()).value("TaskId").toString()),
              str(started->value("taskId").toString()));
}

// A chain whose step brought no result is over: the next scan starts a new
// chain instead of continuing a task that is gone.
TEST_F(ScanChainTest, AStepWithoutResultEndsTheChain) {
    auto client = quietClient(netInfo());
    Reports reports(*client);
    KozuScannerParam param = chainRecord();
    EXPECT_TRUE(runScan(*client, param, out(), netInfo()).isEmpty());
    ASSERT_EQ(reports.continueDialogs, 1);

    // The device goes away while the next page is scanned: the state query
    // is never answered.
    client->getScanContinueUiResult(false);
    const int queries = framesOf(sim, kStateQueryType);
    ASSERT_TRUE(sim.addRule(SimRule(kStateQueryType).silent()));
    auto task = startScan(*client, param, out(), netInfo());
    ASSERT_TRUE(sim.waitForFrame(kStateQueryType, queries + 1, kEventWaitMs).has_value());
    ASSERT_TRUE(sim.closeConnections());
    ASSERT_TRUE(task->wait(kScanWaitMs));
    spinFor(50);
    EXPECT_TRUE(task->result().isEmpty());
    EXPECT_EQ(reports.boxes, QStringList{client->languageTexts().strScanTimeout});
    ASSERT_TRUE(sim.clearRules());

    runScan(*client, param, out(), netInfo());
    EXPECT_EQ(framesOf(sim, kScanStartType), 2);
    EXPECT_EQ(framesOf(sim, kScanContinueType), 1);
}

// ---- What a scan writes to the log -----------------------------------------------

QStringList* g_debugLines = nullptr;
void keepDebugLine(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (g_debugLines) {
        g_debugLines->append(text);
    }
}

TEST_F(ScanOutcomeTest, TheLogOfAWholeScanHoldsNoPdfPassword) {
    const QString password = QStringLiteral("Zq7-secret-PW");
    std::ostringstream logged;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
    auto logger = std::make_shared<spdlog::logger>("scan_test_log", sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
    QStringList debugLines;
    g_debugLines = &debugLines;
    const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);

    {
        auto client = quietClient(netInfo());
        KozuScannerParam param = scanRecord(QStringLiteral("pdf"));
        param.PdfPassword = password;
        EXPECT_EQ(runScan(*client, param, out(), netInfo()).size(), 1);
        // The device did get it.
        EXPECT_EQ(str(lastStart().value("PdfPassword").toString()), str(password));
        logger->flush();
    }
    qInstallMessageHandler(previous);
    g_debugLines = nullptr;

    const QString log = QString::fromStdString(logged.str());
    EXPECT_TRUE(log.contains(QLatin1String("scan par is"))) << "the request is logged";
    EXPECT_FALSE(log.contains(password));
    EXPECT_FALSE(debugLines.join('\n').contains(password));
    EXPECT_FALSE(debugLines.isEmpty());
}

}  // namespace

namespace {

// ---- Conversions that cannot finish keep what the device sent ---------------------

TEST_F(ScanOutcomeTest, AResaveThatFailsKeepsTheJpegPage) {
    auto client = quietClient(netInfo());
    // Page 2 cannot become a PNG file.
    ASSERT_TRUE(QDir().mkpath(out() + QStringLiteral("/page_0002.png")));
    KozuScannerParam param = scanRecord(QStringLiteral("png"));
    const QVector<QString> result = runScan(*client, param, out(), netInfo());
    EXPECT_EQ(joined(namesOf(result)), "page_0001.png page_0002.jpg page_0003.png");
    for (const QString& file : result) {
        EXPECT_TRUE(QFileInfo(file).isFile()) << str(file);
    }
    EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/page_0001.jpg")));
}

// The device answers a scan with one file of pattern bytes under `name`.
void deviceSendsOneFile(SimDevice& sim, const QString& name) {
    ASSERT_TRUE(
        sim.addRule(SimRule(kScanStartType)
                        .jsonMerge(QJsonObject{
                            {"TaskId", "T-ONE-1"}, {"TaskType", 1}, {"FileName", "SCAN0001"}})));
    ASSERT_TRUE(
        sim.addRule(SimRule(kStateQueryType)
                        .jsonMerge(QJsonObject{{"State", "FINISHED"}, {"TaskId", "T-ONE-1"}})));
    ASSERT_TRUE(sim.addRule(
        SimRule(kGetFileType).file(2048, name).jsonMerge(QJsonObject{{"FileCount", 1}})));
}

// A TIFF that cannot be split into pages stays the result.
TEST_F(ScanOutcomeTest, ATiffThatCannotBeSplitStaysTheResult) {
    auto client = quietClient(netInfo(kSkarnName));
    deviceSendsOneFile(sim, QStringLiteral("SCAN0001.tif"));
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    const QVector<QString> result = runScan(*client, param, out(), netInfo(kSkarnName));
    EXPECT_EQ(joined(namesOf(result)), "page.tif");
    EXPECT_EQ(joined(namesIn(out())), "page.tif");
    EXPECT_TRUE(kozutest::fileMatchesPattern(result.value(0), 2048));
}

#if KOZU_WINDOWS_BUILD
// An encrypted PDF stays the device's own: asked for at 600 dpi, never
// rebuilt from plain pictures, and the user is told once.
TEST_F(ScanOutcomeTest, EncryptedPdfAt1200DpiIsTheDevicesPdfAt600Dpi) {
    auto client = quietClient(netInfo());
    Reports reports(*client);
    deviceSendsOneFile(sim, QStringLiteral("SCAN0001.pdf"));
    KozuScannerParam param = scanRecord(QStringLiteral("encrypt_pdf"), 1200);
    param.PdfPassword = QStringLiteral("pw-1");
    const QVector<QString> result = runScan(*client, param, out(), netInfo());

    const QJsonObject start = lastStart();
    EXPECT_EQ(str(start.value("FileFormat").toString()), "encrypt_pdf");
    EXPECT_EQ(start.value("Resolution").toInt(), 600);
    EXPECT_EQ(joined(namesOf(result)), "page.pdf");
    EXPECT_EQ(joined(namesIn(out())), "page.pdf");
    EXPECT_TRUE(kozutest::fileMatchesPattern(result.value(0), 2048));
    EXPECT_EQ(
        reports.boxes,
        QStringList{kozu::scanner::encryptPdf600Notice(kozu::scanner::TextLanguage::English)});
}

// Other formats at 1200 dpi are scanned as 600 dpi JPEG pages; without the
// conversion tool those pages are the result.
TEST_F(ScanOutcomeTest, At1200DpiWithoutTheToolThe600DpiPagesAreTheResult) {
    auto client = quietClient(netInfo());
    Reports reports(*client);
    KozuScannerParam param = scanRecord(QStringLiteral("tiff"), 1200);
    param.OriginalSize = QStringLiteral("a6");
    ASSERT_TRUE(sim.setScanner(ScannerProfile().pages(1)));
    const QVector<QString> result = runScan(*client, param, out(), netInfo());
    EXPECT_EQ(str(lastStart().value("FileFormat").toString()), "jpeg");
    EXPECT_EQ(lastStart().value("Resolution").toInt(), 600);
    EXPECT_EQ(joined(namesOf(result)), "page_0001.jpg");
    EXPECT_TRUE(reports.boxes.isEmpty());
}
#endif

}  // namespace

namespace {

// A USB session connection has no polling to pause: it checks the device's
// state itself before the scan, and its session goes with the task's end.
TEST_F(ScanOutcomeTest, UsbScanChecksTheStateFirstAndDropsItsSession) {
    // An empty device path: the session reaches the device over TCP at the
    // address in the second field.
    const QString info = QStringLiteral("scan-winUsb;") + sim.address() + QLatin1Char(';');
    auto client = quietClient(info);
    Reports reports(*client);
    int stops = 0;
    QObject::connect(client.get(), &protocolClient::doStopScanQueryThread, [&stops] { ++stops; });
    int states = 0;
    QObject::connect(client.get(), &protocolClient::sendScanStatus,
                     [&states](KozuMfpGetDeviceStateResult* state, bool) {
                         ++states;
                         delete state;
                     });
    const int stateRequestsBefore = framesOf(sim, kStateType);
    KozuScannerParam param = scanRecord(QStringLiteral("jpeg"));
    EXPECT_EQ(runScan(*client, param, out(), info).size(), 3);

    EXPECT_EQ(stops, 0);
    EXPECT_EQ(states, 1);
    EXPECT_EQ(framesOf(sim, kStateType), stateRequestsBefore + 1);
    EXPECT_LT(sim.receivedFrames(kStateType).last().value("ms").toDouble(),
              sim.receivedFrames(kScanStartType).first().value("ms").toDouble());
    EXPECT_EQ(reports.pollingRestarts, 0);
    EXPECT_FALSE(client->hasSession());
}

}  // namespace
