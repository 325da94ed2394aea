/*
 * Builds an OFD package out of pictures. generateOFD first reads the size of each picture, then
 * fills a private temporary tree with XML parts and picture copies, and zips that tree last. The
 * steps follow the tree downwards, because a folder has to exist before anything is written into
 * it. The helpers that write parts, copies and folders record their own failure through fail, so
 * generateOFD only passes their false on. The XML text comes from the ofdxml functions, the page
 * sizes from the ofdpicture functions.
 */
#include "ofd/ofdgenerator.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "ofd/ofdpicture.h"
#include "ofd/uuid4.h"
#include "zip/zipcommon.h"

namespace {

using kozu::scanner::ofd::PageSize;

// Mode of the folders of the package tree.
constexpr mode_t kFolderMode = 0775;
// Mode of the files of the package tree (before the umask).
constexpr mode_t kFileMode = 0664;

// unique_ptr does not call its deleter for a null pointer, so fclose gets an open file here.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A new file for writing; an existing file is emptied, a link is not
// followed.
FileHandle createFile(const std::string& path) {
    // O_NOFOLLOW covers the last part of the path only: open fails if that part is a link, while
    // links among the parent folders are still followed.
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    // After a successful fdopen the stream owns the descriptor; after a failed one it is still
    // ours and has to be closed here.
    if (file == nullptr) {
        close(fd);
    }
    return FileHandle(file);
}

// Closes a written file; false when anything written was lost.
bool finish(FileHandle file) {
    // The file must not be null, since fflush on null would flush every open stream. ferror also
    // remembers a write that failed earlier. fclose stands first in the return expression so that
    // it runs even when the flush failed, and release() keeps the deleter from closing the file a
    // second time.
    const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    return std::fclose(file.release()) == 0 && flushed;
}

// Reads errno, so it has to be called right after the failed call, before output or clean-up can
// change the value.
std::string errorText() {
    return std::strerror(errno);
}

// A private folder (mode 0700) in the system's temporary folder that holds
// the package tree; removed with everything in it when it goes.
class PrivateTree {
public:
    // Failure leaves m_path empty and the reason in errno, which generateOFD turns into text after
    // asking valid().
    explicit PrivateTree(ofdGenerator& owner) : m_owner(owner) {
        // Qt answers an empty path for a temporary folder that is not there.
        const QString base = QDir::tempPath();
        if (base.isEmpty() || !QFileInfo(base).isDir()) {
            // No system call has failed at this point, so errno is set by hand for the caller's
            // message.
            errno = ENOENT;
            return;
        }
        const QByteArray pattern = QFile::encodeName(base) + "/kozu-ofd-XXXXXX";
        // mkdtemp replaces the trailing X characters in place, so it needs a writable copy that
        // ends in a zero byte.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            m_path = buffer.data();
        }
    }
    // Uses the owner's remove_dir, so the generator has to outlive the tree.
    ~PrivateTree() {
        if (!m_path.empty()) {
            m_owner.remove_dir(m_path.c_str());
        }
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    PrivateTree(const PrivateTree&) = delete;
    PrivateTree& operator=(const PrivateTree&) = delete;

    bool valid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }

private:
    ofdGenerator& m_owner;
    std::string m_path;
};

}  // namespace

// Both defaults run when the entry part is written, not when the generator is built, so each
// export asks for its own time and identifier. The returned QByteArray copies the local buffer,
// which is gone after the call.
ofdGenerator::ofdGenerator(QObject* parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); }), m_documentId([] {
          uuid4_init();
          char id[kUuid4BufferBytes];
          uuid4_generate(id);
          return QByteArray(id);
      }) {}

// Always returns false, so that a caller can record the failure and leave in one statement. With
// an item the text reads "/in/a.jpg: copy failed"; without one it is the reason alone. A later
// call replaces what an earlier one recorded.
bool ofdGenerator::fail(const QString& item, const QString& reason) {
    m_failedItem = item;
    m_failure = item.isEmpty() ? reason : item + QStringLiteral(": ") + reason;
    qDebug().noquote() << "ofd export failed:" << m_failure;
    return false;
}

