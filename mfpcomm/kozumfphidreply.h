#pragma once

#include <QString>

#include "kozumfpmessage.h"

class KozuMfpClientBase;

// Reading replies over the HID link (Windows build). A HID read returns one
// report: the first holds the frame's header and JSON, and the frame's file
// part and trailer follow in further reports. The frame's announced lengths
// say where the JSON, the file part and the frame end; report sizes never do.
namespace kozu::hidreply {

// The first read: one report, whatever its size.
inline constexpr qint64 kFirstReadLength = 0;
// Each later read of a file part.
inline constexpr qint64 kFollowReadLength = 4096;

struct ReadContext {
    QString scanFolder;     // where a get-file reply's file part is written
    bool gq = false;        // a GQ-type device (its own log texts)
    bool onlyRead = false;  // read without a request before it
};

// Reads one reply. The reply is owned by the caller: the wire type minus
// 0x8000 and the JSON text, or a failure reply (type 0) when the file part
// could not be stored or did not arrive whole; nullptr when no usable first
// report came (nothing, fewer than 14 bytes, a JSON longer than the report,
// a broken frame) or the exchange was ended. The file part of a get-file
// reply ends up in the scan folder under the reply's "FileName"; nothing is
// left under that name when it fails.
KozuMfpMessage* readReply(KozuMfpClientBase& link, const ReadContext& context);

}  // namespace kozu::hidreply
