// The poll thread and its interruptible sleep. Rounds are held and released
// through the device bus, and the pause between rounds is shortened through
// the sleep's seam, so nothing here depends on timing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <climits>
#include <memory>

#include "brelcoretrd.h"
#include "breljetmem.h"
#include "devicebus/usbprinter.h"
#include "monitortestkit.h"

namespace {

namespace bus = kozu::platform::bus;
using monitortest::CleanBus;
using monitortest::DebugCapture;
using monitortest::deviceIdWith;
using monitortest::kPrinterId;
using monitortest::RoundGate;
using monitortest::Sts;
using monitortest::waitForSleepers;

struct Change {
    CbrelStateMap oldStates;
    CbrelStateMap newStates;
};

// Records every brelOnChange on the poll thread itself.
class ChangeLog {
public:
    // Connected without a receiver object, the lambda runs directly on the emitting thread. The
    // test thread reads the list meanwhile, so both sides take the lock.
    explicit ChangeLog(CbrelCoreTrd& thread) {
        QObject::connect(&thread, &CbrelCoreTrd::brelOnChange,
                         [this](CbrelStateMap oldStates, CbrelStateMap newStates) {
                             QMutexLocker guard(&lock_);
                             changes_.push_back({oldStates, newStates});
                         });
    }
    // Returns a copy, so a test can keep an earlier list and compare it with later ones.
    std::vector<Change> changes() const {
        QMutexLocker guard(&lock_);
        return changes_;
    }

private:
    mutable QMutex lock_;
    std::vector<Change> changes_;
};

class MonitorPollThread : public ::testing::Test {
protected:
    void SetUp() override {
        CbrelTrd::clearStopForTests();
        CbrelTrd::setSecondForTests(0);  // no pause between rounds
    }
    // The stop is requested before the gate opens, so a released thread ends at its next sleep
    // instead of running on without pause. The gate must open before wait(), or a held thread
    // would never finish. Stop request and second length outlive the fixture and are put back for
    // later tests.
    void TearDown() override {
        CbrelTrd::wakeSleepers();
        gate.open();
        thread.wait();
        CbrelTrd::clearStopForTests();
        CbrelTrd::setSecondForTests(1000);
    }

    // Lets `rounds` more rounds run to their end: the thread then waits at
    // the start of the next one.
    void runRounds(int rounds) {
        // Needs a round already held, which is why the tests call gate.waitStarted(1) after
        // starting the thread. From 0 started, the wait would return when the last permitted round
        // begins, not when it has ended.
        const int target = gate.started() + rounds;
        gate.permit(rounds);
        gate.waitStarted(target);
    }

    void placePrinter(const Sts& sts) {
        // Plugging in the same ID again replaces what the next round reads, which is how a test
        // changes the status of a printer.
        bus::DeviceBus::instance().plug(bus::usbPrinter(kPrinterId, deviceIdWith(sts, kStsOffset)));
    }

    // Members are destroyed in reverse order: the thread first, then the gate with its hook, and
    // the bus is cleared last.
    CleanBus clean;
    RoundGate gate;
    CbrelCoreTrd thread;
};

// The first collection is compared with an empty map, so finding no printer is not a change, not
// even in the first round.
TEST_F(MonitorPollThread, NoPrinterNoSignal) {
    ChangeLog log(thread);
    DebugCapture debug;
    thread.start();
    gate.waitStarted(1);
    runRounds(3);
    EXPECT_TRUE(log.changes().empty());
    EXPECT_TRUE(debug.startingWith("CbrelCoreTrd::run").isEmpty());
}

TEST_F(MonitorPollThread, ChangesAreSentWithOldAndNewStates) {
    Sts sts;
    sts.job = 1;
    sts.crum = 0x18;
    sts.drum = 7500;
    placePrinter(sts);
    bus::attachPrintQueue(bus::DeviceBus::instance(), kPrinterId, "Front desk", 1);

    ChangeLog log(thread);
    DebugCapture debug;
    thread.start();
    gate.waitStarted(1);

    runRounds(1);  // cycle 0: the printer is new
    // The thread is held at the start of the next round, so the list cannot grow while it is
    // examined.
    auto changes = log.changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].oldStates.isEmpty());
    ASSERT_EQ(changes[0].newStates.keys(), QStringList{kPrinterId});
    EXPECT_TRUE(changes[0].newStates.first().online);
    EXPECT_EQ(changes[0].newStates.first().tonerPercent, 75);

    runRounds(3);  // cycles 1 to 3: nothing changes
    EXPECT_EQ(log.changes().size(), 1u);

    sts.drum = 500;  // cycle 4: the toner runs low
    placePrinter(sts);
    runRounds(1);
    changes = log.changes();
    ASSERT_EQ(changes.size(), 2u);
    // The old states of a change must be the new states of the one before it, even with unchanged
    // rounds in between.
    EXPECT_TRUE(statesEqual(changes[1].oldStates, changes[0].newStates));
    // The percentage follows the drum field in hundredths: 500 gives 5, as 7500 gave 75 above.
    EXPECT_EQ(changes[1].newStates.first().tonerPercent, 5);
    EXPECT_EQ(changes[1].newStates.first().pex, 0x20000002);

    bus::DeviceBus::instance().unplug(kPrinterId);  // cycle 5: gone
    runRounds(1);
    changes = log.changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(statesEqual(changes[2].oldStates, changes[1].newStates));
    EXPECT_TRUE(changes[2].newStates.isEmpty());

    // One debug line per change, with the cycle number, which counts every
    // cycle.
    const QStringList lines = debug.startingWith("CbrelCoreTrd::run");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" 0"));
    EXPECT_TRUE(lines[1].endsWith(" 4"));
    EXPECT_TRUE(lines[2].endsWith(" 5"));
}

