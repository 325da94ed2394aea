// The device list's re-read of the discovery settings for a new search.

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "listdevice.h"
#include "protocol/appconfig.h"
#include "searchdeviceini.h"

bool listDevice::initFindDevice() {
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

    config.beginGroup(QStringLiteral("BroadCast"));
    const QString queryRequest = config.ReadConfig(QStringLiteral("QueryRequest"), QString());
    config.endGroup();
    strQueryResponse = kozu::scanner::joinGroupValues(config, QStringLiteral("BroadCast"),
                                                      QStringLiteral("QueryRequest"));

    config.beginGroup(QStringLiteral("Show"));
    strShowAllDevice = config.ReadConfig(QStringLiteral("ShowAllDevice"), QString());
    config.endGroup();

    listQueryRequest = queryRequest.split(QLatin1Char('%'));
    if (queryRequest.isEmpty() || strQueryResponse.isEmpty()) {
        CLIENT_LOG_WARN("device list query request or response is empty");
        return false;
    }

    config.beginGroup(QStringLiteral("LinuxUsb"));
    strVid = config.ReadConfig(QStringLiteral("Vid"), QString());
    config.endGroup();
    strPids =
        kozu::scanner::joinGroupValues(config, QStringLiteral("LinuxUsb"), QStringLiteral("Vid"));
    mapUsbIds = kozu::scanner::parseUsbIdItems(strPids).ids;

    if (strVid.isEmpty()) {
        CLIENT_LOG_WARN("not find vid pid");
        return false;
    }
    return true;
}
