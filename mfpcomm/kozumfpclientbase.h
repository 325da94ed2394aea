#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

#include "kozumfpexchangebound.h"

// One link to a device (TCP, USB). The session talks to every transport
// through these eight operations.
class KozuMfpClientBase {
public:
    KozuMfpClientBase() = default;
    KozuMfpClientBase(const KozuMfpClientBase&) = delete;
    KozuMfpClientBase& operator=(const KozuMfpClientBase&) = delete;
    virtual ~KozuMfpClientBase() = default;

    // The address the transport uses: IP text, device path or VID&PID text.
    virtual QString getDevicePath() = 0;
    // Makes the transport's USB read loops give up early.
    virtual void setClientExit(bool exit) = 0;
    // Sends bytes; a result below 1 is a failure.
    virtual qint64 WriteData(const char* data, qint64 length) = 0;
    // Reads at most `max` bytes; empty means nothing was read.
    virtual QByteArray ReadData(qint64 max) = 0;
    virtual bool ConnectDevice() = 0;
    // True when the link is closed.
    virtual bool Disconect() = 0;
    // Closes the link at once, throwing away what the device has not taken
    // yet; a link whose writes are done when WriteData returns just closes.
    virtual void dropAtOnce() { Disconect(); }
    virtual bool waitForReadyRead() = 0;
    // Timing values; each transport says which of the three it uses.
    virtual void setTimeOut(int first, int second, int third) = 0;
    // True once every byte WriteData took has gone out to the device. A
    // network link queues them and sends them while the exchange waits;
    // `whileTaken` waits for the last ones as long as the device goes on
    // taking bytes (a link wait in which it takes none ends it), otherwise
    // the answer is for now. A link whose writes are done when WriteData
    // returns: true at once.
    virtual bool waitUntilSent(bool /*whileTaken*/) { return true; }

    // Read and written by the session directly.
    bool connected = false;

    // The bound of the exchange under way; the session starts and finishes
    // it, the transport's waits end by it.
    kozu::exchange::Bound& exchangeBound() { return m_bound; }

protected:
    std::atomic<bool> m_exit{false};
    kozu::exchange::Bound m_bound;
};
