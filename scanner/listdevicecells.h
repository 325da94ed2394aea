#pragma once

// How the device list shows a device info string ("type;name;address") in
// its table, and how it scales to the screen. Widget-free.

#include <QMap>
#include <QString>
#include <QVector>

namespace kozu::scanner {

struct DeviceCell {
    enum class Kind {
        Shown,        // text is the cell's text
        UnknownType,  // a connection type the list does not show: no cell
        SplitFail,    // the entry cannot be taken apart
    };
    Kind kind = Kind::SplitFail;
    QString text;
};

// The cell of one entry. A network device shows the middle part of its
// three-part name and its address; a USB device its name field and the model
// name that `usbIds` gives for its product id (empty for models holding "PK"
// or "PV").
DeviceCell deviceCellFor(const QString& entry, const QMap<QString, QString>& usbIds);

// Removes every later entry that equals an earlier one; the rest keep their
// order.
void removeDuplicateDevices(QVector<QString>& devices);

// Scale factor of the device list for a logical resolution: d / 90 up to 105
// dpi, d / 125 up to 130, d / 135 up to 155, d / 155 up to 180, d / 175 up
// to 205, else (negative values included) d / 210. A band's upper bound
// belongs to it.
double listDeviceDpiRate(double dpi);

}  // namespace kozu::scanner
