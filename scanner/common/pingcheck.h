#pragma once

// The pure half of the reachability test by ping: which addresses may be
// pinged, the program's arguments, and how its outcome is read. vonnCommon
// runs the program.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kozu::scanner::ping {

// Upper bound of one ping run; a run still going then is ended and counts as
// no answer. Two echo requests one second apart end well within it.
inline constexpr int kPingWaitMs = 5000;
// How long an ended run may take to go away.
inline constexpr int kPingReapWaitMs = 1000;

// The system's ping program. The Windows build starts the one of the
// platform layer, which answers in the Windows program's form.
QString pingProgram();

// A dotted-quad IPv4 literal: four decimal numbers 0 to 255, ASCII digits
// only, no leading zeros, nothing else (no sign, spaces, host names).
bool isPlainIpv4Literal(const QString& address);

// The arguments of the ping program for two echo requests; the address is an
// argument of its own.
QStringList pingArguments(const QString& address);

// Whether a finished run means the address answered: it exited normally with
// code 0 and its output (read up to the first zero byte) reports a reply.
bool pingOutputMeansReachable(const QByteArray& output, bool exitedWithZero);

}  // namespace kozu::scanner::ping
