// The device change through the connection chooser (Windows build): the
// chooser's OK hands the new device here, and the window stops what ran for
// the old device, sets the protocol client and the settings dialog up for
// the new one and shows it.

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "boxowner.h"
#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "formshowpushscanret.h"
#include "kozuscanconst.h"
#include "look/steadylayout.h"
#include "mainwindow.h"
#include "portChoose/formportchoose.h"
#include "protocol/protocolclient.h"
#include "setting.h"
#include "ui_mainwindow.h"

namespace {

// Cancel attempts of a scan job on the network and on USB.
constexpr int kNetCancelRetryLimit = 10;
constexpr int kUsbCancelRetryLimit = 3;

// The new device's set-up is given this long before the settings dialog
// follows it.
constexpr int kDeviceChangeSettleMs = 500;

}  // namespace

void MainWindow::setUpPortChooser() {
    pPortChoose = formPortChoose::getInstance();
    // A choice waits while a scan runs.
    pPortChoose->setChangeGate([this] { return !scanStartBlocked(); });
    connect(pPortChoose, &formPortChoose::sigSendPortUiResult, this,
            &MainWindow::slotGetPortUiResult);
    connect(this, &MainWindow::sigSetPortUiShow, pPortChoose, &formPortChoose::slotSetUiShow);
    emit sigSetPortUiShow(strPortUiMode);
}

void MainWindow::on_btnPort_clicked() {
    if (pPortChoose == nullptr) {
        return;  // before the set-up
    }
    // The chooser belongs to this window: kept above it and centred on it.
    kozu::scanner::ownBox(pPortChoose, this);
    pPortChoose->show();
    pPortChoose->raise();
}

bool MainWindow::slotGetPortUiResult(QString strUseType, QString strType, QString strOriInfos,
                                     QString strShowInfos) {
    CLIENT_LOG_INFO(
        "port ui change device use type is: {} device type is: {} ori info is: {} show info is: "
        "{}",
        strUseType.toStdString(), strType.toStdString(), strOriInfos.toStdString(),
        strShowInfos.toStdString());
    if (scanStartBlocked()) {
        // The running scan works with the old device's session.
        CLIENT_LOG_WARN("device change refused: a scan runs");
        return false;
    }

    strDeviceIp.clear();
    strDeviceMac.clear();
    strUsbVid.clear();
    strUsbPid.clear();
    vonnCommon::setShowServerVersion(QString());

    const stMainUiLanguageShow& t = stLanguageShow;
    const QString colon = QStringLiteral(": ");
    kozu::scanner::setTextShowingStart(*ui->lineWorkStatus, t.strDeviceState + colon);
    kozu::scanner::setTextShowingStart(*ui->lineErrorStatus, t.strErrState + colon);
    kozu::scanner::setTextShowingStart(*ui->lineCartridgesStatus, t.strTonerVolumn + colon);
    ui->tePageSizePlaten->setText(t.strPage + colon);
    ui->teTrayStatus->setText(t.strPaperSize + colon);
    // Red words of the old device's state go with it.
    ui->lineWorkStatus->setPalette(paletteBlack);
    ui->lineErrorStatus->setPalette(paletteBlack);

    strConnectType = strOriInfos.split(QLatin1Char(';'), Qt::KeepEmptyParts).at(0);
    const QStringList showWords = strShowInfos.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (strUseType == PORT_USB) {
        vonnCommon::setDeviceInfo(strType + QLatin1Char(';') + showWords.value(1) +
                                  QLatin1Char(';'));
    } else {
        vonnCommon::setDeviceInfo(strOriInfos);
    }

    if (pProtocolClient == nullptr) {
        pProtocolClient = protocolClient::getInstance(strOriInfos);
    }
    CLIENT_LOG_INFO("change device  stop thread query");
    pProtocolClient->exitWithStopThQuery();
    clearAllPic();
    checkConnectType(strOriInfos);

    const bool usb = strConnectType == WIN_USB_CONNECT;
    if (usb && !bUsbNotifyRegistered) {
        CLIENT_LOG_INFO("register win usb");
        registerUsbDevice();
    }
    // A network device gets the network's cancel attempts back.
    iCacelScanMaxCount = usb ? kUsbCancelRetryLimit : kNetCancelRetryLimit;
    iCacelScanCount = 0;

    // Push scan follows the device: a network device gets the link when the
    // ini asks for it, any other device none.
    if (strConnectType == NET_CONNECT && strOpenPushScan == QLatin1String("Yes")) {
        slotPushScan(true);
    } else if (isPushScanOn) {
        CLIENT_LOG_INFO("push scan ends with the network device");
        stopTcpHeartThread();
        closePushServer();
        isPushScanOn = false;
    }
    if (pFormShowPushScanRet == nullptr) {
        pFormShowPushScanRet = new formShowPushScanRet(nullptr);
    }

    pProtocolClient->init(strDeviceInfo);
    vonnCommon::kozuSleepMs(kDeviceChangeSettleMs);

    if (pSetting != nullptr && !pSetting->init(QString(), strDeviceInfo)) {
        CLIENT_LOG_WARN("set ui init fail");
        return false;
    }

    QString name = vonnCommon::getDeviceName();
    name = withoutNamePrefix(name);
    const QString server = vonnCommon::getServerVersion();
    CLIENT_LOG_INFO("chage device set info show in right statusBar client {} ser {}",
                    strVersion.toStdString(), server.toStdString());
    // A device is in use again: the status line leaves the red of a start
    // without a device or of a lost device.
    m_deviceLossTold = false;
    ui->laVer->setPalette(paletteBlack);
    ui->laVer->setFont(statusLineFont);
    ui->laVer->setText(statusLineText(name, server));
    return true;
}
