/*
 * Takes one pushed file from a socket to disk, driven by the socket's signals and an idle timer.
 * Each arrival enters readData, which passes through three stages: the marker check, the header
 * fed to the frame reader, and the file bytes. m_underway and m_fileOpen remember the finished
 * stages, so a later arrival resumes where the last one stopped. Every ending goes through
 * complete() or fail(), which set m_done first; after that, late signals and timeouts do nothing.
 */
#include "pushscanrecvfile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

#include "common/clientlog.h"
#include "kozumfpscannaming.h"
#include "kozuutil.h"
#include "pushscanname.h"

namespace push = kozu::scanner::push;

namespace {

#if KOZU_WINDOWS_BUILD
constexpr bool kTimeStampedNames = false;
#else
constexpr bool kTimeStampedNames = true;
#endif

// Opens `path` as a new file; when the name is taken, the name with "(n)"
// before its extension. Empty when no name could be had; `file` then holds
// the error.
QString openNewFile(QFile& file, const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString name = info.fileName();
    for (int n = 1; n <= push::kMaxNameSuffix; ++n) {
        // The first try is the plain path, so the suffixes start at 2 and end at kMaxNameSuffix.
        const QString candidate =
            n == 1 ? path : QDir(folder).filePath(kozu::scannaming::withSuffix(name, n));
        file.setFileName(candidate);
        // NewOnly makes the existence test and the creation one step, so a file that another
        // connection creates in the meantime is not overwritten.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return candidate;
        }
        if (!QFileInfo::exists(candidate)) {
            // Not a clash: the folder cannot take the file.
            return QString();
        }
    }
    return QString();
}

}  // namespace

pushScanRecvFile::pushScanRecvFile(QString savePath, QTcpSocket* socket, QObject* parent)
    : QThread(parent),
      m_socket(socket),
      m_savePath(std::move(savePath)),
      m_idleTimer(new QTimer(this)) {
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(push::kPushIdleTimeoutMs);
    connect(m_idleTimer, &QTimer::timeout, this, [this] { fail(QStringLiteral("idle")); });
    if (!m_socket) {
        return;
    }
    // The socket is wired here, in the thread that owns it, so that bytes that
    // arrive before the thread runs are never missed.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &pushScanRecvFile::readData);
    connect(m_socket, &QTcpSocket::disconnected, this, &pushScanRecvFile::onDisconnected);
    m_idleTimer->start();
    if (m_socket->bytesAvailable() > 0) {
        // Bytes already buffered raise no further readyRead by themselves. The call is queued so
        // that it runs from the event loop, after the creator has had the chance to connect to
        // this object's signals.
        QMetaObject::invokeMethod(this, &pushScanRecvFile::readData, Qt::QueuedConnection);
    }
}

pushScanRecvFile::~pushScanRecvFile() {
    qDebug() << "del pushScanRecvFile";
    if (m_file && !m_done) {
        // A receiver released before its file was complete leaves nothing.
        m_file->close();
        m_file->remove();
    }
}

QString pushScanRecvFile::ParseJsonValue(const QString& json, const QString& key) {
    return KozuUtil::ParseJsonValue(json, key);
}

quint16 pushScanRecvFile::GetUint16(QByteArray& data, int offset) {
    return KozuUtil::GetUint16(data, offset);
}

quint32 pushScanRecvFile::GetUint32(QByteArray& data, int offset) {
    return KozuUtil::GetUint32(data, offset);
}

void pushScanRecvFile::setIdleTimeoutMs(int ms) {
    m_idleTimer->setInterval(ms);
    // setInterval() alone does not begin a new full period, so a running timer is started again
    // with the new limit.
    if (m_idleTimer->isActive()) {
        m_idleTimer->start();
    }
}

void pushScanRecvFile::run() {
    CLIENT_LOG_INFO("push scan do start rec data thread id is {}",
                    QStringLiteral("0x%1")
                        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16)
                        .toStdString());
}

