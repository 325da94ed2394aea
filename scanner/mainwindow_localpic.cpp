// A picture file from the disk in the main window: the open button's file
// dialog and the listing of the file as the picture list's only entry.

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "mainwindow.h"
#include "picturelist.h"
#include "ui_mainwindow.h"

namespace pictures = kozu::scanner::pictures;

namespace {

// The code name of a local picture, the same in every display language.
const char* const kLocalCodeName = "原始图";

QString askPictureFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(
        parent, MainWindow::tr("open image file"), QStringLiteral("./"),
        MainWindow::tr("Image files(*.bmp *.jpg *.jpeg *.pbm *.pgm *.png *.ppm *.xbm *.xpm "
                       "*.tiff *.tif);;All files (*.*)"));
}

}  // namespace

void MainWindow::setFileDialogs(FileDialogAsk askPicture, FileDialogAsk askFolder) {
    m_askPicture = std::move(askPicture);
    m_askFolder = std::move(askFolder);
}

void MainWindow::on_btnOpenFile_clicked() {
    const QString path = m_askPicture ? m_askPicture(this) : askPictureFile(this);
    if (path.isEmpty()) {
        showMessagebox(stLanguageShow.strWarn, stLanguageShow.strOpenPicFail);
        return;
    }
    startImageProcLocal(path);
}

bool MainWindow::startImageProcLocal(QString path) {
    CLIENT_LOG_INFO("local image path is {}", path.toStdString());
    clearAllPic();
    strLocalPicPath = path;
    isLocalPic = true;
    vecOutFilePaths.clear();
    clearPictureLists();
    qImageSrc = QImage();

    const QString fileName = QFileInfo(path).fileName();
    dstFileBaseName = pictures::baseNameOf(path);
    dstFileSuffix = pictures::suffixOf(path);
    CLIENT_LOG_INFO("dstFileSuffix is {}", dstFileSuffix.toStdString());
    const bool turnable = pictures::isJpegSuffix(dstFileSuffix);
    ui->btnLeftFlip->setEnabled(turnable);
    ui->btnRIghtFlip->setEnabled(turnable);

    CLIENT_LOG_INFO("start read local image");
    matLocalPic = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_COLOR);
    if (matLocalPic.empty()) {
        QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn, stLanguageShow.strOpenPicFail,
                        QMessageBox::Ok, this);
        box.exec();
        CLIENT_LOG_INFO("image not find in {}", path.toStdString());
        return false;
    }
    CLIENT_LOG_INFO("opencv read local pic {} ok and chanels is {}", path.toStdString(),
                    matLocalPic.channels());
    // The reader gives B, G, R whatever the file's kind or the case of its
    // suffix; the list keeps R, G, B.
    if (matLocalPic.channels() == 3) {
        cv::cvtColor(matLocalPic, matLocalPic, cv::COLOR_BGR2RGB);
        CLIENT_LOG_INFO("local pic covert bgr to rgb");
    }

    CLIENT_LOG_INFO("send local mat image to show");
    matCurPic = matLocalPic;
    getMatImages(matCurPic.clone(), QString::fromUtf8(kLocalCodeName), fileName, 0, 0);

    CLIENT_LOG_INFO("load local pic");
    QImage picture;
    if (vonnCommon::isLoongarch()) {
        CLIENT_LOG_INFO("loongarch skip image load");
    } else {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        picture = reader.read();
        CLIENT_LOG_INFO("load pic return {}", !picture.isNull());
        if (picture.isNull()) {
            CLIENT_LOG_INFO("{} open fail or not support", path.toStdString());
            QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn,
                            path + QLatin1Char(' ') + stLanguageShow.strOpenFailOrNotSupported,
                            QMessageBox::Ok, this);
            box.exec();
            return false;
        }
        qImageSrc = picture;
    }
    listQImages[0] = picture;
    listCurImageNames[0] = fileName;
    listLightValues[0] = pictures::kNeutralLightValues;
    getListToShows();
    // The opened picture is shown at once.
    iCurPicIndex = 0;
    showItemImage(matCurPic.clone(), fileName, listCodeNames.value(0));
    return true;
}
