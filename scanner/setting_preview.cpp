// The preview page: a pre-scan with fixed parameters, its first page fitted
// into the page's label, a crop region the user draws on it with the mouse,
// and the hand-over of that region to the main window.

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "picturefit.h"
#include "protocol/protocolclient.h"
#include "setting.h"
#include "settingform.h"

namespace {

const QString kPreviewFileName = QStringLiteral("image_preView_number");
const QString kClientTagJoin = QStringLiteral("@vonn_");

// Look of the drawn crop region.
constexpr int kRegionPenWidth = 2;
const QColor kRegionPen(255, 0, 0);
const QColor kRegionFill(0, 0, 200, 60);

// The protocol client's scan as the pre-scan runs it: stops the status
// polling on the calling (GUI) thread, then scans on the pool.
QFuture<QVector<QString>> runProtocolPreScan(const KozuScannerParam& record, const QString& folder,
                                             const QString& deviceInfo) {
    protocolClient* client = protocolClient::getInstance(deviceInfo);
    client->exitWithStopThQuery();
    CLIENT_LOG_INFO("do th pre scan");
    return QtConcurrent::run(QThreadPool::globalInstance(), [client, record, folder, deviceInfo]() {
        // Values captured by a lambda are const unless it is mutable, and startScanTh takes a
        // pointer to a record, so each run hands it a local copy.
        KozuScannerParam copy = record;
        return client->startScanTh(&copy, true, folder, deviceInfo);
    });
}

}  // namespace

// An empty task brings back the protocol client's scan, since on_btnGetPreview_clicked tests
// m_preScanTask on each click.
void setting::setPreScanTaskForTests(PreScanTask task) {
    m_preScanTask = std::move(task);
}

// Puts a fresh record in paramPre on each call, so nothing of an earlier pre-scan carries over.
// FileName and ClientVersion are not set here; on_btnGetPreview_clicked fills them in afterwards.
void setting::initPreScanParam() {
    paramPre = std::make_unique<KozuScannerParam>();
    KozuScannerParam& p = *paramPre;
    p.ColorMode = QStringLiteral("auto");
    p.OriginalSource = QStringLiteral("auto");
    p.OriginalSize = QStringLiteral("a4");
    p.Resolution = PREVIEW_RESOLUTION;
    p.ExposureMode = QStringLiteral("text");
    p.ExposureLevel = 0;
    p.DuplexDir = QStringLiteral("book");
    p.Compression = QStringLiteral("none");
    p.Rotation = QStringLiteral("rot_off");
    p.FileFormat = QStringLiteral("jpeg");
    p.SpecialMode = QStringLiteral("none");
    p.PagesPerFile = 0;
    p.NextScanDialog = false;
    p.Impermeability = false;
    p.OriginalMedium = QStringLiteral("Normal1");
    // These values replace some of the common ones above, so the block has to come after them.
    if (isSkarn) {
        p.ColorMode = QStringLiteral("auto");
        p.DuplexMode = QStringLiteral("simplex");
        p.OriginalSource = QStringLiteral("platen");
        p.Resolution = SKARN_PREVIEW_RESOLUTION;
        p.FileFormat = QStringLiteral("jpeg");
    }
}

void setting::setPreviewButtonsEnabled(bool on) {
    for (QPushButton* button :
         {ui->btnGetPreview, ui->btnGetRoi, ui->btnClearPreview, ui->btnCancelRoi}) {
        button->setEnabled(on);
    }
}

