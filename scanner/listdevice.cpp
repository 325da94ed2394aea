// The device list: construction, the table, the choice, clearing and quitting.

#include "listdevice.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QStandardItemModel>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "customControl/ipaddress.h"
#include "kozuscanconst.h"
#include "listdevicecells.h"
#include "look/clientresources.h"
#include "ui_listdevice.h"

namespace {

// Systems on which the window keeps an opaque background.
constexpr int kOsUnionTech = 2;
constexpr int kOsAstra = 4;

// The spacer between the address control and btnNewIp.
constexpr int kAddressSpacerWidth = 40;
constexpr int kAddressSpacerHeight = 20;

const QString kVersionPrefix = QStringLiteral("Scanner version:");

}  // namespace

// The order of the steps matters: setupUi() creates the widgets that the later steps use, m_skin
// is read before applySkin() picks a sheet by it, and the address control is placed before
// applySkin(), which styles it for one of the skins.
listDevice::listDevice(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui_listDevice>()), m_frameless(this) {
    kozu::scanner::initClientResources();
    ui->setupUi(this);
    refreshDPI();
    initLanguageShow();

    m_rowClicked = false;
    m_chosenName.clear();
    ui->laVersion->setText(kVersionPrefix + strVersion);

    const int osType = vonnCommon::getSystemType();
    if (osType == kOsUnionTech) {
        CLIENT_LOG_WARN("uos not set WA_TranslucentBackground");
    } else if (osType == kOsAstra) {
        CLIENT_LOG_WARN("Astra not set WA_TranslucentBackground");
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setWindowFlags(Qt::FramelessWindowHint);

    connect(ui->btnMin, &QPushButton::clicked, this, &listDevice::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &listDevice::onMaximizeClicked);
    m_frameless.attach(ui->wiTitle,
                       {[this] { onMaximizeClicked(); },
                        [](int zone) { CLIENT_LOG_INFO("device list press zone {}", zone); },
                        {}});

    // Without mouse tracking Qt reports moves only while a button is held. The cursor zones at the
    // edges need the moves of a free pointer too, over the window as well as over these two child
    // widgets.
    setMouseTracking(true);
    ui->wiTitle->setMouseTracking(true);
    ui->wi->setMouseTracking(true);

    m_skin = vonnCommon::getUiSkinType();
    placeAddressControl();
    applySkin();

    ui->tableView->setFocus(Qt::OtherFocusReason);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The one column spans the table, so a chosen row is marked across it.
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
    ui->tableView->setAutoScroll(true);
    // setModel() does not take ownership, so the model gets the window as its parent and is
    // deleted with it.
    m_model = new QStandardItemModel(this);
    ui->tableView->setModel(m_model);
    ui->tableView->horizontalHeader()->hide();
    ui->tableView->verticalHeader()->hide();

    // The options hold "yes" or "no" for the log path setting; the libusb lookup hands the list on
    // to the client session.
    lstClientOptions << (vonnCommon::getLogUseSysPath() ? QStringLiteral("yes")
                                                        : QStringLiteral("no"));
}

listDevice::~listDevice() {
    // The address control belongs to the process, not to this window: it
    // leaves with the window's end and lives on until the application quits.
    if (m_ipAddress) {
        // This has to happen in the destructor's body, because the QWidget base destructor deletes
        // every child still parented to the window. m_ipAddress is a QPointer, so it is null when
        // the control has already been destroyed.
        ui->horizontalLayout_3->removeWidget(m_ipAddress);
        m_ipAddress->hide();
        m_ipAddress->setParent(nullptr);
    }
}

// Adding the shared control to the layout makes it a child of this window. The row ends up as what
// the form put there, then the address control, the spacer and btnNewIp.
void listDevice::placeAddressControl() {
    m_ipAddress = IPAddress::getInstance();
    ui->horizontalLayout_3->addWidget(m_ipAddress);
    ui->horizontalLayout_3->addItem(new QSpacerItem(kAddressSpacerWidth, kAddressSpacerHeight,
                                                    QSizePolicy::Expanding, QSizePolicy::Minimum));
    // btnNewIp goes to the end of its row.
    ui->horizontalLayout_3->removeWidget(ui->btnNewIp);
    ui->horizontalLayout_3->addWidget(ui->btnNewIp);
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->btnNewIp), static_cast<QWidget*>(m_ipAddress.data())}) {
        // sizePolicy() returns a copy, so the changed policy must be set back. Equal stretch
        // factors give the button and the address control the same claim on spare width.
        QSizePolicy policy = widget->sizePolicy();
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(1);
        widget->setSizePolicy(policy);
    }
    m_ipAddress->show();
}

