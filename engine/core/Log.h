#pragma once
// The engine's debug log: lines kept in memory (tests read them) and handed to the App's sink,
// when it has one, as they are written.
#include <deque>
#include <string>
#include <string_view>

#include "protocol/LogSink.h"

namespace vh {

class Log {
public:
    void Info(std::string_view line) { Write(LogLevel::Info, line); }
    void Warn(std::string_view line) { Write(LogLevel::Warn, line); }
    void Error(std::string_view line) { Write(LogLevel::Error, line); }
    // Keeps "level: line" and hands the line to the sink.
    void Write(LogLevel level, std::string_view line);
    // True if a kept line contains `text`.
    bool Contains(std::string_view text) const;
    const std::deque<std::string>& Lines() const { return lines; }
    LogSink sink;             // where lines go besides memory; none: memory only
    size_t maxLines = 2000;   // older lines are dropped

private:
    std::deque<std::string> lines;
};

}  // namespace vh
