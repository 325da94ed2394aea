// The protocol client object against the simulated device: the network
// set-up with its name reconciliation and last-device entry, the USB set-up's
// failures in a row, the start by connection word, the device change, and the
// texts fixed at construction.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "pollingtestkit.h"
#include "protocol/appconfig.h"
#include "protocol/protocolclient.h"
#include "simdevice.h"

namespace {

using kozutest::SimDevice;
using kozutest::SimRule;
using pollingtest::kConfigType;
using pollingtest::spinUntil;
using pollingtest::str;

// No device listens here: the simulated devices take 127.0.0.N.
const QString kNobodyAddress = QStringLiteral("127.0.3.1");
// Longer than the 1000 ms after which a USB set-up sends the device type again.
constexpr int kResendWaitMs = 3000;

// What the client tells the main window.
struct Recorder {
    explicit Recorder(protocolClient& client) {
        QObject::connect(&client, &protocolClient::sendDeviceType, [this](QString type, int tray) {
            deviceTypes.append({type, tray});
        });
        QObject::connect(&client, &protocolClient::sendScanErrorCode,
                         [this](QString state, QString message) {
                             errorCodes.append({state, message});
                         });
#if KOZU_WINDOWS_BUILD
        QObject::connect(&client, &protocolClient::sigSendErrMsgShowUi,
                         [this](QString text, int) { messages.append(text); });
#else
        QObject::connect(&client, &protocolClient::sigSendErrMsgShowUi,
                         [this](QString text) { messages.append(text); });
#endif
    }

    QVector<QPair<QString, int>> deviceTypes;
    QVector<QPair<QString, QString>> errorCodes;
    QStringList messages;
};

class ProtocolClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        iniPath = dir.filePath(QStringLiteral("kozuScanConfig.ini"));
        resetStore();
    }

    // The settings store as start-up leaves it, with the last device
    // "old&10.0.0.5" in a fresh ini file.
    void resetStore() {
        QFile::remove(iniPath);
        {
            AppConfig config(iniPath);
            ASSERT_TRUE(config.iniConfInit(false, false));
            config.beginGroup(QStringLiteral("Devices"));
            config.WriteConfig(QStringLiteral("device1"), QStringLiteral("old&10.0.0.5"));
            config.endGroup();
        }
        pollingtest::resetStore(iniPath);
        vonnCommon::setDeviceInfo(QStringLiteral("net;Norvale.Before.1;10.0.0.1"));
        vonnCommon::setShowServerVersion(QString());
    }

    QString lastDevice() const {
        AppConfig config(iniPath);
        if (!config.iniConfInit(true, false)) {
            return QStringLiteral("<no ini>");
        }
        config.beginGroup(QStringLiteral("Devices"));
        return config.ReadConfig(QStringLiteral("device1"), QString());
    }

    static QString clientTag() {
        return vonnCommon::getHostName() + QStringLiteral("@vonn_") + strVersion;
    }

    QTemporaryDir dir;
    QString iniPath;
};

