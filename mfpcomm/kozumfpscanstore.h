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

// For tests only: from the `nth` file a store places on (counted from 1),
// every move into the caller's folder fails with `systemError`, as when the
// folder stops taking the file; 0 restores real moves.
void setPlaceFailureForTesting(int systemError, int nth = 1);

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
        QString path;          // where the file is in the folder, when placed
        bool renamed = false;  // it reached the destination
        bool placed = false;   // it reached the folder, under one name or the other
        int systemError = 0;   // why it could not be placed (0: not told)
    };

    // Moves the received file to folder + "/" + finalName. A file of that
    // name stored earlier by this operation is kept: the name gets a suffix
    // "(n)" before its extension. Any other file of that name is replaced.
    // When the move fails the file goes to the device's name in the folder
    // (suffixed, never replacing anything). Every name tried fits a file
    // system (scannaming::fittedName). When the folder takes the file under
    // neither name, it is removed and not placed: nothing is ever listed
    // from the receive folder.
    Placement place(const QString& deviceName, const QString& finalName);

private:
    // `wanted` fitted to a file system, or, when that is taken, its first
    // free "(n)" form; empty when none is free.
    QString freeName(const QString& wanted, bool avoidExisting) const;
    void dropReceiveFolder();

    QString m_folder;
    QString m_receive;
    QSet<QString> m_stored;  // paths of the files this operation placed
    int m_placements = 0;    // calls of place()
};

}  // namespace kozu
