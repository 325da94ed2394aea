// The main window's preview: the current picture in the graphics view, the
// thumbnail click, the automatic first preview, the quarter turns of the
// picture file, the reset of an adjustment and the pointer report.

#include <QDesktopServices>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QtMath>

#include <opencv2/imgproc.hpp>

#include "common/clientlog.h"
#include "common/switchtext.h"
#include "common/vonncommon.h"
#include "kozupixitem.h"
#include "mainwindow.h"
#include "offguithread.h"
#include "picConvert/tiffcovert.h"
#include "picturelist.h"
#include "previewscene.h"
#include "ui_mainwindow.h"

namespace pictures = kozu::scanner::pictures;

namespace {

// The sum of the quarter turns done, in degrees; only logged.
int iFlip = 0;
constexpr int kQuarterTurn = 90;
constexpr int kFullTurn = 360;
// Resolution whose results are previewed from the first produced file.
constexpr int kHighDpi = 1200;
// The turn's check reads the turned file at an eighth of its size.
constexpr int kTurnCheckDivisor = 8;
// The sliders' value when nothing is adjusted.
constexpr int kNeutralSliderValue = 50;

// Writes the picture over the file in the format its suffix names, with the
// default quality. The file is replaced only by a complete picture: a write
// that fails leaves the old file as it was.
bool replacePictureFile(const QString& path, const QImage& picture) {
    // The suffix is lower-cased to name the format, so a file "scan.JPG" is written as "jpg".
    return pictures::savePictureFile(path, picture, QFileInfo(path).suffix().toLower().toLatin1());
}

}  // namespace

