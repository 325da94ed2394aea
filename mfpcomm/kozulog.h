#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <spdlog/spdlog.h>

// Teach fmt to print Qt texts as UTF-8.
template <>
struct fmt::formatter<QString> : fmt::formatter<fmt::string_view> {
    template <typename FormatContext>
    auto format(const QString& text, FormatContext& ctx) const -> decltype(ctx.out()) {
        const QByteArray utf8 = text.toUtf8();
        return fmt::formatter<fmt::string_view>::format(
            fmt::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), ctx);
    }
};

namespace kozu::commlog {

// Name of the library's file logger in the logging library's registry.
inline constexpr const char* kLoggerName = "file_logger_comm";

// Every statement of the library goes to the default logger and to the
// library's file logger, looked up by name each time (it may not exist when
// its file could not be opened).
template <typename... Args>
void write(spdlog::source_loc where, spdlog::level::level_enum level,
           fmt::format_string<Args...> format, Args&&... args) {
    if (spdlog::logger* console = spdlog::default_logger_raw()) {
        console->log(where, level, format, std::forward<Args>(args)...);
    }
    if (auto file = spdlog::get(kLoggerName)) {
        file->log(where, level, format, std::forward<Args>(args)...);
    }
}

// True when a debug line of the library's protocol traces would reach a
// place that keeps it: Qt's debug output is on and some logger of the
// logging library takes info lines into a sink that keeps them (a client
// routes Qt's output there). Traces are built only then.
bool traceWritten();

}  // namespace kozu::commlog

#define KOZU_COMM_LOG(level, ...)                                                          \
    ::kozu::commlog::write(spdlog::source_loc{__FILE__, __LINE__, SPDLOG_FUNCTION}, level, \
                           __VA_ARGS__)
#define KOZU_COMM_INFO(...) KOZU_COMM_LOG(spdlog::level::info, __VA_ARGS__)
#define KOZU_COMM_WARN(...) KOZU_COMM_LOG(spdlog::level::warn, __VA_ARGS__)
#define KOZU_COMM_ERROR(...) KOZU_COMM_LOG(spdlog::level::err, __VA_ARGS__)

// A protocol trace line through Qt's debug output, built (its arguments
// formatted) only when it is written: KOZU_COMM_TRACE() << "text" << value;
#define KOZU_COMM_TRACE()                                                     \
    for (bool kozu_trace_on = ::kozu::commlog::traceWritten(); kozu_trace_on; \
         kozu_trace_on = false)                                               \
    qDebug()
