// The heartbeat against the simulated device's heartbeat port, in a thread of
// its own as the main window runs it: what it announces, how it counts
// answers (also split ones), the timeline against a device that never
// answers, an unreachable device, and its stop. Opens sockets: run it inside
// a network namespace of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>

#include <memory>

#include "common/vonncommon.h"
#include "eventwait.h"
#include "simdevice.h"
#include "thtcpheart.h"

namespace heart = kozu::scanner::heart;
using kozutest::SimDevice;
using kozutest::SimRule;

namespace {

constexpr int kWaitMs = 10000;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    return kozutest::waitUntil(done, timeoutMs);
}

using kozutest::settle;

// What the heartbeat reports, in order, with the time since the start.
struct Report {
    QString what;
    qint64 ms;
};

// The heartbeat in its own thread, wired as the main window wires it.
class HeartRun : public QObject {
public:
    HeartRun(const QString& address, const QString& port, const heart::HeartTiming& timing) {
        m_clock.start();
        m_heart = new thTcpHeart(address);
        m_heart->setPort(port);
        m_heart->setTiming(timing);
        connect(m_heart, &thTcpHeart::signalTcpHeartConToSer, this,
                [this](int state) { note(QStringLiteral("con%1").arg(state)); });
        connect(m_heart, &thTcpHeart::signalTcpHeartNotWork, this, [this](bool work, bool show) {
            note(work ? QStringLiteral("work") : show ? QStringLiteral("bad") : "down");
        });
        connect(&m_thread, &QThread::finished, m_heart, &QObject::deleteLater);
        m_heart->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_heart, "connectedToServer", Qt::QueuedConnection);
    }
    ~HeartRun() override { stop(); }

    void stop() {
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(m_heart, "slotStopTcpHeart", Qt::QueuedConnection);
            m_thread.quit();
            EXPECT_TRUE(m_thread.wait(5000));
        }
    }

    QStringList whats() const {
        QStringList out;
        for (const Report& r : reports) {
            out << r.what;
        }
        return out;
    }
    int count(const QString& what) const { return whats().count(what); }
    std::optional<qint64> firstMs(const QString& what) const {
        for (const Report& r : reports) {
            if (r.what == what) {
                return r.ms;
            }
        }
        return std::nullopt;
    }
    QPointer<thTcpHeart> heartObject() const { return m_heart; }

    QVector<Report> reports;

private:
    void note(const QString& what) { reports.append({what, m_clock.elapsed()}); }

    QThread m_thread;
    QPointer<thTcpHeart> m_heart;
    QElapsedTimer m_clock;
};

std::unique_ptr<SimDevice> heartbeatDevice(const QVector<SimRule>& rules = {}) {
    return std::make_unique<SimDevice>(
        SimDevice::kDevicePort, rules,
        QStringList{QStringLiteral("--heart-port"), QString::number(heart::kDevicePort)});
}

heart::HeartTiming shortTiming(int periodMs) {
    heart::HeartTiming timing;
    timing.periodMs = periodMs;
    return timing;
}

// The "ms" of the sim's heartbeat request events.
QVector<qint64> requestTimes(const SimDevice& sim) {
    QVector<qint64> times;
    for (const QJsonObject& frame : sim.receivedFrames(heart::kHeartType)) {
        times << qint64(frame.value("ms").toDouble());
    }
    return times;
}

qint64 openTime(const SimDevice& sim) {
    for (const QJsonObject& event : sim.events()) {
        if (event.value("event").toString() == QLatin1String("open")) {
            return qint64(event.value("ms").toDouble());
        }
    }
    return -1;
}

}  // namespace

TEST(Heartbeat, AnnouncesHostMacAndPortAndStaysUpWhileAnswered) {
    auto sim = heartbeatDevice();
    ASSERT_TRUE(sim->isListening()) << sim->errorString().toStdString();
    HeartRun run(sim->address(), QStringLiteral("40321"), shortTiming(100));

    const auto first = sim->waitForFrame(heart::kHeartType);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value("sendType").toInt(), 0);
    EXPECT_TRUE(first->value("trailerOk").toBool());
    EXPECT_EQ(first->value("fileLength").toInt(), 0);
    const QByteArray expected =
        heart::requestFrame(vonnCommon::getHostName(), vonnCommon::getMac(), "40321");
    EXPECT_EQ(first->value("totalLength").toInt(), expected.size());
    const QJsonObject body =
        QJsonDocument::fromJson(first->value("json").toString().toUtf8()).object();
    EXPECT_EQ(body.value("DeviceName").toString(), vonnCommon::getHostName());
    EXPECT_EQ(body.value("Mac").toString(), vonnCommon::getMac());
    EXPECT_EQ(body.value("PushFilePort").toString(), QStringLiteral("40321"));

    // Answered every time: ten periods pass without a bad report.
    ASSERT_TRUE(sim->waitForFrame(heart::kHeartType, 10));
    settle(150);
    EXPECT_EQ(run.count("bad"), 0) << run.whats().join(',').toStdString();
    EXPECT_GE(run.count("work"), 5);
    EXPECT_EQ(run.whats().mid(0, 2), (QStringList{"con0", "con2"}));
}

