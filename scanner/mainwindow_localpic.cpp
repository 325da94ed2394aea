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
#include "offguithread.h"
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

// What the reading of a local picture gives the window.
struct LocalPicture {
    cv::Mat matrix;    // R, G, B where the file has three channels
    cv::Mat listCopy;  // the picture list's own copy of it
    int channels = 0;
    QString colourNote;
    QImage image;      // null when not read or not readable
    QImage thumbnail;  // made from the image
};

// Pure work, for a thread of its own: the file as a matrix and, when
// `readImage`, as a picture with its thumbnail.
LocalPicture readLocalPicture(const QString& path, bool readImage) {
    LocalPicture local;
    local.matrix = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_COLOR);
    if (local.matrix.empty()) {
        return local;
    }
    local.channels = local.matrix.channels();
    // The reader gives B, G, R whatever the file's kind or the case of its
    // suffix; the list keeps R, G, B.
    if (local.channels == 3) {
        cv::cvtColor(local.matrix, local.matrix, cv::COLOR_BGR2RGB);
        local.colourNote = QStringLiteral("local pic covert bgr to rgb");
    } else {
        local.colourNote = QStringLiteral("local pic kept as read");
    }
    local.listCopy = local.matrix.clone();
    if (!readImage) {
        return local;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    local.image = reader.read();
    if (!local.image.isNull()) {
        local.thumbnail = local.image.scaled(pictures::kIconWidth, pictures::kIconHeight,
                                             Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return local;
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
    const int round = m_pictureListRound;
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
    // Both reads, the colour conversion, the list's copy and the thumbnail
    // happen on a thread of their own; the window goes on meanwhile.
    const bool readImage = !vonnCommon::isLoongarch();
    LocalPicture local = kozu::scanner::runOffGuiThread(
        [path, readImage]() { return readLocalPicture(path, readImage); });
    if (round != m_pictureListRound) {
        CLIENT_LOG_WARN("picture list emptied while {} was read", path.toStdString());
        return false;
    }
    matLocalPic = local.matrix;
    if (matLocalPic.empty()) {
        QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn, stLanguageShow.strOpenPicFail,
                        QMessageBox::Ok, this);
        box.exec();
        CLIENT_LOG_INFO("image not find in {}", path.toStdString());
        return false;
    }
    CLIENT_LOG_INFO("opencv read local pic {} ok and chanels is {}", path.toStdString(),
                    local.channels);
    CLIENT_LOG_INFO("{}", local.colourNote.toStdString());

    CLIENT_LOG_INFO("send local mat image to show");
    matCurPic = matLocalPic;
    // The list's own copy was made with the reading.
    listMatImage(local.listCopy, QString::fromUtf8(kLocalCodeName), fileName, 0, 0);
    local.listCopy.release();

    CLIENT_LOG_INFO("load local pic");
    if (!readImage) {
        CLIENT_LOG_INFO("loongarch skip image load");
    } else {
        CLIENT_LOG_INFO("load pic return {}", !local.image.isNull());
        if (local.image.isNull()) {
            CLIENT_LOG_INFO("{} open fail or not support", path.toStdString());
            QMessageBox box(QMessageBox::Warning, stLanguageShow.strWarn,
                            path + QLatin1Char(' ') + stLanguageShow.strOpenFailOrNotSupported,
                            QMessageBox::Ok, this);
            box.exec();
            return false;
        }
        qImageSrc = local.image;
    }
    listQImages[0] = local.image;
    listCurImageNames[0] = fileName;
    listLightValues[0] = pictures::kNeutralLightValues;
    m_readyThumbnails = {local.thumbnail};
    getListToShows();
    // The opened picture is shown at once.
    iCurPicIndex = 0;
    showItemImage(matCurPic, fileName, listCodeNames.value(0));
    return true;
}
