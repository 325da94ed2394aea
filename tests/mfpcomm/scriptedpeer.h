// A device played by a script on a thread of its own, over one connection to
// a loopback listener, with plain blocking sockets: for exchanges whose pace
// a test sets byte by byte (when the device answers, when and how fast it
// reads a request). Every wait of the script is bounded, so a script ends
// even when the library under test never sends what it waits for.
#pragma once

#include <QByteArray>

#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace kozutest {

// The connection as the script sees it.
class PeerLink {
public:
    explicit PeerLink(int fd) : m_fd(fd) {}

    // The header and JSON of the next frame: its type, total length and JSON.
    struct Head {
        quint16 type = 0;
        quint32 totalLength = 0;
        QByteArray json;
        qint64 fileLength() const { return qint64(totalLength) - 14 - json.size(); }
    };
    std::optional<Head> readHead();
    // Reads exactly n bytes (appended to `out` when given); false when the
    // link ends or stays silent for kPeerWaitMs first.
    bool readExactly(qint64 n, QByteArray* out = nullptr);
    // Reads n bytes, at most `chunk` bytes at a time with `pauseMs` after each
    // read, folding them into a CRC-32; the bytes read.
    qint64 readPaced(qint64 n, qint64 chunk, int pauseMs, quint32* crc);
    // Sends a whole frame of `type` with the JSON text and no file part.
    bool sendFrame(quint16 type, const QByteArray& json);

private:
    int m_fd;
};

class ScriptedPeer {
public:
    using Script = std::function<void(PeerLink&)>;
    // Longest silence of the library that a read of the script waits out.
    static constexpr int kPeerWaitMs = 60000;

    // receiveBuffer: the system's receive buffer of the device's side, in
    // bytes (0: the system's own, which grows as the device reads).
    explicit ScriptedPeer(Script script, int receiveBuffer = 0);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    bool listening() const { return m_listenFd >= 0; }
    quint16 port() const { return m_port; }
    // Waits for the script to end; true when it did within kPeerWaitMs.
    bool finished();

private:
    void run(Script script);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::promise<void> m_done;
    std::future<void> m_ended = m_done.get_future();
    std::thread m_thread;
};

}  // namespace kozutest
