/*
 * Opens devices on the device bus as files and runs synchronous reads, writes and control requests
 * on them. An open splits the path into instance id and interface GUID, has the bus find the
 * device, checks sharing against the handles already open on it, and enters a record in a
 * process-wide table keyed by handle. Transfers look the record up under the table's lock, then
 * talk to the device without the lock, holding a shared reference that outlasts a concurrent
 * close. Failures leave their reason in the last-error slot, and successes set it to
 * ERROR_SUCCESS.
 */
#include "win/winfileapi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devicebus/devicebus.h"
#include "win/windevicefile.h"

namespace kozu::platform::win {

namespace {

constexpr char kLocalDevicePrefix[] = "\\\\.\\";
constexpr char kDosDevicePrefix[] = "\\\\?\\";
constexpr std::size_t kPrefixLength = 4;
constexpr std::size_t kBracedGuidLength = 38;
// The pipe number of the device file itself.
constexpr std::uint8_t kFilePipe = 0;

std::atomic<int> readWaitForTesting{0};

// `lock` guards the map. The records are shared, so erasing an entry does not destroy a record
// that a running call still uses.
struct FileTable {
    std::mutex lock;
    std::map<HANDLE, std::shared_ptr<detail::DeviceFile>> files;
};

FileTable& table() {
    static FileTable instance;
    return instance;
}

// Splits a device path into instance id and braced interface GUID.
bool splitDevicePath(const std::string& path, std::string* instanceId, std::string* guid) {
    if (path.compare(0, kPrefixLength, kLocalDevicePrefix) != 0 &&
        path.compare(0, kPrefixLength, kDosDevicePrefix) != 0) {
        return false;
    }
    const std::string rest = path.substr(kPrefixLength);
    // The last '#' marks off the GUID, because the instance id may hold '#' of its own:
    // "\\.\USB#VID_0001#7#{...}" gives the id "USB\VID_0001\7" and the braced GUID. An empty id or
    // a GUID part that is not 38 characters long is refused, and the outputs are then left
    // untouched.
    const std::size_t hash = rest.rfind('#');
    if (hash == std::string::npos || hash == 0 || rest.size() - hash - 1 != kBracedGuidLength) {
        return false;
    }
    *guid = rest.substr(hash + 1);
    *instanceId = rest.substr(0, hash);
    std::replace(instanceId->begin(), instanceId->end(), '#', '\\');
    return true;
}

// The share bits an access needs from every other opener.
DWORD sharesNeededFor(DWORD access) {
    DWORD needed = 0;
    if (access & GENERIC_READ) {
        needed |= FILE_SHARE_READ;
    }
    if (access & GENERIC_WRITE) {
        needed |= FILE_SHARE_WRITE;
    }
    return needed;
}

// The check runs both ways: the earlier opener must share what the new one wants to do, and the
// new one must share what the earlier one already does. If the earlier open shares reading only, a
// new open for reading and writing needs both share bits, finds just FILE_SHARE_READ and is
// refused. An open with neither access bit needs nothing from others.
bool sharingAllows(const detail::DeviceFile& open, DWORD access, DWORD share) {
    const DWORD neededFromOpen = sharesNeededFor(access);
    const DWORD neededFromNew = sharesNeededFor(open.access);
    return (open.share & neededFromOpen) == neededFromOpen &&
           (share & neededFromNew) == neededFromNew;
}

// UTF-32 (wchar_t here) to UTF-8.
std::string toUtf8(const WCHAR* text) {
    std::string out;
    for (; *text != 0; ++text) {
        const auto c = static_cast<std::uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte takes the high bits and each following byte six more: U+00E9 gives
            // 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

int deviceFileReadWaitMs() {
    const int testing = readWaitForTesting.load();
    return testing > 0 ? testing : kDeviceFileReadWaitMs;
}

void setDeviceFileReadWaitForTesting(int ms) {
    readWaitForTesting = ms;
}

namespace detail {

// The lock covers only the lookup. The returned reference keeps the record alive afterwards, so a
// caller can block on the device without holding up other handles.
std::shared_ptr<DeviceFile> deviceFileOf(HANDLE handle) {
    FileTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto it = t.files.find(handle);
    return it != t.files.end() ? it->second : nullptr;
}

ReadOutcome readWaiting(const DeviceFile& file, std::uint8_t pipe, std::uint8_t* buffer,
                        std::size_t max, int waitMs, const std::atomic<bool>* stop,
                        std::size_t* got) {
    using Clock = std::chrono::steady_clock;
    *got = 0;
    if (!file.link) {
        return ReadOutcome::Failed;
    }
    const auto start = Clock::now();
    while (true) {
        // Presence is tested first, so a device that has left is reported as gone even when the
        // stop flag is set or the time is up. The tests repeat before each slice, so a removal or
        // a stop is noticed between slices rather than after the whole wait.
        if (!bus::DeviceBus::instance().present(file.device)) {
            return ReadOutcome::DeviceGone;
        }
        if (stop != nullptr && stop->load()) {
            return ReadOutcome::Stopped;
        }
        int slice = kReadSliceMs;
        if (waitMs > 0) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (waited >= waitMs) {
                return ReadOutcome::TimedOut;
            }
            // The last slice shrinks to what is left of the limit: with `waitMs` 50 the slices are
            // about 20, 20 and 10 ms.
            slice = static_cast<int>(std::min<long long>(slice, waitMs - waited));
        }
        const std::int64_t n = file.link->read(pipe, buffer, max, slice);
        if (n < 0) {
            // A negative count does not tell why the link failed; asking the bus again separates a
            // removed device from other failures.
            return bus::DeviceBus::instance().present(file.device) ? ReadOutcome::Failed
                                                                   : ReadOutcome::DeviceGone;
        }
        // Zero means nothing came in this slice, so the loop goes round again; only a positive
        // count ends it with data.
        if (n > 0) {
            *got = static_cast<std::size_t>(n);
            return ReadOutcome::Data;
        }
    }
}

DWORD errorOf(ReadOutcome outcome) {
    switch (outcome) {
        case ReadOutcome::Data:
            return ERROR_SUCCESS;
        case ReadOutcome::TimedOut:
            return ERROR_SEM_TIMEOUT;
        case ReadOutcome::DeviceGone:
            return ERROR_DEVICE_NOT_CONNECTED;
        case ReadOutcome::Stopped:
            return ERROR_INVALID_HANDLE;
        case ReadOutcome::Failed:
            break;
    }
    return ERROR_GEN_FAILURE;
}

}  // namespace detail

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    (void)securityAttributes;
    (void)templateFile;
    if (fileName == nullptr || creationDisposition != OPEN_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string instanceId;
    std::string guid;
    if (!splitDevicePath(fileName, &instanceId, &guid)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bus::DeviceBus& deviceBus = bus::DeviceBus::instance();
    bus::DeviceRef device = 0;
    switch (deviceBus.open(instanceId, guid, &device)) {
        case bus::DeviceBus::OpenResult::NotFound:
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        case bus::DeviceBus::OpenResult::Refused:
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        case bus::DeviceBus::OpenResult::Opened:
            break;
    }
    auto file = std::make_shared<detail::DeviceFile>();
    file->device = device;
    file->access = desiredAccess;
    file->share = shareMode;
    file->flags = flagsAndAttributes;
    const HANDLE handle = newHandleValue();
    {
        FileTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        // The check and the insertion share one hold of the lock; otherwise two conflicting opens
        // could both pass before either was in the table. Only records of the same device count.
        for (const auto& entry : t.files) {
            if (entry.second->device == device &&
                !sharingAllows(*entry.second, desiredAccess, shareMode)) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return INVALID_HANDLE_VALUE;
            }
        }
        t.files.emplace(handle, file);
    }
    // The link is made outside the table's lock: a device may take its time
    // to answer. Until then reads and writes on the handle fail.
    std::shared_ptr<bus::DataLink> link = deviceBus.openDataLink(device);
    {
        FileTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        file->link = std::move(link);
    }
    // A null link still counts as a successful open: such a handle can send control requests,
    // while ReadFile and WriteFile answer ERROR_NOT_SUPPORTED.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HANDLE CreateFileW(const WCHAR* fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(toUtf8(fileName).c_str(), desiredAccess, shareMode, securityAttributes,
                       creationDisposition, flagsAndAttributes, templateFile);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
              OVERLAPPED* overlapped) {
    if (overlapped != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFalse;
    }
    if (bytesRead == nullptr || (buffer == nullptr && bytesToRead != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    *bytesRead = 0;
    const std::shared_ptr<detail::DeviceFile> open = detail::deviceFileOf(file);
    if (!open) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
    }
    if ((open->access & GENERIC_READ) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return kFalse;
    }
    if (!open->link) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFalse;
    }
    std::size_t got = 0;
    // No stop flag is passed, so closing the handle on another thread does not by itself end this
    // wait; data, the time limit, a failure or the device's removal does.
    const detail::ReadOutcome outcome =
        detail::readWaiting(*open, kFilePipe, static_cast<std::uint8_t*>(buffer), bytesToRead,
                            deviceFileReadWaitMs(), nullptr, &got);
    if (outcome != detail::ReadOutcome::Data) {
        SetLastError(detail::errorOf(outcome));
        return kFalse;
    }
    *bytesRead = static_cast<DWORD>(got);
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               OVERLAPPED* overlapped) {
    if (overlapped != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFalse;
    }
    if (bytesWritten == nullptr || (buffer == nullptr && bytesToWrite != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    *bytesWritten = 0;
    const std::shared_ptr<detail::DeviceFile> open = detail::deviceFileOf(file);
    if (!open) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
    }
    if ((open->access & GENERIC_WRITE) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return kFalse;
    }
    if (!open->link) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFalse;
    }
    if (!bus::DeviceBus::instance().present(open->device)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return kFalse;
    }
    // There is a single attempt: if the device takes fewer bytes than offered, even none, the call
    // still succeeds, so the caller must compare the counts.
    const std::int64_t taken =
        open->link->write(kFilePipe, static_cast<const std::uint8_t*>(buffer), bytesToWrite);
    if (taken < 0) {
        SetLastError(bus::DeviceBus::instance().present(open->device) ? ERROR_GEN_FAILURE
                                                                      : ERROR_DEVICE_NOT_CONNECTED);
        return kFalse;
    }
    *bytesWritten = static_cast<DWORD>(taken);
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, void* inBuffer, DWORD inBufferSize,
                     void* outBuffer, DWORD outBufferSize, DWORD* bytesReturned,
                     OVERLAPPED* overlapped) {
    if (overlapped != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFalse;
    }
    if ((inBuffer == nullptr && inBufferSize != 0) ||
        (outBuffer == nullptr && outBufferSize != 0) || bytesReturned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    // Neither the access bits nor the link are consulted here, so a handle opened with no access
    // and no data path can still send requests.
    const std::shared_ptr<detail::DeviceFile> open = detail::deviceFileOf(device);
    if (!open) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
    }
    *bytesReturned = 0;
    const auto* in = static_cast<const std::uint8_t*>(inBuffer);
    const std::vector<std::uint8_t> input(in, in + inBufferSize);
    const auto reply = bus::DeviceBus::instance().control(open->device, ioControlCode, input);
    if (!reply) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return kFalse;
    }
    if (!reply->ok) {
        SetLastError(ERROR_GEN_FAILURE);
        return kFalse;
    }
    // A 64-byte reply for a 16-byte buffer copies 16 bytes and reports 16. At zero the copy is
    // skipped, because `outBuffer` may then be null and memcpy must not be given a null pointer.
    const std::size_t count = std::min<std::size_t>(reply->data.size(), outBufferSize);
    if (count != 0) {
        std::memcpy(outBuffer, reply->data.data(), count);
    }
    *bytesReturned = static_cast<DWORD>(count);
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL CloseHandle(HANDLE object) {
    std::shared_ptr<detail::DeviceFile> closed;  // its link ends outside the lock
    {
        FileTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        const auto it = t.files.find(object);
        if (it == t.files.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return kFalse;
        }
        // Moved out before the erase, so dropping the entry does not release the record under the
        // lock. If a read is still running, it holds the last reference and the record ends when
        // that read returns.
        closed = std::move(it->second);
        t.files.erase(it);
    }
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

std::size_t openFileHandleCount() {
    FileTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.files.size();
}

}  // namespace kozu::platform::win
