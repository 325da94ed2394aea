// The connection chooser's USB side: the USB refresh and its two lookups,
// over the Windows USB lookup that the start-up search and the device list
// share.

#include <QLineEdit>

#include "common/clientlog.h"
#include "kozuscanconst.h"
#include "portChoose/formportchoose.h"
#include "portChoose/portchoosechoice.h"
#include "ui_formPortChoose.h"
#include "winusblookup.h"

void formPortChoose::findWinUsbComn() {
    const QString entry = kozu::scanner::findWinUsbComn(listClientOptions);
    if (entry.isEmpty()) {
        return;
    }
    vecUsbDevices.append(entry);
    vecAutoFindDevices.append(entry);
    strConnectType = WIN_USB_CONNECT;
}

void formPortChoose::findWinUsbHandleDeviceByGuid() {
    listRegPaths.clear();
    // The lookup of the scan interface sets the USB connection word whatever
    // it finds.
    strConnectType = WIN_USB_CONNECT;
    const kozu::scanner::WinUsbGuidLookup found = kozu::scanner::findWinUsbHandleDeviceByGuid(
        listClientOptions, kozu::scanner::PrinterFallback::Register);
    listRegPaths = found.regPaths;
    if (!found.entry.isEmpty()) {
        vecUsbDevices.append(found.entry);
        vecAutoFindDevices.append(found.entry);
    }
}

bool formPortChoose::regWinUsb(QStringList regPaths) {
    return kozu::scanner::regWinUsb(regPaths);
}

void formPortChoose::findUsbDevices() {
    findWinUsbComn();
    findWinUsbHandleDeviceByGuid();
}

void formPortChoose::on_btnUsbUpdate_clicked() {
    if (!ui->cbUseUsb->isChecked()) {
        CLIENT_LOG_INFO("not need find usb");
        return;
    }
    setUiFinding();
    vecUsbDevices.clear();
    findUsbDevices();
    if (!vecUsbDevices.isEmpty()) {
        // Only the first device is shown, and OK takes it.
        ui->leUsb->setText(kozu::scanner::chooserEntryText(vecUsbDevices.first(), mapUsbPidName));
    } else {
        ui->leUsb->clear();
        showInfo(m_texts.strNotConnected + m_texts.strPower + m_texts.strUsbCable);
    }
    setUiFindFinish();
}
