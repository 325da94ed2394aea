/*
 * Checks a ping command line in the Windows form, derives the host ping's arguments from it and
 * turns the host's output into a Windows-style report. parseCommandLine has to come first: the
 * other functions rely on its count of at least 1, which sizes the reply table and is a divisor.
 * windowsReport passes each output line through readReplyLine, files the replies by sequence
 * number, then writes one line per request in order and the totals.
 */
#include "ping/winpingreport.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace kozu::platform::win::ping {
namespace {

constexpr int kIpv4Parts = 4;
constexpr int kMaxPartDigits = 3;
constexpr int kMaxPartValue = 255;
// Data bytes of each echo request, as the Windows program sends them.
constexpr int kPayloadBytes = 32;
// An echo reply's header, counted in the "<n> bytes from" of this machine's ping.
constexpr int kIcmpHeaderBytes = 8;
constexpr int kMsPerSecond = 1000;
// Longest number text read (byte counts, sequence numbers, the count).
constexpr std::size_t kMaxNumberDigits = 5;
constexpr int kPercent = 100;

const char kLineEnd[] = "\r\n";

// Compares with '0' to '9' directly, so the locale plays no part. Empty text is no number, which
// keeps std::stoi from throwing on it.
bool isDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The length check comes before std::stoi, which therefore sees 999 at most and cannot overflow.
bool isPlainIpv4Part(const std::string& part) {
    if (!isDigits(part) || part.size() > kMaxPartDigits) {
        return false;
    }
    // Some address readers take a leading zero as octal, so "010" could mean 8 or 10. A lone "0"
    // stays valid.
    if (part.size() > 1 && part.front() == '0') {
        return false;
    }
    return std::stoi(part) <= kMaxPartValue;
}

// One reply line of this machine's ping:
// "<n> bytes from <address>: icmp_seq=<k> ttl=<t> time=<x> ms".
struct HostReply {
    std::string from;
    int bytes = 0;
    // Replies count from 1; 0 means no number was read.
    int sequence = 0;
    std::string ttl;
    // Negative until a time is read, because 0 is a possible reading.
    double timeMs = -1.0;
};

std::optional<HostReply> readReplyLine(const std::string& line) {
    static const std::string kBytesFrom = " bytes from ";
    const std::size_t bytesEnd = line.find(kBytesFrom);
    if (bytesEnd == std::string::npos || !isDigits(line.substr(0, bytesEnd)) ||
        bytesEnd > kMaxNumberDigits) {
        return std::nullopt;
    }
    HostReply reply;
    reply.bytes = std::stoi(line.substr(0, bytesEnd));
    const std::size_t fromStart = bytesEnd + kBytesFrom.size();
    const std::size_t colon = line.find(':', fromStart);
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    reply.from = line.substr(fromStart, colon - fromStart);
    std::istringstream fields(line.substr(colon + 1));
    std::string field;
    bool sawMs = false;
    // Fields may come in any order and unknown ones are skipped. A word without '=' gets an empty
    // value, which is how the separate "ms" reaches the last branch.
    while (fields >> field) {
        const std::size_t equals = field.find('=');
        const std::string name = field.substr(0, equals);
        const std::string value =
            equals == std::string::npos ? std::string() : field.substr(equals + 1);
        if (name == "icmp_seq" && isDigits(value) && value.size() <= kMaxNumberDigits) {
            reply.sequence = std::stoi(value);
        } else if (name == "ttl" && isDigits(value) && value.size() <= kMaxPartDigits) {
            reply.ttl = value;
        } else if (name == "time" && !value.empty()) {
            char* end = nullptr;
            const double ms = std::strtod(value.c_str(), &end);
            // The whole value must be a number: "0.61x" stops at the 'x' and is dropped.
            if (end != nullptr && *end == '\0' && ms >= 0.0) {
                reply.timeMs = ms;
            }
        } else if (field == "ms") {
            sawMs = true;
        }
    }
    // Rejecting sequence 0 also keeps the index sequence - 1 in windowsReport from falling below
    // the first slot.
    if (reply.sequence == 0 || reply.ttl.empty() || reply.timeMs < 0.0 || !sawMs) {
        return std::nullopt;
    }
    return reply;
}

std::string msText(long ms) {
    return std::to_string(ms) + "ms";
}

}  // namespace

