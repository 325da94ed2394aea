#include "zip/ziptool.h"

#include <quazip/JlCompress.h>
#include <quazip/quazip.h>

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace {

// Every folder under `folder` (itself included) can be listed, and every
// file opened: the packing's own walk passes over what it cannot list.
bool everythingReadable(const QString& folder) {
    const QFileInfo top(folder);
    if (!top.isReadable() || !top.isExecutable()) {
        qDebug() << "folder cannot be read:" << folder;
        return false;
    }
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | ZipTool::kPackFilters,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        const bool readable =
            entry.isDir() ? entry.isReadable() && entry.isExecutable() : entry.isReadable();
        if (!readable) {
            qDebug() << "entry cannot be read:" << entry.filePath();
            return false;
        }
    }
    return true;
}

// Writes the archive of `source` to `file`; false on any failure.
bool packInto(const QString& file, const QString& source) {
    QuaZip zip(file);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        return false;
    }
    const bool packed =
        JlCompress::compressSubDir(&zip, source, source, true, ZipTool::kPackFilters);
    zip.close();
    return packed && zip.getZipError() == 0;
}

}  // namespace

bool ZipTool::compressDir(QString archive, QString source, bool removeSource) {
    const QFileInfo target(archive);
    if (target.isDir()) {
        qDebug() << "archive path is a folder, nothing written:" << archive;
        return false;
    }
    if (!QFileInfo(source).isDir() || !everythingReadable(source)) {
        qDebug() << "Compress Files Failed";
        return false;
    }
    // The private build folder goes, with anything left in it, on return.
    QTemporaryDir build(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral("-XXXXXX"));
    if (!build.isValid()) {
        qDebug() << "Compress Files Failed";
        return false;
    }
    const QString built = build.filePath(target.fileName());
    if (!packInto(built, source)) {
        qDebug() << "Compress Files Failed";
        return false;
    }
    // Replaces a file at the target in one step; refuses a folder that
    // appeared there meanwhile.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(built).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error) {
        qDebug() << "Compress Files Failed" << QString::fromStdString(error.message());
        return false;
    }
    if (!removeSource) {
        return true;
    }
    if (QDir(source).exists()) {
        deleteFolder(source);
        return true;
    }
    qDebug() << "Files don't exist! "
             << "Maybe wrong input. "
             << "Maybe they have been deleted.";
    return false;
}

void ZipTool::deleteFolder(const QString& path) {
    qDebug() << "deleteFolder";
    const QDir::Filters filters = QDir::Dirs | QDir::Files | QDir::Readable | QDir::Writable |
                                  QDir::Hidden | QDir::NoDotAndDotDot;
    // Deepest entries first, so that folders are empty when their turn comes.
    QDirIterator walk(path, filters, QDirIterator::Subdirectories);
    QStringList entries;
    while (walk.hasNext()) {
        entries.prepend(walk.next());
    }
    for (const QString& entry : entries) {
        const QFileInfo info(entry);
        if (info.isDir() && !info.isSymLink()) {
            QDir().rmdir(entry);
        } else {
            QFile::remove(entry);
        }
    }
    QDir().rmdir(QDir::toNativeSeparators(path));
    qDebug() << "deleteFolder succeed";
}
