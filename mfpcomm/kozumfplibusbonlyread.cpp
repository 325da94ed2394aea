// Reading without sending over the libusb link. The libusb transport is not
// part of this build yet, so nothing can be read.
#include "kozulog.h"
#include "kozumfpclinet.h"

KozuMfpMessage* KozuMfpClinet::tavikLinuxUsbOnlyRead(QByteArray& out, unsigned, unsigned short&) {
    out.clear();
    KOZU_COMM_INFO("tavikLinuxUsbOnlyRead read ret null");
    return nullptr;
}
