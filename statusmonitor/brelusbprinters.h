#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "brelknownmodels.h"
#include "brelrecords.h"

// The device side of the monitor: the present USB printers, their print
// queues, their device IDs, and one whole collection of their states.

// One entry of an enumeration filter.
struct CbrelUsbFilter {
    CbrelVIDPID vidpid;  // upper-case hexadecimal; an empty product id matches every product
    const CbrelKnownModel* knownModel = nullptr;  // the row that made the entry, if any

    CbrelUsbFilter() = default;
    CbrelUsbFilter(const QString& vid, const QString& pid) : vidpid(vid, pid) {}
};

// One entry per row of the known-model table, in the table's order, each
// naming its row.
QList<CbrelUsbFilter> knownModelFilters();

// The present USB printers that pass the filter (the first matching entry
// wins), keyed by their device instance id as the system gives it.
QMap<QString, CbrelUsbDevKnInfo> enumUsbPrinters(const QList<CbrelUsbFilter>& filters);

// The print-queue name of each listed printer that has a usable queue on a
// USB port; the key is the list's own entry.
QMap<QString, QString> mapPrinterQueues(const QStringList& instanceIds);

// The printer's IEEE 1284 device ID, or empty text when it cannot be read.
QString read1284Id(const QString& instanceId);

// One poll cycle: the state of every present printer of the known models.
QMap<QString, CbrelState> collectStates();
