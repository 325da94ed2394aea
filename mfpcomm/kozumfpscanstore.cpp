/*
 * Tests whether a folder can take files, and moves the files of one scan into it. receiveFolder()
 * must come first: it makes the temporary folder that hasReceived() looks in and place() moves out
 * of. place() tries the wanted name, then the device's name, and records each success in m_stored,
 * which freeName() consults to tell this scan's files from older ones on disk. Failures travel as
 * errno values, which folderProblemOf() can turn into a kind of folder problem.
 */
#include "kozumfpscanstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>

#include "kozulog.h"
#include "kozumfpscannaming.h"

namespace kozu {

namespace {

// Qt replaces the XXXXXX with characters that make the name unique, so two scans into the same
// folder do not share a receive folder.
constexpr const char* kReceiveFolderPattern = "/.kozuscan-XXXXXX";
constexpr const char* kProbeFilePattern = "/.kozuprobe-XXXXXX";
// What the folder check writes: a file that takes no disk block proves less.
constexpr char kProbeBytes[] = "kozu";
// Suffixes tried before a clashing name is given up.
constexpr int kMaxSuffix = 100000;

// exists() follows a symbolic link and is false for one whose target is gone. Such a link still
// occupies the name, hence the second test.
bool existsOnDisk(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// 0 means that moves are real. Atomic, as a test may set these while another thread is placing
// files.
std::atomic<int> g_placeFailureError{0};
std::atomic<int> g_placeFailureNth{1};

// Moves a received file into the caller's folder; on failure `error` is the
// system's error number (0 when it told none).
bool moveInto(const QString& source, const QString& target, int placement, int& error) {
    const int failWith = g_placeFailureError.load();
    if (failWith != 0 && placement >= g_placeFailureNth.load()) {
        error = failWith;
        return false;
    }
    // Cleared so that a failure that sets no errno is reported as 0, not as the leftover of an
    // earlier call.
    errno = 0;
    const bool moved = QFile::rename(source, target);
    error = moved ? 0 : errno;
    return moved;
}

}  // namespace

KozuMfpFolderProblem folderProblemOf(int systemError) {
    switch (systemError) {
        case ENOENT:
        case ENOTDIR:
            return KozuMfpFolderMissing;
        case EACCES:
        case EPERM:
            return KozuMfpFolderNoRights;
        case EROFS:
            return KozuMfpFolderReadOnly;
        case ENOSPC:
#ifdef EDQUOT
        // Not every platform defines EDQUOT. Where it exists, a used-up quota counts as a full
        // folder.
        case EDQUOT:
#endif
            return KozuMfpFolderFull;
        case EFBIG:
            return KozuMfpFolderFileTooLarge;
        default:
            return KozuMfpFolderNotWritable;
    }
}

void setPlaceFailureForTesting(int systemError, int nth) {
    // The count is stored before the error: a thread that sees the new error then also sees the
    // count that belongs to it.
    g_placeFailureNth = nth;
    g_placeFailureError = systemError;
}

FolderProblem outputFolderProblem(const QString& folder) {
    if (folder.isEmpty()) {
        return {KozuMfpFolderMissing, QStringLiteral("no output folder given")};
    }
    const QFileInfo info(folder);
    if (!info.exists()) {
        return {KozuMfpFolderMissing, QStringLiteral("%1 does not exist").arg(folder)};
    }
    if (!info.isDir()) {
        return {KozuMfpFolderNotAFolder, QStringLiteral("%1 is not a folder").arg(folder)};
    }
    QTemporaryFile probe(folder + QLatin1String(kProbeFilePattern));
    errno = 0;
    if (!probe.open()) {
        const int error = errno;
        return {folderProblemOf(error),
                QStringLiteral("%1 cannot take a file: %2").arg(folder, probe.errorString())};
    }
    // sizeof counts the terminating zero, so 5 - 1 = 4 bytes are written.
    const qint64 size = qint64(sizeof(kProbeBytes) - 1);
    errno = 0;
    // write() may only fill Qt's buffer. flush() hands the bytes to the system, where a full disk
    // shows up.
    if (probe.write(kProbeBytes, size) != size || !probe.flush()) {
        const int error = errno;
        return {folderProblemOf(error),
                QStringLiteral("%1 cannot take a file: %2").arg(folder, probe.errorString())};
    }
    return {};  // the probe removes itself
}

ScanFileStore::ScanFileStore(const QString& folder) : m_folder(folder) {}

ScanFileStore::~ScanFileStore() {
    dropReceiveFolder();
}

QString ScanFileStore::receiveFolder() {
    if (m_receive.isEmpty()) {
        QTemporaryDir dir(m_folder + QLatin1String(kReceiveFolderPattern));
        if (!dir.isValid()) {
            KOZU_COMM_ERROR("cannot create a receive folder in {}: {}", m_folder,
                            dir.errorString());
            return QString();
        }
        // The QTemporaryDir is local and would delete the folder on return. From here on
        // dropReceiveFolder() is responsible for it.
        dir.setAutoRemove(false);
        m_receive = dir.path();
    }
    return m_receive;
}

bool ScanFileStore::hasReceived(const QString& deviceName) const {
    // Without a receive folder the path below would be "/" + deviceName, a file in the root
    // directory.
    if (m_receive.isEmpty()) {
        return false;
    }
    const QFileInfo info(m_receive + QLatin1Char('/') + deviceName);
    return info.isFile() && !info.isSymLink();
}

QString ScanFileStore::freeName(const QString& wanted, bool avoidExisting) const {
    const QString name = scannaming::fittedName(wanted);
    auto taken = [&](const QString& candidate) {
        const QString path = m_folder + QLatin1Char('/') + candidate;
        // Paths are compared as text, so place() must build them in the same way, as m_folder +
        // "/" + name.
        return m_stored.contains(path) || (avoidExisting && existsOnDisk(path));
    };
    if (!taken(name)) {
        return name;
    }
    // Suffixed names are checked on disk whatever avoidExisting says, so a suffix never leads to
    // replacing an older file. If scan.pdf was stored by this scan and its form for 2 is on disk,
    // the form for 3 is returned.
    for (int n = 2; n <= kMaxSuffix; ++n) {
        const QString candidate = scannaming::withSuffix(name, n);
        if (!m_stored.contains(m_folder + QLatin1Char('/') + candidate) &&
            !existsOnDisk(m_folder + QLatin1Char('/') + candidate)) {
            return candidate;
        }
    }
    return QString();
}

ScanFileStore::Placement ScanFileStore::place(const QString& deviceName, const QString& finalName) {
    const QString source = m_receive + QLatin1Char('/') + deviceName;
    Placement placement;
    // Counted once per call, so both moves below carry the same number: a test failure set from
    // the 2nd file lets the first through and fails both attempts for the second.
    ++m_placements;
    int error = 0;

    const QString name = freeName(finalName, false);
    // With no free name, destination still reports the fitted name that was wanted, though nothing
    // is moved there.
    placement.destination =
        m_folder + QLatin1Char('/') + (name.isEmpty() ? scannaming::fittedName(finalName) : name);
    if (!name.isEmpty()) {
        if (name != finalName) {
            KOZU_COMM_WARN("{} is stored as {}", finalName, name);
        }
        // QFile::rename does not overwrite, so an existing file must go first. It cannot be one
        // placed by this scan, because freeName() has ruled those out.
        if (existsOnDisk(placement.destination)) {
            QFile::remove(placement.destination);
        }
        placement.renamed = moveInto(source, placement.destination, m_placements, error);
        if (placement.renamed) {
            placement.placed = true;
            placement.path = placement.destination;
            m_stored.insert(placement.path);
            return placement;
        }
    }

    // The file stays under the device's name (without its hidden
    // characters), beside the others.
    const QString fallback = freeName(scannaming::withoutHiddenCharacters(deviceName), true);
    // A second failed move overwrites the error of the first. If no fallback name is free, the
    // first error stays, or 0 if no move was tried.
    if (!fallback.isEmpty() &&
        moveInto(source, m_folder + QLatin1Char('/') + fallback, m_placements, error)) {
        placement.placed = true;
        placement.path = m_folder + QLatin1Char('/') + fallback;
        m_stored.insert(placement.path);
        KOZU_COMM_WARN("received file kept as {}", placement.path);
        return placement;
    }
    // The caller's folder takes it under no name. It is not listed: the
    // receive folder is private and goes when the operation ends.
    KOZU_COMM_ERROR("received file {} cannot be placed in {} (error {})", deviceName, m_folder,
                    error);
    // Nobody will learn of this file, so it goes now and not only when the store is destroyed.
    QFile::remove(source);
    placement.systemError = error;
    return placement;
}

void ScanFileStore::dropReceiveFolder() {
    if (m_receive.isEmpty()) {
        return;
    }
    // What is still here was never placed: a part of a file, or a file that
    // arrived as the operation ended (cancelled, failed). None is listed.
    const QFileInfoList left = QDir(m_receive).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : left) {
        KOZU_COMM_WARN("received file {} was not placed; removed", entry.fileName());
        QFile::remove(entry.filePath());
    }
    // rmdir removes only an empty folder, which is why the entries are deleted first.
    if (!QDir().rmdir(m_receive)) {
        KOZU_COMM_ERROR("cannot remove the receive folder {}", m_receive);
    }
    m_receive.clear();
}

}  // namespace kozu
