/*
 * Answers module, procedure and system-information queries from one process-wide state that tests
 * can replace. A caller passes the handle from getModuleHandle to getProcAddress and calls the
 * procedure it gets back; getSystemInfo can also be called directly. The state is read afresh
 * under the mutex on each call, so a procedure pointer fetched earlier reports a later change as
 * well.
 */
#include "sysinfo/winsysinfo.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <mutex>

namespace kozu::platform::win {
namespace {

constexpr std::uint32_t kPageSize = 4096;
constexpr std::uint32_t kProcessors = 4;

// Address that stands for the loaded system module.
const char kKernel32Module = 0;

struct Machine {
    std::mutex lock;
    SysInfoState state;
};

Machine& machine() {
    static Machine instance;
    return instance;
}

SysInfoState currentState() {
    Machine& m = machine();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.state;
}

void fill(SystemInfo* info, std::uint16_t architecture) {
    if (info == nullptr) {
        return;
    }
    info->processorArchitecture = architecture;
    info->pageSize = kPageSize;
    info->numberOfProcessors = kProcessors;
}

void nativeSystemInfo(SystemInfo* info) {
    fill(info, currentState().nativeArchitecture);
}

bool isKernel32Name(const wchar_t* name) {
    if (name == nullptr) {
        return false;
    }
    static const wchar_t kBase[] = L"kernel32";
    static const wchar_t kDll[] = L".dll";
    const std::size_t baseLength = std::wcslen(kBase);
    for (std::size_t i = 0; i < baseLength; ++i) {
        // A shorter name ends in a 0 that matches no letter here, so the loop stops before reading
        // past its end.
        if (static_cast<wchar_t>(std::towlower(name[i])) != kBase[i]) {
            return false;
        }
    }
    const wchar_t* rest = name + baseLength;
    if (*rest == L'\0') {
        return true;
    }
    // The bound includes the terminating 0, so "kernel32.dll" passes and "kernel32.dllx" does not.
    for (std::size_t i = 0; i <= std::wcslen(kDll); ++i) {
        if (static_cast<wchar_t>(std::towlower(rest[i])) != kDll[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

ModuleHandle getModuleHandle(const wchar_t* moduleName) {
    if (!currentState().kernel32Loaded || !isKernel32Name(moduleName)) {
        return nullptr;
    }
    return &kKernel32Module;
}

ProcAddress getProcAddress(ModuleHandle module, const char* procName) {
    // The handle is only compared by address; what it points to is not read.
    if (module != &kKernel32Module || procName == nullptr) {
        return nullptr;
    }
    if (std::strcmp(procName, "GetNativeSystemInfo") == 0) {
        if (!currentState().exportsNativeSystemInfo) {
            return nullptr;
        }
        // The cast hides the parameter, so the caller must cast back to GetSystemInfoProc before
        // calling.
        return reinterpret_cast<ProcAddress>(&nativeSystemInfo);
    }
    if (std::strcmp(procName, "GetSystemInfo") == 0) {
        return reinterpret_cast<ProcAddress>(&getSystemInfo);
    }
    return nullptr;
}

void getSystemInfo(SystemInfo* info) {
    fill(info, currentState().programArchitecture);
}

WindowsVersion windowsVersion() {
    return currentState().version;
}

void setSysInfoState(const SysInfoState& state) {
    Machine& m = machine();
    std::lock_guard<std::mutex> guard(m.lock);
    m.state = state;
}

SysInfoState sysInfoState() {
    return currentState();
}

void resetSysInfoState() {
    setSysInfoState(SysInfoState{});
}

}  // namespace kozu::platform::win
