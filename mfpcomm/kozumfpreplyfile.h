// The file part of a reply on its way to disk, shared by the receive roads:
// "tmp.dat" in the scan folder, then the name the reply gives it.
#pragma once

#include <QFile>
#include <QString>

#include <memory>

#include "kozumfpmessage.h"

namespace kozu::replyfile {

inline constexpr const char* kTempFileFailed = "get file can not create tmp file";
inline constexpr const char* kTempWriteFailed = "get file write tmp file fail";
inline constexpr const char* kUsbFileNotFinished = "get file from server not finish";
inline constexpr const char* kRenameFailed = "get file rename fail";
// The reply's "FileName" is not a plain base name (kozu::frame::isPlainBaseName):
// the device's fault, not the folder's.
inline constexpr const char* kBadFileName = "get file reply has no valid FileName";
inline constexpr const char* kSizeMismatch = "get file size differs from FileSize";

// A failure reply whose cause is on this side: the received file could not
// be created, written or given its name in the scan folder.
bool isStoreFailure(const KozuMfpMessage& reply);

// True when `reply` is the failure reply with `text`.
bool isFailure(const KozuMfpMessage& reply, const char* text);

// A failure reply: type 0, the quoted text as its JSON.
KozuMfpMessage* failureReply(const char* text);
// A store failure reply (one of the texts above) that keeps the system's
// error number of the failed create or write.
KozuMfpMessage* storeFailureReply(const char* text, int systemError);

// Small pieces of received bytes (USB packets) are gathered into blocks of
// this size before they are written, so a large file part reaches the disk
// in few large writes.
inline constexpr int kWriteBlockBytes = 1 << 20;
// A piece at least this large (a network read) is written as it is, without
// a copy into the block: fresh memory for a block costs more than the write.
inline constexpr int kDirectWriteBytes = 16 * 1024;

// Temporary names tried after "tmp.dat" before open() gives up.
inline constexpr int kMaxTempNames = 1000;

// "tmp.dat" in the scan folder; removed again unless keep() was called.
class ReplyFile {
public:
    explicit ReplyFile(const QString& folder);
    ~ReplyFile();
    ReplyFile(const ReplyFile&) = delete;
    ReplyFile& operator=(const ReplyFile&) = delete;

    // Creates a new file: "tmp.dat", or "tmp(2).dat" and so on when that
    // name is taken (a file received earlier may bear it). Never replaces a
    // file and never opens through a link someone left in the folder.
    bool open();
    // Takes the bytes; small pieces reach the file by whole blocks (the rest
    // with finish()), large ones at once. False when a write to the file
    // failed.
    bool write(const QByteArray& bytes);
    // Writes what is gathered and closes the file.
    bool finish();
    void keep() { m_keep = true; }
    QString path() const { return m_file.fileName(); }
    // Bytes taken by write().
    qint64 written() const { return m_written; }
    // The system's error number of the last failed open or write; 0 when
    // none failed or the system told nothing.
    int systemError() const { return m_systemError; }

private:
    bool writeOut(const char* data, qint64 size);
    // Writes what is gathered, keeping the block for more.
    bool writeBlock();

    QString m_folder;
    QFile m_file;
    QByteArray m_block;
    qint64 m_written = 0;
    bool m_keep = false;
    bool m_opened = false;
    int m_systemError = 0;
};

// Moves the file part to the reply's "FileName" inside the scan folder and
// returns the reply; a name that is not a plain base name, a "FileSize" the
// received bytes do not match, or a failed move, gives a failure reply and
// the file is removed.
KozuMfpMessage* nameReceivedFile(std::unique_ptr<KozuMfpMessage> reply, ReplyFile& file,
                                 const QString& scanFolder);

}  // namespace kozu::replyfile
