/*
 * Settles which ini files the client runs on and turns the main one into discovery settings.
 * loadStartupIni picks between the program folder and the temporary copies, records the chosen
 * paths in vonnCommon and passes the main path to readMainIni, which reads group by group through
 * one AppConfig. Results go two ways: into the caller's DiscoveryIni and into the vonnCommon
 * store. The store must already hold the use-copies switch, because getCfgUse is asked before any
 * file is opened. The smaller readers expect an AppConfig that is already initialised and has no
 * group open.
 */
#include "searchdeviceini.h"

#include <QFileInfo>

#include "common/clientlog.h"
#include "common/skinnumbers.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "protocol/appconfig.h"

namespace kozu::scanner {
namespace {

// toStdString encodes as UTF-8, so paths with non-Latin characters keep them in the log arguments.
std::string utf8(const QString& text) {
    return text.toStdString();
}

#if KOZU_WINDOWS_BUILD
// A file the ini reader can use: present, a plain file and readable.
bool isUsableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// The display keys that start-up read from the program folder, read again
// from the copy in use so that the copy's values win.
void applyDisplayKeys(AppConfig& config) {
    const DisplayKeys keys = readDisplayKeys(config);
    CLIENT_LOG_INFO("log manage is {}", utf8(keys.logManage));
    CLIENT_LOG_INFO("language is {} qss is {} log in temp is {} skin is {} logo is {}",
                    utf8(keys.language), utf8(keys.useQss), utf8(keys.logInTemp),
                    utf8(keys.skinType), utf8(keys.logo));
    storeDisplayKeys(keys);
}

// The original-size and file-format sets of the settings dialog.
struct NewSets {
    QString sizes;
    QString sizesDuplex;
    QString devices;
    QString devicesDuplex;
    QString usbs;
    QString usbsDuplex;
    QString formats;
    QString formatsColor;
    QString colorDevices;
};

// Sorts the values of two groups into lists by what each key name contains; the tests are
// case-sensitive, and a key that matches none is ignored. Values are appended with no separator,
// so any separator a list needs has to be part of the ini values.
NewSets readNewSets(AppConfig& config) {
    NewSets sets;
    config.beginGroup(QStringLiteral("OriSizeNew"));
    const QStringList sizeKeys = config.allKeys();
    for (const QString& key : sizeKeys) {
        const QString value = config.ReadConfig(key, QString());
        // The first match decides: a key holding both "size" and "device" counts as a size. A
        // duplex size goes only into the duplex list.
        if (key.contains(QLatin1String("size"))) {
            if (key.contains(QLatin1String("sizeTypeDuplex"))) {
                sets.sizesDuplex += value;
            } else {
                sets.sizes += value;
            }
        } else if (key.contains(QLatin1String("device"))) {
            // Unlike sizes, a duplex device goes into both lists: a "deviceDuplex1" key adds its
            // value to devicesDuplex and to devices. The usb branch below works the same way.
            if (key.contains(QLatin1String("deviceDuplex"))) {
                sets.devicesDuplex += value;
            }
            sets.devices += value;
        } else if (key.contains(QLatin1String("usb"))) {
            if (key.contains(QLatin1String("usbTypeDuplex"))) {
                sets.usbsDuplex += value;
            }
            sets.usbs += value;
        }
    }
    config.endGroup();

    config.beginGroup(QStringLiteral("OriFileFormatNew"));
    const QStringList formatKeys = config.allKeys();
    for (const QString& key : formatKeys) {
        const QString value = config.ReadConfig(key, QString());
        if (key.contains(QLatin1String("FileFormatPk8"))) {
            sets.formats += value;
        } else if (key.contains(QLatin1String("FileFormatColor"))) {
            sets.formatsColor += value;
        } else if (key.contains(QLatin1String("deviceColor"))) {
            sets.colorDevices += value;
        }
    }
    config.endGroup();
    return sets;
}
#endif

// One joined text per model-family group. A group that is missing or has no keys gives an empty
// text.
struct FamilyLists {
    QString skarn;
    QString pj6MultiScan;
    QString tavik;
    QString gq;
    QString tavikUsb;
    QString tavikUsbMultiScan;
};

FamilyLists readFamilyLists(AppConfig& config) {
    FamilyLists lists;
    lists.skarn = joinGroupValues(config, QStringLiteral("Skarn"));
    // The group name is a lookup key, so its spelling has to match the ini file's; changing it
    // here alone would leave this list empty.
    lists.pj6MultiScan = joinGroupValues(config, QStringLiteral("Pj6MulitiScan"));
    lists.tavik = joinGroupValues(config, QStringLiteral("Tavik"));
    lists.gq = joinGroupValues(config, QStringLiteral("Gq"));
    lists.tavikUsb = joinGroupValues(config, QStringLiteral("TavikUsb"));
    lists.tavikUsbMultiScan = joinGroupValues(config, QStringLiteral("TavikUsbMultiScan"));
    return lists;
}

void storeFamilyLists(const FamilyLists& lists) {
    vonnCommon::setSkarn(lists.skarn);
    vonnCommon::setPj6MulitiScan(lists.pj6MultiScan);
    vonnCommon::setGq(lists.gq);
    vonnCommon::setTavik(lists.tavik);
    vonnCommon::setTavikUsb(lists.tavikUsb);
    vonnCommon::setTavikUsbMultiScan(lists.tavikUsbMultiScan);
}

#if KOZU_WINDOWS_BUILD
// Every setter replaces its text outright: a missing group leaves an empty
// list, not the built-in one.
void storeListsInOrder(const FamilyLists& lists, const NewSets& sets) {
    vonnCommon::setOriFileFormatNew(sets.formats);
    vonnCommon::setOriFileFormatNewColor(sets.formatsColor);
    vonnCommon::setColorDevices(sets.colorDevices);
    storeFamilyLists(lists);
    vonnCommon::setOriSizeNewType(sets.sizes);
    vonnCommon::setOriSizeNewDevices(sets.devices);
    vonnCommon::setOriSizeNewUsbs(sets.usbs);
    vonnCommon::setOriSizeNewTypeDuplex(sets.sizesDuplex);
    vonnCommon::setOriSizeNewDevicesDuplex(sets.devicesDuplex);
    vonnCommon::setOriSizeNewUsbsDuplex(sets.usbsDuplex);
}
#endif

// The main read of the file in use.
bool readMainIni(const QString& path, DiscoveryIni& out) {
    // The DiscoveryIni is filled as reading proceeds, so after a false return it may hold the
    // groups read so far. The model lists are stored last, so an early return leaves those in the
    // store untouched.
    AppConfig config(path);
    if (!config.iniConfInit(true, false)) {
        CLIENT_LOG_ERROR("open config file {} fail", utf8(path));
        return false;
    }

    const bool broadcastComplete = readBroadcastKeys(config, out);
    // Stored before the completeness check below, so the show-all choice reaches the store even
    // when the broadcast keys are incomplete.
    vonnCommon::setShowAllDevices(out.showAllDevice);

    config.beginGroup(QStringLiteral("WakeUp"));
    out.mac = config.ReadConfig(QStringLiteral("Mac"), QString());
    out.ip = config.ReadConfig(QStringLiteral("Ip"), QString());
    config.endGroup();

#if KOZU_WINDOWS_BUILD
    config.beginGroup(QStringLiteral("Devices"));
    out.deviceType = config.ReadConfig(QStringLiteral("deviceType"), QString());
    out.manualIpDevice = config.ReadConfig(QStringLiteral("manualIpDevice"), QString());
    config.endGroup();
#endif

#if KOZU_WINDOWS_BUILD
    vonnCommon::setQueryRequest(out.queryRequest);
#endif
    CLIENT_LOG_INFO("query request is {} response is {} show all is {}", utf8(out.queryRequest),
                    utf8(out.queryResponse), utf8(out.showAllDevice));
    if (!broadcastComplete) {
        CLIENT_LOG_WARN("query request or response is empty");
        return false;
    }

    readLinuxUsbKeys(config, out);
    // Both are needed: a vendor id whose product items were all skipped as malformed still ends
    // the read here. The joined text readLinuxUsbKeys returns is not needed, as pids and usbIds
    // already hold its parsed form.
    if (out.vid.isEmpty() || out.pids.isEmpty()) {
        CLIENT_LOG_WARN("not find vid pid");
        return false;
    }
    CLIENT_LOG_INFO("usb vid is {} pids is {}", utf8(out.vid), utf8(out.pids));
#if KOZU_WINDOWS_BUILD
    // The connection chooser takes the product names from the store.
    vonnCommon::setLinuxUsbVid(out.vid);
    vonnCommon::setLinuxUsbPids(out.pids);
    vonnCommon::setLinuxUsbIdMap(out.usbIds);
#endif

    const FamilyLists families = readFamilyLists(config);
#if KOZU_WINDOWS_BUILD
    storeListsInOrder(families, readNewSets(config));
#else
    storeFamilyLists(families);
#endif
    return true;
}

}  // namespace

// Text that is empty, negative, dotted like "1.2" or too large for 32 bits fails the conversion
// and gives 0, which ranks below every real version.
quint32 iniVersionNumber(const QString& text) {
    bool ok = false;
    const uint number = text.toUInt(&ok, 10);
    return ok ? number : 0;
}

// Versions compare as numbers, so 10 beats 9, which a text comparison would get wrong. Equal
// versions need no refresh. A copy without a Version counts as 0, so any program version from 1 up
// replaces it.
bool cfgFileNeedCover(const QString& programFile, const QString& tempFile) {
    AppConfig program(programFile);
    if (!program.iniConfInit(true, false)) {
        return false;
    }
    program.beginGroup(QStringLiteral("Show"));
    const quint32 programVersion =
        iniVersionNumber(program.ReadConfig(QStringLiteral("Version"), QString()));
    program.endGroup();

    AppConfig copy(tempFile);
    if (!copy.iniConfInit(true, false)) {
        return false;
    }
    copy.beginGroup(QStringLiteral("Show"));
    const quint32 copyVersion =
        iniVersionNumber(copy.ReadConfig(QStringLiteral("Version"), QString()));
    copy.endGroup();

    CLIENT_LOG_INFO("config version {} temp version {}", programVersion, copyVersion);
    return programVersion > copyVersion;
}

// Opens and closes the group itself, so callers close theirs first. The skip test looks for the
// part anywhere in the key name, so skipping "Vid" would also drop a key such as "VidOld".
QString joinGroupValues(AppConfig& config, const QString& group, const QString& skipKeyPart) {
    QString joined;
    config.beginGroup(group);
    const QStringList keys = config.allKeys();
    for (const QString& key : keys) {
        if (!skipKeyPart.isEmpty() && key.contains(skipKeyPart)) {
            continue;
        }
        joined += config.ReadConfig(key, QString());
    }
    config.endGroup();
    return joined;
}

bool readBroadcastKeys(AppConfig& config, DiscoveryIni& out) {
    config.beginGroup(QStringLiteral("BroadCast"));
    out.queryRequest = config.ReadConfig(QStringLiteral("QueryRequest"), QString());
    config.endGroup();
    // Every key whose name contains QueryRequest is left out, so a "QueryRequest2" would count
    // neither as the request nor as a reply text.
    out.queryResponse =
        joinGroupValues(config, QStringLiteral("BroadCast"), QStringLiteral("QueryRequest"));

    config.beginGroup(QStringLiteral("Show"));
    out.showAllDevice = config.ReadConfig(QStringLiteral("ShowAllDevice"), QString());
    config.endGroup();

    // Splitting an empty request still gives one empty part, so the return value, not the size of
    // this list, tells whether there is a request.
    out.queryRequests = out.queryRequest.split(QLatin1Char('%'));
    return !out.queryRequest.isEmpty() && !out.queryResponse.isEmpty();
}

QString readLinuxUsbKeys(AppConfig& config, DiscoveryIni& out) {
    config.beginGroup(QStringLiteral("LinuxUsb"));
    out.vid = config.ReadConfig(QStringLiteral("Vid"), QString());
    config.endGroup();
    // The values are joined without a separator, so each has to bring its own '%'. Without it
    // "11&A" and "22&B" become "11&A22&B", which parses as product 11 named "A22", and 22 is lost.
    const QString joined =
        joinGroupValues(config, QStringLiteral("LinuxUsb"), QStringLiteral("Vid"));
    const UsbIdItems items = parseUsbIdItems(joined);
    out.pids = items.pids;
    out.usbIds = items.ids;
    return joined;
}

// "11&A%22&B%" gives pids "11%22%" and the names A and B; the empty part after the last '%' is
// passed over. Fields after the second are ignored. A repeated id keeps one map entry but appears
// twice in pids.
UsbIdItems parseUsbIdItems(const QString& joined) {
    UsbIdItems items;
    const QStringList parts = joined.split(QLatin1Char('%'));
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            continue;
        }
        const QStringList fields = part.split(QLatin1Char('&'));
        if (fields.size() < 2 || fields.at(0).isEmpty()) {
            CLIENT_LOG_WARN("usb id item {} has no product id and name, skip", utf8(part));
            continue;
        }
        items.ids.insert(fields.at(0), fields.at(1));
        items.pids += fields.at(0) + QLatin1Char('%');
    }
    return items;
}

