/*
 * Turns device info strings into the texts of the device table, and holds the list's duplicate
 * removal and scale rate. An info string is split at its semicolons into type, name and address,
 * and the type decides how the text is formed: USB entries take a product id out of the address to
 * look up a model name, network entries use a part of the name. The list removes duplicates first,
 * then asks for one cell per entry and acts on its kind. The scale rate is separate from this and
 * comes from a table of dpi bands.
 */
#include "listdevicecells.h"

#include <QStringList>

#include "common/clientlog.h"
#include "kozuscanconst.h"

namespace kozu::scanner {
namespace {

constexpr int kInfoFields = 3;

struct DpiBand {
    double upTo;
    double divisor;
};
// Must stay in ascending order of upTo, because listDeviceDpiRate() takes the first band that the
// dpi fits.
constexpr DpiBand kDpiBands[] = {{105, 90}, {130, 125}, {155, 135}, {180, 155}, {205, 175}};
constexpr double kDpiLastDivisor = 210;

// The model name of a product id; blank for the models the list does not name.
QString modelNameFor(const QString& productId, const QMap<QString, QString>& usbIds) {
    // An id missing from the map gives an empty model, and the row then shows the device name
    // followed by a blank.
    QString model = usbIds.value(productId);
    const QString upper = model.toUpper();
    if (upper.contains(QLatin1String("PK")) || upper.contains(QLatin1String("PV"))) {
        CLIENT_LOG_INFO("usb model {} not shown", model.toStdString());
        model.clear();
    }
    return model;
}

}  // namespace

DeviceCell deviceCellFor(const QString& entry, const QMap<QString, QString>& usbIds) {
    DeviceCell cell;
    const QStringList fields = entry.split(QLatin1Char(';'));
    // Fields beyond the third are accepted and ignored.
    if (fields.size() < kInfoFields) {
        return cell;
    }
    const QString& type = fields.at(0);
    const QString& name = fields.at(1);
    const QString& address = fields.at(2);

    if (type == WIN_USB_CONNECT) {
        // The product id is cut out of the device path in three steps: "...#vid_1234&pid_5678#..."
        // gives "vid_1234&pid_5678", then "pid_5678", then "5678" after the last underscore.
        const QStringList pathParts = address.split(QLatin1Char('#'));
        if (pathParts.size() < 2) {
            return cell;
        }
        const QStringList idParts = pathParts.at(1).split(QLatin1Char('&'));
        if (idParts.size() < 2) {
            return cell;
        }
        const QString& pid = idParts.at(1);
        const QString productId = pid.mid(pid.lastIndexOf(QLatin1Char('_')) + 1);
        cell.text = name + QLatin1Char(' ') + modelNameFor(productId, usbIds);
    } else if (type == LINUX_USB_CONNECT_BY_LIBUSB) {
        // The address is "<vid>&<pid>", so "1234&abcd" looks up "abcd". The lookup is
        // case-sensitive, and findLibusbScanner() delivers lower-case digits.
        const QStringList idParts = address.split(QLatin1Char('&'));
        if (idParts.size() < 2) {
            return cell;
        }
        cell.text = name + QLatin1Char(' ') + modelNameFor(idParts.at(1), usbIds);
    } else if (type == NET_CONNECT) {
        // Takes the part before the last dot, then what follows the last dot in that: "a.b.c"
        // gives "b" and "a.b" gives "a". A name without a dot is used whole.
        const int lastDot = name.lastIndexOf(QLatin1Char('.'));
        const QString front = lastDot >= 0 ? name.left(lastDot) : name;
        const QString middle = front.mid(front.lastIndexOf(QLatin1Char('.')) + 1);
        cell.text = middle + QLatin1Char(' ') + address;
    } else {
        cell.kind = DeviceCell::Kind::UnknownType;
        return cell;
    }
    cell.kind = DeviceCell::Kind::Shown;
    return cell;
}

void removeDuplicateDevices(QVector<QString>& devices) {
    for (int i = 0; i < devices.size(); ++i) {
        // Walks from the end, so that a removal shifts only entries already compared. For a, b, a,
        // a the positions 3 and 2 go, and a, b remain in their first order.
        for (int j = devices.size() - 1; j > i; --j) {
            if (devices.at(j) == devices.at(i)) {
                devices.remove(j);
            }
        }
    }
}

// A band's limit belongs to the band: 105 gives 105 / 90, about 1.17, while 120 falls in the next
// one and gives 120 / 125 = 0.96. Values above the last band, and negative ones, are divided by
// kDpiLastDivisor, so 240 gives about 1.14.
double listDeviceDpiRate(double dpi) {
    if (dpi >= 0) {
        for (const DpiBand& band : kDpiBands) {
            if (dpi <= band.upTo) {
                return dpi / band.divisor;
            }
        }
    }
    return dpi / kDpiLastDivisor;
}

}  // namespace kozu::scanner
