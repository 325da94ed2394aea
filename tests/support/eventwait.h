#pragma once

// Waiting in tests that need the event loop to run meanwhile (signals from
// other threads, sockets owned by this thread).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <functional>

namespace kozutest {

// Runs events until `done` holds; false when `timeoutMs` ran out first.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs events for `ms` milliseconds.
inline void settle(int ms) {
    waitUntil([] { return false; }, ms);
}

}  // namespace kozutest
