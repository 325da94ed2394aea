#include "formscantips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTranslator>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/skinsheets.h"
#include "ui_formScanTips.h"

namespace {

// Systems whose window managers draw translucent frameless windows badly.
constexpr int kOsUnionTech = 2;
constexpr int kOsAstra = 4;

}  // namespace

formScanTips* formScanTips::getInstance() {
    static formScanTips* instance = nullptr;  // lives as long as the process
    if (instance == nullptr) {
        instance = new formScanTips();
    }
    return instance;
}

formScanTips::formScanTips()
    : QWidget(nullptr), ui(std::make_unique<Ui_formScanTips>()), m_frameless(this) {
    ui->setupUi(this);
    initLanguageShow();
    setFixedSize(size());
    const int system = vonnCommon::getSystemType();
    if (system != kOsUnionTech && system != kOsAstra) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // Frameless, and a dialog-type window, so that the window manager keeps
    // it above the window it is shown for (the one that waits for it). Where
    // it appears is up to that window (centred on it).
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // No double-click action: a double click is a press.
    m_frameless.attach(ui->wiTitle);
    applySkin();
}

formScanTips::~formScanTips() = default;

void formScanTips::applySkin() {
    iSkinType = vonnCommon::getUiSkinType();
    const QString sheet =
        kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::ScanTips, iSkinType);
    if (!sheet.isEmpty()) {
        ui->wi->setStyleSheet(QString());
        setStyleSheet(sheet);
    }
}

void formScanTips::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    QString file = QStringLiteral("/kozu_Chinese.qm");
    if (language == IS_ENGLISH_SHOW) {
        file = QStringLiteral("/kozu_English.qm");
    } else if (language == IS_RUSSIAN_SHOW) {
        file = QStringLiteral("/kozu_Russian.qm");
    }
    QTranslator translator;
    if (!translator.load(QCoreApplication::applicationDirPath() + file)) {
        CLIENT_LOG_WARN("translation {} not loaded", file.toStdString());
    }
    QCoreApplication::installTranslator(&translator);
    ui->retranslateUi(this);
    // The translator leaves the application when it ends here.
}

void formScanTips::setTipsText(QString const& text) {
    ui->label->setText(text);
}

void formScanTips::on_btnExit_clicked() {
    CLIENT_LOG_INFO("id scan tips confirmed");
    emit sigSendScanTips(true);
    m_confirming = true;
    close();
    m_confirming = false;
}

void formScanTips::closeEvent(QCloseEvent* event) {
    if (!m_confirming && isVisible()) {
        CLIENT_LOG_INFO("id scan tips closed without confirmation");
        emit sigScanTipsClosed();
    }
    QWidget::closeEvent(event);
}

void formScanTips::paintEvent(QPaintEvent* /*event*/) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
