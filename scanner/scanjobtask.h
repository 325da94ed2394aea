#pragma once

// The protocol client's scan task as the main window's scan job runs it on
// the global thread pool: one scan with a copy of the record into the output
// folder; the list of produced files (empty when nothing was produced).

#include <QString>
#include <QVector>

#include "scanset/kozuscannerparam.h"

class protocolClient;

namespace kozu::scanner {

QVector<QString> runProtocolScanTask(protocolClient* client, KozuScannerParam record,
                                     const QString& dstPath, const QString& deviceInfo);

}  // namespace kozu::scanner
