/*
 * Turns a reply stream into whole reports queued in m_reports. feed appends to m_pending and runs
 * cut, which moves bytes out once a full report is there; takeReport empties the queue from the
 * front. m_frameLeft carries the position in the frame from one call to the next, with 0 meaning
 * that a magic is expected. Bytes pass through unchanged and in order, and those that form no
 * frame are sent on too.
 */
#include "simhidreports.h"

#include <algorithm>

namespace kozusim {

namespace {

constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kTrailerBytes = 2;
constexpr std::uint8_t kMagic0 = 0xAA;
constexpr std::uint8_t kMagic1 = 0x55;

std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

// A report size below 12 is raised to 12, so the limit cannot be 0 and cut makes progress on each
// turn.
HidReportCutter::HidReportCutter(HidReportStyle style, std::size_t reportBytes)
    : m_style(style), m_reportBytes(std::max<std::size_t>(reportBytes, kHeaderBytes)) {}

void HidReportCutter::feed(const std::uint8_t* data, std::size_t length) {
    m_pending.insert(m_pending.end(), data, data + length);
    cut();
}

std::vector<std::uint8_t> HidReportCutter::takeReport() {
    if (m_reports.empty()) {
        return {};
    }
    std::vector<std::uint8_t> report = std::move(m_reports.front());
    m_reports.pop_front();
    return report;
}

// count must not exceed m_pending.size(); the calls in cut make sure of that first.
void HidReportCutter::pushReport(std::size_t count) {
    m_reports.emplace_back(m_pending.begin(), m_pending.begin() + count);
    m_pending.erase(m_pending.begin(), m_pending.begin() + count);
}

void HidReportCutter::cut() {
    while (!m_pending.empty()) {
        if (m_frameLeft == 0) {
            // Between frames: bytes before a magic go out as they are.
            if (m_pending[0] != kMagic0 || (m_pending.size() > 1 && m_pending[1] != kMagic1)) {
                // The search starts at index 1, so at least one byte goes out even when the first
                // is itself an AA with no 55 after it.
                const auto next = std::find(m_pending.begin() + 1, m_pending.end(), kMagic0);
                pushReport(static_cast<std::size_t>(next - m_pending.begin()));
                continue;
            }
            if (m_pending.size() < kHeaderBytes) {
                return;
            }
            const std::uint64_t total = u32At(m_pending, 2);
            const std::uint64_t json = u16At(m_pending, 10);
            if (total < kHeaderBytes + kTrailerBytes + json) {
                pushReport(kHeaderBytes);  // not a frame: its header goes out alone
                continue;
            }
            m_frameLeft = total;
            m_fileLeft = total - kHeaderBytes - kTrailerBytes - json;
            if (m_style == HidReportStyle::HeaderApart) {
                const std::size_t head =
                    kHeaderBytes + json + (m_fileLeft == 0 ? kTrailerBytes : 0);
                if (head > m_pending.size()) {
                    // Back to 0 so that the next call reads the header again; otherwise these
                    // bytes would be taken for file data.
                    m_frameLeft = 0;  // wait for the whole head
                    return;
                }
                pushReport(head);
                m_frameLeft -= head;
                continue;
            }
        }
        if (m_style == HidReportStyle::Packed) {
            // A frame of 150 bytes with a report size of 64 goes out as 64, 64 and 22.
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(m_frameLeft, m_reportBytes));
            if (m_pending.size() < want) {
                return;
            }
            pushReport(want);
            m_frameLeft -= want;
            continue;
        }
        // With JSON length 20, a file of 100 bytes and a report size of 64, the reports hold 32,
        // 64, 36 and 2 bytes.
        if (m_fileLeft > 0) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(m_fileLeft, m_reportBytes));
            if (m_pending.size() < want) {
                return;
            }
            pushReport(want);
            m_fileLeft -= want;
            m_frameLeft -= want;
            continue;
        }
        const std::size_t want = static_cast<std::size_t>(m_frameLeft);  // the trailer
        if (m_pending.size() < want) {
            return;
        }
        pushReport(want);
        m_frameLeft = 0;
    }
}

}  // namespace kozusim
