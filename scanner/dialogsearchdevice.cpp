#include "dialogsearchdevice.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "discoverylanguage.h"
#include "look/clientresources.h"
#include "look/framelessframe.h"
#include "ui_dialogsearchdevice.h"

namespace {

constexpr int kSkinBlue = 0;
constexpr int kSkinRedLogo = 1;
constexpr int kSkinRed = 2;

// Blue skin: set on the window; the panel's own sheet is emptied.
QString blueSheet() {
    return QStringLiteral("#widget{background:#F0F2F4;border-radius:10px;}") +
           QStringLiteral(
               "#wiTitle{background-color:#FFFFFF;border-top-left-radius:10px;"
               "border-top-right-radius:10px;}") +
           QStringLiteral("#laTitleName{border-image:url(:/ui/blue/scanner.png);}") +
           QStringLiteral("#laFindUi{border-image:url(:/ui/blue/findDevices.png);}");
}

// Red skin without the maker's logo: set on the panel.
QString redSheet() {
    return QStringLiteral(
               "#widget{border-image:url(:/ui/blue/findUi.png);border-radius:10px;"
               "border:2px solid rgb(213, 213, 213);}") +
           QStringLiteral(
               "#wiTitle{background-color:rgb(255, 0, 0);border-top-left-radius:10px;"
               "border-top-right-radius:10px;}") +
           QStringLiteral("#laTitleName{border-image:url(:/ui/red/scanner.png);}") +
           QStringLiteral("#laFindUi{border-image:url(:/ui/red/findDevices.png);}");
}

const QString kPlainPanelSheet = QStringLiteral("background-color: rgb(255, 255, 255);");

}  // namespace

dialogSearchDevice::dialogSearchDevice(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui_dialogSearchDevice>()) {
    kozu::scanner::initClientResources();
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_skin = vonnCommon::getUiSkinType();
    applySkin();
    initLanguageShow();
}

dialogSearchDevice::~dialogSearchDevice() = default;

void dialogSearchDevice::applySkin() {
    if (m_skin == kSkinBlue) {
        ui->widget->setStyleSheet(QString());
        setStyleSheet(blueSheet());
    } else if (m_skin == kSkinRedLogo) {
        CLIENT_LOG_INFO("search ui keeps the red skin with logo");
    } else if (m_skin == kSkinRed) {
        CLIENT_LOG_INFO("search ui red skin without logo");
        ui->widget->setStyleSheet(QString());
        ui->widget->setStyleSheet(redSheet());
    }
}

void dialogSearchDevice::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("search ui language is {}", language.toStdString());
    if (vonnCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        CLIENT_LOG_INFO("search ui plain look");
        ui->widget->setStyleSheet(QString());
        ui->widget->setStyleSheet(kPlainPanelSheet);
    }
    kozu::scanner::retranslateForLanguage(language, [this] { ui->retranslateUi(this); });
}

void dialogSearchDevice::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        kozu::scanner::frameStrictlyInside(event->pos(), ui->wiTitle->geometry())) {
        m_dragging = true;
        m_lastX = event->globalX();
        m_lastY = event->globalY();
    }
}

void dialogSearchDevice::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        return;
    }
    move(x() + event->globalX() - m_lastX, y() + event->globalY() - m_lastY);
    m_lastX = event->globalX();
    m_lastY = event->globalY();
}

void dialogSearchDevice::mouseReleaseEvent(QMouseEvent* event) {
    Q_UNUSED(event)
    m_dragging = false;
}

void dialogSearchDevice::closeEvent(QCloseEvent* event) {
    CLIENT_LOG_INFO("dialogSearchDevice closeEvent...");
    QWidget::closeEvent(event);
}