// Shows the entry at iCurPicIndex, which the caller must set first; the arguments supply only the
// matrix and the words for the log and the colour check. An unadjusted picture is decoded from its
// file and falls back to pixels in memory, while an adjusted one comes from memory directly.
void MainWindow::showItemImage(cv::Mat mat, QString imageName, QString codeName) {
    CLIENT_LOG_INFO("start show item image");
    ownPictureArea();
    // Raising the number before decoding makes an earlier call that is still waiting find itself
    // overtaken. The list's number is kept beside it, because emptying the list does not raise the
    // preview's.
    const int round = ++m_previewRound;
    const int listRound = m_pictureListRound;

    // Held in a local, since a click handled during the decoding may move iCurPicIndex.
    const int i = iCurPicIndex;
    if (i < 0 || i >= listLightValues.size() || i >= listImageNames.size() ||
        i >= listCurImageNames.size() || i >= listQImages.size()) {
        kozu::scanner::preview::dropScene(picScene, picItem);
        CLIENT_LOG_WARN("no current picture {} to show", i);
        return;
    }

    // An unprocessed picture comes from its file, decoded on a thread of its
    // own at the size the view shows it. A local picture is read from its
    // own file, never from a file of the same name in the output folder.
    const bool fromFile = listImageNames.at(i) == listCurImageNames.at(i);
    QString path;
    PreviewSource source;
    PreviewDecoded decoded;
    if (fromFile) {
        const int resolution = pScanParamEn ? pScanParamEn->Resolution : 0;
        path = isLocalPic               ? strLocalPicPath
               : resolution == kHighDpi ? vecOutFilePaths.value(0)
                                        : strOutPutPath + QLatin1Char('/') + listImageNames.at(i);
        source.path = path;
        // The list position doubles as the page number of a scanned TIFF. -1 sends the file to the
        // ordinary reader, which a local picture uses whatever its suffix.
        source.tiffPage = !isLocalPic && pictures::isTiffSuffix(pictures::suffixOf(path)) ? i : -1;
        source.box = previewBox();
        decoded = decodePreview(source);
        if (round != m_previewRound || listRound != m_pictureListRound) {
            // Another picture was asked for, or the list emptied, meanwhile.
            CLIENT_LOG_INFO("preview of {} overtaken", path.toStdString());
            return;
        }
    }
    // Dropped only after the check above: an overtaken call must not remove the newer call's
    // scene, and the old picture stays visible while the new one is decoded.
    kozu::scanner::preview::dropScene(picScene, picItem);

    CLIENT_LOG_INFO("cur image is {}", listLightValues.at(i).toStdString());
    // The text holds the light value before the first semicolon and the sharpness after it:
    // "60;40" sets the sliders to 60 and 40. A missing or unreadable number becomes 0.
    const QStringList values = listLightValues.at(i).split(QLatin1Char(';'));
    ui->hSliderLight->setValue(values.value(0).toInt());
    ui->hSliderSharpness->setValue(values.value(1).toInt());

    if (isLocalPic) {
        CLIENT_LOG_INFO("local pic not need");
    } else {
        // A copy of its own, because autoShowFirstImage passes the list's matrix itself and the
        // colour conversion below works in place.
        matCurPic = mat.clone();
    }
    picScene = new QGraphicsScene();
    CLIENT_LOG_INFO("imageName is {} codeName is {}", imageName.toStdString(),
                    codeName.toStdString());
    CLIENT_LOG_INFO("cur mat name is {} qimage is {}", listImageNames.at(i).toStdString(),
                    listCurImageNames.at(i).toStdString());

    // Emptied first and set again only when a file was decoded. For a picture from memory it stays
    // empty, and showFullPreview then has nothing to load.
    m_previewSource = PreviewSource();
    double ratio = 1.0;
    if (fromFile) {
        CLIENT_LOG_INFO("get qimage data from {}", path.toStdString());
        if (source.tiffPage >= 0) {
            CLIENT_LOG_INFO("is tif show");
        }
        const QImage picture = decoded.image;
        decoded.image = QImage();
        if (!picture.isNull()) {
            CLIENT_LOG_INFO("show pic not proc");
            qImageSrc = picture;
            m_previewSource = source;
            // Shown width over full width: a 4000 pixel wide picture decoded to 800 gives 0.2. The
            // divisor is at least 1, so an empty size cannot divide by zero, and the result is
            // capped at 1.
            ratio = double(picture.width()) / std::max(1, decoded.fullSize.width());
            ratio = std::min(1.0, ratio);
        } else {
            CLIENT_LOG_INFO("get qimage fail path is {}", path.toStdString());
            if (isLocalPic) {
                CLIENT_LOG_INFO("local pic qImageSrc is already get");
                // The file gave no image, so a local picture relies on the one already in
                // qImageSrc; the matrix is tried only on LoongArch and only if that image is
                // missing too.
                if (vonnCommon::isLoongarch() && qImageSrc.isNull()) {
                    qImageSrc = pictures::imageFromMat(matCurPic);
                }
            } else {
                CLIENT_LOG_INFO("show pic after check opencv pro");
                // The swap changes the window's clone, not the list's matrix. It applies only to
                // matrices with several channels whose code name carries the mark.
                if (matCurPic.channels() > 1 && codeName.contains(isOpecvPic)) {
                    CLIENT_LOG_WARN("is BGR need covert to rgb");
                    cv::cvtColor(matCurPic, matCurPic, cv::COLOR_BGR2RGB);
                }
                qImageSrc = pictures::imageFromMat(matCurPic);
            }
        }
    } else {
        CLIENT_LOG_INFO("image has been change light show new image");
        // "light" in the current name marks a result kept as a finished image in listQImages;
        // other processed pictures are built from the matrix.
        if (listCurImageNames.at(i).contains(QLatin1String("light"))) {
            CLIENT_LOG_INFO("show pic after light pro");
            qImageSrc = listQImages.at(i);
        } else {
            CLIENT_LOG_INFO("show pic after opencv pro");
            qImageSrc = pictures::imageFromMat(matCurPic);
        }
    }

    if (qImageSrc.isNull()) {
        CLIENT_LOG_INFO("qImageSrc is null");
        return;
    }
    // The pixmap is a member because turnCurrentPicture also takes a null one as the sign that
    // nothing is previewed.
    pixmapSrc = QPixmap::fromImage(qImageSrc, Qt::NoFormatConversion);
    if (pixmapSrc.isNull()) {
        CLIENT_LOG_INFO("pixmapSrc is null");
        return;
    }

    QGraphicsView* view = ui->graphicsView;
    picItem = new kozuPixItem(&pixmapSrc);
    // A ratio below 1 tells that the pixmap is a reduction, which is the condition on which
    // showFullPreview loads the full picture.
    picItem->setSourceRatio(ratio);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewMatrix.reset();
    view->setTransform(viewMatrix);
    picScene->addItem(picItem);
    const int w = view->width();
    const int h = view->height();
    picItem->setQGraphicsViewWH(w, h);
    // Puts the scene's origin in the middle of the view. A view of 801 by 600 gets a rectangle
    // starting at -400, -300, as the halves are whole numbers.
    picScene->setSceneRect(-(w / 2), -(h / 2), w, h);
    view->setScene(picScene);
    view->setFocus();
    view->setMouseTracking(true);
    connect(picItem, &kozuPixItem::showPos, this, &MainWindow::showMousePos);
    // Queued: the full picture is put in after the wheel step has ended.
    connect(picItem, &kozuPixItem::zoomedPastPixmap, this, &MainWindow::showFullPreview,
            Qt::QueuedConnection);
}

