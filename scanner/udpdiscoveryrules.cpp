/*
 * Turns discovery requests into datagram payloads and replies into found entries, and lists the
 * addresses to send to. The functions keep no state, so the caller sets the order: payload and
 * destinations for sending, then decoding, judging and building the entry for each reply. Judging
 * has to come before the entry is built, since discoveryEntry puts the text between ';' separators
 * unchecked.
 */
#include "udpdiscoveryrules.h"

#include <QNetworkInterface>

#include "common/clientlog.h"

namespace kozu::scanner {

QByteArray discoveryRequestPayload(const QString& request) {
    QByteArray payload = request.toUtf8();
    // A request "ab\0cd" goes out as the two bytes "ab"; without a NUL, indexOf gives -1 and the
    // payload stays whole.
    const int nul = payload.indexOf('\0');
    if (nul >= 0) {
        payload.truncate(nul);
    }
    return payload;
}

QString decodeDiscoveryReply(const QByteArray& payload) {
    const int nul = payload.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? payload.left(nul) : payload);
}

namespace {

// The name ends up in a ';'-joined device info string and in log lines and
// the ini file: a separator or a control character would corrupt them.
bool isUnsafeName(const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

}  // namespace

ReplyVerdict judgeDiscoveryReply(const QString& text, const QString& acceptedTexts,
                                 const QString& showAllDevice) {
    if (!text.contains(QLatin1Char('.'))) {
        return ReplyVerdict::NoDot;
    }
    if (isUnsafeName(text)) {
        return ReplyVerdict::UnsafeText;
    }
    // Sections count from 0: "ab.cd.ef" gives "cd", and "ab." gives an empty part. The search runs
    // from the reply into acceptedTexts and minds letter case, unlike the tests on `upper`.
    const QString secondPart = text.section(QLatin1Char('.'), 1, 1);
    const QString upper = text.toUpper();
    // An empty part would be "contained" in every text: it never matches.
    if (acceptedTexts.contains(text) ||
        (!secondPart.isEmpty() && acceptedTexts.contains(secondPart)) ||
        showAllDevice.toUpper() == QLatin1String("YES") || upper.contains(QLatin1String("GJ")) ||
        upper.contains(QLatin1String("NORVALE"))) {
        return ReplyVerdict::Accepted;
    }
    return ReplyVerdict::NotOurDevice;
}

QString senderIpv4Text(const QHostAddress& sender) {
    bool ok = false;
    const quint32 value = sender.toIPv4Address(&ok);
    return QHostAddress(value).toString();
}

QString discoveryEntry(const QString& text, const QHostAddress& sender) {
    // The two-argument arg fills both markers in one pass, so a "%2" inside the reply text stays
    // as it is; chained arg calls would replace it.
    return QStringLiteral("net;%1;%2").arg(text, senderIpv4Text(sender));
}

QStringList discoveryDestinations() {
    QStringList destinations{QString::fromLatin1(kLimitedBroadcast)};
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        const auto entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            CLIENT_LOG_INFO("ip is {}", entry.ip().toString().toStdString());
            CLIENT_LOG_INFO("mask is {}", entry.netmask().toString().toStdString());
            const QString broadcast = entry.broadcast().toString();
            CLIENT_LOG_INFO("broadcast is {}", broadcast.toStdString());
            // An entry without a broadcast address, such as an IPv6 one, gives a null address,
            // whose text is empty.
            if (!broadcast.isEmpty()) {
                destinations.append(broadcast);
            }
        }
    }
    return destinations;
}

}  // namespace kozu::scanner
