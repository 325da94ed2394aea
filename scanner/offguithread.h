#pragma once

// Long picture work (decoding, splitting, reducing) done on a thread of its
// own while the GUI thread keeps handling events: the caller waits in an
// event loop of its own, so the window never stalls, and gets the result as
// if it had done the work itself. The work must touch no widget and nothing
// the GUI thread may change meanwhile; it gets its inputs by value.

#include <QEventLoop>
#include <QMetaObject>

#include <thread>
#include <utility>

namespace kozu::scanner {

template <typename Work>
auto runOffGuiThread(Work work) -> decltype(work()) {
    decltype(work()) result{};
    QEventLoop loop;
    std::thread worker([&result, &loop, &work]() {
        result = work();
        // Queued: the loop quits once it runs, even if that is after this.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return result;
}

}  // namespace kozu::scanner