DisplayKeys readDisplayKeys(AppConfig& config) {
    DisplayKeys keys;
    config.beginGroup(QStringLiteral("Log"));
    // The second argument is the value used when the key is absent, so an ini without these groups
    // still yields a full set of display keys.
    keys.logManage = config.ReadConfig(QStringLiteral("LogManage"), QStringLiteral("Yes"));
    config.endGroup();

    config.beginGroup(QStringLiteral("Language"));
    keys.language = config.ReadConfig(QStringLiteral("UiShow"), QStringLiteral("chinese"));
    keys.useQss = config.ReadConfig(QStringLiteral("UiShowUseQss"), QStringLiteral("no"));
    keys.logInTemp = config.ReadConfig(QStringLiteral("LogUseSysTempPath"), QStringLiteral("no"));
    keys.skinType = config.ReadConfig(QStringLiteral("UiSkinType"), QStringLiteral("blue"));
    keys.logo = config.ReadConfig(QStringLiteral("UiLogo"), QStringLiteral("no"));
    config.endGroup();
    return keys;
}

void storeDisplayKeys(const DisplayKeys& keys) {
    vonnCommon::setLanguageShow(keys.language);
    vonnCommon::setUiQss(keys.useQss);
    // Only switches on: any other word leaves the store's value alone, so a "no" in the copy does
    // not undo a "yes" taken from an earlier read.
    if (keys.logInTemp.toUpper() == QLatin1String("YES")) {
        vonnCommon::setLogUseSysPath(true);
    }
    vonnCommon::setUiSkinType(skinNumberFor(keys.skinType, keys.logo));
}

