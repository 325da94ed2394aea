/*
 * Stages a copy of the log folder in a QTemporaryDir and has a zipper pack that stage into the
 * archive, giving back one result code and the archive path. The destination checks come first, so
 * a bad choice ends the call before a file is copied. copyTree and zipFolder answer with a bool,
 * and exportLogFolder turns a failure into the matching code. Once the stage exists, success and
 * failure share one way out, past its removal.
 */
#include "logexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/clientlog.h"
#if KOZU_WINDOWS_BUILD
#include "zip/ziptool.h"
#else
#include "zip/zipcommon.h"
#endif

namespace kozu::scanner {

namespace {

// Copies the content of `from` into the existing folder `to`: files and
// folders, hidden ones too; links and other kinds of entry are left out.
bool copyTree(const QString& from, const QString& to) {
    const QDir source(from);
    if (!source.isReadable()) {
        CLIENT_LOG_WARN("log folder cannot be read {}", from.toStdString());
        return false;
    }
    // On Unix, QDir::System also lists broken links, sockets and pipes; the type tests below sort
    // them out.
    const QFileInfoList entries = source.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // Tested before isDir and isFile, which look through a link at its target: a link to a
        // parent folder would otherwise be descended into again and again.
        if (entry.isSymLink()) {
            CLIENT_LOG_INFO("log export skips link {}", entry.filePath().toStdString());
        } else if (entry.isDir()) {
            if (!QDir().mkdir(target) || !copyTree(entry.filePath(), target)) {
                return false;
            }
        } else if (entry.isFile()) {
            if (!QFile::copy(entry.filePath(), target)) {
                CLIENT_LOG_WARN("log file cannot be copied {}", entry.filePath().toStdString());
                return false;
            }
        }
    }
    return true;
}

bool zipFolder(const QString& folder, const QString& archive) {
#if KOZU_WINDOWS_BUILD
    return ZipTool::compressDir(archive, folder, false);
#else
    CLIENT_LOG_INFO("compress path is {}", archive.toStdString());
    zipCommon zipper;
    return zipper.compressOutput(folder.toUtf8().constData(), archive.toUtf8().constData());
#endif
}

}  // namespace

LogExport exportLogFolder(const QString& logFolder, const QString& chosenFolder) {
    LogExport done;
    done.archive = chosenFolder + QLatin1Char('/') + QLatin1String(kLogArchiveName);
    if (!QFileInfo(chosenFolder).isDir()) {
        done.result = LogExportResult::NoChosenFolder;
        return done;
    }
    if (QFileInfo(done.archive).isDir()) {
        CLIENT_LOG_WARN("log export target is a folder {}", done.archive.toStdString());
        done.result = LogExportResult::TargetIsFolder;
        return done;
    }
    // The copies live in a private folder of their own, so that nothing of
    // the user's is ever removed with them.
    const QString scanTemp = QDir::tempPath() + QStringLiteral("/scan");
    // QTemporaryDir creates just the last folder of its template, so the parent has to exist
    // first; if mkpath fails, isValid below reports it.
    QDir().mkpath(scanTemp);
    QTemporaryDir logOut(scanTemp + QStringLiteral("/logOut-XXXXXX"));
    if (!logOut.isValid()) {
        done.result = LogExportResult::CopyFailed;
        return done;
    }
    // Without a log folder the copy is skipped and the empty stage is still zipped.
    if (QFileInfo(logFolder).isDir() && !copyTree(logFolder, logOut.path())) {
        done.result = LogExportResult::CopyFailed;
    } else if (!zipFolder(logOut.path(), done.archive)) {
        // A folder may have appeared at the target meanwhile.
        done.result = QFileInfo(done.archive).isDir() ? LogExportResult::TargetIsFolder
                                                      : LogExportResult::ZipFailed;
    } else {
        done.result = LogExportResult::Written;
    }
    CLIENT_LOG_INFO("log out put finish do del temp out dir");
    // Removed explicitly so that the outcome can be logged; the destructor would give none.
    CLIENT_LOG_INFO("del dir ret {}", logOut.remove());
    return done;
}

}  // namespace kozu::scanner
