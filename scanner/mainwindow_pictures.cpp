// The main window's picture list: a result's files read into reduced
// matrices, one numbered thumbnail per picture, and the emptying of it all.

#include <QFileInfo>
#include <QGraphicsView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozupixitem.h"
#include "mainwindow.h"
#include "offguithread.h"
#include "picturelist.h"
#include "picturelistload.h"
#include "previewscene.h"
#include "ui_mainwindow.h"
#include "wrapdelegate.h"

namespace pictures = kozu::scanner::pictures;

namespace {

// The PDF result's thumbnail.
const QString kPdfIcon = QStringLiteral(":/new/prefix/images/pdfView.jpg");

// A null parameter block gives resolution 0, so the loaders can be called before any scan
// parameters exist.
int resolutionOf(const KozuScannerParam* param) {
    return param ? param->Resolution : 0;
}

QString sourceOf(const KozuScannerParam* param) {
    return param ? param->OriginalSource : QString();
}

}  // namespace

// The shared pointer is used for its deleter alone: it holds the window's address but does not
// delete the window. The early return matters because assigning a second owner would run the first
// deleter at once and drop the scene and the delegates while they are in use.
void MainWindow::ownPictureArea() {
    if (m_pictureAreaOwner) {
        return;
    }
    // Runs when the window goes, before its widgets do.
    m_pictureAreaOwner = std::shared_ptr<void>(static_cast<void*>(this), [this](void*) {
        kozu::scanner::preview::dropScene(picScene, picItem);
        delete picAttrModel;
        // The pointers are members that other code tests and reuses, so they are set to null
        // together with the deletes.
        picAttrModel = nullptr;
        delete pLabelDelegate;
        pLabelDelegate = nullptr;
        delete pValueDelegate;
        pValueDelegate = nullptr;
    });
}

// Brings the area to its empty start state. The owner is registered first, so that whatever is
// created from here on is released with the window.
void MainWindow::initPictureArea() {
    ownPictureArea();
    initPicAttributes();
    iCurPicIndex = 0;
    kozu::scanner::preview::dropScene(picScene, picItem);
    isLocalPic = false;
    viewMatrix.reset();
    ui->graphicsView->setTransform(viewMatrix);
    clearPictureLists();
}

// These lists run in parallel: one index means the same picture in each of them, and showItemImage
// and turnCurrentPicture check that index against several of them. Emptying one alone would pair a
// picture with another one's name or adjustment.
void MainWindow::clearPictureLists() {
    listPreImagesMats.clear();
    listCodeNames.clear();
    listImageNames.clear();
    listQImages.clear();
    listCurImageNames.clear();
    listLightValues.clear();
}