TEST_F(ProtocolClientTest, NetworkSetUpReadsConfigurationReportsTypeAndStoresTheDevice) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    ASSERT_TRUE(sim.addRule(SimRule(kConfigType).jsonMerge({{"TraySelect", 3}})));
    const QString info = QStringLiteral("net;Norvale.RLU-QJ8.SIM0001;") + sim.address();

    protocolClient client(info);
    Recorder rec(client);
    ASSERT_TRUE(client.scanInit());

    const auto frame = sim.waitForFrame(kConfigType);
    ASSERT_TRUE(frame);
    EXPECT_EQ(
        str(frame->value("json").toString()),
        str(QStringLiteral(R"({"Keywords":"GetConfig","ClientVersion":"%1"})").arg(clientTag())));
    ASSERT_EQ(rec.deviceTypes.size(), 1);
    EXPECT_EQ(str(rec.deviceTypes[0].first), "RLU-QJ8");
    EXPECT_EQ(rec.deviceTypes[0].second, 3);
    EXPECT_TRUE(rec.errorCodes.isEmpty());

    // The reported name differs from the model part of the name the device
    // was reached by, so the device counts as added by hand from now on.
    EXPECT_TRUE(vonnCommon::getDeviceIsManual());
    EXPECT_EQ(str(lastDevice()), "Norvale.RLU-QJ8.SIM0001&10.0.0.5");
    EXPECT_EQ(str(client.deviceInfo()), str(info));
    // The shared device info carries the address the device reports.
    EXPECT_EQ(str(vonnCommon::getDeviceInfo()), "net;Norvale.RLU-QJ8.SIM0001;127.0.0.1");
    EXPECT_EQ(str(vonnCommon::getDeviceName()), "Norvale.RLU-QJ8");
    EXPECT_EQ(str(vonnCommon::getServerVersion()), "V2.3.15");
    EXPECT_EQ(str(vonnCommon::getDeviceModeType()), "RLU-QJ8");
    EXPECT_EQ(str(client.mfpModelType()), "RLU-QJ8");
    EXPECT_EQ(client.currentDeviceType(), 0);

    // The configuration session is closed after the read.
    EXPECT_FALSE(client.hasSession());
    EXPECT_TRUE(sim.waitForEvent(
        [](const QJsonObject& e) { return e.value("event").toString() == "close"; }));
}

TEST_F(ProtocolClientTest, ReportedNameMarksTheDeviceAsAddedByHandWhenItDiffersFromTheModel) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    const QString info = QStringLiteral("net;Norvale.RLU-QJ8.A1;") + sim.address();
    struct Case {
        const char* what;
        const char* reportedName;
        bool manualBefore;
        bool manualAfter;
        const char* lastDevice;
        QString clientInfo;
        const char* sharedInfo;
        int deviceType;
    };
    const Case cases[] = {
        {"reported name equals the model part", "RLU-QJ8", false, false, "old&10.0.0.5", info,
         "net;Norvale.RLU-QJ8;127.0.0.1", 0},
        {"reported name of two characters", "AB", false, false, "old&10.0.0.5", info,
         "net;Norvale.AB;127.0.0.1", 0},
        {"reported name differs", "Norvale.RHA-V6585QH", false, true,
         "Norvale.RHA-V6585QH&10.0.0.5", "net;Norvale.RHA-V6585QH;" + sim.address(),
         "net;Norvale.RHA-V6585QH;127.0.0.1", 2},
        {"device already added by hand", "RLU-GJ8Z", true, true, "RLU-GJ8Z&10.0.0.5",
         "net;Norvale.RLU-GJ8Z;" + sim.address(), "net;Norvale.RLU-GJ8Z;127.0.0.1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetStore();
        vonnCommon::setDeviceIsManual(c.manualBefore);
        ASSERT_TRUE(
            sim.addRule(SimRule(kConfigType).once().jsonMerge({{"DeviceName", c.reportedName}})));

        protocolClient client(info);
        ASSERT_TRUE(client.scanInit());
        EXPECT_EQ(vonnCommon::getDeviceIsManual(), c.manualAfter);
        EXPECT_EQ(str(lastDevice()), c.lastDevice);
        EXPECT_EQ(str(client.deviceInfo()), str(c.clientInfo));
        EXPECT_EQ(str(vonnCommon::getDeviceInfo()), c.sharedInfo);
        EXPECT_EQ(client.currentDeviceType(), c.deviceType);
    }
}

