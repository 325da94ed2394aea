// Runs in a process of its own so that the library's once-per-process log set-up
// can be watched from outside:
//   kozu_log_probe <first session option> [second session option] [--fill BYTES]
//                  [--concurrent N]
// An option "-" means an empty options list.
#include <QCoreApplication>
#include <QStringList>

#include <spdlog/sinks/null_sink.h>

#include <thread>
#include <vector>

#include "kozulog.h"
#include "kozumfpclinet.h"

namespace {

QStringList optionsFrom(const QString& arg) {
    return arg == "-" ? QStringList() : QStringList{arg};
}

KozuMfpClinet* networkSession(const QStringList& options) {
    return new KozuMfpClinet("", "127.0.0.1", 16002, 0, 0, options);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Keep the console quiet; the file log is what is watched.
    spdlog::set_default_logger(spdlog::null_logger_mt("probe_console"));

    QStringList args = app.arguments().mid(1);
    qint64 fill = 0;
    int concurrent = 0;
    QStringList sessionOptions;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--fill" && i + 1 < args.size()) {
            fill = args[++i].toLongLong();
        } else if (args[i] == "--concurrent" && i + 1 < args.size()) {
            concurrent = args[++i].toInt();
        } else {
            sessionOptions << args[i];
        }
    }

    std::vector<std::unique_ptr<KozuMfpClinet>> sessions;
    if (concurrent > 0) {
        std::vector<std::thread> threads;
        std::vector<KozuMfpClinet*> made(concurrent, nullptr);
        for (int i = 0; i < concurrent; ++i) {
            threads.emplace_back([&made, i, &sessionOptions] {
                made[i] = networkSession(optionsFrom(sessionOptions.value(0, "-")));
                KOZU_COMM_INFO("session {} made", i);
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        for (auto* s : made) {
            sessions.emplace_back(s);
        }
    } else {
        for (const QString& option : sessionOptions) {
            sessions.emplace_back(networkSession(optionsFrom(option)));
        }
    }

    const std::string line(200, 'x');
    for (qint64 written = 0; written < fill; written += static_cast<qint64>(line.size()) + 80) {
        KOZU_COMM_INFO("{}", line);
    }
    return 0;
}
