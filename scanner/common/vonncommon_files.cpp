// vonnCommon: copying files into place and clearing folders.

#include "common/vonncommon.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/clientlog.h"

namespace {

// Forward slashes only, and no trailing one.
QString normalisedFolder(QString path) {
    // Backslashes are turned first so that a trailing one meets the slash test too: "D:\scan\"
    // becomes "D:/scan". One slash goes per call, so a doubled one leaves one behind.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
        CLIENT_LOG_INFO("dst dir after replace is {}", path.toStdString());
    }
    return path;
}

// Whether two paths name the same existing file, however they are spelled.
bool isSameFile(const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    // The canonical path resolves links and ".." parts, and is empty for a missing file. Without
    // the empty test two missing files would count as the same.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

// Empties the folder depth first and keeps the folder itself. False means an empty name or no such
// folder; true does not report whether each removal worked.
bool vonnCommon::clearDir(QString folder) {
    if (folder.isEmpty()) {
        return false;
    }
    QDir dir(folder);
    if (!dir.exists()) {
        return false;
    }
    // Without NoDotAndDotDot the recursion below would climb into the parent folder.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir follows a link to its target, so the link test is needed to keep the recursion out
        // of linked folders.
        if (entry.isSymLink() || !entry.isDir()) {
            // A link is removed itself; what it points to is outside this
            // folder and stays.
            QFile::remove(entry.absoluteFilePath());
            continue;
        }
        clearDir(entry.absoluteFilePath());
        // rmdir takes away empty folders only, hence the recursive call before it.
        dir.rmdir(entry.fileName());
    }
    return true;
}

// The target depends on what the destination is now: an existing file is the target itself, an
// existing folder receives the source under its own name, and anything else is created as a folder
// first. The overwrite flag counts in the first case only; in a folder a file of the same name is
// replaced regardless.
bool vonnCommon::copyFileToPath(QString source, QString destination, bool overwrite) {
    destination = normalisedFolder(destination);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile() && !sourceInfo.exists()) {
        CLIENT_LOG_INFO("src is not file");
        return false;
    }
    const QFileInfo destinationInfo(destination);
    QString target;
    if (destinationInfo.isFile()) {
        // This has to come before the removal, which would otherwise delete the source itself.
        if (isSameFile(source, destination)) {
            CLIENT_LOG_INFO("src = dst skip");
            return true;
        }
        if (overwrite) {
            // QFile::copy does not replace an existing file. With overwrite off the file stays,
            // the copy fails and the method returns false.
            QFile::remove(destination);
            CLIENT_LOG_INFO("do cop cove");
        } else {
            CLIENT_LOG_INFO("do cop not cove");
        }
        target = destination;
    } else if (destinationInfo.isDir()) {
        target = QStringLiteral("%1/%2").arg(destination, sourceInfo.fileName());
        if (isSameFile(source, target)) {
            CLIENT_LOG_INFO("src folder = dst folder skip");
            return true;
        }
        CLIENT_LOG_INFO("remove dst {} ", target.toStdString());
        QFile::remove(target);
    } else {
        CLIENT_LOG_INFO("unkown dst file do create dir");
        // mkdir makes one level. If the parent is missing too, no folder appears and the copy
        // below fails.
        QDir().mkdir(destination);
        CLIENT_LOG_INFO("create new dir {} ", destination.toStdString());
        target = QStringLiteral("%1/%2").arg(destination, sourceInfo.fileName());
    }
    CLIENT_LOG_INFO("copr from {} to {}", source.toStdString(), target.toStdString());
    const bool copied = QFile::copy(source, target);
    if (copied) {
        CLIENT_LOG_INFO("copy dst file ok");
    }
    return copied;
}

// Stops at the first file that cannot be copied and leaves the earlier copies in place. A name
// already present in the folder also counts as a failure, unless clearFirst removed it. With
// clearFirst the sources must lie outside the folder, or they are deleted before they are copied.
bool vonnCommon::coverFileToPath(QVector<QString> files, QString folder, bool clearFirst) {
    qDebug() << "tmp path " << folder;
    folder = normalisedFolder(folder);
    QDir dir(folder);
    if (dir.exists()) {
        qDebug() << "file exsit ";
    } else if (!dir.mkpath(dir.absolutePath())) {
        return false;
    }
    if (clearFirst) {
        const bool cleared = clearDir(folder);
        qDebug() << "clear ret " << (cleared ? "true" : "false");
    }
    for (const QString& file : qAsConst(files)) {
        const QString target = QStringLiteral("%1/%2").arg(folder, QFileInfo(file).fileName());
        if (!QFile::copy(file, target)) {
            qDebug() << "copy fail " << file;
            return false;
        }
        CLIENT_LOG_INFO("copy to {}", target.toStdString());
    }
    return true;
}

// Removal is best effort: a file that is missing or locked is passed over and the result is still
// true.
bool vonnCommon::clearVecFiles(QVector<QString> files) {
    CLIENT_LOG_INFO("clear scan pics");
    for (const QString& file : qAsConst(files)) {
        if (KOZU_WINDOWS_BUILD) {
            CLIENT_LOG_INFO("remove {}", file.toStdString());
        } else {
            CLIENT_LOG_INFO("clear {}", file.toStdString());
        }
        QFile::remove(file);
    }
    return true;
}
