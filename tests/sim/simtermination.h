// Ends the simulated device's event loop on SIGTERM or SIGINT, so that it
// ends as on the end of its input: its objects go and take their temporary
// folders with them (a process that just dies leaves them behind).
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace kozusim {

class TerminationWatch : public QObject {
    Q_OBJECT
public:
    // One per process: the signal handler writes to this watch's pipe.
    explicit TerminationWatch(QObject* parent = nullptr);
    ~TerminationWatch() override;
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void terminationAsked();

private:
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace kozusim
