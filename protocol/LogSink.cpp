/*
 * Names the log levels and builds a sink that writes prefixed lines to standard error, ignoring
 * their level.
 */
#include "protocol/LogSink.h"

#include <cstdio>

#include <fmt/core.h>

namespace vh {

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    return "?";
}

LogSink StderrSink(std::string prefix) {
    // The lambda owns the prefix, so the sink can outlive this call.
    return [prefix = std::move(prefix)](LogLevel, std::string_view line) { fmt::print(stderr, "{}{}\n", prefix, line); };
}

}  // namespace vh
