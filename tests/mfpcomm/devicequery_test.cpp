// Device configuration and state against the simulated device.
#include <gtest/gtest.h>

#include <memory>

#include "sessiontestkit.h"

namespace {

using kozutest::kShortWaitMs;
using kozutest::SimFrame;
using kozutest::SimRule;
using kozutest::SimSession;

// No rule is added to the simulator, so the values checked here come from its standard config
// reply. The second half looks at the other direction, the request as the simulator received it.
TEST(DeviceConfig, SendsItsRecordAndReadsTheDevicesReply) {
    SimSession t;
    ASSERT_TRUE(t.sim.isListening()) << t.sim.errorString().toStdString();
    ASSERT_TRUE(t.session.ConnectDevice());

    // GetDeviceConfig hands back a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<KozuMfpGetConfigResult> config(
        t.session.GetDeviceConfig("all", QString::fromUtf8("主机@vonn_6.1.59")));
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->IsSuccess());
    EXPECT_EQ(config->DeviceName, QString("Norvale.RLU-QJ8.SIM0001"));
    EXPECT_EQ(config->MfpModelType, QString("RLU-QJ8"));
    EXPECT_EQ(config->ServerVersion, QString("V2.3.15"));
    // A record whose reply did not parse holds 0 here, so 1 also shows that the reply was read.
    EXPECT_EQ(config->TraySelect, 1);

    // The JSON is compared as text, which fixes the order of the keys, the missing spaces and the
    // UTF-8 form of the client version.
    const auto frame = t.sim.waitForFrame(KozuMfpMsgConfig);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->value("json").toString(),
              QString::fromUtf8(R"({"Keywords":"all","ClientVersion":"主机@vonn_6.1.59"})"));
}

TEST(DeviceState, SendsItsRecordAndReadsTheDevicesReply) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    // The merged keys replace those of the standard reply. The others, such as DeviceState "RUN"
    // and Tray1CurPages 250, stay as the simulator sends them.
    ASSERT_TRUE(t.sim.addRule(
        SimRule(KozuMfpMsgDeviceState)
            .once()
            .jsonMerge({{"PlatenSource", ""}, {"ScanPages", 346}, {"IsFtpDirOk", "false"}})));

    std::unique_ptr<KozuMfpGetDeviceStateResult> state(t.session.GetDeviceState("", false));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->IsSuccess());
    EXPECT_EQ(state->DeviceState, QString("RUN"));
    // An empty PlatenSource in a parsed reply becomes "unknown". A reply that does not parse
    // leaves the field empty instead.
    EXPECT_EQ(state->PlatenSource, QString("unknown"));
    EXPECT_EQ(state->ScanPages, 346);
    // The reply carries the text "false", not a JSON boolean, and the field still reads true.
    // Converting such text would change this result.
    EXPECT_TRUE(state->IsFtpDirOk);
    EXPECT_TRUE(state->CanDoTask);
    EXPECT_EQ(state->Tray1CurPages, 250);

    const auto frame = t.sim.waitForFrame(KozuMfpMsgDeviceState);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->value("json").toString(),
              QString(R"({"Keywords":"","CheckMachineState":false})"));
}

