// The scan-test page: the test mode switch, the test template picture, the
// check region taken from four margins and a frame colour, and the values
// the main window reads after a test scan.

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QSpinBox>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "picturefit.h"
#include "protocol/appconfig.h"
#include "setting.h"
#include "settingform.h"

namespace {

const QString kTestGroup = QStringLiteral("Test");
const QString kTestModeKey = QStringLiteral("IsTestModel");

// Look of the drawn check region.
constexpr int kRegionTextPixelSize = 16;
constexpr int kRegionPenWidth = 3;
const QColor kRegionFill(0, 0, 200, 120);
constexpr int kSizeTextRise = 5;
constexpr int kPositionTextRise = 18;

// The word is the current text of the colour box, so the entries there have to match these words
// exactly; a changed entry would silently give red.
QColor frameColourOf(const QString& word) {
    if (word == QStringLiteral("黑")) {
        return Qt::black;
    }
    if (word == QStringLiteral("绿")) {
        return Qt::green;
    }
    if (word == QStringLiteral("蓝")) {
        return Qt::blue;
    }
    return Qt::red;  // "红" and anything else
}

}  // namespace

// Sends the state of the check box to the main window and writes it to the configuration as Yes or
// No. logText is just the start of the log line. Taking a test region also calls this, so the
// stored mode is renewed then too.
void setting::storeTestMode(const char* logText) {
    AppConfig config(vonnCommon::getCfgFilePath());
    config.iniConfInit(false, false);
    config.beginGroup(kTestGroup);
    const bool on = ui->chTestMode->isChecked();
    const QString value = on ? QStringLiteral("Yes") : QStringLiteral("No");
    emit sendTestMode(on);
    CLIENT_LOG_INFO("{} {}", logText, value.toStdString());
    config.WriteConfig(kTestModeKey, value);
    config.endGroup();
}

void setting::on_chTestMode_clicked() {
    storeTestMode("strTestMode is");
}

void setting::on_btnGetTestPic_clicked() {
    // isFile() is false for a missing path and for a folder alike.
    if (!QFileInfo(strTestPicPath).isFile()) {
        QMessageBox box(QMessageBox::Information, m_texts.strWarn,
                        QStringLiteral("not find ") + strTestPicPath, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // Read into a local first: imageTest, the pixmap and the factors are replaced together, after
    // both checks have passed, so they go on fitting each other when a load fails.
    const QImage loaded(strTestPicPath);
    if (loaded.isNull()) {
        CLIENT_LOG_INFO("image test is null");
        return;
    }
    const QSize label = ui->labelViewTest->size();
    const kozu::scanner::FittedPicture fitted = kozu::scanner::fitPictureInto(loaded.size(), label);
    CLIENT_LOG_INFO("test picture {}x{} label {}x{} shown {}x{} scale {}", loaded.width(),
                    loaded.height(), label.width(), label.height(), fitted.shown.width(),
                    fitted.shown.height(), fitted.factor);
    if (fitted.shown.isEmpty()) {
        CLIENT_LOG_WARN("test picture cannot be shown in the label");
        return;  // the picture, the factors and the region stay as they were
    }
    imageTest = loaded;
    viewPixmapTest = std::make_unique<QPixmap>(QPixmap::fromImage(
        imageTest.scaled(fitted.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_scaleTestX = fitted.factor;
    m_scaleTestY = fitted.factor;
    ui->labelViewTest->setPixmap(*viewPixmapTest);
}

// Turns the four margins, counted in pixels of the shown picture, into a region, draws it and
// keeps it a second time in pixels of the template file. An empty region is refused before any
// member changes.
void setting::on_btnGetTestPicRoi_clicked() {
    if (!viewPixmapTest) {
        return;
    }
    const int up = ui->spUpTest->value();
    const int down = ui->spDownTest->value();
    const int left = ui->spLeftTest->value();
    const int right = ui->spRightTest->value();
    const QColor colour = frameColourOf(ui->comColorTest->currentText());

    // The region between the margins, cut to the shown picture: margins
    // that meet or cross leave nothing to check.
    const QRect picture(QPoint(0, 0), viewPixmapTest->size());
    // The corner points of a QRect belong to it, hence the -1. In a 400x300 picture, margins of
    // left 10, right 20, up 30 and down 40 give the corners (10,30) and (379,259), a region of
    // 370x230. With left and right both 250 the right edge would be 149, before the left one, and
    // the region is empty.
    const QRect between(QPoint(left, up),
                        QPoint(picture.width() - right - 1, picture.height() - down - 1));
    // (An intersection would turn crossed margins round first.)
    const QRect region = between.isEmpty() ? QRect() : between.intersected(picture);
    if (region.isEmpty()) {
        CLIENT_LOG_WARN("test region empty up {} down {} left {} right {}", up, down, left, right);
        QMessageBox box(QMessageBox::Warning, m_texts.strWarn, m_texts.strTestRoiEmpty,
                        QMessageBox::Ok, this);
        box.exec();
        return;  // the last taken region stays
    }
    // The colour and the region are set before paintEventViewTest, which reads both.
    m_colorTest = colour;
    m_roiRectTest = region;
    paintEventViewTest();
    storeTestMode("strTestMode is");
    // Rounding in the mapping could reach past the edge, so the result is cut to the size of the
    // template itself.
    m_roiRectTestPic = kozu::scanner::mapRegionToPicture(m_roiRectTest, m_scaleTestX)
                           .intersected(QRect(QPoint(0, 0), imageTest.size()));
    m_testRoiTaken = true;
    qDebug() << "test roi is " << m_roiRectTestPic;
}

void setting::paintEventViewTest() {
    if (!viewPixmapTest) {
        return;
    }
    CLIENT_LOG_INFO("draw....");
    const QRect& r = m_roiRectTest;
    const QString position = QStringLiteral("X:%0, Y:%1").arg(r.left()).arg(r.top());
    const QString size = QStringLiteral("W:%0, H:%1").arg(r.width()).arg(r.height());
    // Drawing on a copy keeps viewPixmapTest clean, so the next region does not appear on top of
    // this one.
    QPixmap copy = *viewPixmapTest;
    {
        // The painter lives only in this block and has finished with the copy before the label
        // takes it.
        QPainter painter(&copy);
        QFont font = painter.font();
        font.setPixelSize(kRegionTextPixelSize);
        painter.setFont(font);
        painter.setBrush(QBrush(kRegionFill, Qt::SolidPattern));
        painter.setPen(QPen(m_colorTest, kRegionPenWidth));
        // The y value is the text's baseline: for a region with its top at 100, the size stands at
        // 95 and the position above it at 82.
        painter.drawText(r.left(), r.top() - kSizeTextRise, size);
        painter.drawText(r.left(), r.top() - kPositionTextRise, position);
        painter.drawRect(r);
    }
    ui->labelViewTest->setPixmap(copy);
    CLIENT_LOG_INFO("m_roiRectTest x:{} y:{} height:{} width:{}", r.left(), r.top(), r.height(),
                    r.width());
}

// rect is overwritten in either case; it holds a taken region only if the result is true.
bool setting::getScanTestRoi(QRect& rect) {
    rect = m_roiRectTestPic;
    return m_testRoiTaken;
}

// The two values are told apart by their place alone, spPMD first, so their order has to stay.
QStringList setting::getScanTestPar() {
    return {QString::number(ui->spPMD->value()), QString::number(ui->spMMD->value())};
}
