// How a simulated USB scanner that speaks through HID reports cuts its reply
// stream into reports. Pure byte logic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kozusim {

enum class HidReportStyle {
    // The header and JSON of a frame in one report (the whole frame when it
    // has no file part), then the file part in reports of at most the
    // report size, then the two trailer bytes in a report of their own.
    HeaderApart,
    // The frame's bytes from its magic on, in reports of the report size; the
    // last report holds the rest of the frame, trailer included (the GQ
    // family).
    Packed,
};

class HidReportCutter {
public:
    HidReportCutter(HidReportStyle style, std::size_t reportBytes);

    // Takes bytes of the reply stream.
    void feed(const std::uint8_t* data, std::size_t length);
    bool hasReport() const { return !m_reports.empty(); }
    // The next whole report; empty when there is none.
    std::vector<std::uint8_t> takeReport();

private:
    void cut();
    void pushReport(std::size_t count);

    HidReportStyle m_style;
    std::size_t m_reportBytes;
    std::vector<std::uint8_t> m_pending;  // stream bytes not yet in a report
    std::deque<std::vector<std::uint8_t>> m_reports;
    // Bytes of the current frame not yet in a report; 0 between frames.
    std::uint64_t m_frameLeft = 0;
    std::uint64_t m_fileLeft = 0;  // HeaderApart: file bytes still to cut
};

}  // namespace kozusim
