// The broadcast discovery's protocol rules, without sockets.
#include <gtest/gtest.h>

#include <QHostAddress>

#include "udpdiscoveryrules.h"

using kozu::scanner::ReplyVerdict;

namespace {

struct ReplyCase {
    const char* text;
    const char* accepted;
    const char* showAll;
    ReplyVerdict verdict;
};

TEST(UdpDiscoveryRules, ReplyFilterTable) {
    const ReplyCase cases[] = {
        // Our maker in any letter case, even when nothing else matches.
        {"norvale.RLU-PV8.a1b2c3", "", "No", ReplyVerdict::Accepted},
        {"Acme.gj-200.001122", "", "", ReplyVerdict::Accepted},
        // Another maker: only by the configured texts or the show-all switch.
        {"Acme.X100.001122", "", "No", ReplyVerdict::NotOurDevice},
        {"Acme.X100.001122", "", "yEs", ReplyVerdict::Accepted},
        {"Acme.X100.001122", "Acme.X100.001122Other.Y", "", ReplyVerdict::Accepted},
        {"Acme.X100.001122", "__X100__", "", ReplyVerdict::Accepted},
        {"Acme.X100.001122", "x100", "", ReplyVerdict::NotOurDevice},
        // An empty second part matches no accepted text, also none at all.
        {"Acme.", "zzz", "", ReplyVerdict::NotOurDevice},
        {"Acme.", "", "", ReplyVerdict::NotOurDevice},
        {"Acme..X100", "X100", "", ReplyVerdict::NotOurDevice},
        {"Acme.", "", "YES", ReplyVerdict::Accepted},
        // No "." at all: skipped whatever the switch says.
        {"NORVALE", "NORVALE", "YES", ReplyVerdict::NoDot},
        // A separator or a control character would break the entry.
        {"NORVALE.RLU;evil.1", "", "YES", ReplyVerdict::UnsafeText},
        {"NORVALE.RLU\nx.1", "", "YES", ReplyVerdict::UnsafeText},
        {"NORVALE.RLU\x1bx.1", "", "YES", ReplyVerdict::UnsafeText},
    };
    for (const ReplyCase& c : cases) {
        EXPECT_EQ(kozu::scanner::judgeDiscoveryReply(QString::fromUtf8(c.text),
                                                     QString::fromUtf8(c.accepted),
                                                     QString::fromUtf8(c.showAll)),
                  c.verdict)
            << c.text << " / " << c.accepted << " / " << c.showAll;
    }
}

TEST(UdpDiscoveryRules, NulCutsRequestAndReply) {
    const QByteArray reply("NORVALE.RLU-PV8.a1\0GJ;junk", 26);
    EXPECT_EQ(kozu::scanner::decodeDiscoveryReply(reply), QStringLiteral("NORVALE.RLU-PV8.a1"));
    EXPECT_EQ(kozu::scanner::discoveryRequestPayload(QString::fromUtf8("ab\0cd", 5)),
              QByteArray("ab"));
    EXPECT_EQ(kozu::scanner::discoveryRequestPayload(QString()), QByteArray());
}

TEST(UdpDiscoveryRules, EntryUsesPlainIpv4OfSender) {
    EXPECT_EQ(kozu::scanner::discoveryEntry("NORVALE.RLU-PV8.a1", QHostAddress("::ffff:10.1.2.3")),
              QStringLiteral("net;NORVALE.RLU-PV8.a1;10.1.2.3"));
    EXPECT_EQ(kozu::scanner::discoveryEntry("GJ.X.1", QHostAddress("192.168.0.7")),
              QStringLiteral("net;GJ.X.1;192.168.0.7"));
}

}  // namespace