// Fills the list from one result: empties the old state, loads by suffix, then adds the pictures
// one by one. False means that nothing was loaded, that the type has no list view, or that the
// list was emptied by someone else meanwhile.
bool MainWindow::startImageProc(QString firstFilePath) {
    clearAllPic();
    // Taken after clearAllPic, which raises the counter itself; a value taken before it would make
    // the checks below fail on an undisturbed load.
    const int round = m_pictureListRound;
    if (vecOutFilePaths.isEmpty()) {
        CLIENT_LOG_INFO("please scan again");
        return false;
    }
    dstFileBaseName = pictures::baseNameOf(firstFilePath);
    dstFileSuffix = pictures::suffixOf(firstFilePath);
    CLIENT_LOG_INFO("dstFileSuffix is {}", dstFileSuffix.toStdString());
    const bool turnable = pictures::isJpegSuffix(dstFileSuffix);
    ui->btnLeftFlip->setEnabled(turnable);
    ui->btnRIghtFlip->setEnabled(turnable);

    // The values the worker needs are copied into locals and captured by value, so the thread does
    // not read window members that the GUI thread may change.
    const stMainUiLanguageShow& texts = stLanguageShow;
    const int resolution = resolutionOf(pScanParamEn);
    const QString suffix = dstFileSuffix;
    pictures::LoadedPictures loaded;
    if (pictures::isTiffSuffix(dstFileSuffix)) {
        // Decoding, reducing and the thumbnails happen on a thread of their
        // own; the window goes on meanwhile.
        loaded = kozu::scanner::runOffGuiThread([firstFilePath, resolution, suffix]() {
            pictures::LoadedPictures pages = pictures::loadTiffResult(firstFilePath, resolution);
            pictures::prepareForList(pages, suffix);
            return pages;
        });
        // The GUI thread handles events while the worker reads, so clearAllPic may have run in
        // between. The result then belongs to a list that is gone and is dropped without a
        // message.
        if (round != m_pictureListRound) {
            CLIENT_LOG_WARN("picture list emptied while it was read");
            return false;
        }
        if (loaded.pictures.isEmpty()) {
            QMessageBox::warning(this, texts.strWarn,
                                 withScanNotice(texts.strOpenFailOrNotSupported), QMessageBox::Ok);
            CLIENT_LOG_INFO("image not find or not support in {}", firstFilePath.toStdString());
            return false;
        }
    } else if (pictures::isPictureFileSuffix(dstFileSuffix)) {
        const QVector<QString> files = vecOutFilePaths;
        const QString source = sourceOf(pScanParamEn);
        loaded = kozu::scanner::runOffGuiThread([files, resolution, source, suffix]() {
            pictures::LoadedPictures read = pictures::loadPictureFiles(files, resolution, source);
            // One unreadable file rejects the whole result below, so thumbnails are prepared only
            // when no file failed.
            if (read.failedIndex < 0) {
                pictures::prepareForList(read, suffix);
            }
            return read;
        });
        if (round != m_pictureListRound) {
            CLIENT_LOG_WARN("picture list emptied while it was read");
            return false;
        }
        // failedIndex is a position in the file list handed to the loader, and a negative value
        // means that nothing failed. It is used to name the file in the message.
        if (loaded.failedIndex >= 0) {
            const QString path = vecOutFilePaths.at(loaded.failedIndex);
            QMessageBox::warning(this, texts.strWarn,
                                 withScanNotice(path + texts.strOpenFailOrNotSupported),
                                 QMessageBox::Ok);
            CLIENT_LOG_INFO("mage not find in {}", path.toStdString());
            return false;
        }
    } else if (dstFileSuffix == QLatin1String("pdf")) {
        qImageSrc = QImage(kPdfIcon);
        if (qImageSrc.isNull()) {
            CLIENT_LOG_INFO("set pdf icon get image fail");
        }
        // The empty matrix stands in for the document, so that the loop below makes one entry for
        // it. showListItem falls back to qImageSrc, the icon set above, when that matrix gives no
        // pixmap.
        loaded.pictures.append(cv::Mat());
#if KOZU_WINDOWS_BUILD
    } else if (dstFileSuffix == QLatin1String("xps")) {
        QMessageBox::warning(
            nullptr, texts.strWarn,
            QStringLiteral("xps: ") + texts.strFileCreatedIn + QLatin1Char(' ') + firstFilePath,
            QMessageBox::Ok);
        CLIENT_LOG_INFO("xps file {}", firstFilePath.toStdString());
        return false;
#endif
    } else {
        QMessageBox::warning(this, texts.strWarn, texts.strFileNotSupported, QMessageBox::Ok);
        CLIENT_LOG_INFO("mage not find in {}", firstFilePath.toStdString());
        return false;
    }
    // A result without a positive divisor, such as the PDF entry, leaves the scale as it was.
    if (loaded.divisor > 0) {
        iPicScale = loaded.divisor;
    }
    // Must be set before the loop: getListToShows leads to showListItem, which looks its thumbnail
    // up here by list position.
    m_readyThumbnails = loaded.thumbnails;

    // The lists were emptied by clearAllPic above; the loads leave them so.
    CLIENT_LOG_INFO("start covert mats to show");

    const bool pdf = dstFileSuffix == QLatin1String("pdf");
    const bool tiff = pictures::isTiffSuffix(dstFileSuffix);
    const int count = loaded.pictures.size();
    for (int i = 0; i < count; ++i) {
        const QString codeName =
            pdf ? texts.strDoubleClickPdf : pictures::codeNameFor(texts.strOriImage, i);
        cv::Mat picture = loaded.pictures.at(i);
        // A cv::Mat copy shares its pixels and counts references. Letting go of the loader's
        // reference leaves the list entry as the holder, so memory is not kept by two containers.
        loaded.pictures[i].release();
        // Converted with the thumbnails where the work was done off this
        // thread; the PDF entry has nothing to convert.
        const QString colourNote = i < loaded.colourNotes.size()
                                       ? loaded.colourNotes.at(i)
                                       : pictures::toListColourOrder(picture, dstFileSuffix);
        CLIENT_LOG_INFO("{}", colourNote.toStdString());
        CLIENT_LOG_INFO("file covert finish");
        // The pages of a TIFF share the name of their one file; other results have a file per
        // entry.
        const QString fileName =
            QFileInfo(tiff ? firstFilePath : vecOutFilePaths.value(i)).fileName();
        // The loaded matrix becomes the list's own: no copy on this thread.
        CLIENT_LOG_INFO("get mat image {}", codeName.toStdString());
        // The first picture goes in with mode 0, which starts the name lists anew, and later ones
        // with -1, which appends. Three pictures therefore use the modes 0, -1, -1.
        listMatImage(picture, codeName, fileName, 0, i == 0 ? 0 : -1);
        getListToShows(i);
        vonnCommon::kozuSleepMs(pictures::kThumbnailPauseMs);
        if (round != m_pictureListRound) {
            // The list was emptied while this one was being filled.
            CLIENT_LOG_WARN("picture list emptied while it was filled");
            return false;
        }
        // The limit ends the loop only if more pictures remain: a result of exactly
        // kMaxListedPictures is listed in full and logs nothing here.
        if (i + 1 < count && i + 1 == pictures::kMaxListedPictures) {
            CLIENT_LOG_INFO("too many not show all");
            break;
        }
    }
    CLIENT_LOG_INFO("read pic finish");
    autoShowFirstImage();
    return true;
}

