#pragma once

#include <QMap>
#include <QString>

#include "brelrecords.h"
#include "breltrd.h"

// The poll thread: collects the printers' states once a second and reports
// every change with the previous and the new state map.
class CbrelCoreTrd : public CbrelTrd {
    Q_OBJECT

public:
    explicit CbrelCoreTrd(QObject* parent = nullptr);

signals:
    void brelOnChange(QMap<QString, CbrelState> oldStates, QMap<QString, CbrelState> newStates);

protected:
    void run() override;
};

// Registers the state map with the meta-type system under the name
// "QMap<QString,CbrelState>", so that it can travel in a queued signal.
void registerStateMapType();