// Runs one pre-scan from the click to the shown page. The buttons go off first because
// waitForPreScanFinish handles events while it waits, and a second click would otherwise start
// another pre-scan inside this one; showPrePic turns them on again.
void setting::on_btnGetPreview_clicked() {
    setPreviewButtonsEnabled(false);
    m_roiRect = QRect();
    initPreScanParam();
    vecPreScanFiles.clear();
    const QString deviceInfo = vonnCommon::getDeviceInfo();
    paramPre->FileName = kPreviewFileName;
    paramPre->ClientVersion =
        vonnCommon::getHostName() + kClientTagJoin + vonnCommon::getExeVersion();
    emit setScanBtnUse(false);
    // The device library wants the folder to exist before it starts a scan,
    // as the main window's scans make it.
    if (!strOutPutPath.isEmpty() && !QDir().mkpath(strOutPutPath)) {
        // A folder that cannot be made is only logged; the pre-scan starts all the same.
        CLIENT_LOG_WARN("pre scan output folder cannot be made {}", strOutPutPath.toStdString());
    }
    // The task works on a copy: the record may be replaced (a later
    // pre-scan, a set-up for another device) while the task still runs.
    const QFuture<QVector<QString>> future =
        m_preScanTask ? QtConcurrent::run(QThreadPool::globalInstance(), m_preScanTask, *paramPre,
                                          strOutPutPath, deviceInfo)
                      : runProtocolPreScan(*paramPre, strOutPutPath, deviceInfo);
    waitForPreScanFinish(future);
}

// Keeps the window alive while the pool thread scans: the local event loop goes on until the
// watcher reports the end, and the method returns only after showPrePic has run. The lambda may
// hold the local watcher and loop by reference, as both live until exec() returns.
void setting::waitForPreScanFinish(QFuture<QVector<QString>> const& future) {
    CLIENT_LOG_INFO("pre scan waitForPreScanFinish....");
    QEventLoop loop;
    QFutureWatcher<QVector<QString>> watcher;
    connect(
        &watcher, &QFutureWatcher<QVector<QString>>::finished, &loop, [this, &watcher, &loop]() {
            // result() needs at least one result to be there; a task that ended without one is
            // treated as a scan without pages.
            const QFuture<QVector<QString>> done = watcher.future();
            const QVector<QString> files =
                done.resultCount() > 0 ? done.result() : QVector<QString>();
            qDebug() << "wait pre scan ret is " << files;
            emit setScanBtnUse(true);
            CLIENT_LOG_INFO("thread finish do pre scan");
            CLIENT_LOG_INFO("thread id {}", reinterpret_cast<quintptr>(QThread::currentThreadId()));
            CLIENT_LOG_INFO("current task ret is {}", done.resultCount());
            vecPreScanFiles = files;
            showPrePic();
            // Comes last: showPrePic may open a modal box, and the wait ends only when that box is
            // closed.
            loop.exit(0);
        });
    // Set after the connect, so that a task that is already done cannot finish unnoticed and leave
    // the loop running.
    watcher.setFuture(future);
    loop.exec();
    CLIENT_LOG_INFO("pre scan finish event loop exit......");
}

