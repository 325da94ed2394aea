/*
 * Serves device lists from snapshots. SetupDiGetClassDevsA asks the device bus once for the ids of
 * the devices with an interface class and files them in a process-wide table under a fresh handle.
 * The later calls look that handle up and read the stored copy. A caller walks the indexes from 0
 * until ERROR_NO_MORE_ITEMS, hands each filled element to SetupDiGetDeviceInstanceIdA for its id,
 * and destroys the set at the end; until then its entry stays in the table. One lock guards the
 * table, and failures are told through the calling thread's last error.
 */
#include "win/winsetupapi.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devicebus/devicebus.h"

namespace kozu::platform::win {

namespace {

struct DeviceInfoSet {
    GUID interfaceClass;
    std::vector<std::string> instanceIds;
};

struct SetTable {
    std::mutex lock;
    std::map<HDEVINFO, DeviceInfoSet> sets;
};

SetTable& table() {
    static SetTable instance;
    return instance;
}

}  // namespace

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, HWND parent,
                              DWORD flags) {
    (void)parent;
    if (classGuid == nullptr || enumerator != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // DIGCF_PRESENT is not tested: the same bus list is used with or without it.
    if ((flags & DIGCF_DEVICEINTERFACE) == 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return INVALID_HANDLE_VALUE;
    }
    // Asked before the table lock is taken, so the bus query does not hold up other sets. An empty
    // list is no failure: it gives a valid set whose enumeration ends at index 0.
    auto ids = bus::DeviceBus::instance().devicesWithInterface(guidToText(*classGuid));
    if (!ids) {
        SetLastError(ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    const HDEVINFO set = newHandleValue();
    SetTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.sets.emplace(set, DeviceInfoSet{*classGuid, std::move(*ids)});
    SetLastError(ERROR_SUCCESS);
    return set;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* data) {
    SetTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto it = t.sets.find(set);
    if (it == t.sets.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
    }
    if (data == nullptr || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return kFalse;
    }
    if (index >= it->second.instanceIds.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return kFalse;
    }
    data->ClassGuid = it->second.interfaceClass;
    // Reserved carries the position to SetupDiGetDeviceInstanceIdA, which finds the id by it.
    // DevInst is the position plus one, so index 0 gives 1.
    data->DevInst = index + 1;
    data->Reserved = index;
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO set, SP_DEVINFO_DATA* data, char* buffer,
                                 DWORD bufferSize, DWORD* requiredSize) {
    SetTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto it = t.sets.find(set);
    if (it == t.sets.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
    }
    // Reserved comes back through the caller's memory, so it is checked against this set's size
    // before it is used as an index.
    if (data == nullptr || data->cbSize != sizeof(SP_DEVINFO_DATA) ||
        data->Reserved >= it->second.instanceIds.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    const std::string& id = it->second.instanceIds[data->Reserved];
    // The terminating NUL counts: a 20-character id needs 21 bytes. The size is reported before
    // the buffer is judged, so a first call with a null buffer can ask for it.
    const DWORD needed = static_cast<DWORD>(id.size() + 1);
    if (requiredSize != nullptr) {
        *requiredSize = needed;
    }
    if (buffer == nullptr || bufferSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return kFalse;
    }
    std::memcpy(buffer, id.c_str(), needed);
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
    SetTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // erase returns 0 for an unknown handle, so destroying a set twice fails the second time.
    if (t.sets.erase(set) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
    }
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

std::size_t openDeviceInfoSetCount() {
    SetTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.sets.size();
}

}  // namespace kozu::platform::win
