#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devicebus/devicebus.h"

namespace monitortest {

inline constexpr char kPrinterId[] = "USB\\VID_206D&PID_0231\\KZ0001";
inline constexpr char kOtherPrinterId[] = "USB\\VID_206D&PID_0244\\KZ0002";

// Collects Qt's debug messages while it lives.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    QStringList messages() const;
    // The messages that begin with `prefix`.
    QStringList startingWith(const QString& prefix) const;
};

// An STS block as plain hexadecimal, field by field.
struct Sts {
    std::uint16_t job = 0;
    std::uint8_t inprint = 0;
    std::array<std::uint8_t, 10> bytes{};
    std::uint8_t crum = 0;
    std::uint16_t toner = 0;
    std::uint16_t drum = 0;
    std::optional<std::uint32_t> allPages;

    std::string hex() const;
};

// A device ID of the maker's printers with the STS block raised by `offset`.
std::string deviceIdWith(const Sts& sts, std::uint8_t offset, int pxg = 1, int tll = 10,
                         const std::string& model = "RLO-RJ8");

// Holds a program's rounds over the bus: every device list taken on another
// thread than the gate's own waits until the test permits it. Lists taken on
// the gate's thread (button cycles in a window test) pass at once.
class RoundGate {
public:
    RoundGate();   // installs itself as the bus's device-list hook
    ~RoundGate();  // opens and uninstalls

    // Lets `count` more rounds start.
    void permit(int count);
    // Waits until `count` rounds have started in all.
    void waitStarted(int count);
    int started() const;
    // Lets every round through from now on.
    void open();

private:
    void onList();

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::thread::id owner_;
    int started_ = 0;
    int permitted_ = 0;
    bool open_ = false;
};

// Waits until `count` threads sleep in CbrelTrd::sleepSeconds (a poll thread
// between its rounds). Ends only through the condition; a hang is caught by
// the test's time limit.
void waitForSleepers(int count);

// Clears the bus before and after each test.
class CleanBus {
public:
    CleanBus() { kozu::platform::bus::DeviceBus::instance().clear(); }
    ~CleanBus() { kozu::platform::bus::DeviceBus::instance().clear(); }
};

}  // namespace monitortest
