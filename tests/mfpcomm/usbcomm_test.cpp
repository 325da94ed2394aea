// The libusb device access over a scripted device.
#include <gtest/gtest.h>

#include <QSemaphore>

#include <memory>
#include <thread>

#include "sessiontestkit.h"
#include "usbcomm.h"
#include "usbfakebackend.h"
#include "usbidmatch.h"

namespace {

using kozutest::FakeUsbBackend;
using kozutest::FakeUsbScript;
using Step = FakeUsbScript::Step;
using kozu::usb::DeviceEntry;

constexpr quint16 kVendor = 0x206D;

// The fake backend shares the script with the bench, so a test can change the device's answers
// after UsbComm was made and still read the records after it was destroyed.
struct Bench {
    std::shared_ptr<FakeUsbScript> script = std::make_shared<FakeUsbScript>();
    std::unique_ptr<UsbComm> comm;

    UsbComm& make() {
        comm = std::make_unique<UsbComm>(std::make_unique<FakeUsbBackend>(script));
        return *comm;
    }
    // Opens with the script's default results unless the test changed them, then clears the
    // recorded calls so that a test sees only those it causes itself.
    UsbComm& opened() {
        make();
        EXPECT_TRUE(comm->openUsbDevice(kVendor, 0x0231));
        script->calls.clear();
        return *comm;
    }
};

TEST(UsbIdMatch, TextsAreReadAsAlignedIdsOfAnyCase) {
    struct Case {
        const char* text;
        quint16 id;
        bool names;
    } cases[] = {
        {"0231", 0x0231, true},
        {"02310275", 0x0275, true},
        {"02310275", 0x0231, true},
        {"02310275", 0x3102, false},  // a run across two ids is no id
        {"027A", 0x027a, true},
        {"027a", 0x027A, true},
        {"206D", 0x206d, true},
        {"0232", 0x0231, false},
        {"231", 0x0231, false},
        {"0231027", 0x0275, false},  // a trailing piece is no id
        {"", 0x0231, false},
        // A hexadecimal prefix and blanks are no part of an id.
        {"0x206D", 0x206d, true},
        {"0X206d", 0x206d, true},
        {" 206D ", 0x206d, true},
        {"0x0231 0x0275", 0x0275, true},
        {"0x0231 0x0275", 0x3102, false},
        {"0x206E", 0x206d, false},
        {"x206D", 0x206d, false},  // a lone 'x' is no prefix: the id is off by one
    };
    for (const auto& c : cases) {
        // The id is printed in decimal on failure: 0x0231 shows up as 561.
        EXPECT_EQ(kozu::usb::idListNames(c.text, c.id), c.names) << c.text << " " << c.id;
    }
    // Ids come out in lower case and padded to four digits, the form that the log texts and
    // recorded calls such as "open 206d:0231" are compared with.
    EXPECT_EQ(kozu::usb::idText(0x206D), QString("206d"));
    EXPECT_EQ(kozu::usb::idText(0x31), QString("0031"));
}

TEST(UsbCommSearch, FirstDeviceTheTextsNameInListOrder) {
    Bench b;
    // Each entry ahead of the match is passed over for its own reason: an unreadable descriptor, a
    // foreign vendor, and 3102, which occurs in "02310275" only across two ids. 0275 then wins
    // over 0231 because it comes first in the device list, although the text names 0231 first.
    b.script->devices = {
        {kozu::usb::kErrorIo, 0, 0},
        {kozu::usb::kSuccess, 0x1d6b, 0x0002},
        {kozu::usb::kSuccess, kVendor, 0x3102},
        {kozu::usb::kSuccess, kVendor, 0x0275},
        {kozu::usb::kSuccess, kVendor, 0x0231},
    };
    kozutest::OutputCapture out;
    UsbComm& comm = b.make();
    ASSERT_TRUE(comm.findDstDevice("206D", "02310275"));
    EXPECT_EQ(comm.getVid(), QString("206d"));
    EXPECT_EQ(comm.getPid(), QString("0275"));
    EXPECT_EQ(comm.getVidi(), 0x206d);
    EXPECT_EQ(comm.getPidi(), 0x0275);
    const QString log = out.all();
    EXPECT_TRUE(log.contains("libusb_get_device_descriptor error:")) << log.toStdString();
    EXPECT_TRUE(log.contains("not find dst usb"));
    EXPECT_TRUE(log.contains("find usb vid 206d pid 3102"));
    EXPECT_TRUE(log.contains("find dst usb finish"));
    EXPECT_TRUE(log.contains("VendorID: 0x206d"));
    EXPECT_TRUE(log.contains("ProductID: 0x0275"));
}

TEST(UsbCommSearch, NothingMatchesOrNothingCanBeListed) {
    struct Case {
        const char* what;
        int init;
        int list;
        const char* vid;
        const char* pid;
    } cases[] = {
        {"other product", kozu::usb::kSuccess, kozu::usb::kSuccess, "206D", "0232"},
        {"other vendor", kozu::usb::kSuccess, kozu::usb::kSuccess, "1234", "0231"},
        {"no PID text", kozu::usb::kSuccess, kozu::usb::kSuccess, "206D", ""},
        {"list fails", kozu::usb::kSuccess, kozu::usb::kErrorIo, "206D", "0231"},
        {"no context", kozu::usb::kErrorAccess, kozu::usb::kSuccess, "206D", "0231"},
    };
    for (const auto& c : cases) {
        Bench b;
        b.script->initResult = c.init;
        b.script->listResult = c.list;
        // The same usable device is listed in every case, so a failed search comes from the row's
        // texts or result codes. The fake fills the list even when listResult is an error, so
        // "list fails" also shows that the code counts and not the entries.
        b.script->devices = {{kozu::usb::kSuccess, kVendor, 0x0231}};
        UsbComm& comm = b.make();
        EXPECT_FALSE(comm.findDstDevice(c.vid, c.pid)) << c.what;
        EXPECT_TRUE(comm.getVid().isEmpty()) << c.what;
        EXPECT_EQ(comm.getPidi(), 0) << c.what;
    }
}

// The order of the calls is part of the expectation: the driver is detached before the claim, and
// the interface is released before the driver is attached again. The driver goes back only if this
// open detached it, so after a refused detach the close has no "attach 0".
TEST(UsbCommOpen, ClaimsInterfaceZeroAndGivesItAndTheDriverBack) {
    struct Case {
        const char* what;
        bool openSucceeds;
        // What kernelDriverActive returns: 1 leads to a detach attempt, 0 goes straight to the
        // claim.
        int driverActive;
        int detach;
        int claim;
        bool opened;
        QStringList onOpen;
        QStringList onClose;
    } cases[] = {
        {"driver bound",
         true,
         1,
         kozu::usb::kSuccess,
         kozu::usb::kSuccess,
         true,
         {"open 206d:0231", "detach 0", "claim 0"},
         {"release 0", "attach 0", "close"}},
        {"no driver",
         true,
         0,
         kozu::usb::kSuccess,
         kozu::usb::kSuccess,
         true,
         {"open 206d:0231", "claim 0"},
         {"release 0", "close"}},
        {"detach refused",
         true,
         1,
         kozu::usb::kErrorAccess,
         kozu::usb::kSuccess,
         true,
         {"open 206d:0231", "detach 0", "claim 0"},
         {"release 0", "close"}},
        // A failed claim is a failed open: the driver goes back, the device
        // is closed.
        {"claim refused",
         true,
         1,
         kozu::usb::kSuccess,
         kozu::usb::kErrorBusy,
         false,
         {"open 206d:0231", "detach 0", "claim 0", "attach 0", "close"},
         {}},
        {"cannot open",
         false,
         0,
         kozu::usb::kSuccess,
         kozu::usb::kSuccess,
         false,
         {"open 206d:0231"},
         {}},
    };
    for (const auto& c : cases) {
        Bench b;
        b.script->openSucceeds = c.openSucceeds;
        b.script->driverActive = c.driverActive;
        b.script->detachResult = c.detach;
        b.script->claimResult = c.claim;
        kozutest::OutputCapture out;
        UsbComm& comm = b.make();
        EXPECT_EQ(comm.openUsbDevice(kVendor, 0x0231), c.opened) << c.what;
        EXPECT_EQ(comm.isOpen(), c.opened) << c.what;
        EXPECT_EQ(b.script->calls, c.onOpen)
            << c.what << ": " << b.script->calls.join(", ").toStdString();
        b.script->calls.clear();
        comm.closeUsbDevice();
        // The second close must add nothing, since onClose holds the calls of a single one. After
        // a failed open even the first close stays silent, because the open has already undone its
        // own steps.
        comm.closeUsbDevice();
        EXPECT_EQ(b.script->calls, c.onClose)
            << c.what << ": " << b.script->calls.join(", ").toStdString();
        if (!c.openSucceeds) {
            EXPECT_TRUE(out.all().contains("libusb_open_device_with_vid_pid error."));
        }
        if (c.claim != kozu::usb::kSuccess) {
            EXPECT_TRUE(out.all().contains("libusb_claim_interface err"));
        }
    }
}

TEST(UsbCommOpen, DestructionGivesTheDeviceBackAndEndsTheContext) {
    Bench b;
    b.script->driverActive = 1;
    b.make();
    ASSERT_TRUE(b.comm->openUsbDevice(kVendor, 0x0231));
    b.script->calls.clear();
    // Destroys UsbComm and its backend without an explicit close. The bench keeps its reference to
    // the script, so the records outlive both.
    b.comm.reset();
    EXPECT_EQ(b.script->calls, QStringList({"release 0", "attach 0", "close"}));
    EXPECT_TRUE(b.script->destroyed);
    // The detach during open set this to 0 in the fake, so 1 shows that the attach took place.
    EXPECT_EQ(b.script->driverActive, 1);
}

TEST(UsbCommWrite, ShortTransfersAreCompleted) {
    Bench b;
    UsbComm& comm = b.opened();
    // The device takes 3 bytes, then 4. With the steps used up, the fake takes whatever is
    // offered, here the last 3. Each transfer offers all that is left, which gives the lengths 10,
    // 7 and 3.
    b.script->out = {Step{kozu::usb::kSuccess, {}, 3}, Step{kozu::usb::kSuccess, {}, 4}};
    const QByteArray data("0123456789");
    EXPECT_EQ(comm.sendUsbBulkData(0x01, data.constData(), data.size()), 10);
    EXPECT_EQ(b.script->written, data);
    EXPECT_EQ(b.script->outLengths, std::vector<int>({10, 7, 3}));
    EXPECT_EQ(b.script->outEndpoints, std::vector<int>({0x01, 0x01, 0x01}));
}

TEST(UsbCommWrite, FailuresSendNothingMore) {
    struct Case {
        const char* what;
        std::deque<Step> steps;
        bool open;
        const char* log;
    } cases[] = {
        {"error after a part",
         {Step{kozu::usb::kSuccess, {}, 3}, Step{kozu::usb::kErrorTimeout, {}}},
         true,
         "libusb write error"},
        {"nothing moves",
         {Step{kozu::usb::kSuccess, {}, 0}, Step{kozu::usb::kSuccess, {}, 0},
          Step{kozu::usb::kSuccess, {}, 0}, Step{}},
         true,
         "libusb write moved no data 3 times"},
        {"no device", {}, false, "writedevice handle is null"},
    };
    for (const auto& c : cases) {
        Bench b;
        UsbComm& comm = c.open ? b.opened() : b.make();
        // In "nothing moves" the fourth step would take all 10 bytes, so a write that tried more
        // than three times would return 10 and fail the check.
        b.script->out = c.steps;
        kozutest::OutputCapture out;
        // The result is 0 even in the first case, where 3 bytes had already gone out: a write
        // counts as whole or as failed, and a partial count is not reported.
        EXPECT_EQ(comm.sendUsbBulkData(0x01, "0123456789", 10), 0) << c.what;
        EXPECT_TRUE(out.all().contains(c.log)) << c.what << "\n" << out.all().toStdString();
    }
}

TEST(UsbCommRead, SilentDeviceEndsAtTheTotalReadTime) {
    struct Case {
        int totalMs;  // 0: the default
        int attempts;
    } cases[] = {{0, 13}, {35000, 18}};
    for (const auto& c : cases) {
        Bench b;
        UsbComm& comm = b.opened();
        // The IN queue is empty, so every transfer fails after its full time-out. That time and
        // the 20 ms pauses pass only on the script's clock, so the 26 or 35 seconds take no real
        // waiting.
        comm.setTimeOut(20, 300, c.totalMs);
        kozutest::OutputCapture out;
        EXPECT_TRUE(comm.getUsbBulkData(0x81, 4096).isEmpty());
        // The limit is checked between transfers and does not cut one short. The counts fit
        // transfers of about 2000 ms: 12 of them with 10 pauses make 24200 ms, still under 26000,
        // and the thirteenth goes past it.
        EXPECT_EQ(int(b.script->inLengths.size()), c.attempts);
        // A pause after every failed attempt from the third on.
        EXPECT_EQ(b.script->sleeps, c.attempts - 2);
        const int total = c.totalMs ? c.totalMs : UsbComm::kDefaultTotalReadMs;
        EXPECT_TRUE(out.all().contains(QString("linux usb read over %1ms ").arg(total)));
        EXPECT_TRUE(out.all().contains("linux usb sleep count 3  20 times"));
    }
}

TEST(UsbCommRead, ReturnsTheFirstTransferThatBringsData) {
    Bench b;
    UsbComm& comm = b.opened();
    // A transfer that times out after 10 bytes still delivers them.
    b.script->in = {Step{kozu::usb::kErrorTimeout, "0123456789"}, Step{0, "later"}};
    kozutest::OutputCapture out;
    // The bytes count, not the result code: data that arrives with a time-out is returned at once.
    // One call gives one transfer's data, so "later" is not appended.
    EXPECT_EQ(comm.getUsbBulkData(0x81, 4096), QByteArray("0123456789"));
    EXPECT_TRUE(out.all().contains("libusb read fail but ret len is 10 retry is 1"));

    // An empty success is no failure: next attempt at once, no pause.
    b.script->in = {Step{}, Step{}, Step{}, Step{0, "abc"}, Step{0, "def"}};
    b.script->inLengths.clear();
    // Three empty successes are passed over and the fourth transfer ends the read, which leaves
    // "def" in the queue.
    EXPECT_EQ(comm.getUsbBulkData(0x81, 4096), QByteArray("abc"));
    EXPECT_EQ(b.script->inLengths.size(), 4u);
    // The counter is not reset between the two reads, so neither of them paused.
    EXPECT_EQ(b.script->sleeps, 0);
    EXPECT_EQ(b.script->inEndpoints.back(), 0x81);
}

TEST(UsbCommRead, ExitRequestEndsTheWaitAndEveryLaterOne) {
    Bench b;
    UsbComm& comm = b.opened();
    // Sets the exit flag from within the third transfer, which then still times out. The read has
    // to notice the flag right after it, hence exactly three recorded lengths.
    b.script->onInTransfer = [&comm](int attempt) {
        if (attempt == 3) {
            comm.setClientExit(true);
        }
    };
    kozutest::OutputCapture out;
    EXPECT_TRUE(comm.getUsbBulkData(0x81, 4096).isEmpty());
    EXPECT_EQ(b.script->inLengths.size(), 3u);
    EXPECT_TRUE(out.all().contains("linux usb is deteach then exit"));
    EXPECT_TRUE(out.all().contains("set client exit is true"));

    // The flag stays set. The fake's transfer number runs on across reads, so the hook's attempt 3
    // does not come round again, and the single attempt that follows is due to the earlier request
    // alone.
    b.script->inLengths.clear();
    EXPECT_TRUE(comm.getUsbBulkData(0x81, 4096).isEmpty());
    EXPECT_EQ(b.script->inLengths.size(), 1u);
    // Data that is there is still read.
    b.script->in = {Step{0, "abc"}};
    // The flag is looked at only after a transfer has brought nothing, so a device that still has
    // data can be read to the end.
    EXPECT_EQ(comm.getUsbBulkData(0x81, 4096), QByteArray("abc"));
}

TEST(UsbCommRead, ExitRequestFromAnotherThread) {
    Bench b;
    UsbComm& comm = b.opened();
    // The two semaphores fix the order: the other thread waits until the first transfer is
    // running, and that transfer waits until the flag is set. Without them the number of attempts
    // would depend on thread timing.
    QSemaphore started;
    QSemaphore exitSet;
    b.script->onInTransfer = [&](int attempt) {
        if (attempt == 1) {
            started.release();
            // The reading thread is blocked inside the backend here, so setClientExit must return
            // while a read is in progress. If it waited for the read to finish, both threads would
            // hang.
            exitSet.acquire();
        }
    };
    std::thread other([&] {
        started.acquire();
        comm.setClientExit(true);
        exitSet.release();
    });
    EXPECT_TRUE(comm.getUsbBulkData(0x81, 4096).isEmpty());
    // The thread uses the semaphores and comm by reference, so it has to end before they go out of
    // scope.
    other.join();
    EXPECT_EQ(b.script->inLengths.size(), 1u);
}

TEST(UsbCommRead, LengthsAtTheEdges) {
    Bench b;
    UsbComm& comm = b.opened();
    kozutest::OutputCapture out;
    EXPECT_TRUE(comm.getUsbBulkData(0x81, 0).isEmpty());
    // A length of 0 still reaches the device as one transfer, but the read ends after it and does
    // not retry until the total read time is over.
    EXPECT_EQ(b.script->inLengths, std::vector<int>({0}));
    EXPECT_TRUE(out.all().contains("libusb read len ==pos 0 0"));

    // Whatever a caller asks, one read never takes more than the cap.
    b.script->in = {Step{0, "x"}};
    // 0x7fffffff is the largest int. The backend must see kMaxReadLength in its place, while the
    // one byte that arrives is returned as usual.
    EXPECT_EQ(comm.getUsbBulkData(0x81, 0x7fffffff), QByteArray("x"));
    EXPECT_EQ(b.script->inLengths.back(), UsbComm::kMaxReadLength);

    // A second bench whose device was never opened: the read returns empty before any transfer
    // reaches the backend.
    Bench closed;
    UsbComm& none = closed.make();
    EXPECT_TRUE(none.getUsbBulkData(0x81, 4096).isEmpty());
    EXPECT_TRUE(closed.script->inLengths.empty());
    EXPECT_TRUE(out.all().contains("read hanle already del ret"));
}

TEST(UsbCommRead, TimeOutSettings) {
    Bench b;
    UsbComm& comm = b.make();
    EXPECT_EQ(comm.sleepTimeMs(), 20);
    EXPECT_EQ(comm.totalReadTimeMs(), 26000);
    kozutest::OutputCapture out;
    // A total of 0 keeps the 26000 ms in force and writes no log line, while the pause in the
    // first argument still takes effect. The later call with 35000 changes the total and logs it.
    comm.setTimeOut(50, 300, 0);
    EXPECT_EQ(comm.sleepTimeMs(), 50);
    EXPECT_EQ(comm.totalReadTimeMs(), 26000);
    EXPECT_FALSE(out.all().contains("linux usb elapsedTime"));
    comm.setTimeOut(20, 300, 35000);
    EXPECT_EQ(comm.totalReadTimeMs(), 35000);
    EXPECT_TRUE(out.all().contains("linux usb elapsedTime is 35000"));
    // The return value says that the call was accepted; it does not echo the flag, which is false
    // here.
    EXPECT_TRUE(comm.setClientExit(false));
}

}  // namespace