void pushScanRecvFile::readData() {
    if (m_done || !m_socket) {
        return;
    }
    // Each arrival restarts the limit, so it bounds the silence between chunks and not the length
    // of the whole transfer.
    m_idleTimer->start();
    // The stages fall through: a single chunk holding the marker, the header and file bytes is
    // handled in one call.
    if (!m_underway && !readFirstChunk()) {
        return;
    }
    if (!m_fileOpen && !readHeader()) {
        return;
    }
    readFilePart();
}

bool pushScanRecvFile::readFirstChunk() {
    CLIENT_LOG_INFO("read first data");
    if (m_socket->bytesAvailable() == 0) {
        CLIENT_LOG_INFO("first read ret null");
        return false;
    }
    // The marker is judged on two bytes; one byte waits for the next.
    if (m_socket->bytesAvailable() < 2) {
        return false;
    }
    // peek() leaves the two marker bytes in the socket, because the frame reader has to be fed the
    // frame from its start.
    const QByteArray marker = m_socket->peek(2);
    if (marker != QByteArray(kozu::frame::kMagic, 2)) {
        CLIENT_LOG_INFO("check first data error");
        // Up to m_firstReadSize bytes are dropped and the connection stays open. m_underway is
        // still false, so the next arrival is checked for the marker again.
        m_socket->read(m_firstReadSize);
        return false;
    }
    CLIENT_LOG_INFO("check first data is is {}", marker.toHex().toStdString());
    m_underway = true;
    return true;
}

bool pushScanRecvFile::readHeader() {
    using State = kozu::frame::FrameReader::State;
    while (m_socket->bytesAvailable() > 0) {
        const State before = m_reader.state();
        // No more than the reader still misses is taken, so the state can be checked after each
        // step and the file bytes stay in the socket for readFilePart.
        m_reader.feed(m_socket->read(m_reader.missing()));
        const State now = m_reader.state();
        // The cap is tested once, when the length field has just been completed, before the rest
        // of such a frame is read.
        if (before == State::Length && now != State::Length &&
            m_reader.totalLength() > push::kMaxPushFrameLength) {
            fail(QStringLiteral("total length %1 above the cap").arg(m_reader.totalLength()));
            return false;
        }
        if (before == State::Type && now != State::Type && m_reader.type() != push::kPushFileType) {
            fail(QStringLiteral("message type %1").arg(m_reader.type()));
            return false;
        }
        if (now == State::Broken) {
            fail(QStringLiteral("broken header: total length %1, JSON length %2")
                     .arg(m_reader.totalLength())
                     .arg(m_reader.jsonLength()));
            return false;
        }
        if (now == State::FilePart || now == State::Trailer) {
            return openFile();
        }
    }
    return false;
}

bool pushScanRecvFile::openFile() {
    QByteArray json = m_reader.json();
    // The JSON text ends at its first zero byte; whatever follows is not parsed.
    const int zero = json.indexOf('\0');
    if (zero >= 0) {
        json.truncate(zero);
    }
    const QString nameText = ParseJsonValue(QString::fromUtf8(json), QStringLiteral("FileName"));
    CLIENT_LOG_INFO("push scan file name temp is {}", nameText.toStdString());
    const push::PushName name = push::splitPushName(nameText);
    const QDateTime now = QDateTime::currentDateTime();
    if (name.fileName.isEmpty()) {
        CLIENT_LOG_WARN("file name err use defalut time {}",
                        now.toString(QLatin1String(push::kTimeNameFormat)).toStdString());
    } else {
        CLIENT_LOG_INFO("file name is {}", name.fileName.toStdString());
    }
    const QString wanted = push::pushFilePath(m_savePath, nameText, now, kTimeStampedNames);

    m_file = std::make_unique<QFile>();
    // On failure m_filePath is empty, so the wanted path is the one reported.
    m_filePath = openNewFile(*m_file, wanted);
    if (m_filePath.isEmpty()) {
        // The error text belongs to the file object and must be copied before the reset.
        const QString reason = m_file->errorString();
        m_file.reset();
        failStoring(wanted, reason);
        return false;
    }
    CLIENT_LOG_INFO("push scan file path is {}", m_filePath.toStdString());
    m_fileOpen = true;
    // With a length of 0 readFilePart skips its loop, finds both counts equal and completes at
    // once, which stores an empty file.
    m_expectedSize = m_reader.fileLength();
    m_receivedSize = 0;
    return true;
}

