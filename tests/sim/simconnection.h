// One client connection of the simulated device: its own frame reader, and
// the replies it owes, sent in order.
#pragma once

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
class ScanTaskTable;

// File parts are streamed in pieces of this size while the socket drains.
constexpr qint64 kStreamChunkBytes = 1 << 20;
// No further piece is queued while this much is still unsent.
constexpr qint64 kHighWaterBytes = 2 * kStreamChunkBytes;
constexpr qint64 kRawHighWaterBytes = 8 * kStreamChunkBytes;

class SimConnection : public QObject {
    Q_OBJECT
public:
    SimConnection(int id, QTcpSocket* socket, RuleBook& rules, ScanTaskTable& scanner,
                  EventLog& log, QObject* parent = nullptr);
    int id() const { return m_id; }
    // Drops the link at once; unsent bytes are lost.
    void abort();

signals:
    void closed(SimConnection* connection);

private:
    struct Pending {
        quint16 requestType = 0;
        ReplyPlan plan;
    };

    void onReadyRead();
    void onDisconnected();
    void handleFrame(const ReceivedFrame& frame);
    void startNext();
    void writeNextPiece();
    void pump();
    void finishReply();

    int m_id;
    QTcpSocket* m_socket;
    RuleBook& m_rules;
    ScanTaskTable& m_scanner;
    EventLog& m_log;
    FrameReader m_reader;
    QQueue<Pending> m_queue;
    Pending m_current;
    std::unique_ptr<ReplyStream> m_stream;  // set while a reply is being sent
    int m_piece = 0;
    bool m_streaming = false;
    bool m_muted = false;  // a reply stopped early: nothing more is sent
    bool m_closed = false;
    QTimer m_pause;
};

}  // namespace kozusim
