/*
 * Turns the bytes of one client socket into frames, chooses an answer for each and sends the
 * replies one at a time. Input runs from onReadyRead through the frame reader to handleFrame,
 * which consults the rules, then the scan table, then the print table, and queues a plan.
 * startNext takes the next plan, writeNextPiece sends its timed pieces, pump streams the rest as
 * the socket drains, and finishReply moves on or ends the link. A hold inside a print upload
 * suspends reading and postpones the close until resumeReading. m_closed keeps the close from
 * being reported twice.
 */
#include "simconnection.h"

#include <QHostAddress>
#include <QJsonObject>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "simeventlog.h"
#include "simprintcopy.h"
#include "simscanner.h"

namespace kozusim {

SimConnection::SimConnection(int id, QTcpSocket* socket, RuleBook& rules, ScanTaskTable& scanner,
                             PrintCopyTable& printer, EventLog& log, QObject* parent)
    : QObject(parent),
      m_id(id),
      m_socket(socket),
      m_rules(rules),
      m_scanner(scanner),
      m_printer(printer),
      m_log(log) {
    // The socket becomes a child of the connection and is deleted with it.
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_pause.setSingleShot(true);
    // One timer serves both the delay before a reply and the pauses between its pieces; either way
    // writeNextPiece carries on.
    connect(&m_pause, &QTimer::timeout, this, &SimConnection::writeNextPiece);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &SimConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &SimConnection::onDisconnected);
    m_log.write({{"event", "open"},
                 {"conn", m_id},
                 {"peer", m_socket->peerAddress().toString()},
                 {"peerPort", m_socket->peerPort()},
                 {"local", m_socket->localAddress().toString()},
                 {"localPort", m_socket->localPort()}});
}

// The hold and the unread bytes are dropped before the socket, or onDisconnected would postpone
// the close or parse what is left. It is called directly as well, in case the socket was already
// disconnected and sends no signal; m_closed makes a second call harmless.
void SimConnection::abort() {
    m_queue.clear();
    endStream(false);
    m_pause.stop();
    m_reader.release();
    m_unread.clear();
    m_socket->abort();
    onDisconnected();
}

void SimConnection::resumeReading() {
    if (!m_reader.holding() || m_closed) {
        return;
    }
    m_reader.release();
    // Zero lifts the size limit that was set when the hold began.
    m_socket->setReadBufferSize(0);
    m_log.write({{"event", "uploadResumed"}, {"conn", m_id}});
    // Called directly because bytes already kept in m_unread cause no new readyRead signal.
    onReadyRead();
    // A close that came during the hold is reported now, unless the upload has been stopped again
    // at another point.
    if (m_closeSeen && !m_reader.holding()) {
        onDisconnected();
    }
}

void SimConnection::onDisconnected() {
    if (m_closed) {
        return;
    }
    if (m_reader.holding()) {
        m_closeSeen = true;  // told when the connection reads on
        return;
    }
    // Bytes that arrived just before the close are parsed first, so their frame events precede the
    // close event. That reading may itself run into a hold, which postpones the close again.
    if (m_socket->bytesAvailable() > 0 || !m_unread.isEmpty()) {
        onReadyRead();
        if (m_reader.holding()) {
            m_closeSeen = true;
            return;
        }
    }
    m_closed = true;
    m_pause.stop();
    endStream(false);
    reportUnfinishedFrame();
    m_log.write({{"event", "close"}, {"conn", m_id}});
    emit closed(this);
}

void SimConnection::reportUnfinishedFrame() {
    if (!m_reader.midFrame()) {
        return;
    }
    const ReceivedFrame& frame = m_reader.current();
    // Byte counts become doubles, as JSON numbers are, exact up to 2^53. The checksum is padded to
    // eight hex digits, so 0x1a2b is written as 00001a2b.
    m_log.write({{"event", "unfinishedFrame"},
                 {"conn", m_id},
                 {"type", frame.type},
                 {"totalLength", double(frame.totalLength)},
                 {"jsonLength", frame.jsonLength},
                 {"fileLength", double(frame.fileLength)},
                 {"fileReceived", double(m_reader.fileReceived())},
                 {"fileCrc32", QString::number(frame.fileCrc32, 16).rightJustified(8, '0')}});
}

