// The settings dialog: the one instance, construction, the records it edits
// and the system page's confirm button.

#include "setting.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

#include "common/clientlog.h"
#include "common/skinnumbers.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/clientresources.h"
#include "look/skinsheets.h"
#include "settingform.h"

namespace {

// Systems on which the dialog stays opaque.
constexpr int kOsUnionTech = 2;
constexpr int kOsAstra = 4;

// What a scan field's text box needs beside its longest entry: the skins'
// drop-down button (30 px), which the style takes off the text box, and a
// little air.
constexpr int kFieldRoomBesideText = 36;
// What a framed button needs beside its text: the skins' 2 px border on each
// side and air between border and text.
constexpr int kButtonRoomBesideText = 24;

}  // namespace

setting* setting::getInstanceEx() {
    static setting* instance = nullptr;
    if (instance != nullptr) {
        return instance;
    }
    CLIENT_LOG_WARN("new setting instace");
    instance = new setting();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance, &QObject::deleteLater);
    return instance;
}

setting::setting() : QWidget(nullptr), ui(std::make_unique<settingForm>()), m_frameless(this) {
    kozu::scanner::initClientResources();
    ui->setupUi(this);
    m_acceptedPrefixText = ui->leSysSetFileName->text();

    m_osType = vonnCommon::getSystemType();
    if (m_osType == kOsUnionTech) {
        CLIENT_LOG_WARN("uos not set WA_TranslucentBackground");
    } else if (m_osType == kOsAstra) {
        CLIENT_LOG_WARN("Astra not set WA_TranslucentBackground");
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setWindowFlags(Qt::FramelessWindowHint);

    connect(ui->btnMin, &QPushButton::clicked, this, &setting::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &setting::onMaximizeClicked);
    connect(ui->btnQuit, &QPushButton::clicked, this, &setting::onCloseClicked);

    for (QWidget* page : {ui->tabScanSet, ui->tabPreSet, ui->tabScanTest, ui->tabSysSet}) {
        page->installEventFilter(this);
    }
    for (QWidget* tracked :
         {static_cast<QWidget*>(this), ui->wi, ui->wiTitle, ui->tabScanSet, ui->tabSysSet,
          ui->tabPreSet, ui->tabScanTest, static_cast<QWidget*>(ui->tabWi)}) {
        tracked->setMouseTracking(true);
    }
    m_frameless.frame().setCursorSetter([this](int zone) { setCursorShape(zone); });
    m_frameless.attach(ui->wiTitle, {[this] { onMaximizeClicked(); },
                                     [](int zone) { qDebug() << "set cur is " << zone; },
                                     [] { qDebug() << "release.........."; }});
    // The crop region is drawn on the preview picture.
    ui->labelView->installEventFilter(this);

    m_skin = vonnCommon::getUiSkinType();
    applySkin();
    watchScanRowFields();
    alignScanRowLabels();

    ui->comColorMode->setFocus();
    CLIENT_LOG_WARN("set ui qss set ok");

    refreshDPI();

    // The bleed-through choice and the excluded-region button are never
    // offered.
    ui->comImpermeability->hide();
    ui->labImper->hide();
    ui->btnGetTestPicRoiNot->hide();

    m_ownParamCh = std::make_unique<KozuScannerParam>();
    m_ownParamEn = std::make_unique<KozuScannerParam>();
    paramCh = m_ownParamCh.get();
    paramEn = m_ownParamEn.get();
    m_languageCopy = IS_CHINESE_SHOW;
}

setting::~setting() {
    ui.reset();
    CLIENT_LOG_INFO("del setting..");
}

void setting::applySkin() {
    const QString sheet = kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::Settings, m_skin);
    if (sheet.isEmpty()) {
        return;  // an unknown skin keeps the form's own sheets
    }
    setStyleSheet(QString());
    ui->wi->setStyleSheet(QString());
    if (m_skin == kozu::scanner::kSkinRedLogo) {
        CLIENT_LOG_WARN("set ui qss red");
    }
    setStyleSheet(sheet);
}

