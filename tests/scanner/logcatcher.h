#pragma once

// Catches the formatted lines of the default spdlog logger while it lives, so
// that a test can check what was (and what was never) logged.

#include <QString>
#include <QStringList>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>

namespace kozutest {

class LogCatcher {
public:
    LogCatcher() : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kLines)) {
        spdlog::default_logger()->sinks().push_back(m_sink);
    }
    ~LogCatcher() {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
    }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    // The caught lines, oldest first.
    QStringList lines() const {
        QStringList out;
        for (const std::string& line : m_sink->last_formatted()) {
            out << QString::fromStdString(line);
        }
        return out;
    }

    // Every caught line joined into one text.
    std::string text() const {
        std::string all;
        for (const std::string& line : m_sink->last_formatted()) {
            all += line;
        }
        return all;
    }

private:
    static constexpr size_t kLines = 5000;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
};

}  // namespace kozutest
