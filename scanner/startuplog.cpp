/*
 * Chooses the log file's place, sets up spdlog for it and sends Qt's messages through the same
 * loggers. The place that clientLogPlace builds is handed to setUpClientLogging, which registers
 * the file logger under a shared name. routeQtMessage looks that name up again for each message,
 * so it works with or without a file logger. A statement must pass its logger's level first and
 * then, on the terminal, the level that quietTerminal puts on the sinks.
 */
#include "startuplog.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <QByteArray>
#include <QStandardPaths>
#include <QtGlobal>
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
            // With zero backup files, a file that reaches the size cap is emptied and started
            // again, so its older entries are lost. A file that cannot be opened throws here; the
            // client then goes on without a file logger.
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

namespace {

spdlog::level::level_enum terminalLevel() {
    // Case and surrounding blanks do not matter: " Info " gives info. An unset variable reads as
    // an empty array and ends at warn.
    const QByteArray wanted = qgetenv(kTerminalLogVariable).trimmed().toLower();
    if (wanted == "info") {
        return spdlog::level::info;
    }
    if (wanted == "debug" || wanted == "trace") {
        return spdlog::level::debug;
    }
    return spdlog::level::warn;
}

spdlog::level::level_enum levelOfQtMessage(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
        case QtInfoMsg:
            return spdlog::level::info;
        case QtWarningMsg:
            return spdlog::level::warn;
        case QtCriticalMsg:
        case QtFatalMsg:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

void routeQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const spdlog::level::level_enum level = levelOfQtMessage(type);
    const std::string text = message.toStdString();
    // The text is passed as an argument, not as the format string, so braces in a Qt message are
    // printed as they stand.
    if (spdlog::logger* terminal = spdlog::default_logger_raw()) {
        terminal->log(level, "{}", text);
    }
    if (auto file = spdlog::get(clientlog::kFileLoggerName)) {
        file->log(level, "{}", text);
    }
}

}  // namespace

void quietTerminal() {
    const spdlog::level::level_enum level = terminalLevel();
    // The level sits on the terminal's sinks: the library's log set-up
    // changes the levels of the loggers, never those of their sinks.
    if (const auto terminal = spdlog::default_logger()) {
        // The file logger has a sink of its own, so this threshold does not thin out the log file.
        for (const spdlog::sink_ptr& sink : terminal->sinks()) {
            sink->set_level(level);
        }
    }
    qInstallMessageHandler(routeQtMessage);
}

}  // namespace kozu::scanner
