#pragma once

// Files made beside the place they are for: written under a hidden name in
// the target's own folder and renamed over the target only once complete,
// so that no one ever finds half a file under the target's name, and a
// failure leaves the target as it was and nothing of its own behind.

#include <QString>
#include <QTemporaryFile>
#include <QVector>

#include <memory>
#include <vector>

namespace kozu::scanner::picconvert {

// An open, empty hidden file in the folder of `target`, named after it with
// its suffix kept last (a program that goes by the suffix writes the kind the
// target is meant to be). It goes away with the object unless it has been
// renamed over the target. Null when it cannot be made.
std::unique_ptr<QTemporaryFile> tempBeside(const QString& target);

// Such a name for a file that another program makes: the hidden file is
// reserved and removed again, so that the program creates it with the
// permissions any new file gets. Whatever stands under the name when the
// object goes is removed with it, unless it has been renamed over the target.
std::unique_ptr<QTemporaryFile> nameBeside(const QString& target);

// Puts the finished temporary file in place of `target` as one step. An
// existing target's permissions are kept. False when the rename fails; the
// temporary file then still goes with its object.
bool renameOver(QTemporaryFile& temp, const QString& target);
// The same for each file in order, stopping at the first that fails.
bool renameOver(std::vector<std::unique_ptr<QTemporaryFile>>& temps,
                const QVector<QString>& targets);

}  // namespace kozu::scanner::picconvert
