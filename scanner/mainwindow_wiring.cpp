// The main window's connections with the protocol client and the settings
// dialog, made by the set-up. All objects live in the GUI thread, so every
// connection runs directly, except for the conversion warning and the scan
// notices, which the protocol client may send from a scan task's thread.

#include "convertwarning.h"
#include "mainwindow.h"
#include "protocol/protocolclient.h"
#include "setting.h"

void MainWindow::connectProtocolClient() {
    protocolClient* client = pProtocolClient;
    // The device status display; getScanStatusAll owns the state results.
    connect(client, &protocolClient::sendDeviceType, this, &MainWindow::getDeviceType);
    connect(client, &protocolClient::sendScanStatus, this, &MainWindow::getScanStatusAll);
    connect(client, &protocolClient::sendScanErrorCode, this, &MainWindow::getScanErrorCode);
    connect(client, &protocolClient::sendScanTime, this, &MainWindow::getScanTime);
    connect(client, &protocolClient::sendOutPutFilePath, this, &MainWindow::getOutPutFilePath);
    connect(client, &protocolClient::sigSendCacelScanMsg, this, &MainWindow::slotCacelScanQuit);
    connect(client, &protocolClient::sendShowScanCotinueUi, this, &MainWindow::showScanContinueUi);
    connect(this, &MainWindow::sendScanCotinueUiResult, client,
            &protocolClient::getScanContinueUiResult);
    connect(this, &MainWindow::sendStartScan, client, &protocolClient::getStartScanTask);
    connect(this, &MainWindow::sendRestartDevice, client, &protocolClient::getReStartUsbQueryTh);
    connect(this, &MainWindow::sigUsbExit, client, &protocolClient::usbExit);
    connect(client, &protocolClient::sendScanWaitUi, this, &MainWindow::getScanWaitUi);
    connect(client, &protocolClient::sigSendErrMsgShowUi, this, &MainWindow::slotShowScanErrMsgUi);
    connect(client, &protocolClient::sendCannotOpenFile, this,
            [](const QString& path) { kozu::scanner::showCannotOpenFileBox(path); });
    connect(client, &protocolClient::sigSendScanNotice, this, &MainWindow::slotScanNotice);
}

void MainWindow::connectSettingsBeforeLoad() {
    connect(this, &MainWindow::sendScanParEn, pSetting, &setting::getScanParEn);
    connect(this, &MainWindow::sendScanParCh, pSetting, &setting::getScanParCh);
    connect(this, &MainWindow::senScanSetToShow, pSetting, &setting::getScanSetThenShow);
    connect(pSetting, &setting::setScanBtnUse, this, &MainWindow::getScanBtnIsUse);
}

void MainWindow::connectSettingsAfterLoad() {
    connect(pSetting, &setting::sendScanSetting, this, &MainWindow::getScanerSetting);
    connect(pSetting, &setting::sendCutRoi, this, &MainWindow::getCutSize);
    connect(pSetting, &setting::sendPicName, this, &MainWindow::getPicName);
    connect(pSetting, &setting::sendTestMode, this, &MainWindow::getTestMode);
    connect(pSetting, &setting::sigStartPushScan, this, &MainWindow::slotPushScan);
#if KOZU_WINDOWS_BUILD
    connect(pSetting, &setting::sigScanTips, this, &MainWindow::slotIDScan);
#endif
    connect(pSetting, &setting::sigSendSetErrMsg, this, &MainWindow::slotGetSetUiMsgShow);
    connect(pSetting, &setting::sigCannotOpenFile, this,
            [](const QString& path) { kozu::scanner::showCannotOpenFileBox(path); });
    connect(this, &MainWindow::sigSetUiPushScan, pSetting, &setting::slotSetPushScan);
    connect(this, &MainWindow::sigSetContinueEnable, pSetting, &setting::slotSetScanContinue);
    // The Linux build's counter takes the file suffix alone; the flag is
    // dropped there.
    connect(this, &MainWindow::sigSetScanCounts, pSetting, &setting::slotShowScanCounts);
#if KOZU_WINDOWS_BUILD
    connect(this, &MainWindow::sigSetUiIDScanEnabled, pSetting, &setting::slotSetUiIDScanEnabled);
#endif
}
