#pragma once

#include <cstdint>

// Stand-in for the Windows system-information interface the Windows flavour
// asks for the machine's bitness and the Windows version: a module lookup, a
// procedure lookup inside it, the two system-information calls and the
// version the system reports. Shapes follow the real calls closely enough that
// the calling code reads the same; the values come from a process-wide state
// that tests set through the seam at the end of this header.
namespace kozu::platform::win {

// Processor architecture codes as the system reports them.
inline constexpr std::uint16_t kProcessorArchitectureIntel = 0;
inline constexpr std::uint16_t kProcessorArchitectureIa64 = 6;
inline constexpr std::uint16_t kProcessorArchitectureAmd64 = 9;
inline constexpr std::uint16_t kProcessorArchitectureUnknown = 0xffff;

struct SystemInfo {
    std::uint16_t processorArchitecture = kProcessorArchitectureUnknown;
    std::uint32_t pageSize = 0;
    std::uint32_t numberOfProcessors = 0;
};

using ModuleHandle = const void*;
using ProcAddress = void (*)();
using GetSystemInfoProc = void (*)(SystemInfo*);

// The module of that name when it is loaded in the process, else null. Only
// "kernel32" (any letter case, with or without ".dll") is ever loaded.
ModuleHandle getModuleHandle(const wchar_t* moduleName);

// The exported procedure of that name, else null. The system module exports
// "GetNativeSystemInfo" and "GetSystemInfo", both of type GetSystemInfoProc.
ProcAddress getProcAddress(ModuleHandle module, const char* procName);

// What a 32-bit program sees of the machine (its own, emulated view).
void getSystemInfo(SystemInfo* info);

struct WindowsVersion {
    int major = 0;
    int minor = 0;
};

// The Windows version the system reports (6.1 is Windows 7).
WindowsVersion windowsVersion();

// Whether that version is exactly Windows 7.
inline constexpr bool isWindows7(WindowsVersion version) {
    return version.major == 6 && version.minor == 1;
}

// Seam: the machine the stand-in pretends to be.
struct SysInfoState {
    bool kernel32Loaded = true;
    bool exportsNativeSystemInfo = true;
    std::uint16_t nativeArchitecture = kProcessorArchitectureAmd64;
    std::uint16_t programArchitecture = kProcessorArchitectureIntel;
    WindowsVersion version{10, 0};
};

void setSysInfoState(const SysInfoState& state);
SysInfoState sysInfoState();
void resetSysInfoState();

}  // namespace kozu::platform::win
