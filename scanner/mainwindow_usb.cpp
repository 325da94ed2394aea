// USB arrival and removal of the device in use: the Windows build's device
// notifications and their messages, the Linux build's libusb hot-plug
// watcher, and what the window shows and tells the protocol client.
//
// Only the scanner in use counts: a device whose vendor and product id
// differ from the window's (a mouse, a disk, another product of the maker)
// is only logged, so that it can neither mark the device idle nor end a
// running scan.

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "usbdevicechange.h"

#if KOZU_WINDOWS_BUILD
#include "win/windevicechange.h"
#include "win/winmessage.h"
#else
#include "linuxusbhotplug.h"
#endif

namespace usbchange = kozu::scanner::usbchange;

// Used for the log line of an arriving volume; the window's state does not depend on it.
char MainWindow::firstDriveFromMask(unsigned long unitMask) {
    return usbchange::firstDriveFromMask(unitMask);
}

// Any button text other than the scan text counts as running, not just the scanning text. The
// answer goes to the protocol client with sigUsbExit, so it reflects the button at the moment of
// the call.
bool MainWindow::scanShownRunning() const {
    return ui->btnScan->text() != stLanguageShow.strScan;
}

// Rewrites the whole version line and sets the work state to idle without waiting for a polled
// state. The arg call with several texts fills all places in one pass, so a percent sign inside a
// name or version is not taken for a place marker.
void MainWindow::showUsbConnected(const QString& connectWord) {
    ui->laVer->setText(QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(connectWord, strShortName, stLanguageShow.strClientVersion,
                                strVersion, stLanguageShow.strServiceVersion,
                                vonnCommon::getServerVersion()));
    showWorkState(stLanguageShow.strIdle);
}

// The version line loses its version numbers here and ends with the not-connected text instead.
// The colour of the work line is left to the caller.
void MainWindow::showUsbDisconnected(const QString& connectWord) {
    showWorkState(stLanguageShow.strDisconnect);
    ui->laVer->setText(QStringLiteral("%1 %2 %3 %4")
                           .arg(connectWord, strShortName, stLanguageShow.strClientVersion,
                                stLanguageShow.strDeviceNotConnected));
}

// exec blocks until the user answers but keeps delivering events, so members may have changed when
// it returns. Callers write the status texts first, so that they are visible behind the box.
void MainWindow::showUsbUnpluggedBox() {
    QMessageBox box(QMessageBox::Warning, stLanguageShow.strTip, stLanguageShow.strUsbUnplugged,
                    QMessageBox::Ok, this);
    box.exec();
}

// --- Linux: the libusb hot-plug watcher -------------------------------------------

void MainWindow::registerLinuxUsbDevice() {
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("register linux UsbDevice");
#else
    // A watcher of an earlier device goes first: two would double every
    // event.
    releaseUsbHotPlug();
    pUsbHotPlug = new linuxUsbHotPlug(this);
    // Connected before the registration below, so that no event raised from then on is missed.
    connect(pUsbHotPlug, &linuxUsbHotPlug::deviceHotplugSig, this, &MainWindow::deviceHotplugSlot);
    pUsbHotPlug->deregisterHotplugMonitorService();
    // Texts that are not hexadecimal give 0. Without hot-plug support the
    // window simply gets no events.
    bool ok = false;
    // The ids are kept as hexadecimal text: 206D becomes 8301.
    const int vid = strUsbVid.toInt(&ok, 16);
    const int pid = strUsbPid.toInt(&ok, 16);
    pUsbHotPlug->registerHotplugMonitorService(-1, vid, pid);
#endif
}

// Ends the monitoring before the watcher is deleted. The pointer is cleared, so a second call does
// nothing; in the Windows build the body is empty.
void MainWindow::releaseUsbHotPlug() {
#if !KOZU_WINDOWS_BUILD
    if (pUsbHotPlug) {
        pUsbHotPlug->deregisterHotplugMonitorService();
        delete pUsbHotPlug;
        pUsbHotPlug = nullptr;
    }
#endif
}