// Replies of other types (late answers, a failure sentence) come first; both
// operations skip each one, in both builds, and return the record of the
// reply of their own type. Device type 4 is the Tavik family on the network.
TEST(DeviceQuery, SkipsRepliesOfOtherTypesUntilItsOwnArrives) {
    // Both operations run with device types 0 and 4 because the warning printed before a re-read
    // depends on both.
    struct Case {
        quint16 type;
        int deviceType;
        const char* rereadLine;
    } cases[] = {
        {KozuMfpMsgConfig, 0, "only read data"},
        {KozuMfpMsgConfig, 4, "tavik net only read data"},
        {KozuMfpMsgDeviceState, 0, "get state only read data"},
        {KozuMfpMsgDeviceState, 4, "tavik net get state only read data"},
    };
    for (const Case& c : cases) {
        SimSession t(0, c.deviceType);
        ASSERT_TRUE(t.session.ConnectDevice());
        // The first stale reply is always of a type other than the one asked for. For a config
        // request it is 0x8006, the state reply.
        const quint16 other = c.type == KozuMfpMsgConfig ? 0x8006 : 0x8004;
        // Three replies go out ahead of the right one, and the last of them holds a JSON string
        // instead of an object. Right and stale replies both carry DeviceName and DeviceState, so
        // one rule serves both operations.
        ASSERT_TRUE(t.sim.addRule(
            SimRule(c.type)
                .jsonMerge({{"ErrorCode", 0}, {"DeviceName", "right"}, {"DeviceState", "right"}})
                .before(SimFrame(other).jsonMerge(
                    {{"ErrorCode", 3}, {"DeviceName", "stale"}, {"DeviceState", "stale"}}))
                .before(SimFrame(0x8300).jsonMerge({{"TaskId", "old"}}))
                .before(SimFrame(0x8000).jsonText(R"("get file from server not finish")"))));

        // A new capture for each case keeps the line counts below from including the output of an
        // earlier case.
        kozutest::OutputCapture capture;
        // The success check is shared through the base type. The name is copied out first, while
        // the pointer still has the type that declares the field.
        std::unique_ptr<KozuMfpBaseResult> result;
        QString name;
        if (c.type == KozuMfpMsgConfig) {
            auto* config = t.session.GetDeviceConfig("", "v");
            name = config ? config->DeviceName : QString();
            result.reset(config);
        } else {
            auto* state = t.session.GetDeviceState("", true);
            name = state ? state->DeviceState : QString();
            result.reset(state);
        }
        const QString printed = capture.all();
        ASSERT_TRUE(result) << c.type << " " << c.deviceType << "\n" << printed.toStdString();
        EXPECT_EQ(name, QString("right")) << c.type;
        EXPECT_TRUE(result->IsSuccess());
        // One warning before each re-read, one line for each skipped reply
        // (each statement reaches the capture once per logger).
        const QStringList lines = printed.split('\n');
        const QString what = c.type == KozuMfpMsgConfig ? "config" : "state";
        // The message gives types in decimal and without the reply flag 0x8000: 0x8006 appears as
        // 6, 0x8300 as 768 and 0x8000 as 0.
        const QString skipped =
            QString("get %1 type not same send type is %2 recv type is ").arg(what).arg(c.type);
        int skips = 0;
        for (const QString& staleType :
             {QString::number(other - 0x8000), QString("768"), QString("0")}) {
            const int n = lines.filter(skipped + staleType + " json is ").size();
            EXPECT_GT(n, 0) << staleType.toStdString() << "\n" << printed.toStdString();
            skips += n;
        }
        // QStringList::count compares whole lines, so "only read data" does not also count "get
        // state only read data". As both messages repeat once per logger, their totals can be
        // compared directly.
        EXPECT_EQ(lines.count(c.rereadLine), skips) << printed.toStdString();
        EXPECT_EQ(t.sim.receivedFrames().size(), 1);  // re-reads send nothing
    }
}

TEST(DeviceQuery, SilenceGivesNoRecord) {
    for (const quint16 type : {KozuMfpMsgConfig, KozuMfpMsgDeviceState}) {
        SimSession t;
        // The short wait keeps the silent device from holding the test up.
        t.session.setTimeOutMs(kShortWaitMs, 0, 0);
        ASSERT_TRUE(t.session.ConnectDevice());
        ASSERT_TRUE(t.sim.addRule(SimRule(type).silent()));
        kozutest::OutputCapture capture;
        if (type == KozuMfpMsgConfig) {
            // The unique_ptr frees the record should one come back after all, so a failing check
            // does not leak.
            EXPECT_FALSE(
                std::unique_ptr<KozuMfpGetConfigResult>(t.session.GetDeviceConfig("", "")));
            // The text tells this path, where the first read finds nothing, from the one in the
            // next test, where a re-read finds nothing.
            EXPECT_TRUE(capture.all().contains("get device config is null"));
        } else {
            EXPECT_FALSE(
                std::unique_ptr<KozuMfpGetDeviceStateResult>(t.session.GetDeviceState("", true)));
            EXPECT_TRUE(capture.all().contains("get State device state is null"));
        }
    }
}

