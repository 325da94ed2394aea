/*
 * Keeps the ping program's path behind one mutex, with an empty override standing for the program
 * set at build time, so no separate flag is needed.
 */
#include "ping/winping.h"

#include <mutex>

#ifndef KOZU_WINPING_PROGRAM
#error "KOZU_WINPING_PROGRAM must be set by the build system"
#endif

namespace kozu::platform::win {
namespace {

struct PingProgram {
    std::mutex lock;
    std::string overridden;  // guarded by lock
};

// Built on first use, so a caller during static initialisation still finds a constructed mutex.
PingProgram& state() {
    static PingProgram instance;
    return instance;
}

}  // namespace

std::string pingProgram() {
    PingProgram& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.overridden.empty() ? std::string(KOZU_WINPING_PROGRAM) : s.overridden;
}

void setPingProgramForTests(const std::string& program) {
    PingProgram& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.overridden = program;
}

}  // namespace kozu::platform::win
