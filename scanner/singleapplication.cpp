#include "singleapplication.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// How long a start waits for a running instance to accept it.
constexpr int kConnectWaitMs = 500;
// How long a start waits for the running instance's process id.
constexpr int kPidReplyWaitMs = 500;
// How long the running instance waits for its reply to go out, and for data
// from the new start before it drops the connection.
constexpr int kReplyWriteWaitMs = 500;
constexpr int kConnectionDataWaitMs = 1000;
constexpr qint64 kMaxPidLine = 32;

QString userKey() {
    return QString::number(::getuid());
}

// The socket must belong to this user: a file of the same name made by
// someone else proves nothing about our own instances.
bool isOwnSocket(const QString& fullServerName) {
    const QFileInfo info(fullServerName);
    return info.exists() && info.ownerId() == ::getuid();
}

}  // namespace

SingleApplication::SingleApplication(int& argc, char** argv) : QApplication(argc, argv) {
    m_serverName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m_socketName = QStringLiteral("%1-%2").arg(m_serverName, userKey());
    _initLocalConnection();
}

bool SingleApplication::isRunning() const {
    return m_isRunning;
}

void SingleApplication::_initLocalConnection() {
    m_isRunning = false;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(m_socketName, QIODevice::ReadWrite);
    if (socket->waitForConnected(kConnectWaitMs) && isOwnSocket(socket->fullServerName())) {
        if (socket->canReadLine() || socket->waitForReadyRead(kPidReplyWaitMs)) {
            bool ok = false;
            const qint64 pid = socket->readLine(kMaxPidLine).trimmed().toLongLong(&ok);
            m_runningPid = ok && pid > 0 ? pid : 0;
        }
        std::fprintf(stderr, "%s already running.\n", m_serverName.toLocal8Bit().constData());
        m_isRunning = true;
        return;
    }
    socket.reset();
    _newLocalServer();
}

void SingleApplication::_newLocalServer() {
    m_localServer = new QLocalServer(this);
    connect(m_localServer, &QLocalServer::newConnection, this,
            &SingleApplication::_newLocalConnection);
    // Only this user may connect.
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_localServer->listen(m_socketName) &&
        m_localServer->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file left behind by an instance that died.
        QLocalServer::removeServer(m_socketName);
        m_localServer->listen(m_socketName);
    }
}

void SingleApplication::_newLocalConnection() {
    std::unique_ptr<QLocalSocket> socket(m_localServer->nextPendingConnection());
    if (!socket) {
        return;
    }
    socket->write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    socket->waitForBytesWritten(kReplyWriteWaitMs);
    socket->waitForReadyRead(kConnectionDataWaitMs);
}

bool SingleApplication::KillProcess(QString name) {
    if (m_runningPid <= 0) {
        qDebug() << "no running instance of" << name << "to end";
        return false;
    }
    const QString pid = QString::number(m_runningPid);
#if KOZU_WINDOWS_BUILD
    QProcess::startDetached(QStringLiteral("taskkill"),
                            {QStringLiteral("/PID"), pid, QStringLiteral("/F")});
#else
    QProcess::startDetached(QStringLiteral("kill"), {QStringLiteral("-9"), pid});
#endif
    qDebug() << "end running instance" << name << pid;
    return false;
}