// The logo word matters only for red: "Red" with "Kozu" gives kSkinRedLogo, while "blue" with
// "kozu" stays kSkinBlue.
int skinNumberFor(const QString& skinType, const QString& logo) {
    const QString type = skinType.toUpper();
    if (type == QLatin1String("RED")) {
        return logo.toUpper() == QLatin1String("KOZU") ? kSkinRedLogo : kSkinRed;
    }
    return kSkinBlue;
}

bool loadStartupIni(const StartupIniPlaces& places, const UnreadableCopyNotice& notice,
                    DiscoveryIni& out) {
    const QString programMain = QStringLiteral("%1/%2").arg(places.programFolder, kozuScanConfig);
    const QString programScanSet = QStringLiteral("%1/%2").arg(places.programFolder, scanSetDefCfg);
    const QString tempFolder =
        QStringLiteral("%1/%2/").arg(places.tempLocation, QLatin1String(kTempCfgFolderName));
    const QString cfgUse = vonnCommon::getCfgUse();

    // The program folder's paths are stored first as the fallback; the branches below replace them
    // only once a copy has proved usable.
    vonnCommon::setCfgFilePath(programMain);
    vonnCommon::setScanSetParFilePath(programScanSet);

#if KOZU_WINDOWS_BUILD
    const QString tempMain = tempFolder + kozuScanConfig;
    const QString tempScanSet = tempFolder + scanSetDefCfg;
    QString mainInUse = programMain;
    if (cfgUse.toUpper() == QLatin1String("YES")) {
        // A missing copy is due without comparing versions. The existence test is needed because
        // cfgFileNeedCover answers false when it cannot open the copy.
        const bool due = !QFileInfo::exists(tempMain) || cfgFileNeedCover(programMain, tempMain);
        CLIENT_LOG_INFO("use temp config {} copy due {}", utf8(tempFolder), due);
        // Checked separately, since the scan-set copy can be gone while the main copy is still
        // current and not due.
        if (!QFileInfo::exists(tempScanSet)) {
            vonnCommon::copyFileToPath(programScanSet, tempFolder, false);
        }
        // The main ini's Version decides for both files, so a changed scan-set file reaches
        // existing copies only when that number is raised too.
        if (due) {
            vonnCommon::copyFileToPath(programMain, tempFolder, false);
            vonnCommon::copyFileToPath(programScanSet, tempFolder, false);
        }

        // The copy results are not examined above; this test on the file itself decides. If the
        // main copy fails it, both files come from the program folder, even when the scan-set copy
        // is readable.
        if (isUsableFile(tempMain)) {
            mainInUse = tempMain;
            vonnCommon::setCfgFilePath(tempMain);
            if (isUsableFile(tempScanSet)) {
                vonnCommon::setScanSetParFilePath(tempScanSet);
            } else {
                CLIENT_LOG_WARN("temp scan set file {} missing, use {}", utf8(tempScanSet),
                                utf8(programScanSet));
            }
            // This reader is closed at the end of the block, before readMainIni opens the same
            // file again.
            AppConfig copy(tempMain);
            if (copy.iniConfInit(true, false)) {
                applyDisplayKeys(copy);
            }
        } else {
            // The copies cannot be used; the program folder's files can.
            CLIENT_LOG_WARN("not find config file {}, use {}", utf8(tempMain), utf8(programMain));
            // The callback may be empty, and calling an empty std::function would throw.
            if (notice) {
                notice(tempMain);
            }
        }
    }
    return readMainIni(mainInUse, out);
#else
    // The Linux build always uses the program folder's files.
    Q_UNUSED(notice)
    CLIENT_LOG_INFO("temp path is {} use temp config is {}", utf8(tempFolder), utf8(cfgUse));
    return readMainIni(programMain, out);
#endif
}

}  // namespace kozu::scanner
