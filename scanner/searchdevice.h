#pragma once

// The start-up device search: the object that finds the device the client
// works with before the main window exists. start-up creates one without a
// parent, runs the search once and deletes it.
//
// This holds the configuration the search reads first (initDevices) and the
// search's own messages; the search itself (USB lookups, broadcast, last
// devices, device list) works on these members.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include "discoverytexts.h"

class dialogSearchDevice;
class listDevice;
namespace kozu::scanner {
class UdpDiscoverySession;
}

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

class searchDevice : public QObject {
    Q_OBJECT

public:
    explicit searchDevice(QObject* parent = nullptr);
    ~searchDevice() override;

    searchDevice(const searchDevice&) = delete;
    searchDevice& operator=(const searchDevice&) = delete;

    // Settles the ini files in use, refreshes their temporary copies when the
    // configuration asks for it (Windows build) and reads every group the
    // search needs into the settings store and this object. False when the
    // configuration cannot start a search.
    bool initDevices();
    // Whether the temporary copy (second) must be refreshed from the program
    // folder's main ini (first).
    bool checkCfgFileNeedCover(QString programFile, QString tempFile);
    // The search's messages for the store's display language.
    void initLanguageShow();

    // Runs the search once: 0 a device is in `deviceInfo`, 1 nothing to
    // offer (its message box is open), 2 go on without a device, -1 the user
    // cancelled.
    int startSeacrh(QString& deviceInfo);
    // A local event loop for `ms` milliseconds.
    void SleepMs(int ms);

    int findState() const { return iFindState; }

#if KOZU_WINDOWS_BUILD
    // The USB lookups run before each search: the fixed device path, then
    // the program's WinUSB interface (registering its GUID with a USB
    // printer's scan interface when only the printer interface is there).
    // What they find goes to vecDevices.
    void findWinUsbComn();
    void findWinUsbHandleDeviceByGuid();
    // Writes the program's GUID where it is missing under the device keys;
    // false when a write was refused.
    bool regWinUsb(QStringList regPaths);
    QStringList regUsbKeys() const {
        return lstRegUsbKeys;
    }
#else
    // Adds the configured libusb scanner, when present, to vecDevices.
    void findLinuxUsbByLibusb();
#endif
    QVector<QString> foundDevices() const {
        return vecDevices;
    }

public slots:
    void getScannerData();
    void showChooseDeviceUI();
    void cacelSerachDevice();
    void getSelectDevice(QString str, QString strName);
    void TimerTimeOut();
    void getShowDeivecs(QVector<QString> strVec);

private:
    int networkSearch();
    void writeCfgFile(QString group, QString key, QString value);
    void closeSearchUi();
    void showWarnBox(const QString& text);
    QString searchMode() const;

    // The broadcast discovery of this search (its socket and timer are its
    // children); created by startSeacrh.
    kozu::scanner::UdpDiscoverySession* m_discovery = nullptr;
    QString strSelectDevice;
    listDevice* pListDevice = nullptr;
    int iFindState = 0;
    dialogSearchDevice* pSearchUi = nullptr;
    QVector<QString> vecNetDevices;
    bool m_searchEnded = false;

    // From the main ini.
    QString strQueryRequest;
    QStringList listQueryRequest;
    QString strQueryResponse;
    QString strShowAllDevice;
    QString strMac;
    QString strIp;
    QString strDeviceType;
    QString strManualIpDevice;
    QString strVid;
    QString strPids;
    QMap<QString, QString> mapUsbIds;

    // Every device found, and the options the USB lookups hand to the device
    // library ("yes" when the client's logs are in the temporary folder).
    QVector<QString> vecDevices;
    QStringList lstClientOptions;
#if KOZU_WINDOWS_BUILD
    // Device keys the last GUID lookup handed to the registration.
    QStringList lstRegUsbKeys;
#endif

    stSearchUiLanguageShow m_texts;
};