// Clones the matrix because the caller may go on using its own; listMatImage takes over what it is
// given without copying.
void MainWindow::getMatImages(cv::Mat mat, QString codeName, QString imageName, int index,
                              int mode) {
    CLIENT_LOG_INFO("get mat image {}", codeName.toStdString());
    listMatImage(mat.clone(), codeName, imageName, index, mode);
}

// Adds the entry's adjustment state (no processed image, current name, neutral values) and then
// hands names and matrix to intoList. The matrix passed in must not be changed by the caller
// afterwards, since the list shares its pixels.
void MainWindow::listMatImage(cv::Mat owned, QString codeName, QString imageName, int index,
                              int mode) {
    listQImages.append(QImage());
    listCurImageNames.append(imageName);
    listLightValues.append(pictures::kNeutralLightValues);
    // A name without a dot gets the result's suffix: "page1" with suffix "jpg" becomes
    // "page1.jpg". The current name is corrected too, because showItemImage takes equal names in
    // both lists as the sign of an unadjusted picture and then reads it from its file.
    if (!imageName.contains(QLatin1Char('.'))) {
        CLIENT_LOG_INFO("not find suffix then add default param suffix");
        imageName = imageName + QLatin1Char('.') + dstFileSuffix;
        listCurImageNames.last() = imageName;
        CLIENT_LOG_INFO("inputImageName is {}", imageName.toStdString());
    }
    intoList(codeName, imageName, owned, index, mode);
}

// Mode 0 restarts the two name lists, -1 appends, and a positive mode inserts at the index; other
// negative modes do nothing. Mode 0 keeps matrices already held, so startImageProc relies on
// clearAllPic having emptied them.
void MainWindow::intoList(QString codeName, QString imageName, cv::Mat mat, int index, int mode) {
    // Indexes beyond the lists are taken as their ends.
    const auto clamp = [](int at, int size) { return std::max(0, std::min(at, size)); };
    // With two entries, index 5 becomes 2, which appends, and index -1 becomes 0.
    if (mode == 0) {
        listCodeNames.clear();
        listImageNames.clear();
        listCodeNames.append(codeName);
        listImageNames.append(imageName);
        listPreImagesMats.insert(clamp(index, listPreImagesMats.size()), mat);
    } else if (mode == -1) {
        listCodeNames.append(codeName);
        listImageNames.append(imageName);
        // The code name is already appended here, so its position is size minus one: the third
        // name puts its matrix at 2.
        listPreImagesMats.insert(clamp(listCodeNames.size() - 1, listPreImagesMats.size()), mat);
    } else if (mode > 0) {
        listCodeNames.insert(clamp(index, listCodeNames.size()), codeName);
        listImageNames.insert(clamp(index, listImageNames.size()), imageName);
        listPreImagesMats.insert(clamp(index, listPreImagesMats.size()), mat);
    }
}