bool ofdGenerator::generateOFD(QVector<QString> pictures, int count, const char* workFolder,
                               double width, double height) {
    qDebug() << "generateOFD......";
    m_failure.clear();
    m_failedItem.clear();
    if (workFolder == nullptr || *workFolder == '\0') {
        return fail(QString(), QStringLiteral("no output path"));
    }
    if (count < 0 || count > pictures.size()) {
        return fail(
            QString(),
            QStringLiteral("%1 pictures asked for, %2 given").arg(count).arg(pictures.size()));
    }
    // Pictures after the first `count` are dropped. The check above makes sure that resize only
    // ever shortens the list and never adds empty paths.
    pictures.resize(count);

    // Picture paths as bytes of the file system, kept for the whole export.
    std::vector<QByteArray> paths;
    paths.reserve(static_cast<std::size_t>(count));
    std::printf("total %d input images: \r\n", count);
    for (int i = 0; i < count; ++i) {
        paths.push_back(QFile::encodeName(pictures.at(i)));
        std::printf("->File %d: %s\r\n", i, paths.back().constData());
    }

    // Every page's size from its own picture; a picture whose header does
    // not read stops the export before anything is written.
    std::vector<PageSize> pages;
    pages.reserve(paths.size());
    for (int i = 0; i < count; ++i) {
        const auto geometry = kozu::scanner::ofd::readPictureGeometry(pictures.at(i));
        if (!geometry) {
            std::printf("打开文件[%s]失败!\n", paths.at(static_cast<std::size_t>(i)).constData());
            return fail(pictures.at(i), QStringLiteral("not a JPEG or TIFF picture that reads"));
        }
        pages.push_back(kozu::scanner::ofd::pageSizeFor(*geometry));
    }

    // Lives until generateOFD returns, so the tree is still there for the zip step and is removed
    // on every way out from here on.
    PrivateTree tree(*this);
    if (!tree.valid()) {
        // Names TMPDIR as the item concerned; when it is not set, the item is empty and the
        // message is the reason alone.
        return fail(QFile::decodeName(qgetenv("TMPDIR")),
                    QStringLiteral("no private temporary folder: %1")
                        .arg(QString::fromLocal8Bit(errorText().c_str())));
    }
    const std::string root = tree.path();
    std::printf("generate root working folder: %s\r\n", root.c_str());
    if (!generateOFDxmlFile(root.c_str())) {
        return false;
    }

    const std::string doc = root + "/Doc_0";
    std::printf("generate root Doc_0 folder: %s\r\n", doc.c_str());
    std::vector<const char*> pathPointers;
    // These pointers lead into the byte arrays held by `paths`, which must stay unchanged while
    // they are in use.
    for (const QByteArray& path : paths) {
        pathPointers.push_back(path.constData());
    }
    // The order matters: the folder comes first, and the first failure skips the rest. The width
    // and height given here are the caller's default area, not the size of a picture.
    if (createFolder(doc.c_str()) != 0 ||
        !generateDocumentxmlFile(doc.c_str(), width, height, count) ||
        !generateDocumentResxmlFile(doc.c_str(), pathPointers.data(), count) ||
        !generatePublicResxmlFile(doc.c_str())) {
        return false;
    }

    const std::string res = doc + "/Res";
    std::printf("generate root Res folder: %s\r\n", res.c_str());
    if (createFolder(res.c_str()) != 0) {
        return false;
    }
    // Counts from 1 to match the names documentResXml writes. Both sides take the extension from
    // get_extension, so the second picture "/in/b.tif" is stored as "Image_2.tif" and listed under
    // that name. Without an extension both sides end in the bare dot, as in "Image_2.".
    for (int k = 1; k <= count; ++k) {
        const std::string source = paths.at(static_cast<std::size_t>(k - 1)).toStdString();
        std::printf("open file path is %s\n", source.c_str());
        const std::string target =
            res + "/Image_" + std::to_string(k) + "." + get_extension(source.c_str());
        if (!copyPicture(source, target)) {
            return false;
        }
        std::printf("copy %s to %s done!\n", source.c_str(), target.c_str());
    }

    const std::string pagesFolder = doc + "/Pages";
    std::printf("generate root Pages folder: %s\r\n", pagesFolder.c_str());
    if (createFolder(pagesFolder.c_str()) != 0) {
        return false;
    }
    // Each page has four unit IDs of its own, hence the base of 4 * i: page 1 gets base 4 and uses
    // 5 to 8, where 8 is also the ID of Image_2 in the resource list.
    for (int i = 0; i < count; ++i) {
        const std::string page = pagesFolder + "/Page_" + std::to_string(i);
        std::printf("generate Page_%d folder: %s\r\n", i, page.c_str());
        const PageSize& size = pages.at(static_cast<std::size_t>(i));
        if (createFolder(page.c_str()) != 0 ||
            !generateContentxmlFile(page.c_str(), size.width, size.height, 4 * i)) {
            return false;
        }
    }

    const std::string package = std::string(workFolder) + ".ofd";
    // Comes last, when every part has been written and closed. Its failure is recorded here
    // because compressOutput only hands back a bool.
    if (!compressOutput(root.c_str(), package.c_str())) {
        return fail(QFile::decodeName(package.c_str()), QStringLiteral("zip not written"));
    }
    return true;
}