// Empty parts are kept when splitting, so "1..2.3" and "1.2.3." have four parts but fail the digit
// test, while "1.2.3" fails on the number of parts.
bool isPlainIpv4Literal(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts.size() == kIpv4Parts && std::all_of(parts.begin(), parts.end(), isPlainIpv4Part);
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    Request request;
    bool haveAddress = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-n") {
            // The increment consumes the value, so the next round does not read it as the address.
            // A trailing "-n" yields an empty value and is refused.
            const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
            if (!isDigits(value) || value.size() > kMaxNumberDigits || std::stoi(value) < 1 ||
                std::stoi(value) > kMaxCount) {
                parsed.refusal = "Bad value for option -n, valid range is from 1 to " +
                                 std::to_string(kMaxCount) + ".";
                return parsed;
            }
            request.count = std::stoi(value);
        } else if (!argument.empty() && (argument.front() == '-' || argument.front() == '/')) {
            parsed.refusal = "Bad option " + argument + ".";
            return parsed;
        } else if (haveAddress) {
            parsed.refusal = "Bad parameter " + argument + ".";
            return parsed;
        } else {
            request.address = argument;
            haveAddress = true;
        }
    }
    if (!haveAddress) {
        parsed.refusal = "IP address must be specified.";
        return parsed;
    }
    // Tested once all arguments are read, so a bad option is reported before a bad address. A
    // literal starts with a digit, so the host's ping cannot mistake it for an option.
    if (!isPlainIpv4Literal(request.address)) {
        parsed.refusal = "Ping request could not find host " + request.address +
                         ". Please check the name and try again.";
        return parsed;
    }
    parsed.request = request;
    return parsed;
}

std::vector<std::string> hostArguments(const Request& request) {
    return {"-n",
            "-c",
            std::to_string(request.count),
            "-s",
            std::to_string(kPayloadBytes),
            "-W",
            std::to_string(kReplyWaitS),
            request.address};
}

// The default 4 requests give 3000 + 2000 + 500 = 5500 ms.
int hostRunLimitMs(const Request& request) {
    // Requests go out one second apart; the last one waits for its reply.
    return (request.count - 1) * kMsPerSecond + kReplyWaitS * kMsPerSecond + kRunMarginMs;
}

Report windowsReport(const Request& request, const std::string& hostOutput) {
    // Slot k - 1 belongs to sequence number k; a slot still empty after reading is a request that
    // timed out.
    std::vector<std::optional<HostReply>> replies(static_cast<std::size_t>(request.count));
    const std::string text = hostOutput.substr(0, hostOutput.find('\0'));
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::optional<HostReply> reply = readReplyLine(line);
        if (!reply || reply->from != request.address || reply->sequence > request.count) {
            continue;
        }
        std::optional<HostReply>& slot = replies[static_cast<std::size_t>(reply->sequence - 1)];
        // The first reply wins, so duplicates cannot push the received count above the number
        // sent.
        if (!slot) {
            slot = reply;
        }
    }

    std::string out = std::string(kLineEnd) + "Pinging " + request.address + " with " +
                      std::to_string(kPayloadBytes) + " bytes of data:" + kLineEnd;
    int received = 0;
    long minimum = 0;
    long maximum = 0;
    long total = 0;
    for (const std::optional<HostReply>& reply : replies) {
        if (!reply) {
            out += std::string("Request timed out.") + kLineEnd;
            continue;
        }
        // Drops the fraction: 12.9 counts as 12. A time of 0.61 is printed as "<1ms" and enters
        // the totals as 0.
        const long ms = static_cast<long>(reply->timeMs);
        // The first reply sets both bounds; otherwise the initial 0 would remain the minimum.
        minimum = received == 0 ? ms : std::min(minimum, ms);
        maximum = received == 0 ? ms : std::max(maximum, ms);
        total += ms;
        ++received;
        out += "Reply from " + request.address +
               ": bytes=" + std::to_string(std::max(0, reply->bytes - kIcmpHeaderBytes)) + " time" +
               (reply->timeMs < 1.0 ? "<1ms" : "=" + msText(ms)) + " TTL=" + reply->ttl + kLineEnd;
    }
    const int lost = request.count - received;
    // The percentage is rounded down: 1 lost of 3 gives 100 / 3 = 33.
    out += std::string(kLineEnd) + "Ping statistics for " + request.address + ":" + kLineEnd +
           "    Packets: Sent = " + std::to_string(request.count) +
           ", Received = " + std::to_string(received) + ", Lost = " + std::to_string(lost) + " (" +
           std::to_string(lost * kPercent / request.count) + "% loss)," + kLineEnd;
    // With no reply the average would divide by zero, so the block is left out. The average is
    // rounded down too: 1, 2 and 2 ms give 5 / 3 = 1.
    if (received > 0) {
        out += std::string("Approximate round trip times in milli-seconds:") + kLineEnd +
               "    Minimum = " + msText(minimum) + ", Maximum = " + msText(maximum) +
               ", Average = " + msText(total / received) + kLineEnd;
    }
    return Report{out, received > 0 ? 0 : 1};
}

}  // namespace kozu::platform::win::ping
