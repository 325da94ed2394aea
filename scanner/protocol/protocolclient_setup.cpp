// Device connection set-up: the device info parse, the configuration read
// over USB or the network, the reconciliation of the device's name, the last
// device entry and the device change.
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <memory>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "kozumfpclinet.h"
#include "kozumfpresults.h"
#include "kozuscanconst.h"
#include "protocol/appconfig.h"
#include "protocol/deviceinfoparse.h"
#include "protocol/protocolclient.h"
#include "threadgetscanstatus.h"

using kozu::scanner::kDeviceTypeCommon;
using kozu::scanner::kDeviceTypeTavik;
using kozu::scanner::kDeviceTypeTavikMultiScan;

namespace {

// The USB set-up records in the log whether it read the configuration this
// long after it asked.
constexpr int kUsbConfigTimeoutMs = 20000;
// USB configuration reads that may fail in a row with the session kept open;
// the next failure closes it.
constexpr int kUsbConfigFailuresKeepingSession = 2;

const QString kConfigKeywords = QStringLiteral("GetConfig");

// USB configuration reads that failed in a row.
int retryScanCount = 0;

// Gathers the lists by position, so their order here must match the order in which
// ModelFamilyLists takes them; a swap would file models under the wrong family. The lists are
// fetched anew on each call.
kozu::scanner::ModelFamilyLists storeLists() {
    return {vonnCommon::getTavik(), vonnCommon::getPj6MulitiScan(), vonnCommon::getGq(),
            vonnCommon::getTavikUsb(), vonnCommon::getTavikUsbMultiScan()};
}

}  // namespace

// Works on a plain copy: the members are loaded into a ParsedDevice, parseDeviceFields works on
// that copy, and the fields are written back. A field the parser leaves alone keeps its old value.
// checkIsGQMode has to run first, because the type it settles is what the copy starts with.
void protocolClient::parseDeviceInfo(bool noDeviceWord) {
    checkIsGQMode();
    kozu::scanner::DeviceInfoFields fields = kozu::scanner::splitDeviceInfo(strDeviceInfo.get());
    // The connection word comes from strConnectType and not from the split text, so both
    // strDeviceInfo and strConnectType must be set before the parse.
    fields.connectType = strConnectType.get();
    kozu::scanner::ParsedDevice device;
    device.usbOrNetAddrInfo = usbOrNetAddrInfo.get();
    device.usbName = usbName.get();
    device.deviceNameLocal = deviceNameLocal.get();
    device.strDeviceModel = strDeviceModel.get();
    device.deviceType = deviceType;
    kozu::scanner::parseDeviceFields(fields, storeLists(), noDeviceWord, device);
    usbOrNetAddrInfo.set(device.usbOrNetAddrInfo);
    usbName.set(device.usbName);
    deviceNameLocal.set(device.deviceNameLocal);
    strDeviceModel.set(device.strDeviceModel);
    deviceType = device.deviceType;
}

void protocolClient::checkIsGQMode() {
#if KOZU_WINDOWS_BUILD
    const QString gq = vonnCommon::getGq();
#else
    const QString gq = DEVICE_NAME_GQ_MODEL_DUPLEX;
#endif
    // deviceType goes in as the present type and is replaced by the answer, so a type that should
    // count here has to be set before the call.
    deviceType = kozu::scanner::gqType(gq, vonnCommon::getDeviceModeType(),
                                       vonnCommon::getDeviceName(), deviceType);
}

// Returns false without touching deviceType when the name belongs to no tavik family; a caller
// that needs the common type then sets it itself, as scanInit does after a rename.
// kDeviceTypeCommon doubles as the answer for "no match".
bool protocolClient::applyTavikTypeByName(const QString& name) {
    const int type = kozu::scanner::tavikTypeByName(storeLists(), name, kDeviceTypeCommon);
    if (type == kDeviceTypeCommon) {
        return false;
    }
    deviceType = kDeviceTypeTavik;
    CLIENT_LOG_INFO("is tavik device");
    if (type == kDeviceTypeTavikMultiScan) {
        CLIENT_LOG_INFO("is tavik multi scan device");
        deviceType = kDeviceTypeTavikMultiScan;
    }
    return true;
}

// Uses the address, port, send type and device type as they stand at the call, so these must be
// settled first. The caller owns the returned pointer.
KozuMfpClinet* protocolClient::newSession() const {
    return new KozuMfpClinet(usbName.get(), usbOrNetAddrInfo.get(), devicePort, iDataSendType,
                             deviceType, lstPar.get());
}

// Disconnects and deletes the current session. A raw pointer to it taken earlier is dead
// afterwards, which is why the set-ups stop using theirs once they have called this.
void protocolClient::dropSession() {
    dropOwnSession(true);
}