void SimConnection::onReadyRead() {
    if (m_reader.holding()) {
        return;  // the bytes wait in the socket, which soon takes no more
    }
    // The stall point is asked for before each feed, so a change in the print table applies from
    // the next bytes on.
    if (const std::optional<quint64> at = m_printer.uploadStallAt()) {
        m_reader.holdFileAt(kTypePrintStart, *at);
    } else {
        m_reader.clearHold();
    }
    // Kept bytes came earlier in the stream, so they must go in front of the new ones.
    QByteArray data = m_unread + m_socket->readAll();
    m_unread.clear();
    const ReaderOutput out = m_reader.feed(data.constData(), data.size());
    if (m_reader.holding()) {
        // If 100 bytes are fed and the reader stops after 60, the other 40 are kept for later. The
        // buffer limit below matters because the socket would otherwise go on taking bytes without
        // bound and the peer would not notice the stall.
        m_unread = data.mid(int(out.consumed));
        m_socket->setReadBufferSize(kHeldReadBufferBytes);
    }
    for (const BrokenFrame& broken : out.broken) {
        m_log.write({{"event", "brokenFrame"},
                     {"conn", m_id},
                     {"reason", QString::fromLatin1(broken.reason)},
                     {"totalLength", double(broken.totalLength)},
                     {"jsonLength", broken.jsonLength}});
    }
    // These frames were complete before any hold began, so they are handled even if the reader now
    // holds, and the stall is logged after them.
    for (const ReceivedFrame& frame : out.frames) {
        handleFrame(frame);
    }
    if (m_reader.holding()) {
        m_log.write({{"event", "uploadStalled"},
                     {"conn", m_id},
                     {"type", m_reader.current().type},
                     {"fileBytes", double(m_reader.fileReceived())}});
    }
}

// Logs the frame with the kind of answer it gets and queues the reply, if there is one. A bad
// trailer or send type is checked first, then muting; after that a rule beats the built-in
// heartbeat, scan and print answers, each of which applies only when the rules gave none.
void SimConnection::handleFrame(const ReceivedFrame& frame) {
    QJsonObject event{{"event", "frame"},
                      {"conn", m_id},
                      {"type", frame.type},
                      {"sendType", frame.sendType},
                      {"jsonLength", frame.jsonLength},
                      {"json", QString::fromUtf8(frame.json)},
                      {"fileLength", double(frame.fileLength)},
                      {"fileCrc32", QString::number(frame.fileCrc32, 16).rightJustified(8, '0')},
                      {"totalLength", double(frame.totalLength)},
                      {"strayBytes", double(frame.strayBytes)},
                      {"trailerOk", frame.trailerOk}};
    const bool sendTypeOk = frame.sendType == kSendPlain || frame.sendType == kSendInverted;
    if (!frame.trailerOk || !sendTypeOk) {
        // A device does not answer a frame it cannot take.
        event.insert("answer", "none");
        event.insert("reason", frame.trailerOk ? "send type" : "trailer");
        m_log.write(event);
        return;
    }
    if (m_muted) {
        event.insert("answer", "muted");
        m_log.write(event);
        return;
    }
    // Emitted before the rules are asked, so a heartbeat is reported even when a rule decides its
    // reply, but not when the connection is muted.
    if (m_heartbeat && frame.type == kTypeHeartbeat) {
        emit heartbeat(this, frame.json);
    }
    Decision decision = m_rules.decide(frame.type);
    if (decision.answer == Decision::Answer::None && m_heartbeat && frame.type == kTypeHeartbeat) {
        // A device answers its heartbeat.
        ReplyPlan plan;
        plan.frames.append(resolveFrame(FrameTemplate{}, frame.type));
        decision.answer = Decision::Answer::Default;
        decision.plan = plan;
    }
    if (decision.answer == Decision::Answer::None && m_scanner.enabled() &&
        ScanTaskTable::handles(frame.type)) {
        // The frame event goes first, then the task events it causes.
        event.insert("answer", answerName(Decision::Answer::Scanner));
        m_log.write(event);
        m_queue.enqueue(
            {frame.type, m_scanner.answer(frame.type, frame.sendType, frame.json, m_id)});
        startNext();
        return;
    }
    if (decision.answer == Decision::Answer::None && m_printer.enabled() &&
        PrintCopyTable::handles(frame.type)) {
        // The frame event goes first, then the job events it causes.
        const bool silent = m_printer.staysSilent(frame.type, frame.json);
        event.insert("answer", silent ? "silent" : "printer");
        m_log.write(event);
        std::optional<ReplyPlan> plan = m_printer.answer(frame.type, frame.sendType, frame.json,
                                                         {frame.fileLength, frame.fileCrc32}, m_id);
        if (plan) {
            m_queue.enqueue({frame.type, *plan});
            startNext();
        }
        return;
    }
    event.insert("answer", answerName(decision.answer));
    if (!decision.ruleName.isEmpty()) {
        event.insert("rule", decision.ruleName);
    }
    m_log.write(event);
    // A decision may carry no plan; the frame is then logged and nothing is sent.
    if (decision.plan) {
        m_queue.enqueue({frame.type, *decision.plan});
        startNext();
    }
}

void SimConnection::startNext() {
    // m_stream is already set while a reply waits out its delay, so later replies queue behind it
    // and the order of requests is kept.
    if (m_stream || m_queue.isEmpty() || m_muted || m_closed) {
        return;
    }
    m_current = m_queue.dequeue();
    m_stream = std::make_unique<ReplyStream>(m_current.plan.stray, m_current.plan.frames,
                                             m_current.plan.cutAt);
    m_piece = 0;
    m_streaming = false;
    if (m_current.plan.delayMs > 0) {
        m_pause.start(m_current.plan.delayMs);
    } else {
        writeNextPiece();
    }
}