// The remembered list is emptied first and filled again only after the last entry was taken apart.
// When an entry fails, the rows before it stay visible but m_shownDevices is empty, so
// on_btnChoose_clicked() chooses nothing.
bool listDevice::getDevicesToShow(QVector<QString>& devices, QMap<QString, QString> usbIds) {
    if (devices.isEmpty()) {
        CLIENT_LOG_INFO("device list to show is empty");
    }
    m_shownDevices.clear();
    kozu::scanner::removeDuplicateDevices(devices);
    clearDevicesShow();

    for (int row = 0; row < devices.size(); ++row) {
        const kozu::scanner::DeviceCell cell =
            kozu::scanner::deviceCellFor(devices.at(row), usbIds);
        switch (cell.kind) {
            case kozu::scanner::DeviceCell::Kind::SplitFail:
                CLIENT_LOG_ERROR("get device info split fail");
                return false;
            // The skipped entry keeps its row number, so that table rows and list positions stay
            // aligned. With an unknown type as the second of three entries, setItem() for row 2
            // grows the table to three rows and row 1 stays blank.
            case kozu::scanner::DeviceCell::Kind::UnknownType:
                CLIENT_LOG_WARN("unkown connect type skip");
                break;
            case kozu::scanner::DeviceCell::Kind::Shown:
                m_model->setItem(row, 0, new QStandardItem(cell.text));
                break;
        }
    }

    ui->tableView->setColumnWidth(0, ui->tableView->width());
    ui->tableView->setCurrentIndex(m_model->index(0, 0));
    ui->btnChoose->setDefault(true);
    m_shownDevices = devices;
    return true;
}

void listDevice::clearDevicesShow() {
    const int rows = m_model->rowCount();
    CLIENT_LOG_INFO("clear device rows {}", rows);
    // removeRows() leaves the model's column in place, which on_btnChoose_clicked() relies on to
    // tell a cleared table from one never filled.
    if (rows > 0) {
        m_model->removeRows(0, rows);
    }
}

void listDevice::on_btnClearDevice_clicked() {
    clearDevicesShow();
}

void listDevice::on_tableView_clicked(QModelIndex index) {
    m_chosenName = index.data().toString();
    CLIENT_LOG_INFO("click device {}", m_chosenName.toStdString());
    m_rowClicked = true;
}

void listDevice::on_btnChoose_clicked() {
    // The column appears with the first setItem(), so zero columns means that no device has had a
    // row in this window yet. Only then does the user get the hint; a table that was filled and
    // then cleared ends in the silent return below.
    if (m_model->columnCount() == 0) {
        QMessageBox::warning(this, QStringLiteral("warn"), m_texts.strManualAdd, QMessageBox::Ok);
        return;
    }
    if (m_model->rowCount() == 0 || m_shownDevices.isEmpty()) {
        return;
    }
    const QModelIndex current = ui->tableView->currentIndex();
    m_chosenName = current.data().toString();
    // Until the table is first clicked, row 0 is taken. After that it is the table's current row,
    // which is -1 when there is none; the range check below rejects that.
    const int row = m_rowClicked ? current.row() : 0;
    if (row < 0 || row >= m_shownDevices.size()) {
        // The clicked row no longer stands for a device (the rows were
        // cleared or rebuilt since): nothing is chosen.
        CLIENT_LOG_WARN("chosen row {} has no device of {}", row, m_shownDevices.size());
        return;
    }
    const QString device = m_shownDevices.at(row);
    CLIENT_LOG_INFO("choose device {} shown as {}", device.toStdString(),
                    m_chosenName.toStdString());
    emit sendSelectDevice(device, m_chosenName);
    hide();
}

void listDevice::on_btnQuit_clicked() {
    CLIENT_LOG_WARN("quit device list");
    // close() calls closeEvent() before it returns, so the flag covers just that call and closeUi
    // goes out once, from here.
    m_quitting = true;
    close();
    m_quitting = false;
    emit closeUi();
}

void listDevice::closeEvent(QCloseEvent* event) {
    // A window that is already hidden, as after a choice, must not report a close without a
    // choice.
    const bool wasShown = isVisible();
    QWidget::closeEvent(event);
    // A window closed without a choice in any other way tells its owner too.
    if (event->isAccepted() && wasShown && !m_quitting) {
        CLIENT_LOG_WARN("device list closed without a choice");
        emit closeUi();
    }
}
