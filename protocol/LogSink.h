#pragma once
// Where log lines go. Every part that keeps a log (an App's log, the profile store, the room
// server) writes its lines to a sink it is handed; the program's main() decides where they end
// up (standard error, an App's log, a test's memory).
#include <functional>
#include <string>
#include <string_view>

namespace vh {

enum class LogLevel { Info, Warn, Error };

// "info", "warn", "error".
const char* ToString(LogLevel level);

// Takes one line (no newline at its end) and its level.
using LogSink = std::function<void(LogLevel level, std::string_view line)>;

// Prints each line to standard error as `prefix` followed by the line.
LogSink StderrSink(std::string prefix = "");

}  // namespace vh
