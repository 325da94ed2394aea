#pragma once

#include <QByteArray>
#include <QString>

#include "kozumfpmessage.h"

class KozuMfpClientBase;

// Reading replies over the libusb link (Linux build). A libusb read returns
// what one bulk transfer brought, so a frame is read in transfers: a first
// read of a fixed size, then reads of at most 8192 bytes, each bounded by
// what is left of the frame.
namespace kozu::libusbreply {

inline constexpr qint64 kFirstReadLength = 4096;
inline constexpr qint64 kTavikFirstReadLength = 30720;
inline constexpr qint64 kFollowReadLength = 8192;

struct ReadContext {
    QString scanFolder;  // where a reply's file part is written
    int deviceType = 0;  // 2: the Tavik family
    bool gq = false;     // a GQ-type device: a get-file reply sizes its file in its JSON
    bool onlyRead = false;
};

// Reads one reply frame. The reply is owned by the caller: the wire type
// minus 0x8000 and the JSON text, or a failure reply (type 0) when the file
// part could not be stored; nullptr when no frame could be read. The file
// part of a get-file reply ends up in the scan folder under the reply's
// "FileName".
KozuMfpMessage* readReply(KozuMfpClientBase& link, const ReadContext& context);

// One transfer read without sending, as the Tavik family's reader takes it.
struct OnlyReadFrame {
    bool framed = false;  // the transfer began with AA 55
    quint16 wireType = 0;
    QByteArray json;       // inverted back for send type 1
    QByteArray fileBytes;  // of a get-file frame with a "FileName": its "FileSize" bytes
};

OnlyReadFrame decodeOnlyRead(const QByteArray& transfer);

}  // namespace kozu::libusbreply
