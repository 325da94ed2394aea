// The main window's OFD button (Linux flavour): packs the pictures of the
// last scan into one OFD document in the output folder, on the GUI thread,
// and says where it went or that it failed. The Windows flavour's button
// does nothing.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

#include "common/clientlog.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#if !KOZU_WINDOWS_BUILD
#include "ofd/ofdgenerator.h"
#include "ofd/ofdpicture.h"
#endif

namespace {

#if !KOZU_WINDOWS_BUILD
// Picture kinds the export takes, by the first picture's suffix as written.
const QStringList kOfdSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("tif"), QStringLiteral("tiff")};
// How long the button stays hidden after the result box, in milliseconds.
constexpr unsigned long kOfdButtonPauseMs = 500;
#endif

}  // namespace

void MainWindow::on_btnOfd_clicked() {
#if !KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("start ofd generator ofd source is {}", strScanFilePath.toStdString());
    if (strScanFilePath.isEmpty() || !QFileInfo(strScanFilePath).isFile()) {
        CLIENT_LOG_INFO("file not exist in {}", strScanFilePath.toStdString());
        QMessageBox box(QMessageBox::Information, stLanguageShow.strMessage,
                        stLanguageShow.strScanPictureFirst + strScanFilePath, QMessageBox::Ok,
                        this);
        box.exec();
        return;
    }
    const int dot = strScanFilePath.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : strScanFilePath.mid(dot + 1);
    if (!kOfdSuffixes.contains(suffix)) {
        CLIENT_LOG_INFO("请先扫描生成 jpeg/tif 图片 {}", strScanFilePath.toStdString());
        showMessagebox(stLanguageShow.strMessage, stLanguageShow.strScanPictureFirst);
        return;
    }

    ui->btnOfd->hide();
    QCoreApplication::processEvents();
    // The export runs on this thread: the pointer says the window is busy.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    const QString workFolder =
        QDir::cleanPath(kozu::scanner::ofd::workFolderFor(strOutPutPath, strScanFilePath));
    for (const QString& file : vecOutFilePaths) {
        CLIENT_LOG_INFO("ofd src file is {}", file.toStdString());
    }
    // The document's page area: the first picture at its own resolution. A
    // picture whose header does not read fails the export below.
    kozu::scanner::ofd::PageSize area;
    if (const auto geometry = kozu::scanner::ofd::readPictureGeometry(strScanFilePath)) {
        area = kozu::scanner::ofd::pageSizeFor(*geometry);
    }

    ofdGenerator generator;
    const QVector<QString> pictures = vecOutFilePaths;
    const bool written = generator.generateOFD(
        pictures, pictures.size(), workFolder.toUtf8().constData(), area.width, area.height);

    QApplication::restoreOverrideCursor();

    const QString package = workFolder + QStringLiteral(".ofd");
    if (written && QFileInfo(package).isFile()) {
        QMessageBox box(QMessageBox::Information,
                        stLanguageShow.strFileCreatedIn + QLatin1Char(' '), package,
                        QMessageBox::Ok, this);
        box.exec();
    } else {
        CLIENT_LOG_INFO("plase check output path not have chinese");
        CLIENT_LOG_WARN("ofd export failed: {}", generator.failure().toStdString());
        // The package, and the picture, part or folder that failed.
        QString text = package;
        if (!generator.failedItem().isEmpty() && generator.failedItem() != package) {
            text += QLatin1Char('\n') + generator.failedItem();
        }
        QMessageBox box(QMessageBox::Information, stLanguageShow.strFileGenerationFailed, text,
                        QMessageBox::Ok, this);
        box.exec();
    }

    QThread::msleep(kOfdButtonPauseMs);
    ui->btnOfd->show();
    if (written) {
        copyFileToPath(package, strOutPutPath, true);
    }
#endif
}
