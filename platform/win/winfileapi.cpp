#include "win/winfileapi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devicebus/devicebus.h"

namespace kozu::platform::win {

namespace {

constexpr char kLocalDevicePrefix[] = "\\\\.\\";
constexpr char kDosDevicePrefix[] = "\\\\?\\";
constexpr std::size_t kPrefixLength = 4;
constexpr std::size_t kBracedGuidLength = 38;

struct FileTable {
    std::mutex lock;
    std::map<HANDLE, bus::DeviceRef> files;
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
    const std::size_t hash = rest.rfind('#');
    if (hash == std::string::npos || hash == 0 || rest.size() - hash - 1 != kBracedGuidLength) {
        return false;
    }
    *guid = rest.substr(hash + 1);
    *instanceId = rest.substr(0, hash);
    std::replace(instanceId->begin(), instanceId->end(), '#', '\\');
    return true;
}

}  // namespace

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    (void)desiredAccess;
    (void)shareMode;
    (void)securityAttributes;
    (void)flagsAndAttributes;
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
    bus::DeviceRef device = 0;
    switch (bus::DeviceBus::instance().open(instanceId, guid, &device)) {
        case bus::DeviceBus::OpenResult::NotFound:
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        case bus::DeviceBus::OpenResult::Refused:
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        case bus::DeviceBus::OpenResult::Opened:
            break;
    }
    const HANDLE handle = newHandleValue();
    FileTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.files.emplace(handle, device);
    SetLastError(ERROR_SUCCESS);
    return handle;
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
    bus::DeviceRef target = 0;
    {
        FileTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        const auto it = t.files.find(device);
        if (it == t.files.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return kFalse;
        }
        target = it->second;
    }
    *bytesReturned = 0;
    const auto* in = static_cast<const std::uint8_t*>(inBuffer);
    const std::vector<std::uint8_t> input(in, in + inBufferSize);
    const auto reply = bus::DeviceBus::instance().control(target, ioControlCode, input);
    if (!reply) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return kFalse;
    }
    if (!reply->ok) {
        SetLastError(ERROR_GEN_FAILURE);
        return kFalse;
    }
    const std::size_t count = std::min<std::size_t>(reply->data.size(), outBufferSize);
    if (count != 0) {
        std::memcpy(outBuffer, reply->data.data(), count);
    }
    *bytesReturned = static_cast<DWORD>(count);
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL CloseHandle(HANDLE object) {
    FileTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.files.erase(object) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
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
