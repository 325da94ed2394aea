/*
 * Holds the client's settings and session state in one process-wide store behind static accessors.
 * Setters convert Qt texts to standard strings and swap them in under a single mutex; getters
 * build a new Qt text under the same mutex, while flags and numbers are atomics that need no lock.
 * Values that belong together are changed in one hold of the mutex. Logging and disk access are
 * kept outside it, so a slow log sink or file system does not hold up other threads.
 */
#include "common/vonncommon.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/clientlog.h"
#include "common/skinnumbers.h"
#include "common/switchtext.h"
#include "kozuscanconst.h"

namespace {

// The store keeps its texts as standard strings, not as Qt texts: a Qt text
// shares its data between copies and counts them inside the Qt library, so a
// value handed from one thread to another would stay tied to the store. Here
// every getter hands out a new text and every setter takes its own copy, and
// all reads and writes of the stored values happen under the lock, where the
// ThreadSanitizer build can check them.
using Text = std::u16string;
using TextList = std::vector<Text>;

// The UTF-16 units are copied unchanged, so a text comes back from fromStored with the same
// content. The difference between a null and an empty text is not kept: both are stored as an
// empty string.
Text toStored(const QString& text) {
    return text.toStdU16String();
}
QString fromStored(const Text& text) {
    return QString::fromStdU16String(text);
}

// Order and duplicates are kept. The result shares nothing with the Qt vector, so it can be built
// before the lock is taken.
TextList toStored(const QVector<QString>& texts) {
    TextList stored;
    stored.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts) {
        stored.push_back(toStored(text));
    }
    return stored;
}

// The readers call this with the lock held, because it walks the stored list itself.
QVector<QString> fromStored(const TextList& texts) {
    QVector<QString> copy;
    copy.reserve(static_cast<int>(texts.size()));
    for (const Text& text : texts) {
        copy.append(fromStored(text));
    }
    return copy;
}

// Texts and collections share one lock; flags and numbers are atomics.
struct Store {
    // Guards each text, list and map below. It is not recursive: code that holds it must not call
    // readText, writeText, readList or an accessor built on them, or the thread would block on
    // itself.
    std::mutex lock;

    Text strLogFullPath;
    Text strLogName;
    Text devcieName;
    Text devcieInfo;
    Text serverVersion;
    Text devcieMac;
    Text strLanguage;
    Text strUiShowUseQss;
    Text strCfgUse;
    Text strModeType;
    Text strScanSetParFile;
    Text strCfgFilePath;
    Text strAutoShowJpg;
    Text strAutoShowPdf;

    // These six lists start with built-in values, so their getters return something useful before
    // any setter has run. A setter replaces the whole list and does not add to it; setting an
    // empty text therefore removes the built-in value too.
    Text skarn = toStored(DEVICE_NAME_UI_SET_MODEL_SKARN);
    Text pj6MulitiScan = toStored(DEVICE_NAME_PJ6_MODEL_DUPLEX);
    Text tavik = toStored(DEVICE_NAME_MERROW_MODEL_DUPLEX);
    Text gq = toStored(DEVICE_NAME_GQ_MODEL_DUPLEX);
    Text tavikUsb = toStored(DEVICE_NAME_MERROW_WIN_USB);
    Text tavikUsbMultiScan = toStored(DEVICE_NAME_MERROW_USB_MULTI_SCAN);

    TextList vecManualDevices;
    TextList vecScanFilePaths;
    TextList vecScanJpegFiles;

#if KOZU_WINDOWS_BUILD
    Text strQueryRequest;
    Text strOriSizeNewType;
    Text strOriSizeNewTypeDuplex;
    Text strOriSizeNewDevices;
    Text strOriSizeNewDevicesDuplex;
    Text strOriSizeNewUsbs;
    Text strOriSizeNewUsbsDuplex;
    Text strOriFileFormatNew;
    Text strOriFileFormatNewColor;
    Text strColorDevices;
    std::map<Text, Text> mapLinuxUsbIds;
    std::atomic<bool> isIDScan{false};
#endif

