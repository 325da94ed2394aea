/*
 * Turns a push command into a plan and plays that plan over an outgoing connection.
 * parsePushPlan() borrows the rule parser, start() connects, and onConnected() builds the
 * ReplyStream that supplies the bytes. Writing has two phases: writeNextPiece() sends the pieces
 * of the plan's split, paced by m_pause, then sets m_streaming and leaves the rest to pump(),
 * which bytesWritten calls again as the socket drains. m_ended guards the finish, so later signals
 * report nothing more.
 */
#include "simpush.h"

#include <QJsonObject>

#include "simeventlog.h"

namespace kozusim {

namespace {

constexpr qint64 kPushChunkBytes = 1 << 20;
// pump() adds a chunk while less than 2 MiB wait in the socket, so its chunks keep the queue below
// 3 MiB however large the file part is.
constexpr qint64 kPushHighWater = 2 * kPushChunkBytes;

}  // namespace

bool parsePushPlan(const QJsonObject& command, ReplyPlan* plan, QString* error) {
    QJsonObject rule = command;
    // parseRule() refuses keys it does not know, so the command's own keys must go first.
    for (const char* key : {"cmd", "seq", "port", "address", "hold"}) {
        rule.remove(QLatin1String(key));
    }
    // parseRule() requires "match"; a push answers no request, so any value given by the command
    // is overwritten.
    rule.insert("match", kTypePushFile);
    if (!rule.contains("replyType")) {
        // Without this the type would be resolved as request type plus reply bit, 0x8308 instead
        // of 0x0308.
        rule.insert("replyType", kTypePushFile);
    }
    if (!rule.contains("json") && !rule.contains("jsonText")) {
        // A body that is set, even an empty one, keeps resolveFrame() from using the default reply
        // body.
        rule.insert("json", QJsonObject());
    }
    const std::optional<Rule> parsed = parseRule(rule, error);
    if (!parsed) {
        return false;
    }
    // The values are tested, not the keys: "once": false passes.
    if (parsed->silent || parsed->closeAfter || parsed->nth != 0 || parsed->once) {
        *error = "a push takes no \"silent\", \"closeAfter\", \"nth\" or \"once\"";
        return false;
    }
    *plan = planOf(*parsed, kTypePushFile);
    return true;
}

SimPush::SimPush(int id, const QHostAddress& from, const QHostAddress& to, quint16 port,
                 const ReplyPlan& plan, bool hold, EventLog& log, QObject* parent)
    : QObject(parent),
      m_id(id),
      m_from(from),
      m_to(to),
      m_port(port),
      m_plan(plan),
      m_hold(hold),
      m_log(log) {
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &SimPush::writeNextPiece);
    connect(&m_socket, &QTcpSocket::connected, this, &SimPush::onConnected);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &SimPush::pump);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] { end("closed"); });
    // An error in the connected state is left to the disconnected handler. A refused connection
    // never got that far and ends here as "failed".
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            end("failed", m_socket.errorString());
        }
    });
}

void SimPush::start() {
    // The client sees the push come from the device's own address.
    if (!m_socket.bind(m_from, 0)) {
        m_log.write({{"event", "push"},
                     {"push", m_id},
                     {"state", "failed"},
                     {"error", m_socket.errorString()}});
        m_ended = true;
        emit finished(this);
        return;
    }
    m_socket.connectToHost(m_to, m_port);
}

void SimPush::onConnected() {
    m_log.write({{"event", "push"},
                 {"push", m_id},
                 {"state", "connected"},
                 {"localPort", m_socket.localPort()}});
    m_stream = std::make_unique<ReplyStream>(m_plan.stray, m_plan.frames);
    if (m_plan.delayMs > 0) {
        m_pause.start(m_plan.delayMs);
    } else {
        writeNextPiece();
    }
}

// With a split of 10 and 20 bytes and a stream of 100, two calls send 10 and 20, each followed by
// its pause; the third finds no piece left and pump() sends the other 70.
void SimPush::writeNextPiece() {
    if (!m_stream || m_ended) {
        return;
    }
    if (m_piece >= m_plan.split.size()) {
        m_streaming = true;
        pump();
        return;
    }
    const WritePiece piece = m_plan.split.at(m_piece++);
    m_socket.write(m_stream->read(piece.bytes));
    // Hands the piece to the system before the pause starts, so that it does not wait to be joined
    // with the next one.
    m_socket.flush();
    if (m_stream->atEnd()) {
        m_streaming = true;
        pump();
    } else {
        m_pause.start(piece.pauseMs);
    }
}

void SimPush::pump() {
    // bytesWritten also fires for split pieces; without the m_streaming test the rest would go out
    // during their pauses.
    if (!m_stream || !m_streaming || m_ended) {
        return;
    }
    while (!m_stream->atEnd() && m_socket.bytesToWrite() < kPushHighWater) {
        m_socket.write(m_stream->read(kPushChunkBytes));
    }
    if (!m_stream->atEnd() || m_socket.bytesToWrite() > 0) {
        return;
    }
    const bool stopped = m_stream->stopsEarly();
    m_log.write({{"event", "push"},
                 {"push", m_id},
                 {"state", "sent"},
                 {"bytes", double(m_stream->size())},
                 {"stopped", stopped}});
    // With the stream gone, later bytesWritten signals return at the top, so "sent" is logged
    // once.
    m_stream.reset();
    if (!m_hold) {
        m_socket.disconnectFromHost();
    }
}

void SimPush::end(const QString& state, const QString& error) {
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_pause.stop();
    QJsonObject event{{"event", "push"}, {"push", m_id}, {"state", state}};
    if (!error.isEmpty()) {
        event.insert("error", error);
    }
    m_log.write(event);
    emit finished(this);
}

}  // namespace kozusim