void setting::watchScanRowFields() {
    for (QWidget* group :
         {static_cast<QWidget*>(ui->gbScanParSet), static_cast<QWidget*>(ui->gbScanParSetEx)}) {
        for (QComboBox* field : group->findChildren<QComboBox*>()) {
            QAbstractItemModel* entries = field->model();
            const auto fit = [this] { fitScanRowFields(); };
            connect(entries, &QAbstractItemModel::rowsInserted, this, fit);
            connect(entries, &QAbstractItemModel::rowsRemoved, this, fit);
            connect(entries, &QAbstractItemModel::dataChanged, this, fit);
            connect(entries, &QAbstractItemModel::modelReset, this, fit);
        }
    }
}

void setting::fitScanRowFields() {
    for (QWidget* group :
         {static_cast<QWidget*>(ui->gbScanParSet), static_cast<QWidget*>(ui->gbScanParSetEx)}) {
        const QList<QComboBox*> fields = group->findChildren<QComboBox*>();
        int widest = 0;
        for (QComboBox* field : fields) {
            field->ensurePolished();
            const QFontMetrics metrics = field->fontMetrics();
            for (int i = 0; i < field->count(); ++i) {
                widest = qMax(widest, metrics.horizontalAdvance(field->itemText(i)));
            }
        }
        // One width for the group's fields, so that the rows still line up.
        // It is the style sheet's own minimum (the skins give one), so that
        // a new polish keeps it.
        const QString sheet =
            QStringLiteral("QComboBox{min-width:%1px;}").arg(widest + kFieldRoomBesideText);
        for (QComboBox* field : fields) {
            if (field->styleSheet() != sheet) {
                field->setStyleSheet(sheet);
            }
        }
    }
}

void setting::showEvent(QShowEvent* event) {
    // The fonts are final once the dialog shows: its owner's style and
    // the application font may still change them before.
    fitScanRowFields();
    fitPdfRowButtons();
    QWidget::showEvent(event);
}

void setting::fitPdfRowButtons() {
    for (QPushButton* button : {ui->btnCovertToPdf, ui->btnClearAllPics}) {
        if (!m_formButtonWidths.contains(button)) {
            m_formButtonWidths.insert(button, button->minimumWidth());
        }
        button->ensurePolished();
        const int needed =
            button->fontMetrics().horizontalAdvance(button->text()) + kButtonRoomBesideText;
        button->setMinimumWidth(qMax(m_formButtonWidths.value(button), needed));
    }
}

void setting::alignScanRowLabels() {
    for (QWidget* group :
         {static_cast<QWidget*>(ui->gbScanParSet), static_cast<QWidget*>(ui->gbScanParSetEx)}) {
        const QList<QSplitter*> rows =
            group->findChildren<QSplitter*>(QString(), Qt::FindDirectChildrenOnly);
        QList<QLabel*> labels;
        int widest = 0;
        for (QSplitter* row : rows) {
            auto* label = qobject_cast<QLabel*>(row->widget(0));
            if (label == nullptr) {
                continue;
            }
            label->setMinimumWidth(0);
            labels << label;
            if (!label->isHidden()) {
                widest = qMax(widest, label->sizeHint().width());
            }
        }
        for (QLabel* label : qAsConst(labels)) {
            label->setMinimumWidth(widest);
        }
    }
}

void setting::getScanParEn(pScannerParam param) {
    paramEn = param;
}

void setting::getScanParCh(pScannerParam param) {
    paramCh = param;
}

void setting::checkPicName() {
    stPicInfos.bDate = ui->checkBoxDate->isChecked();
    stPicInfos.bTime = ui->checkBoxTime->isChecked();
    stPicInfos.bPicNum = ui->checkBoxPicNum->isChecked();
}

void setting::on_btnSysSet_clicked() {
    const QString prefix = ui->leSysSetFileName->text();
    paramCh->FileName = prefix;
    paramEn->FileName = prefix;
    emit sendScanSetting(paramEn, paramCh);
    checkPicName();
    CLIENT_LOG_INFO("pic pre fix name {}", strPicName.toStdString());
    emit sendPicName(strPicName, stPicInfos);
    hide();
}
