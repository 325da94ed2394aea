// The main window's light-and-sharpness adjustment: releasing a slider queues
// a light-and-contrast job of the current picture for the worker thread, and
// the worker's result is kept for that picture and shown in the preview.

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSlider>

#include <iterator>

#include "common/clientlog.h"
#include "draw/picThread.h"
#include "kozupixitem.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

namespace {

// Name stem of a picture the worker adjusted; the preview shows the kept
// result of a picture whose current name holds "light".
const QString kLightContrastStem = QStringLiteral("light-contrast-");

// An effect action's object name and its text in Chinese, English and
// Russian.
struct EffectAction {
    const char* name;
    const char* chinese;
    const char* english;
    const char* russian;
};
constexpr EffectAction kEffectActions[] = {
    {"acAddNoise", "加噪点", "Add noise", "Добавить шум"},
    {"acChangeBack", "背景切换", "Switch background", "Сменить фон"},
    {"acToneCurve", "色调曲线", "Tone curves", "Тоновые кривые"},
    {"acRemoveReticulated", "去网纹", "Remove screen pattern", "Убрать растр"},
};

}  // namespace

void MainWindow::setUpEffectActions() {
    QAction** members[] = {&acAddNoise, &acChangeBack, &acToneCurve, &acRemoveReticulated};
    for (size_t i = 0; i < std::size(members); ++i) {
        const EffectAction& a = kEffectActions[i];
        const char* text = strUiLanguage == IS_ENGLISH_SHOW   ? a.english
                           : strUiLanguage == IS_RUSSIAN_SHOW ? a.russian
                                                              : a.chinese;
        if (*members[i] == nullptr) {
            *members[i] = new QAction(this);
            (*members[i])->setObjectName(QLatin1String(a.name));
        }
        (*members[i])->setText(QString::fromUtf8(text));
    }
}

void MainWindow::startPictureWorker() {
    if (!m_picThread || m_picThread->isRunning()) {
        return;
    }
    connect(m_picThread.get(), &picThread::ShowPicInDebugDlg, this, &MainWindow::recvShowPicSignal,
            Qt::QueuedConnection);
    m_picThread->start();
}

void MainWindow::stopPictureWorker() {
    if (m_picThread) {
        m_picThread->stopAndWait();
    }
}

void MainWindow::on_hSliderLight_sliderReleased() {
    lightSharpnessImage();
}

void MainWindow::on_hSliderSharpness_sliderReleased() {
    lightSharpnessImage();
}

void MainWindow::lightSharpnessImage() {
    if (listPreImagesMats.isEmpty() || qImageSrc.isNull() || !m_picThread) {
        return;
    }
    // The adjustment works on the picture itself, not on the reduced decode
    // the view may show.
    showFullPreview();
    IMAGE_INFO info;
    info.image = qImageSrc;
    info.type = picThread::kLightContrast;
    info.value1 = ui->hSliderLight->value();
    info.value2 = ui->hSliderSharpness->value();
    const int i = iCurPicIndex;
    if (i >= 0 && i < listLightValues.size()) {
        listLightValues[i] = QStringLiteral("%1;%2").arg(info.value1).arg(info.value2);
    }
    m_picThread->InsertImg(info);
}

void MainWindow::recvShowPicSignal(QImage image) {
    if (listPreImagesMats.isEmpty() || picItem == nullptr || picScene == nullptr) {
        return;
    }
    const int i = iCurPicIndex;
    if (i < 0 || i >= listImageNames.size() || i >= listQImages.size() ||
        i >= listCurImageNames.size()) {
        return;
    }
    const QString name = kLightContrastStem + listImageNames.at(i);
    CLIENT_LOG_INFO("strName is {}", name.toStdString());
    listQImages[i] = image;
    listCurImageNames[i] = name;

    // The scene's clearing deletes the item that showed the picture before.
    picScene->clear();
    picItem = nullptr;
    pixmapSrc = QPixmap::fromImage(image, Qt::NoFormatConversion);
    picItem = new kozuPixItem(&pixmapSrc);
    picScene->addItem(picItem);
    QGraphicsView* view = ui->graphicsView;
    const int w = view->width();
    const int h = view->height();
    picItem->setQGraphicsViewWH(w, h);
    picScene->setSceneRect(-(w / 2), -(h / 2), w, h);
    view->setScene(picScene);
    view->setFocus(Qt::OtherFocusReason);
    view->setMouseTracking(true);
    connect(picItem, &kozuPixItem::showPos, this, &MainWindow::showMousePos);
}