// Returns null both when no reply came and when the reply was a failure, so callers need a single
// check. A returned configuration belongs to the caller.
KozuMfpGetConfigResult* protocolClient::readDeviceConfig(KozuMfpClinet* session,
                                                         const QString& tag) {
    KozuMfpGetConfigResult* config = session->GetDeviceConfig(kConfigKeywords, tag);
    if (config && !config->IsSuccess()) {
        // A failure reply, or one that did not parse, is no configuration.
        CLIENT_LOG_WARN("get config reply is not a success errcode {}", config->ErrorCode);
        delete config;
        return nullptr;
    }
    return config;
}

// Every configuration read sends this tag, so the set-ups stop when it cannot be built. In that
// case the user is told and strClientTag keeps its earlier value.
bool protocolClient::makeClientTag() {
    const QString tag =
        kozu::scanner::clientTagFor(vonnCommon::getHostName(), vonnCommon::getExeVersion());
    if (tag.isEmpty()) {
        emitErrMsgShowUi(kozu::scanner::hostOrVersionMissingText(
            kozu::scanner::textLanguageFor(strLanguageShow)));
        return false;
    }
    strClientTag.set(tag);
    return true;
}

// Reads the configuration over USB and returns true only when the reply also yields a device name.
// The name, family and device info are updated after the session has been dropped, from the reply
// alone. The status slots ignore the result and clear isNeedScanInit either way.
bool protocolClient::scanWinUsbInit() {
    CLIENT_LOG_INFO("WinUsb Init GetDeviceConfig");
    KozuMfpClinet* session = scanSessionForExchange();
    if (!session->ConnectDevice()) {
        CLIENT_LOG_INFO("scanner connect fail");
        emit sendScanErrorCode(stProtocolLanguageShow.strDisconnect,
                               stProtocolLanguageShow.strConnectFail);
        return false;
    }
    if (!makeClientTag()) {
        return false;
    }

    // Cleared before the timer starts, so that slotUsbGetCfgTimeout reports on this read and not
    // on an earlier one.
    isUsbGetCfgOk = false;
    replaceTimer(pUsbCfgTimer, kUsbConfigTimeoutMs, &protocolClient::slotUsbGetCfgTimeout);
    CLIENT_LOG_INFO("usb do get config");
    std::unique_ptr<KozuMfpGetConfigResult> config(readDeviceConfig(session, strClientTag.get()));
    if (!config) {
        CLIENT_LOG_INFO("GetDeviceConfig fail ");
        emit sendScanErrorCode(stProtocolLanguageShow.strRun,
                               stProtocolLanguageShow.strGetStatusFail);
        // With a limit of 2, the first failure raises the count to 1 and the second to 2, both
        // keeping the session; the third finds 2 and closes it. The count stays at 2 then, so each
        // further failure closes the session too, until a successful read here or in scanInit
        // resets it.
        if (retryScanCount < kUsbConfigFailuresKeepingSession) {
            ++retryScanCount;
            return false;
        }
        CLIENT_LOG_INFO("retry scan over max counts disconnet");
        dropSession();
        return false;
    }

    isUsbGetCfgOk = true;
    CLIENT_LOG_INFO("GetDeviceConfig success ");
    retryScanCount = 0;
    CLIENT_LOG_INFO("get config is {} ", config->ToJson().toStdString());
    if (pMfpClinet.load()) {
        CLIENT_LOG_INFO("win usb del");
        dropSession();
    }

    strMfpModelType.set(config->MfpModelType);
    // The model type stands in for a missing device name; only when both are empty does the set-up
    // give up.
    QString name = config->DeviceName.isEmpty() ? config->MfpModelType : config->DeviceName;
    if (name.isEmpty()) {
        CLIENT_LOG_INFO("device name empty return");
        return false;
    }
    CLIENT_LOG_INFO("do check {} is tavik device", name.toStdString());
    vonnCommon::setScanModeType(config->MfpModelType);
    // The name is matched as the device reported it, before the maker prefix is added below. The
    // result is ignored: a name outside the tavik families leaves the type from the parse in
    // place.
    applyTavikTypeByName(name);

    CLIENT_LOG_INFO("get config device name is {} ip is {}", name.toStdString(),
                    config->LocalIp.toStdString());
    name = kozu::scanner::withMakerPrefix(name);
    deviceNameLocal.set(name);
    CLIENT_LOG_INFO("set device info");
    vonnCommon::setDeviceInfo(strConnectType.get() + QLatin1Char(';') + name + QLatin1Char(';') +
                              usbName.get());

    vonnCommon::setShowServerVersion(config->ServerVersion);
    iUsbTraySelect = config->TraySelect;
    strUsbModeType.set(config->MfpModelType);
    CLIENT_LOG_INFO("TraySelect is {}", config->TraySelect);
    emit sendDeviceType(config->MfpModelType, config->TraySelect);
    return true;
}