    // Atomics make each flag or number whole on its own, but give no common snapshot of several of
    // them.
    std::atomic<bool> isHaveLogs{false};
    std::atomic<bool> isManualAddDevice{false};
    std::atomic<bool> isTestMode{false};
    std::atomic<bool> isLogUseSysPath{false};
    std::atomic<bool> isShowAllDevice{false};
    std::atomic<bool> bIsSuportDpi1200{false};
    // The one flag that starts as true: getDeviceSleepState reports true until setDeviceSleepState
    // is called.
    std::atomic<bool> isFakeSleep{true};
    std::atomic<int> iUiSkinType{kozu::scanner::kSkinRedLogo};
    std::atomic<int> pcWidth{0};
    std::atomic<int> pcHeight{0};
};

// The store is built on the first call, which the language makes thread-safe for a local static.
// Code that runs during static initialisation can therefore use the accessors too.
Store& store() {
    static Store instance;
    return instance;
}

using TextMember = Text Store::*;

// The member pointer picks the text, so one function serves all text getters. The Qt copy is
// complete before the guard is released, and the caller's later use of it needs no lock.
QString readText(TextMember member) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    return fromStored(s.*member);
}

void writeText(TextMember member, const QString& value) {
    // Converted before locking, so that the allocation and copying happen outside the lock. After
    // the swap this variable holds the old text; being declared before the guard, it is destroyed
    // after the guard and so freed with the lock released.
    Text stored = toStored(value);
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    (s.*member).swap(stored);
}

QVector<QString> readList(TextList Store::*member) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    return fromStored(s.*member);
}

bool isJpegSuffix(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg");
}

}  // namespace

vonnCommon::vonnCommon() : QObject(nullptr) {}

QString vonnCommon::getExeVersion() {
    return strVersion;
}

// --- Logging ----------------------------------------------------------------

void vonnCommon::setLogs(bool on) {
    if (on) {
        // One-way for the life of the process: after setLogs(true), a later setLogs(false) still
        // leaves isNeedLogs returning true.
        store().isHaveLogs = true;
    }
}
bool vonnCommon::isNeedLogs() {
    return store().isHaveLogs;
}

void vonnCommon::setLogPath(QString fullPath, QString name) {
    Text storedPath = toStored(fullPath);
    Text storedName = toStored(name);
    Store& s = store();
    // One hold of the lock covers both swaps, so no other access to the store falls between them.
    // getLogPath and getLogName each take the lock separately.
    std::lock_guard<std::mutex> guard(s.lock);
    s.strLogFullPath.swap(storedPath);
    s.strLogName.swap(storedName);
}
QString vonnCommon::getLogPath() {
    return readText(&Store::strLogFullPath);
}
QString vonnCommon::getLogName() {
    return readText(&Store::strLogName);
}

void vonnCommon::setLogUseSysPath(bool use) {
    store().isLogUseSysPath = use;
}
bool vonnCommon::getLogUseSysPath() {
    return store().isLogUseSysPath;
}

// --- Device -------------------------------------------------------------------

void vonnCommon::setDeviceInfo(QString info) {
    CLIENT_LOG_INFO("setDeviceInfo is {}", info.toStdString());
    // Empty parts are kept and counted: ";;" has three parts and is accepted with an empty name,
    // while an empty info has one part and is turned away, leaving the earlier info and name in
    // place.
    const QStringList parts = info.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 3) {
        CLIENT_LOG_INFO("setDeviceInfo split fail");
        return;
    }
    QString name = parts.at(1);
    // A name with two or more dots loses its last dot and what follows: "A.20.local" splits into
    // three and becomes "A.20". "A.20" splits into two and stays whole.
    if (name.split(QLatin1Char('.')).size() > 2) {
        name = name.left(name.lastIndexOf(QLatin1Char('.')));
    }
    {
        // Info and name change together, so no reader sees one without the other.
        Text storedInfo = toStored(info);
        // The shortened name is stored, while the info keeps the full one, so the two can differ
        // for the same device.
        Text storedName = toStored(name);
        Store& s = store();
        std::lock_guard<std::mutex> guard(s.lock);
        s.devcieInfo.swap(storedInfo);
        s.devcieName.swap(storedName);
    }
    CLIENT_LOG_INFO("setDeviceName is {}", name.toStdString());
}
QString vonnCommon::getDeviceInfo() {
    return readText(&Store::devcieInfo);
}