void setting::showPrePic() {
    // With no page from the scan, the picture and scale of an earlier pre-scan stay, and just the
    // buttons are turned on again.
    if (!vecPreScanFiles.isEmpty()) {
        imagePre = QImage(vecPreScanFiles.first());
        // The old pixmap and region belong to the former page and its scale. While there is no
        // pixmap, shownPreviewRect is empty and the mouse cannot draw.
        viewPixmap.reset();
        m_roiRect = QRect();
        const QSize label = ui->labelView->size();
        const kozu::scanner::FittedPicture fitted =
            kozu::scanner::fitPictureInto(imagePre.isNull() ? QSize() : imagePre.size(), label);
        m_scaleX = fitted.factor;
        m_scaleY = fitted.factor;
        CLIENT_LOG_INFO("pre scan picture {}x{} label {}x{} shown {}x{} scale {}", imagePre.width(),
                        imagePre.height(), label.width(), label.height(), fitted.shown.width(),
                        fitted.shown.height(), fitted.factor);
        if (fitted.shown.isEmpty()) {
            // An unreadable page, or a label with no room: nothing is shown
            // and no region can be drawn.
            ui->labelView->clear();
            if (imagePre.isNull()) {
                CLIENT_LOG_WARN("pre scan picture unreadable {}",
                                vecPreScanFiles.first().toStdString());
                QMessageBox box(QMessageBox::Information, m_texts.strWarn,
                                m_texts.strPreviewUnreadable, QMessageBox::Ok, this);
                box.exec();
            }
        } else {
            // IgnoreAspectRatio makes the pixmap exactly as large as fitted.shown; a second
            // fitting here could round to a size that no longer goes with m_scaleX.
            viewPixmap = std::make_unique<QPixmap>(QPixmap::fromImage(
                imagePre.scaled(fitted.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            ui->labelView->setPixmap(*viewPixmap);
        }
    }
    // Outside the branches, so that a failed scan or an unreadable page does not leave the buttons
    // off.
    setPreviewButtonsEnabled(true);
}

void setting::on_btnGetRoi_clicked() {
    // m_roiRect is in pixels of the shown picture; the region is sent on in pixels of the scanned
    // page.
    const QRect result = kozu::scanner::mapRegionToPicture(m_roiRect, m_scaleX);
    qDebug() << "cut roi is " << result;
    emit sendCutRoi(result, ui->labelView->size());
    hide();
}

void setting::on_btnCancelRoi_clicked() {
    m_roiRect = QRect();
    paintEventPreView();
}

// Draws on a copy of viewPixmap, so each call starts from the clean page and a moved or cancelled
// region leaves no trace. The mouse and cancel handlers call it directly after they change
// m_roiRect.
void setting::paintEventPreView() {
    if (!viewPixmap) {
        return;
    }
    CLIENT_LOG_INFO("draw....");
    QPixmap copy = *viewPixmap;
    if (m_roiRect.isValid()) {
        QPainter painter(&copy);
        painter.setPen(QPen(kRegionPen, kRegionPenWidth));
        painter.setBrush(kRegionFill);
        painter.drawRect(m_roiRect);
    }
    ui->labelView->setPixmap(copy);
}

void setting::on_btnClearPreview_clicked() {
    imagePre = QImage();
    if (viewPixmap) {
        viewPixmap.reset();
        ui->labelView->clear();
    }
}

void setting::initPreViewerUi() {
    viewPixmap.reset();
    m_roiRect = QRect();
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    CLIENT_LOG_INFO("prettyProductName is {}", QSysInfo::prettyProductName().toStdString());
}

// Finds where the label puts the pixmap by its alignment. A 400x300 picture centred in a contents
// area of 600x300 starts at x 100, so a press at x 150 is at 50 on the picture.
QRect setting::shownPreviewRect() const {
    if (!viewPixmap) {
        return QRect();
    }
    const QLabel* label = ui->labelView;
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    return QStyle::alignedRect(label->layoutDirection(), align, viewPixmap->size(),
                               label->contentsRect());
}

// Returns true if the event was used for the region. The event's position has to be in the label's
// coordinates, because shownPreviewRect gives its rectangle in them.
bool setting::previewMouseEvent(QMouseEvent* event) {
    const QRect shown = shownPreviewRect();
    if (shown.isEmpty()) {
        return false;
    }
    // The point in pixels of the shown picture, kept on the picture.
    const QPoint at = event->pos() - shown.topLeft();
    // A drag may leave the picture: at a shown width of 400, x 450 becomes 399 and x -20 becomes
    // 0.
    const QPoint onPicture(qBound(0, at.x(), shown.width() - 1),
                           qBound(0, at.y(), shown.height() - 1));
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Tests the position before it was moved onto the picture; otherwise a press beside
            // the picture would start a region at its edge.
            if (event->button() != Qt::LeftButton || !shown.contains(event->pos())) {
                return false;
            }
            m_roiDragging = true;
            m_roiAnchor = onPicture;
            // A QRect of two equal points is 1x1 and valid, so a plain click already gives a
            // region.
            m_roiRect = QRect(onPicture, onPicture);
            paintEventPreView();
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (!m_roiDragging) {
                return false;
            }
            // The anchor stays where the press was. A drag up or to the left gives crossed
            // corners, which normalized() puts in order; without it the region would not be valid
            // and would not be drawn.
            m_roiRect = QRect(m_roiAnchor, onPicture).normalized();
            if (event->type() == QEvent::MouseButtonRelease) {
                m_roiDragging = false;
                CLIENT_LOG_INFO("roi x {} y {} w {} h {}", m_roiRect.x(), m_roiRect.y(),
                                m_roiRect.width(), m_roiRect.height());
            }
            paintEventPreView();
            return true;
        default:
            return false;
    }
}
