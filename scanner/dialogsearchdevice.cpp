/*
 * Builds the search window in a fixed sequence: the form is created first, then title dragging is
 * attached, the skin is applied and the language step follows. applySkin relies on m_skin being
 * read from the store just before it. initLanguageShow comes last because it may replace the panel
 * sheet that the skin has just set, and because the form must exist before its texts can be
 * translated.
 */
#include "dialogsearchdevice.h"

#include <QCloseEvent>

#include "common/clientlog.h"
#include "common/skinnumbers.h"
#include "common/vonncommon.h"
#include "discoverylanguage.h"
#include "look/clientresources.h"
#include "look/skinsheets.h"
#include "ui_dialogsearchdevice.h"

dialogSearchDevice::dialogSearchDevice(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui_dialogSearchDevice>()),
      m_frameless(this, kozu::scanner::FrameMode::TitleDragOnly) {
    kozu::scanner::initClientResources();
    ui->setupUi(this);
    m_frameless.attach(ui->wiTitle);
    // On Windows the translucent background needs the frameless flag as well.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_skin = vonnCommon::getUiSkinType();
    applySkin();
    initLanguageShow();
}

// Defined here because unique_ptr needs the complete form class to delete it.
dialogSearchDevice::~dialogSearchDevice() = default;

void dialogSearchDevice::applySkin() {
    using kozu::scanner::kSkinBlue;
    using kozu::scanner::kSkinRed;
    using kozu::scanner::kSkinRedLogo;
    const QString sheet = kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Search, m_skin);
    // Blue styles the whole window, so the panel's own sheet is emptied first: a sheet set on a
    // child wins over its parent's.
    if (m_skin == kSkinBlue) {
        ui->widget->setStyleSheet(QString());
        setStyleSheet(sheet);
    } else if (m_skin == kSkinRedLogo) {
        CLIENT_LOG_INFO("search ui keeps the red skin with logo");
    } else if (m_skin == kSkinRed) {
        CLIENT_LOG_INFO("search ui red skin without logo");
        ui->widget->setStyleSheet(QString());
        ui->widget->setStyleSheet(sheet);
    }
}

void dialogSearchDevice::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("search ui language is {}", language.toStdString());
    if (vonnCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        CLIENT_LOG_INFO("search ui plain look");
        ui->widget->setStyleSheet(QString());
        ui->widget->setStyleSheet(
            kozu::scanner::plainSheet(kozu::scanner::PlainSheet::SearchPanel));
    }
    // The lambda runs before this call returns, so capturing `this` leaves no callback behind.
    kozu::scanner::retranslateForLanguage(language, [this] { ui->retranslateUi(this); });
}

void dialogSearchDevice::closeEvent(QCloseEvent* event) {
    CLIENT_LOG_INFO("dialogSearchDevice closeEvent...");
    QWidget::closeEvent(event);
}