void vonnCommon::setDeviceName(QString name) {
    CLIENT_LOG_INFO("setDeviceName is {}", name.toStdString());
    // Replaces the name alone and leaves the device info as it was. A later setDeviceInfo with
    // three parts overwrites this name again.
    writeText(&Store::devcieName, name);
}
QString vonnCommon::getDeviceName() {
    return readText(&Store::devcieName);
}

void vonnCommon::setShowServerVersion(QString version) {
    writeText(&Store::serverVersion, version);
}
QString vonnCommon::getServerVersion() {
    return readText(&Store::serverVersion);
}

void vonnCommon::setDeviceIsManual(bool manual) {
    store().isManualAddDevice = manual;
    CLIENT_LOG_INFO("isManualAddDevice is {}", manual);
}
bool vonnCommon::getDeviceIsManual() {
    return store().isManualAddDevice;
}

void vonnCommon::setDeviceDstMac(QString mac) {
    writeText(&Store::devcieMac, mac);
}
QString vonnCommon::getDeviceDstMac() {
    return readText(&Store::devcieMac);
}

void vonnCommon::setDeviceTestMode(QString yesText) {
    // "yes", "Yes" and "YES" switch it on; any other text, an empty one included, switches it off.
    store().isTestMode = kozu::scanner::isYesText(yesText);
}
bool vonnCommon::getDeviceIsTestMode() {
    return store().isTestMode;
}

void vonnCommon::setScanModeType(QString modeType) {
    CLIENT_LOG_INFO("strScanModeType is {}", modeType.toStdString());
    writeText(&Store::strModeType, modeType);
}
QString vonnCommon::getDeviceModeType() {
    return readText(&Store::strModeType);
}

void vonnCommon::setDeviceSleepState(QString yesText) {
    CLIENT_LOG_INFO("SleepState is {}", yesText.toStdString());
    // An empty or unknown text means false here, although the flag starts as true. Passing on a
    // missing setting therefore differs from not calling the setter.
    store().isFakeSleep = kozu::scanner::isYesText(yesText);
}
bool vonnCommon::getDeviceSleepState() {
    // Read once into a local, so the logged value is the returned one even if another thread
    // changes the flag in between.
    const bool sleep = store().isFakeSleep;
    CLIENT_LOG_INFO("GetDeviceSleepState is {}", sleep);
    return sleep;
}

// --- Display and behaviour ------------------------------------------------------

void vonnCommon::setLanguageShow(QString language) {
    // The fallback is applied on storing, not on reading: getLanguageShow still returns an empty
    // text until this setter has run once.
    writeText(&Store::strLanguage, language.isEmpty() ? IS_CHINESE_SHOW : language);
}
QString vonnCommon::getLanguageShow() {
    return readText(&Store::strLanguage);
}

void vonnCommon::setUiQss(QString useQss) {
    writeText(&Store::strUiShowUseQss, useQss);
}
QString vonnCommon::getUiQss() {
    return readText(&Store::strUiShowUseQss);
}

void vonnCommon::setUiSkinType(int skin) {
    // The number is stored without a range check, so readers have to cope with values other than
    // the three skin numbers.
    store().iUiSkinType = skin;
    qDebug() << "skin is " << skin;
}
int vonnCommon::getUiSkinType() {
    return store().iUiSkinType;
}

void vonnCommon::setCfgUse(QString use) {
    // Kept as the text that was given, unlike the switches that pass through isYesText. Whoever
    // reads it has to interpret the text; the same holds for the automatic JPEG and PDF display
    // settings below.
    writeText(&Store::strCfgUse, use);
}
QString vonnCommon::getCfgUse() {
    return readText(&Store::strCfgUse);
}

void vonnCommon::setShowAllDevices(QString yesText) {
    store().isShowAllDevice = kozu::scanner::isYesText(yesText);
}
bool vonnCommon::getShowAllDevices() {
    return store().isShowAllDevice;
}

