#pragma once

// The Windows build's folder zipper over QuaZip, and folder removal. The log
// export packs its folder of collected logs with it.

#include <QDir>
#include <QString>

class ZipTool {
public:
    ZipTool() = delete;

    // Packs the source folder, recursively, into a new archive at the archive
    // path: files (hidden ones too) under names relative to the folder,
    // subfolders as entries ending in "/", names in UTF-8; symbolic links are
    // neither followed nor stored. The archive is built in a private
    // temporary folder beside the target and moved into place whole: a file
    // at the target is replaced only by a complete archive; a folder there is
    // never touched (false). Any file or folder that cannot be read fails the
    // packing and leaves no archive. With `removeSource` the source folder is
    // deleted afterwards. True when the archive was written and, if removal
    // was asked, the source folder existed and was deleted.
    static bool compressDir(QString archive, QString source, bool removeSource);

    // Deletes the folder's contents, subfolders first, and then the folder.
    // Entries that are not both readable and writable are left, with the
    // folders that hold them.
    static void deleteFolder(const QString& path);

    // What the packing takes from a folder besides plain files and folders.
    static constexpr QDir::Filters kPackFilters = QDir::Hidden | QDir::NoSymLinks;
};
