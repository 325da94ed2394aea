// The device list's re-read of the discovery settings for a new search.

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "listdevice.h"
#include "protocol/appconfig.h"
#include "searchdeviceini.h"

bool listDevice::initFindDevice() {
    // Emptied before anything can fail, so that an early return leaves no USB ids, response text
    // or found devices of the previous search behind.
    strQueryResponse.clear();
    strPids.clear();
    strVid.clear();
    vecDevices.clear();
    mapUsbIds.clear();

    const QString path = vonnCommon::getCfgFilePath();
    CLIENT_LOG_INFO("device list config file is {}", path.toStdString());
    AppConfig config(path);
    if (!config.iniConfInit(true, false)) {
        return false;
    }

    kozu::scanner::DiscoveryIni ini;
    const bool broadcastComplete = kozu::scanner::readBroadcastKeys(config, ini);
    // Copied before the completeness check, because on_btnFindDevice_clicked() goes on searching
    // after a false return and uses what was read.
    strQueryResponse = ini.queryResponse;
    strShowAllDevice = ini.showAllDevice;
    listQueryRequest = ini.queryRequests;
    if (!broadcastComplete) {
        CLIENT_LOG_WARN("device list query request or response is empty");
        return false;
    }

    strPids = kozu::scanner::readLinuxUsbKeys(config, ini);
    strVid = ini.vid;
    mapUsbIds = ini.usbIds;

    // Only the VID is required here. With empty strPids this still returns true, and
    // findLibusbScanner() then returns no entry.
    if (strVid.isEmpty()) {
        CLIENT_LOG_WARN("not find vid pid");
        return false;
    }
    return true;
}
