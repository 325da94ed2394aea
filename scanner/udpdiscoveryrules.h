#pragma once

// The broadcast discovery's protocol without I/O: the datagram payload of a
// request, the decoding of a reply, the acceptance tests and the found entry.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace kozu::scanner {

// Every discovery request goes to this UDP port of each destination.
constexpr quint16 kDiscoveryPort = 15999;
// The limited broadcast address, always the first destination.
inline const char kLimitedBroadcast[] = "255.255.255.255";
// End-of-search timers and the wait after the first reply.
constexpr int kStartupSearchTimeoutMs = 5000;
constexpr int kStartupSearchTimeoutLinuxMs = 6000;
constexpr int kStartupFirstReplyWaitMs = 1000;
constexpr int kListSearchTimeoutMs = 3000;
constexpr int kListFirstReplyWaitMs = 500;
constexpr int kListFirstReplyWaitLinuxMs = 1000;

// A request text as sent: its UTF-8 form cut at the first NUL character.
QByteArray discoveryRequestPayload(const QString& request);

// A reply's text: the UTF-8 decoding of the payload up to its first NUL byte.
QString decodeDiscoveryReply(const QByteArray& payload);

// Why a reply is not taken.
enum class ReplyVerdict {
    Accepted,
    NoDot,         // no "." in the text
    UnsafeText,    // ';' or a control character: it would break the entry
    NotOurDevice,  // fails all five acceptance tests
};

// The acceptance tests in their order: the whole text or its (non-empty)
// second "."-part inside `acceptedTexts`, the show-all switch (on when "YES" in any
// case), "GJ" or "NORVALE" in the upper-cased text.
ReplyVerdict judgeDiscoveryReply(const QString& text, const QString& acceptedTexts,
                                 const QString& showAllDevice);

// The sender in its plain IPv4 form (an IPv4-mapped sender gives its IPv4).
QString senderIpv4Text(const QHostAddress& sender);

// The found entry "net;<text>;<ipv4>".
QString discoveryEntry(const QString& text, const QHostAddress& sender);

// Destinations in send order: the limited broadcast first, then the
// broadcast address of every interface's address entries, in order, without
// merging equal ones. Logs each entry's address, mask and broadcast.
QStringList discoveryDestinations();

}  // namespace kozu::scanner
