/*
 * Answers the lookup with an empty list whatever options it is given, and logs that outcome.
 */
#include "portChoose/portchooseusb.h"

#include "common/clientlog.h"

namespace kozu::scanner {

QVector<QString> chooserUsbLookup(const QStringList& clientOptions) {
    Q_UNUSED(clientOptions)
    CLIENT_LOG_INFO("start find winusb");
    CLIENT_LOG_INFO("not find win usb device");
    return {};
}

}  // namespace kozu::scanner
