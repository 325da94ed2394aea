/*
 * Gives the monitor's tests control over what the printer reports, when the poll thread runs and
 * what it logs. Sts::hex() and deviceIdWith() turn chosen field values into a device ID to plug
 * into the bus. RoundGate blocks foreign threads inside the bus's device-list hook until the test
 * permits the round, with one mutex and one condition variable for all its counters. DebugCapture
 * diverts Qt's messages into a list shared by the process, so only one may live at a time.
 */
#include "monitortestkit.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <cstdio>

#include "breltrd.h"
#include "devicebus/usbprinter.h"

namespace monitortest {

namespace {

QMutex captureLock;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

// Runs on whichever thread logs, hence the lock. Nothing is passed on to the previous handler.
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker guard(&captureLock);
    captured.append(message);
}

}  // namespace

DebugCapture::DebugCapture() {
    QMutexLocker guard(&captureLock);
    captured.clear();
    previousHandler = qInstallMessageHandler(capture);
}

DebugCapture::~DebugCapture() {
    qInstallMessageHandler(previousHandler);
}

QStringList DebugCapture::messages() const {
    QMutexLocker guard(&captureLock);
    return captured;
}

QStringList DebugCapture::startingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& message : messages()) {
        if (message.startsWith(prefix)) {
            found.append(message);
        }
    }
    return found;
}

std::string Sts::hex() const {
    char text[64];
    std::string out;
    // Fixed widths keep each field at its place: 36 digits, or 42 with allPages. A drum of 7500
    // becomes 1D4C, and 1234 pages become 0004D2.
    std::snprintf(text, sizeof text, "%04X%02X", unsigned(job), unsigned(inprint));
    out += text;
    for (std::uint8_t b : bytes) {
        std::snprintf(text, sizeof text, "%02X", unsigned(b));
        out += text;
    }
    std::snprintf(text, sizeof text, "%02X%04X%04X", unsigned(crum), unsigned(toner),
                  unsigned(drum));
    out += text;
    if (allPages) {
        std::snprintf(text, sizeof text, "%06X", unsigned(*allPages));
        out += text;
    }
    return out;
}

std::string deviceIdWith(const Sts& sts, std::uint8_t offset, int pxg, int tll,
                         const std::string& model) {
    return "MFG:Kozu;CMD:PCL;MDL:" + model + ";PXG:" + std::to_string(pxg) +
           ";TLL:" + std::to_string(tll) +
           ";STS:" + kozu::platform::bus::raiseStsBlock(sts.hex(), offset) + ";";
}

RoundGate::RoundGate() : owner_(std::this_thread::get_id()) {
    kozu::platform::bus::DeviceBus::instance().setDeviceListHook([this] { onList(); });
}

RoundGate::~RoundGate() {
    // Threads still held must be let go before the hook is removed.
    open();
    kozu::platform::bus::DeviceBus::instance().setDeviceListHook(nullptr);
}

void RoundGate::onList() {
    if (std::this_thread::get_id() == owner_) {
        return;
    }
    std::unique_lock<std::mutex> guard(lock_);
    // Permits add up over the gate's life: round 3 passes once three have been granted in all.
    // Waiting releases the lock, so permit() and waitStarted() can proceed meanwhile.
    const int me = ++started_;
    changed_.notify_all();
    changed_.wait(guard, [&] { return open_ || permitted_ >= me; });
}

void RoundGate::permit(int count) {
    std::lock_guard<std::mutex> guard(lock_);
    permitted_ += count;
    changed_.notify_all();
}

void RoundGate::waitStarted(int count) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return started_ >= count; });
}

int RoundGate::started() const {
    std::lock_guard<std::mutex> guard(lock_);
    return started_;
}

void RoundGate::open() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    changed_.notify_all();
}

void waitForSleepers(int count) {
    while (CbrelTrd::sleepersForTests() < count) {
        QThread::yieldCurrentThread();
    }
}

}  // namespace monitortest