TEST_F(ProtocolClientTest, NetworkSetUpAsksTwiceAndFailureRepliesDoNotCount) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    const QString info = QStringLiteral("net;Norvale.RLU-QJ8.SIM0001;") + sim.address();
    const QJsonObject failure{{"ErrorCode", 268}, {"Description", "scan on error"}};

    // One failure reply: the second request brings the configuration.
    ASSERT_TRUE(sim.addRule(SimRule(kConfigType).once().jsonMerge(failure)));
    {
        protocolClient client(info);
        Recorder rec(client);
        EXPECT_TRUE(client.scanInit());
        EXPECT_EQ(sim.receivedFrames(kConfigType).size(), 2);
        EXPECT_EQ(rec.deviceTypes.size(), 1);
    }

    // Two: the set-up fails, drops its session and changes nothing.
    resetStore();
    ASSERT_TRUE(sim.addRule(SimRule(kConfigType).once().jsonMerge(failure)));
    ASSERT_TRUE(sim.addRule(SimRule(kConfigType).once().jsonText("no json")));
    {
        protocolClient client(info);
        Recorder rec(client);
        EXPECT_FALSE(client.scanInit());
        EXPECT_EQ(sim.receivedFrames(kConfigType).size(), 4);
        EXPECT_FALSE(client.hasSession());
        EXPECT_TRUE(rec.deviceTypes.isEmpty());
        EXPECT_EQ(str(lastDevice()), "old&10.0.0.5");
        EXPECT_EQ(str(vonnCommon::getDeviceInfo()), "net;Norvale.Before.1;10.0.0.1");
        EXPECT_FALSE(vonnCommon::getDeviceIsManual());
    }

    // No device at the address: the session stays for the next try.
    {
        protocolClient client(QStringLiteral("net;Norvale.RLU-QJ8.SIM0001;") + kNobodyAddress);
        Recorder rec(client);
        EXPECT_FALSE(client.scanInit());
        EXPECT_TRUE(client.hasSession());
        EXPECT_TRUE(rec.deviceTypes.isEmpty());
        EXPECT_TRUE(rec.errorCodes.isEmpty());
    }
}

// A USB set-up with an empty device path reaches the device over TCP at the
// address in the transport-word field, so the simulated device can stand in
// for a USB device here.
TEST_F(ProtocolClientTest, UsbSetUpClosesItsSessionOnlyAtTheThirdFailureInARow) {
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << str(sim.errorString());
    const auto opened = [&sim] {
        int count = 0;
        for (const QJsonObject& e : sim.events()) {
            count += e.value("event").toString() == "open" ? 1 : 0;
        }
        return count;
    };

    // Construction reads the configuration; the device type goes out again
    // once the window can hear it.
    protocolClient client(QStringLiteral("scan-winUsb;") + sim.address() + QLatin1Char(';'));
    Recorder rec(client);
    EXPECT_FALSE(client.hasSession());
    EXPECT_EQ(str(client.localDeviceName()), "Norvale.RLU-QJ8.SIM0001");
    EXPECT_EQ(str(vonnCommon::getDeviceInfo()), "scan-winUsb;Norvale.RLU-QJ8.SIM0001;");
    ASSERT_TRUE(spinUntil([&rec] { return !rec.deviceTypes.isEmpty(); }, kResendWaitMs));
    EXPECT_EQ(str(rec.deviceTypes[0].first), "RLU-QJ8");
    EXPECT_EQ(rec.deviceTypes[0].second, 1);
    EXPECT_FALSE(client.isStatusThreadRunning());

    ASSERT_TRUE(sim.addRule(SimRule(kConfigType).jsonMerge({{"ErrorCode", 5}})));
    EXPECT_FALSE(client.scanWinUsbInit());
    EXPECT_TRUE(client.hasSession());
    EXPECT_FALSE(client.scanWinUsbInit());
    EXPECT_TRUE(client.hasSession());
    EXPECT_FALSE(client.scanWinUsbInit());
    EXPECT_FALSE(client.hasSession());
    // The three failing reads shared one connection.
    EXPECT_EQ(opened(), 2);
    ASSERT_EQ(rec.errorCodes.size(), 3);
    EXPECT_EQ(str(rec.errorCodes[2].first), "run");
    EXPECT_EQ(str(rec.errorCodes[2].second), "Failed to get status");

    // A success in between starts the count again.
    ASSERT_TRUE(sim.clearRules());
    EXPECT_TRUE(client.scanWinUsbInit());
    ASSERT_TRUE(sim.addRule(SimRule(kConfigType).jsonMerge({{"ErrorCode", 5}})));
    EXPECT_FALSE(client.scanWinUsbInit());
    EXPECT_FALSE(client.scanWinUsbInit());
    EXPECT_TRUE(client.hasSession());
}

