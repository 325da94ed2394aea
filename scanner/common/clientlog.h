#pragma once

// Log statements of the scanning client. Every statement goes to the logging
// library's default logger and to the client's file logger, with its source
// location. The file logger is looked up by name each time: it is created at
// start-up and may be missing (before that, or when it could not be created),
// in which case the statement reaches the default logger alone.
//
// Arguments are formatted by fmt: pass Qt texts as UTF-8 (toStdString()).

#include <spdlog/spdlog.h>

namespace kozu::scanner::clientlog {

// Name of the client's file logger in the logging library's registry.
inline constexpr const char* kFileLoggerName = "file_logger";

}  // namespace kozu::scanner::clientlog

#define KOZU_CLIENT_LOG(level, ...)                                                      \
    do {                                                                                 \
        const spdlog::source_loc kozuLogWhere_{__FILE__, __LINE__, SPDLOG_FUNCTION};     \
        if (spdlog::logger* kozuConsole_ = spdlog::default_logger_raw()) {               \
            kozuConsole_->log(kozuLogWhere_, level, __VA_ARGS__);                        \
        }                                                                                \
        if (auto kozuFile_ = spdlog::get(::kozu::scanner::clientlog::kFileLoggerName)) { \
            kozuFile_->log(kozuLogWhere_, level, __VA_ARGS__);                           \
        }                                                                                \
    } while (false)

#define CLIENT_LOG_INFO(...) KOZU_CLIENT_LOG(spdlog::level::info, __VA_ARGS__)
#define CLIENT_LOG_WARN(...) KOZU_CLIENT_LOG(spdlog::level::warn, __VA_ARGS__)
#define CLIENT_LOG_ERROR(...) KOZU_CLIENT_LOG(spdlog::level::err, __VA_ARGS__)
