/*
 * Creates a temporary file in the target's folder and later moves it over the target with a
 * rename, which replaces a name in one step only within one file system. tempBeside makes the
 * file, nameBeside keeps just its name, and renameOver hands the finished file over.
 */
#include "picConvert/filebeside.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "common/clientlog.h"

namespace kozu::scanner::picconvert {

std::unique_ptr<QTemporaryFile> tempBeside(const QString& target) {
    const QFileInfo info(target);
    const QString suffix = info.suffix();
    // "a.b.tif" becomes ".a.b.XXXXXX.tif", and "scan" becomes ".scan.XXXXXX".
    const QString name = suffix.isEmpty()
                             ? info.fileName() + QStringLiteral(".XXXXXX")
                             : info.completeBaseName() + QStringLiteral(".XXXXXX.") + suffix;
    auto temp = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + name);
    if (!temp->open()) {
        CLIENT_LOG_WARN("cannot create a file beside {}", target.toStdString());
        return nullptr;
    }
    return temp;
}

std::unique_ptr<QTemporaryFile> nameBeside(const QString& target) {
    std::unique_ptr<QTemporaryFile> temp = tempBeside(target);
    if (temp) {
        temp->close();
        QFile::remove(temp->fileName());
    }
    return temp;
}

bool renameOver(QTemporaryFile& temp, const QString& target) {
    temp.close();
    const QFileInfo existing(target);
    if (existing.exists()) {
        // Done before the rename, so the target never appears with the temporary file's
        // permissions.
        QFile::setPermissions(temp.fileName(), existing.permissions());
    }
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        CLIENT_LOG_WARN("rename over {} fail", target.toStdString());
        return false;
    }
    // The old name is no longer this object's to delete.
    temp.setAutoRemove(false);
    return true;
}

bool renameOver(std::vector<std::unique_ptr<QTemporaryFile>>& temps,
                const QVector<QString>& targets) {
    for (size_t i = 0; i < temps.size(); ++i) {
        // Targets already replaced stay so when a later one fails.
        if (!renameOver(*temps[i], targets.at(int(i)))) {
            return false;
        }
    }
    return true;
}

}  // namespace kozu::scanner::picconvert