TEST_F(ProtocolClientTest, ConstructionStartsWhatTheConnectionWordAsksFor) {
    struct Case {
        const char* what;
        QString info;
        const char* testMode;
        const char* connectType;
        bool statusThread;
        bool session;
        int deviceType;
    };
    const Case cases[] = {
        {"network device", "net;Norvale.RLU-QJ8.A1;" + kNobodyAddress, "no", "net", true, false, 0},
        {"network device in test mode", "net;Norvale.RLU-QJ8.A1;" + kNobodyAddress, "yes", "net",
         false, false, 0},
        // The USB link does not connect here: its session is kept for a later try.
        {"libusb device", QStringLiteral("linuxUsbKozu;linuxUsbKozu;206d&0295"), "no",
         "linuxUsbKozu", false, true, 4},
#if KOZU_WINDOWS_BUILD
        {"no device", QString(), "no", "not-device-connect", false, false, 0},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetStore();
        vonnCommon::setDeviceTestMode(QString::fromUtf8(c.testMode));
        protocolClient client(c.info);
        EXPECT_EQ(str(client.connectType()), c.connectType);
        EXPECT_EQ(client.isStatusThreadRunning(), c.statusThread);
        EXPECT_EQ(client.hasSession(), c.session);
        EXPECT_EQ(client.currentDeviceType(), c.deviceType);
        EXPECT_EQ(str(client.sessionOptions().join(',')), "no");
    }
}

TEST_F(ProtocolClientTest, TextsFollowTheLanguageReadAtConstruction) {
    vonnCommon::setLanguageShow(QStringLiteral("russian"));
    protocolClient client(QStringLiteral("net;Norvale.RLU-QJ8.A1;") + kNobodyAddress);
    vonnCommon::setLanguageShow(QStringLiteral("english"));
    EXPECT_EQ(str(client.covertDescription(1282, QStringLiteral("continue"))),
              "Продолжить сканирование");
    EXPECT_EQ(str(client.covertDescription(10, QString())), "Код ошибки:10");
    EXPECT_EQ(str(client.languageTexts().strRun), "Работает");
}

#if KOZU_WINDOWS_BUILD
TEST_F(ProtocolClientTest, DeviceChangeSetsTheClientUpForTheNewDevice) {
    protocolClient client{QString()};
    Recorder rec(client);
    EXPECT_EQ(client.currentDeviceType(), 0);

    ASSERT_TRUE(client.init(QStringLiteral("net;Norvale.RLU-HJ85;") + kNobodyAddress));
    EXPECT_EQ(client.dataSendType(), 1);
    EXPECT_EQ(str(client.addressOrUsbType()), str(kNobodyAddress));
    EXPECT_EQ(str(client.deviceModel()), "RLU-HJ85");
    EXPECT_TRUE(client.isStatusThreadRunning());

    const QString path =
        QStringLiteral(R"(\\?\usb#vid_206d&pid_0295#6&1#{20220726-1019-8888-0000-147258142857})");
    ASSERT_TRUE(client.init(QStringLiteral("scan-winUsb;scan-winUsbHandle-usb;") + path));
    EXPECT_EQ(client.dataSendType(), 0);
    EXPECT_EQ(str(client.connectType()), "scan-winUsb");
    EXPECT_EQ(str(client.addressOrUsbType()), "scan-winUsbHandle-usb");
    EXPECT_EQ(str(client.usbDeviceName()), str(path));
    EXPECT_EQ(client.currentDeviceType(), 4);
    // The WinUSB link does not connect here.
    ASSERT_EQ(rec.errorCodes.size(), 1);
    EXPECT_EQ(str(rec.errorCodes[0].first), "disconnect");
    EXPECT_EQ(str(rec.errorCodes[0].second), "Device connection failed");
    // Without a successful USB set-up the type goes out empty.
    ASSERT_TRUE(spinUntil([&rec] { return !rec.deviceTypes.isEmpty(); }, kResendWaitMs));
    EXPECT_EQ(str(rec.deviceTypes[0].first), "");
    EXPECT_EQ(rec.deviceTypes[0].second, 0);
}
#endif

}  // namespace
