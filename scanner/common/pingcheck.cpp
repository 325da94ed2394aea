/*
 * Decides which addresses may be pinged, builds the ping command and reads its outcome, without
 * starting a process itself. An address is split at its dots and each part is checked as text
 * before it is converted. The program, its arguments and the reading of its output all follow the
 * build's platform, so they have to change together.
 */
#include "common/pingcheck.h"

#include <QVector>

#include "common/clientlog.h"

#if KOZU_WINDOWS_BUILD
#include "ping/winping.h"
#endif

namespace kozu::scanner::ping {
namespace {

constexpr int kIpv4Parts = 4;
constexpr int kMaxPartDigits = 3;
constexpr int kMaxPartValue = 255;

bool isPlainIpv4Part(const QStringRef& part) {
    if (part.isEmpty() || part.size() > kMaxPartDigits) {
        return false;
    }
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    if (part.size() > 1 && part.at(0) == QLatin1Char('0')) {
        return false;
    }
    // At most three ASCII digits reach this line, so toInt cannot overflow: 255 passes and 256
    // fails.
    return part.toInt() <= kMaxPartValue;
}

}  // namespace

bool isPlainIpv4Literal(const QString& address) {
    // Empty parts are kept so that 1..2.3 fails on its empty part and 1.2.3.4. on its count of
    // five.
    const QVector<QStringRef> parts = address.splitRef(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != kIpv4Parts) {
        return false;
    }
    for (const QStringRef& part : parts) {
        if (!isPlainIpv4Part(part)) {
            return false;
        }
    }
    return true;
}

QString pingProgram() {
#if KOZU_WINDOWS_BUILD
    return QString::fromStdString(kozu::platform::win::pingProgram());
#else
    return QStringLiteral("ping");
#endif
}

QStringList pingArguments(const QString& address) {
#if KOZU_WINDOWS_BUILD
    return {QStringLiteral("-n"), QStringLiteral("2"), address};
#else
    return {QStringLiteral("-c"), QStringLiteral("2"), address};
#endif
}

bool pingOutputMeansReachable(const QByteArray& output, bool exitedWithZero) {
    const int zero = output.indexOf('\0');
    // Upper-cased so that one test finds both ttl=64 and TTL=64.
    const QString text = QString::fromLatin1(zero < 0 ? output : output.left(zero)).toUpper();
    if (!text.contains(QLatin1String("TTL"))) {
        return false;
    }
#if KOZU_WINDOWS_BUILD
    CLIENT_LOG_INFO("contain ttl");
    return exitedWithZero && text.contains(QLatin1String("MS"));
#else
    return exitedWithZero;
#endif
}

}  // namespace kozu::scanner::ping
