// Reading without sending over the libusb link: one transfer, taken as one
// frame of the Tavik family.
#include <QDebug>

#include "kozulog.h"
#include "kozumfpclientbase.h"
#include "kozumfpclinet.h"
#include "kozumfpframe.h"
#include "kozumfplibusbreply.h"

// Turns one transfer of the libusb link into a message the caller owns, or returns nullptr when
// that link is not in use or gives nothing. decodeOnlyRead() splits the bytes; the file bytes go
// to `out`, which is cleared first so that an early return leaves no old data there.
KozuMfpMessage* KozuMfpClinet::tavikLinuxUsbOnlyRead(QByteArray& out, unsigned limit,
                                                     unsigned short& type) {
    out.clear();
    const QByteArray transfer = m_transport && m_libusbLink
                                    ? m_transport->ReadData(static_cast<qint64>(limit))
                                    : QByteArray();
    if (transfer.isEmpty()) {
        KOZU_COMM_INFO("tavikLinuxUsbOnlyRead read ret null");
        return nullptr;
    }
    const kozu::libusbreply::OnlyReadFrame frame = kozu::libusbreply::decodeOnlyRead(transfer);
    // Bytes that form no frame become the text of a type 0 message, and `type` keeps the caller's
    // value.
    if (!frame.framed) {
        return new KozuMfpMessage(0, QString::fromUtf8(transfer));
    }
    type = frame.wireType;
    out = frame.fileBytes;
    const quint16 replyType = static_cast<quint16>(frame.wireType - kozu::frame::kReplyFlag);
    KOZU_COMM_TRACE().noquote().nospace() << "tavik libusb recv: cmdType=" << replyType
                                          << ",json=" << kozu::frame::jsonForTrace(frame.json);
    return new KozuMfpMessage(replyType, QString::fromUtf8(frame.json));
}
