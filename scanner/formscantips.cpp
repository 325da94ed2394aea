#include "formscantips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTranslator>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "ui_formScanTips.h"

namespace {

// Systems whose window managers draw translucent frameless windows badly.
constexpr int kOsUnionTech = 2;
constexpr int kOsAstra = 4;

constexpr int kSkinBlue = 0;
constexpr int kSkinRed = 1;
constexpr int kSkinRedNoLogo = 2;

const char* const kPanelGrey = "#wi{background-color:#F0F2F4;border-radius:10px;}";
const char* const kPanelRed =
    "#wi{border-image:url(:/ui/red/new/listDeviceUi.png);border-radius:10px;}";
const char* const kTitleWhite =
    "#wiTitle{background-color:#FFFFFF;border-top-left-radius:10px;border-top-right-radius:10px;}";
const char* const kTitleRed =
    "#wiTitle{background-color:rgb(241, 84, 53);border-top-left-radius:10px;"
    "border-top-right-radius:10px;}";
const char* const kButtonDisabled =
    "#btnExit:disabled{color:rgb(0, 0, 0);font-size:10pt;background-color:rgb(154, 146, 143);"
    "border-color:rgb(154, 146, 143);}";

QString blueSheet() {
    return QString::fromLatin1(kPanelGrey) + QString::fromLatin1(kTitleWhite) +
           QStringLiteral(
               "#laTitleTxt{color:black;}"
               "#label{color:black;font-size:15pt;}"
               "#btnExit{background-color:white;color:rgb(29, 137, 239);"
               "border:2px solid rgb(29, 137, 239);}"
               "#btnExit:hover{color:white;font-size:10pt;"
               "background-color:rgb(29, 137, 239);}"
               "#btnExit:pressed{color:white;background:qlineargradient(x1:0,y1:0,"
               "x2:1,y2:0,stop:0 #B4D3F5,stop:1 #3690EF);}") +
           QString::fromLatin1(kButtonDisabled) +
           QStringLiteral("#laTitleName{border-image:url(:/ui/blue/scanner.png);}");
}

QString redSheet(int skin) {
    QString sheet = QString::fromLatin1(skin == kSkinRed ? kPanelRed : kPanelGrey) +
                    QString::fromLatin1(kTitleRed);
    sheet += skin == kSkinRed ? QStringLiteral(
                                    "#laTitleTxt{color:white;font-size:12pt;}"
                                    "#label{color:black;font-size:20pt;}")
                              : QStringLiteral(
                                    "#laTitleTxt{color:white;}"
                                    "#label{color:black;font-size:15pt;}");
    sheet += QStringLiteral(
        "#btnExit{background-color:white;color:rgb(226, 41, 17);"
        "border:2px solid rgb(226, 41, 17);}"
        "#btnExit:hover{color:white;font-size:10pt;background-color:rgb(226, 41, 17);}"
        "#btnExit:pressed{color:black;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
        "stop:0 #FC714D,stop:1 #DF202A);}");
    sheet += QString::fromLatin1(kButtonDisabled);
    if (skin == kSkinRed) {
        sheet += QStringLiteral("#laTitleName{border-image:url(:/ui/red/scanner.png);}");
    }
    return sheet;
}

}  // namespace

formScanTips* formScanTips::getInstance() {
    static formScanTips* instance = nullptr;  // lives as long as the process
    if (instance == nullptr) {
        instance = new formScanTips();
    }
    return instance;
}

formScanTips::formScanTips()
    : QWidget(nullptr), ui(std::make_unique<Ui_formScanTips>()), m_frame(this) {
    ui->setupUi(this);
    initLanguageShow();
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    }
    const int system = vonnCommon::getSystemType();
    if (system != kOsUnionTech && system != kOsAstra) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setWindowFlags(Qt::FramelessWindowHint);
    applySkin();
}

formScanTips::~formScanTips() = default;

void formScanTips::applySkin() {
    iSkinType = vonnCommon::getUiSkinType();
    if (iSkinType == kSkinBlue) {
        ui->wi->setStyleSheet(QString());
        setStyleSheet(blueSheet());
    } else if (iSkinType == kSkinRed || iSkinType == kSkinRedNoLogo) {
        ui->wi->setStyleSheet(QString());
        setStyleSheet(redSheet(iSkinType));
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

void formScanTips::mousePressEvent(QMouseEvent* event) {
    m_frame.press(*event, QRect(ui->wiTitle->pos(), ui->wiTitle->size()));
}

void formScanTips::mouseMoveEvent(QMouseEvent* event) {
    m_frame.move(*event);
}

void formScanTips::mouseReleaseEvent(QMouseEvent* /*event*/) {
    m_frame.release();
}

void formScanTips::paintEvent(QPaintEvent* /*event*/) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
