/*
 * Asks a USB printer for its IEEE 1284 device ID text. The instance ID is turned into the path of
 * the printer's USB print interface, which is opened, queried once and closed before the reply is
 * judged. Each failure yields an empty string, which collectStates() takes as offline.
 */
#include <QDebug>
#include <QtEndian>
#include <array>

#include "brelhandles.h"
#include "brelusbprinters.h"
#include "win/winfileapi.h"
#include "win/winusbprint.h"

using namespace kozu::platform::win;

namespace {

// The device-ID reply buffer; a reply that fills it is refused.
constexpr DWORD kDeviceIdBufferSize = 1024;
// The IEEE 1284 length field in front of the ID text.
constexpr DWORD kLengthFieldSize = 2;

const QString kDevicePathPrefix = QStringLiteral("\\\\.\\");
const QString kUsbPrintInterfaceSuffix = QStringLiteral("#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");

}  // namespace

QString read1284Id(const QString& instanceId) {
    QString path = instanceId;
    // An instance ID of the form USB\A\B becomes \\.\USB#A#B followed by the interface suffix.
    path.replace(QLatin1Char('\\'), QLatin1Char('#'));
    path = kDevicePathPrefix + path + kUsbPrintInterfaceSuffix;

    CbrelFileHandle device(CreateFileA(path.toUtf8().constData(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!device.valid()) {
        qDebug() << "(brel)打印机未开机或未连接";
        return QString();
    }
    std::array<char, kDeviceIdBufferSize> reply{};
    DWORD received = 0;
    if (!DeviceIoControl(device.get(), IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, reply.data(),
                         DWORD(reply.size()), &received, nullptr)) {
        device.close();
        qDebug() << "(brel)打印机关机或断开连接";
        return QString();
    }
    device.close();
    // A full buffer may hold a reply that was cut off, so 1023 bytes is the most that is accepted.
    if (received >= kDeviceIdBufferSize) {
        qDebug() << "(brel)junk>=1024";
        return QString();
    }
    if (received <= kLengthFieldSize) {
        return QString();
    }
    // The length field is the device's claim; the bytes received decide.
    const char* text = reply.data() + kLengthFieldSize;
    const DWORD available = received - kLengthFieldSize;
    // The text ends at the first zero byte or at the end of the reply: 10 received bytes give at
    // most 8 of text.
    return QString::fromUtf8(text, int(qstrnlen(text, available)));
}
