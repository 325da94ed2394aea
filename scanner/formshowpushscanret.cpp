#include "formshowpushscanret.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QTextCursor>

#include "common/vonncommon.h"
#include "look/clientresources.h"
#include "settingskin.h"
#include "ui_formShowPushScanRet.h"

using kozu::scanner::kSkinBlue;
using kozu::scanner::kSkinRed;

namespace {

#if KOZU_WINDOWS_BUILD
const char* const kBlueBackground = ":/ui/blue/listUi.png";
#else
const char* const kBlueBackground = ":/ui/blue/listDeviceUi.png";
#endif

QString blueSkin() {
    return QStringLiteral(
               "#formShowPushScanRet,#tePushFilePaths{border-radius:8px;}"
               "#formShowPushScanRet{border-image:url(%1);}"
               "#btnExit{background-color:white;color:rgb(29,137,239);"
               "border:2px solid rgb(29,137,239);}"
               "#btnExit:hover{color:white;background-color:rgb(29,137,239);}"
               "#btnExit:pressed{color:white;background-color:qlineargradient("
               "x1:0,y1:0,x2:1,y2:0,stop:0 #B4D3F5,stop:1 #3690EF);}"
               "#wiTitle{background-color:rgb(255,255,255);"
               "border-top-left-radius:8px;border-top-right-radius:8px;}"
               "#laTitleName{border-image:url(:/ui/blue/scanner-16.png);}"
               "#btnQuit{border-image:url(:/ui/blue/quit-16.png);}"
               "#btnMax{border-image:url(:/ui/blue/max-16.png);}"
               "#btnMin{border-image:url(:/ui/blue/min-16.png);}"
               "#btnQuit:hover,#btnMax:hover,#btnMin:hover{"
               "background-color:rgb(179,200,192);}"
               "#laFindTxt{border-color:white;}")
        .arg(QLatin1String(kBlueBackground));
}

QString redSkin() {
    return QStringLiteral(
        "#formShowPushScanRet,#tePushFilePaths{border-radius:8px;}"
        "#formShowPushScanRet{border-image:url(:/ui/blue/listUi.png);}"
        "#btnExit{background-color:white;color:rgb(226,41,17);"
        "border:2px solid rgb(226,41,17);}"
        "#btnExit:hover{color:white;background-color:rgb(226,41,17);}"
        "#btnExit:pressed{color:black;background-color:qlineargradient("
        "x1:0,y1:0,x2:1,y2:0,stop:0 #FC714D,stop:1 #DF202A);}"
        "#laTitleTxt{color:white;}"
        "#wiTitle{background-color:rgb(241,84,53);"
        "border-top-left-radius:8px;border-top-right-radius:8px;}"
        "#laTitleName{border-image:url(:/ui/red/scanner-16.png);}"
        "#btnQuit{border-image:url(:/ui/red/quit-16.png);}"
        "#btnMax{border-image:url(:/ui/red/max-16.png);}"
        "#btnMin{border-image:url(:/ui/red/min-16.png);}"
        "#laFindTxt{border-color:white;}");
}

}  // namespace

formShowPushScanRet::formShowPushScanRet(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui_formShowPushScanRet>()), m_frame(this) {
    kozu::scanner::initClientResources();
    ui->setupUi(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move((area.width() - 1) / 2 - (width() - 1) / 2,
             (area.height() - 1) / 2 - (height() - 1) / 2);
    }

    const QString language = vonnCommon::getLanguageShow();
    if (language == QLatin1String("english")) {
        m_countPrefix = QStringLiteral("total generation");
        m_countSuffix = QStringLiteral("Files");
        m_failedText = QStringLiteral("Not saved: %1 (%2)");
    } else if (language == QLatin1String("russian")) {
        m_countPrefix = QStringLiteral("Когенерация");
        m_countSuffix = QStringLiteral("Файл");
        m_failedText = QStringLiteral("Не сохранён: %1 (%2)");
    } else {
        m_countPrefix = QStringLiteral("共生成");
        m_countSuffix = QStringLiteral("个文件");
        m_failedText = QStringLiteral("未保存：%1（%2）");
    }

    m_fileCount = 0;
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint);

    connect(ui->btnMin, &QPushButton::clicked, this, &formShowPushScanRet::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &formShowPushScanRet::onMaximizeClicked);
    connect(ui->btnQuit, &QPushButton::clicked, this, &formShowPushScanRet::onQuitClicked);

    setAttribute(Qt::WA_MouseTracking);
    ui->wiTitle->setAttribute(Qt::WA_MouseTracking);

    applySkin();
}

formShowPushScanRet::~formShowPushScanRet() = default;

void formShowPushScanRet::applySkin() {
    m_skinType = vonnCommon::getUiSkinType();
    if (m_skinType == kSkinBlue) {
        setStyleSheet(QString());
        setStyleSheet(blueSkin());
    } else if (m_skinType == kSkinRed) {
        setStyleSheet(redSkin());
    }
    // Any other skin keeps the form's own (red) sheet.
}

void formShowPushScanRet::addPicPath(QString path) {
    ++m_fileCount;
    ui->tePushFilePaths->append(path);
    m_countText = m_countPrefix + QString::number(m_fileCount) + m_countSuffix;
    ui->teFileCounts->setText(m_countText);
}

void formShowPushScanRet::addFailedPath(const QString& path, const QString& reason) {
    ++m_failedCount;
    ui->tePushFilePaths->append(m_failedText.arg(path, reason));
}

void formShowPushScanRet::on_btnExit_clicked() {
    ui->tePushFilePaths->clear();
    m_fileCount = 0;
    m_failedCount = 0;
    close();
}

void formShowPushScanRet::onQuitClicked() {
    close();
}

void formShowPushScanRet::onMinimizeClicked() {
    setWindowState(Qt::WindowMinimized);
}

void formShowPushScanRet::onMaximizeClicked() {
    if (windowState() == Qt::WindowMaximized) {
        setWindowState(Qt::WindowNoState);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

void formShowPushScanRet::mousePressEvent(QMouseEvent* event) {
    m_frame.press(*event, ui->wiTitle->geometry());
}

void formShowPushScanRet::mouseMoveEvent(QMouseEvent* event) {
    m_frame.move(*event);
}

void formShowPushScanRet::mouseReleaseEvent(QMouseEvent* event) {
    Q_UNUSED(event)
    m_frame.release();
}

void formShowPushScanRet::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_frame.isTitleDoubleClick(*event)) {
        onMaximizeClicked();
    }
}

void formShowPushScanRet::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
