#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "devicebus/devicebus.h"
#include "win/wintypes.h"

// What the stand-ins in this folder share about an open device file: the
// device it names, how it was opened and its data link. Not part of the
// interface the programs call.
namespace kozu::platform::win::detail {

struct DeviceFile {
    bus::DeviceRef device = 0;
    DWORD access = 0;
    DWORD share = 0;
    DWORD flags = 0;  // flags and attributes of the open
    // Null when the device has no data path.
    std::shared_ptr<bus::DataLink> link;
};

// The open device file behind a handle of CreateFileA/W, or null.
std::shared_ptr<DeviceFile> deviceFileOf(HANDLE handle);

// Waits of one read are cut into slices this long; between slices the read
// looks whether the device is still on the bus and whether it must stop.
inline constexpr int kReadSliceMs = 20;

enum class ReadOutcome { Data, TimedOut, DeviceGone, Failed, Stopped };

// Reads from the file's link, waiting at most `waitMs` (below 1: without a
// limit) in slices. `stop`, when given, ends the wait once set. The count
// read goes to `got`.
ReadOutcome readWaiting(const DeviceFile& file, std::uint8_t pipe, std::uint8_t* buffer,
                        std::size_t max, int waitMs, const std::atomic<bool>* stop,
                        std::size_t* got);

// The error a failed read or write reports for the outcome.
DWORD errorOf(ReadOutcome outcome);

}  // namespace kozu::platform::win::detail
