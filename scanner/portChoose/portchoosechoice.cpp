/*
 * Turns what the user picks or types, and what a search finds, into stored settings and display
 * texts, without touching a window. A typed address passes judgeManualAddress before it is pinged,
 * and manualDeviceString then wraps it in the same semicolon-separated form that found devices
 * have. That form is what usbProductId and chooserEntryText take apart again, so field order
 * matters to both sides. saveDeviceConnectType goes through a short-lived AppConfig and keeps no
 * state between calls.
 */
#include "portChoose/portchoosechoice.h"

#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include "common/clientlog.h"
#include "common/pingcheck.h"
#include "kozuscanconst.h"
#include "protocol/appconfig.h"

namespace kozu::scanner {
namespace {

const QString kDevicesGroup = QStringLiteral("Devices");
const QString kDeviceTypeKey = QStringLiteral("deviceType");
const QString kManualIpKey = QStringLiteral("manualIpDevice");
const QString kManualIpType = QStringLiteral("MANUALIP");
const char* const kLastDeviceKeys[] = {"device1", "device2", "device3"};

// Four decimal numbers 0 to 255 joined by dots, as a whole.
const QRegularExpression kDottedQuad(QRegularExpression::anchoredPattern(
    QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));

const QString kWinUsbWord = QStringLiteral("scan-winUsb");
const QString kNetWord = QStringLiteral("net");

}  // namespace

QString manualDeviceString(const QString& address) {
    return QStringLiteral("%1;%2").arg(DEIVEC_NAME_MANUAL_ADD_NET, address);
}

// Two stages: QHostAddress decides whether the text is an address at all, then the pattern and the
// ping check narrow it to plain IPv4. "abc" fails the first stage, "::1" passes it and ends as
// NotIpv4.
ManualAddressVerdict judgeManualAddress(const QString& text) {
    QHostAddress address;
    if (!address.setAddress(text)) {
        CLIENT_LOG_WARN("Invalid IP address");
        return ManualAddressVerdict::NotAnAddress;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        qDebug() << "IPv6 Address: " << address.toString();
    } else {
        qDebug() << "IPv4 Address: " << address.toString();
    }
    // The ping program takes only a plain literal: leading zeros, which the
    // pattern lets through, would be read as another address.
    if (!kDottedQuad.match(text).hasMatch() || !ping::isPlainIpv4Literal(text)) {
        CLIENT_LOG_WARN("invalid IP address number");
        return ManualAddressVerdict::NotIpv4;
    }
    return ManualAddressVerdict::Ipv4;
}

bool saveDeviceConnectType(const QString& iniPath, const QString& type, const QString& key,
                           const QString& value, bool clearLastDevices) {
    CLIENT_LOG_INFO("saveDeviceConnectType");
    AppConfig ini(iniPath);
    // Opened with mustExist and without removal, so a missing ini is not created and the other
    // settings in an existing one survive.
    if (!ini.iniConfInit(true, false)) {
        CLIENT_LOG_ERROR("connection choice not stored, no ini {}", iniPath.toStdString());
        return false;
    }
    ini.beginGroup(kDevicesGroup);
    const QString old = ini.ReadConfig(kDeviceTypeKey, QString());
    CLIENT_LOG_INFO("device old type is: {} new type is:{}", old.toStdString(), type.toStdString());
    ini.WriteConfig(kDeviceTypeKey, type);
    if (type == kManualIpType) {
        CLIENT_LOG_WARN("manual ip write ip in cfg item {} value {}", key.toStdString(),
                        value.toStdString());
        ini.WriteConfig(key, value);
    } else {
        // Leaving manual mode empties the stored address, so that no old one remains beside
        // another device type.
        ini.WriteConfig(kManualIpKey, QString());
    }
    if (clearLastDevices) {
        CLIENT_LOG_WARN("need clear last device");
        for (const char* slot : kLastDeviceKeys) {
            ini.WriteConfig(QString::fromLatin1(slot), QString());
        }
    }
    ini.endGroup();
    // Saved explicitly because the destructor would write the changes too, but could not report a
    // failure.
    if (!ini.save()) {
        CLIENT_LOG_ERROR("connection choice not stored, cannot write {}", iniPath.toStdString());
        return false;
    }
    return true;
}

QVector<QString> withoutRepeats(const QVector<QString>& list) {
    QVector<QString> kept;
    for (const QString& entry : list) {
        if (kept.contains(entry)) {
            CLIENT_LOG_INFO("is same ip remove {}", entry.toStdString());
            continue;
        }
        kept.append(entry);
    }
    return kept;
}

// For "scan-winUsb;USB;x#vid_12&pid_ab#y" the steps give "x#vid_12&pid_ab#y", "vid_12&pid_ab",
// "pid_ab" and at last "ab". A missing part makes the result empty; letter case is kept.
QString usbProductId(const QString& deviceInfo) {
    const QString path = deviceInfo.section(QLatin1Char(';'), 2, 2);
    const QString vendorProduct = path.section(QLatin1Char('#'), 1, 1);
    const QString product = vendorProduct.section(QLatin1Char('&'), 1, 1);
    return product.section(QLatin1Char('_'), -1, -1);
}

// Missing fields read as empty strings, so a short device string gives a shorter text and no
// failure.
QString chooserEntryText(const QString& deviceInfo, QMap<QString, QString>& pidNames) {
    const QStringList fields = deviceInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const QString kind = fields.value(0);
    const QString second = fields.value(1);
    if (kind == kWinUsbWord) {
        const QString pid = usbProductId(deviceInfo);
        CLIENT_LOG_INFO("win usb pid is {}", pid.toStdString());
        QString model = pidNames.value(pid);
        if (!pidNames.contains(pid)) {
            // value() adds nothing to the map, so an unknown id is entered here; the caller's map
            // therefore changes.
            pidNames.insert(pid, QString());
        }
        // Upper case makes the test catch "pk" as well. Only the local copy is emptied, the map
        // keeps its model name.
        const QString upper = model.toUpper();
        if (upper.contains(QLatin1String("PK")) || upper.contains(QLatin1String("PV"))) {
            CLIENT_LOG_WARN("find pk pv device set empty show name");
            model.clear();
        }
        return second + QLatin1Char(' ') + model;
    }
    if (kind == kNetWord) {
        CLIENT_LOG_INFO("net device show not change");
    }
    // Reached by every kind but the USB word. The name "Kx.M30.local" has three parts, and index 3
    // - 2 = 1 gives "M30"; a name without a dot gives no model, and the text starts with the
    // blank.
    const QStringList nameParts = second.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QString model = nameParts.size() >= 2 ? nameParts.at(nameParts.size() - 2) : QString();
    return model + QLatin1Char(' ') + fields.value(2);
}

}  // namespace kozu::scanner
