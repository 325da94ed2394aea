/*
 * Keeps a process-wide list of device-notification registrations that tests can inspect, clear or
 * make fail. Registering checks flags, pointers and filter in that order, then adds an entry under
 * a new handle; unregistering removes the entry by that handle. One mutex guards both the list and
 * the error that tests can set.
 */
#include "win/windevicechange.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kozu::platform::win {

namespace {

std::mutex registrationsLock;
std::vector<DeviceNotifyRegistration> registrations;
DWORD registrationFailure = ERROR_SUCCESS;

}  // namespace

bool sameGuid(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::equal(std::begin(a.Data4), std::end(a.Data4), std::begin(b.Data4));
}

HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, const void* filter, DWORD flags) {
    if (flags != DEVICE_NOTIFY_WINDOW_HANDLE) {
        SetLastError(ERROR_INVALID_FLAGS);
        return nullptr;
    }
    if (!recipient || !filter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DEV_BROADCAST_DEVICEINTERFACE_W record;
    std::memcpy(&record, filter, sizeof record);
    if (record.dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        record.dbcc_size < kDbtInterfaceFilterSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(registrationsLock);
    // Checked after the arguments, so an invalid call reports its own error even while a failure
    // is set.
    if (registrationFailure != ERROR_SUCCESS) {
        SetLastError(registrationFailure);
        return nullptr;
    }
    const HDEVNOTIFY handle = newHandleValue();
    // Earlier entries are not searched, so registering the same recipient and class twice adds two
    // entries, each to be removed separately.
    registrations.push_back({handle, recipient, record.dbcc_classguid});
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle) {
    std::lock_guard<std::mutex> guard(registrationsLock);
    const auto found =
        std::find_if(registrations.begin(), registrations.end(),
                     [handle](const DeviceNotifyRegistration& r) { return r.handle == handle; });
    // A handle that was already removed is no longer in the list, so a second call with it fails.
    if (found == registrations.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
    }
    registrations.erase(found);
    return kTrue;
}

// Returns a copy, so the caller can walk it without the lock while registrations change.
std::vector<DeviceNotifyRegistration> deviceNotifyRegistrations() {
    std::lock_guard<std::mutex> guard(registrationsLock);
    return registrations;
}

// Leaves a failure set by failDeviceNotifyRegistrationsForTests in force.
void clearDeviceNotifyRegistrationsForTests() {
    std::lock_guard<std::mutex> guard(registrationsLock);
    registrations.clear();
}

// The error applies to each later registration until ERROR_SUCCESS is set; existing entries stay.
void failDeviceNotifyRegistrationsForTests(DWORD error) {
    std::lock_guard<std::mutex> guard(registrationsLock);
    registrationFailure = error;
}

}  // namespace kozu::platform::win