void vonnCommon::setPcWidth(int width) {
    // Width and height are separate atomics, both 0 until set, so a reader should expect 0 and may
    // meet a new width beside an old height.
    store().pcWidth = width;
}
int vonnCommon::getPcWidth() {
    return store().pcWidth;
}
void vonnCommon::setPcHeight(int height) {
    store().pcHeight = height;
}
int vonnCommon::getPcHeight() {
    return store().pcHeight;
}

void vonnCommon::setAutoShowJpg(QString show) {
    writeText(&Store::strAutoShowJpg, show);
}
QString vonnCommon::getAutoShowJpg() {
    return readText(&Store::strAutoShowJpg);
}
void vonnCommon::setAutoShowPdf(QString show) {
    writeText(&Store::strAutoShowPdf, show);
}
QString vonnCommon::getAutoShowPdf() {
    return readText(&Store::strAutoShowPdf);
}

void vonnCommon::setIsSuportDpi1200(QString yesText) {
    store().bIsSuportDpi1200 = kozu::scanner::isYesText(yesText);
}
bool vonnCommon::getIsSuportDpi1200() {
    return store().bIsSuportDpi1200;
}

// --- Ini files in use -------------------------------------------------------------

void vonnCommon::setScanSetParFilePath(QString path) {
    CLIENT_LOG_INFO("scan cfg path is {}", path.toStdString());
    writeText(&Store::strScanSetParFile, path);
}
QString vonnCommon::getScanSetParFilePath() {
    return readText(&Store::strScanSetParFile);
}

void vonnCommon::setCfgFilePath(QString path) {
    CLIENT_LOG_INFO("set scan cfg path is {}", path.toStdString());
    writeText(&Store::strCfgFilePath, path);
}
QString vonnCommon::getCfgFilePath() {
    // One copy serves both the log line and the result. The lock is already released when the line
    // is written.
    const QString path = readText(&Store::strCfgFilePath);
    CLIENT_LOG_INFO("get scan cfg path is {}", path.toStdString());
    return path;
}

// --- Model-family lists -------------------------------------------------------------

void vonnCommon::setSkarn(QString models) {
    writeText(&Store::skarn, models);
}
QString vonnCommon::getSkarn() {
    return readText(&Store::skarn);
}
void vonnCommon::setPj6MulitiScan(QString models) {
    writeText(&Store::pj6MulitiScan, models);
}
QString vonnCommon::getPj6MulitiScan() {
    return readText(&Store::pj6MulitiScan);
}
void vonnCommon::setTavik(QString models) {
    writeText(&Store::tavik, models);
}
QString vonnCommon::getTavik() {
    return readText(&Store::tavik);
}
void vonnCommon::setGq(QString models) {
    CLIENT_LOG_INFO("gq device is {}", models.toStdString());
    writeText(&Store::gq, models);
}
QString vonnCommon::getGq() {
    return readText(&Store::gq);
}
void vonnCommon::setTavikUsb(QString ids) {
    writeText(&Store::tavikUsb, ids);
}
QString vonnCommon::getTavikUsb() {
    return readText(&Store::tavikUsb);
}
void vonnCommon::setTavikUsbMultiScan(QString ids) {
    writeText(&Store::tavikUsbMultiScan, ids);
}
QString vonnCommon::getTavikUsbMultiScan() {
    return readText(&Store::tavikUsbMultiScan);
}

// --- Collections ------------------------------------------------------------------------

void vonnCommon::saveManualDevice(QString deviceInfo) {
    CLIENT_LOG_WARN("save manual device is {}", deviceInfo.toStdString());
    Text stored = toStored(deviceInfo);
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    // Appended without a look for duplicates: saving the same device twice gives two entries, in
    // the order of the calls.
    s.vecManualDevices.push_back(std::move(stored));
}

void vonnCommon::clearManualDevices() {
    // Takes over the old entries in the swap. Declared before the guard, it outlives it, so the
    // texts are freed after the lock is released.
    TextList old;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    s.vecManualDevices.swap(old);
}

QVector<QString> vonnCommon::getManualDevices() {
    return readList(&Store::vecManualDevices);
}

