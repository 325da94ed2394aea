// The Windows ping program's stand-in: takes its command line, pings through
// this machine's ping with an argument list and prints the report in the
// Windows program's form. Every wait is bounded; a run that does not end in
// time is ended and its requests count as timed out.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

#include "ping/winpingreport.h"

namespace ping = kozu::platform::win::ping;

namespace {

// What this machine's ping printed; empty when it could not be started. A run
// that does not end in time is ended; the replies it printed until then count.
std::string runHostPing(const ping::Request& request) {
    QStringList arguments;
    for (const std::string& argument : ping::hostArguments(request)) {
        arguments.append(QString::fromStdString(argument));
    }
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.setStandardInputFile(QProcess::nullDevice());
    host.start(QString::fromLatin1(ping::kHostPingProgram), arguments, QIODevice::ReadOnly);
    if (!host.waitForStarted(ping::kStartWaitMs)) {
        return std::string();
    }
    if (!host.waitForFinished(ping::hostRunLimitMs(request))) {
        host.kill();
        host.waitForFinished(ping::kReapWaitMs);
    }
    return host.readAllStandardOutput().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    const ping::ParsedCommandLine parsed = ping::parseCommandLine(arguments);
    if (!parsed.request) {
        std::printf("%s\r\n", parsed.refusal.c_str());
        return 1;
    }
    const ping::Report report = ping::windowsReport(*parsed.request, runHostPing(*parsed.request));
    std::fwrite(report.text.data(), 1, report.text.size(), stdout);
    return report.exitCode;
}
