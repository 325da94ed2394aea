#pragma once

#include <QMap>
#include <QString>

#include "brelrecords.h"

// The text forms the monitor's window panes show: one value as the debug
// stream writes it, and a whole map, one line per key in ascending order.

QString toText(const CbrelUsbDevKnInfo& value);
QString toText(const CbrelJetMem& value);
QString toText(const CbrelState& value);
// A plain string is written quoted and followed by one blank.
QString toText(const QString& value);

QString mapToText(const QMap<QString, CbrelUsbDevKnInfo>& map);
QString mapToText(const QMap<QString, QString>& map);
QString mapToText(const QMap<QString, CbrelState>& map);