// The view's size in device pixels, rounded up: 501 units at a pixel ratio of 1.25 are 626.25 and
// give 627. Without the ratio, previews would look coarse on scaled screens.
QSize MainWindow::previewBox() const {
    const QGraphicsView* view = ui->graphicsView;
    const qreal pixelRatio = view->devicePixelRatioF();
    return QSize(qCeil(view->width() * pixelRatio), qCeil(view->height() * pixelRatio));
}

// The source is captured by copy, so the window may change its own while the thread decodes. The
// result carries the full size beside the image, from which showItemImage works out the ratio.
MainWindow::PreviewDecoded MainWindow::decodePreview(const PreviewSource& source) {
    return kozu::scanner::runOffGuiThread([source]() {
        PreviewDecoded decoded;
        // An invalid or empty box asks for the picture at full size. showFullPreview uses this by
        // passing a default QSize.
        const bool whole = !source.box.isValid() || source.box.isEmpty();
        if (source.tiffPage >= 0) {
            // One page of the TIFF is decoded, then reduced to the view.
            QImage page = tiffCovert().getTiffSinglePic(source.path, source.tiffPage, false);
            // Noted before the page is scaled; afterwards the original size would be lost and the
            // ratio would come out as 1.
            decoded.fullSize = page.size();
            if (!whole && !page.isNull() &&
                (page.width() > source.box.width() || page.height() > source.box.height())) {
                page = page.scaled(source.box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            decoded.image = page;
            return decoded;
        }
        QImageReader reader(source.path);
        // The content decides the format, so a file whose suffix does not match its data is still
        // read.
        reader.setDecideFormatFromContent(true);
        decoded.fullSize = reader.size();
        // Pictures that fit the box keep their size, so nothing is enlarged. A page of 2480 by
        // 3508 in a box of 800 by 600 is limited by its height and becomes 424 by 600, a ratio of
        // about 0.17.
        if (!whole && decoded.fullSize.isValid() &&
            (decoded.fullSize.width() > source.box.width() ||
             decoded.fullSize.height() > source.box.height())) {
            // JPEG pages are decoded at a reduced scale, never whole.
            reader.setScaledSize(decoded.fullSize.scaled(source.box, Qt::KeepAspectRatio));
        }
        decoded.image = reader.read();
        // Some formats give no size before they are decoded. The decoded image then supplies it,
        // and nothing was reduced.
        if (!decoded.fullSize.isValid()) {
            decoded.fullSize = decoded.image.size();
        }
        return decoded;
    });
}

// Replaces a reduced preview with the full picture once the user zooms past its pixels. It returns
// at once without a file behind the preview or if the pixmap is already at full size.
void MainWindow::showFullPreview() {
    if (picItem == nullptr || m_previewSource.path.isEmpty() || picItem->sourceRatio() >= 1.0) {
        return;
    }
    kozuPixItem* const item = picItem;
    const int round = m_previewRound;
    PreviewSource whole = m_previewSource;
    whole.box = QSize();
    const PreviewDecoded decoded = decodePreview(whole);
    // Both the round and the item must be unchanged, as the item may have been dropped with its
    // scene during the decoding. A failed decoding leaves the reduced preview in place.
    if (round != m_previewRound || picItem != item || decoded.image.isNull()) {
        return;
    }
    CLIENT_LOG_INFO("preview at full size {}x{}", decoded.image.width(), decoded.image.height());
    qImageSrc = decoded.image;
    pixmapSrc = QPixmap::fromImage(qImageSrc, Qt::NoFormatConversion);
    // Ratio 1 marks the item as complete, so further zoom signals end at the first check instead
    // of decoding again.
    item->replacePixmap(pixmapSrc, 1.0);
}

// The PDF is handed to the desktop's own viewer; a refusal to open it is reported to the user.
void MainWindow::openPdfResult() {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(strScanFilePath))) {
        QMessageBox::warning(this, stLanguageShow.strTip, stLanguageShow.strNoScanFileOrPdfReader,
                             QMessageBox::Ok);
    }
}

