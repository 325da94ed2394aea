/*
 * Runs one device search, turns its result number into a start-up step and logs the outcome. The
 * search object is deleted before the step is worked out, so only the number and deviceInfo
 * outlive it.
 */
#include "startupsearch.h"

#include "common/clientlog.h"
#include "searchdevice.h"

namespace kozu::scanner {

StartupStep firstSearch(QString& deviceInfo) {
    auto* search = new searchDevice(nullptr);
    const int result = search->startSeacrh(deviceInfo);
    delete search;
    const StartupStep step = startupStepFor(result);
    if (result == 0) {
        CLIENT_LOG_INFO("dstDeviceInfo: {}", deviceInfo.toStdString());
        return step;
    }
    CLIENT_LOG_INFO("searchDevice satrtSeacrh fail ");
    switch (step) {
        case StartupStep::EventLoopOnly:
            CLIENT_LOG_INFO("return fail with ui ");
            break;
        case StartupStep::MainWindow:
            // In the Windows build, result 3 arrives here and logs the second text; in the Linux
            // build it maps to Exit.
            CLIENT_LOG_INFO(result == 2 ? "return but show main ui"
                                        : "find fail but show main ui ");
            CLIENT_LOG_INFO("dstDeviceInfo: {}", deviceInfo.toStdString());
            break;
        case StartupStep::Exit:
            CLIENT_LOG_INFO("return fail with no ui ");
            break;
    }
    return step;
}

}  // namespace kozu::scanner
