// The device list's own search, the address added by hand and forgetting
// the remembered devices.
#include <QMessageBox>
#include <QStandardItemModel>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "customControl/ipaddress.h"
#include "kozuscanconst.h"
#include "lastdevices.h"
#include "listdevice.h"
#include "udpdiscoveryrules.h"
#include "udpdiscoverysession.h"
#include "ui_listdevice.h"

namespace {

// A manual device is added only while the list holds at most this many.
constexpr int kManualAddMaxShown = 30;

void showWarn(QWidget* owner, const QString& text) {
    QMessageBox::information(owner, QStringLiteral("warn"), text, QMessageBox::Ok);
}

}  // namespace

// Runs the search in two parts. The USB lookup finishes within this call and puts its finds in
// vecDevices; the network search goes on in the event loop until the session's finished signal
// brings TimerTimeOut(), which fills the table.
void listDevice::on_btnFindDevice_clicked() {
    CLIENT_LOG_INFO("do find devices");
    clearDevicesShow();
#if KOZU_WINDOWS_BUILD
    vonnCommon::clearManualDevices();
#endif
    // Incomplete settings do not end the search; it goes on with what could be read.
    if (!initFindDevice()) {
        CLIENT_LOG_WARN("not find usb vid pid in ini file");
    }
    CLIENT_LOG_INFO("check ini usb finish");
    // Only one session is kept. Deleting a null pointer does nothing, so the first search needs no
    // check, and the QPointer clears itself when the old session goes.
    delete m_discovery;

    kozu::scanner::UdpDiscoveryOptions options;
    options.timeoutMs = kozu::scanner::kListSearchTimeoutMs;
    options.firstReplyWaitMs = KOZU_WINDOWS_BUILD ? kozu::scanner::kListFirstReplyWaitMs
                                                  : kozu::scanner::kListFirstReplyWaitLinuxMs;
    options.dropRepeatOfLast = false;
    options.keptLog = "find device name is {}";
    m_discovery = new kozu::scanner::UdpDiscoverySession(options, listQueryRequest,
                                                         strQueryResponse, strShowAllDevice, this);
    // Queued, so that TimerTimeOut() runs from the event loop and not inside the session code that
    // emits the signal.
    connect(m_discovery, &kozu::scanner::UdpDiscoverySession::finished, this,
            &listDevice::TimerTimeOut, Qt::QueuedConnection);
    // Stays disabled until TimerTimeOut(), so that a second click cannot replace a running
    // session.
    ui->btnFindDevice->setEnabled(false);
#if KOZU_WINDOWS_BUILD
    findWinUsbComn();
    findWinUsbHandleDeviceByGuid();
#else
    // The lookup blocks the event loop, which the session's socket and timer depend on, so it
    // comes before start().
    findLinuxUsbByLibusb();
#endif
    m_discovery->start();
}

void listDevice::TimerTimeOut() {
    if (m_discovery == nullptr) {
        return;
    }
    // The USB finds are in vecDevices already, so their rows come before those of the network
    // devices.
    for (const QString& entry : m_discovery->found()) {
        vecDevices.append(entry);
    }
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("timeout find device {} then check last device", vecDevices.size());
    const QVector<QString> reachable =
        kozu::scanner::reachableLastDevicesWaiting(vonnCommon::getCfgFilePath(), vecDevices);
    for (const QString& info : reachable) {
        vecDevices.append(info);
        // The manual list was emptied when the search began; the remembered devices that can be
        // reached fill it again.
        vonnCommon::saveManualDevice(info);
    }
    CLIENT_LOG_INFO("find finish break");
    CLIENT_LOG_INFO("totoal find {} devices", vecDevices.size());
#else
    CLIENT_LOG_INFO("show device");
    // This build keeps the manual devices across searches and adds them here without a
    // reachability test. One that the search also found with an identical info string is dropped
    // later by getDevicesToShow().
    const QVector<QString> manual = vonnCommon::getManualDevices();
    for (const QString& info : manual) {
        CLIENT_LOG_INFO("add manual device {}", info.toStdString());
        vecDevices.append(info);
    }
#endif
    if (!vecDevices.isEmpty()) {
        getDevicesToShow(vecDevices, mapUsbIds);
    } else {
        CLIENT_LOG_INFO("not find device");
    }
    CLIENT_LOG_INFO("btn find set enable");
    ui->btnFindDevice->setEnabled(true);
}

void listDevice::on_btnNewIp_clicked() {
    const QString address = m_ipAddress != nullptr ? m_ipAddress->getIP() : QString();
    if (!IPAddress::isAddress(address)) {
        showWarn(this, m_texts.strIllegalIp);
        return;
    }
    const QString info = QStringLiteral("%1;%2").arg(DEIVEC_NAME_MANUAL_ADD_NET, address);
    for (const QString& shown : std::as_const(m_shownDevices)) {
        // Compares only the text after the last semicolon, so "x;y;z" counts as z whatever its
        // type and name. Doing this ahead of the ping refuses a listed address without waiting for
        // the network.
        if (shown.section(QLatin1Char(';'), -1) == address) {
            showWarn(this, address + QLatin1Char(' ') + m_texts.strDeviceExists);
            return;
        }
    }
    if (!vonnCommon::isPingOk(address)) {
        showWarn(this, address + QLatin1Char(' ') + m_texts.strNoNetwork);
        return;
    }
    // With 30 devices shown the test is still false and the list grows to 31; the next address is
    // refused.
    if (m_shownDevices.size() > kManualAddMaxShown) {
        showWarn(this, m_texts.strTooMany);
        return;
    }
    // The size before the append is the index the new entry is about to get, so row and list
    // position match for on_btnChoose_clicked(). The row shows the info string itself, not a text
    // from deviceCellFor().
    m_model->setItem(m_shownDevices.size(), 0, new QStandardItem(info));
    m_shownDevices.append(info);
    ui->tableView->setColumnWidth(0, ui->tableView->width());
    emit sendShowDevices(m_shownDevices);
}

// Clears stored devices only: the rows on screen and m_shownDevices stay. When the ini cannot be
// changed, the manual list is left alone too.
void listDevice::on_btnClearLastDevice_clicked() {
    if (!kozu::scanner::clearLastDevices(vonnCommon::getCfgFilePath())) {
        CLIENT_LOG_WARN("open ini fail, last devices not cleared");
        return;
    }
#if KOZU_WINDOWS_BUILD
    vonnCommon::clearManualDevices();
#endif
}
