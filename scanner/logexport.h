#pragma once

// The log export: copies every file of the log folder (subfolders, empty
// ones too; symbolic links are skipped, never followed) into a private
// temporary "logOut" folder and zips that folder into "scan-log.zip" in a
// folder the user chose, with the flavour's zipper. The copies go afterwards.

#include <QString>

namespace kozu::scanner {

// The archive's file name in the chosen folder.
inline const char kLogArchiveName[] = "scan-log.zip";

enum class LogExportResult {
    Written,
    TargetIsFolder,  // a folder of the archive's name is in the chosen folder
    NoChosenFolder,  // the chosen folder is missing
    CopyFailed,      // a log file or folder could not be copied
    ZipFailed,       // the archive could not be written completely
};

struct LogExport {
    LogExportResult result = LogExportResult::ZipFailed;
    QString archive;  // the archive's path in the chosen folder
};

// Exports the log folder `logFolder` into `chosenFolder`. A folder that is
// missing gives an archive without entries.
LogExport exportLogFolder(const QString& logFolder, const QString& chosenFolder);

}  // namespace kozu::scanner