void MainWindow::on_listWidgetImages_itemClicked(QListWidgetItem* item) {
    // Clicks are ignored while the scan button is disabled, so a click does not compete with the
    // automatic preview, which runs just in that state.
    if (item == nullptr || listPreImagesMats.isEmpty() || !ui->btnScan->isEnabled()) {
        return;
    }
    if (dstFileSuffix == QLatin1String("pdf")) {
        openPdfResult();
        return;
    }
    const int i = ui->listWidgetImages->row(item);
    if (i < 0 || i >= listPreImagesMats.size() || i >= listImageNames.size() ||
        i >= listCodeNames.size()) {
        return;
    }
    // Set before the call, because showItemImage picks its entry by this index and not by its
    // arguments.
    iCurPicIndex = i;
    showItemImage(listPreImagesMats.at(i).clone(), listImageNames.at(i), listCodeNames.at(i));
    showTableView(listPreImagesMats.at(i).clone(), listCodeNames.at(i), listImageNames.at(i), i);
}

void MainWindow::autoShowFirstImage() {
    CLIENT_LOG_INFO("show first scan file");
    if (listPreImagesMats.isEmpty() || listImageNames.isEmpty() || listCodeNames.isEmpty()) {
        CLIENT_LOG_WARN("no scan file");
        return;
    }
    // The automatic preview belongs to the time when the scan button is disabled; with the button
    // enabled it shows nothing.
    if (ui->btnScan->isEnabled()) {
        return;
    }
    if (dstFileSuffix == QLatin1String("pdf")) {
        if (kozu::scanner::isYesText(vonnCommon::getAutoShowPdf())) {
            CLIENT_LOG_WARN("auto show pdf");
            openPdfResult();
        }
        return;
    }
    if (kozu::scanner::isYesText(vonnCommon::getAutoShowJpg())) {
        CLIENT_LOG_WARN("auto show jpg");
        iCurPicIndex = 0;
        // Both take what they need of the entry (the preview its own copy,
        // the table the size).
        showItemImage(listPreImagesMats.at(0), listImageNames.at(0), listCodeNames.at(0));
        showTableView(listPreImagesMats.at(0), listCodeNames.at(0), listImageNames.at(0), 0);
    }
}

void MainWindow::on_btnLeftFlip_clicked() {
    turnCurrentPicture(true);
}

void MainWindow::on_btnRIghtFlip_clicked() {
    turnCurrentPicture(false);
}