// Only writes the outcome to the log and releases the timer; it neither interrupts a read nor
// closes the session.
void protocolClient::slotUsbGetCfgTimeout() {
    CLIENT_LOG_WARN("usb get cfg timeout then quit");
    if (pUsbCfgTimer) {
        CLIENT_LOG_INFO("stop timer then del");
        pUsbCfgTimer->stop();
        // Released once its timeout has been delivered.
        pUsbCfgTimer->deleteLater();
        pUsbCfgTimer = nullptr;
    }
    if (isUsbGetCfgOk) {
        CLIENT_LOG_INFO("get cfg ok");
    } else {
        CLIENT_LOG_INFO("get cfg fail exit");
    }
}

bool protocolClient::scanLinuxUsbInit() {
    CLIENT_LOG_INFO("scan linux usb init");
    return true;
}

// Reads the configuration over the network, then reconciles the reported name with the stored one.
// The device info may be written up to three times on the way: after a rename, for a manual
// device, and finally with the reported address. The polling slot ignores the result.
bool protocolClient::scanInit() {
    CLIENT_LOG_INFO("net scan init");
    KozuMfpClinet* session = scanSessionForExchange();
    // The polling slot has usually connected this session already, so a live connection is reused.
    if (!session->IsConnected() && !session->ConnectDevice()) {
        CLIENT_LOG_INFO("scanner connect fail");
        return false;
    }
    if (!makeClientTag()) {
        return false;
    }

    std::unique_ptr<KozuMfpGetConfigResult> config(readDeviceConfig(session, strClientTag.get()));
    if (!config) {
        // One immediate second try on the same session; only a second failure closes it.
        CLIENT_LOG_INFO("get config fail do get again");
        config.reset(readDeviceConfig(session, strClientTag.get()));
        if (!config) {
            CLIENT_LOG_INFO("get config again fail ");
            dropSession();
            return false;
        }
    }
    retryScanCount = 0;
    // Everything below works from the reply, so the session can go now; the local pointer must not
    // be used after this.
    dropSession();
    CLIENT_LOG_INFO("get config is {}", config->ToJson().toStdString());

    strMfpModelType.set(config->MfpModelType);
    QString name = config->DeviceName.isEmpty() ? config->MfpModelType : config->DeviceName;
    if (name.isEmpty()) {
        CLIENT_LOG_INFO("device name empty return");
        return false;
    }
    vonnCommon::setScanModeType(config->MfpModelType);
    // Without a reported address the device keeps the one it was reached at.
    const QString ip = config->LocalIp.isEmpty() ? usbOrNetAddrInfo.get() : config->LocalIp;
    // Word and address are chosen by the same test so that they stay a pair: a reported address
    // goes with the network word, the old address with the word it was reached by.
    const QString word = config->LocalIp.isEmpty() ? strConnectType.get() : NET_CONNECT;
    CLIENT_LOG_INFO("local device name is {}", deviceNameLocal.get().toStdString());

    if (!vonnCommon::getDeviceIsManual()) {
        CLIENT_LOG_WARN("check src name ip with server name ip");
        const QString reportedName = config->DeviceName;
        // Names of up to two characters are ignored, as is an empty one. With "ABC" stored, a
        // reported "ABD" passes and "AB" does not.
        if (reportedName.size() > 2 && reportedName != strDeviceModel.get()) {
            CLIENT_LOG_WARN("sever name not equal local name then write server name to cfg ini");
            writeLastDevice(reportedName);
            const QString info = NET_CONNECT + QLatin1Char(';') + reportedName + QLatin1Char(';') +
                                 usbOrNetAddrInfo.get();
            CLIENT_LOG_INFO("set device info {}", info.toStdString());
            vonnCommon::setDeviceInfo(info);
            strDeviceInfo.set(info);
            // The next block asks for this flag again, so a renamed device can go through the
            // manual handling in the same pass.
            vonnCommon::setDeviceIsManual(true);
            // Without the explicit common type, a device renamed out of the tavik families would
            // keep its former type.
            if (!applyTavikTypeByName(reportedName)) {
                CLIENT_LOG_WARN("is common device");
                deviceType = kDeviceTypeCommon;
            }
            checkIsGQMode();
        }
    }
    if (vonnCommon::getDeviceIsManual()) {
        CLIENT_LOG_INFO("{} is manual add device name from sever is {}",
                        deviceNameLocal.get().toStdString(), name.toStdString());
        writeLastDevice(name);
        // The last device entry gets the name as reported, while the device info gets the prefixed
        // one.
        const QString newName = kozu::scanner::withMakerPrefixManual(name);
        const QString info =
            NET_CONNECT + QLatin1Char(';') + newName + QLatin1Char(';') + usbOrNetAddrInfo.get();
        CLIENT_LOG_INFO("set device info {}", info.toStdString());
        vonnCommon::setDeviceInfo(info);
        strDeviceInfo.set(info);
        applyTavikTypeByName(newName);
    }

    CLIENT_LOG_INFO("update device info");
    name = kozu::scanner::withMakerPrefix(name);
    // Written last, so this replaces what the blocks above passed to setDeviceInfo; strDeviceInfo
    // is left as they set it.
    const QString info = word + QLatin1Char(';') + name + QLatin1Char(';') + ip;
    CLIENT_LOG_INFO("reset device info is {}", info.toStdString());
    vonnCommon::setDeviceInfo(info);

    vonnCommon::setShowServerVersion(config->ServerVersion);
    emit sendDeviceType(config->MfpModelType, config->TraySelect);
    return true;
}

