/*
 * Lists the files a push scan produced and counts them in a frameless window. The constructor
 * picks the texts for the current language once; addPicPath and addFailedPath then append to the
 * same list, but only saved files raise the count shown. The exit button empties the list and
 * resets both counters, while the quit button just closes the window and keeps them for the next
 * showing.
 */
#include "formshowpushscanret.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QTextCursor>

#include "common/skinnumbers.h"
#include "common/vonncommon.h"
#include "look/clientresources.h"
#include "look/skinsheets.h"
#include "ui_formShowPushScanRet.h"

using kozu::scanner::kSkinBlue;
using kozu::scanner::kSkinRed;

formShowPushScanRet::formShowPushScanRet(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui_formShowPushScanRet>()), m_frameless(this) {
    kozu::scanner::initClientResources();
    ui->setupUi(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres the window with whole numbers: on a screen 1920 wide, a window of 800 goes to
        // 959 - 399 = 560. The size comes from the form, so setupUi has to run first.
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

    // These three need explicit connections, since their names lack the on_<object>_<signal> form
    // that setupUi connects by itself.
    connect(ui->btnMin, &QPushButton::clicked, this, &formShowPushScanRet::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &formShowPushScanRet::onMaximizeClicked);
    connect(ui->btnQuit, &QPushButton::clicked, this, &formShowPushScanRet::onQuitClicked);
    m_frameless.attach(ui->wiTitle, {[this] { onMaximizeClicked(); }, {}, {}});

    setAttribute(Qt::WA_MouseTracking);
    // Mouse tracking is not passed on to child widgets, so the title bar needs its own setting to
    // get moves without a pressed button.
    ui->wiTitle->setAttribute(Qt::WA_MouseTracking);

    applySkin();
}

// Defined where the Ui class is complete, as the unique_ptr must be able to delete it.
formShowPushScanRet::~formShowPushScanRet() = default;

void formShowPushScanRet::applySkin() {
    m_skinType = vonnCommon::getUiSkinType();
    if (m_skinType == kSkinBlue) {
        setStyleSheet(QString());
        setStyleSheet(
            kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::PushScanResult, m_skinType));
    } else if (m_skinType == kSkinRed) {
        setStyleSheet(
            kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::PushScanResult, m_skinType));
    }
    // Any other skin keeps the form's own (red) sheet.
}

void formShowPushScanRet::addPicPath(QString path) {
    ++m_fileCount;
    ui->tePushFilePaths->append(path);
    // With the Chinese texts, the third path gives 共生成3个文件.
    m_countText = m_countPrefix + QString::number(m_fileCount) + m_countSuffix;
    ui->teFileCounts->setText(m_countText);
}

void formShowPushScanRet::addFailedPath(const QString& path, const QString& reason) {
    ++m_failedCount;
    // The two-argument arg fills both places in one pass, so a "%2" inside the path is not taken
    // for the reason's place.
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
    // The window's own state decides the direction, so btnMax and the title bar's action share
    // this toggle without a flag to keep in step.
    if (windowState() == Qt::WindowMaximized) {
        setWindowState(Qt::WindowNoState);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

void formShowPushScanRet::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not paint its style sheet background by itself; without this
    // call the translucent window would show none.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
