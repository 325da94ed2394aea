#pragma once

// The Linux build's folder zipper over minizip: writes the whole content of
// one folder, recursively, into a new zip file. The log export zips its
// folder of collected logs with it, and a document package writer can zip
// its working folder the same way.
//
// Entry names are relative to the zipped folder, with "/" as separator; a
// folder gets an explicit entry ending in "/" and no data; the zipped folder
// itself gets none. Symbolic links are neither followed nor stored; other
// kinds of entry (devices, pipes, sockets) are skipped. Every entry carries
// the same all-zero date record and no attributes, deflated at zlib's default
// level; names that are not plain ASCII are marked as UTF-8.
//
// Paths are byte strings of the file system (UTF-8). Progress and failures
// are printed to the standard output.

#include <cstddef>
#include <cstdint>

class zipCommon {
public:
    zipCommon() = default;

    // Zips `folder` into `zipPath`. The archive is built in a private
    // temporary folder beside the target and moved into place whole only
    // when every entry has been written: an existing file at the target is
    // replaced then, and stays as it was on failure. A folder at the target
    // is never touched: the call fails. Any entry that cannot be read or
    // written fails the call and leaves no partial archive. True on success.
    bool compressOutput(const char* folder, const char* zipPath);

    // Walks `dir` into the open zip; `parentName` is the entry name of that
    // folder without trailing "/" (null for the top folder). False when the
    // folder or any entry below it could not be added.
    bool collectfileInDirtoZip(void* zipFile, const char* dir, const char* parentName);

    // Adds one entry: the file `srcFile` under `nameInZip`, or, with a null
    // or empty source, the folder entry `nameInZip` + "/". False when the
    // entry could not be written completely (the archive is then unusable
    // and must be discarded).
    bool addFileToZip(void* zipFile, const char* nameInZip, const char* srcFile);

    // 1 when the path can be opened for binary reading (a folder counts),
    // else 0.
    int check_exist_file(const char* path);

    // Copy buffer for file data.
    static constexpr std::size_t kCopyBufferBytes = 102400;
    // The longest entry name the zip format can store.
    static constexpr std::size_t kMaxEntryNameBytes = 0xFFFF;
    // Files from this size on need the zip64 extension.
    static constexpr std::uint64_t kZip64FromBytes = 0xFFFFFFFFull;
};
