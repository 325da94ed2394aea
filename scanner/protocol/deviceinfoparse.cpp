/*
 * Turns the text that describes a device into settings. The fields from splitDeviceInfo feed
 * parseDeviceFields, which fills a ParsedDevice and settles the type by name for a network device
 * and by USB id for the rest. The type functions take the current type and hand it back when
 * nothing matches, so calls can be chained and a later match wins. The other functions work on
 * single strings and lists. No state is kept between calls; apart from the log, the work shows
 * only in the results.
 */
#include "protocol/deviceinfoparse.h"

#include <QStringList>

#include "common/clientlog.h"
#include "common/vonncommon.h"

namespace kozu::scanner {

namespace {

const QString kMakerWord = QStringLiteral("Norvale");
const QString kNetWord = QStringLiteral("net");
const QString kLibusbWord = QStringLiteral("linuxUsbKozu");

QString prefixed(const QString& name) {
    return QStringLiteral("Norvale.%1").arg(name);
}

bool isRluOrRha(const QString& upperName) {
    return upperName.contains(QLatin1String("RLU")) || upperName.contains(QLatin1String("RHA"));
}

// Field n of a split, empty when the split has fewer parts.
QString part(const QStringList& parts, int n) {
    // The size is checked first because at() must not be given an index past the end.
    return n < parts.size() ? parts.at(n) : QString();
}

// "A&B" of the first two '&'-parts, upper-cased; empty with fewer parts.
QString usbIdOf(const QString& text, const QString& vidLead, const QString& pidLead) {
    // Empty parts are kept, so "&0275" still counts as two parts. Parts after the second are
    // dropped.
    const QStringList parts = text.split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (parts.size() < 2) {
        CLIENT_LOG_INFO("get device type fail");
        return QString();
    }
    // The USB lists are searched with case, so the id is brought to upper case: "206d&0275" with
    // the leads "VID_" and "PID_" gives "VID_206D&PID_0275".
    return (vidLead + parts.at(0) + QLatin1Char('&') + pidLead + parts.at(1)).toUpper();
}

}  // namespace

DeviceInfoFields splitDeviceInfo(const QString& deviceInfo) {
    // Keeping empty parts holds each field at its position: in "net;;x" the second field is empty
    // and "x" stays the third.
    const QStringList parts = deviceInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    return {part(parts, 0), part(parts, 1), part(parts, 2)};
}

QString usbIdFromDevicePath(const QString& devicePath) {
    // Part 1 of "prefix#vid_206d&pid_0295#instance#{guid}" is "vid_206d&pid_0295". It brings its
    // own "vid_" and "pid_", so the leads are empty. Without a '#' the part is empty, and usbIdOf
    // then returns an empty id.
    const QString idPart = part(devicePath.split(QLatin1Char('#'), Qt::KeepEmptyParts), 1);
    return usbIdOf(idPart, QString(), QString());
}

QString usbIdFromVidPid(const QString& vidPid) {
    return usbIdOf(vidPid, QStringLiteral("VID_"), QStringLiteral("PID_"));
}

int tavikTypeByName(const ModelFamilyLists& lists, const QString& name, int current) {
    // The multi-scan list is asked only after the Tavik list has matched; a name found in the
    // multi-scan list alone keeps the current type.
    if (!vonnCommon::checkIsRightDevice(lists.tavik, name)) {
        return current;
    }
    if (vonnCommon::checkIsRightDevice(lists.tavikMultiScan, name)) {
        return kDeviceTypeTavikMultiScan;
    }
    return kDeviceTypeTavik;
}

int tavikTypeByUsbId(const ModelFamilyLists& lists, const QString& usbId, int current) {
    // The empty test is needed because a string contains the empty string: an id that could not be
    // formed would otherwise match the list.
    if (usbId.isEmpty() || !lists.tavikUsb.contains(usbId)) {
        return current;
    }
    CLIENT_LOG_INFO("is tavik win usb device");
    if (lists.tavikUsbMultiScan.contains(usbId)) {
        CLIENT_LOG_INFO("is tavik multi scan win usb device");
        return kDeviceTypeTavikMultiScan;
    }
    return kDeviceTypeTavik;
}

int gqType(const QString& gqList, const QString& modelType, const QString& deviceName,
           int current) {
    CLIENT_LOG_INFO("check devicename is gq device?");
    // An empty name would match as a substring of the list, so it ends the test here, before the
    // model type is tried.
    if (deviceName.isEmpty()) {
#if KOZU_WINDOWS_BUILD
        CLIENT_LOG_INFO("devicename empty return");
#endif
        return current;
    }
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("gq is {}", gqList.toStdString());
    CLIENT_LOG_INFO("strModeTypeTemp is {}", modelType.toStdString());
    CLIENT_LOG_INFO("strName is {}", deviceName.toStdString());
#endif
    if (gqList.contains(deviceName)) {
        CLIENT_LOG_INFO("devicename is gq type");
        return kDeviceTypeGq;
    }
    // The same holds for the model type: empty, it would make the device a GQ one.
    if (modelType.isEmpty()) {
        return current;
    }
    if (gqList.contains(modelType)) {
#if KOZU_WINDOWS_BUILD
        CLIENT_LOG_INFO("check modetype is gq");
#else
        CLIENT_LOG_INFO("check modetype and is gq");
#endif
        return kDeviceTypeGq;
    }
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("check modetype not gq");
#endif
    return current;
}

void parseDeviceFields(const DeviceInfoFields& fields, const ModelFamilyLists& lists,
                       bool noDeviceWord, ParsedDevice& device) {
    if (fields.connectType == kNetWord) {
        device.usbOrNetAddrInfo = fields.third;
        device.deviceNameLocal = fields.second;
        const QStringList nameParts = device.deviceNameLocal.split(QLatin1Char('.'));
        // A name without a dot leaves strDeviceModel as the caller set it.
        if (nameParts.size() >= 2) {
            device.strDeviceModel = nameParts.at(1);
        }
        CLIENT_LOG_INFO("deviceNameLocal is {} usbOrNetAddrInfo {}",
                        device.deviceNameLocal.toStdString(),
                        device.usbOrNetAddrInfo.toStdString());
        device.deviceType = tavikTypeByName(lists, device.deviceNameLocal, device.deviceType);
        return;
    }
    // Tested after the network case, so the flag has no effect on "net". The device keeps the
    // values it came in with.
    if (noDeviceWord) {
        CLIENT_LOG_WARN("not conncet");
        return;
    }
    device.usbOrNetAddrInfo = fields.second;
    device.usbName = fields.third;
    // The third field is a vid&pid text for the libusb word and a device path for the other words.
    // If no id can be formed, tavikTypeByUsbId leaves the type as it is.
    const QString usbId = fields.connectType == kLibusbWord ? usbIdFromVidPid(device.usbName)
                                                            : usbIdFromDevicePath(device.usbName);
    device.deviceType = tavikTypeByUsbId(lists, usbId, device.deviceType);
}

int sendTypeFor(const QString& deviceInfo, const QString& safeDeviceList) {
    const QStringList parts = deviceInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // All three fields must be there although only the second is read: "net;name" gives the plain
    // type.
    if (parts.size() < 3) {
        CLIENT_LOG_INFO("check is safe device fail");
        return kSendTypePlain;
    }
    const QString& name = parts.at(1);
    return !name.isEmpty() && safeDeviceList.contains(name) ? kSendTypeInverted : kSendTypePlain;
}

QString withMakerPrefix(const QString& name) {
    // This test minds the case, unlike the GJ, RLU and RHA tests below, which look at an
    // upper-cased copy. The name returned keeps its own case: "gj1" stays "gj1", and "gj1rlu"
    // becomes "Norvale.gj1rlu".
    if (name.contains(kMakerWord)) {
        return name;
    }
    const QString upper = name.toUpper();
    if (!upper.contains(QLatin1String("GJ"))) {
        CLIENT_LOG_INFO("get config device set norvalee prefix");
        return prefixed(name);
    }
    CLIENT_LOG_INFO("gj device check");
    if (!isRluOrRha(upper)) {
        CLIENT_LOG_INFO("gj device not set norvalee");
        return name;
    }
    CLIENT_LOG_INFO("RHA RLU device name have gj need add pre Norvale.");
    const QString withPrefix = prefixed(name);
    CLIENT_LOG_INFO("add Norvale. then device name is {}", withPrefix.toStdString());
    return withPrefix;
}

// Asks about GJ before the maker's word, yet gives the same name as withMakerPrefix for every
// input; only the log lines differ. A change to the rule belongs in both.
QString withMakerPrefixManual(const QString& name) {
    const QString upper = name.toUpper();
    if (upper.contains(QLatin1String("GJ"))) {
        CLIENT_LOG_INFO("gj device check");
        if (!isRluOrRha(upper)) {
            CLIENT_LOG_INFO("gj device not set norvalee");
            return name;
        }
        CLIENT_LOG_INFO("RHA RLU device name have gj need add pre Norvale.");
        // A name that already holds the maker's word does not get it twice.
        return name.contains(kMakerWord) ? name : prefixed(name);
    }
    if (!name.contains(kMakerWord)) {
        CLIENT_LOG_INFO("not Norvale. pre add it");
        return prefixed(name);
    }
    return name;
}

QString clientTagFor(const QString& hostName, const QString& version) {
    if (hostName.isEmpty() || version.isEmpty()) {
        return QString();
    }
    return hostName + QStringLiteral("@vonn_") + version;
}

QString lastDeviceEntry(const QString& storedEntry, const QString& name) {
    const QStringList parts = storedEntry.split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (parts.size() < 2) {
        return QString();
    }
    // With the stored entry "old&addr" and the name "new" this gives "new&addr"; parts after the
    // second are lost. Both values go into one arg() call, so a "%2" inside the name is not
    // replaced.
    return QStringLiteral("%1&%2").arg(name, parts.at(1));
}

}  // namespace kozu::scanner
