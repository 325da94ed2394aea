/*
 * Builds one state per USB printer in three passes, keyed by instance ID throughout. The first
 * records each printer's identity, the second marks those with a print queue online, and the third
 * queries only these and fills in the decoded status.
 */
#include "breljetmem.h"
#include "brelstatus.h"
#include "brelusbprinters.h"

namespace {

// Status byte 6 without its lowest bit.
constexpr quint8 kFaultSourceMask = 0xFE;
constexpr int kFaultSourceByte = 6;

}  // namespace

QMap<QString, CbrelState> collectStates() {
    const QMap<QString, CbrelUsbDevKnInfo> printers = enumUsbPrinters(knownModelFilters());

    QMap<QString, CbrelState> states;
    for (auto it = printers.cbegin(); it != printers.cend(); ++it) {
        CbrelState state;
        state.vidpid = it.value().vidpid;
        if (it.value().knownModel != nullptr) {
            state.modelName = it.value().knownModel->model;
        }
        state.instanceId = it.key();
        states.insert(it.key(), state);
    }

    const QMap<QString, QString> queues = mapPrinterQueues(printers.keys());
    for (auto it = queues.cbegin(); it != queues.cend(); ++it) {
        CbrelState& state = states[it.key()];
        state.queueName = it.value();
        state.online = true;
    }

    for (auto it = printers.cbegin(); it != printers.cend(); ++it) {
        CbrelState& state = states[it.key()];
        if (!state.online) {
            continue;
        }
        const QString deviceId = read1284Id(it.key());
        if (deviceId.isEmpty()) {
            // The entry stays in the result with its queue name; only the online mark is
            // withdrawn, and the status fields keep their initial values.
            state.online = false;
            continue;
        }
        // The model row's kind is only a fallback, which parseJetMem() uses when the ID has no PXG
        // of at least 1.
        const qint32 kind =
            it.value().knownModel != nullptr ? it.value().knownModel->kind : kDefaultConsumableKind;
        const CbrelJetMem mem = parseJetMem(deviceId, kind);
        if (!mem.valid) {
            state.online = false;
            continue;
        }
        state.pex = calcStatusWord(mem);
        state.pa = calcPa(mem);
        state.tonerPercent = calcTonerPercent(mem);
        state.drumPercent = calcDrumPercent(mem);
        // A byte of 0x05 gives 0x04, and 0x01 gives 0.
        state.peGuZhangSource = mem.status_bytes[kFaultSourceByte] & kFaultSourceMask;
    }
    return states;
}
