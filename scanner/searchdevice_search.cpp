// The start-up search itself: the USB, manual and network branches, the end
// of the broadcast search, the device list and the result codes.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "boxowner.h"
#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "dialogmessagebox.h"
#include "dialogsearchdevice.h"
#include "kozuscanconst.h"
#include "lastdevices.h"
#include "listdevice.h"
#include "searchdevice.h"
#include "udpdiscoveryrules.h"
#include "udpdiscoverysession.h"

namespace {

// The wait loop reads the search's state this often.
constexpr int kStateCheckMs = 2000;

void centreOnDefaultScreen(QWidget* window) {
    // The desktop's default screen is the primary one.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Both sizes are reduced by one to work with the middle pixel, and each half is rounded down
    // on its own. A 600 wide window on a 1920 wide screen gives 959 - 299 = 660.
    const int x = (screen.width() - 1) / 2 - (window->width() - 1) / 2;
    const int y = (screen.height() - 1) / 2 - (window->height() - 1) / 2;
    window->move(x, y);
}

void showOpenMessage(const QString& title, const QString& text) {
    // The box has no parent and is freed when it closes, so the search can return its result while
    // the box is still open.
    auto* box = new dialogMessagebox(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowModal);
    box->Show(0, title, text);
}

}  // namespace

void searchDevice::SleepMs(int ms) {
    kozu::scanner::discoverySleepMs(ms);
}

QString searchDevice::searchMode() const {
    // Upper-cased so that the spelling of the type in the ini does not matter for the comparisons
    // with the PORT_ constants.
    return strDeviceType.toUpper();
}

void searchDevice::closeSearchUi() {
    // The pointer is null until startSeacrh has made the window.
    if (pSearchUi != nullptr) {
        pSearchUi->close();
    }
}

void searchDevice::showWarnBox(const QString& text) {
    // Blocks until the user answers, so the callers return their result only after the message has
    // been read.
    QMessageBox::information(kozu::scanner::boxOwner(), QStringLiteral("warn"), text,
                             QMessageBox::Ok);
}

// Works from the nearest source outwards. In the Windows build the USB and manual address modes
// end here without a broadcast; other modes go on to networkSearch, which also offers the USB
// devices found before it.
int searchDevice::startSeacrh(QString& deviceInfo) {
    // Comes first because the message texts, the device type and the discovery requests used below
    // are all filled by it.
    if (!initDevices()) {
        CLIENT_LOG_ERROR("init fail");
        showOpenMessage(m_texts.strFindTitle, m_texts.strCfgFile + QLatin1Char(' ') +
                                                  kozuScanConfig + QLatin1Char(' ') +
                                                  m_texts.strFail);
        return 1;
    }
    CLIENT_LOG_INFO("show dialogSearchDevice ui ...");
    pSearchUi = new dialogSearchDevice(nullptr);
    connect(pSearchUi, &QObject::destroyed, [] { CLIENT_LOG_INFO("search ui destroyed...."); });
    centreOnDefaultScreen(pSearchUi);
    pSearchUi->show();
    pSearchUi->raise();

    // Has to be in the list before the USB lookups below, which hand these options to the device
    // library.
    lstClientOptions.append(vonnCommon::getLogUseSysPath() ? QStringLiteral("yes")
                                                           : QStringLiteral("no"));
#if KOZU_WINDOWS_BUILD
    // Both lookups run in each mode, since vecDevices is read by the USB branch here and again by
    // TimerTimeOut.
    findWinUsbComn();
    findWinUsbHandleDeviceByGuid();
    const QString mode = searchMode();
    if (mode == PORT_USB) {
        CLIENT_LOG_INFO("is use usb");
        closeSearchUi();
        if (vecDevices.isEmpty()) {
            showWarnBox(m_texts.strNotConnected + m_texts.strPower + m_texts.strUsbCable);
            CLIENT_LOG_INFO("not find usb {}", vecDevices.size());
            return 2;
        }
        // With several USB devices the first one found is taken; this mode shows no list.
        deviceInfo = vecDevices.first();
        CLIENT_LOG_INFO("find usb {}", deviceInfo.toStdString());
        return 0;
    }
    if (mode == PORT_MANUALIP) {
        CLIENT_LOG_INFO("is use manual ip {}", strManualIpDevice.toStdString());
        closeSearchUi();
        const QStringList parts = strManualIpDevice.split(QLatin1Char(';'));
        // The third part of the entry is pinged. The size is tested before at(2), which needs a
        // valid index, so an entry with two parts counts as not found.
        if (!strManualIpDevice.isEmpty() && parts.size() > 2 && vonnCommon::isPingOk(parts.at(2))) {
            deviceInfo = strManualIpDevice;
            return 0;
        }
        showWarnBox(m_texts.strNotConnected + m_texts.strPower + m_texts.strNetwork);
        CLIENT_LOG_INFO("not find manual ip {}", strManualIpDevice.toStdString());
        return 2;
    }
#else
    findLinuxUsbByLibusb();
#endif
    const int result = networkSearch();
    // Filled by getSelectDevice, or by TimerTimeOut when auto-find meets exactly one device.
    deviceInfo = strSelectDevice;
    CLIENT_LOG_INFO("find finish then ret");
    return result;
}

