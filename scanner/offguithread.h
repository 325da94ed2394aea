#pragma once

// Long picture work (decoding, splitting, reducing) done on a thread of its
// own while the GUI thread keeps handling events: the caller waits in an
// event loop of its own, so the window never stalls, and gets the result as
// if it had done the work itself. The work must touch no widget and nothing
// the GUI thread may change meanwhile; it gets its inputs by value. It runs
// below the GUI thread's priority.

#include <QEventLoop>
#include <QMetaObject>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

namespace kozu::scanner {

// Picture work runs this many nice steps below the thread that asked for
// it, so that the window's thread gets the processor first whenever it
// wakes; threads the work starts inherit the step.
inline constexpr int kWorkerNiceSteps = 5;
inline constexpr int kLowestNice = 19;

// Lowers the calling thread's priority by kWorkerNiceSteps (a thread may
// always lower its own).
inline void yieldToGuiThread() {
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0) {
        return;
    }
    setpriority(PRIO_PROCESS, tid, std::min(current + kWorkerNiceSteps, kLowestNice));
}

template <typename Work>
auto runOffGuiThread(Work work) -> decltype(work()) {
    decltype(work()) result{};
    QEventLoop loop;
    std::thread worker([&result, &loop, &work]() {
        yieldToGuiThread();
        result = work();
        // Queued: the loop quits once it runs, even if that is after this.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return result;
}

}  // namespace kozu::scanner
