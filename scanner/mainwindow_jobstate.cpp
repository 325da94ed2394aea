// What the main window keeps of the settings dialog's reports, and the USB
// events of the device in use before those are built.

#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

// --- The settings dialog's reports ---------------------------------------------

void MainWindow::getScanerSetting(pScannerParam paramEn, pScannerParam paramCh) {
    bHaveScanParam = true;
    if (paramEn) {
        pScanParamEn = paramEn;
    }
    if (paramCh) {
        pScanParamCh = paramCh;
    }
}

void MainWindow::getPicName(QString str, PicNameInfos picInfos) {
    strPicName = str;
    stPicInfos = picInfos;
}

void MainWindow::getScanBtnIsUse(bool bUse) {
    bScanBtnUse = bUse;
    ui->btnScan->setEnabled(bUse);
}

void MainWindow::getCutSize(QRect rect, QSize size) {
    rectCut = rect;
    sizeCutView = size;
}

#if KOZU_WINDOWS_BUILD
void MainWindow::slotIDScan(bool bIdScan) {
    bIDScan = bIdScan;
}
#endif

// --- USB events -------------------------------------------------------------------

void MainWindow::registerUsbDevice() {
    // The device notifications of this build come with the USB events; until
    // then none is registered.
    bUsbNotifyRegistered = false;
}

void MainWindow::registerLinuxUsbDevice() {
    // The libusb hot-plug watcher comes with the USB events of the Linux
    // build; until then none is registered.
}
