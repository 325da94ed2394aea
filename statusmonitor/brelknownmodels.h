#pragma once

#include <QString>
#include <QVector>

#include "brelrecords.h"

// The maker's printer models the monitor watches.
struct CbrelKnownModel {
    CbrelVIDPID vidpid;  // vendor "206D", product as four upper-case hexadecimal digits
    QString model;       // the model name shown for the printer
    qint32 kind;         // consumable kind used when the device ID gives none: 1, 2 or 3
};

// The table, in its fixed order. Built on first use (the program does that at
// start, before any window exists), only read afterwards; rows stay put for
// the life of the process.
const QVector<CbrelKnownModel>& knownModels();
