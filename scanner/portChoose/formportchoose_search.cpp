// The connection chooser's network search.

#include <QComboBox>
#include <QLineEdit>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "portChoose/formportchoose.h"
#include "portChoose/portchoosechoice.h"
#include "udpdiscoverysession.h"
#include "ui_formPortChoose.h"

// Starts a search and returns while the network part still runs; TimerTimeOut fills the combo box
// when the session signals its end. Without the auto-find option ticked nothing changes.
void formPortChoose::on_btnAutoFindUpdate_clicked() {
    CLIENT_LOG_INFO("port ui auto find ip");
    if (!ui->cbUseAutoFind->isChecked()) {
        return;
    }
    setUiFinding();
    vecAutoFindDevices.clear();
    vecUsbDevices.clear();
    ui->comAutoFindDevices->clear();
    ui->btnAutoFindUpdate->setEnabled(false);

    // The lookups append what they find to both vecUsbDevices and vecAutoFindDevices, so both are
    // cleared first, and USB devices stand ahead of the network replies.
    findUsbDevices();

    kozu::scanner::UdpDiscoveryOptions options;
    options.timeoutMs = m_searchTimeoutMs;
    options.firstReplyWaitMs = m_firstReplyWaitMs;
    options.dropRepeatOfLast = false;  // repeats go at the end, all of them
    options.keptLog = "find device name is {}";
    // The chooser has no accepted texts of its own: replies are kept by the
    // show-all switch or by the maker's names.
    const QString showAll = vonnCommon::getShowAllDevices() ? QStringLiteral("YES") : QString();
    // Deleting the session of an earlier search also drops its connection to TimerTimeOut; on the
    // first search the pointer is null and the delete does nothing.
    delete m_search;
    m_search = new kozu::scanner::UdpDiscoverySession(
        options, vonnCommon::getQueryRequest().split(QLatin1Char('%'), Qt::KeepEmptyParts),
        QString(), showAll, this);
    // Connected before start(), so that a finish signalled early is not missed.
    connect(m_search, &kozu::scanner::UdpDiscoverySession::finished, this,
            &formPortChoose::TimerTimeOut);
    CLIENT_LOG_INFO("port ui loop send udp data");
    m_search->start();
}

void formPortChoose::TimerTimeOut() {
    if (m_search != nullptr) {
        for (const QString& device : m_search->found()) {
            vecAutoFindDevices.append(device);
        }
    }
    CLIENT_LOG_INFO("timeout find device {} then check last device", vecAutoFindDevices.size());
    CLIENT_LOG_WARN("check find device is finish {}", false);
    CLIENT_LOG_INFO("totoal find {} devices", vecAutoFindDevices.size());
    if (vecAutoFindDevices.isEmpty()) {
        CLIENT_LOG_INFO("not find device");
        showInfo(m_texts.strNotConnected + m_texts.strPower + m_texts.strNetwork +
                 m_texts.strUsbCable);
        setUiFindFinish();
        return;
    }
    CLIENT_LOG_INFO("btn find set enable");
    // Has to run before the entries are built: row k of the combo box then stands for element k of
    // vecAutoFindDevices. Replies A, B, A leave A, B and two rows.
    vecAutoFindDevices = kozu::scanner::withoutRepeats(vecAutoFindDevices);
    ui->comAutoFindDevices->clear();
    QStringList entries;
    for (int k = 0; k < vecAutoFindDevices.size(); ++k) {
        CLIENT_LOG_INFO("check {} devive info", k);
        const QString entry =
            kozu::scanner::chooserEntryText(vecAutoFindDevices.at(k), mapUsbPidName);
        CLIENT_LOG_INFO("the {} device info is {}", k, entry.toStdString());
        entries.append(entry);
    }
    ui->comAutoFindDevices->addItems(entries);
    CLIENT_LOG_INFO("find auto ip finish");
    setUiFindFinish();
}
