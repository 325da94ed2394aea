/*
 * Packs a folder tree into a zip through minizip. compressOutput() checks both paths, opens an
 * archive in a PrivateBuildFolder and lets collectfileInDirtoZip() walk the tree, which calls
 * itself for subfolders and addFileToZip() for files and folder entries. They share the one open
 * zip handle, so entries are added strictly one after another. A false result travels up through
 * the recursion and ends the walk; the archive reaches its target by rename() only after
 * zipClose() has succeeded.
 */
#include "zip/zipcommon.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Entries are deflated at zlib's default level.
constexpr int kDeflateLevel = -1;
// General purpose flag bit: the entry's name is UTF-8.
constexpr unsigned long kUtf8NameFlag = 1ul << 11;
// "Version made by" of a plain entry (the value minizip's simple call uses).
constexpr unsigned long kVersionMadeBy = 0;

bool isEmpty(const char* text) {
    return text == nullptr || *text == '\0';
}

bool isPlainAscii(const std::string& text) {
    // The bytes are read as unsigned: where plain char is signed, a byte such as 0xC3 would be
    // negative and pass the test below.
    for (const unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading without following a symbolic link and
// without blocking on a pipe; null when that is not possible.
FileHandle openRegularFile(const char* path) {
    // The walk examined the path earlier with lstat(), and it may name something else by now, so
    // the open itself has to refuse links and must not hang on a pipe.
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    // fstat() looks at the object that was really opened, so a change of the path between check
    // and open cannot matter.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    // O_NONBLOCK was wanted for the open alone; the reads that follow should block normally.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::FILE* file = fdopen(fd, "rb");
    // On success the stream owns the descriptor and fclose() closes it; on failure it is still
    // ours. The null stream then returned is harmless, as unique_ptr does not call its deleter on
    // null.
    if (file == nullptr) {
        close(fd);
    }
    return FileHandle(file);
}

// Opens an entry with the settings every entry shares: an all-zero record,
// no extra fields and no comment, deflate at the default level.
int openEntry(zipFile zip, const std::string& name, bool zip64) {
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    const unsigned long flags = isPlainAscii(name) ? 0 : kUtf8NameFlag;
    // The negative window size selects raw deflate without a zlib header, as zip entries require.
    // The null password leaves the entry unencrypted.
    return zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, kDeflateLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                   Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, flags,
                                   zip64 ? 1 : 0);
}

// The folder part of a path ("." when there is none).
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // A slash at position 0 is the root itself: "/a.zip" gives "/", where substr() would give an
    // empty string. "logs/a.zip" gives "logs".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A private folder beside the target that holds the archive until it is
// complete; removed with whatever is left in it when it goes out of scope.
class PrivateBuildFolder {
public:
    explicit PrivateBuildFolder(const std::string& target) {
        // For "/tmp/a.zip" the pattern is "/tmp/.a.zip-XXXXXX". Staying in the target's own folder
        // keeps both on one file system, which rename() needs.
        std::string pattern = folderOf(target) + "/." + baseNameOf(target) + "-XXXXXX";
        // mkdtemp() overwrites the six X characters in place, so it gets a writable, terminated
        // copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            m_folder = buffer.data();
            m_file = m_folder + "/" + baseNameOf(target);
        }
    }
    ~PrivateBuildFolder() {
        if (!m_folder.empty()) {
            // After a successful rename() the file is gone and unlink() simply fails. rmdir()
            // removes only an empty folder, so the file has to go first.
            unlink(m_file.c_str());
            rmdir(m_folder.c_str());
        }
    }
    PrivateBuildFolder(const PrivateBuildFolder&) = delete;
    PrivateBuildFolder& operator=(const PrivateBuildFolder&) = delete;

    bool valid() const { return !m_folder.empty(); }
    const std::string& file() const { return m_file; }

private:
    std::string m_folder;
    std::string m_file;
};