// Turns the picture on disk first and brings the list and the view into line afterwards, since the
// preview of an unadjusted picture is read from the file.
void MainWindow::turnCurrentPicture(bool left) {
    CLIENT_LOG_INFO(left ? "left flip..............." : "right flip...............");
    if (pixmapSrc.isNull()) {
        return;
    }
    const int i = iCurPicIndex;
    if (i < 0 || i >= listPreImagesMats.size() || i >= listImageNames.size() ||
        i >= listCodeNames.size() || i >= listQImages.size() || i >= listCurImageNames.size() ||
        i >= listLightValues.size()) {
        return;
    }
    const QString path =
        isLocalPic ? strLocalPicPath : strOutPutPath + QLatin1Char('/') + listImageNames.at(i);
    CLIENT_LOG_INFO(left ? "left filp pic name is {}" : "right filp pic name is {}",
                    path.toStdString());

    // Reading, turning, writing and checking the file happen on a thread of
    // their own; the window goes on meanwhile.
    enum class TurnStep { NotRead, NotSaved, NotChecked, Done };
    struct Turned {
        // NotRead is the starting value, so the early return for an unreadable file already
        // reports the right step.
        TurnStep step = TurnStep::NotRead;
        QImage picture;
    };
    const int listRound = m_pictureListRound;
    const Turned turned = kozu::scanner::runOffGuiThread([path, left]() {
        Turned result;
        const QImage picture(path);
        if (picture.isNull()) {
            return result;
        }
        // Positive angles turn clockwise because y runs downwards: left uses -90 and right 90. The
        // bounding size changes with it, so 2480 by 3508 becomes 3508 by 2480.
        result.picture = picture.transformed(
            QTransform().rotate(left ? -kQuarterTurn : kQuarterTurn), Qt::SmoothTransformation);
        // Nothing of the entry changes unless the turned picture is on disk.
        if (!replacePictureFile(path, result.picture)) {
            result.step = TurnStep::NotSaved;
            return result;
        }
        // Reads the written file back; an empty matrix means it cannot be loaded. At an eighth of
        // the size, a width of 2480 is checked at about 310.
        result.step = pictures::readPictureReduced(path, kTurnCheckDivisor).empty()
                          ? TurnStep::NotChecked
                          : TurnStep::Done;
        return result;
    });
    // The lists may have been emptied while the thread worked, in which case index i no longer
    // names this picture.
    if (listRound != m_pictureListRound || i >= listPreImagesMats.size() ||
        i >= listQImages.size() || i >= listCurImageNames.size() || i >= listLightValues.size()) {
        CLIENT_LOG_WARN("picture list changed while {} was turned", path.toStdString());
        return;
    }
    if (turned.step == TurnStep::NotRead) {
        CLIENT_LOG_INFO(left ? "left filp qpix read fail" : "right filp qpix read fail");
        return;
    }
    if (turned.step == TurnStep::NotSaved) {
        CLIENT_LOG_WARN(left ? "left flip save fail {}" : "right flip save fail {}",
                        path.toStdString());
        return;
    }
    // The file now holds the turned picture without any adjustment, so the entry's processed
    // image, current name and values go back to the unadjusted state.
    listQImages[i] = QImage();
    listCurImageNames[i] = listImageNames.at(i);
    listLightValues[i] = pictures::kNeutralLightValues;
    iFlip += left ? -kQuarterTurn : kQuarterTurn;
    qImageSrc = turned.picture;

    if (turned.step == TurnStep::NotChecked) {
        CLIENT_LOG_INFO(left ? "left filp cv read fail" : "right flip cv read fail");
        return;
    }
    // The list's matrix is turned in memory instead of being reloaded, which keeps its size and
    // colour order in step with the other entries.
    listPreImagesMats[i] = pictures::quarterTurn(listPreImagesMats.at(i), left);
    if (pictures::isTiffSuffix(dstFileSuffix)) {
        return;
    }
    matCurPic = listPreImagesMats.at(i).clone();
    CLIENT_LOG_INFO(left ? "left flip is {}" : "right flip {}", iFlip);
    showItemImage(matCurPic.clone(), listImageNames.at(i), listCodeNames.at(i));
    listQImages[i] = QImage();
    listCurImageNames[i] = listImageNames.at(i);
    // The sum starts again after a full circle: four left turns reach -360 and give 0. Turns in
    // opposite directions cancel out, so three left and one right leave -180.
    if (iFlip == -kFullTurn || iFlip == kFullTurn) {
        iFlip = 0;
    }
    CLIENT_LOG_INFO(left ? "left flip finish" : "right flip finish");
}

// The sliders go back to neutral even if no picture is shown; the rest needs a previewed entry.
void MainWindow::on_btnReset_clicked() {
    ui->hSliderLight->setValue(kNeutralSliderValue);
    ui->hSliderSharpness->setValue(kNeutralSliderValue);
    if (listQImages.isEmpty() || listPreImagesMats.isEmpty() || picItem == nullptr) {
        return;
    }
    const int i = iCurPicIndex;
    if (i < 0 || i >= listQImages.size() || i >= listPreImagesMats.size() ||
        i >= listImageNames.size() || i >= listCodeNames.size() || i >= listCurImageNames.size() ||
        i >= listLightValues.size()) {
        return;
    }
    listQImages[i] = QImage();
    // Making the names equal again sends showItemImage back to the file, which the light and
    // sharpness values do not describe.
    listCurImageNames[i] = listImageNames.at(i);
    listLightValues[i] = pictures::kNeutralLightValues;
    listPreImagesMats[i] = matCurPic.clone();
    showItemImage(matCurPic.clone(), listImageNames.at(i), listCodeNames.at(i));
}

// Receives the pointer's place, the colour there and the zoom from the picture item, and shows
// them as tooltip and scale label. clearAllPic puts the label back to 00.00%.
void MainWindow::showMousePos(QPointF pos, QColor colour, double scale) {
    ui->graphicsView->setToolTip(pictures::pointerTip(pos, colour));
    ui->labelScaling->setText(pictures::scaleText(stLanguageShow.strScale, scale));
}
