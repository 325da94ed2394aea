// A picture of the main window with a scan result listed: the numbered
// thumbnails, the attribute table and the first page in the preview, for
// the documentation. The pages are drawn here and handed to the window as
// the scan job hands over its files. With "local" a picture file drawn here
// is opened from the disk instead, as the open button does.
//
// Usage: scanner_mainwindow_pictures_shots <language> <skin 0|1|2> <out.png> [local]
// Run it on a real display server (for example under scripts/with-xserver.sh) inside a
// network namespace of its own.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "common/vonncommon.h"
#include "kozupixitem.h"
#include "kozuscanconst.h"
#include "look/clientfont.h"
#include "mainwindow.h"
#include "mainwindowtestkit.h"
#include "shotbackdrop.h"

namespace {

constexpr int kSettleMs = 600;
constexpr int kPages = 6;
// A4 at 100 dpi.
const QSize kPageSize(827, 1169);

// A page of a made-up report: heading, text lines and a bar chart.
QImage reportPage(int number) {
    QImage page(kPageSize, QImage::Format_RGB32);
    page.fill(QColor(250, 250, 246));
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = QColor::fromHsv((number * 53) % 360, 170, 200);
    p.fillRect(QRect(60, 60, 707, 90), accent);
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(80, 60, 680, 90), Qt::AlignVCenter,
               QStringLiteral("Report, page %1").arg(number));
    p.setPen(QColor(60, 60, 60));
    for (int line = 0; line < 18; ++line) {
        const int width = 560 + ((line * 37 + number * 11) % 140);
        p.fillRect(QRect(70, 200 + line * 26, width, 9), QColor(90, 90, 96));
    }
    for (int bar = 0; bar < 6; ++bar) {
        const int h = 60 + ((bar * 71 + number * 29) % 220);
        p.fillRect(QRect(110 + bar * 105, 1050 - h, 70, h),
                   QColor::fromHsv((number * 53 + bar * 30) % 360, 150, 210));
    }
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.drawLine(90, 1050, 740, 1050);
    return page;
}

// A coloured drawing with saturated red, green, blue and yellow areas, so
// that swapped channels would show.
QImage colourPicture() {
    QImage picture(kPageSize.height(), kPageSize.width(), QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 560);
    sky.setColorAt(0, QColor(40, 110, 220));
    sky.setColorAt(1, QColor(170, 210, 250));
    p.fillRect(QRect(0, 0, picture.width(), 560), sky);
    p.fillRect(QRect(0, 560, picture.width(), picture.height() - 560), QColor(60, 170, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QPoint(940, 150), 90, 90);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRect(260, 380, 360, 260));
    p.setBrush(QColor(120, 60, 30));
    p.drawPolygon(QPolygon({QPoint(230, 390), QPoint(440, 230), QPoint(650, 390)}));
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRect(400, 500, 80, 140));
    return picture;
}

}  // namespace

// The window's picture list is filled as the scan job fills it.
class MainWindowPicturesTest {
public:
    static bool load(MainWindow& window, const QVector<QString>& files) {
        window.pScanParamEn->Resolution = 300;
        window.pScanParamEn->OriginalSource = QStringLiteral("feeder");
        window.clearAllPic();
        window.vecOutFilePaths = files;
        window.strScanFilePath = files.value(0);
        auto* scan = window.findChild<QPushButton*>(QStringLiteral("btnScan"));
        scan->setEnabled(false);
        const bool listed = window.startImageProc(files.value(0));
        scan->setEnabled(true);
        if (window.picItem != nullptr) {
            window.showMousePos(QPointF(412, 96), QColor(200, 200, 200),
                                window.picItem->currentScale());
        }
        return listed;
    }
    static bool open(MainWindow& window, const QString& path) {
        const bool listed = window.startImageProcLocal(path);
        if (window.picItem != nullptr) {
            window.showMousePos(QPointF(600, 420), QColor(200, 40, 40),
                                window.picItem->currentScale());
        }
        return listed;
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s <language> <skin> <out.png>\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid() || !kozutest::copyShippedInis(folder.path())) {
        std::fprintf(stderr, "cannot prepare the ini files\n");
        return 1;
    }
    const QDir dir(folder.path());
    dir.mkdir(QStringLiteral("out"));
    const QString outFolder = dir.filePath(QStringLiteral("out"));
    {
        QSettings ini(dir.filePath(kozuScanConfig), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue(QStringLiteral("Log/OutPutPath"), outFolder);
    }
    const bool local = args.size() > 4 && args.at(4) == QLatin1String("local");
    dir.mkdir(QStringLiteral("pictures"));
    const QString localPicture = dir.filePath(QStringLiteral("pictures/Garden.PNG"));
    // A file of the same name in the output folder must not be what the
    // preview shows.
    if (local && (!colourPicture().save(localPicture, "PNG") ||
                  !reportPage(1).save(dir.filePath(QStringLiteral("out/Garden.PNG")), "PNG"))) {
        std::fprintf(stderr, "cannot write the picture\n");
        return 1;
    }
    QVector<QString> files;
    for (int i = 1; i <= kPages; ++i) {
        files << QDir(outFolder).filePath(QStringLiteral("Image_%1.jpg").arg(i));
        if (!reportPage(i).save(files.last(), "JPG", 90)) {
            std::fprintf(stderr, "cannot write the pages\n");
            return 1;
        }
    }

    kozu::scanner::applyClientFont();
    vonnCommon::setCfgFilePath(dir.filePath(kozuScanConfig));
    vonnCommon::setScanSetParFilePath(dir.filePath(scanSetDefCfg));
    vonnCommon::setLanguageShow(args.at(1));
    vonnCommon::setUiSkinType(args.at(2).toInt());
    vonnCommon::setUiQss(QStringLiteral("yes"));
    vonnCommon::setAutoShowJpg(QStringLiteral("yes"));

    MainWindow window;
    if (!window.init(QString())) {
        std::fprintf(stderr, "init failed\n");
        return 1;
    }
    window.show();
    const QString out = args.at(3);
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        if (local ? !MainWindowPicturesTest::open(window, localPicture)
                  : !MainWindowPicturesTest::load(window, files)) {
            std::fprintf(stderr, "the pages were not listed\n");
            app.quit();
            return;
        }
        QTimer::singleShot(kSettleMs, [&] {
            result = kozutest::onBackdrop(window.grab()).save(out) ? 0 : 1;
            window.hide();
            app.quit();
        });
    });
    app.exec();
    return result;
}
