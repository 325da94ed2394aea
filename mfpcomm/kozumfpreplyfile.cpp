#include "kozumfpreplyfile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "kozulog.h"
#include "kozumfpframe.h"
#include "kozuutil.h"

namespace kozu::replyfile {

namespace {
constexpr const char* kTempFileName = "tmp.dat";
constexpr const char* kBadFileName = "get file reply has no valid FileName";
}  // namespace

KozuMfpMessage* failureReply(const char* text) {
    return new KozuMfpMessage(0, QLatin1Char('"') + QLatin1String(text) + QLatin1Char('"'));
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

ReplyFile::ReplyFile(const QString& folder)
    : m_file(QDir(folder).filePath(QLatin1String(kTempFileName))) {}

ReplyFile::~ReplyFile() {
    if (m_file.isOpen()) {
        m_file.close();
    }
    if (!m_keep) {
        m_file.remove();
    }
}

bool ReplyFile::open() {
    QFile::remove(m_file.fileName());
    return m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool ReplyFile::finish() {
    m_file.close();
    return m_file.error() == QFileDevice::NoError;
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
    const QString target = QDir(scanFolder).filePath(name);
    if (QFileInfo(target) != QFileInfo(file.path())) {
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            const bool removed = QFile::remove(target);
            qDebug().noquote().nospace() << "del scan file ret " << removed;
        }
        const bool moved = QFile::rename(file.path(), target);
        KOZU_COMM_WARN("tmpfile rename {} {}", file.path(), target);
        qDebug().noquote().nospace() << "file " << name << " create " << moved;
        if (!moved) {
            return failureReply(kRenameFailed);
        }
    }
    file.keep();
    return reply.release();
}

}  // namespace kozu::replyfile