int searchDevice::networkSearch() {
    kozu::scanner::UdpDiscoveryOptions options;
    options.timeoutMs = KOZU_WINDOWS_BUILD ? kozu::scanner::kStartupSearchTimeoutMs
                                           : kozu::scanner::kStartupSearchTimeoutLinuxMs;
    options.firstReplyWaitMs = kozu::scanner::kStartupFirstReplyWaitMs;
    options.dropRepeatOfLast = KOZU_WINDOWS_BUILD;
    m_discovery = new kozu::scanner::UdpDiscoverySession(options, listQueryRequest,
                                                         strQueryResponse, strShowAllDevice, this);
    // Connected before the start so that the end cannot be missed. The queued connection makes
    // TimerTimeOut, which may open a modal box, run from the event loop and not inside the
    // session's own signal.
    connect(m_discovery, &kozu::scanner::UdpDiscoverySession::finished, this,
            &searchDevice::TimerTimeOut, Qt::QueuedConnection);
    m_discovery->start();

    int result = 0;
    // The slots of this object set iFindState while SleepMs runs a local event loop: 1 for a
    // device, 2 when the list could not be shown, 3 for a cancel and 5 for nothing found in
    // auto-find. Other values keep the loop waiting. A sleep that blocked the thread would keep
    // those slots from running, and the loop would not end.
    for (;;) {
        const int state = iFindState;
        if (state == 1) {
            CLIENT_LOG_INFO("find device exit loop....");
            result = 0;
            break;
        }
        if (state == 2) {
            CLIENT_LOG_INFO("not find device then exit loop....");
            result = 1;
            break;
        }
        if (state == 3) {
            CLIENT_LOG_INFO("cacel find device then exit loop....");
            result = -1;
            break;
        }
        if (KOZU_WINDOWS_BUILD && state == 5) {
            CLIENT_LOG_INFO("not find device then exit loop....");
            result = 2;
            break;
        }
        CLIENT_LOG_INFO("wait...........");
        // A state set just after the check is noticed only at the next pass, about two seconds
        // later.
        SleepMs(kStateCheckMs);
    }
    CLIENT_LOG_INFO("check is find device {}", iFindState);
    // A cancelled search, state 3, gets no message, because the user ended it.
    if (iFindState == 2) {
        showOpenMessage(m_texts.strFindTitle, m_texts.strNoScanner + QStringLiteral("..\n") +
                                                  QStringLiteral("kozuscanner") + strVersion);
    }
#if KOZU_WINDOWS_BUILD
    if (iFindState == 5) {
        showWarnBox(m_texts.strNotConnected + m_texts.strPower + m_texts.strUsbCable +
                    m_texts.strNetwork);
        CLIENT_LOG_INFO("not find device {}", vecDevices.size());
    }
#endif
    return result;
}

void searchDevice::getScannerData() {
    // Reception is the discovery session's; its end reaches TimerTimeOut.
}

// Of the arguments only `value` is used. The other details come from strMac and strIp, which must
// be set before the call, as getSelectDevice does.
void searchDevice::writeCfgFile(QString group, QString key, QString value) {
    Q_UNUSED(group)
    Q_UNUSED(key)
    kozu::scanner::writeChosenDevice(vonnCommon::getCfgFilePath(), strMac, strIp, value);
}

void searchDevice::TimerTimeOut() {
    // Ends the search once, and only after the session has stopped receiving; a further signal
    // returns here without adding devices again.
    if (m_searchEnded || m_discovery == nullptr || !m_discovery->receptionEnded()) {
        return;
    }
    // Set before the slow steps, because a modal box further down runs the event loop and could
    // let this slot in again.
    m_searchEnded = true;
    // vecDevices may already hold USB devices from the earlier lookups, while vecNetDevices
    // gathers the network entries alone.
    for (const QString& entry : m_discovery->found()) {
        vecDevices.append(entry);
        vecNetDevices.append(entry);
    }
    CLIENT_LOG_INFO("time out not find net device then check last device");
    // Runs after the replies have been added, since the call is given the list of devices known so
    // far.
    const QVector<QString> reachable =
        kozu::scanner::reachableLastDevicesWaiting(vonnCommon::getCfgFilePath(), vecDevices);
    for (const QString& info : reachable) {
        vecDevices.append(info);
        vecNetDevices.append(info);
        vonnCommon::saveManualDevice(info);
    }
    CLIENT_LOG_INFO("time out close find ui");
    closeSearchUi();
    // Counts USB and network devices together: one USB device, two replies and one reachable
    // earlier device give 4, of which 3 are on the network.
    const int n = vecDevices.size();
    CLIENT_LOG_INFO("total find {} device, {} on the network", n, vecNetDevices.size());

#if KOZU_WINDOWS_BUILD
    if (searchMode() == PORT_AUTOFIND) {
        if (n == 0) {
            CLIENT_LOG_INFO("not find net device");
            iFindState = 5;
        } else if (n == 1) {
            strSelectDevice = vecDevices.first();
            // Stored here because no list is shown, so getSelectDevice, which otherwise does this,
            // does not run.
            vonnCommon::setDeviceInfo(strSelectDevice);
            iFindState = 1;
        } else {
            CLIENT_LOG_INFO("find {} net device", n);
            showChooseDeviceUI();
        }
        return;
    }
#endif
    // Outside auto-find even a single device is offered in the list and not taken unasked.
    if (n >= 1) {
        showChooseDeviceUI();
        return;
    }
    CLIENT_LOG_INFO("not find device then show ui manaul add");
    QMessageBox offer(QMessageBox::Warning, m_texts.strOfferTitle, m_texts.strOfferText,
                      QMessageBox::Ok | QMessageBox::Cancel);
    offer.button(QMessageBox::Ok)->setText(m_texts.strYes);
    offer.button(QMessageBox::Cancel)->setText(m_texts.strNo);
    // On yes the list opens with no devices in it, for adding one by hand. Closing the box counts
    // as Cancel and so ends the search.
    if (offer.exec() == QMessageBox::Ok) {
        showChooseDeviceUI();
    } else {
        CLIENT_LOG_INFO("cacel manual add device");
        iFindState = 3;
    }
}

