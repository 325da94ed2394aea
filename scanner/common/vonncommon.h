#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

// The client's process-wide store of settings and session state, and its
// shared utilities. Everything is class-wide: one copy of each value exists
// per process, and every accessor may be called from any thread while another
// thread writes. Getters return copies.
class vonnCommon : public QObject {
    Q_OBJECT

public:
    vonnCommon();

    static QString getExeVersion();

    // --- Logging --------------------------------------------------------
    // true switches logging on; false leaves the flag as it is.
    static void setLogs(bool on);
    static bool isNeedLogs();
    static void setLogPath(QString fullPath, QString name);
    static QString getLogPath();
    static QString getLogName();
    static void setLogUseSysPath(bool use);
    static bool getLogUseSysPath();

    // --- Device ---------------------------------------------------------
    // Stores a "type;name;address" device info string and derives the name
    // from it; any other number of parts changes nothing.
    static void setDeviceInfo(QString info);
    static QString getDeviceInfo();
    static void setDeviceName(QString name);
    static QString getDeviceName();
    static void setShowServerVersion(QString version);
    static QString getServerVersion();
    static void setDeviceIsManual(bool manual);
    static bool getDeviceIsManual();
    static void setDeviceDstMac(QString mac);
    static QString getDeviceDstMac();
    static void setDeviceTestMode(QString yesText);
    static bool getDeviceIsTestMode();
    static void setScanModeType(QString modeType);
    static QString getDeviceModeType();
    static void setDeviceSleepState(QString yesText);
    static bool getDeviceSleepState();

    // --- Display and behaviour -------------------------------------------
    // An empty language stores the Chinese key.
    static void setLanguageShow(QString language);
    static QString getLanguageShow();
    static void setUiQss(QString useQss);
    static QString getUiQss();
    // 0 blue, 1 red with the maker's logo, 2 red.
    static void setUiSkinType(int skin);
    static int getUiSkinType();
    static void setCfgUse(QString use);
    static QString getCfgUse();
    static void setShowAllDevices(QString yesText);
    static bool getShowAllDevices();
    static void setPcWidth(int width);
    static int getPcWidth();
    static void setPcHeight(int height);
    static int getPcHeight();
    static void setAutoShowJpg(QString show);
    static QString getAutoShowJpg();
    static void setAutoShowPdf(QString show);
    static QString getAutoShowPdf();
    static void setIsSuportDpi1200(QString yesText);
    static bool getIsSuportDpi1200();

    // --- Ini files in use -------------------------------------------------
    static void setScanSetParFilePath(QString path);
    static QString getScanSetParFilePath();
    static void setCfgFilePath(QString path);
    static QString getCfgFilePath();

    // --- Model-family lists ('%'-joined) ----------------------------------
    static void setSkarn(QString models);
    static QString getSkarn();
    static void setPj6MulitiScan(QString models);
    static QString getPj6MulitiScan();
    static void setTavik(QString models);
    static QString getTavik();
    static void setGq(QString models);
    static QString getGq();
    static void setTavikUsb(QString ids);
    static QString getTavikUsb();
    static void setTavikUsbMultiScan(QString ids);
    static QString getTavikUsbMultiScan();

    // --- Collections --------------------------------------------------------
    static void saveManualDevice(QString deviceInfo);
    static void clearManualDevices();
    static QVector<QString> getManualDevices();
    static void saveScanFilePath(QVector<QString> files);
    static QVector<QString> getScanFilePaths();
    static QVector<QString> getScanJpgFiles();
    // Deletes the listed JPEG files from disk and empties both lists.
    static void clearScanFilePath();

#if KOZU_WINDOWS_BUILD
    static void setIsIDScan(QString yesText);
    static bool getIsIDScan();
    static void setQueryRequest(QString query);
    static QString getQueryRequest();
    static void setIsPushScan(QString pushScan);
    // Replaces the two scanned sides at the end of the JPEG list with the
    // joined picture.
    static void saveIDScanFilePath(QString joined);

    static void setOriSizeNewType(QString sizes);
    static QString getOriSizeNewType();
    static void setOriSizeNewTypeDuplex(QString sizes);
    static QString getOriSizeNewTypeDuplex();
    static void setOriSizeNewDevices(QString devices);
    static QString getOriSizeNewDevices();
    static void setOriSizeNewDevicesDuplex(QString devices);
    static QString getOriSizeNewDevicesDuplex();
    static void setOriSizeNewUsbs(QString usbs);
    static QString getOriSizeNewUsbs();
    static void setOriSizeNewUsbsDuplex(QString usbs);
    static QString getOriSizeNewUsbsDuplex();
    static void setOriFileFormatNew(QString formats);
    static QString getOriFileFormatNew();
    static void setOriFileFormatNewColor(QString formats);
    static QString getOriFileFormatNewColor();
    static void setColorDevices(QString devices);
    static QString getColorDevices();

    // Handed over by the ini loading; nothing reads them back.
    static void setLinuxUsbVid(QString vid);
    static void setLinuxUsbPids(QString pids);
    static void setLinuxUsbIdMap(QMap<QString, QString> ids);
    static QMap<QString, QString> getLinuxUsbIdMap();
#endif

    // --- Utilities ------------------------------------------------------------
    // Returns after ms milliseconds; the calling thread's events go on being
    // processed meanwhile, so the caller may be re-entered. Never call it while
    // holding a lock.
    static void kozuSleepMs(int ms);
    static QString getHostName();
#if KOZU_WINDOWS_BUILD
    // 64, 32, or -1 when the system module is not found.
    static int getSysBit();
#endif
    // 0 Windows (5 and 6: Windows 7 32- and 64-bit), 1 Kylin, 2 UnionTech,
    // 3 Ubuntu, 4 Astra, 0 others.
    static int getSystemType();
    static bool isKylinV10Sp1();
    static bool isLoongarch();
    // A number from min to max - 1; min when max is not above min.
    static int getRandom(int min, int max);
    // Whether the address answers two echo requests. Only a plain IPv4
    // literal is pinged; the wait is bounded.
    static bool isPingOk(QString address);
    static QString getMac();
    static QString covertScanPramChToEn(QString word);
    static QString covertScanPramEnToCh(QString token);
#if KOZU_WINDOWS_BUILD
    static bool isMatchPdfPwd(QString password);
#endif
    static bool checkIsSafeDevice(QString deviceInfo);
    static bool checkIsRightDevice(QString modelList, QString deviceName);
    static bool clearDir(QString folder);
    static bool copyFileToPath(QString source, QString destination, bool overwrite);
    static bool coverFileToPath(QVector<QString> files, QString folder, bool clearFirst);
    static bool clearVecFiles(QVector<QString> files);
};
