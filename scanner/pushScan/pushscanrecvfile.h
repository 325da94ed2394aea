#pragma once

// Receiver of one pushed file: the device connects to the port the heartbeat
// announced and sends one message frame of type 776 whose JSON names the file
// ("FileName") and whose file part is the file. The receiver stores it in the
// save folder and reports its path with over(); it never writes to the
// device.
//
// The object is a thread object, but its reading runs in the thread the
// object lives in (the GUI thread when the main window makes it): its own
// thread only logs its start and ends. Every receiver keeps its own counts,
// so connections that overlap cannot mix their files.
//
// The frame's lengths are outside input: a total length below 14 + JSON
// length, above the cap, or a type other than 776 ends the connection and
// writes nothing. A file is never written outside the save folder and never
// replaces an existing file (a clashing name gets "(n)" before its
// extension). A connection that closes early or stays idle too long ends
// with failed(), and its partial file is removed.

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>

#include "kozumfpframe.h"

class QTcpSocket;
class QTimer;

namespace kozu::scanner::push {

inline constexpr quint16 kPushFileType = 776;
// Largest frame a device may push: far above a scanned page at the highest
// resolution, far below what the 32-bit length field could announce.
inline constexpr quint32 kMaxPushFrameLength = 1u << 30;
// A connection on which nothing arrives for this long is dropped.
inline constexpr int kPushIdleTimeoutMs = 30000;
// Size of the first read, whose start must be the frame marker.
inline constexpr int kFirstReadSize = 1024;
// Distinguishing suffixes tried for a name that is taken.
inline constexpr int kMaxNameSuffix = 9999;

}  // namespace kozu::scanner::push

class pushScanRecvFile : public QThread {
    Q_OBJECT
public:
    // `savePath` is the output folder followed by "/" (the Linux build: also
    // the scan record's file-name prefix). The receiver takes the socket over.
    pushScanRecvFile(QString savePath, QTcpSocket* socket, QObject* parent = nullptr);
    ~pushScanRecvFile() override;

    pushScanRecvFile(const pushScanRecvFile&) = delete;
    pushScanRecvFile& operator=(const pushScanRecvFile&) = delete;

    // Value at a '/'-separated key path as text; empty when missing or not
    // JSON.
    static QString ParseJsonValue(const QString& json, const QString& key);
    static quint16 GetUint16(QByteArray& data, int offset);
    static quint32 GetUint32(QByteArray& data, int offset);

    // A shorter idle limit for checks.
    void setIdleTimeoutMs(int ms);

    QString filePath() const { return m_filePath; }
    qint64 expectedSize() const { return m_expectedSize; }
    qint64 receivedSize() const { return m_receivedSize; }
    bool isTransferUnderway() const { return m_underway; }
    bool isDone() const { return m_done; }

signals:
    void over(QString strFilePath);
    // The connection ended without a stored file; nothing of it is kept.
    void failed(QString reason);
    // The file could not be stored (the folder cannot take it, the disk is
    // full, the name is too long): the path it was to have and why. failed()
    // follows.
    void storeFailed(QString strFilePath, QString reason);

public slots:
    void readData();

protected:
    void run() override;

private:
    bool readFirstChunk();
    bool readHeader();
    bool openFile();
    void readFilePart();
    void complete();
    void fail(const QString& reason);
    void failStoring(const QString& path, const QString& reason);
    void onDisconnected();
    void releaseSocket();

    QPointer<QTcpSocket> m_socket;
    std::unique_ptr<QFile> m_file;
    QString m_savePath;
    QString m_filePath;
    const int m_firstReadSize = kozu::scanner::push::kFirstReadSize;

    kozu::frame::FrameReader m_reader;
    qint64 m_expectedSize = 0;
    qint64 m_receivedSize = 0;
    bool m_underway = false;  // a chunk with the marker was taken
    bool m_fileOpen = false;  // the header is read and the file is open
    bool m_done = false;      // stored or failed; nothing more happens
    QTimer* m_idleTimer;
};