// Does nothing for an empty name or when the settings file cannot be set up.
void protocolClient::writeLastDevice(QString name) {
    CLIENT_LOG_INFO("manual device writeLastDevice");
    if (name.isEmpty()) {
        return;
    }
    AppConfig config(vonnCommon::getCfgFilePath());
    if (!config.iniConfInit(true, false)) {
        return;
    }
    config.beginGroup(QStringLiteral("Devices"));
    const QString stored = config.ReadConfig(QStringLiteral("device1"), QString());
    const QString entry = kozu::scanner::lastDeviceEntry(stored, name);
    // An empty entry means the stored text stays as it is; only its number of parts is logged, so
    // "A&B" gives 2.
    if (entry.isEmpty()) {
        CLIENT_LOG_INFO("size is {}", stored.split(QLatin1Char('&'), Qt::KeepEmptyParts).size());
    } else {
        CLIENT_LOG_INFO("write device {} ", entry.toStdString());
        config.WriteConfig(QStringLiteral("device1"), entry);
    }
    config.endGroup();
}

#if KOZU_WINDOWS_BUILD
// Resets the state of the former device, then derives that of the new one, and starts polling
// last. A session held by a cancel is only logged; the switch goes on.
bool protocolClient::init(QString const& strNewDeviceInfo) {
    CLIENT_LOG_INFO("protocol client init");
    // A session of the device used so far (a USB link that polling does not
    // drop) must not carry the next device's exchanges.
    if (dropSessionUnlessCancelling() == SessionDrop::HeldByCancel) {
        CLIENT_LOG_WARN("old device's session held by a cancel");
    }
    usbOrNetAddrInfo.set(QString());
    usbName.set(QString());
    strConnectType.set(QString());
    strClientTag.set(QString());
    devicePort = kDevicePort;
    // Makes the status slots run the configuration set-up for the new device.
    isNeedScanInit = true;
    isPdfToJpeg = false;
    scanTaskID.set(QString());
    isCheckMachineState = false;
    isTestMode = false;
    isScanContinue = false;
    isUsbCacelScan = false;
    isUsbDetach = false;
    isScanTaskFinish = true;
    deviceType = kDeviceTypeCommon;
    strDeviceInfo.set(strNewDeviceInfo);

    isCheckMachineState = vonnCommon::getDeviceSleepState();
    CLIENT_LOG_INFO("CheckMachineState is {}", isCheckMachineState.load());
    // newSession passes this value to the sessions it builds, so it is settled before anything can
    // open one for the new device.
    iDataSendType = kozu::scanner::sendTypeFor(strNewDeviceInfo, DEIVEC_NAME_SAFE);
    if (iDataSendType == kozu::scanner::kSendTypeInverted) {
        CLIENT_LOG_INFO("is safe device");
    }

    // Must precede parseDeviceInfo, which takes the connection word from this member.
    strConnectType.set(kozu::scanner::splitDeviceInfo(strNewDeviceInfo).connectType);
    CLIENT_LOG_INFO("connect type is {}", strConnectType.get().toStdString());
    parseDeviceInfo(false);

    if (pQueryWorker) {
        CLIENT_LOG_INFO("init query thread status");
        // The worker has to know the new device before startForDevice sets things going.
        pQueryWorker->init(strNewDeviceInfo);
    }
    startForDevice(false);
    return true;
}
#else
void protocolClient::init() {}
#endif
