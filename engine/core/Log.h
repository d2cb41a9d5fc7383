#pragma once
// The engine's debug log: lines kept in memory (tests read them) and, when echo is on, printed
// to standard error.
#include <deque>
#include <string>
#include <string_view>

namespace vh {

class Log {
public:
    void Info(std::string_view line) { Write("info", line); }
    void Warn(std::string_view line) { Write("warn", line); }
    void Error(std::string_view line) { Write("error", line); }
    // True if a kept line contains `text`.
    bool Contains(std::string_view text) const;
    const std::deque<std::string>& Lines() const { return lines; }
    bool echo = false;        // print to stderr as well
    size_t maxLines = 2000;   // older lines are dropped

private:
    void Write(std::string_view level, std::string_view line);
    std::deque<std::string> lines;
};

}  // namespace vh
