// One client connection of the simulated device: its own frame reader, and
// the replies it owes, sent in order.
#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QQueue>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "simframe.h"
#include "simreplystream.h"
#include "simrulebook.h"

namespace kozusim {

class EventLog;
class PrintCopyTable;
class ScanTaskTable;

// The heartbeat request of the push-scan link.
constexpr quint16 kTypeHeartbeat = 16;

// File parts are streamed in pieces of this size while the socket drains.
constexpr qint64 kStreamChunkBytes = 1 << 20;
// No further piece is queued while this much is still unsent.
constexpr qint64 kHighWaterBytes = 2 * kStreamChunkBytes;
constexpr qint64 kRawHighWaterBytes = 8 * kStreamChunkBytes;
// While a reset waits for the bytes before it to reach the client, it looks
// this often, and at most this long.
constexpr int kResetPollMs = 5;
constexpr int kResetDrainMs = 10000;
// What the socket takes from the system while the connection reads nothing:
// little, so that the peer's writes soon find no room.
constexpr qint64 kHeldReadBufferBytes = 64 * 1024;

class SimConnection : public QObject {
    Q_OBJECT
public:
    SimConnection(int id, QTcpSocket* socket, RuleBook& rules, ScanTaskTable& scanner,
                  PrintCopyTable& printer, EventLog& log, QObject* parent = nullptr);
    int id() const { return m_id; }
    // Drops the link at once; unsent bytes are lost.
    void abort();
    // A connection that stopped reading inside a print upload reads on.
    void resumeReading();
    // A connection to the heartbeat port: heartbeat requests (type 16) are
    // answered by default and reported with heartbeat().
    void setHeartbeat(bool heartbeat) { m_heartbeat = heartbeat; }
    QHostAddress peerAddress() const { return m_socket->peerAddress(); }

signals:
    void closed(SimConnection* connection);
    void heartbeat(SimConnection* connection, const QByteArray& json);

private:
    struct Pending {
        quint16 requestType = 0;
        ReplyPlan plan;
    };

    void onReadyRead();
    void onDisconnected();
    // Reports the request frame the link closed inside, if any.
    void reportUnfinishedFrame();
    void handleFrame(const ReceivedFrame& frame);
    void startNext();
    void writeNextPiece();
    void pump();
    void finishReply();
    // Drops the reply under way, telling the scanner whether its stream
    // went out whole.
    void endStream(bool whole);
    void resetWhenWritten();

    int m_id;
    QTcpSocket* m_socket;
    RuleBook& m_rules;
    ScanTaskTable& m_scanner;
    PrintCopyTable& m_printer;
    EventLog& m_log;
    FrameReader m_reader;
    // Bytes taken from the socket but not read yet: they follow the point
    // where an upload stopped being read.
    QByteArray m_unread;
    // The peer closed while the upload was not being read; the close is
    // told once the connection has read on.
    bool m_closeSeen = false;
    QQueue<Pending> m_queue;
    Pending m_current;
    std::unique_ptr<ReplyStream> m_stream;  // set while a reply is being sent
    int m_piece = 0;
    bool m_streaming = false;
    bool m_muted = false;  // a reply stopped early: nothing more is sent
    bool m_closed = false;
    bool m_heartbeat = false;
    QTimer m_pause;
    QElapsedTimer m_resetWait;  // started when a reset begins to wait
};

}  // namespace kozusim
