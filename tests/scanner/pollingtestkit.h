// Shared pieces of the status polling and cancel tests: a bounded spin of
// the event loop, a task on the global thread pool, frames the simulated
// device received, and the settings store as start-up leaves it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

#include "common/vonncommon.h"
#include "kozumfpparams.h"
#include "kozumfpscantiming.h"
#include "kozuscanconst.h"
#include "protocol/appconfig.h"
#include "simdevice.h"

namespace pollingtest {

constexpr quint16 kConfigType = 4;
constexpr quint16 kStateType = 6;
constexpr quint16 kScanStartType = 0x0300;
constexpr quint16 kScanCancelType = 0x0304;
// Longest a test waits for something that should come at once or within a
// few short polling periods; far below the wait bound of the client.
constexpr int kEventWaitMs = 15000;

inline std::string str(const QString& text) {
    return text.toStdString();
}

// Runs the event loop until the condition holds or the time is up.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = kEventWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs)) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for about this long.
inline void spinFor(int ms) {
    spinUntil([] { return false; }, ms);
}

// A job on the global thread pool, as the scan and cancel tasks run; the
// test thread keeps its event loop running while it waits.
template <typename T>
class PoolTask {
public:
    explicit PoolTask(std::function<T()> job) : m_state(std::make_shared<State>()) {
        auto state = m_state;
        QThreadPool::globalInstance()->start([state, job] {
            state->value = job();
            state->done = true;
        });
    }
    // The job uses the test's objects: a test that failed early still waits
    // for it before they go.
    ~PoolTask() {
        while (!m_state->done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
    }
    PoolTask(const PoolTask&) = delete;
    PoolTask& operator=(const PoolTask&) = delete;
    bool wait(int timeoutMs = kEventWaitMs) const {
        return spinUntil([this] { return m_state->done.load(); }, timeoutMs);
    }
    bool done() const { return m_state->done; }
    T result() const { return m_state->value; }

private:
    struct State {
        std::atomic<bool> done{false};
        T value{};
    };
    std::shared_ptr<State> m_state;
};

// Frames of one type the device received.
inline int framesOf(const kozutest::SimDevice& sim, quint16 type) {
    return sim.receivedFrames(type).size();
}

inline int eventsNamed(const kozutest::SimDevice& sim, const char* name) {
    int count = 0;
    for (const QJsonObject& e : sim.events()) {
        count += e.value("event").toString() == QLatin1String(name) ? 1 : 0;
    }
    return count;
}

// The library's waits between the state queries of a scan, a few
// milliseconds while it lives.
class ShortScanWaits {
public:
    static constexpr int kWaitMs = 10;
    ShortScanWaits() { kozu::scantiming::setWaitsForTesting(kWaitMs, kWaitMs); }
    ~ShortScanWaits() { kozu::scantiming::setWaitsForTesting(-1, -1); }
    ShortScanWaits(const ShortScanWaits&) = delete;
    ShortScanWaits& operator=(const ShortScanWaits&) = delete;
};

// A platen scan of one small page as JPEG.
inline KozuMfpScanStartParam scanParam() {
    KozuMfpScanStartParam param;
    param.ClientVersion = QStringLiteral("host@vonn_6.1.59");
    param.ColorMode = QStringLiteral("fullcolor");
    param.OriginalSource = QStringLiteral("platen");
    param.OriginalSize = QStringLiteral("a5");
    param.Resolution = 100;
    param.ExposureMode = QStringLiteral("text");
    param.DuplexMode = QStringLiteral("simplex");
    param.Compression = QStringLiteral("none");
    param.CompressionRatio = QStringLiteral("low");
    param.Rotation = QStringLiteral("rot_off");
    param.FileFormat = QStringLiteral("jpeg");
    param.FileName = QStringLiteral("page");
    return param;
}

// The settings store as start-up leaves it, with its ini file at `iniPath`.
inline void resetStore(const QString& iniPath, const char* testMode = "no") {
    {
        AppConfig config(iniPath);
        config.iniConfInit(false, false);
    }
    vonnCommon::setCfgFilePath(iniPath);
    vonnCommon::setLanguageShow(QStringLiteral("english"));
    vonnCommon::setDeviceTestMode(QString::fromLatin1(testMode));
    vonnCommon::setDeviceSleepState(QStringLiteral("yes"));
    vonnCommon::setLogUseSysPath(false);
    vonnCommon::setDeviceIsManual(false);
    vonnCommon::setDeviceName(QString());
    vonnCommon::setScanModeType(QString());
    vonnCommon::setTavik(DEVICE_NAME_MERROW_MODEL_DUPLEX);
    vonnCommon::setPj6MulitiScan(DEVICE_NAME_PJ6_MODEL_DUPLEX);
    vonnCommon::setGq(DEVICE_NAME_GQ_MODEL_DUPLEX);
    vonnCommon::setTavikUsb(DEVICE_NAME_MERROW_WIN_USB);
    vonnCommon::setTavikUsbMultiScan(DEVICE_NAME_MERROW_USB_MULTI_SCAN);
}

}  // namespace pollingtest
