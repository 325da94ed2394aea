#include "kozumfpreplyfile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include "kozulog.h"
#include "kozumfpframe.h"
#include "kozuutil.h"

namespace kozu::replyfile {

namespace {
constexpr const char* kTempFileName = "tmp.dat";
}  // namespace

KozuMfpMessage* failureReply(const char* text) {
    return new KozuMfpMessage(0, QLatin1Char('"') + QLatin1String(text) + QLatin1Char('"'));
}

KozuMfpMessage* storeFailureReply(const char* text, int systemError) {
    KozuMfpMessage* reply = failureReply(text);
    reply->storeError = systemError;
    return reply;
}

bool isStoreFailure(const KozuMfpMessage& reply) {
    if (reply.type != 0) {
        return false;
    }
    for (const char* text : {kTempFileFailed, kTempWriteFailed, kRenameFailed}) {
        if (reply.json == QLatin1Char('"') + QLatin1String(text) + QLatin1Char('"')) {
            return true;
        }
    }
    return false;
}

bool isFailure(const KozuMfpMessage& reply, const char* text) {
    return reply.type == 0 &&
           reply.json == QLatin1Char('"') + QLatin1String(text) + QLatin1Char('"');
}

ReplyFile::ReplyFile(const QString& folder)
    : m_folder(folder), m_file(QDir(folder).filePath(QLatin1String(kTempFileName))) {}

ReplyFile::~ReplyFile() {
    if (m_file.isOpen()) {
        m_file.close();
    }
    if (m_opened && !m_keep) {
        m_file.remove();
    }
}

bool ReplyFile::open() {
    const QDir folder(m_folder);
    for (int n = 1; n <= kMaxTempNames; ++n) {
        m_file.setFileName(folder.filePath(n == 1 ? QString::fromLatin1(kTempFileName)
                                                  : QStringLiteral("tmp(%1).dat").arg(n)));
        // A new file only (a link included, dangling or not, counts as
        // taken). The blocks are large already: no second buffer in between.
        errno = 0;
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_opened = true;
            return true;
        }
        m_systemError = errno;
        if (!QFileInfo(m_file.fileName()).isSymLink() && !QFileInfo::exists(m_file.fileName())) {
            return false;  // not a name clash: the folder does not take files
        }
    }
    return false;
}

bool ReplyFile::writeOut(const char* data, qint64 size) {
    errno = 0;
    if (m_file.write(data, size) == size) {
        return true;
    }
    m_systemError = errno;
    return false;
}

bool ReplyFile::writeBlock() {
    const bool ok = m_block.isEmpty() || writeOut(m_block.constData(), m_block.size());
    m_block.resize(0);  // keeps the reserved block
    return ok;
}

bool ReplyFile::write(const QByteArray& bytes) {
    m_written += bytes.size();
    if (bytes.size() >= kDirectWriteBytes) {
        // What was gathered goes first, so the file keeps the bytes' order.
        return writeBlock() && writeOut(bytes.constData(), bytes.size());
    }
    if (m_block.capacity() < kWriteBlockBytes) {
        m_block.reserve(kWriteBlockBytes);
    }
    m_block.append(bytes);
    return m_block.size() < kWriteBlockBytes || writeBlock();
}

bool ReplyFile::finish() {
    const bool ok = writeBlock();
    errno = 0;
    m_file.close();
    if (ok && m_file.error() != QFileDevice::NoError && m_systemError == 0) {
        m_systemError = errno;
    }
    return ok && m_file.error() == QFileDevice::NoError;
}

KozuMfpMessage* nameReceivedFile(std::unique_ptr<KozuMfpMessage> reply, ReplyFile& file,
                                 const QString& scanFolder) {
    const QString name = KozuUtil::ParseJsonValue(reply->json, QStringLiteral("FileName"));
    if (!frame::isPlainBaseName(name)) {
        // Whatever a device names its file, nothing is written outside the
        // scan folder.
        KOZU_COMM_ERROR("get file reply names no plain file: {}", name);
        return failureReply(kBadFileName);
    }
    bool stated = false;
    const qint64 size =
        KozuUtil::ParseJsonValue(reply->json, QStringLiteral("FileSize")).toLongLong(&stated);
    if (stated && size > 0 && size != file.written()) {
        // The device said how large its file is: anything else is not it.
        KOZU_COMM_ERROR("get file reply states FileSize {} but {} bytes came", size,
                        file.written());
        return failureReply(kSizeMismatch);
    }
    // Both lie in the scan folder: the names alone tell whether the file is
    // already where it belongs (no path is resolved on disk for that).
    const QString target = QDir(scanFolder).filePath(name);
    if (target != file.path()) {
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            const bool removed = QFile::remove(target);
            KOZU_COMM_TRACE().noquote().nospace() << "del scan file ret " << removed;
        }
        errno = 0;
        const bool moved = QFile::rename(file.path(), target);
        const int renameError = errno;
        KOZU_COMM_WARN("tmpfile rename {} {}", file.path(), target);
        KOZU_COMM_TRACE().noquote().nospace() << "file " << name << " create " << moved;
        if (!moved) {
            return storeFailureReply(kRenameFailed, renameError);
        }
    }
    file.keep();
    return reply.release();
}

}  // namespace kozu::replyfile