void vonnCommon::saveScanFilePath(QVector<QString> files) {
    QVector<QString> jpegs;
    for (const QString& file : qAsConst(files)) {
        if (isJpegSuffix(file)) {
            jpegs.append(file);
        }
    }
    TextList storedFiles = toStored(files);
    TextList storedJpegs = toStored(jpegs);
    {
        Store& s = store();
        // Both lists grow in one hold of the lock, so clearScanFilePath takes either all of this
        // batch or none of it.
        std::lock_guard<std::mutex> guard(s.lock);
        s.vecScanFilePaths.insert(s.vecScanFilePaths.end(), storedFiles.begin(), storedFiles.end());
        s.vecScanJpegFiles.insert(s.vecScanJpegFiles.end(), storedJpegs.begin(), storedJpegs.end());
    }
    // The Windows build reports each JPEG it keeps; the Linux build is silent.
    if (KOZU_WINDOWS_BUILD) {
        // The condition above is an ordinary if, so this loop is compiled in both builds and the
        // macro must expand to a value, not merely be defined.
        for (const QString& file : qAsConst(jpegs)) {
            CLIENT_LOG_WARN("scan jpg push {}", file.toStdString());
        }
    }
}

QVector<QString> vonnCommon::getScanFilePaths() {
    return readList(&Store::vecScanFilePaths);
}
QVector<QString> vonnCommon::getScanJpgFiles() {
    return readList(&Store::vecScanJpegFiles);
}

// Only the files in the JPEG list are deleted from disk. Other files, such as PDFs, are dropped
// from the path list and stay where they are.
void vonnCommon::clearScanFilePath() {
    CLIENT_LOG_INFO("clear scan pics");
    TextList jpegs;
    TextList all;
    {
        Store& s = store();
        std::lock_guard<std::mutex> guard(s.lock);
        // The swaps empty both stored lists at once and leave this call as the sole holder of the
        // old entries. Files saved by another thread from here on go into the new lists and are
        // not touched by the loop below.
        s.vecScanJpegFiles.swap(jpegs);
        s.vecScanFilePaths.swap(all);
    }
    for (const Text& file : jpegs) {
        // Deletion runs without the lock, so slow disk work does not block the other accessors. A
        // file that is already gone only makes remove return false, and the loop goes on.
        QFile::remove(fromStored(file));
    }
}

#if KOZU_WINDOWS_BUILD

void vonnCommon::setIsIDScan(QString yesText) {
    CLIENT_LOG_INFO("id scan is {}", yesText.toStdString());
    // The flag is only stored here; saveIDScanFilePath does not consult it, so its caller decides
    // when sides are to be joined.
    store().isIDScan = kozu::scanner::isYesText(yesText);
}
bool vonnCommon::getIsIDScan() {
    return store().isIDScan;
}

void vonnCommon::setQueryRequest(QString query) {
    writeText(&Store::strQueryRequest, query);
}
QString vonnCommon::getQueryRequest() {
    return readText(&Store::strQueryRequest);
}

void vonnCommon::setIsPushScan(QString pushScan) {
    CLIENT_LOG_INFO("push scan is {}", pushScan.toStdString());
}

// With a, b, c in the JPEG list, an existing joined picture d leaves a, d; if d does not exist,
// only a is left. With fewer than two entries nothing changes. The two sides are taken off the
// JPEG list alone: their files stay on disk and their entries stay in the path list.
void vonnCommon::saveIDScanFilePath(QString joined) {
    // Checked before the lock is taken, to keep disk access out of it. The answer is used for both
    // the list and the log, so the two agree.
    const bool joinedExists = QFileInfo::exists(joined);
    Text storedJoined = toStored(joined);
    bool replaced = false;
    {
        Store& s = store();
        std::lock_guard<std::mutex> guard(s.lock);
        // The size is unsigned, so subtracting 2 from a shorter list would wrap round to a huge
        // number; this test has to come first.
        if (s.vecScanJpegFiles.size() >= 2) {
            s.vecScanJpegFiles.resize(s.vecScanJpegFiles.size() - 2);
            if (joinedExists) {
                s.vecScanJpegFiles.push_back(std::move(storedJoined));
            }
            // Carries the outcome out of the locked block, so that the log lines below are written
            // with the lock released.
            replaced = true;
        }
    }
    if (!replaced) {
        CLIENT_LOG_WARN("id scan not ok return");
        return;
    }
    CLIENT_LOG_WARN("id scan do remove two src scan jpg file");
    if (joinedExists) {
        CLIENT_LOG_WARN("id scan save scan jpg file {}", joined.toStdString());
    } else {
        CLIENT_LOG_WARN("id scan fail jpg not find in {}", joined.toStdString());
    }
}