void pushScanRecvFile::readFilePart() {
    qDebug() << "total size is " << m_expectedSize;
    while (m_receivedSize < m_expectedSize && m_socket && m_socket->bytesAvailable() > 0) {
        // The read is limited to what is still due: with 5000 bytes expected and 4096 received, at
        // most 904 are taken. Bytes after the file part never reach the file.
        const QByteArray bytes = m_socket->read(m_expectedSize - m_receivedSize);
        // A short write is tried on, so that the one that fails says why
        // (a full disk, a file too large).
        for (qint64 written = 0; written < bytes.size();) {
            const qint64 now = m_file->write(bytes.constData() + written, bytes.size() - written);
            if (now <= 0) {
                failStoring(m_filePath, m_file->errorString());
                return;
            }
            written += now;
        }
        m_receivedSize += bytes.size();
    }
    qDebug() << "read size is " << m_receivedSize;
    if (m_receivedSize == m_expectedSize) {
        complete();
    }
}

void pushScanRecvFile::complete() {
    CLIENT_LOG_INFO("read finish size is {}", m_expectedSize);
    // Set before the socket is touched, so that nothing triggered by closing it can start another
    // read or a second ending.
    m_done = true;
    m_idleTimer->stop();
    bool stored = m_file->flush();
    QString reason = m_file->errorString();  // close() forgets it
    m_file->close();
    // close() can fail even after a good flush(), so its error is checked too before the file
    // counts as stored.
    if (stored && m_file->error() != QFileDevice::NoError) {
        stored = false;
        reason = m_file->errorString();
    }
    m_file.reset();
    releaseSocket();
    if (!stored) {
        // The file object is already gone, so the incomplete file is removed by its path.
        QFile::remove(m_filePath);
        CLIENT_LOG_WARN("push scan cannot store {}: {}", m_filePath.toStdString(),
                        reason.toStdString());
        emit storeFailed(m_filePath, reason);
        emit failed(QStringLiteral("cannot write %1").arg(m_filePath));
        return;
    }
    // Emitted last, when the file is closed and the socket released, so a listener can open the
    // file right away.
    emit over(m_filePath);
}

void pushScanRecvFile::fail(const QString& reason) {
    if (m_done) {
        return;
    }
    CLIENT_LOG_WARN("push scan receive failed: {}", reason.toStdString());
    // Must come before abort(), which can emit disconnected() while it runs; onDisconnected then
    // sees the flag and returns.
    m_done = true;
    m_idleTimer->stop();
    if (m_file) {
        m_file->close();
        m_file->remove();
        m_file.reset();
    }
    if (m_socket) {
        m_socket->abort();
    }
    releaseSocket();
    emit failed(reason);
}

void pushScanRecvFile::failStoring(const QString& path, const QString& reason) {
    if (m_done) {
        return;
    }
    CLIENT_LOG_WARN("push scan cannot store {}: {}", path.toStdString(), reason.toStdString());
    // Goes out before fail(), which emits failed(), so listeners learn the path and the cause
    // first. fail() also removes a partly written file.
    emit storeFailed(path, reason);
    fail(QStringLiteral("cannot store %1: %2").arg(path, reason));
}

void pushScanRecvFile::onDisconnected() {
    if (m_done) {
        return;
    }
    // Bytes that came with the close are still read.
    readData();
    // readData may have completed the file or failed by itself; only a transfer that is still
    // short is reported here, for example as 4096 of 5000 bytes.
    if (!m_done) {
        fail(QStringLiteral("closed after %1 of %2 bytes").arg(m_receivedSize).arg(m_expectedSize));
    }
}

void pushScanRecvFile::releaseSocket() {
    if (!m_socket) {
        return;
    }
    // The member is cleared and the signals are disconnected before close(), so closing cannot
    // call back into this object. deleteLater() is needed because this can run inside one of the
    // socket's own signals.
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    socket->close();
    socket->deleteLater();
}
