#pragma once
// Rate limit for the lines either end logs about what it drops from the other: a peer can
// send garbage faster than anyone can read a log. Each kind of line (a fixed text, never bytes
// from the wire) may burst, then passes once per interval; the lines held back are counted, and
// the count is told with the next line of that kind that passes.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vh::protocol {

class LogThrottle {
public:
    // `burst` lines of a kind at once, then one each `intervalSeconds`.
    explicit LogThrottle(int burst = 10, double intervalSeconds = 10);

    // True when a line of `kind` may be written at `now` (seconds); it then sets `heldBack`
    // to the lines of that kind held back since the last one written.
    bool Allow(std::string_view kind, double now, uint64_t& heldBack);
    // Lines held back in all, over every kind.
    uint64_t HeldBack() const { return heldBackTotal; }

private:
    struct Kind {
        double tokens = 0;
        double refilledAt = 0;
        uint64_t heldBack = 0;
    };

    int burst;
    double intervalSeconds;
    std::map<std::string, Kind, std::less<>> kinds;
    uint64_t heldBackTotal = 0;
};

}  // namespace vh::protocol
