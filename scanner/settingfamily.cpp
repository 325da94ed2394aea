/*
 * Turns a device-info string, device names and joined model lists into the answers that settings
 * code branches on: connection type and USB id, model membership, file formats and the 1200 dpi
 * offer. The functions keep no state and take what they need as arguments, so no order of calls is
 * required. connectionOf splits the string at semicolons, chooses a helper by the first field and
 * lets it build the id from the third. Input that cannot be parsed yields an empty id or the
 * default list and a log line.
 */
#include "settingfamily.h"

#include "common/clientlog.h"
#include "kozuscanconst.h"

namespace kozu::scanner::devicefamily {
namespace {

constexpr QChar kFieldSeparator(';');
// Counted from zero: in "type;x;address" the address is the third field.
constexpr int kAddressField = 2;

// "VID_%1&PID_%2" from a libusb address "vid&pid".
QString libusbVidPid(const QStringList& fields) {
    // value() gives an empty string when the field is absent, where at() would be out of range.
    const QString address = fields.value(kAddressField);
    if (address.isEmpty()) {
        CLIENT_LOG_WARN("linux usb vid pid is null");
        return QString();
    }
    const QStringList ids = address.split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (ids.size() < 2) {
        CLIENT_LOG_WARN("linux usb vid pid is null");
        return QString();
    }
    // "1234&abcd" becomes "VID_1234&PID_abcd": the prefixes are upper case but the digits keep
    // their case, so comparisons have to settle the case themselves.
    return QStringLiteral("VID_%1&PID_%2").arg(ids.at(0), ids.at(1));
}

// The "vid_x&pid_y" piece of a WinUSB device path, as written in the path.
QString winUsbVidPid(const QString& deviceInfo, const QStringList& fields) {
    if (!deviceInfo.contains(QLatin1Char('#'))) {
        CLIENT_LOG_WARN("win usb deviceInfo {} not have vid pid ", deviceInfo.toStdString());
        return QString();
    }
    const QString path = fields.value(kAddressField);
    if (path.isEmpty()) {
        CLIENT_LOG_WARN("win usb vid pid is null");
        return QString();
    }
    const QStringList pieces = path.split(QLatin1Char('#'), Qt::KeepEmptyParts);
    const QStringList ids = pieces.value(1).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    QString vidPid;
    if (ids.size() >= 2) {
        vidPid = ids.at(0) + QLatin1Char('&') + ids.at(1);
    } else {
        CLIENT_LOG_INFO("get device type fail");
    }
    CLIENT_LOG_INFO("win usb vid pid is {}", vidPid.toStdString());
    return vidPid;
}

}  // namespace

Connection connectionOf(const QString& deviceInfo) {
    Connection connection;
    const QStringList fields = deviceInfo.split(kFieldSeparator, Qt::KeepEmptyParts);
    connection.connectType = fields.value(0);
#if KOZU_WINDOWS_BUILD
    if (deviceInfo.isEmpty()) {
        CLIENT_LOG_WARN("not conncet ret");
        connection.connectType = NOT_DEVICE_CONNECT;
    }
#endif
    // A reference, bound after the empty-input case has replaced the type, so the branches see the
    // final word. Types without a branch of their own keep an empty usbVidPid.
    const QString& word = connection.connectType;
    if (word == LINUX_USB_CONNECT_BY_LIBUSB) {
        connection.usbVidPid = libusbVidPid(fields);
        CLIENT_LOG_INFO("linux usb vid pid is {}", connection.usbVidPid.toStdString());
    } else if (word == WIN_USB_CONNECT || word == WIN_USB_HANDLE_CONNECT) {
        connection.usbVidPid = winUsbVidPid(deviceInfo, fields);
    }
#if KOZU_WINDOWS_BUILD
    else if (word == NOT_DEVICE_CONNECT) {
        CLIENT_LOG_WARN("not conncet usb info is empty");
    } else {
        CLIENT_LOG_WARN("others usb info is empty");
    }
#endif
    return connection;
}

bool listNamesDevice(const QString& joinedList, const QString& name) {
    // contains() is true for an empty string, so an empty name must be ruled out first. This is a
    // substring test: "AB1" is also found in a list holding "AB10".
    return !name.isEmpty() && joinedList.contains(name);
}

bool isSingleScanName(const QString& deviceName, const QString& singleScanModels) {
    if (deviceName.isEmpty()) {
        CLIENT_LOG_INFO("get name is empty");
        return false;
    }
    // A single character would be found in almost any model list. Windows builds refuse it;
    // elsewhere it goes on to the lookup.
    if (deviceName.size() == 1) {
        CLIENT_LOG_INFO("get name {} is invalid ", deviceName.toStdString());
#if KOZU_WINDOWS_BUILD
        return false;
#endif
    }
    if (!singleScanModels.contains(deviceName)) {
        return false;
    }
    CLIENT_LOG_INFO("is skarn type devices");
    return true;
}

bool showsColorTips(const QString& deviceName, bool showAllDevices) {
    // showAllDevices overrides the name: when it is set, no device shows the tips.
    if (showAllDevices) {
        return false;
    }
    const QString upper = deviceName.toUpper();
    return upper.contains(QLatin1String("PK")) || upper.contains(QLatin1String("PV"));
}

#if KOZU_WINDOWS_BUILD
QStringList commonFormatTokens(const QString& deviceName, const QString& standardList,
                               const QString& colorList, const QString& colorDevices) {
    CLIENT_LOG_WARN("set ui check device name is {}", deviceName.toStdString());
    QString list = standardList;
    if (listNamesDevice(colorDevices, deviceName)) {
        CLIENT_LOG_WARN("is color a3 device");
        list = colorList;
    }
    if (list.isEmpty()) {
        CLIENT_LOG_WARN("file format is empty use defult");
        list = QString::fromLatin1(kDefaultFormatList);
    }
    CLIENT_LOG_WARN("use new ori strFileFormat is {}", list.toStdString());
    QStringList parts = list.split(QLatin1Char('%'), Qt::KeepEmptyParts);
    // Parts are counted before empty ones are dropped: "pdf" has one part and falls back to the
    // default, while "pdf%" has two and yields the single token "pdf".
    if (parts.size() < 2) {
        list = QString::fromLatin1(kDefaultFormatList);
        CLIENT_LOG_INFO("ori FileFormat default {}", list.toStdString());
        parts = list.split(QLatin1Char('%'), Qt::KeepEmptyParts);
    }
    QStringList tokens;
    for (const QString& part : qAsConst(parts)) {
        CLIENT_LOG_INFO("add ori FileFormat is {}", part.toStdString());
        if (!part.isEmpty()) {
            tokens << part;
        }
    }
    return tokens;
}
#endif

Dpi1200 dpi1200For(bool switchOn, int osType) {
    // The switch is tested first, so a device without it gets NotOffered even on the system that
    // has its own result below.
    if (!switchOn) {
        return Dpi1200::NotOffered;
    }
#if KOZU_WINDOWS_BUILD
    if (osType == kOsWindows7x32) {
        return Dpi1200::SwitchedOffWin7;
    }
#else
    Q_UNUSED(osType)
#endif
    return Dpi1200::Offered;
}

// Refuses whatever could lead to another folder: "sub/a" and "a..b" fail, while "scan.1" and an
// empty prefix pass.
bool isSafePicNamePrefix(const QString& prefix) {
    return !prefix.contains(QLatin1Char('/')) && !prefix.contains(QLatin1Char('\\')) &&
           !prefix.contains(QLatin1String(".."));
}

}  // namespace kozu::scanner::devicefamily
