/*
 * Maps WinUSB-style calls onto a device file's data link. WinUsb_Initialize checks the file once
 * and files an Interface under a new handle; each pipe call then looks the handle up, checks that
 * the device is still on the bus and works on the link. Calls hold a shared reference, not the
 * table lock, while they transfer, so WinUsb_Free can run during a waiting read and end it through
 * the freed flag. The table's lock guards the handle map, and each Interface's own lock guards its
 * time-outs.
 */
#include "win/winusb.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "devicebus/devicebus.h"
#include "win/windevicefile.h"
#include "win/winfileapi.h"

namespace kozu::platform::win {

namespace {

// Pipe ids with bit 7 set are IN pipes.
constexpr UCHAR kInPipeBit = 0x80;

// Shared between the table and the calls in progress, so it outlives its table entry until the
// last call returns. `lock` guards `timeouts` only; `freed` is atomic because a waiting read
// watches it without the lock.
struct Interface {
    std::shared_ptr<detail::DeviceFile> file;
    std::atomic<bool> freed{false};
    std::mutex lock;
    std::map<UCHAR, ULONG> timeouts;  // PIPE_TRANSFER_TIMEOUT by pipe
};

struct InterfaceTable {
    std::mutex lock;
    std::map<WINUSB_INTERFACE_HANDLE, std::shared_ptr<Interface>> interfaces;
};

InterfaceTable& table() {
    static InterfaceTable instance;
    return instance;
}

// Returns a reference of its own, so the table lock is released before the caller starts a
// transfer that may wait. Null for an unknown or freed handle.
std::shared_ptr<Interface> interfaceOf(WINUSB_INTERFACE_HANDLE handle) {
    InterfaceTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto it = t.interfaces.find(handle);
    return it != t.interfaces.end() ? it->second : nullptr;
}

// The interface for a call, or null with the last error set.
std::shared_ptr<Interface> usableInterface(WINUSB_INTERFACE_HANDLE handle) {
    std::shared_ptr<Interface> usb = interfaceOf(handle);
    if (!usb) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // This holds only for the start of the call: the device can still leave during a transfer, so
    // the read and write paths report that case themselves.
    if (!bus::DeviceBus::instance().present(usb->file->device)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }
    return usb;
}

}  // namespace

BOOL WinUsb_Initialize(HANDLE deviceHandle, WINUSB_INTERFACE_HANDLE* interfaceHandle) {
    if (interfaceHandle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    std::shared_ptr<detail::DeviceFile> file = detail::deviceFileOf(deviceHandle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFalse;
    }
    if ((file->flags & FILE_FLAG_OVERLAPPED) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    if (!bus::DeviceBus::instance().present(file->device)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return kFalse;
    }
    // The pipe calls use file->link without a null test and rely on this check.
    if (!file->link || !file->link->hasPipes()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFalse;
    }
    auto usb = std::make_shared<Interface>();
    // The interface shares ownership of the device file object, which therefore stays in memory as
    // long as the interface does.
    usb->file = std::move(file);
    const WINUSB_INTERFACE_HANDLE handle = newHandleValue();
    {
        InterfaceTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        t.interfaces.emplace(handle, std::move(usb));
    }
    *interfaceHandle = handle;
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL WinUsb_Free(WINUSB_INTERFACE_HANDLE interfaceHandle) {
    std::shared_ptr<Interface> freed;
    {
        InterfaceTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        const auto it = t.interfaces.find(interfaceHandle);
        if (it == t.interfaces.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return kFalse;
        }
        // Taken out of the table under the lock, so later calls no longer find the handle and a
        // second free fails. The local reference keeps the object for the step below.
        freed = std::move(it->second);
        t.interfaces.erase(it);
    }
    // A read already waiting on this interface was given the address of this flag, and ends when
    // it sees it set.
    freed->freed = true;
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL WinUsb_ReadPipe(WINUSB_INTERFACE_HANDLE interfaceHandle, UCHAR pipeId, UCHAR* buffer,
                     ULONG bufferLength, ULONG* lengthTransferred, OVERLAPPED* overlapped) {
    // Cleared before any check, so a failed call reports 0 bytes.
    if (lengthTransferred != nullptr) {
        *lengthTransferred = 0;
    }
    if (overlapped != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFalse;
    }
    // Pipe 0x81 passes, 0x01 is refused. A null buffer is accepted only with length 0, and the
    // count pointer is required because the result is delivered through it.
    if ((pipeId & kInPipeBit) == 0 || (buffer == nullptr && bufferLength != 0) ||
        lengthTransferred == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    const std::shared_ptr<Interface> usb = usableInterface(interfaceHandle);
    if (!usb) {
        return kFalse;
    }
    // A pipe without a stored policy keeps 0, no limit. The value is copied and the lock released
    // before the wait, so WinUsb_SetPipePolicy is not blocked by a waiting read; a new time-out
    // counts from the next read on.
    ULONG timeout = 0;
    {
        std::lock_guard<std::mutex> guard(usb->lock);
        const auto it = usb->timeouts.find(pipeId);
        if (it != usb->timeouts.end()) {
            timeout = it->second;
        }
    }
    std::size_t got = 0;
    // `usb` is held across the wait, which keeps both the file and the `freed` flag valid even if
    // the handle is freed meanwhile.
    const detail::ReadOutcome outcome = detail::readWaiting(
        *usb->file, pipeId, buffer, bufferLength, static_cast<int>(timeout), &usb->freed, &got);
    if (outcome != detail::ReadOutcome::Data) {
        SetLastError(detail::errorOf(outcome));
        return kFalse;
    }
    *lengthTransferred = static_cast<ULONG>(got);
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL WinUsb_WritePipe(WINUSB_INTERFACE_HANDLE interfaceHandle, UCHAR pipeId, UCHAR* buffer,
                      ULONG bufferLength, ULONG* lengthTransferred, OVERLAPPED* overlapped) {
    if (lengthTransferred != nullptr) {
        *lengthTransferred = 0;
    }
    if (overlapped != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFalse;
    }
    // The reverse of the read check: 0x01 passes, 0x81 is refused.
    if ((pipeId & kInPipeBit) != 0 || (buffer == nullptr && bufferLength != 0) ||
        lengthTransferred == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    const std::shared_ptr<Interface> usb = usableInterface(interfaceHandle);
    if (!usb) {
        return kFalse;
    }
    // The caller gets the count the link returns, not bufferLength. The stored time-out is not
    // used for writes.
    const std::int64_t taken = usb->file->link->write(pipeId, buffer, bufferLength);
    if (taken < 0) {
        // A negative result does not say why, so the bus is asked again to tell an unplugged
        // device from another failure.
        SetLastError(bus::DeviceBus::instance().present(usb->file->device)
                         ? ERROR_GEN_FAILURE
                         : ERROR_DEVICE_NOT_CONNECTED);
        return kFalse;
    }
    *lengthTransferred = static_cast<ULONG>(taken);
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL WinUsb_ResetPipe(WINUSB_INTERFACE_HANDLE interfaceHandle, UCHAR pipeId) {
    const std::shared_ptr<Interface> usb = usableInterface(interfaceHandle);
    if (!usb) {
        return kFalse;
    }
    if (!usb->file->link->resetPipe(pipeId)) {
        SetLastError(ERROR_GEN_FAILURE);
        return kFalse;
    }
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

BOOL WinUsb_SetPipePolicy(WINUSB_INTERFACE_HANDLE interfaceHandle, UCHAR pipeId, ULONG policyType,
                          ULONG valueLength, void* value) {
    // The handle is checked before the value, so a bad handle is the error reported when both are
    // wrong.
    const std::shared_ptr<Interface> usb = usableInterface(interfaceHandle);
    if (!usb) {
        return kFalse;
    }
    if (value == nullptr || valueLength == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFalse;
    }
    std::uint32_t number = 0;
    if (policyType == PIPE_TRANSFER_TIMEOUT) {
        if (valueLength != sizeof(ULONG)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return kFalse;
        }
        std::memcpy(&number, value, sizeof number);
        // The lock is held to the end of this branch only, so the device is told of the policy
        // without it.
        std::lock_guard<std::mutex> guard(usb->lock);
        usb->timeouts[pipeId] = number;
    } else {
        // At most four bytes are copied, so a longer value cannot overrun `number`. A shorter one
        // leaves the remaining bytes zero: on a little-endian machine a one-byte 1 gives the
        // number 1.
        std::memcpy(&number, value, std::min<std::size_t>(valueLength, sizeof number));
    }
    usb->file->link->policySet(pipeId, policyType, number);
    SetLastError(ERROR_SUCCESS);
    return kTrue;
}

// Counts table entries: an interface freed while a read still holds it is no longer included.
std::size_t openWinUsbHandleCount() {
    InterfaceTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.interfaces.size();
}

}  // namespace kozu::platform::win
