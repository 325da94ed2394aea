// A program that takes the single-instance guard the way the client does.
//   scanner_guard_probe [--kill] [--lifetime-ms N]
// The first instance prints "ready <pid>" and runs its event loop until it is
// ended or its lifetime is over; a later start exits with 0, after asking the
// running instance to end when --kill is given.
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include "singleapplication.h"

namespace {
constexpr int kDefaultLifetimeMs = 60000;
}

int main(int argc, char** argv) {
    SingleApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (app.isRunning()) {
        if (args.contains(QStringLiteral("--kill"))) {
            app.KillProcess(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        }
        return 0;
    }
    int lifetimeMs = kDefaultLifetimeMs;
    const int at = args.indexOf(QStringLiteral("--lifetime-ms"));
    if (at >= 0 && at + 1 < args.size()) {
        lifetimeMs = args.at(at + 1).toInt();
    }
    QTimer::singleShot(lifetimeMs, &app, &QCoreApplication::quit);
    std::printf("ready %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    return app.exec();
}