// Gets no ids with the event; the watcher was registered with those of the window. With a network
// connection the texts stay as they are, but the client is still told and the box still appears on
// removal.
void MainWindow::deviceHotplugSlot(bool isAttached) {
    const bool notNet = strConnectType != NET_CONNECT;
    if (isAttached) {
        CLIENT_LOG_INFO("linux usb attached");
        // The second argument tells arrival from removal. On arrival the first is false, as there
        // is no scan to end.
        emit sigUsbExit(false, true);
        if (notNet) {
            CLIENT_LOG_INFO("linux usb connect update show");
            showUsbConnected(LINUX_USB_CONNECT);
        }
        return;
    }
    CLIENT_LOG_INFO("linux usb detached disconnect");
    if (notNet) {
        CLIENT_LOG_INFO("linux usb disconnect update show");
        showUsbDisconnected(LINUX_USB_CONNECT);
    }
    // Sent before the box, so the client hears of the removal at once and not only after the user
    // has answered.
    emit sigUsbExit(scanShownRunning(), false);
    showUsbUnpluggedBox();
    CLIENT_LOG_INFO("scan linux usb disconnect show ui finish");
}

// --- Windows: device notifications ------------------------------------------------

void MainWindow::registerUsbDevice() {
#if KOZU_WINDOWS_BUILD
    namespace win = kozu::platform::win;
    CLIENT_LOG_INFO("register win UsbDevice");
    bUsbNotifyRegistered = true;
    // winId creates the native window if there is none yet; the notifications need its handle.
    const auto window = reinterpret_cast<win::HANDLE>(winId());
    // One registration for each interface class. If one fails, that is logged and the loop goes on
    // with the next.
    for (const win::GUID& interfaceClass :
         {win::GUID_DEVINTERFACE_USB_DEVICE, win::GUID_DEVINTERFACE_DISK}) {
        win::DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        // The braces set every field to zero, so only the three fields below need values.
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = win::DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = interfaceClass;
        // With a window handle as the target, the events arrive as WM_DEVICECHANGE messages, which
        // nativeEvent picks out.
        if (!win::RegisterDeviceNotificationW(window, &filter, win::DEVICE_NOTIFY_WINDOW_HANDLE)) {
            qCritical() << "register fail！";
        }
    }
#endif
}