bool isFolder(const char* path) {
    // stat() follows links, so a link to a folder counts as a folder here, unlike in the walk
    // below the top folder.
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int zipCommon::check_exist_file(const char* path) {
    if (isEmpty(path)) {
        return 0;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    std::fclose(file);
    return 1;
}

bool zipCommon::compressOutput(const char* folder, const char* zipPath) {
    if (isEmpty(folder) || isEmpty(zipPath)) {
        std::printf("create zip file failed.\n");
        return false;
    }
    // A zip is always written anew, but a folder of the same name is the
    // user's and stays.
    if (isFolder(zipPath)) {
        std::printf("zip path is a folder, nothing written: %s\n", zipPath);
        return false;
    }
    if (!isFolder(folder)) {
        std::printf("folder to zip not found: %s\n", folder);
        return false;
    }
    const std::string target(zipPath);
    // Declared before the zip is opened, so that its destructor cleans up on each later return.
    PrivateBuildFolder build(target);
    if (!build.valid()) {
        std::printf("create zip file failed.\n");
        return false;
    }
    zipFile zip = zipOpen64(build.file().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        std::printf("create zip file failed.\n");
        return false;
    }
    const bool walked = collectfileInDirtoZip(zip, folder, nullptr);
    // The zip is closed even after a failed walk, since that frees the handle. Closing also writes
    // the central directory, so its result counts as much as the walk's.
    const bool closed = zipClose(zip, nullptr) == ZIP_OK;
    if (!walked || !closed) {
        std::printf("zip file not complete, removed: %s\n", zipPath);
        return false;  // the build folder goes with its partial archive
    }
    // rename() replaces a file at the target in one step and refuses to
    // replace a folder that appeared there meanwhile.
    if (std::rename(build.file().c_str(), zipPath) != 0) {
        std::printf("move zip file into place failed: %s (%s)\n", zipPath, std::strerror(errno));
        return false;
    }
    return true;
}

bool zipCommon::collectfileInDirtoZip(void* zipFile, const char* dir, const char* parentName) {
    if (zipFile == nullptr || isEmpty(dir)) {
        return false;
    }
    std::printf("collectfileInDirtoZip in dir:%s, [%s]\n", dir, parentName ? parentName : "");
    struct stat dirStat {};
    if (stat(dir, &dirStat) != 0) {
        if (errno != ENOENT) {
            std::printf("get directory stat error\n");
        }
        return false;
    }
    DirHandle listing(opendir(dir));
    if (!listing) {
        std::printf("open directory failed\n");
        return false;
    }
    const std::string folder(dir);
    bool complete = true;
    for (;;) {
        // readdir() returns null both at the end and on an error. Only errno tells them apart, and
        // the calls of the previous round may have left it set.
        errno = 0;
        const dirent* item = readdir(listing.get());
        if (item == nullptr) {
            if (errno != 0) {
                std::printf("open directory failed\n");
                complete = false;
            }
            break;
        }
        const std::string name(item->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        // With the parent "a/b" the file "c.txt" becomes "a/b/c.txt"; in the top folder it stays
        // "c.txt".
        const std::string entryName = parentName ? std::string(parentName) + "/" + name : name;
        const std::string fullPath = folder + "/" + name;
        // The kind comes from the entry itself, never from where a link
        // points.
        struct stat st {};
        if (lstat(fullPath.c_str(), &st) != 0) {
            std::printf("entry vanished or unreadable: %s\n", fullPath.c_str());
            complete = false;
            break;
        }
        if (S_ISREG(st.st_mode)) {
            std::printf("-- Add File %s(%s) to zip file\n", fullPath.c_str(), entryName.c_str());
            if (!addFileToZip(zipFile, entryName.c_str(), fullPath.c_str())) {
                complete = false;
                break;
            }
        } else if (S_ISLNK(st.st_mode)) {
            std::printf("Found link file: %s\n", dir);
        } else if (S_ISDIR(st.st_mode)) {
            std::printf("-- Add Dir %s(%s) to zip file\n", dir, entryName.c_str());
            // The folder's own entry is written first, so an empty folder is stored too. If that
            // fails, the recursion is not started.
            if (!addFileToZip(zipFile, entryName.c_str(), nullptr) ||
                !collectfileInDirtoZip(zipFile, fullPath.c_str(), entryName.c_str())) {
                complete = false;
                break;
            }
        }
    }
    return complete;
}

bool zipCommon::addFileToZip(void* zipFile, const char* nameInZip, const char* srcFile) {
    std::printf("addFileToZip -> fileNameinZip: %s, srcfile: %s\n", nameInZip ? nameInZip : "",
                srcFile ? srcFile : "");
    if (zipFile == nullptr || isEmpty(nameInZip)) {
        std::printf("=> fileNameinZip is null or zfile is null\n");
        return false;
    }
    const bool folderEntry = isEmpty(srcFile);
    const std::string name = folderEntry ? std::string(nameInZip) + "/" : std::string(nameInZip);
    // The limit applies after the slash is added: a folder name of 65535 bytes grows to 65536 and
    // is refused, while a file name of that length still fits.
    if (name.size() > kMaxEntryNameBytes) {
        std::printf("entry name too long for a zip file: %zu bytes\n", name.size());
        return false;
    }
    if (folderEntry) {
        const int opened = openEntry(zipFile, name, false);
        if (opened != ZIP_OK) {
            std::printf("zipOpenNewFileInZip failed[%d]!\n", opened);
            return false;
        }
        // Nothing is written between open and close, which makes an entry of zero bytes.
        return zipCloseFileInZip(zipFile) == ZIP_OK;
    }

    FileHandle source = openRegularFile(srcFile);
    if (!source) {
        std::printf("Open source file failed.\n");
        return false;
    }
    struct stat st {};
    // The zip64 choice must be made when the entry is opened, before any data is seen, so it rests
    // on the size at this moment. If fstat() fails, the plain format is used and the check in the
    // loop guards it.
    const bool zip64 = fstat(fileno(source.get()), &st) == 0 &&
                       static_cast<std::uint64_t>(st.st_size) >= kZip64FromBytes;
    const int opened = openEntry(zipFile, name, zip64);
    if (opened != ZIP_OK) {
        std::printf("zipOpenNewFileInZip failed[%d]!\n", opened);
        return false;
    }
    std::vector<char> buffer(kCopyBufferBytes);
    std::uint64_t total = 0;
    bool written = true;
    // An empty file passes through once: fread() returns 0, end of file is set, and the entry
    // stays empty but counts as written.
    while (written) {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), source.get());
        if (std::ferror(source.get())) {
            std::printf("=> ferror!\n");
            written = false;
            break;
        }
        if (count > 0) {
            total += count;
            // The file may grow while it is read. The chunk that would bring a plain entry to
            // 4294967295 bytes is refused before it is written.
            if (!zip64 && total >= kZip64FromBytes) {
                std::printf("file grew beyond the plain zip format: %s\n", srcFile);
                written = false;
                break;
            }
            if (zipWriteInFileInZip(zipFile, buffer.data(), static_cast<unsigned>(count)) !=
                ZIP_OK) {
                std::printf("write into zip entry failed: %s\n", name.c_str());
                written = false;
                break;
            }
            std::printf("-> Write %zu bytes\n", count);
        }
        if (std::feof(source.get())) {
            break;
        }
    }
    // The entry is closed after a failed copy as well, so that none is left open in the archive;
    // `written` keeps the failure in the result.
    const bool closed = zipCloseFileInZip(zipFile) == ZIP_OK;
    return written && closed;
}