// Succeeds only when the file was created, took all the bytes and closed without loss.
bool ofdGenerator::writePart(const std::string& path, const QByteArray& text) {
    FileHandle file = createFile(path);
    bool written = false;
    if (file) {
        written = std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()),
                              file.get()) == static_cast<std::size_t>(text.size());
        // finish is the left operand so that the file is closed even after a short write.
        written = finish(std::move(file)) && written;
    }
    if (!written) {
        // Taken before the messages below, since printing may change errno.
        const std::string reason = errorText();
        std::printf("创建文件[%s]失败!\n", path.c_str());
        qDebug().noquote() << QStringLiteral("创建文件 ") + QFile::decodeName(path.c_str()) +
                                  QStringLiteral("失败!");
        return fail(QFile::decodeName(path.c_str()), QString::fromLocal8Bit(reason.c_str()));
    }
    return true;
}

// The source is opened with fopen, so a picture reached through a link is copied from the file it
// points to; the target goes through createFile, which refuses a link. A half-written target is
// left in place and goes with the temporary tree.
bool ofdGenerator::copyPicture(const std::string& source, const std::string& target) {
    FileHandle in(std::fopen(source.c_str(), "rb"));
    if (!in) {
        const std::string reason = errorText();
        std::printf("打开文件[%s]失败!\n", source.c_str());
        return fail(QFile::decodeName(source.c_str()), QString::fromLocal8Bit(reason.c_str()));
    }
    FileHandle out = createFile(target);
    if (!out) {
        const std::string reason = errorText();
        std::printf("创建文件[%s]失败!\n", target.c_str());
        qDebug().noquote() << QStringLiteral("创建文件 ") + QFile::decodeName(target.c_str()) +
                                  QStringLiteral("失败!");
        return fail(QFile::decodeName(target.c_str()), QString::fromLocal8Bit(reason.c_str()));
    }
    char block[kCopyBlockBytes];
    bool copied = true;
    for (;;) {
        const std::size_t read = std::fread(block, 1, sizeof block, in.get());
        if (read > 0 && std::fwrite(block, 1, read, out.get()) != read) {
            copied = false;
            break;
        }
        // A short read means the end of the file or an error, and ferror tells which. A picture of
        // 2500 bytes is read as 1024, 1024 and 452; one of 2048 bytes needs a third read, which
        // returns 0 and writes nothing.
        if (read < sizeof block) {
            copied = !std::ferror(in.get());
            break;
        }
    }
    copied = finish(std::move(out)) && copied;
    if (!copied) {
        std::printf("copy %s to %s failed!\n", source.c_str(), target.c_str());
        return fail(QFile::decodeName(source.c_str()), QStringLiteral("copy failed"));
    }
    return true;
}

bool ofdGenerator::generateOFDxmlFile(const char* folder) {
    const QByteArray id = m_documentId();
    const QDateTime now = m_clock();
    return writePart(std::string(folder) + "/OFD.xml", kozu::scanner::ofd::ofdEntryXml(id, now));
}

bool ofdGenerator::generateDocumentxmlFile(const char* folder, double width, double height,
                                           int count) {
    return writePart(std::string(folder) + "/Document.xml",
                     kozu::scanner::ofd::documentXml({width, height}, count));
}

// Keeps the order of the pictures: the extension at index 0 belongs to Image_1. `pictures` must
// hold at least `count` pointers.
bool ofdGenerator::generateDocumentResxmlFile(const char* folder, const char** pictures,
                                              int count) {
    QVector<QByteArray> extensions;
    for (int k = 0; k < count; ++k) {
        extensions.append(QByteArray::fromStdString(get_extension(pictures[k])));
    }
    return writePart(std::string(folder) + "/DocumentRes.xml",
                     kozu::scanner::ofd::documentResXml(extensions));
}