void vonnCommon::setOriSizeNewType(QString sizes) {
    // This text and the ones down to the colour devices have no built-in value, unlike the
    // model-family lists: an empty result means that nothing, or an empty text, was set.
    writeText(&Store::strOriSizeNewType, sizes);
}
QString vonnCommon::getOriSizeNewType() {
    return readText(&Store::strOriSizeNewType);
}
void vonnCommon::setOriSizeNewTypeDuplex(QString sizes) {
    writeText(&Store::strOriSizeNewTypeDuplex, sizes);
}
QString vonnCommon::getOriSizeNewTypeDuplex() {
    return readText(&Store::strOriSizeNewTypeDuplex);
}
void vonnCommon::setOriSizeNewDevices(QString devices) {
    writeText(&Store::strOriSizeNewDevices, devices);
}
QString vonnCommon::getOriSizeNewDevices() {
    return readText(&Store::strOriSizeNewDevices);
}
void vonnCommon::setOriSizeNewDevicesDuplex(QString devices) {
    writeText(&Store::strOriSizeNewDevicesDuplex, devices);
}
QString vonnCommon::getOriSizeNewDevicesDuplex() {
    return readText(&Store::strOriSizeNewDevicesDuplex);
}
void vonnCommon::setOriSizeNewUsbs(QString usbs) {
    writeText(&Store::strOriSizeNewUsbs, usbs);
}
QString vonnCommon::getOriSizeNewUsbs() {
    return readText(&Store::strOriSizeNewUsbs);
}
void vonnCommon::setOriSizeNewUsbsDuplex(QString usbs) {
    writeText(&Store::strOriSizeNewUsbsDuplex, usbs);
}
QString vonnCommon::getOriSizeNewUsbsDuplex() {
    return readText(&Store::strOriSizeNewUsbsDuplex);
}
void vonnCommon::setOriFileFormatNew(QString formats) {
    writeText(&Store::strOriFileFormatNew, formats);
}
QString vonnCommon::getOriFileFormatNew() {
    return readText(&Store::strOriFileFormatNew);
}
void vonnCommon::setOriFileFormatNewColor(QString formats) {
    writeText(&Store::strOriFileFormatNewColor, formats);
}
QString vonnCommon::getOriFileFormatNewColor() {
    return readText(&Store::strOriFileFormatNewColor);
}
void vonnCommon::setColorDevices(QString devices) {
    writeText(&Store::strColorDevices, devices);
}
QString vonnCommon::getColorDevices() {
    return readText(&Store::strColorDevices);
}

void vonnCommon::setLinuxUsbVid(QString vid) {
    Q_UNUSED(vid)
}
void vonnCommon::setLinuxUsbPids(QString pids) {
    Q_UNUSED(pids)
}

void vonnCommon::setLinuxUsbIdMap(QMap<QString, QString> ids) {
    // The new map is built in full before the lock is taken and then swapped in, so a reader gets
    // either the old ids or the new ones, not a mixture. Ids missing from the new map are gone;
    // nothing is merged.
    std::map<Text, Text> stored;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        stored.emplace(toStored(it.key()), toStored(it.value()));
    }
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    s.mapLinuxUsbIds.swap(stored);
}

QMap<QString, QString> vonnCommon::getLinuxUsbIdMap() {
    QMap<QString, QString> copy;
    Store& s = store();
    // Held for the whole loop, since a swap by setLinuxUsbIdMap would otherwise replace the
    // entries being walked.
    std::lock_guard<std::mutex> guard(s.lock);
    for (const auto& entry : s.mapLinuxUsbIds) {
        copy.insert(fromStored(entry.first), fromStored(entry.second));
    }
    return copy;
}

#endif  // KOZU_WINDOWS_BUILD
