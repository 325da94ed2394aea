// What the main window does with the results it lists: the save button
// (changed pictures into a new folder), the delete button (the list emptied)
// and the copy of a produced file into place.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

#include <opencv2/imgproc.hpp>

#include "common/clientlog.h"
#include "mainwindow.h"
#include "picturelist.h"

namespace pictures = kozu::scanner::pictures;

namespace {

const QString kSaveFolderStem = QStringLiteral("Scan_output_");
const QString kSaveTimeFormat = QStringLiteral("yyyyMMdd_hhmmss");
// Saved pictures are written at the writer's best quality.
constexpr int kSaveQuality = 100;
// Numbered folders tried when the save's folder name is taken already (two
// saves in one second).
constexpr int kSaveFolderTries = 100;
// The copy reads and writes this much at a time.
constexpr qint64 kCopyChunkBytes = 64 * 1024;

QString askFolder(QWidget* parent) {
    return QFileDialog::getExistingDirectory(parent, QString(), QString(),
                                             QFileDialog::ShowDirsOnly);
}

// The writer's format for a file name: its suffix in lower case.
QByteArray formatOf(const QString& name) {
    return QFileInfo(name).suffix().toLower().toLatin1();
}

bool sameFile(const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Copies src to target through a temporary file beside the target, which
// replaces the target only once the whole copy is on the disk.
bool copyWhole(const QString& src, const QString& target) {
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        CLIENT_LOG_WARN("copy cannot read {}", src.toStdString());
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        CLIENT_LOG_WARN("copy cannot write {}", target.toStdString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunkBytes);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

}  // namespace

QString MainWindow::makeSaveFolder(const QString& folder, const QString& timeText) {
    const QString first = QStringLiteral("%1/%2%3").arg(folder, kSaveFolderStem, timeText);
    for (int n = 1; n <= kSaveFolderTries; ++n) {
        const QString candidate = n == 1 ? first : QStringLiteral("%1_%2").arg(first).arg(n);
        if (QDir().mkdir(candidate)) {
            return candidate;
        }
        if (!QFileInfo::exists(candidate)) {
            CLIENT_LOG_WARN("cannot make {}", candidate.toStdString());
            return QString();
        }
    }
    CLIENT_LOG_WARN("no free folder name for {}", first.toStdString());
    return QString();
}

void MainWindow::on_btnSaveFile_clicked() {
    if (listImageNames.isEmpty()) {
        showMessagebox(stLanguageShow.strWarn, stLanguageShow.strNoFiles);
        return;
    }
    if (dstFileSuffix == QLatin1String("pdf")) {
        CLIENT_LOG_INFO("pdf not save again");
        return;
    }
    // The folder is named after the click, not after the dialog's answer.
    const QString timeText =
        (m_saveClock ? m_saveClock() : QDateTime::currentDateTime()).toString(kSaveTimeFormat);
    const QString chosen = m_askFolder ? m_askFolder(this) : askFolder(this);
    if (chosen.isEmpty()) {
        showMessagebox(stLanguageShow.strMessage, stLanguageShow.strSaveFailed);
        return;
    }
    const QString outDir = makeSaveFolder(chosen, timeText);
    if (outDir.isEmpty()) {
        showMessagebox(stLanguageShow.strMessage, stLanguageShow.strSaveFailed + QLatin1Char(' ') +
                                                      chosen + QLatin1Char('/') + kSaveFolderStem +
                                                      timeText);
        return;
    }

    QStringList failed;
    // Pictures made by the client's own processing, from their matrices (in
    // B, G, R order).
    const int matrices =
        std::min({listPreImagesMats.size(), listCodeNames.size(), listImageNames.size()});
    for (int i = 0; i < matrices; ++i) {
        if (!listCodeNames.at(i).contains(isOpecvPic)) {
            continue;
        }
        cv::Mat copy = listPreImagesMats.at(i).clone();
        if (copy.channels() == 3) {
            cv::cvtColor(copy, copy, cv::COLOR_BGR2RGB);
        }
        const QString path = outDir + QLatin1Char('/') + QFileInfo(listImageNames.at(i)).fileName();
        const QImage picture = pictures::imageFromMat(copy);
        if (picture.isNull() ||
            !pictures::savePictureFile(path, picture, formatOf(path), kSaveQuality)) {
            CLIENT_LOG_WARN("save fail {}", path.toStdString());
            failed << path;
        }
    }
    // Processed pictures, under their own names.
    const int processed =
        std::min({listQImages.size(), listCurImageNames.size(), listImageNames.size()});
    for (int i = 0; i < processed; ++i) {
        if (listCurImageNames.at(i) == listImageNames.at(i)) {
            CLIENT_LOG_INFO("not need save...");
            continue;
        }
        if (listQImages.at(i).isNull()) {
            CLIENT_LOG_INFO("processed picture {} not ready", i);
            continue;
        }
        const QString path =
            outDir + QLatin1Char('/') + QFileInfo(listCurImageNames.at(i)).fileName();
        if (pictures::savePictureFile(path, listQImages.at(i), formatOf(path), kSaveQuality)) {
            CLIENT_LOG_INFO("save is {}", path.toStdString());
        } else {
            CLIENT_LOG_WARN("save fail {}", path.toStdString());
            failed << path;
        }
    }

    if (!failed.isEmpty()) {
        showMessagebox(stLanguageShow.strMessage, stLanguageShow.strSaveFailed + QLatin1Char('\n') +
                                                      failed.join(QLatin1Char('\n')));
        return;
    }
    showMessagebox(stLanguageShow.strMessage, stLanguageShow.strPictureSavedIn + outDir);
}

void MainWindow::on_btnDelFiles_clicked() {
    QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn,
                    stLanguageShow.strEmptyPicturesAsk, QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(stLanguageShow.strYes, QMessageBox::YesRole);
    QPushButton* no = box.addButton(stLanguageShow.strNo, QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(stLanguageShow.strCancel, QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) {
        // Only the list is emptied; the files stay on the disk.
        clearAllPic();
    } else if (box.clickedButton() == no) {
        CLIENT_LOG_INFO("not need clean");
    } else {
        CLIENT_LOG_INFO("skip not need clean");
    }
}

bool MainWindow::copyFileToPath(QString src, QString dst, bool cover) {
    dst.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo srcInfo(src);
    if (!srcInfo.isFile()) {
        CLIENT_LOG_INFO("src is not file");
        return false;
    }
    const QFileInfo dstInfo(dst);
    QString target;
    if (dstInfo.isFile()) {
        if (sameFile(src, dst)) {
            CLIENT_LOG_INFO("src = dst skip");
            return true;
        }
        target = dst;
    } else if (dstInfo.isDir()) {
        target = QStringLiteral("%1/%2").arg(dst, srcInfo.fileName());
        if (sameFile(src, target)) {
            CLIENT_LOG_INFO("src folder = dst folder skip");
            return true;
        }
    } else {
        CLIENT_LOG_INFO("unkown dst file");
        return false;
    }
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        if (!cover) {
            CLIENT_LOG_INFO("do cop not cove");
            return false;
        }
        CLIENT_LOG_INFO("do cop cove");
    }
    CLIENT_LOG_INFO("copy {} to {}", src.toStdString(), target.toStdString());
    return copyWhole(src, target);
}