TEST_F(MonitorPollThread, OnlineToOfflineIsAChange) {
    Sts sts;
    sts.job = 1;
    placePrinter(sts);
    bus::attachPrintQueue(bus::DeviceBus::instance(), kPrinterId, "Q", 1);
    ChangeLog log(thread);
    thread.start();
    gate.waitStarted(1);
    runRounds(1);
    // An empty reply to every control request makes the printer count as offline although it is
    // still plugged in. Unlike after an unplug, its entry stays in the map and keeps the queue
    // name.
    bus::DeviceBus::instance().setControlHandler(
        kPrinterId,
        [](std::uint32_t, const std::vector<std::uint8_t>&) { return bus::ControlReply{}; });
    runRounds(1);
    const auto changes = log.changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].newStates.first().online);
    EXPECT_FALSE(changes[1].newStates.first().online);
    EXPECT_EQ(changes[1].newStates.first().queueName, "Q");
}

TEST_F(MonitorPollThread, ChangesCrossToTheGuiThreadByValue) {
    // Qt can queue a signal between threads only if it knows the argument types by name, so the
    // map type is registered before connecting.
    registerStateMapType();
    QObject receiver;
    std::vector<CbrelStateMap> received;
    // Naming a receiver that lives on this thread makes Qt queue the call, since the signal is
    // emitted on the poll thread. Without it the lambda would run there.
    QObject::connect(&thread, &CbrelCoreTrd::brelOnChange, &receiver,
                     [&](CbrelStateMap, CbrelStateMap newStates) {
                         EXPECT_EQ(QThread::currentThread(), receiver.thread());
                         received.push_back(newStates);
                     });
    Sts sts;
    sts.job = 1;
    placePrinter(sts);
    thread.start();
    gate.waitStarted(1);
    runRounds(1);
    EXPECT_TRUE(received.empty()) << "queued until the GUI thread takes its events";
    // Delivers the queued call on the current thread, where the check inside the lambda expects
    // it.
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].keys(), QStringList{kPrinterId});
}

TEST_F(MonitorPollThread, StoppingDuringTheSleepEndsTheThread) {
    CbrelTrd::setSecondForTests(ULONG_MAX);  // the pause ends only when woken
    // An open gate still counts the rounds, so the check at the end can prove that only one took
    // place.
    gate.open();
    thread.start();
    waitForSleepers(1);
    CbrelTrd::wakeSleepers();
    thread.wait();
    EXPECT_TRUE(thread.isFinished());
    EXPECT_EQ(gate.started(), 1) << "no further round after the stop";
}

TEST_F(MonitorPollThread, StoppingDuringACollectionEndsAfterIt) {
    CbrelTrd::setSecondForTests(ULONG_MAX);
    thread.start();
    gate.waitStarted(1);  // the first collection is held
    // No thread is asleep yet, so the request must be remembered until the sleep begins. If it
    // were lost, the pause would not run out and wait() would hang.
    CbrelTrd::wakeSleepers();
    gate.open();
    thread.wait();  // no pause: the sleep after this cycle returns at once
    EXPECT_TRUE(thread.isFinished());
    EXPECT_EQ(gate.started(), 1);
}

// --- The sleep itself --------------------------------------------------------

class MonitorSleep : public ::testing::Test {
protected:
    void SetUp() override { CbrelTrd::clearStopForTests(); }
    void TearDown() override {
        CbrelTrd::clearStopForTests();
        CbrelTrd::setSecondForTests(1000);
    }
};

TEST_F(MonitorSleep, RunsOutWhenNotWoken) {
    CbrelTrd::setSecondForTests(1);
    // False means the time ran out and true means a stop was requested. A length of zero also
    // counts as running out.
    EXPECT_FALSE(CbrelTrd::sleepSeconds(1));
    EXPECT_FALSE(CbrelTrd::sleepSeconds(0));
}

TEST_F(MonitorSleep, WakingEndsEverySleeperAndTheStopHolds) {
    CbrelTrd::setSecondForTests(ULONG_MAX);
    constexpr int kSleepers = 3;
    std::vector<std::unique_ptr<QThread>> sleepers;
    std::atomic<int> woken{0};
    for (int i = 0; i < kSleepers; ++i) {
        // Only sleepers that report a stop are counted, so a sleep that merely ran out would leave
        // the total below three.
        sleepers.emplace_back(QThread::create([&woken] {
            if (CbrelTrd::sleepSeconds(1)) {
                ++woken;
            }
        }));
        sleepers.back()->start();
    }
    // All three must be asleep before the wake, or a late one would only show that a stop already
    // made is noticed.
    waitForSleepers(kSleepers);
    CbrelTrd::wakeSleepers();
    for (auto& sleeper : sleepers) {
        // Each thread must have finished before its QThread object is destroyed, and before the
        // counter is read.
        sleeper->wait();
    }
    EXPECT_EQ(woken, kSleepers);
    EXPECT_TRUE(CbrelTrd::sleepSeconds(1)) << "a stop already requested returns at once";
    // The count is back at zero even after the call that returned at once.
    EXPECT_EQ(CbrelTrd::sleepersForTests(), 0);
}

}  // namespace
