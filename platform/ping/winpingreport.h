#pragma once

// The pure half of the Windows ping program's stand-in: which command lines it
// takes, the arguments it gives this machine's ping, and the report it prints
// in the Windows program's form from what this machine's ping printed.
//
// Only a dotted-quad IPv4 literal is ever handed on; names are never resolved.

#include <optional>
#include <string>
#include <vector>

namespace kozu::platform::win::ping {

// Echo requests when the command line names no count (the Windows default).
inline constexpr int kDefaultCount = 4;
// Most echo requests one run may send.
inline constexpr int kMaxCount = 10;
// How long this machine's ping waits for each reply, in seconds.
inline constexpr int kReplyWaitS = 2;
// Spare time on top of the requests and the last reply wait.
inline constexpr int kRunMarginMs = 500;
// How long this machine's ping gets to start, and to go away once ended.
inline constexpr int kStartWaitMs = 2000;
inline constexpr int kReapWaitMs = 1000;
// The program that answers the pings on this machine.
inline constexpr const char* kHostPingProgram = "ping";

struct Request {
    int count = kDefaultCount;
    std::string address;
};

// A command line the stand-in takes, or the text the Windows program prints
// for one it refuses.
struct ParsedCommandLine {
    std::optional<Request> request;
    std::string refusal;
};

// A dotted-quad IPv4 literal: four decimal numbers 0 to 255, ASCII digits
// only, no leading zeros, nothing else.
bool isPlainIpv4Literal(const std::string& text);

// Reads "[-n count] address" (the options before or after the address). A
// count outside 1..kMaxCount, an unknown option or more than one address is
// refused; so is an address that is not a plain IPv4 literal.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The arguments for this machine's ping: numeric output, the count, the
// reply wait, and the address as an argument of its own.
std::vector<std::string> hostArguments(const Request& request);

// The longest the run of this machine's ping may take for this request.
int hostRunLimitMs(const Request& request);

// The report in the Windows program's form and its exit code (0 when any
// request got its reply from the address, else 1).
struct Report {
    std::string text;
    int exitCode = 1;
};

// `hostOutput` is what this machine's ping wrote to its standard output;
// empty when it could not be run or gave nothing. Each request counts once,
// only a reply from the requested address counts, and a reply without its
// TTL or time does not.
Report windowsReport(const Request& request, const std::string& hostOutput);

}  // namespace kozu::platform::win::ping
