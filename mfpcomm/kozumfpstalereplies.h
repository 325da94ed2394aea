// Requests that wait for one answer read past the late answers of earlier
// exchanges: an answer that came after its own wait ended stays on the link
// and reaches the next request first.
#pragma once

#include <memory>

#include "kozulog.h"
#include "kozumfpmessage.h"

namespace kozu::stale {

// Replies of another message type read while waiting for the one asked for:
// a peer that never sends it must not keep the caller for ever.
inline constexpr int kMaxStaleReplies = 64;

// The first reply `answers(reply)` takes: `reply` (the request's first) or,
// while the last one is not taken, the next one `readNext()` gives (a
// KozuMfpMessage* the caller then owns, null for none). Each reply not taken
// is shown to `passOver` first. Null when the link gives no further reply or
// more than kMaxStaleReplies were passed over.
template <typename Answers, typename ReadNext, typename PassOver>
std::unique_ptr<KozuMfpMessage> firstAnswer(std::unique_ptr<KozuMfpMessage> reply, Answers answers,
                                            const char* operation, ReadNext readNext,
                                            PassOver passOver) {
    for (int stale = 0; reply; ++stale) {
        if (answers(*reply)) {
            return reply;
        }
        passOver(*reply);
        if (stale >= kMaxStaleReplies) {
            KOZU_COMM_ERROR("{}: {} replies of another type, giving up", operation, stale + 1);
            return nullptr;
        }
        reply.reset(readNext());
    }
    return nullptr;
}

// The same for a request that takes only a reply of its own type.
template <typename ReadNext, typename PassOver>
std::unique_ptr<KozuMfpMessage> replyOfType(std::unique_ptr<KozuMfpMessage> reply, quint16 type,
                                            const char* operation, ReadNext readNext,
                                            PassOver passOver) {
    return firstAnswer(
        std::move(reply), [type](const KozuMfpMessage& r) { return r.type == type; }, operation,
        readNext, passOver);
}

}  // namespace kozu::stale
