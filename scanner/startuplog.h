#pragma once

// The client's logging set-up at start-up: the log file's place and name,
// and the file logger when logging is on.

#include <QString>

namespace kozu::scanner {

// Log file names.
inline const char kLogFileName[] = "kozuScanner.log";
inline const char kLogFileNameTemp[] = "tolvanScanner.log";
// The file logger's size cap; no backup files are kept.
constexpr std::size_t kLogFileMaxBytes = 10485760;
// The logging library flushes every logger this often.
constexpr int kLogFlushSeconds = 3;

struct ClientLogPlace {
    QString path;  // full file path
    QString name;  // file name alone
};

// Where the log goes: the program folder's logs folder, or (Windows build,
// `useTempFolder`) the user's temporary folder.
ClientLogPlace clientLogPlace(const QString& programFolder, bool useTempFolder);

// Stores the place and, when `logManage` is exactly "Yes", turns logging on
// and creates the file logger there. With logging off no log file is made.
void setUpClientLogging(const QString& logManage, const ClientLogPlace& place);

// The environment variable that lets the terminal show more than warnings
// ("info" or "debug"), for checks that read the client's output.
inline const char kTerminalLogVariable[] = "KOZU_TERMINAL_LOG";

// The terminal shows warnings and errors only: protocol traces and the other
// statements of the client and the library reach the log files (when logging
// is on) but not the terminal. Qt's own debug output takes the same road.
// `KOZU_TERMINAL_LOG` lowers the terminal's level.
void quietTerminal();

}  // namespace kozu::scanner
