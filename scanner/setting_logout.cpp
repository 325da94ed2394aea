// The system page's log export: the user picks a folder, the log folder goes
// into "scan-log.zip" there, and a box tells how it went.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "logexport.h"
#include "setting.h"

// Packs the client's logs into an archive in a folder the user picks. The click handler asks for
// that folder, starting at the desktop, and passes it to exportLogsTo, which works out the log
// folder, runs the export, picks a text by its result and shows it in a modal box. Closing the
// folder dialog without a choice ends the run before the export, so no box appears then.
void setting::on_btnLogOut_clicked() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), desktop);
    if (folder.isEmpty()) {
        CLIENT_LOG_INFO("log out no folder chosen");
        return;
    }
    exportLogsTo(folder);
}

bool setting::exportLogsTo(const QString& folder) {
    // The parent of the path that getLogPath gives is what gets packed: /a/b/c.log leads to /a/b.
    const QString logFolder = QFileInfo(vonnCommon::getLogPath()).absolutePath();
    CLIENT_LOG_INFO("log out {} to {}", logFolder.toStdString(), folder.toStdString());
    const kozu::scanner::LogExport done = kozu::scanner::exportLogFolder(logFolder, folder);
    const bool written = done.result == kozu::scanner::LogExportResult::Written;
    // Texts of the store's language also before the dialog's set-up.
    const stSetUiLanguageShow texts =
        m_textsReady ? m_texts : kozu::scanner::settingTextsFor(vonnCommon::getLanguageShow());
    QString text;
    switch (done.result) {
        case kozu::scanner::LogExportResult::Written:
            text = texts.strLogOutDone;
            break;
        case kozu::scanner::LogExportResult::TargetIsFolder:
            text = texts.strLogOutFolderTaken;
            break;
        // Any other result counts as a failure, so a new enum value still gets a text; the number
        // logged below tells the cases apart.
        default:
            text = texts.strLogOutFailed;
            break;
    }
    text += QLatin1Char(' ') + QDir::toNativeSeparators(done.archive);
    if (!written) {
        CLIENT_LOG_WARN("log out failed {}", static_cast<int>(done.result));
    }
    QMessageBox box(written ? QMessageBox::Information : QMessageBox::Warning, texts.strWarn, text,
                    QMessageBox::Ok, this);
    box.exec();
    return written;
}
