/*
 * Prepares the start-up search by choosing its message texts, loading the start-up ini and copying
 * the loaded values into the search's members. The texts are set before the load, so that a failed
 * load can be reported in the display language. The values are copied whether or not the load
 * succeeded, and the returned flag alone tells the caller if a search can start.
 */
#include "searchdevice.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include "boxowner.h"
#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "searchdeviceini.h"

namespace {

// Tells the user that the temporary copy of the main ini cannot be read; the
// search goes on with the program folder's files.
void showUnreadableCopy(const QString& path) {
    // Modal, so the load that calls this waits until the user closes the box.
    QMessageBox::information(kozu::scanner::boxOwner(), QStringLiteral("warn"),
                             QStringLiteral("not find config file ") + path, QMessageBox::Ok);
}

}  // namespace

searchDevice::searchDevice(QObject* parent) : QObject(parent) {}

searchDevice::~searchDevice() = default;

void searchDevice::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("search language is {}", language.toStdString());
    m_texts = kozu::scanner::searchTextsFor(language);
}

bool searchDevice::checkCfgFileNeedCover(QString programFile, QString tempFile) {
    return kozu::scanner::cfgFileNeedCover(programFile, tempFile);
}

bool searchDevice::initDevices() {
    initLanguageShow();

    const kozu::scanner::StartupIniPlaces places{
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    kozu::scanner::DiscoveryIni ini;
    // The function is passed as a callback, which keeps message boxes out of the loading code's
    // arguments and results.
    const bool ok = kozu::scanner::loadStartupIni(places, showUnreadableCopy, ini);

    strQueryRequest = ini.queryRequest;
    listQueryRequest = ini.queryRequests;
    strQueryResponse = ini.queryResponse;
    strShowAllDevice = ini.showAllDevice;
    strMac = ini.mac;
    strIp = ini.ip;
    strDeviceType = ini.deviceType;
    strManualIpDevice = ini.manualIpDevice;
    strVid = ini.vid;
    strPids = ini.pids;
    mapUsbIds = ini.usbIds;
    CLIENT_LOG_INFO("init devices {}", ok);
    return ok;
}