// Only looks at the messages and never consumes one: the result is left alone and false is
// returned on every path.
bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, long* result) {
    Q_UNUSED(result);
#if KOZU_WINDOWS_BUILD
    namespace win = kozu::platform::win;
    // Qt hands over Windows messages under two type names, and both carry an MSG. The type must
    // match before the pointer is cast.
    if (message && (eventType == win::kNativeMessageEventType ||
                    eventType == win::kNativeDispatcherEventType)) {
        const auto* msg = static_cast<const win::MSG*>(message);
        if (msg->message == win::WM_DEVICECHANGE) {
            handleDeviceChange(msg->wParam, reinterpret_cast<const void*>(msg->lParam));
        }
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    // Qt's own handling goes on.
    return false;
}

#if KOZU_WINDOWS_BUILD
void MainWindow::handleDeviceChange(std::uintptr_t event, const void* record) {
    namespace win = kozu::platform::win;
    // Arrival and completed removal are the two events handled; any other, or one without a
    // record, ends here.
    const bool arrival = event == win::DBT_DEVICEARRIVAL;
    if ((!arrival && event != win::DBT_DEVICEREMOVECOMPLETE) || !record) {
        return;
    }
    // The record's kind decides before anything else of it is read.
    const auto* bytes = static_cast<const unsigned char*>(record);
    // The size is worked out first and handed to the reader along with the bytes, so the reader
    // knows how long the record is.
    const usbchange::DeviceChangeRecord change =
        usbchange::readDeviceChangeRecord(bytes, usbchange::recordSize(bytes, win::kDbtHeaderSize));
    // Only an interface record can change the window or reach the client. Volume records are just
    // logged, and a broken one is skipped with a warning.
    switch (change.kind) {
        case usbchange::DeviceChangeRecord::Kind::DeviceInterface:
            if (arrival) {
                usbInterfaceArrived(change.devicePath);
            } else {
                usbInterfaceRemoved(change.devicePath);
            }
            return;
        case usbchange::DeviceChangeRecord::Kind::Volume:
            if (arrival) {
                // Flags other than 0 and the media flag leave no log line.
                if (change.flags == 0) {
                    CLIENT_LOG_INFO("usb disk is {}", firstDriveFromMask(change.unitMask));
                } else if (change.flags == usbchange::kMediaFlag) {
                    CLIENT_LOG_INFO("CD_Arrived.");
                }
            } else if (change.flags == 0) {
                CLIENT_LOG_INFO("usb quit");
            } else if (change.flags == usbchange::kMediaFlag) {
                CLIENT_LOG_INFO("CD_Removed");
            }
            return;
        case usbchange::DeviceChangeRecord::Kind::Broken:
            CLIENT_LOG_WARN("device change record broken, skipped");
            return;
        case usbchange::DeviceChangeRecord::Kind::Other:
            return;
    }
}

// Filters step by step: a path without # or & is not searched further, and ids that differ from
// the window's end the call. Windows interface paths carry the ids in the form VID_206D&PID_0231.
void MainWindow::usbInterfaceArrived(const QString& path) {
    CLIENT_LOG_INFO("usb insert check");
    const usbchange::PathIds ids = usbchange::idsOfUsbPath(path);
    if (!ids.hasHash) {
        CLIENT_LOG_INFO("usb insert not contain # skip");
        return;
    }
    if (!ids.hasAmp) {
        CLIENT_LOG_INFO("usb insert usb not contain & skip");
        return;
    }
    CLIENT_LOG_INFO("insert win usb is {} {}", ids.vid.toStdString(), ids.pid.toStdString());
    if (!usbchange::sameUsbDevice(ids, strUsbVid, strUsbPid)) {
        CLIENT_LOG_INFO("insert usb is not the scanner in use {} {}, only logged",
                        strUsbVid.toStdString(), strUsbPid.toStdString());
        return;
    }
    // The client is told first, also with a network connection; only the texts depend on the
    // connection type.
    emit sigUsbExit(false, true);
    if (strConnectType != NET_CONNECT) {
        CLIENT_LOG_INFO("win usb connect update show");
        showUsbConnected(WIN_USB_CONNECT);
    }
    // Affects the log alone. The device has already been matched with the window's ids above.
    if (ids.vid == QLatin1String("206D") && ids.pid == QLatin1String("0231")) {
        CLIENT_LOG_INFO("scan usb connect");
    }
}

// Filters the path as on arrival, then writes the texts, shows the box and only then tells the
// client. This differs from deviceHotplugSlot, which tells the client before its box.
void MainWindow::usbInterfaceRemoved(const QString& path) {
    CLIENT_LOG_INFO("remove usb device name {}", path.toStdString());
    const usbchange::PathIds ids = usbchange::idsOfUsbPath(path);
    if (!ids.hasHash) {
        CLIENT_LOG_INFO("not contain # skip");
        return;
    }
    if (!ids.hasAmp) {
        CLIENT_LOG_INFO("usb not contain & skip");
        return;
    }
    CLIENT_LOG_INFO("do usb remove");
    const QString note = QStringLiteral("remove (name)：") + path;
    CLIENT_LOG_INFO("remove finish");
    if (usbchange::sameUsbDevice(ids, strUsbVid, strUsbPid)) {
        // The line turns red with a network connection too, though its text then stays.
        ui->lineWorkStatus->setPalette(paletteRed);
        if (strConnectType != NET_CONNECT) {
            CLIENT_LOG_INFO("win usb disconnect update show");
            showWorkState(stLanguageShow.strDisconnect);
            // The page sizes belonged to the device that is gone, so only the label is left.
            ui->tePageSizePlaten->setText(stLanguageShow.strPage + QLatin1Char(':'));
            ui->laVer->setText(QStringLiteral("%1 %2 %3 %4")
                                   .arg(WIN_USB_CONNECT, strShortName,
                                        stLanguageShow.strClientVersion,
                                        stLanguageShow.strDeviceNotConnected));
        }
        CLIENT_LOG_INFO("win scan usb disconnect");
        showUsbUnpluggedBox();
        // Checked after the box and not before, because the client may have been dropped while the
        // box's event loop ran. The running scan is also read from the button only now.
        if (!pProtocolClient) {
            CLIENT_LOG_INFO("scan usb already del");
        } else {
            CLIENT_LOG_INFO("scan do usb exit");
            emit sigUsbExit(scanShownRunning(), false);
        }
        CLIENT_LOG_INFO("scan usb disconnect show ui finish");
    } else {
        CLIENT_LOG_INFO("removed usb is not the scanner in use {} {}, only logged",
                        strUsbVid.toStdString(), strUsbPid.toStdString());
    }
    CLIENT_LOG_INFO("usb do {}", note.toStdString());
}
#endif
