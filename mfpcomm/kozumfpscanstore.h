// Where the files of one scan operation are received and how they reach
// their final names in the caller's folder.
//
// The exchange stores each received file under the device's name in a
// private folder inside the caller's folder; from there it is moved to its
// final name. So a file received earlier in the same operation can never be
// replaced, neither by the exchange (a device that names two files alike)
// nor by a later file that gets the same final name (which is given a
// distinguishing suffix instead).
#pragma once

#include <QSet>
#include <QString>

#include "kozumfpcomm_export.h"
#include "kozumfpprotocol.h"

namespace kozu {

// What is wrong with an output folder: the kind, and a sentence that names
// the folder (empty when nothing is).
struct FolderProblem {
    KozuMfpFolderProblem kind = KozuMfpFolderOk;
    QString text;
};

// Why `folder` cannot take the files of a scan: it does not exist, is not a
// folder, or a small file cannot be written into it (no rights, a read-only
// or full disk). Nothing is left behind in the folder. The client asks it
// too, to say why a folder cannot be used before a scan starts.
KOZUMFPCOMM_EXPORT FolderProblem outputFolderProblem(const QString& folder);

// The kind of a failed create or write in a folder, by the system's error
// number; KozuMfpFolderNotWritable for one that tells nothing more.
KozuMfpFolderProblem folderProblemOf(int systemError);

class ScanFileStore {
public:
    explicit ScanFileStore(const QString& folder);
    // Removes the receive folder with whatever was received but not placed.
    ~ScanFileStore();
    ScanFileStore(const ScanFileStore&) = delete;
    ScanFileStore& operator=(const ScanFileStore&) = delete;

    // The folder the exchange is to write into; created on first use.
    // Empty when it cannot be created.
    QString receiveFolder();

    // True when the exchange left a file of this name in the receive folder.
    bool hasReceived(const QString& deviceName) const;

    struct Placement {
        QString destination;   // folder + "/" + the final name asked for
        QString path;          // where the file really is
        bool renamed = false;  // it reached the destination
    };

    // Moves the received file to folder + "/" + finalName. A file of that
    // name stored earlier by this operation is kept: the name gets a suffix
    // "(n)" before its extension. Any other file of that name is replaced.
    // When the move fails the file goes to the device's name in the folder
    // (suffixed, never replacing anything); when that fails too it stays in
    // the receive folder. The path returned is where the file is.
    Placement place(const QString& deviceName, const QString& finalName);

private:
    QString freeName(const QString& name, bool avoidExisting) const;
    void dropReceiveFolder();

    QString m_folder;
    QString m_receive;
    QSet<QString> m_stored;  // paths of the files this operation placed
};

}  // namespace kozu
