// Creation of the library's log: one rotating file logger per process.
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <mutex>

#include "kozuflavour.h"
#include "kozulog.h"
#include "kozumfpclinet.h"
#include "kozuutil.h"

namespace {

constexpr std::size_t kLogMaxBytes = 10485760;
// No backup files: a full log is emptied and written anew.
constexpr std::size_t kLogBackupFiles = 0;
constexpr const char* kLogPattern = "%Y-%m-%d %H:%M:%S.%e [%l] [%t] - <%s>|<%#>|<%!>,%v";
constexpr const char* kLogLineEnd = kozu::kWindowsBuild ? "\r\n" : "\n";

// Held while the log is created, so a second session starting at the same moment waits until the
// logger exists.
std::mutex g_firstSessionMutex;
int g_sessionCount = 0;

QString logFilePath(bool useTempFolder) {
    // The temp folder counts in the Windows build alone; elsewhere the flag changes nothing and
    // the log stays under the application folder.
    if (kozu::kWindowsBuild && useTempFolder) {
        return QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
               QStringLiteral("/scan/logs/scanCommon.log");
    }
    return KozuUtil::GetApplicationDir() + QStringLiteral("/logs/kozuCommon.log");
}

}  // namespace

const char* const KozuMfpClinet::logVer = kozu::kWindowsBuild ? "v6.1.59" : "v6.1.39";

void KozuMfpClinet::creatLog(bool useTempFolder) {
    const QString path = logFilePath(useTempFolder);
    qDebug().noquote().nospace() << "log path is " << path;

    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::string file = path.toStdString();
    try {
        // spdlog throws when the name is already registered, so a repeated call would end in the
        // catch below; createLogOnce() guards against that.
        spdlog::rotating_logger_mt(kozu::commlog::kLoggerName, file, kLogMaxBytes, kLogBackupFiles);
    } catch (const spdlog::spdlog_ex& e) {
        // The library goes on without its file log for this process.
        spdlog::error("library log {} cannot be opened: {}", file, e.what());
    }

    // These settings are global in spdlog and reach loggers already registered, hence their place
    // after the creation. Lines below info are dropped.
    spdlog::flush_on(spdlog::level::info);
    spdlog::set_level(spdlog::level::info);
    spdlog::set_formatter(std::make_unique<spdlog::pattern_formatter>(
        kLogPattern, spdlog::pattern_time_type::local, kLogLineEnd));

    KOZU_COMM_INFO("\n\n");
    KOZU_COMM_INFO("scanCommon is {}", logVer);
}

// The first session's options decide the log's place for the whole process; those of later
// sessions are not read.
void KozuMfpClinet::createLogOnce(const QStringList& options) {
    const std::lock_guard<std::mutex> lock(g_firstSessionMutex);
    if (g_sessionCount == 0) {
        qDebug() << "create log";
        bool useTempFolder = false;
        if (!options.isEmpty() && options.first().toUpper() == QLatin1String("YES")) {
            qDebug() << "log use syspath";
            useTempFolder = true;
        }
        creatLog(useTempFolder);
    }
    // Counted even when the file could not be opened, so a later session does not try again.
    ++g_sessionCount;
}
