/*
 * Gathers printed lines from two routes while an OutputCapture lives: Qt's message handler and an
 * extra sink on two spdlog loggers. Both end in add(), whose mutex lets threads log while a test
 * reads all(). The Qt route finds its capture through one global pointer, so captures must not
 * overlap.
 */
#include "sessiontestkit.h"

#include <spdlog/spdlog.h>

#include <mutex>

namespace kozutest {

namespace {

OutputCapture* g_capture = nullptr;

void captureQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (g_capture) {
        g_capture->add(text);
    }
}

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CaptureSink(OutputCapture* capture) : m_capture(capture) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is the bare message, without the logger's time and level, and has no closing
        // null, hence the explicit size.
        m_capture->add(QString::fromUtf8(msg.payload.data(), int(msg.payload.size())));
    }
    void flush_() override {}

private:
    OutputCapture* m_capture;
};

}  // namespace

OutputCapture::OutputCapture() : m_sink(std::make_shared<CaptureSink>(this)) {
    g_capture = this;
    m_previous = qInstallMessageHandler(captureQtMessage);
    spdlog::default_logger()->sinks().push_back(m_sink);
    // spdlog::get gives null for a name not registered, so this logger is optional.
    if (auto file = spdlog::get("file_logger_comm")) {
        file->sinks().push_back(m_sink);
    }
}

OutputCapture::~OutputCapture() {
    auto remove = [this](const std::shared_ptr<spdlog::logger>& logger) {
        if (!logger) {
            return;
        }
        auto& sinks = logger->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
    };
    remove(spdlog::default_logger());
    remove(spdlog::get("file_logger_comm"));
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

void OutputCapture::add(const QString& line) {
    QMutexLocker lock(&m_mutex);
    m_lines << line;
}

QString OutputCapture::all() const {
    QMutexLocker lock(&m_mutex);
    return m_lines.join('\n');
}

}  // namespace kozutest
