// A file the simulated device pushes to the client: it connects from its own
// address to the port the client announced in its heartbeat and sends one
// frame of type 0x0308 (or what the push command says), then closes.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "simreplystream.h"
#include "simrulebook.h"

namespace kozusim {

class EventLog;

constexpr quint16 kTypePushFile = 0x0308;

class SimPush : public QObject {
    Q_OBJECT
public:
    // `hold` keeps the connection open after the last byte.
    SimPush(int id, const QHostAddress& from, const QHostAddress& to, quint16 port,
            const ReplyPlan& plan, bool hold, EventLog& log, QObject* parent = nullptr);
    void start();

signals:
    void finished(SimPush* push);

private:
    void onConnected();
    void writeNextPiece();
    void pump();
    // `error` says why a push failed.
    void end(const QString& state, const QString& error = QString());

    int m_id;
    QHostAddress m_from;
    QHostAddress m_to;
    quint16 m_port;
    ReplyPlan m_plan;
    bool m_hold;
    EventLog& m_log;
    QTcpSocket m_socket;
    std::unique_ptr<ReplyStream> m_stream;
    QTimer m_pause;
    int m_piece = 0;
    bool m_streaming = false;
    bool m_ended = false;
};

// Parses a push command's frame keys (those of a rule, without "match") into
// the plan of what to send. The body is {"FileName": name} unless "json" or
// "jsonText" say otherwise; the type is 0x0308 unless "replyType" says so.
bool parsePushPlan(const QJsonObject& command, ReplyPlan* plan, QString* error);

}  // namespace kozusim