TEST(Heartbeat, SplitAnswersStillCount) {
    // Every answer comes in three TCP segments, the last long after the
    // first.
    auto sim = heartbeatDevice({SimRule(heart::kHeartType).split({{3, 30}, {9, 30}})});
    ASSERT_TRUE(sim->isListening()) << sim->errorString().toStdString();
    HeartRun run(sim->address(), QStringLiteral("2000"), shortTiming(120));
    // Without the split answers counting, the fifth tick would end the link.
    ASSERT_TRUE(sim->waitForFrame(heart::kHeartType, 9, kWaitMs));
    settle(200);
    EXPECT_EQ(run.count("bad"), 0) << run.whats().join(',').toStdString();
}

TEST(Heartbeat, SilentDeviceTimelineWithShortTimers) {
    constexpr int kPeriod = 150;
    auto sim = heartbeatDevice({SimRule(heart::kHeartType).silent()});
    ASSERT_TRUE(sim->isListening()) << sim->errorString().toStdString();
    HeartRun run(sim->address(), QStringLiteral("2000"), shortTiming(kPeriod));

    ASSERT_TRUE(waitUntil([&] { return run.count("bad") > 0; }));
    const qint64 connectedMs = *run.firstMs("con2");
    const qint64 badMs = *run.firstMs("bad");
    // Requests at one to four periods, the link bad at the fifth.
    EXPECT_GE(badMs - connectedMs, 5 * kPeriod - 20);
    settle(3 * kPeriod);
    const QVector<qint64> times = requestTimes(*sim);
    ASSERT_EQ(times.size(), 4);
    const qint64 open = openTime(*sim);
    for (int i = 0; i < times.size(); ++i) {
        EXPECT_GE(times.at(i) - open, (i + 1) * kPeriod - 20) << "request " << i + 1;
    }
    EXPECT_EQ(run.count("work"), 0);
    EXPECT_EQ(run.count("bad"), 1);
}

TEST(Heartbeat, SilentDeviceTimelineInRealTime) {
    auto sim = heartbeatDevice({SimRule(heart::kHeartType).silent()});
    ASSERT_TRUE(sim->isListening()) << sim->errorString().toStdString();
    HeartRun run(sim->address(), QStringLiteral("2000"), heart::HeartTiming{});

    ASSERT_TRUE(waitUntil([&] { return run.count("bad") > 0; }, 40000));
    const qint64 connectedMs = *run.firstMs("con2");
    EXPECT_GE(*run.firstMs("bad") - connectedMs, 24800);
    const QVector<qint64> times = requestTimes(*sim);
    ASSERT_EQ(times.size(), 4);
    const qint64 open = openTime(*sim);
    for (int i = 0; i < times.size(); ++i) {
        EXPECT_GE(times.at(i) - open, (i + 1) * 5000 - 200) << "request " << i + 1;
    }
}

TEST(Heartbeat, UnreachableDeviceReportsFailureOnce) {
    // The device listens for scans but not for the heartbeat.
    SimDevice sim;
    ASSERT_TRUE(sim.isListening()) << sim.errorString().toStdString();
    HeartRun run(sim.address(), QStringLiteral("2000"), shortTiming(100));
    ASSERT_TRUE(waitUntil([&] { return run.count("con1") > 0; }));
    settle(300);
    EXPECT_EQ(run.whats(), (QStringList{"con0", "bad", "con1"}));
}

TEST(Heartbeat, StopEndsRequestsWithoutAReportAndTheObjectGoesWithItsThread) {
    auto sim = heartbeatDevice();
    ASSERT_TRUE(sim->isListening()) << sim->errorString().toStdString();
    auto run = std::make_unique<HeartRun>(sim->address(), QStringLiteral("2000"), shortTiming(100));
    ASSERT_TRUE(sim->waitForFrame(heart::kHeartType, 2));
    const QPointer<thTcpHeart> object = run->heartObject();
    run->stop();
    // Reports sent before the stop are still on their way to this thread.
    settle(50);
    const int requests = requestTimes(*sim).size();
    const int reports = run->reports.size();
    settle(400);
    EXPECT_EQ(requestTimes(*sim).size(), requests);
    EXPECT_EQ(run->reports.size(), reports);
    EXPECT_TRUE(object.isNull());
}