bool ofdGenerator::generatePublicResxmlFile(const char* folder) {
    return writePart(std::string(folder) + "/PublicRes.xml", kozu::scanner::ofd::publicResXml());
}

// `unitBase` has to be four times the page's index from 0, or the IDs no longer agree with those
// in Document.xml and DocumentRes.xml.
bool ofdGenerator::generateContentxmlFile(const char* folder, double width, double height,
                                          int unitBase) {
    return writePart(std::string(folder) + "/Content.xml",
                     kozu::scanner::ofd::contentXml({width, height}, unitBase));
}

// lstat looks at the path itself, so a link is refused even when it points to a folder. mkdir
// makes one level only, so the parent must exist; the umask narrows the mode.
int ofdGenerator::createFolder(const char* path) {
    struct stat st {};
    if (lstat(path, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return 0;
        }
        fail(QFile::decodeName(path), QStringLiteral("not a folder"));
        return -1;
    }
    if (mkdir(path, kFolderMode) != 0) {
        const std::string reason = errorText();
        std::printf("create folder %s failed: %s\n", path, reason.c_str());
        fail(QFile::decodeName(path), QString::fromLocal8Bit(reason.c_str()));
        return -1;
    }
    return 0;
}

// Works depth first, since rmdir takes only empty folders. lstat keeps it from entering a linked
// folder: the link itself is unlinked. A path that does not exist counts as removed.
int ofdGenerator::remove_dir(const char* path) {
    struct stat st {};
    if (lstat(path, &st) != 0) {
        if (errno == ENOENT) {
            return 0;
        }
        std::printf("get directory stat error: %s\n", std::strerror(errno));
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
        // Files, links (the link itself) and any other kind.
        return unlink(path) == 0 ? 0 : -1;
    }
    int result = 0;
    DIR* listing = opendir(path);
    if (listing != nullptr) {
        // All names are collected and the listing closed before anything is deleted, so the folder
        // does not change while it is read and nested calls do not pile up open listings.
        std::vector<std::string> names;
        while (const dirent* item = readdir(listing)) {
            const std::string name(item->d_name);
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(listing);
        // One entry that stays does not stop the others from being removed; it only turns the
        // result into -1.
        for (const std::string& name : names) {
            if (remove_dir((std::string(path) + "/" + name).c_str()) != 0) {
                result = -1;
            }
        }
    }
    // Tried even when the listing could not be opened: an empty folder still goes, and one with
    // content makes rmdir fail and so gives -1.
    if (rmdir(path) != 0) {
        result = -1;
    }
    return result;
}

int ofdGenerator::check_exist_file(const char* path) {
    return zipCommon().check_exist_file(path);
}

// The folders are cut off first, so a dot in a folder name does not count: "/a.b/scan" gives an
// empty result, as do ".scan" and "scan.", while "scan.tar.gz" gives "gz". Null is treated as an
// empty path.
std::string ofdGenerator::get_extension(const char* path) {
    const std::string text(path == nullptr ? "" : path);
    const std::size_t slash = text.find_last_of('/');
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return std::string();
    }
    return name.substr(dot + 1);
}

// The zip operations keep nothing in the generator: each call makes its own zipCommon and returns
// its result unchanged.
bool ofdGenerator::compressOutput(const char* folder, const char* zipPath) {
    return zipCommon().compressOutput(folder, zipPath);
}

bool ofdGenerator::collectfileInDirtoZip(void* zipFile, const char* dir, const char* parentName) {
    return zipCommon().collectfileInDirtoZip(zipFile, dir, parentName);
}

bool ofdGenerator::addFileToZip(void* zipFile, const char* nameInZip, const char* srcFile) {
    return zipCommon().addFileToZip(zipFile, nameInZip, srcFile);
}

namespace kozu::scanner::ofd {

// Only puts the text together and creates nothing. "/out" and "/in/scan.1.jpg" give
// "/out/ofd_scan.1", to which generateOFD adds ".ofd".
QString workFolderFor(const QString& outFolder, const QString& firstPicture) {
    return outFolder + QStringLiteral("/ofd_") + QFileInfo(firstPicture).completeBaseName();
}

}  // namespace kozu::scanner::ofd
