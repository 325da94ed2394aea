#include "formcacelscan.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "dialogstyle.h"
#include "kozuscanconst.h"
#include "ui_formCacelScan.h"

namespace {

const QString kStyleSheet = QStringLiteral(":/new/prefix/qss/lightblue.css");

}  // namespace

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so the
// registration is made from the global one.
static void initCancelDialogStyles() {
    Q_INIT_RESOURCE(dialogstyles);
}

formCacelScan* formCacelScan::getInstance() {
    static formCacelScan* instance = nullptr;  // lives as long as the process
    if (instance == nullptr) {
        instance = new formCacelScan();
    }
    return instance;
}

formCacelScan::formCacelScan() : QWidget(nullptr), ui(std::make_unique<Ui_formCacelScan>()) {
    initCancelDialogStyles();
    ui->setupUi(this);
    loadStyle(kStyleSheet);
    setFixedSize(size());
#if KOZU_WINDOWS_BUILD
    setWindowFlags(Qt::WindowFullscreenButtonHint);
#else
    setWindowFlags(windowFlags() | Qt::WindowFullscreenButtonHint);
#endif
    initLanguageShow();
    // The form's label holds one line; the Russian text is wider than the
    // label, so it breaks onto the label's further lines.
    ui->label->setWordWrap(true);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    }
}

formCacelScan::~formCacelScan() = default;

void formCacelScan::loadStyle(QString const& path) {
    if (!kozu::scanner::loadDialogStyle(this, path)) {
        CLIENT_LOG_WARN("style sheet {} not opened", path.toStdString());
    }
}

void formCacelScan::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    if (language == IS_ENGLISH_SHOW) {
        setWindowTitle(QStringLiteral("cacel scan"));
        ui->label->setText(QStringLiteral("is cacel scan please wait.........."));
    } else if (language == IS_RUSSIAN_SHOW) {
        setWindowTitle(QStringLiteral("Отмените сканирование"));
        ui->label->setText(QStringLiteral("Отмените сканирование, пожалуйста, подождите..."));
    } else {
        setWindowTitle(QStringLiteral("取消扫描"));
        ui->label->setText(QStringLiteral("取消扫描中 请等待.........."));
    }
}
