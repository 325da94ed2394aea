/*
 * Shows a frameless yes/no question and sends the answer as a text signal. The constructor builds
 * the form, styles it and then sets its texts through a translator that lives only for that call,
 * so the language is read once, when the dialog is made.
 */
#include "formscancontiue.h"

#include <QCoreApplication>
#include <QTranslator>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "dialogstyle.h"
#include "kozuscanconst.h"
#include "ui_formScanContiue.h"

namespace {

const QString kStyleSheet = QStringLiteral(":/new/prefix/qss/lightblue.css");

}  // namespace

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so the
// registration is made from the global one.
static void initDialogStyles() {
    Q_INIT_RESOURCE(dialogstyles);
}

formScanContiue* formScanContiue::getInstance() {
    static formScanContiue* instance = nullptr;  // lives as long as the process
    if (instance == nullptr) {
        // Never deleted, so no widget is destroyed by static cleanup after the application object
        // is gone.
        instance = new formScanContiue();
    }
    return instance;
}

formScanContiue::formScanContiue(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui_formScanContiue>()) {
    initDialogStyles();
    ui->setupUi(this);
    loadStyle(kStyleSheet);
    setFixedSize(size());
    setWindowFlags(Qt::FramelessWindowHint);
    initLanguageShow();
}

// Defined here because the header only declares Ui_formScanContiue, and unique_ptr needs the full
// type to delete it.
formScanContiue::~formScanContiue() = default;

void formScanContiue::loadStyle(QString const& path) {
    if (!kozu::scanner::loadDialogStyle(this, path)) {
        CLIENT_LOG_WARN("style sheet {} not opened", path.toStdString());
    }
}

void formScanContiue::initLanguageShow() {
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
    // Must run while the translator is installed; if loading failed, the texts come from the
    // application's other translators or the form's own source.
    ui->retranslateUi(this);
    // The translator leaves the application when it ends here.
}

void formScanContiue::on_btnScanYes_clicked() {
    CLIENT_LOG_INFO("scan continue clicked");
    // Closed before the signal, so a directly connected slot may show the dialog again without
    // this close hiding it.
    close();
    emit sendUiChooseResult(QStringLiteral("scanContinue"));
}

void formScanContiue::on_btnScanNo_clicked() {
    CLIENT_LOG_INFO("scan end clicked");
    close();
    emit sendUiChooseResult(QStringLiteral("scanEnd"));
}
