// Whether the library's protocol traces reach a place that keeps them.
#include <QLoggingCategory>

#include <spdlog/sinks/sink.h>

#include "kozulog.h"

namespace kozu::commlog {

bool traceWritten() {
    if (!QLoggingCategory::defaultCategory()->isDebugEnabled()) {
        return false;
    }
    // Qt's debug output never reaches the library's own file logger; it
    // reaches the others when the program routes it there (or the terminal
    // through the default logger).
    bool written = false;
    spdlog::apply_all([&written](const std::shared_ptr<spdlog::logger>& logger) {
        if (written || logger->name() == kLoggerName || !logger->should_log(spdlog::level::info)) {
            return;
        }
        for (const spdlog::sink_ptr& sink : logger->sinks()) {
            if (sink->should_log(spdlog::level::info)) {
                written = true;
                return;
            }
        }
    });
    return written;
}

}  // namespace kozu::commlog
