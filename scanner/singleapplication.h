#pragma once

#include <QApplication>
#include <QString>

class QLocalServer;

// The client's application object. While it is constructed it finds out
// whether another instance of the same program is already running for the
// same user: instances meet through a local socket named after the
// executable's file name and the user. The first instance listens for the
// rest of its life and tells each later start its process id; a later start
// only notes that it is not alone.
class SingleApplication : public QApplication {
    Q_OBJECT

public:
    SingleApplication(int& argc, char** argv);

    bool isRunning() const;

    // Ends the running instance that answered during construction (exactly
    // that process, by its id), without waiting for the outcome. Always
    // returns false; nothing is started when no instance answered.
    bool KillProcess(QString name);

private slots:
    void _newLocalConnection();

private:
    void _initLocalConnection();
    void _newLocalServer();

    bool m_isRunning = false;
    qint64 m_runningPid = 0;
    QLocalServer* m_localServer = nullptr;
    // The executable's file name without its folder.
    QString m_serverName;
    // Name of the local socket: the server name and the user's id.
    QString m_socketName;
};