void searchDevice::showChooseDeviceUI() {
    CLIENT_LOG_INFO("show choose device");
    pListDevice = new listDevice(nullptr);
    // Both ways in which the list can go away lead to the cancel state; without them networkSearch
    // would wait on when no device is chosen.
    connect(pListDevice, &QObject::destroyed, this, &searchDevice::cacelSerachDevice);
    connect(pListDevice, &listDevice::closeUi, this, &searchDevice::cacelSerachDevice);
    connect(pListDevice, &listDevice::sendSelectDevice, this, &searchDevice::getSelectDevice);
    connect(pListDevice, &listDevice::sendShowDevices, this, &searchDevice::getShowDeivecs);
    if (pListDevice->getDevicesToShow(vecDevices, mapUsbIds)) {
        centreOnDefaultScreen(pListDevice);
        pListDevice->show();
        pListDevice->raise();
    } else {
        CLIENT_LOG_ERROR("getDevicesToShow fail");
        // No window is shown in this case, so no choice will come. The state is set here, and
        // networkSearch turns it into a message and result 1.
        iFindState = 2;
    }
}

void searchDevice::cacelSerachDevice() {
    CLIENT_LOG_INFO("cacel select device....");
    iFindState = 3;
}

void searchDevice::getSelectDevice(QString str, QString strName) {
    strSelectDevice = str;
    CLIENT_LOG_INFO("select device info is {}", str.toStdString());
    const QStringList parts = str.split(QLatin1Char(';'));
    QString model;
    if (parts.first() == NET_CONNECT && parts.size() > 2) {
        const QString name = parts.at(1);
        strIp = parts.at(2);
        const int first = name.indexOf(QLatin1Char('.'));
        const int last = name.lastIndexOf(QLatin1Char('.'));
        // The model is the text between the first and the last dot, and strMac what follows the
        // last. For "x.M1.y" the dots are at 1 and 4, which gives mid(2, 2) = "M1" and "y". With
        // one dot the model is empty, and without dots both are.
        model = first >= 0 && last > first ? name.mid(first + 1, last - first - 1) : QString();
        strMac = last >= 0 ? name.mid(last + 1) : QString();
        writeCfgFile(QStringLiteral("Devices"), QString(),
                     kozu::scanner::chosenDeviceEntry(model, strIp));
    }
    // The model is filled only for network entries, so a USB device is not marked as added by
    // hand.
    if (!model.isEmpty() && DEIVEC_NAME_MANUAL_ADD_NET.contains(model)) {
        CLIENT_LOG_INFO("is manual add device");
        vonnCommon::setDeviceIsManual(true);
    }
    // The wait loop cannot see this before the slot has returned to the event loop, so the device
    // information below is stored in time.
    iFindState = 1;
    const QStringList words = strName.split(QLatin1Char(' '));
    const QString first = words.first();
    if (first == WIN_USB_CONNECT || first == WIN_USB_HANDLE_CONNECT || first == LINUX_USB_CONNECT ||
        first == LINUX_USB_CONNECT_BY_LIBUSB) {
        // For USB the stored entry is built from the shown name: "K P" becomes "K;P;". value(1)
        // gives an empty text when there is no second word, so "K" becomes "K;;".
        vonnCommon::setDeviceInfo(first + QLatin1Char(';') + words.value(1) + QLatin1Char(';'));
    } else {
        vonnCommon::setDeviceInfo(str);
    }
}

void searchDevice::getShowDeivecs(QVector<QString> strVec) {
    // Replaces the whole list, USB devices included, with the one the list window sends.
    vecDevices = std::move(strVec);
}
