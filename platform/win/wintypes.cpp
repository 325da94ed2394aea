#include "win/wintypes.h"

#include <atomic>
#include <cstdio>

namespace kozu::platform::win {

namespace {

// Handle values start here and step by 4, as the system's do.
constexpr std::uintptr_t kFirstHandleValue = 0x1000;
constexpr std::uintptr_t kHandleStep = 4;

thread_local DWORD lastError = ERROR_SUCCESS;
std::atomic<std::uintptr_t> nextHandleValue{kFirstHandleValue};

}  // namespace

std::string guidToText(const GUID& guid) {
    // The text takes 38 characters with braces and hyphens, 39 bytes with the NUL.
    char text[40];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}

HANDLE newHandleValue() {
    // fetch_add returns the value before the step: the first handle is 0x1000, the next 0x1004.
    // Being atomic, it gives concurrent callers different values.
    return reinterpret_cast<HANDLE>(nextHandleValue.fetch_add(kHandleStep));
}

}  // namespace kozu::platform::win
