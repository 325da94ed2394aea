// Holds one loopback host (127.0.0.N) for a simulated device from before it
// starts until its fixture is gone. Test processes run side by side, each
// starting and stopping devices: without the hold, another test's device
// could take the address in the moment after this one went away, and a
// client that checks whether its device is still there would find the
// stranger. Every fixture asks the same lock files under the temporary
// folder; a lock ends with its process, so none is left behind.
#pragma once

#include <QString>

namespace kozutest {

class HostReservation {
public:
    HostReservation() = default;
    ~HostReservation();
    HostReservation(HostReservation&& other) noexcept;
    HostReservation& operator=(HostReservation&& other) noexcept;
    HostReservation(const HostReservation&) = delete;
    HostReservation& operator=(const HostReservation&) = delete;

    // Takes 127.0.0.<host> when no other fixture holds it; false otherwise.
    bool take(int host);
    void release();
    QString address() const;

private:
    int m_fd = -1;
    int m_host = 0;
};

}  // namespace kozutest