// Adds the thumbnail of one entry that is already in the lists; an index past the thumbnail limit
// tells the user instead.
void MainWindow::getListToShows(int index) {
    if (index > pictures::kMaxThumbnailIndex) {
        QMessageBox::warning(this, stLanguageShow.strTip, stLanguageShow.strTooManyPictures,
                             QMessageBox::Ok);
        return;
    }
    if (index < 0 || index >= listPreImagesMats.size() || index >= listImageNames.size() ||
        index >= listCodeNames.size()) {
        CLIENT_LOG_WARN("no picture {} to show", index);
        return;
    }
    showListItem(listPreImagesMats.at(index), listImageNames.at(index), listCodeNames.at(index),
                 index);
}

// Rebuilds the thumbnails from the lists. The widget is cleared first because showListItem
// appends, and the shortest list sets the count so that no index runs past an end.
void MainWindow::getListToShows() {
    ui->listWidgetImages->clear();
    const int count =
        std::min({listCodeNames.size(), listImageNames.size(), listPreImagesMats.size()});
    for (int i = 0; i < count; ++i) {
        showListItem(listPreImagesMats.at(i), listImageNames.at(i), listCodeNames.at(i), i);
    }
}

// Takes the image from the first source that has one: the prepared thumbnail, the local picture,
// or the matrix. The item is added even if the image is null, which keeps widget rows in step with
// the lists.
void MainWindow::showListItem(cv::Mat mat, QString imageName, QString codeName, int index) {
    CLIENT_LOG_INFO("show List Item codename is {} imageName is {}", codeName.toStdString(),
                    imageName.toStdString());
    // A thumbnail made with the list's reading needs no work here.
    const QImage ready =
        index >= 0 && index < m_readyThumbnails.size() ? m_readyThumbnails.at(index) : QImage();
    QImage images;
    if (!ready.isNull()) {
        images = ready;
    } else if (isLocalPic) {
        images = qImageSrc;
        if (images.isNull()) {
            CLIENT_LOG_INFO("local pic qImageSrc is null");
        }
    } else {
        images = pictures::imageFromMat(mat);
    }
    if (images.isNull()) {
        CLIENT_LOG_INFO("images is null");
    }
    pixmapCV = QPixmap::fromImage(images, Qt::NoFormatConversion);
    if (pixmapCV.isNull()) {
        CLIENT_LOG_INFO("pixmapCV is null");
        if (dstFileSuffix == QLatin1String("pdf")) {
            CLIENT_LOG_INFO("pdf use qImageSrc");
            pixmapCV = QPixmap::fromImage(qImageSrc, Qt::NoFormatConversion);
        }
    }
    CLIENT_LOG_INFO("get pixmapCV ok");

    // A prepared thumbnail is used at the size it came in; any other image is stretched to the
    // icon size without regard to its proportions.
    const QPixmap icon = ready.isNull()
                             ? pixmapCV.scaled(pictures::kIconWidth, pictures::kIconHeight,
                                               Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             : pixmapCV;
    // Labels count from one, so index 0 shows "1". The list widget owns the item once it is added.
    auto* item = new QListWidgetItem(QIcon(icon), QString::number(index + 1));
    item->setSizeHint(QSize(pictures::kItemWidth, pictures::kItemHeight));
    QListWidget* list = ui->listWidgetImages;
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setIconSize(QSize(pictures::kItemWidth, pictures::kItemHeight));
    list->addItem(item);

    // The row exists only after addItem. As clearAllPic sets the current index to 0, the first
    // thumbnail of a new result also fills the attribute table.
    const int row = list->row(item);
    if (iCurPicIndex == row && row < listCodeNames.size() && row < listImageNames.size()) {
        // The table reads the matrix's size only.
        showTableView(mat, listCodeNames.at(row), listImageNames.at(row), row);
    }
}

// Empties the list, the preview sources and the attributes together, so that nothing of the old
// result can be shown, turned or reset afterwards.
void MainWindow::clearAllPic() {
    // Raised first: a load, preview or turn still waiting for its thread compares this number on
    // return and gives up its result.
    ++m_pictureListRound;
    clearPicAttributes();
    ui->labelScaling->setText(stLanguageShow.strScale + QStringLiteral(": 00.00%"));
    ui->listWidgetImages->clear();
    clearPictureLists();
    m_readyThumbnails.clear();
    m_previewSource = PreviewSource();
    matCurPic.release();
    pixmapSrc = QPixmap();
    qImageSrc = QImage();
    matLocalPic.release();
    iCurPicIndex = 0;
    if (picScene != nullptr) {
        kozu::scanner::preview::clearScene(picScene, picItem, ui->graphicsView);
        vecOutFilePaths.clear();
    }
}