TEST(DeviceQuery, OnlyRepliesOfAnotherTypeThenSilenceGiveNoRecord) {
    for (const quint16 type : {KozuMfpMsgConfig, KozuMfpMsgDeviceState}) {
        SimSession t;
        t.session.setTimeOutMs(kShortWaitMs, 0, 0);
        ASSERT_TRUE(t.session.ConnectDevice());
        // The Linux build used to read the state from such a reply.
        ASSERT_TRUE(t.sim.addRule(SimRule(type).replyType(0x8300)));
        // The device sends a single reply of type 0x8300. The first read skips it, the re-read
        // meets silence, and the operation gives up with the message of the re-read.
        kozutest::OutputCapture capture;
        if (type == KozuMfpMsgConfig) {
            EXPECT_FALSE(
                std::unique_ptr<KozuMfpGetConfigResult>(t.session.GetDeviceConfig("", "")));
            EXPECT_TRUE(capture.all().contains("read ret null then quit"));
        } else {
            EXPECT_FALSE(
                std::unique_ptr<KozuMfpGetDeviceStateResult>(t.session.GetDeviceState("", true)));
            EXPECT_TRUE(capture.all().contains("get state read ret null then quit"));
        }
    }
}

TEST(DeviceQuery, AnEndlessRunOfOtherRepliesIsCutShort) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    SimRule flood(KozuMfpMsgDeviceState);
    // The reply of the right type follows these 80, so a loop without a limit would reach it and
    // return a record. The skip test above needs three skips to work, so the limit must lie
    // between 3 and 79.
    for (int i = 0; i < 80; ++i) {
        flood.before(SimFrame(0x8300));
    }
    ASSERT_TRUE(t.sim.addRule(flood));
    EXPECT_FALSE(std::unique_ptr<KozuMfpGetDeviceStateResult>(t.session.GetDeviceState("", true)));
}

TEST(DeviceQuery, AReplyThatDoesNotParseIsARecordButNoSuccess) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    // One reply is cut off in the middle of an object and the other is a bare word, so neither is
    // valid JSON.
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgConfig).jsonText("{\"DeviceName\":")));
    ASSERT_TRUE(t.sim.addRule(SimRule(KozuMfpMsgDeviceState).jsonText("busy")));

    std::unique_ptr<KozuMfpGetConfigResult> config(t.session.GetDeviceConfig("", ""));
    ASSERT_TRUE(config);
    // ErrorCode keeps its start value 0, the same value a good reply has. Callers must therefore
    // ask IsSuccess and not look at ErrorCode alone.
    EXPECT_EQ(config->ErrorCode, 0);
    EXPECT_EQ(config->TraySelect, 0);  // start value, not the reply default
    EXPECT_FALSE(config->IsReplyRead());
    EXPECT_FALSE(config->IsSuccess());

    std::unique_ptr<KozuMfpGetDeviceStateResult> state(t.session.GetDeviceState("", true));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->ErrorCode, 0);
    EXPECT_TRUE(state->PlatenSource.isEmpty());
    EXPECT_FALSE(state->IsSuccess());
}

TEST(DeviceQuery, ADeviceErrorIsReadButNoSuccess) {
    SimSession t;
    ASSERT_TRUE(t.session.ConnectDevice());
    ASSERT_TRUE(t.sim.addRule(
        SimRule(KozuMfpMsgDeviceState).jsonMerge({{"ErrorCode", 3}, {"Description", "busy"}})));
    std::unique_ptr<KozuMfpGetDeviceStateResult> state(t.session.GetDeviceState("", true));
    ASSERT_TRUE(state);
    // Success takes both a reply that was read and an ErrorCode of 0. Here the first holds and the
    // second does not, the reverse of the unparsed reply above.
    EXPECT_TRUE(state->IsReplyRead());
    EXPECT_FALSE(state->IsSuccess());
    EXPECT_EQ(state->ErrorCode, 3);
    EXPECT_EQ(state->Description, QString("busy"));
}

}  // namespace
