#pragma once

// What start-up does with the first device search's result.

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

namespace kozu::scanner {

enum class StartupStep {
    MainWindow,     // open the main window (with the device, or without one)
    EventLoopOnly,  // the search's message box is the only window
    Exit,           // the user cancelled: end the process with status 1
};

// Windows build: 0, 2 and 3 open the main window, 1 runs the event loop
// alone, anything else ends. Linux build: 0 and 1 only.
constexpr StartupStep startupStepFor(int searchResult) {
    if (searchResult == 0) {
        return StartupStep::MainWindow;
    }
    if (searchResult == 1) {
        return StartupStep::EventLoopOnly;
    }
#if KOZU_WINDOWS_BUILD
    if (searchResult == 2 || searchResult == 3) {
        return StartupStep::MainWindow;
    }
#endif
    return StartupStep::Exit;
}

}  // namespace kozu::scanner
