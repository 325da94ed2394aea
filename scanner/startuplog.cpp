#include "startuplog.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <QStandardPaths>
#include <cstdio>

#include "common/clientlog.h"
#include "common/vonncommon.h"

namespace kozu::scanner {

ClientLogPlace clientLogPlace(const QString& programFolder, bool useTempFolder) {
#if KOZU_WINDOWS_BUILD
    if (useTempFolder) {
        const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        return {temp + QStringLiteral("/scan/logs/") + QLatin1String(kLogFileNameTemp),
                QString::fromLatin1(kLogFileNameTemp)};
    }
#else
    Q_UNUSED(useTempFolder)
#endif
    return {programFolder + QStringLiteral("/logs/") + QLatin1String(kLogFileName),
            QString::fromLatin1(kLogFileName)};
}

void setUpClientLogging(const QString& logManage, const ClientLogPlace& place) {
    vonnCommon::setLogPath(place.path, place.name);
    if (logManage == QLatin1String("Yes")) {
        vonnCommon::setLogs(true);
        try {
            auto logger = spdlog::rotating_logger_mt(clientlog::kFileLoggerName,
                                                     place.path.toLocal8Bit().toStdString(),
                                                     kLogFileMaxBytes, 0);
            spdlog::flush_on(spdlog::level::info);
            spdlog::set_level(spdlog::level::info);
        } catch (const spdlog::spdlog_ex& e) {
            std::printf("Log initialization failed: %s\n", e.what());
        }
    }
    // With logging off there is no file logger: every statement reaches the
    // default logger alone and no log file of the client's own is written.
    spdlog::flush_every(std::chrono::seconds(kLogFlushSeconds));
    spdlog::set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] [%t] - <%s>|<%#>|<%!>,%v",
                        spdlog::pattern_time_type::local);
}

}  // namespace kozu::scanner
