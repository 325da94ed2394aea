/*
 * Hands one scan job to the client; a null client gives an empty list.
 */
#include "protocol/protocolclient.h"
#include "scanjobtask.h"

namespace kozu::scanner {

QVector<QString> runProtocolScanTask(protocolClient* client, KozuScannerParam record,
                                     const QString& dstPath, const QString& deviceInfo) {
    if (client == nullptr) {
        return {};
    }
    // The pointer is to this call's own copy, gone after the return.
    return client->startScanTh(&record, true, dstPath, deviceInfo);
}

}  // namespace kozu::scanner