void SimConnection::writeNextPiece() {
    if (!m_stream || m_closed) {
        return;
    }
    // One arm is a temporary, so this is a copy kept alive by the reference, not a view into
    // m_current. A raw plan ignores its split.
    const QVector<WritePiece>& split =
        m_current.plan.raw ? QVector<WritePiece>() : m_current.plan.split;
    // With a split of 4 bytes and 50 ms, then 10 bytes and 20 ms, the first two calls write those
    // pieces and the third finds 2 >= 2 and leaves the rest to pump. Without a split the first
    // call goes straight there.
    if (m_piece >= split.size()) {
        m_streaming = true;
        pump();
        return;
    }
    const WritePiece piece = split.at(m_piece++);
    m_socket->write(m_stream->read(piece.bytes));
    // Flushed at once, so that the piece is not merged in the socket's buffer with the one after
    // the pause.
    m_socket->flush();
    if (!m_stream) {
        return;  // the flush found the link reset by the client, which ended the stream
    }
    if (m_stream->atEnd()) {
        finishReply();
    } else {
        m_pause.start(piece.pauseMs);
    }
}

void SimConnection::pump() {
    // bytesWritten also fires for split pieces; m_streaming keeps those signals from sending the
    // rest before the pauses are over.
    if (!m_stream || !m_streaming || m_closed) {
        return;
    }
    // A chunk is added only while less than the mark is unsent: with 1 MiB chunks and a 2 MiB
    // mark, less than 3 MiB is ever buffered by this loop.
    const qint64 highWater = m_current.plan.raw ? kRawHighWaterBytes : kHighWaterBytes;
    // A write that finds the link reset by the client ends the stream.
    while (m_stream && !m_stream->atEnd() && m_socket->bytesToWrite() < highWater) {
        m_socket->write(m_stream->read(kStreamChunkBytes));
    }
    if (m_stream && m_stream->atEnd()) {
        finishReply();
    }
}

void SimConnection::endStream(bool whole) {
    // Only plans with a streamOf are reported to the scanner. Resetting m_stream afterwards also
    // marks the connection as free for the next reply.
    if (m_stream && !m_current.plan.streamOf.isEmpty()) {
        m_scanner.streamDone(m_current.plan.streamOf, whole);
    }
    m_stream.reset();
}

// Needs m_stream still set, for its size and early stop, and a plan with at least one frame, for
// the reply type.
void SimConnection::finishReply() {
    const bool cut = m_current.plan.cutAt >= 0;
    const bool stopped = m_stream->stopsEarly() || cut;
    QJsonObject event{{"event", "reply"},
                      {"conn", m_id},
                      {"requestType", m_current.requestType},
                      {"replyType", m_current.plan.frames.last().type},
                      {"bytes", double(m_stream->size())},
                      {"stopped", stopped}};
    if (cut) {
        // Indexed by the number of the Cut value, so the order of the names has to follow that
        // enum.
        const char* how[] = {"close", "reset", "stall"};
        event.insert("cut", how[int(m_current.plan.cut)]);
    }
    m_log.write(event);
    endStream(!stopped);
    // Cleared before startNext, or a late bytesWritten would pump the next reply during its delay.
    m_streaming = false;
    // The client is left inside an unfinished frame and would take further bytes as its remainder,
    // so queued replies are dropped and later requests are logged as muted.
    if (stopped) {
        m_muted = true;
        m_queue.clear();
    }
    if (cut && m_current.plan.cut == ReplyPlan::Cut::Reset) {
        resetWhenWritten();
        return;
    }
    if (m_current.plan.closeAfter || (cut && m_current.plan.cut == ReplyPlan::Cut::Close)) {
        m_queue.clear();
        // Qt sends what is still in its buffer before it closes, so the reply is not cut short
        // here.
        m_socket->disconnectFromHost();
        return;
    }
    // After a stall this does nothing, since m_muted is set, and the link stays open and silent.
    startNext();
}

void SimConnection::resetWhenWritten() {
    if (m_closed) {
        return;
    }
    // Started only on the first call, so the 10000 ms limit covers the whole wait and not each 5
    // ms poll.
    if (!m_resetWait.isValid()) {
        m_resetWait.start();
    }
    // What was sent before the break reaches the client first: it has left
    // the socket's buffer and the client's system has taken it, for a reset
    // drops whatever the system still holds unsent (a client that is slow to
    // read leaves it there). A client that reads nothing at all gets its
    // reset all the same, in the end.
    const int fd = int(m_socket->socketDescriptor());
    int unacknowledged = 0;
    if (::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0) {
        // If the system cannot tell, only Qt's own buffer decides how long to wait.
        unacknowledged = 0;
    }
    if ((m_socket->bytesToWrite() > 0 || unacknowledged > 0) &&
        m_resetWait.elapsed() < kResetDrainMs) {
        m_socket->flush();
        QTimer::singleShot(kResetPollMs, this, &SimConnection::resetWhenWritten);
        return;
    }
    // No FIN: the link ends with a reset, as when a device restarts.
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // With the linger time at zero, closing the socket sends the reset; abort also reports the
    // close.
    abort();
}

}  // namespace kozusim
