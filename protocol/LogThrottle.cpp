/*
 * Keeps one token bucket per kind of line, created full and refilled from the time elapsed between
 * calls to Allow.
 */
#include "protocol/LogThrottle.h"

#include <algorithm>

namespace vh::protocol {

LogThrottle::LogThrottle(int burst, double intervalSeconds) : burst(std::max(1, burst)), intervalSeconds(intervalSeconds) {}

bool LogThrottle::Allow(std::string_view kind, double now, uint64_t& heldBack) {
    auto it = kinds.find(kind);
    if (it == kinds.end()) it = kinds.emplace(std::string(kind), Kind{static_cast<double>(burst), now, 0}).first;
    Kind& k = it->second;
    // With an interval of 10, an empty bucket asked 25 seconds later holds 2.5 tokens: two lines
    // pass.
    if (intervalSeconds > 0) k.tokens = std::min<double>(burst, k.tokens + (now - k.refilledAt) / intervalSeconds);
    k.refilledAt = now;
    if (k.tokens < 1) {
        ++k.heldBack;
        ++heldBackTotal;
        return false;
    }
    k.tokens -= 1;
    heldBack = k.heldBack;
    k.heldBack = 0;
    return true;
}

}  // namespace vh::protocol
